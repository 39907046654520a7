#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class Icon : char16_t;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// Edits the saved reply texts: adds, edits in place, removes and reorders them. Every change hands the whole
// new list to the given action, which saves it; the list shown changes only once it is saved.
class SavedRepliesEditor : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<QCoro::Task<>(std::vector<std::string>)>;
    SavedRepliesEditor(std::vector<std::string> replies, Change change, QWidget* parent = nullptr);

    // Shows the saved list anew; a text being written stays.
    void setReplies(std::vector<std::string> replies);
    // Opens the text field for a new reply at the end, or for the reply at `index`.
    void add();
    void edit(int index);
    // Saves what the open field holds; the field closes once it is saved.
    void submit();
    void cancel();

signals:
    // Saving a change failed, for this reason.
    void saveFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Control { moveUp, moveDown, edit, remove, add };

    void move(int index, int by);
    void remove(int index);
    // Saves the list; once it is, shows it and puts the keyboard on `then`.
    void save(std::vector<std::string> list, Control then, int at);
    void showRows();
    QWidget* row(int index);
    QPushButton* iconButton(Icon icon, const QString& name, const QString& subject, const char* objectName,
                            QWidget* parent);
    void openEditor(std::optional<int> index);
    void placeEditor();
    void countCharacters();
    void focusControl(Control control, int at);

    std::vector<std::string> replies_;
    Change change_;
    QLabel* note_;
    QVBoxLayout* rows_;
    QWidget* editor_;
    QLabel* editorTitle_;
    QPlainTextEdit* text_;
    QLabel* counter_;
    QPushButton* cancelButton_;
    QPushButton* saveButton_;
    QPushButton* addButton_;
    // The reply being written: none when the field is closed, -1 for a new one.
    std::optional<int> editing_;
    // One change at a time, each made on the list as saved.
    bool saving_ = false;
};
