#pragma once

#include "core/Records.h"

#include <QUrl>

struct Endpoints;

// The web pages of one app: its public store page and its page in the developer's console.
namespace AppLinks {
// Google Play's or the App Store's public page of the app.
QUrl storePage(const PlayApp& app, const Endpoints& endpoints);
// A Play app has a public page exactly while it is live, as the store page is what makes it so; an App
// Store app has one only while it is live.
bool hasStorePage(AppStatus effective);
// The app in the Play Console, or in App Store Connect for an App Store app.
QUrl consolePage(const PlayApp& app, const Endpoints& endpoints);
} // namespace AppLinks
