#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QStackedWidget;
class QTextEdit;

// One sample crash report of an error cluster: a progress indicator while it is fetched, then the report,
// the failure or the note that there is none.
class SampleReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit SampleReportDialog(const QString& cause, QWidget* parent = nullptr);

    void showReport(const std::optional<std::string>& report);
    void showError(const QString& message);
    // The text shown, once the request ended.
    QString shownText() const;

private:
    QStackedWidget* content_;
    QTextEdit* text_;
    QLabel* error_ = nullptr;
};
