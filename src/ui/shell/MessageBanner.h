#pragma once

#include <QWidget>
#include <optional>
#include <string>

class QLabel;

// The dashboard's message, a failure or a notice, in a red strip over the page until the user dismisses it.
class MessageBanner : public QWidget {
    Q_OBJECT
public:
    explicit MessageBanner(QWidget* parent = nullptr);
    // Hidden without a message; a new text is announced to screen readers.
    void showMessage(const std::optional<std::string>& message);
    QString text() const;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* text_;
};
