#pragma once

class QWidget;

// Shows `widget`, a notification (setNotificationRole) with its new text as accessible name, and has screen
// readers read it out without the focus moving there: also when it was already shown with an older text.
void announce(QWidget* widget);
