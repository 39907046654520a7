#pragma once

#include <QCoreApplication>
#include <QUrl>
#include <atomic>
#include <functional>
#include <httplib.h>
#include <string>
#include <thread>

// Plays the user's browser: follows the consent address, then the redirect to the app's loopback address.
struct Browser {
    std::thread thread;
    std::atomic<bool> done{true}; // nothing to wait for until the browser is opened
    std::atomic<int> loopbackStatus{0};
    std::string loopbackBody;
    // Changes the redirect address before it is followed, to act as a forged or stray request.
    std::function<std::string(std::string)> tamper = [](std::string s) { return s; };
    // False for a user who never comes back from the consent page.
    bool autoOpen = true;

    void open(const QUrl& consent) {
        if (!autoOpen) return;
        if (thread.joinable()) thread.join(); // the previous sign-in's visit
        done = false;
        const std::string host = consent.host().toStdString();
        const int port = consent.port();
        const std::string target = consent.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString();
        thread = std::thread([this, host, port, target] {
            struct Finish {
                std::atomic<bool>& done;
                ~Finish() { done = true; }
            } finish{done};
            httplib::Client google(host, port);
            auto consentAnswer = google.Get(target);
            if (!consentAnswer || consentAnswer->status != 302) return;
            QUrl back(QString::fromStdString(tamper(consentAnswer->get_header_value("Location"))));
            // As a browser does, an address without a path asks for the root.
            if (back.path().isEmpty()) back.setPath("/");
            httplib::Client app(back.host().toStdString(), back.port());
            auto answer = app.Get(back.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
            if (!answer) return;
            loopbackBody = answer->body;
            loopbackStatus = answer->status;
        });
    }
    // Waits for the browser while the app's event loop keeps serving its side.
    void finish() {
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (thread.joinable()) thread.join();
    }
    ~Browser() { finish(); }
};
