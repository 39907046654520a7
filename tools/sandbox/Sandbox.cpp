#include "sandbox/Sandbox.h"

#include "sandbox/Wire.h"

#include <httplib.h>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <csignal>

using namespace sandbox;

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";

std::string defaultManifest() {
    return std::string("{\"version\":\"") + TALLYMERE_VERSION +
           "\",\"windows_url\":\"https://downloads.tallymere.example/Tallymere-Setup.exe\","
           "\"notes\":\"Sandbox build: nothing new.\"}";
}

// Enough of an apps:search answer to look like JSON at a glance, cut off mid-value.
constexpr std::string_view kTruncated =
    R"({"apps":[{"name":"apps/com.example.habitloop","packageName":"com.exa)";

} // namespace

Sandbox::Sandbox() : Sandbox(Options{}) {}

Sandbox::Sandbox(Options options)
    : options_(options), apps_(makeApps(options.apps)), iosApps_(makeIosApps(options.iosApps)),
      autoApprove_(options.autoApprove), manifest_(defaultManifest()), latencyMs_(options.latencyMs) {
    const sandbox::Day now = sandbox::today();
    for (std::size_t i = 0; i < apps_.size(); ++i)
        profiles_.emplace(
            apps_[i].packageName,
            sandbox::makeProfile(apps_[i].packageName, apps_[i].displayName, static_cast<int>(i), now));
    bucketReadable_ = {{"pubsite_prod_111", true}, {"pubsite_prod_222", true}, {"pubsite_prod_333", false}};
}

Sandbox::~Sandbox() {
    stop();
}

bool Sandbox::start() {
    if (server_) return true;
    // A client hanging up mid-answer must not kill the process hosting the server.
    if (auto previous = std::signal(SIGPIPE, SIG_IGN); previous != SIG_DFL && previous != SIG_ERR)
        std::signal(SIGPIPE, previous);
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    server_ = std::make_unique<httplib::Server>();
    // Kept-alive connections each hold a worker, and delayed answers must not starve the rest.
    server_->new_task_queue = [] { return new httplib::ThreadPool(24); };
    // Without it, small answers wait on delayed acknowledgements, some 40 ms each.
    server_->set_tcp_nodelay(true);
    // Google's front ends serve many requests on one connection; httplib's default closes after five.
    server_->set_keep_alive_max_count(1000);
    addRoutes();
    int port = options_.port;
    if (port == 0) {
        port = server_->bind_to_any_port("127.0.0.1");
    } else if (!server_->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        server_.reset();
        return false;
    }
    port_ = port;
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
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string Sandbox::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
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
    return "{\"installed\":{\"client_id\":" + jsonQuote(clientId()) +
           ",\"project_id\":\"tallymere-sandbox\",\"auth_uri\":" + jsonQuote(base + "/o/oauth2/v2/auth") +
           ",\"token_uri\":" + jsonQuote(base + "/token") +
           ",\"auth_provider_x509_cert_url\":\"https://www.googleapis.com/oauth2/v1/"
           "certs\",\"client_secret\":" +
           jsonQuote(clientSecret()) + ",\"redirect_uris\":[\"http://localhost\"]}}";
}

std::string Sandbox::clientId() {
    return "480163275902-tallymeresandbox0000000000000.apps.googleusercontent.com";
}

std::string Sandbox::clientSecret() {
    return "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";
}

void Sandbox::setManifest(std::string json) {
    std::lock_guard lock(mutex_);
    manifest_ = std::move(json);
}

void Sandbox::setManifestStatus(int status) {
    std::lock_guard lock(mutex_);
    manifestStatus_ = status;
}

void Sandbox::addFault(Fault fault) {
    if (fault.times == 0) return;
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void Sandbox::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

int Sandbox::requestCountUnder(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : counts_)
        if (path.compare(0, prefix.size(), prefix) == 0) n += count;
    return n;
}

std::map<std::string, int> Sandbox::requestCounts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

int Sandbox::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

void Sandbox::resetRequestCounts() {
    std::lock_guard lock(mutex_);
    counts_.clear();
}

const sandbox::Profile& Sandbox::profile(const std::string& packageName) const {
    return profiles_.at(packageName);
}

void Sandbox::setStorePageStatus(const std::string& packageName, int status) {
    std::lock_guard lock(mutex_);
    storeStatus_[packageName] = status;
}

void Sandbox::suspend(const std::string& packageName, bool suspended) {
    std::lock_guard lock(mutex_);
    suspended_[packageName] = suspended;
}

void Sandbox::setBucketReadable(const std::string& bucket, bool readable) {
    std::lock_guard lock(mutex_);
    bucketReadable_[bucket] = readable;
}

void Sandbox::setCurrency(std::string code) {
    std::lock_guard lock(mutex_);
    currency_ = std::move(code);
}

void Sandbox::setLatency(int ms) {
    std::lock_guard lock(mutex_);
    latencyMs_ = ms;
}

int Sandbox::openEdits() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(edits_.size());
}

