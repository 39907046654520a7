/*
 * Checks that the window fits the screen and cuts no label or button text when Qt runs at a scale
 * factor, in English and in Turkish. The factor comes from QT_SCALE_FACTOR, which has to be set
 * before the application object is made; without it the test is skipped. Each language gets a
 * dashboard and a window of its own, taken through the overview, the tabs of one app and the
 * settings, with time for images to arrive before each is measured.
 */
#include "store/WindowMemory.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/app/AppPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

// The window at the desktop's text scale, on a 1920 × 1080 screen: the runs that set Qt's scale factor as the
// app does for the desktop's text scale.
namespace {
// Every text shown whole: a label or button given less room than its text needs is cut.
void expectNothingCut(QWidget& window, const QString& where) {
    QApplication::processEvents();
    const QWidget* central = qobject_cast<QMainWindow*>(&window)->centralWidget();
    // The layout's own minimum is checked first: content that needs more room than the window has
    // fails even if no single text is cut.
    EXPECT_LE(central->minimumSizeHint().width(), central->width()) << where.toStdString();
    EXPECT_LE(central->minimumSizeHint().height(), central->height()) << where.toStdString();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        const auto* label = qobject_cast<QLabel*>(w);
        const auto* button = qobject_cast<QAbstractButton*>(w);
        const auto* tool = qobject_cast<QToolButton*>(w);
        // Wrapped labels are left out, as their height depends on their width. An icon-only tool
        // button may carry a text it doesn't draw.
        const bool showsText = label ? !label->wordWrap() && !label->text().isEmpty()
                                     : button && !button->text().isEmpty() &&
                                           !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
        if (!showsText) continue;
        const QSize needed = w->minimumSizeHint();
        EXPECT_TRUE(w->width() >= needed.width() && w->height() >= needed.height())
            << where.toStdString() << ": " << w->metaObject()->className() << " \""
            << (label ? label->text() : button->text()).toStdString() << "\" " << w->width() << "x"
            << w->height() << " for " << needed.width() << "x" << needed.height();
    }
}
} // namespace

TEST(AtTextScale, TheWholeWindowGrowsAndNoTextIsCut) {
    const QByteArray factorText = qgetenv("QT_SCALE_FACTOR");
    if (factorText.isEmpty()) GTEST_SKIP() << "runs at a text scale only";
    const double factor = factorText.toDouble();
    const QString percent = QString::number(qRound(factor * 100));
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), factor);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Sizes are in logical pixels: at a factor of 1.5 the 1920 pixels are 1280 wide.
    ASSERT_EQ(screen.width(), qRound(1920 / factor));

    for (const char* lang : {"en", "tr"}) {
        const ScopedLang restore{L10n::lang()};
        SandboxDashboard dashboard(8, std::string(R"({"buckets":["pubsite_prod_111"],"language":")") + lang +
                                          "\"}");
        WindowMemory memory; // a first start: nothing remembered
        TallymereApp window(*dashboard.controller, memory);
        window.placeAsRemembered();
        window.show();
        dashboard.start();
        settleImages();
        EXPECT_TRUE(screen.contains(QRect(window.pos(), window.size()))) << "larger than the screen";
        // The three values go in at once, so the "%1" put in stays as a place for the screen's
        // name: "text-150-%1-en" later becomes "text-150-overview-en".
        const QString name = QStringLiteral("text-%1-%2-%3").arg(percent, "%1", lang);

        expectNothingCut(window, name.arg("overview"));
        const QPixmap overview = window.grab();
        // A grab is measured in device pixels, the window in logical ones.
        EXPECT_EQ(overview.width(), qRound(window.width() * factor)) << "not drawn at the scale";
        save(overview, name.arg("overview"));

        Shell& shell = *qobject_cast<Shell*>(qobject_cast<Root*>(window.centralWidget())->currentWidget());
        shell.open(dashboard.controller->state().snapshot->apps[0].app.packageName);
        AppPage* page = named<AppPage>(shell, "appPage");
        for (int tab = 0; tab < page->tabs()->count(); ++tab) {
            page->tabs()->setCurrentIndex(tab);
            settleImages();
            expectNothingCut(window, name.arg("app") + QString::number(tab));
        }
        // The loop ends on the last tab, so the one for the picture is chosen again.
        page->tabs()->setCurrentIndex(AppPage::stability);
        settleImages();
        save(window.grab(), name.arg("app"));

        shell.openSettings();
        settleImages();
        expectNothingCut(window, name.arg("settings"));
        save(window.grab(), name.arg("settings"));
    }
}
