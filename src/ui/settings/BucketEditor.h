#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

struct Endpoints;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Edits the list of install report buckets; every change hands the whole new list to the given action, which
// saves it. A typed address leaves the field only once it is saved.
class BucketEditor : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<QCoro::Task<>(std::vector<std::string>)>;
    // `shortForm` leaves out the introduction, for places that have their own.
    BucketEditor(std::vector<std::string> buckets, Change change, bool shortForm, const Endpoints& endpoints,
                 QWidget* parent = nullptr);

    // Shows the saved list anew; what is typed and the error stay.
    void setBuckets(std::vector<std::string> buckets);
    // Checks the typed address and hands on the extended list.
    void add();

    // The Play Console page from which the bucket's address is copied.
    static QUrl reportsPage(const Endpoints& endpoints);

signals:
    // Saving a change failed, for this reason.
    void saveFailed(const QString& message);

private:
    // Saves the list; `saved` runs once it is.
    void save(std::vector<std::string> list, std::function<void()> saved = {});
    void showRows();
    QWidget* row(const std::string& bucket);

    std::vector<std::string> buckets_;
    Change change_;
    QVBoxLayout* rows_;
    QPushButton* openPage_;
    QLineEdit* input_;
    QPushButton* addButton_;
    QLabel* error_;
};
