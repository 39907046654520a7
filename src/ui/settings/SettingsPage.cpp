#include "ui/settings/SettingsPage.h"

#include "present/Casing.h"
#include "state/DashboardController.h"
#include "ui/settings/AppStoreSection.h"
#include "ui/settings/BucketEditor.h"
#include "ui/settings/SavedRepliesEditor.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Attempt.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/TextLabel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

namespace {
constexpr int kMaxWidth = 760;
constexpr std::array<const char*, 3> kLanguages{"system", "tr", "en"};
constexpr std::array<const char*, 3> kAppearances{"system", "dark", "light"};

// The segment of a stored choice; "system" for a value this version does not know.
int segmentOf(const std::array<const char*, 3>& values, const std::string& value) {
    const auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? 0 : static_cast<int>(found - values.begin());
}

Panel* section(const QString& title, QWidget* content, QWidget* parent) {
    auto* panel = new Panel(content, title, nullptr, {18, 16, 18, 18}, parent);
    panel->setAccessibleName(title);
    return panel;
}

QWidget* column(QWidget* parent, int spacing = 12) {
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}
} // namespace

SettingsPage::SettingsPage(DashboardController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar());
    layout->addWidget(divider(false, this));
    layout->addWidget(body(), 1);

    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        b->setCursor(Qt::PointingHandCursor);

    connect(&controller_, &DashboardController::stateChanged, this, &SettingsPage::showState);
    showState();
}

QWidget* SettingsPage::titleBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 24, 12);
    row->setSpacing(8);
    auto* back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(Icons::icon(Icon::arrowBack, 22, Theme::text));
    back->setIconSize({22, 22});
    back->setToolTip(tr2("Geri", "Back"));
    back->setAccessibleName(back->toolTip());
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid transparent;"
                                       " border-radius: 8px; padding: 7px; }"
                                       "QPushButton:hover { background: %1; }"
                                       "QPushButton:focus { border-color: %2; }")
                            .arg(Theme::raised.name(), Theme::primary.name()));
    connect(back, &QPushButton::clicked, this, &SettingsPage::closeRequested);
    row->addWidget(back);
    row->addWidget(textLabel(tr2("Ayarlar", "Settings"), 20, Theme::text, QFont::Bold, bar));
    row->addStretch();
    return bar;
}