std::string Sandbox::replyOf(const std::string& reviewId) const {
    std::lock_guard lock(mutex_);
    auto it = replies_.find(reviewId);
    return it == replies_.end() ? std::string() : it->second.first;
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
        if (applyFault(req, res)) return Outcome::Handled;
        const bool api = req.path.rfind("/_sandbox/", 0) != 0 && req.path.rfind("/o/oauth2/", 0) != 0 &&
                         req.path != "/token" && req.path.rfind("/tallymere/", 0) != 0;
        std::unique_lock lock(mutex_);
        if (api && latencyMs_ > 0)
            stopping_.wait_for(lock, std::chrono::milliseconds(latencyMs_),
                               [this] { return stopRequested_; });
        return Outcome::Unhandled;
    });
    // Unrouted paths and bare error statuses get Google's JSON error body, as the real APIs send.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const Request& req, Response& res) {
        if (!res.body.empty()) return Outcome::Unhandled;
        res.set_content(isAppStorePath(req.path) ? appleError(res.status)
                                                 : googleError(res.status, defaultMessage(res.status)),
                        kJson);
        return Outcome::Handled;
    }));

    s.Get("/o/oauth2/v2/auth", [this](const Request& req, Response& res) { authorizePage(req, res); });
    s.Post("/o/oauth2/v2/auth", [this](const Request& req, Response& res) { consentDecision(req, res); });
    s.Post("/token", [this](const Request& req, Response& res) { token(req, res); });
    s.Get("/v1beta1/apps:search", [this](const Request& req, Response& res) { searchApps(req, res); });
    s.Get(R"(/tallymere/version\.json)", [this](const Request&, Response& res) {
        std::lock_guard lock(mutex_);
        res.status = manifestStatus_;
        res.set_content(manifest_, kJson);
    });
    addApiRoutes();
    s.Post("/_sandbox/faults", [this](const Request& req, Response& res) { adminAddFault(req, res); });
    s.Delete("/_sandbox/faults", [this](const Request&, Response& res) {
        clearFaults();
        res.set_content("{}", kJson);
    });
}

bool Sandbox::applyFault(const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/_sandbox/", 0) == 0) return false;
    Fault fault;
    {
        std::lock_guard lock(mutex_);
        ++counts_[req.path];
        auto it = std::find_if(faults_.begin(), faults_.end(),
                               [&](const Fault& f) { return req.path.rfind(f.pathPrefix, 0) == 0; });
        if (it == faults_.end()) return false;
        fault = *it;
        if (it->times > 0 && --it->times == 0) faults_.erase(it);
    }
    if (fault.delayMs > 0) {
        std::unique_lock lock(mutex_);
        stopping_.wait_for(lock, std::chrono::milliseconds(fault.delayMs), [this] { return stopRequested_; });
    }
    if (fault.drop) {
        // Promise more than is sent, then give up: the client sees the connection close mid-body.
        res.status = 200;
        res.set_content_provider(kTruncated.size() * 4, kJson,
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;
                                     sink.write(kTruncated.data(), kTruncated.size());
                                     return true;
                                 });
        return true;
    }
    if (fault.malformed) {
        res.status = 200;
        res.set_content(std::string(kTruncated), kJson);
        return true;
    }
    if (fault.status > 0) {
        res.status = fault.status;
        const std::string standard = isAppStorePath(req.path)
                                         ? appleError(fault.status)
                                         : googleError(fault.status, defaultMessage(fault.status));
        res.set_content(fault.body.empty() ? standard : fault.body, kJson);
        return true;
    }
    return false;
}

void Sandbox::adminAddFault(const httplib::Request& req, httplib::Response& res) {
    auto refuse = [&](const std::string& why) {
        res.status = 400;
        res.set_content(googleError(400, why), kJson);
    };
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(req.body).get_object().get(object)) return refuse("Body must be a JSON object.");
    Fault fault;
    for (auto field : object) {
        const std::string_view key = field.key;
        bool bad = false;
        if (key == "pathPrefix" || key == "body") {
            std::string_view text;
            bad = field.value.get_string().get(text);
            (key == "body" ? fault.body : fault.pathPrefix) = std::string(text);
        } else if (key == "status" || key == "delayMs" || key == "times") {
            int64_t number = 0;
            bad = field.value.get_int64().get(number);
            (key == "status"    ? fault.status
             : key == "delayMs" ? fault.delayMs
                                : fault.times) = static_cast<int>(number);
        } else if (key == "malformed" || key == "drop") {
            bool flag = false;
            bad = field.value.get_bool().get(flag);
            (key == "drop" ? fault.drop : fault.malformed) = flag;
        } else {
            return refuse("Unknown field: " + std::string(key));
        }
        if (bad) return refuse("Wrong type for field: " + std::string(key));
    }
    if (fault.pathPrefix.empty() || fault.pathPrefix.front() != '/')
        return refuse("pathPrefix must start with '/'.");
    addFault(std::move(fault));
    res.status = 201;
    res.set_content("{}", kJson);
}
