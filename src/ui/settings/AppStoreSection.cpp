/*
 * Lets the user link App Store Connect from the settings, showing either a form for the key's
 * details or a row that says the link exists. A picked key file is read through the controller and
 * its text held until the form is sent together with the typed ids. The controller's answer comes
 * back asynchronously and ends in the form's error label. Sending the form doesn't swap the two
 * parts, even when it succeeds: that happens only in showConnected(), which also moves the
 * keyboard focus along.
 */
#include "ui/settings/AppStoreSection.h"

#include "core/TextUtil.h"
#include "state/DashboardController.h"
#include "store/AscCredentials.h"
#include "ui/artwork/Artwork.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Attempt.h"
#include "ui/widgets/FileDialog.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/TextLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// The pixmap is made in device pixels and drawn in logical ones: size 20 on a screen with ratio 2
// gives 40 by 40 pixels. The scaling maps 24 units of the path to `size`.
QPixmap appleMark(int size, const QColor& color) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's pixels are undefined, so they have to be cleared before the mark is drawn.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.fillPath(Artwork::appleLogo(), color);
    return picture;
}

// A text field with its label above it; the label names the field for screen readers too.
QLineEdit* labelledField(const QString& label, const QString& placeholder, const char* name, QWidget* parent,
                         QBoxLayout* into, int stretch) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel* caption = textLabel(label, 12, Theme::grey, QFont::Normal, parent);
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    into->addLayout(column, stretch);
    return field;
}
} // namespace

AppStoreSection::AppStoreSection(DashboardController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    // One of the two is shown; a hidden one takes no room, so the section is as tall as what it shows (a
    // stacked layout would keep the wrapped form's height under the one-line connected state).
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connected_ = connectedRow();
    form_ = form();
    column->addWidget(connected_);
    column->addWidget(form_);
    // What is hidden here and shown_ must agree, because showConnected() does nothing when shown_
    // is already the part asked for.
    connected_->hide();
    shown_ = form_;
}

QWidget* AppStoreSection::connectedRow() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("ascConnected"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* mark = new QLabel(w);
    mark->setPixmap(appleMark(20, Theme::green));
    // The text beside it can wrap, and the top alignment keeps the mark at the first line.
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* text = textLabel(tr2("App Store Connect bağlı: iOS uygulamaların, inceleme durumu, yorumlar ve "
                               "indirmeler gösteriliyor.",
                               "App Store Connect connected: iOS apps, review status, reviews and downloads "
                               "are shown."),
                           13, Theme::text, QFont::Normal, w);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    disconnect_ = new QPushButton(tr2("Bağlantıyı kaldır", "Disconnect"), w);
    disconnect_->setAccessibleName(disconnect_->text());
    disconnect_->setProperty("kind", "text");
    disconnect_->setObjectName(QStringLiteral("disconnectAppStore"));
    // The class has its own connect(), which hides the one from QObject, so signal connections in
    // these methods need the QObject:: prefix.
    QObject::connect(disconnect_, &QPushButton::clicked, this, [this] {
        // Only a failure is reported here; on success the row stays until showConnected(false).
        // With `this` as context, the callback is dropped if the section is destroyed first.
        QCoro::connect(attempt(controller_.disconnectAppStore()), this, [this](const auto& done) {
            if (done.failed()) emit messageRaised(qs(done.error));
        });
    });
    row->addWidget(disconnect_, 0, Qt::AlignVCenter);
    return w;
}

