#pragma once

#include "state/Phase.h"

#include <QString>
#include <QUrl>
#include <bitset>
#include <functional>

class QWidget;

// What the set-up pages need from the screen that shows them.
struct SetupPageContext {
    // The Google Cloud console address the console buttons open.
    QString cloudConsole;
    // Confirms a copied value.
    std::function<void(const QString&)> copied;
    // The ticks of the API checklist, kept by the screen so they survive a page change.
    std::bitset<4>* ticked = nullptr;
    std::function<void()> chooseClientFile;
    std::function<void()> signIn;
    std::function<void()> cancelSignIn;
    std::function<void()> useAnotherClient;
};

// The six pages of the wizard: welcome, project, APIs, consent screen, client file, sign-in. The sign-in
// page shows the waiting state in `Phase::signingIn`.
QWidget* setupPage(int page, Phase phase, const SetupPageContext& context);

// The console's API library address of each API of the checklist.
QUrl apiLibraryUrl(const QString& cloudConsole, int row);
