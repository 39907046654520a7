#pragma once

#include "core/Records.h"

#include <QAbstractButton>
#include <string>

class DashboardController;
class SampleReportDialog;

// One error cluster as a list line: its kind, cause, where and how often; activating it opens a sample
// report.
class IssueTile : public QAbstractButton {
    Q_OBJECT
public:
    IssueTile(DashboardController& controller, std::string packageName, ErrorIssue issue,
              QWidget* parent = nullptr);

    // The grey line under the cause: location, counts and the last report in local time.
    static QString subtitle(const ErrorIssue& issue);
    static bool isAnr(const ErrorIssue& issue);

    // Asks for a sample report at once and shows it in a dialog as it arrives.
    SampleReportDialog* showStack();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    // Enter activates the focused tile, as a click does.
    void keyPressEvent(QKeyEvent* e) override;

private:
    int textWidth(int width) const;

    DashboardController& controller_;
    std::string packageName_;
    ErrorIssue issue_;
};