QWidget* SettingsPage::body() {
    auto* scroll = new QScrollArea(this);
    // The keyboard scrolls it, so it is a stop of its own.
    scroll->setAccessibleName(tr2("Ayarlar", "Settings"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 40);
    QWidget* sections = column(content, 16);
    sections->setMaximumWidth(kMaxWidth);
    // Centred by the margins' stretch; without an alignment the column keeps the height its wrapped texts
    // need at its width.
    centre->addStretch(1);
    centre->addWidget(sections, 1000);
    centre->addStretch(1);
    auto* list = static_cast<QVBoxLayout*>(sections->layout());

    languages_ = new SegmentedControl(sections);
    languages_->setObjectName(QStringLiteral("languages"));
    languages_->addSegment(tr2("Sistem", "System"));
    languages_->addSegment(QStringLiteral("Türkçe"));
    languages_->addSegment(QStringLiteral("English"));
    connect(languages_, &SegmentedControl::chosen, this, [this](int i) {
        const std::string value = kLanguages[static_cast<std::size_t>(i)];
        // The window is rebuilt in the new language, without this page.
        if (value != controller_.state().settings.language) run(controller_.setLanguage(value));
    });
    list->addWidget(section(tr2("DİL", "LANGUAGE"), languages_, sections));

    appearances_ = new SegmentedControl(sections);
    appearances_->setObjectName(QStringLiteral("appearances"));
    appearances_->setAccessibleName(tr2("Görünüm", "Appearance"));
    appearances_->addSegment(tr2("Sistem", "System"));
    appearances_->addSegment(tr2("Koyu", "Dark"));
    appearances_->addSegment(tr2("Açık", "Light"));
    connect(appearances_, &SegmentedControl::chosen, this, [this](int i) {
        const std::string value = kAppearances[static_cast<std::size_t>(i)];
        // The window is rebuilt in the new look, without this page.
        if (value != controller_.state().settings.appearance) run(controller_.setAppearance(value));
    });
    list->addWidget(section(upperCase(tr2("Görünüm", "Appearance")), appearances_, sections));

    buckets_ = new BucketEditor(
        controller_.state().settings.buckets,
        [this](std::vector<std::string> next) { return controller_.setBuckets(std::move(next)); }, false,
        controller_.endpoints(), sections);
    buckets_->setObjectName(QStringLiteral("bucketEditor"));
    connect(buckets_, &BucketEditor::saveFailed, this, &SettingsPage::commandFailed);
    list->addWidget(section(tr2("YÜKLEME RAPORLARI", "INSTALL REPORTS"), buckets_, sections));

    appStore_ = new AppStoreSection(controller_, sections);
    appStore_->setObjectName(QStringLiteral("appStoreSection"));
    connect(appStore_, &AppStoreSection::messageRaised, this, &SettingsPage::messageRaised);
    list->addWidget(section(QStringLiteral("APP STORE (iOS)"), appStore_, sections));

    replies_ = new SavedRepliesEditor(
        controller_.state().settings.replies,
        [this](std::vector<std::string> next) { return controller_.setReplies(std::move(next)); }, sections);
    replies_->setObjectName(QStringLiteral("savedRepliesEditor"));
    connect(replies_, &SavedRepliesEditor::saveFailed, this, &SettingsPage::commandFailed);
    list->addWidget(section(upperCase(tr2("Kayıtlı yanıtlar", "Saved replies")), replies_, sections));

    QWidget* publishing = column(sections);
    readConsole_ = switchRow(
        tr2("Sürüm durumunu Play Console'dan oku", "Read release status from Play Console"),
        tr2("İncelemede / test / taslak ayrımı ve sürüm numaraları için Play'de kısa süreli, salt okunur bir "
            "düzenleme oturumu açılır (yayındaki uygulamalarda haftada bir). Fastlane gibi bir CI aracıyla "
            "aynı "
            "API üzerinden yükleme yapıyorsan kapat: Play aynı anda tek açık düzenlemeye izin verir.",
            "To tell in review / testing / draft apart and show version numbers, a short read-only edit is "
            "opened on Play (weekly for live apps). Turn this off if a CI tool like fastlane uploads through "
            "the same API: Play allows only one open edit at a time."),
        publishing, "readConsole");
    connect(readConsole_, &Switch::clicked, this, [this](bool on) { run(controller_.setReadConsole(on)); });
    list->addWidget(section(tr2("YAYIN DURUMU", "PUBLISHING STATUS"), publishing, sections));

    QWidget* notifying = column(sections);
    notifications_ = switchRow(
        tr2("Önemli değişikliklerde bildirim gönder", "Notify me about important changes"),
        tr2("Yeni yorum, çökme/ANR eşiği aşıldı, uygulama yayına girdi ya da mağazadan kalktı. Veriler "
            "uygulama "
            "açıkken 3 saatte bir yenilenir.",
            "New reviews, crash/ANR threshold crossed, an app went live or left the store. Data refreshes "
            "every 3 hours while the app is open."),
        notifying, "notifications");
    connect(notifications_, &Switch::clicked, this,
            [this](bool on) { run(controller_.setNotifications(on)); });
    list->addWidget(section(tr2("BİLDİRİMLER", "NOTIFICATIONS"), notifying, sections));

    list->addWidget(section(tr2("GOOGLE HESABI", "GOOGLE ACCOUNT"), accountSection(), sections));
    list->addWidget(section(tr2("HAKKINDA", "ABOUT"), aboutSection(), sections));
    list->addStretch();

    scroll->setWidget(content);
    return scroll;
}

Switch* SettingsPage::switchRow(const QString& title, const QString& explanation, QWidget* parent,
                                const char* name) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(textLabel(title, 14, Theme::text, QFont::DemiBold, parent));
    QLabel* more = textLabel(explanation, 12, Theme::grey, QFont::Normal, parent);
    more->setWordWrap(true);
    texts->addWidget(more);
    row->addLayout(texts, 1);
    auto* toggle = new Switch(parent);
    toggle->setObjectName(QString::fromLatin1(name));
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(explanation);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
    return toggle;
}

