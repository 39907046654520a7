#pragma once

#include "ui/widgets/Shortcuts.h"

#include <QDialog>

class QLabel;

// Every keyboard shortcut of the app in groups, each with its keys as the platform writes them.
class ShortcutsSheet : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutsSheet(QWidget* parent = nullptr);

    // The line of a shortcut, whose accessible name is its text and its keys.
    QWidget* line(Shortcut s) const;
};
