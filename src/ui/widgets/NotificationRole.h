#pragma once

class QWidget;

// Makes `widget` a notification to screen readers: Orca reads a notification out when it shows, where it
// passes over a label or a plain widget. Call it in the constructor, before anything asks for the widget's
// accessible interface, which Qt keeps once made.
void setNotificationRole(QWidget* widget);
