#include "ui/settings/BucketEditor.h"

#include "core/TextUtil.h"
#include "store/Endpoints.h"
#include "store/Settings.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Attempt.h"
#include "ui/widgets/TextLabel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

BucketEditor::BucketEditor(std::vector<std::string> buckets, Change change, bool shortForm,
                           const Endpoints& endpoints, QWidget* parent)
    : QWidget(parent), change_(std::move(change)) {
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
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(8);
    auto* hint =
        textLabel(tr2("Play Console → Raporları indir → İstatistikler → \"Cloud Storage URI'sini kopyala\"",
                      "Play Console → Download reports → Statistics → \"Copy Cloud Storage URI\""),
                  12, Theme::grey);
    hint->setWordWrap(true);
    hintRow->addWidget(hint, 1);
    openPage_ = new QPushButton(tr2("Sayfayı aç", "Open page"), this);
    openPage_->setAccessibleName(openPage_->text());
    openPage_->setProperty("kind", "text");
    openPage_->setObjectName(QStringLiteral("openReportsPage"));
    connect(openPage_, &QPushButton::clicked, this,
            [url = reportsPage(endpoints)] { QDesktopServices::openUrl(url); });
    hintRow->addWidget(openPage_, 0, Qt::AlignVCenter);
    column->addLayout(hintRow);

    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    column->addLayout(rows_);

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
    addButton_ = new QPushButton(tr2("Ekle", "Add"), this);
    addButton_->setAccessibleName(addButton_->text());
    addButton_->setObjectName(QStringLiteral("addBucket"));
    connect(addButton_, &QPushButton::clicked, this, &BucketEditor::add);
    inputRow->addWidget(addButton_, 0, Qt::AlignTop);
    column->addLayout(inputRow);

    buckets_ = std::move(buckets);
    showRows();
}

QUrl BucketEditor::reportsPage(const Endpoints& endpoints) {
    return QUrl(qs(endpoints.playConsole + "/console/developers/download-reports/statistics"));
}

void BucketEditor::setBuckets(std::vector<std::string> buckets) {
    if (buckets == buckets_) return;
    buckets_ = std::move(buckets);
    showRows();
}

void BucketEditor::showRows() {
    // Later, not now: the click that removed a bucket may come from one of these rows.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    QWidget* previous = openPage_;
    for (const std::string& bucket : buckets_) {
        QWidget* r = row(bucket);
        rows_->addWidget(r);
        auto* remove = r->findChild<QPushButton*>();
        setTabOrder(previous, remove);
        previous = remove;
    }
    setTabOrder(previous, input_);
    setTabOrder(input_, addButton_);
}

QWidget* BucketEditor::row(const std::string& bucket) {
    auto* r = new QWidget(this);
    r->setObjectName(QStringLiteral("bucketRow"));
    auto* line = new QHBoxLayout(r);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* cloud = new QLabel(r);
    cloud->setPixmap(Icons::pixmap(Icon::cloud, 18, Theme::green));
    line->addWidget(cloud);
    auto* address = textLabel(qs(bucket), 13, Theme::text, QFont::Normal, r);
    address->setObjectName(QStringLiteral("bucketAddress"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    line->addWidget(address, 1);
    auto* remove = new QPushButton(r);
    remove->setObjectName(QStringLiteral("removeBucket"));
    remove->setIcon(Icons::icon(Icon::close, 16, Theme::grey));
    remove->setToolTip(tr2("Kaldır", "Remove"));
    remove->setAccessibleName(remove->toolTip() + u' ' + qs(bucket));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: 1px solid transparent;"
                       " padding: 4px; }"
                       "QPushButton:hover { background: %1; }"
                       "QPushButton:focus { border-color: %2; }")
            .arg(Theme::raised.name(), Theme::primary.name()));
    connect(remove, &QPushButton::clicked, this, [this, bucket] {
        std::vector<std::string> rest;
        for (const std::string& b : buckets_)
            if (b != bucket) rest.push_back(b);
        // The row goes away with its button; the keyboard stays in the editor.
        input_->setFocus();
        save(std::move(rest));
    });
    line->addWidget(remove);
    return r;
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
    std::vector<std::string> next = buckets_;
    next.push_back(typed);
    // Kept until saved, so a failed save loses nothing; cleared unless the user has typed on meanwhile.
    save(std::move(next), [this, text = input_->text()] {
        if (input_->text() == text) input_->clear();
    });
}

void BucketEditor::save(std::vector<std::string> list, std::function<void()> saved) {
    QCoro::connect(attempt(change_(std::move(list))), this,
                   [this, saved = std::move(saved)](const Attempt<std::monostate>& done) {
                       if (done.failed()) {
                           emit saveFailed(qs(done.error));
                       } else if (saved) {
                           saved();
                       }
                   });
}
