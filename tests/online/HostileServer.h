// Web servers on 127.0.0.1 for the download tests: one that answers well and in every bad way a
// server can (slow, endless, huge, error pages, redirect loops and redirects out of http, bytes that
// are not text), and one that accepts connections and never answers.
// Started by the web tests for one test and stopped with it.
#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace onlinetest {

// What a download of a path must give: the body, or "" for every kind of failure.
struct HostileRoute {
    const char* path;
    const char* expected;
};

inline const std::vector<HostileRoute>& hostileRoutes() {
    static const std::vector<HostileRoute> routes = {
        {"/ok", "1.5"},
        {"/utf8", "\xe7\x89\x88 1.2"},  // good text in several bytes per character passes
        {"/redirect-ok", "1.5"},
        {"/not-found", ""},
        {"/server-error", ""},
        {"/slow", ""},
        {"/endless", ""},
        {"/chunked-megabyte", ""},  // ends, but long past the cap, with no length for the client to refuse early
        {"/huge", ""},
        {"/loop", ""},
        {"/to-file", ""},
        {"/to-ftp", ""},
        {"/to-gopher", ""},
        {"/to-dict", ""},
        {"/bad-utf8", ""},
        {"/overlong-utf8", ""},
        {"/surrogate-utf8", ""},
        {"/nul", ""},
        {"/empty", ""},
    };
    return routes;
}

class HostileServer {
public:
    HostileServer() {
        using httplib::Request;
        using httplib::Response;
        auto text = [this](const char* path, int status, std::string body) {
            server_.Get(path, [status, body](const Request&, Response& res) {
                res.status = status;
                res.set_content(body, "text/plain");
            });
        };
        auto redirect = [this](const char* path, std::string to) {
            server_.Get(path, [to](const Request&, Response& res) { res.set_redirect(to); });
        };
        text("/ok", 200, "1.5");
        text("/utf8", 200, "\xe7\x89\x88 1.2");
        text("/not-found", 404, "1.5");  // an error page that looks like a value
        text("/server-error", 500, "0");
        text("/huge", 200, std::string(10u << 20, '7'));
        text("/bad-utf8", 200, "1\xc3\x28");
        text("/overlong-utf8", 200, "\xc0\xaf");
        text("/surrogate-utf8", 200, "\xed\xa0\x80");
        text("/nul", 200, std::string(64, '\0'));
        text("/empty", 200, "");
        redirect("/redirect-ok", "/ok");
        redirect("/loop", "/loop");
        redirect("/to-file", "file:///etc/hostname");
        redirect("/to-ftp", "ftp://127.0.0.1:1/value.txt");
        redirect("/to-gopher", "gopher://127.0.0.1:1/value");
        redirect("/to-dict", "dict://127.0.0.1:1/d:value");
        server_.Get("/slow", [this](const Request&, Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                // A byte a second, for as long as anyone listens.
                for (int i = 0; i < 20 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return !stopping_ && sink.write("1", 1);
            });
        });
        server_.Get("/endless", [this](const Request&, Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk(4096, '1');
                return !stopping_ && sink.write(chunk.data(), chunk.size());
            });
        });
        server_.Get("/chunked-megabyte", [](const Request&, Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                static const std::string chunk(4096, '2');
                if (offset >= (1u << 20)) {
                    sink.done();
                    return true;
                }
                return sink.write(chunk.data(), chunk.size());
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // Accepts into the backlog, never reads, never answers.
        silent_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(silent_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(silent_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(silent_, reinterpret_cast<sockaddr*>(&addr), &len);
        silentPort_ = ntohs(addr.sin_port);
    }
    ~HostileServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
        ::close(silent_);
    }

    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string silentUrl() const { return "http://127.0.0.1:" + std::to_string(silentPort_) + "/value.txt"; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    int silent_ = -1;
    int silentPort_ = 0;
};

}  // namespace onlinetest
