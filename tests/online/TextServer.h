// A server on 127.0.0.1 publishing the remote texts by name (/<name>.txt) after a delay drawn anew for
// each request, and the shipped settings with their remote addresses pointed at it: for tests that run
// the real binary against texts of their own.
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace onlinetest {

// Serves every remote text after a delay drawn anew for each request, so that in wall time the answers
// come in a different order and at a different moment in every run.
class JitteryServer {
public:
    explicit JitteryServer(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {
        server_.Get(R"(/(\w+)\.txt)", [this](const httplib::Request& req, httplib::Response& res) {
            int delayMs = 0;
            {
                std::lock_guard lock(mutex_);
                delayMs = std::uniform_int_distribution<int>(0, 300)(random_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            auto it = texts_.find(req.matches[1]);
            if (it == texts_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~JitteryServer() {
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    std::map<std::string, std::string> texts_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::mt19937 random_{std::random_device{}()};
};

// The shipped settings with the remote addresses on the server.
inline std::string settingsFor(const JitteryServer& server, const testing_support::TempDir& dir) {
    const std::string shipped = testing_support::readText(TA_SOURCE_DIR "/assets/settings.json");
    dir.write("settings.json", std::regex_replace(shipped, std::regex("https://remote\\.torus-arena\\.example/"), server.base()));
    return dir.file("settings.json");
}

}  // namespace onlinetest
