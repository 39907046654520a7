#pragma once

#include <string>

class LocalFiles;

// Every web address the app talks to; `endpoints.json` in the data directory may replace any of them.
struct Endpoints {
    std::string googleAuth = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string googleToken = "https://oauth2.googleapis.com/token";
    std::string reporting = "https://playdeveloperreporting.googleapis.com";
    std::string androidPublisher = "https://androidpublisher.googleapis.com";
    std::string storage = "https://storage.googleapis.com";
    std::string admob = "https://admob.googleapis.com";
    std::string playStore = "https://play.google.com";
    std::string appStoreConnectApi = "https://api.appstoreconnect.apple.com";
    std::string appStore = "https://apps.apple.com";
    std::string appStoreConnectWeb = "https://appstoreconnect.apple.com";
    std::string playConsole = "https://play.google.com";
    std::string cloudConsole = "https://console.cloud.google.com";
    std::string productSite = "https://www.quillmoor.com";

    // The production addresses with the overrides of `endpoints.json` applied; a value that is not an
    // http or https address is ignored, and a damaged file changes nothing.
    static Endpoints load(const LocalFiles& files);
    static Endpoints fromJson(std::string_view text);
};
