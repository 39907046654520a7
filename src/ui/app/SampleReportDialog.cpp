#include "ui/app/SampleReportDialog.h"

#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/ElidedText.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/TextLabel.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Menlo where it is installed, the platform's monospace font elsewhere.
QFont reportFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::hasFamily(QStringLiteral("Menlo"))) f.setFamily(QStringLiteral("Menlo"));
    f.setPixelSize(12);
    return f;
}
} // namespace

SampleReportDialog::SampleReportDialog(const QString& cause, QWidget* parent) : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title = elidedLines(cause, Theme::font(16, QFont::DemiBold), 900, 2);
    setWindowTitle(QString(title).replace(u'\n', u' '));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto* heading = textLabel(title, 16, Theme::text, QFont::DemiBold, this);
    heading->setObjectName(QStringLiteral("reportTitle"));
    column->addWidget(heading);

    content_ = new QStackedWidget(this);
    content_->setFixedSize(900, 520);
    auto* waiting = new QWidget(content_);
    auto* centre = new QVBoxLayout(waiting);
    centre->addWidget(new Spinner(36, waiting), 0, Qt::AlignCenter);
    content_->addWidget(waiting);
    text_ = new QTextEdit(content_);
    text_->setObjectName(QStringLiteral("reportText"));
    text_->setReadOnly(true);
    text_->setAcceptRichText(false);
    text_->setLineWrapMode(QTextEdit::NoWrap);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFont(reportFont());
    text_->setAccessibleName(tr2("Örnek rapor", "Sample report"));
    text_->setStyleSheet(
        QStringLiteral("QTextEdit { background: %1; border: 1px solid %2; border-radius: 8px;"
                       " padding: 8px; color: %3; }")
            .arg(Theme::background.name(), Theme::line.name(), Theme::text.name()));
    content_->addWidget(text_);
    column->addWidget(content_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr2("Kapat", "Close"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(close->text());
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void SampleReportDialog::showReport(const std::optional<std::string>& report) {
    text_->setPlainText(report ? qs(*report) : tr2("Örnek rapor bulunamadı.", "No sample report found."));
    // Lines 1.4 times the font's height.
    QTextCursor all(text_->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spacing);
    text_->moveCursor(QTextCursor::Start);
    content_->setCurrentWidget(text_);
}

void SampleReportDialog::showError(const QString& message) {
    auto* box = new QWidget(content_);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* error = new ErrorBox(message, box);
    error->setObjectName(QStringLiteral("reportError"));
    column->addWidget(error);
    column->addStretch();
    content_->addWidget(box);
    content_->setCurrentWidget(box);
    error_ = error;
}

QString SampleReportDialog::shownText() const {
    if (content_->currentWidget() == text_) return text_->toPlainText();
    if (error_ && content_->currentWidget() == error_->parentWidget()) return error_->text();
    return {};
}
