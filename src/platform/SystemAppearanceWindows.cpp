/*
 * Keeps the light or dark and high-contrast settings of Windows up to date, reading the registry
 * and the system parameters at construction and again on a theme or palette event, and passing
 * each reading on through set().
 */
#include "platform/SystemAppearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <windows.h>

namespace {
// Windows' own "app mode" and its high-contrast switch, asked again whenever Windows says its settings
// changed (Qt passes that on as a theme change).
class PersonalizeAppearance : public SystemAppearance {
public:
    PersonalizeAppearance() {
        read();
        // The application object must already exist here.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ThemeChange || e->type() == QEvent::ApplicationPaletteChange) read();
        return false;
    }

private:
    void read() {
        const QSettings personalize(
            QStringLiteral(
                "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        Value v;
        const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
        // A missing value leaves `light` as Value made it; toInt() would turn the absence into 0,
        // dark.
        if (light.isValid()) v.light = light.toInt() != 0;
        HIGHCONTRASTW contrast{};
        // Windows requires the structure's size to be filled in before the call.
        contrast.cbSize = sizeof contrast;
        if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0))
            v.highContrast = (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
        set(v);
    }
};
} // namespace

std::unique_ptr<SystemAppearance> SystemAppearance::create() {
    return std::make_unique<PersonalizeAppearance>();
}
