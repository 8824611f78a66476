#include "platform/web/CurlWeb.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/log/Log.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace engine {

namespace {

std::once_flag curlGlobalOnce;

// A host name looked up on a thread of its own. libcurl's own resolver thread is joined when a transfer
// is dropped, so a lookup that hangs (no DNS answer at all) would hold up quitting for its whole
// timeout; this one is simply abandoned, and finishes or dies with the process.
struct Lookup {
    std::mutex mutex;
    bool done = false;
    std::string addresses;  // "a,b,...", as CURLOPT_RESOLVE takes them; empty: the name did not resolve
};

void startLookup(const std::shared_ptr<Lookup>& lookup, std::string host) {
    std::thread([lookup, host = std::move(host)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        std::string list;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0) {
            for (addrinfo* a = found; a; a = a->ai_next) {
                char text[INET6_ADDRSTRLEN] = {};
                const void* raw = a->ai_family == AF_INET
                                      ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                                      : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
                if (!inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
                const std::string one = a->ai_family == AF_INET6 ? "[" + std::string(text) + "]" : std::string(text);
                if (list.find(one) != std::string::npos) continue;
                if (!list.empty()) list += ',';
                list += one;
            }
            freeaddrinfo(found);
        }
        std::lock_guard lock(lookup->mutex);
        lookup->addresses = std::move(list);
        lookup->done = true;
    }).detach();
}

// The host and port of an address, when the host is a name that needs looking up (not an IP literal).
bool nameToLookUp(const std::string& url, std::string& host, long& port) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool needs = false;
    char* h = nullptr;
    char* p = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK && curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        host = h;
        port = std::strtol(p, nullptr, 10);
        in_addr v4{};
        needs = !host.empty() && host.front() != '[' && inet_pton(AF_INET, host.c_str(), &v4) != 1;
    }
    curl_free(h);
    curl_free(p);
    curl_url_cleanup(u);
    return needs;
}

struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<WebText> text;
    std::string body;
    size_t cap = 0;
    bool overflow = false;
    curl_slist* resolved = nullptr;  // the looked-up addresses handed to libcurl, kept while it runs
    std::shared_ptr<Lookup> lookup;  // set while the host name is being looked up
    std::string host;
    long port = 0;
    std::chrono::steady_clock::time_point lookupStarted;
};

void dropTransfer(Transfer* t) {
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->resolved);
    delete t;
}

// Aborting here is what caps a chunked body, which announces no length for CURLOPT_MAXFILESIZE to refuse.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->cap) {
        t->overflow = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// Strict UTF-8 without NUL bytes: the remote texts are compared and parsed as text, and bytes that are
// not text are treated as a failed download rather than passed on as a "different version".
bool isPlainText(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace

CurlWeb::CurlWeb(WebConfig config) : config_(std::move(config)) {
    std::call_once(curlGlobalOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) {
        log::error("web: cannot start the download worker; every download will fail");
        return;
    }
    worker_ = std::thread([this] { run(); });
}

CurlWeb::~CurlWeb() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<const WebText> CurlWeb::download(const std::string& url) {
    auto text = std::make_shared<WebText>();
    if (deliverAfter_ >= 0) {
        Engine* engine = Engine::current();
        tickets_.push_back({text, (engine ? engine->clock().frame : 0) + deliverAfter_, false, {}});
    }
    std::lock_guard lock(mutex_);
    ++inFlight_;
    // Refused addresses still finish through the drain, like any failed download.
    if (!multi_ || !isWebAddress(url)) {
        if (multi_ && !url.empty()) log::warning("web: not an http or https address: " + url);
        done_.push_back({text, {}});
        return text;
    }
    pending_.push_back({url, text});
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return text;
}

size_t CurlWeb::inFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void CurlWeb::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<Request> starting;
    std::vector<Done> finished;
    std::vector<Transfer*> active;
    std::vector<Transfer*> lookingUp;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            starting.swap(pending_);
        }
        for (Request& r : starting) {
            auto* t = new Transfer;
            t->text = std::move(r.text);
            t->cap = config_.maxBodyBytes;
            t->easy = curl_easy_init();
            CURL* e = t->easy;
            if (!e) {
                finished.push_back({std::move(t->text), {}});
                delete t;
                continue;
            }
            curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, config_.maxRedirects);
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, config_.connectTimeoutMs);
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, config_.totalTimeoutMs);
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config_.maxBodyBytes));
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
            curl_easy_setopt(e, CURLOPT_PRIVATE, t);
            if (!config_.certificates.file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, config_.certificates.file.c_str());
            if (!config_.certificates.folder.empty()) curl_easy_setopt(e, CURLOPT_CAPATH, config_.certificates.folder.c_str());
            if (nameToLookUp(r.url, t->host, t->port)) {
                // The probes of a scene ask one host for many texts at once: one question to the
                // name server serves them all (a burst of the same question is what resolvers drop).
                auto same = std::find_if(lookingUp.begin(), lookingUp.end(), [&](const Transfer* o) { return o->host == t->host; });
                if (same != lookingUp.end()) {
                    t->lookup = (*same)->lookup;
                    t->lookupStarted = (*same)->lookupStarted;
                } else {
                    t->lookup = std::make_shared<Lookup>();
                    t->lookupStarted = std::chrono::steady_clock::now();
                    startLookup(t->lookup, t->host);
                }
                lookingUp.push_back(t);
                continue;
            }
            curl_multi_add_handle(multi, e);
            active.push_back(t);
        }
        starting.clear();

        // Names looked up: the transfer starts on the found addresses, or fails as any download does.
        for (size_t i = 0; i < lookingUp.size();) {
            Transfer* t = lookingUp[i];
            bool done = false;
            std::string addresses;
            {
                std::lock_guard lock(t->lookup->mutex);
                done = t->lookup->done;
                addresses = t->lookup->addresses;
            }
            const bool late = std::chrono::steady_clock::now() - t->lookupStarted >
                              std::chrono::milliseconds(config_.connectTimeoutMs);
            if (!done && !late) {
                ++i;
                continue;
            }
            lookingUp.erase(lookingUp.begin() + static_cast<std::ptrdiff_t>(i));
            if (!done || addresses.empty()) {
                finished.push_back({std::move(t->text), {}});
                dropTransfer(t);
                continue;
            }
            t->resolved = curl_slist_append(nullptr, (t->host + ":" + std::to_string(t->port) + ":" + addresses).c_str());
            curl_easy_setopt(t->easy, CURLOPT_RESOLVE, t->resolved);
            t->lookup.reset();
            curl_multi_add_handle(multi, t->easy);
            active.push_back(t);
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            long status = 0;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            // An error page or a redirect left unfollowed is not the published text.
            const bool ok = msg->data.result == CURLE_OK && !t->overflow && status >= 200 && status < 300 &&
                            isPlainText(t->body);
            finished.push_back({std::move(t->text), ok ? std::move(t->body) : std::string()});
            curl_multi_remove_handle(multi, msg->easy_handle);
            active.erase(std::find(active.begin(), active.end(), t));
            dropTransfer(t);
        }
        if (!finished.empty()) {
            {
                std::lock_guard lock(mutex_);
                for (Done& d : finished) done_.push_back(std::move(d));
            }
            finished.clear();
            answered_.notify_all();
        }
        // A pending lookup is polled often; otherwise libcurl's sockets or a wake-up end the wait.
        curl_multi_poll(multi, nullptr, 0, lookingUp.empty() ? 1000 : 20, nullptr);
    }
    // Stopping: whatever is still running is dropped with its handles; lookups are left to themselves.
    for (Transfer* t : active) {
        curl_multi_remove_handle(multi, t->easy);
        dropTransfer(t);
    }
    for (Transfer* t : lookingUp) dropTransfer(t);
}

