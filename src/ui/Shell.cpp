#include "Shell.h"

#include "DashboardCubit.h"
#include "Text.h"
#include "Theme.h"

#include <QLabel>
#include <QVBoxLayout>

Shell::Shell(DashboardCubit& cubit, QWidget* parent)
    : QWidget(parent), cubit_(cubit), summary_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    summary_->setAlignment(Qt::AlignCenter);
    summary_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(Theme::grey.name()));
    layout->addWidget(summary_);
    connect(&cubit_, &DashboardCubit::changed, this, &Shell::render);
    render();
}

void Shell::render() {
    const auto& s = cubit_.state();
    if (!s.snapshot) {
        summary_->setText(tr2("İlk veriler alınıyor…", "Fetching the first data…"));
        return;
    }
    summary_->setText(tr2("%1 uygulama", "%1 apps").arg(s.snapshot->apps.size()));
}
