/*
 * Switches the default locale and Qt's translator to the given language, and can be called again
 * whenever the language changes. The installed translator is kept in a static, because Qt stores
 * just a pointer to it.
 */
#include "ui/shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

void useQtTranslations(AppLang lang) {
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    QLocale::setDefault(lang == AppLang::tr ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                            : QLocale(QLocale::English, QLocale::UnitedStates));
    // English is Qt's own language; the Turkish catalogue comes with Qt's translations, beside the app on
    // Windows.
    if (lang != AppLang::tr) return;
    auto translator = std::make_unique<QTranslator>();
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    // Qt's own directory is tried first, then the one beside the app. If neither has the
    // catalogue, nothing is installed and Qt's texts stay English.
    if (translator->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(QStringLiteral("qtbase_tr"), beside)) {
        QCoreApplication::installTranslator(translator.get());
        installed = std::move(translator);
    }
}
