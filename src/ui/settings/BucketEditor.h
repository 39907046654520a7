#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;

// Edits the list of install report buckets; every change hands the whole new list to the given action.
class BucketEditor : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(std::vector<std::string>)>;
    // `shortForm` leaves out the introduction, for places that have their own.
    BucketEditor(std::vector<std::string> buckets, Change change, bool shortForm, QWidget* parent = nullptr);

    // Checks the typed address and hands on the extended list.
    void add();

private:
    std::vector<std::string> buckets_;
    Change change_;
    QLineEdit* input_;
    QLabel* error_;
};