QWidget* AppStoreSection::form() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("ascForm"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* intro = new QHBoxLayout;
    intro->setSpacing(10);
    auto* text = textLabel(
        tr2("iOS uygulamaların için App Store Connect API anahtarı ekle (rol: \"Sales\" yeterli; yorumlara "
            "cevap için \"Customer Support\"). Anahtar yalnızca bu bilgisayarda saklanır.",
            "For iOS apps, add an App Store Connect API key (role \"Sales\" is enough; \"Customer Support\" "
            "to "
            "reply to reviews). The key is stored only on this computer."),
        13, Theme::grey, QFont::Normal, w);
    text->setWordWrap(true);
    intro->addWidget(text, 1);
    auto* createKey = new QPushButton(tr2("Anahtar oluştur", "Create a key"), w);
    createKey->setAccessibleName(createKey->text());
    createKey->setProperty("kind", "text");
    createKey->setObjectName(QStringLiteral("createAscKey"));
    // The address is put together once, while the form is built, and kept in the lambda, so a
    // click doesn't go back to the controller.
    QObject::connect(createKey, &QPushButton::clicked, this,
                     [url = QUrl(qs(controller_.endpoints().appStoreConnectWeb +
                                    "/access/integrations/api"))] { QDesktopServices::openUrl(url); });
    intro->addWidget(createKey, 0, Qt::AlignTop);
    column->addLayout(intro);

    auto* ids = new QHBoxLayout;
    ids->setSpacing(12);
    // The stretch factors share the row 3 to 2 in favour of the issuer field.
    issuer_ = labelledField(QStringLiteral("Issuer ID"), {}, "issuerId", w, ids, 3);
    keyId_ = labelledField(QStringLiteral("Key ID"), {}, "keyId", w, ids, 2);
    column->addLayout(ids);

    auto* vendorRow = new QHBoxLayout;
    vendorRow->setSpacing(12);
    vendor_ = labelledField(
        tr2("Vendor number (indirmeler için)", "Vendor number (for downloads)"),
        tr2("Payments and Financial Reports sayfasında", "On the Payments and Financial Reports page"),
        "vendorNumber", w, vendorRow, 1);
    p8Button_ = new QPushButton(tr2(".p8 dosyası seç", "Choose .p8 file"), w);
    p8Button_->setAccessibleName(p8Button_->text());
    p8Button_->setProperty("kind", "outlined");
    p8Button_->setObjectName(QStringLiteral("chooseP8"));
    p8Button_->setIcon(Icons::icon(Icon::vpnKey, 18, Theme::primary));
    QObject::connect(p8Button_, &QPushButton::clicked, this, &AppStoreSection::pickP8);
    // The field beside it has a caption on top, so the bottom alignment puts the button level with
    // the field itself.
    vendorRow->addWidget(p8Button_, 0, Qt::AlignBottom);
    column->addLayout(vendorRow);

    error_ = textLabel({}, 13, Theme::red, QFont::Normal, w);
    error_->setObjectName(QStringLiteral("ascError"));
    error_->setWordWrap(true);
    // Lets the user select and copy the message, with the mouse or the keyboard.
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    error_->hide();
    column->addWidget(error_);

    auto* action = new QHBoxLayout;
    action->setSpacing(10);
    connect_ = new QPushButton(tr2("Bağla", "Connect"), w);
    connect_->setAccessibleName(connect_->text());
    connect_->setObjectName(QStringLiteral("connectAppStore"));
    QObject::connect(connect_, &QPushButton::clicked, this, &AppStoreSection::connect);
    action->addWidget(connect_);
    spinner_ = new Spinner(18, w);
    spinner_->hide();
    action->addWidget(spinner_);
    action->addStretch();
    column->addLayout(action);

    // Enter in any field sends the form, as a dialog's default button would.
    for (QLineEdit* field : {issuer_, keyId_, vendor_})
        QObject::connect(field, &QLineEdit::returnPressed, this, &AppStoreSection::connect);
    return w;
}

void AppStoreSection::showConnected(bool connected) {
    QWidget* shown = connected ? connected_ : form_;
    if (shown_ == shown) return;
    // The keyboard follows when the part it was in goes away.
    QWidget* focus = QApplication::focusWidget();
    // Has to be read before hide(), since Qt takes the focus away from a widget that gets hidden.
    const bool hadFocus = focus && shown_->isAncestorOf(focus);
    shown_->hide();
    shown->show();
    shown_ = shown;
    // The cast gives both branches a common type, as a button pointer and a line edit pointer
    // don't convert to each other. Focus lands on the Disconnect button or the form's first field.
    if (hadFocus) (connected ? static_cast<QWidget*>(disconnect_) : issuer_)->setFocus();
}

