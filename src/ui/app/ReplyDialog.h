#pragma once

#include <QDialog>
#include <string>
#include <vector>

class DashboardController;
class ErrorBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct PlayApp;
struct Review;

// Writes and publishes the answer to one review, or changes the answer it already has; saved replies go in at
// the cursor. It stays open while the reply is sent; when sending fails it shows why and keeps what was
// typed.
class ReplyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 350;

    ReplyDialog(DashboardController& controller, const PlayApp& app, const Review& review,
                QWidget* parent = nullptr);

    // Characters as the user perceives them: an emoji or a letter with its accents counts once.
    static int perceivedLength(const QString& text);
    // The text cut to `max` perceived characters.
    static QString cut(const QString& text, int max);
    // A saved reply for this review: {author} becomes the reviewer's name, {app} the app's title. Without a
    // name the words around it close up.
    static QString fill(const QString& saved, const QString& author, const QString& app);
    // The first line of a text that has any, shortened to `max` perceived characters, for lists and menus.
    static QString firstLine(const QString& text, int max);

    QPlainTextEdit* field() const { return field_; }
    QPushButton* savedRepliesButton() const { return savedReplies_; }
    // Puts the saved reply at `index`, filled in, at the cursor in place of any selection, as far as the
    // length allows.
    void insertSaved(int index);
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
    std::string author_;
    std::string appTitle_;
    std::vector<std::string> saved_;
    // The review has an answer, which this dialog changes.
    bool editing_;
    QPlainTextEdit* field_;
    QLabel* counter_;
    ErrorBox* error_ = nullptr;
    QPushButton* savedReplies_;
    QPushButton* cancel_;
    QPushButton* publish_;
    bool sending_ = false;
};
