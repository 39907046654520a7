#pragma once

#include <QDialog>
#include <string>

class DashboardController;
class ErrorBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct Review;

// Writes and publishes the answer to one review. It stays open while the reply is sent; when sending fails
// it shows why and keeps what was typed.
class ReplyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 350;

    ReplyDialog(DashboardController& controller, std::string packageName, const Review& review,
                QWidget* parent = nullptr);

    // Characters as the user perceives them: an emoji or a letter with its accents counts once.
    static int perceivedLength(const QString& text);
    // The text cut to `max` perceived characters.
    static QString cut(const QString& text, int max);

    QPlainTextEdit* field() const { return field_; }
    void publish();
    bool sending() const { return sending_; }

public slots:
    void reject() override;

signals:
    void published();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepWithinLimit();
    void fitHeight();
    void setSending(bool on);

    DashboardController& controller_;
    std::string packageName_;
    std::string reviewId_;
    QPlainTextEdit* field_;
    QLabel* counter_;
    ErrorBox* error_ = nullptr;
    QPushButton* cancel_;
    QPushButton* publish_;
    bool sending_ = false;
};
