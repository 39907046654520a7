#include "ui/setup/SetupPages.h"

#include "ui/artwork/Artwork.h"
#include "ui/setup/WizardParts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/TextLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace WizardParts;

namespace {
// A page: a column of blocks with even gaps.
struct Page {
    QWidget* widget = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(widget);
    Page() {
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(20);
    }
    void add(QWidget* w) { column->addWidget(w); }
    void add(QLayout* l) { column->addLayout(l); }
    QWidget* done() {
        column->addStretch();
        return widget;
    }
};

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (QWidget* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

QUrl consoleUrl(const QString& console, const QString& path) {
    return QUrl(console + path);
}

// A welcome point: an icon in a green-tinted square, a bold title and a grey text.
QWidget* point(Icon icon, const QString& title, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* square = new QLabel(box);
    QPixmap tile(40 * square->devicePixelRatio(), 40 * square->devicePixelRatio());
    tile.setDevicePixelRatio(square->devicePixelRatio());
    tile.fill(Qt::transparent);
    {
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(Theme::green, 0.15));
        p.drawRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
        Icons::paint(p, QRectF(9, 9, 22, 22), icon, Theme::green);
    }
    square->setPixmap(tile);
    row->addWidget(square, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(textLabel(title, 15, Theme::text, QFont::Bold, box));
    auto* t = textLabel(text, 13, Theme::grey, QFont::Normal, box);
    t->setWordWrap(true);
    column->addWidget(t);
    row->addLayout(column, 1);
    return box;
}

QWidget* welcome() {
    Page page;
    auto* logo = new QLabel(page.widget);
    logo->setPixmap(Artwork::logo(72));
    page.add(logo);
    page.add(header(tr2("Google Play ve AdMob, tek ekranda", "Google Play and AdMob, on one screen"),
                    tr2("Gelir, yüklemeler, çökmeler, yorumlar ve yayın durumu: tüm uygulamaların için. "
                        "Başlamadan önce kendi Google hesabına küçük, ücretsiz bir bağlantı kuracağız.",
                        "Revenue, installs, crashes, reviews and publishing status for all of your apps. "
                        "First we'll set up a small, free connection to your own Google account."),
                    page.widget));
    page.add(point(Icon::lock, tr2("Verilerin sende kalır", "Your data stays with you"),
                   tr2("Tallymere'in sunucusu yok. Google'a doğrudan bu bilgisayardan, kendi Google Cloud "
                       "projen üzerinden bağlanırsın.",
                       "Tallymere has no server. This computer talks to Google directly, through your own "
                       "Google Cloud project."),
                   page.widget));
    page.add(point(Icon::payments, tr2("Ücretsiz", "Free"),
                   tr2("Kullanılan Google API'leri ücretsizdir; faturalandırma gerekmez.",
                       "The Google APIs used are free; no billing required."),
                   page.widget));
    page.add(point(Icon::timer, tr2("Yaklaşık 5 dakika, bir kez", "About 5 minutes, once"),
                   tr2("Her adımda ilgili Google sayfasını açan bir düğme ve nereye tıklayacağın var.",
                       "Each step has a button that opens the right Google page and tells you where to "
                       "click."),
                   page.widget));
    auto* need = textLabel(tr2("İhtiyacın olan: Play Console ve AdMob'a erişimi olan Google hesabı.",
                               "You need: the Google account that has access to Play Console and AdMob."),
                           13, Theme::grey, QFont::Normal, page.widget);
    need->setWordWrap(true);
    page.add(need);
    return page.done();
}

QWidget* project(const SetupPageContext& c) {
    Page page;
    page.add(header(tr2("Google Cloud projesi oluştur", "Create a Google Cloud project"),
                    tr2("Bağlantı, kendi Google Cloud projende duracak. Zaten bir projen varsa onu da "
                        "kullanabilirsin.",
                        "The connection lives in your own Google Cloud project. You can also reuse a project "
                        "you already have."),
                    page.widget));
    page.add(
        clicks({{tr2("Aşağıdaki düğmeyle sayfayı aç (Play Console'daki Google hesabınla).",
                     "Open the page with the button below (signed in with your Play Console Google "
                     "account).")},
                {tr2("‹Proje adı› alanına yaz:", "Type into ‹Project name›:"),
                 copyValue(QStringLiteral("Project name"), QStringLiteral("Tallymere"), c.copied, nullptr)},
                {tr2("‹Oluştur›a bas ve birkaç saniye bekle.", "Press ‹Create› and wait a few seconds.")}},
               page.widget));
    auto* open = openButton(tr2("Proje oluşturma sayfasını aç", "Open \"New project\""),
                            consoleUrl(c.cloudConsole, "/projectcreate"), ButtonKind::filled, page.widget);
    open->setObjectName(QStringLiteral("firstAction"));
    page.add(buttonRow({open}));
    page.add(
        note(NoteKind::info,
             tr2("Faturalandırma hesabı sorarsa ve \"faturalandırma yok\" seçeneği varsa onu seç. Seçmek "
                 "zorundaysan sorun değil: kullanılan API'ler ücretsizdir.",
                 "If it asks for a billing account and offers \"no billing account\", pick that. If one is "
                 "required that's fine too: the APIs used are free."),
             page.widget));
    page.add(
        note(NoteKind::warning,
             tr2("Sonraki adımlardaki bağlantılar, Google Cloud'da en son seçili projeye gider. Sayfanın "
                 "üstünde \"Tallymere\" seçili olsun.",
                 "Links in the next steps open the project last selected in Google Cloud. Make sure "
                 "\"Tallymere\" is selected at the top of the page."),
             page.widget));
    return page.done();
}

struct ApiRow {
    const char* name;
    const char* service;
    const char* purposeTr;
    const char* purposeEn;
};
constexpr ApiRow kApis[] = {
    {"AdMob API", "admob.googleapis.com", "Gelir", "Revenue"},
    {"Google Play Android Developer API", "androidpublisher.googleapis.com", "Yorumlar, sürümler",
     "Reviews, releases"},
    {"Google Play Developer Reporting API", "playdeveloperreporting.googleapis.com", "Çökme ve ANR",
     "Crashes and ANRs"},
    {"Cloud Storage API", "storage.googleapis.com", "Yükleme raporları", "Install reports"},
};

// One API of the checklist, tinted green once ticked.
class ApiTile : public QWidget {
public:
    ApiTile(int row, const QString& console, std::bitset<4>* ticked, QWidget* parent)
        : QWidget(parent), row_(row), ticked_(ticked) {
        const ApiRow& api = kApis[row];
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setSpacing(12);
        auto* icon = new QLabel(this);
        icon->setPixmap(Icons::pixmap(Icon::api, 22, Theme::blue));
        layout->addWidget(icon);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(textLabel(QString::fromUtf8(api.name), 14, Theme::text, QFont::Bold, this));
        text->addWidget(textLabel(tr2(api.purposeTr, api.purposeEn), 12, Theme::grey, QFont::Normal, this));
        layout->addLayout(text, 1);
        auto* open = openButton(tr2("Aç", "Open"), apiLibraryUrl(console, row), ButtonKind::outlined, this);
        open->setObjectName(row == 0 ? QStringLiteral("firstAction") : QStringLiteral("openApi%1").arg(row));
        open->setAccessibleName(tr2("Aç", "Open") + QStringLiteral(": ") + QString::fromUtf8(api.name));
        layout->addWidget(open);
        auto* tick = new QCheckBox(this);
        tick->setObjectName(QStringLiteral("apiTick%1").arg(row));
        tick->setAccessibleName(QString::fromUtf8(api.name));
        tick->setChecked(ticked_->test(row));
        connect(tick, &QCheckBox::toggled, this, [this](bool on) {
            ticked_->set(row_, on);
            update();
        });
        layout->addWidget(tick);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = ticked_->test(row_);
        p.setPen(QPen(on ? Theme::green : Theme::border, 1));
        p.setBrush(on ? Theme::alpha(Theme::green, 0.10) : Theme::surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    int row_;
    std::bitset<4>* ticked_;
};

QWidget* apis(const SetupPageContext& c) {
    Page page;
    QString subtitle =
        tr2("Her birinde açılan sayfada mavi ‹Etkinleştir› düğmesine bas, sonra buradan işaretle.",
            "On each page press the blue ‹Enable› button, then tick it here.");
    subtitle.replace(u'‹', u'"').replace(u'›', u'"');
    page.add(header(tr2("4 API'yi etkinleştir", "Enable 4 APIs"), subtitle, page.widget));
    auto* list = new QVBoxLayout;
    list->setSpacing(8);
    for (int row = 0; row < 4; ++row)
        list->addWidget(new ApiTile(row, c.cloudConsole, c.ticked, page.widget));
    page.add(list);
    page.add(note(NoteKind::info,
                  tr2("Düğme \"Yönet\" yazıyorsa API zaten açık; işaretleyip geç.",
                      "If the button says \"Manage\", the API is already on; just tick it."),
                  page.widget));
    return page.done();
}

QWidget* consent(const SetupPageContext& c) {
    Page page;
    page.add(
        header(tr2("Giriş onay ekranını ayarla", "Set up the consent screen"),
               tr2("Google, giriş yaparken hangi uygulamaya izin verdiğini bu ekranla gösterir. Uygulama "
                   "sensin; yalnızca sen kullanacaksın.",
                   "Google shows this screen when you sign in. The app is yours and only you will use it."),
               page.widget));
    page.add(clicks({{tr2("Sayfayı aç ve ‹Başlayın›a bas.", "Open the page and press ‹Get started›.")},
                     {tr2("‹Uygulama adı›na yaz, ‹Kullanıcı desteği e-postası›nda kendi e-postanı seç:",
                          "Type the ‹App name› and pick your own address as ‹User support email›:"),
                      copyValue(QStringLiteral("App name"), QStringLiteral("Tallymere"), c.copied, nullptr)},
                     {tr2("‹Kitle›: ‹Harici› seç.", "‹Audience›: choose ‹External›.")},
                     {tr2("‹İletişim bilgileri›ne e-postanı yaz, politikayı kabul et, ‹Oluştur›.",
                          "Enter your email under ‹Contact information›, accept the policy, ‹Create›.")},
                     {tr2("Soldan ‹Kitle› sayfasına geç ve ‹Uygulamayı yayınla› → ‹Onayla›.",
                          "Go to ‹Audience› on the left and press ‹Publish app› → ‹Confirm›.")}},
                    page.widget));
    auto* open = openButton(tr2("Onay ekranını aç", "Open consent screen"),
                            consoleUrl(c.cloudConsole, "/auth/overview"), ButtonKind::filled, page.widget);
    open->setObjectName(QStringLiteral("firstAction"));
    auto* audience =
        openButton(tr2("Kitle sayfası", "Audience page"), consoleUrl(c.cloudConsole, "/auth/audience"),
                   ButtonKind::outlined, page.widget);
    audience->setObjectName(QStringLiteral("audiencePage"));
    page.add(buttonRow({open, audience}));
    page.add(
        note(NoteKind::warning,
             tr2("Son adımı atlama: uygulama \"Test\" modunda kalırsa Google girişi her 7 günde bir düşer. "
                 "Yayınlamak için Google doğrulaması gerekmez; kendi kullanımın için uyarıyı bir kez geçmen "
                 "yeter.",
                 "Don't skip the last step: in \"Testing\" mode Google signs you out every 7 days. "
                 "Publishing needs no Google review for your own use; you just click past a warning once."),
             page.widget));
    return page.done();
}

QWidget* clientFile(const SetupPageContext& c) {
    Page page;
    page.add(header(tr2("İstemci dosyasını oluştur", "Create the client file"),
                    tr2("Bu dosya, Tallymere'in senin projen adına giriş yapmasını sağlar. Yalnızca bu "
                        "bilgisayarda saklanır.",
                        "This file lets Tallymere sign in through your project. It is stored only on this "
                        "computer."),
                    page.widget));
    page.add(clicks(
        {{tr2("Sayfayı aç.", "Open the page.")},
         {tr2("‹Uygulama türü›: ‹Masaüstü uygulaması› seç, ‹Oluştur›a bas.",
              "‹Application type›: choose ‹Desktop app›, press ‹Create›.")},
         {tr2("Açılan pencerede ‹JSON'u indir›e bas.", "In the dialog press ‹Download JSON›.")},
         {tr2("Aşağıdaki düğmeyle indirdiğin dosyayı seç (genelde İndirilenler: client_secret_….json).",
              "Pick the downloaded file with the button below (usually in Downloads: "
              "client_secret_….json).")}},
        page.widget));
    auto* open =
        openButton(tr2("İstemci oluşturma sayfasını aç", "Open \"Create client\""),
                   consoleUrl(c.cloudConsole, "/auth/clients/create"), ButtonKind::filled, page.widget);
    open->setObjectName(QStringLiteral("openCreateClient"));
    auto* choose = button(tr2("JSON dosyasını seç", "Choose the JSON file"), ButtonKind::green, page.widget);
    choose->setObjectName(QStringLiteral("firstAction"));
    choose->setIcon(Icons::icon(Icon::description, 16, Theme::background));
    QObject::connect(choose, &QPushButton::clicked, choose, [f = c.chooseClientFile] { f(); });
    page.add(buttonRow({open, choose}));
    page.add(note(NoteKind::warning,
                  tr2("\"Web uygulaması\" türünde istemci çalışmaz; türün \"Masaüstü uygulaması\" olduğundan "
                      "emin ol.",
                      "A \"Web application\" client won't work; make sure the type is \"Desktop app\"."),
                  page.widget));
    return page.done();
}

QWidget* signIn(Phase phase, const SetupPageContext& c) {
    Page page;
    page.add(
        header(tr2("Son adım: giriş yap", "Last step: sign in"),
               tr2("Tarayıcı açılacak. Play Console ve AdMob'a erişimi olan hesabı seç ve izinleri onayla.",
                   "Your browser will open. Pick the account with Play Console and AdMob access and "
                   "approve the permissions."),
               page.widget));
    page.add(clicks({{tr2("\"Google bu uygulamayı doğrulamadı\" görürsen: ‹Gelişmiş› → ‹Tallymere'e git›. "
                          "Uygulama senin kendi projen olduğu için bu normal.",
                          "If you see \"Google hasn't verified this app\": ‹Advanced› → ‹Go to Tallymere›. "
                          "It's your own project, so this is expected.")},
                     {tr2("Tüm izin kutularını işaretle ve ‹Devam›a bas.",
                          "Tick all permission boxes and press ‹Continue›.")},
                     {tr2("\"Giriş tamam\" yazınca bu pencereye dön; veriler gelmeye başlar.",
                          "When it says \"Signed in\", come back here; data starts loading.")}},
                    page.widget));
    const bool waiting = phase == Phase::signingIn;
    auto* go = button(waiting ? tr2("Tarayıcıda onay bekleniyor…", "Waiting for the browser…")
                              : tr2("Google ile giriş yap", "Sign in with Google"),
                      ButtonKind::filled, page.widget);
    go->setObjectName(QStringLiteral("signInButton"));
    go->setMinimumHeight(48);
    go->setStyleSheet(QStringLiteral("font-size: 15px; padding: 10px 24px;"));
    if (waiting) {
        go->setEnabled(false);
        // The spinner takes the icon's place, inside the button.
        auto* inside = new QHBoxLayout(go);
        inside->setContentsMargins(18, 0, 0, 0);
        inside->addWidget(new Spinner(18, go), 0, Qt::AlignVCenter);
        inside->addStretch();
        go->setText(QStringLiteral("      ") + go->text());
    } else {
        go->setIcon(Icons::icon(Icon::login, 20, Theme::background));
        QObject::connect(go, &QPushButton::clicked, go, [f = c.signIn] { f(); });
    }
    auto* row = buttonRow({go});
    if (waiting) {
        auto* cancel = button(tr2("Vazgeç", "Cancel"), ButtonKind::text, page.widget);
        cancel->setObjectName(QStringLiteral("cancelSignIn"));
        QObject::connect(cancel, &QPushButton::clicked, cancel, [f = c.cancelSignIn] { f(); });
        row->insertWidget(1, cancel);
    }
    page.add(row);
    auto* other = button(tr2("Başka bir istemci dosyası seç", "Use a different client file"),
                         ButtonKind::text, page.widget);
    other->setObjectName(QStringLiteral("useAnotherClient"));
    QObject::connect(other, &QPushButton::clicked, other, [f = c.useAnotherClient] { f(); });
    page.add(buttonRow({other}));
    return page.done();
}
} // namespace

QUrl apiLibraryUrl(const QString& cloudConsole, int row) {
    return QUrl(cloudConsole + QStringLiteral("/apis/library/") + QString::fromUtf8(kApis[row].service));
}

QWidget* setupPage(int page, Phase phase, const SetupPageContext& context) {
    switch (page) {
    case 0:
        return welcome();
    case 1:
        return project(context);
    case 2:
        return apis(context);
    case 3:
        return consent(context);
    case 4:
        return clientFile(context);
    default:
        return signIn(phase, context);
    }
}
