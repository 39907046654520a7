#include "sandbox/Sandbox.h"

#include "sandbox/Wire.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <signal.h>
#include <string>

namespace {

void usage(std::ostream& out) {
    out << "usage: tallymere-sandbox [--port N] [--apps N] [--latency-ms N] [--auto-approve] [--data-dir "
           "DIR]\n"
           "  --port N        port on 127.0.0.1 (default: a free one, printed)\n"
           "  --apps N        number of apps the account can see (default 12)\n"
           "  --latency-ms N  wait this long before answering each API request (default 0)\n"
           "  --auto-approve  grant sign-in at once instead of showing a consent page\n"
           "  --data-dir DIR  write endpoints.json, client.json, token.json and asc.json there, so the app "
           "starts signed in and with an App Store Connect key\n";
}

// Owner-only like the app's own files: client.json, token.json and asc.json hold credentials.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    {
        std::ofstream create(path, std::ios::binary | std::ios::trunc);
        if (!create) return false;
    }
    std::error_code error;
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    return !error && static_cast<bool>(out);
}

bool readCount(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535) return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Sandbox::Options options;
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue && readCount(argv[i + 1], options.port)) {
            ++i;
        } else if (arg == "--apps" && hasValue && readCount(argv[i + 1], options.apps)) {
            ++i;
        } else if (arg == "--latency-ms" && hasValue && readCount(argv[i + 1], options.latencyMs)) {
            ++i;
        } else if (arg == "--data-dir" && hasValue) {
            dataDir = argv[++i];
        } else if (arg == "--auto-approve") {
            options.autoApprove = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else {
            std::cerr << "tallymere-sandbox: bad argument: " << arg << '\n';
            usage(std::cerr);
            return 2;
        }
    }

    // Blocked before any thread starts, so every server thread inherits the mask and only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Sandbox sandbox(options);
    if (!sandbox.start()) {
        std::cerr << "tallymere-sandbox: cannot listen on 127.0.0.1:" << options.port << '\n';
        return 1;
    }

    if (!dataDir.empty()) {
        namespace fs = std::filesystem;
        const fs::path dir(dataDir);
        std::error_code error;
        fs::create_directories(dir, error);
        // The app keeps only the id and secret of its client file.
        const std::string client =
            "{\"id\":" + sandbox::jsonQuote(sandbox::OAuthService::clientId()) +
            ",\"secret\":" + sandbox::jsonQuote(sandbox::OAuthService::clientSecret()) + "}";
        const std::string token =
            "{\"refresh\":" + sandbox::jsonQuote(sandbox.oauth().issueRefreshToken()) + "}";
        if (error || !writeFile(dir / "endpoints.json", sandbox.endpointsJson()) ||
            !writeFile(dir / "client.json", client) || !writeFile(dir / "token.json", token) ||
            !writeFile(dir / "asc.json", sandbox::AppStoreService::ascJson(sandbox.appStore().issueKey()))) {
            std::cerr << "tallymere-sandbox: cannot write to " << dataDir << '\n';
            return 1;
        }
    }

    std::cout << "tallymere-sandbox listening on " << sandbox.baseUrl() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    sandbox.stop();
    return 0;
}
