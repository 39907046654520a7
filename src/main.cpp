#include "core/Errors.h"
#include "core/OpenRequest.h"
#include "net/SingleInstance.h"
#include "platform/FontWarmUp.h"
#include "platform/PlatformServices.h"
#include "platform/SystemAppearance.h"
#include "platform/TextScale.h"
#include "present/format.h"
#include "state/DashboardWiring.h"
#include "store/WindowMemory.h"
#include "ui/shell/FirstFrameProbe.h"
#include "ui/shell/RequestOpener.h"
#include "ui/shell/TallymereApp.h"

#include <QApplication>
#include <QScopeGuard>
#include <QtDebug>
#include <thread>

#ifdef _WIN32
#include "embed/QtEngine.h"
#endif

namespace {
// The product version of the build, up to a `+`.
std::string versionText() {
    std::string v = TALLYMERE_VERSION;
    return v.substr(0, v.find('+'));
}

// The application while it runs: its data folder, claimed by this copy, the controller and the window.
class Tallymere {
public:
    // Registers the platform's services first; none when another copy runs on the same data folder (it is
    // brought forward instead, and handed `request`). Throws when there is no data folder. A QApplication
    // must exist; the window waits for `fonts` before it is built.
    static std::unique_ptr<Tallymere> start(FontWarmUp& fonts,
                                            const std::optional<OpenRequest>& request = std::nullopt) {
        PlatformServices services = registerPlatformServices(platformRegistrations(versionText()));
        if (!services.files) throw StateError("Tallymere cannot run without its data folder.");
        // A second copy would tear or reset the first one's files: it brings the first forward instead.
        auto instance = std::make_unique<SingleInstance>(services.files->dir());
        if (!instance->claim(request)) return nullptr;
        return std::unique_ptr<Tallymere>(new Tallymere(services, std::move(instance), fonts, request));
    }

    ~Tallymere() {
        if (notifier_) notifier_->onOpen(nullptr);
        controller_.close();
    }

    TallymereApp& window() { return *window_; }
    // Whether the start has read all it reads: the whole snapshot, not only its preview.
    bool settled() const {
        const auto& snapshot = controller_.state().snapshot;
        return !snapshot || !snapshot->partial;
    }

private:
    Tallymere(const PlatformServices& services, std::unique_ptr<SingleInstance> instance, FontWarmUp& fonts,
              const std::optional<OpenRequest>& request)
        : instance_(std::move(instance)), controller_(wireServices(Wiring{
                                              .files = *services.files,
                                              .version = services.version,
                                              .openUrl = services.openUrl,
                                              .notifier = services.notifier,
                                          })),
          memory_(*services.files) {
        // Started first: the cached figures are read off this thread while the window is built.
        controller_.runInBackground(controller_.start());
        // The desktop's look from the first build on, and again whenever the user changes it.
        const auto desktop = [this] {
            const SystemAppearance::Value v = appearance_->value();
            return DesktopLook{v.light ? std::optional(*v.light ? Theme::Scheme::light : Theme::Scheme::dark)
                                       : std::nullopt,
                               v.highContrast};
        };
        fonts.wait();
        window_ = std::make_unique<TallymereApp>(controller_, memory_, desktop());
        QObject::connect(appearance_.get(), &SystemAppearance::changed, window_.get(),
                         [this, desktop] { window_->setSystemAppearance(desktop()); });
        opener_ = new RequestOpener(*window_, controller_); // the window's
        QObject::connect(instance_.get(), &SingleInstance::activated, window_.get(), [this] { raise(); });
        const auto open = [this](const OpenRequest& r) {
            raise();
            opener_->open(r);
        };
        QObject::connect(instance_.get(), &SingleInstance::openRequested, window_.get(), open);
        notifier_ = services.notifier;
        if (notifier_) notifier_->onOpen(open);
        // The window shows itself at start; what it was started for waits for the figures.
        if (request) opener_->open(*request);
    }

    void raise() {
        opener_->raise();
#ifdef _WIN32
        raiseHostWindow(*window_);
#endif
    }

    std::unique_ptr<SingleInstance> instance_;
    DashboardController controller_;
    // Outlives the window, so that a change it made last is still written.
    WindowMemory memory_;
    std::unique_ptr<SystemAppearance> appearance_ = SystemAppearance::create();
    std::unique_ptr<TallymereApp> window_;
    RequestOpener* opener_ = nullptr;
    // Told what a click on a notification opens, for as long as the window is there to open it.
    std::shared_ptr<SystemNotifier> notifier_;
};

void setApplicationNames() {
    QApplication::setOrganizationName(QStringLiteral("Tallymere"));
    QApplication::setApplicationName(QStringLiteral("Tallymere"));
    QApplication::setApplicationVersion(QString::fromStdString(versionText()));
    // Wayland matches the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmoor.Tallymere"));
}
} // namespace

extern "C" Q_DECL_EXPORT int tallymere_main(int argc, char** argv) {
    FontWarmUp fonts;
    // ICU's locale data for the figures, loaded while the window is built.
    std::thread formatData(warmFormatterData);
    const auto joinFormatData = qScopeGuard([&formatData] { formatData.join(); });
    setApplicationNames();
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    std::unique_ptr<Tallymere> tallymere;
    try {
        std::vector<std::string> arguments;
        for (const QString& a : QCoreApplication::arguments())
            arguments.push_back(a.toStdString());
        tallymere = Tallymere::start(fonts, requestAmong(arguments));
    } catch (const std::exception& e) {
        qCritical("%s", e.what());
        return 1;
    }
    if (!tallymere) return 0;
    FirstFrameProbe::installIfAsked("Shell", [&tallymere] { return tallymere->settled(); });
    tallymere->window().placeAsRemembered();
    tallymere->window().show();
    return app->exec();
}

#ifdef _WIN32
std::unique_ptr<EmbeddedEngine> startEmbeddedEngine(const std::vector<std::string>& arguments) {
    setApplicationNames();
    return startQtEngine([arguments]() -> std::unique_ptr<EmbeddedApp> {
        // The application as the engine holds it: torn down with the engine.
        struct App : EmbeddedApp {
            std::unique_ptr<Tallymere> tallymere;
            QWidget& window() override { return tallymere->window(); }
        };
        auto app = std::make_unique<App>();
        try {
            FontWarmUp fonts;
            app->tallymere = Tallymere::start(fonts, requestAmong(arguments));
        } catch (const std::exception& e) {
            qCritical("%s", e.what());
        }
        if (!app->tallymere) return nullptr;
        return app;
    });
}
#endif