void CurlWeb::input(Scene&) {
    Engine* engine = Engine::current();
    drainAt(engine ? engine->clock().frame : 0);
}

void CurlWeb::drain() { drainAt(Engine::current() ? Engine::current()->clock().frame : 0); }

void CurlWeb::collectAnswersLocked() {
    for (Done& d : done_) {
        auto it = std::find_if(tickets_.begin(), tickets_.end(), [&](const Ticket& t) { return t.text == d.text; });
        if (it == tickets_.end()) {  // started before fixed delivery was asked for: as it comes
            handing_.push_back(std::move(d));
            continue;
        }
        it->answered = true;
        it->body = std::move(d.body);
    }
    done_.clear();
}

void CurlWeb::drainAt(int64_t frame) {
    const auto begun = std::chrono::steady_clock::now();
    // The answers taken off the worker reach their texts; how many they were.
    auto handOver = [this] {
        for (Done& d : handing_) {
            d.text->body = std::move(d.body);
            d.text->finished = true;
        }
        const size_t n = handing_.size();
        handing_.clear();
        return n;
    };
    if (deliverAfter_ < 0) {
        {
            std::lock_guard lock(mutex_);
            handing_.swap(done_);
            inFlight_ -= handing_.size();
        }
        handOver();
    } else {
        // The results due by this frame are handed over whatever the network did meanwhile: an early
        // answer waits for its frame, a late one is waited for here.
        auto due = [&](const Ticket& t) { return t.dueFrame <= frame; };
        size_t handed = 0;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                collectAnswersLocked();
                if (std::none_of(tickets_.begin(), tickets_.end(), [&](const Ticket& t) { return due(t) && !t.answered; }))
                    break;
                answered_.wait(lock);
            }
        }
        handed += handOver();
        for (Ticket& t : tickets_) {
            if (!due(t)) continue;
            t.text->body = std::move(t.body);
            t.text->finished = true;
            ++handed;
        }
        tickets_.erase(std::remove_if(tickets_.begin(), tickets_.end(), due), tickets_.end());
        std::lock_guard lock(mutex_);
        inFlight_ -= handed;
    }
    lastDrain_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    maxDrain_ = std::max(maxDrain_, lastDrain_);
}

bool CurlWeb::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        log::warning("web: will not open an address that is not http or https: " + url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::warning("web: cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

CertificateStore androidCertificates() { return {"", "/system/etc/security/cacerts"}; }

CertificateStore platformCertificates() {
#ifdef __ANDROID__
    return androidCertificates();
#else
    // Debian and Ubuntu, Fedora and its kin, Alpine and macOS; else the folder most systems keep.
    for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(bundle, ec)) return {bundle, ""};
    }
    return {"", "/etc/ssl/certs"};
#endif
}

}  // namespace engine
