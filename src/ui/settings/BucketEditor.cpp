#include "ui/settings/BucketEditor.h"

#include "core/TextUtil.h"
#include "store/Settings.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

BucketEditor::BucketEditor(std::vector<std::string> buckets, Change change, bool shortForm, QWidget* parent)
    : QWidget(parent), buckets_(std::move(buckets)), change_(std::move(change)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (!shortForm) {
        auto* intro =
            textLabel(tr2("Yükleme sayıları Play'in rapor deposundan okunur. Her geliştirici hesabı için bir "
                          "adres ekle.",
                          "Install numbers come from Play's reports bucket. Add one address per developer "
                          "account."),
                      13, Theme::grey);
        intro->setWordWrap(true);
        column->addWidget(intro);
    }
    auto* hint =
        textLabel(tr2("Play Console → Raporları indir → İstatistikler → \"Cloud Storage URI'sini kopyala\"",
                      "Play Console → Download reports → Statistics → \"Copy Cloud Storage URI\""),
                  12, Theme::grey);
    hint->setWordWrap(true);
    column->addWidget(hint);

    for (const std::string& bucket : buckets_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* cloud = new QLabel(this);
        cloud->setPixmap(Icons::pixmap(Icon::cloud, 18, Theme::green));
        row->addWidget(cloud);
        auto* address = textLabel(qs(bucket), 13, Theme::text);
        address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        row->addWidget(address, 1);
        auto* remove = new QToolButton(this);
        remove->setIcon(Icons::icon(Icon::close, 16, Theme::grey));
        remove->setToolTip(tr2("Kaldır", "Remove"));
        remove->setAccessibleName(remove->toolTip());
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, bucket] {
            std::vector<std::string> rest;
            for (const std::string& b : buckets_)
                if (b != bucket) rest.push_back(b);
            change_(std::move(rest));
        });
        row->addWidget(remove);
        column->addLayout(row);
    }

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(10);
    auto* field = new QVBoxLayout;
    field->setSpacing(4);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("bucketInput"));
    input_->setPlaceholderText(QStringLiteral("gs://pubsite_prod_rev_…/stats/installs/"));
    input_->setAccessibleName(tr2("Rapor deposu adresi", "Reports bucket address"));
    connect(input_, &QLineEdit::returnPressed, this, &BucketEditor::add);
    field->addWidget(input_);
    error_ = textLabel({}, 12, Theme::red);
    error_->setObjectName(QStringLiteral("bucketError"));
    error_->setWordWrap(true);
    error_->setMaximumHeight(error_->fontMetrics().lineSpacing() * 2 + 2);
    error_->hide();
    field->addWidget(error_);
    inputRow->addLayout(field, 1);
    auto* addButton = new QPushButton(tr2("Ekle", "Add"), this);
    addButton->setAccessibleName(addButton->text());
    addButton->setCursor(Qt::PointingHandCursor);
    connect(addButton, &QPushButton::clicked, this, &BucketEditor::add);
    inputRow->addWidget(addButton, 0, Qt::AlignTop);
    column->addLayout(inputRow);
}

void BucketEditor::add() {
    const std::string typed = trimmed(input_->text().toStdString());
    static const QRegularExpression bucketName(QStringLiteral("pubsite_prod_[A-Za-z0-9_]+"));
    auto fail = [this](const QString& message) {
        error_->setText(message);
        error_->show();
    };
    if (!bucketName.match(qs(typed)).hasMatch())
        return fail(
            tr2("Adres \"gs://pubsite_prod_…\" ile başlamalı. Play Console'daki kopyalama düğmesini kullan.",
                "The address must start with \"gs://pubsite_prod_…\". Use the copy button in Play Console."));
    const std::string name = normalizeBucket(typed);
    for (const std::string& saved : buckets_)
        if (normalizeBucket(saved) == name) return fail(tr2("Bu adres zaten ekli.", "Already added."));
    error_->clear();
    error_->hide();
    input_->clear();
    std::vector<std::string> next = buckets_;
    next.push_back(typed);
    change_(std::move(next));
}
