#pragma once

class QWidget;

// Tells screen readers that `widget`'s text, its accessible name, has just appeared: an alert they read out
// without the focus moving there.
void announce(QWidget* widget);
