#include "sandbox/Sandbox.h"

#include "sandbox/Wire.h"

#include <httplib.h>

#include <atomic>
#include <csignal>

using namespace sandbox;

Sandbox::Sandbox() : Sandbox(Options{}) {}

Sandbox::Sandbox(Options options)
    : options_(options), catalog_(options.apps, monitor_), requests_(monitor_, options.latencyMs),
      faults_(monitor_), oauth_(monitor_, options.autoApprove), reporting_(catalog_, oauth_),
      publisher_(monitor_, catalog_, oauth_, origin_), storePages_(monitor_, catalog_, origin_),
      storage_(monitor_, catalog_, oauth_, origin_), admob_(catalog_, oauth_),
      appStore_(options.iosApps, monitor_, origin_), manifest_(monitor_) {}

Sandbox::~Sandbox() {
    stop();
}

bool Sandbox::start() {
    if (server_) return true;
    // A client hanging up mid-answer must not kill the process hosting the server.
    if (auto previous = std::signal(SIGPIPE, SIG_IGN); previous != SIG_DFL && previous != SIG_ERR)
        std::signal(SIGPIPE, previous);
    monitor_.setStopping(false);
    server_ = std::make_unique<httplib::Server>();
    // Kept-alive connections each hold a worker, and delayed answers must not starve the rest.
    server_->new_task_queue = [] { return new httplib::ThreadPool(24); };
    // Without it, small answers wait on delayed acknowledgements, some 40 ms each.
    server_->set_tcp_nodelay(true);
    // Google's front ends serve many requests on one connection; httplib's default closes after five.
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(1);
    addRoutes();
    // Started again, it comes back where it was, as a server does after an outage.
    int port = options_.port != 0 ? options_.port : origin_.port();
    if (port == 0) {
        port = server_->bind_to_any_port("127.0.0.1");
    } else if (!server_->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        server_.reset();
        return false;
    }
    origin_.setPort(port);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([server = server_.get(), finished] {
        server->listen_after_bind();
        *finished = true;
    });
    // httplib's stop() is a no-op until the accept loop runs, so a quick stop() would otherwise hang.
    while (!server_->is_running() && !*finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Sandbox::stop() {
    if (!server_) return;
    monitor_.setStopping(true);
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string Sandbox::endpointsJson() const {
    const std::string base = baseUrl();
    std::string out = "{\"googleAuth\":" + jsonQuote(base + "/o/oauth2/v2/auth") +
                      ",\"googleToken\":" + jsonQuote(base + "/token");
    for (const char* key :
         {"reporting", "androidPublisher", "storage", "admob", "playStore", "appStoreConnectApi", "appStore",
          "appStoreConnectWeb", "playConsole", "cloudConsole", "productSite"})
        out += std::string(",\"") + key + "\":" + jsonQuote(base);
    return out + "}";
}

std::string Sandbox::clientJson() const {
    const std::string base = baseUrl();
    return "{\"installed\":{\"client_id\":" + jsonQuote(OAuthService::clientId()) +
           ",\"project_id\":\"tallymere-sandbox\",\"auth_uri\":" + jsonQuote(base + "/o/oauth2/v2/auth") +
           ",\"token_uri\":" + jsonQuote(base + "/token") +
           ",\"auth_provider_x509_cert_url\":\"https://www.googleapis.com/oauth2/v1/"
           "certs\",\"client_secret\":" +
           jsonQuote(OAuthService::clientSecret()) + ",\"redirect_uris\":[\"http://localhost\"]}}";
}

void Sandbox::addRoutes() {
    using httplib::Request;
    using httplib::Response;
    using Outcome = httplib::Server::HandlerResponse;
    auto& s = *server_;
    s.set_pre_routing_handler([this](const Request& req, Response& res) {
        // httplib would compress every answer with brotli when asked, which costs this server far more CPU
        // than producing the answer; plain bodies are just as valid HTTP.
        const_cast<Request&>(req).headers.erase("Accept-Encoding");
        // Admin calls are neither counted, faulted nor delayed.
        if (req.path.rfind("/_sandbox/", 0) == 0) return Outcome::Unhandled;
        requests_.record(req.path);
        if (faults_.apply(req, res)) return Outcome::Handled;
        requests_.delay(req.path);
        return Outcome::Unhandled;
    });
    // Unrouted paths and bare error statuses get Google's JSON error body, as the real APIs send.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const Request& req, Response& res) {
        if (!res.body.empty()) return Outcome::Unhandled;
        res.set_content(isAppStorePath(req.path) ? appleError(res.status)
                                                 : googleError(res.status, defaultMessage(res.status)),
                        "application/json; charset=UTF-8");
        return Outcome::Handled;
    }));

    oauth_.addRoutes(s);
    reporting_.addRoutes(s);
    manifest_.addRoutes(s);
    publisher_.addRoutes(s);
    storePages_.addRoutes(s);
    storage_.addRoutes(s);
    admob_.addRoutes(s);
    appStore_.addRoutes(s);
    faults_.addRoutes(s);
}
