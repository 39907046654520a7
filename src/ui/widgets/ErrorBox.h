#pragma once

#include <QLabel>

// A red box with a message the user can select and copy.
class ErrorBox : public QLabel {
    Q_OBJECT
public:
    explicit ErrorBox(const QString& message, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