QWidget* SettingsPage::accountSection() {
    QWidget* w = column(this);
    auto* text =
        textLabel(tr2("Kendi Google Cloud projenin OAuth istemcisiyle giriş yapıldı. Başka bir projeye "
                      "geçmek için istemciyi değiştir; kurulum sihirbazı yeniden açılır.",
                      "Signed in with your own Google Cloud project's OAuth client. To switch "
                      "projects, change the client; the setup wizard opens again."),
                  13, Theme::grey, QFont::Normal, w);
    text->setWordWrap(true);
    w->layout()->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* signOut = new QPushButton(tr2("Çıkış yap", "Sign out"), w);
    signOut->setAccessibleName(signOut->text());
    signOut->setProperty("kind", "outlined");
    signOut->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(Theme::red.name()));
    signOut->setObjectName(QStringLiteral("signOut"));
    connect(signOut, &QPushButton::clicked, this, [this] { leave(controller_.signOut()); });
    row->addWidget(signOut);
    auto* change = new QPushButton(tr2("İstemciyi değiştir", "Change OAuth client"), w);
    change->setAccessibleName(change->text());
    change->setProperty("kind", "outlined");
    change->setObjectName(QStringLiteral("changeClient"));
    connect(change, &QPushButton::clicked, this, [this] { leave(controller_.resetClient()); });
    row->addWidget(change);
    row->addStretch();
    static_cast<QVBoxLayout*>(w->layout())->addLayout(row);
    return w;
}

QWidget* SettingsPage::aboutSection() {
    auto* w = new QWidget(this);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const std::string& site = controller_.endpoints().productSite;
    struct Link {
        QString label;
        const char* path;
        const char* name;
    };
    for (const Link& link : {Link{tr2("Web sitesi", "Website"), "/tallymere/", "websiteLink"},
                             Link{tr2("Gizlilik", "Privacy"), "/tallymere/privacy/", "privacyLink"},
                             Link{tr2("Kullanım şartları", "Terms"), "/tallymere/terms/", "termsLink"}}) {
        auto* b = new QPushButton(link.label, w);
        b->setAccessibleName(b->text());
        b->setProperty("kind", "chip");
        b->setObjectName(QString::fromLatin1(link.name));
        connect(b, &QPushButton::clicked, this,
                [url = QUrl(qs(site + link.path))] { QDesktopServices::openUrl(url); });
        row->addWidget(b);
    }
    row->addStretch();
    return w;
}

void SettingsPage::showState() {
    const DashboardState& s = controller_.state();
    languages_->setCurrent(segmentOf(kLanguages, s.settings.language));
    appearances_->setCurrent(segmentOf(kAppearances, s.settings.appearance));
    buckets_->setBuckets(s.settings.buckets);
    replies_->setReplies(s.settings.replies);
    appStore_->showConnected(s.hasAppStore);
    readConsole_->setChecked(s.settings.readConsole);
    notifications_->setChecked(s.settings.notifications);
}

void SettingsPage::run(QCoro::Task<> command) {
    QCoro::connect(attempt(std::move(command)), this, [this](const Attempt<std::monostate>& done) {
        if (done.failed()) commandFailed(qs(done.error));
    });
}

void SettingsPage::commandFailed(const QString& message) {
    emit messageRaised(message);
    showState();
}

void SettingsPage::leave(QCoro::Task<> command) {
    emit closeRequested();
    // The page is gone when the command ends; a failure becomes the state's message, which the set-up
    // screen that follows shows.
    controller_.runInBackground(std::move(command));
}

void SettingsPage::keyPressEvent(QKeyEvent* e) {
    // Buttons other than a dialog's default one leave Enter unused; here it presses the focused one.
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && button && button->isEnabled()) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SettingsPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The keyboard starts on the language in force, the first thing to change.
    for (QAbstractButton* b : languages_->findChildren<QAbstractButton*>())
        if (b->isChecked()) b->setFocus();
}