// Returns as soon as the dialog is open; the choice arrives later in useKeyFile(). Cancelling
// selects no file, so a key picked earlier stays.
void AppStoreSection::pickP8() {
    auto* dialog = fileDialog(window(), tr2(".p8 dosyası seç", "Choose .p8 file"), QStringLiteral("p8Dialog"),
                              QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("App Store Connect key (*.p8)"));
    QObject::connect(dialog, &QFileDialog::fileSelected, this, &AppStoreSection::useKeyFile);
    dialog->open();
}

void AppStoreSection::useKeyFile(const QString& path) {
    // The path is copied into the callback because the reference may be gone when the read
    // finishes. A failed read only shows its error: the earlier key text and the button's label
    // remain.
    QCoro::connect(attempt(controller_.readPickedFile(path)), this, [this, path](Attempt<std::string> read) {
        if (read.failed()) return setError(qs(read.error));
        keyText_ = std::move(*read.value);
        const QString name = QFileInfo(path).fileName();
        p8Button_->setText(name);
        p8Button_->setAccessibleName(name);
        setError({});
        // The id is taken from the file name: "AuthKey_AB12CD34EF.p8" gives "AB12CD34EF". A
        // renamed copy such as "AuthKey_AB12CD34EF (1).p8" doesn't match, because ".p8" must
        // follow the id directly, and the field is then left alone.
        static const QRegularExpression keyFile(QStringLiteral("AuthKey_([A-Z0-9]+)\\.p8"));
        const QRegularExpressionMatch match = keyFile.match(name);
        // A key id the user typed is theirs to keep.
        if (match.hasMatch() && keyId_->text().isEmpty()) keyId_->setText(match.captured(1));
    });
}

void AppStoreSection::connect() {
    // Enter in a field must not start a second check while one runs.
    if (!connect_->isEnabled()) return;
    // Trimming comes before the check, so a field holding only spaces counts as missing. The
    // vendor number isn't required and is passed on as typed.
    const std::string issuer = trimmed(issuer_->text().toStdString());
    const std::string key = trimmed(keyId_->text().toStdString());
    if (issuer.empty() || key.empty() || !keyText_)
        return setError(tr2("Issuer ID, Key ID ve .p8 dosyası gerekli.",
                            "Issuer ID, Key ID and the .p8 file are required."));
    // Disabling the button is what the check at the top relies on, so this has to come before the
    // request starts; the callback enables it again.
    setBusy(true);
    setError({});
    AscCredentials credentials =
        AscCredentials::entered(issuer, key, *keyText_, vendor_->text().toStdString());
    // There are two ways to fail: the attempt itself fails and carries an error, or it completes
    // and its value holds a message. A completed attempt without a message gives an empty string,
    // which hides the label. The form leaves its busy state in each case.
    QCoro::connect(attempt(controller_.connectAppStore(std::move(credentials))), this,
                   [this](Attempt<std::optional<std::string>> tried) {
                       setBusy(false);
                       setError(tried.failed() ? qs(tried.error) : qs(tried.value->value_or(std::string())));
                   });
}

void AppStoreSection::setBusy(bool busy) {
    connect_->setEnabled(!busy);
    connect_->setText(busy ? tr2("Kontrol ediliyor…", "Checking…") : tr2("Bağla", "Connect"));
    // The accessible name was set explicitly, so it doesn't follow the text and has to be updated
    // with it.
    connect_->setAccessibleName(connect_->text());
    spinner_->setVisible(busy);
}

// An empty string clears the message and hides the label, so it takes no room in the form.
void AppStoreSection::setError(const QString& error) {
    error_->setText(error);
    error_->setVisible(!error.isEmpty());
}
