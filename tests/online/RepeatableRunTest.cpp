// A headless run is a function of its seed, its inputs and the texts the servers publish: how fast the
// network answers must not show in its summary line. Through the real binary with the shipped settings,
// and with the remote addresses on a server of the test's own that answers after a different delay
// every time.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;
using testsupport::runBinary;
using testsupport::withoutRealSeconds;

std::string headlessLine(const std::string& args) {
    TempDir data;  // a fresh start every time: nothing stored from an earlier run takes part
    const testsupport::BinaryRun r = runBinary(args + " --data-dir " + data.path());
    EXPECT_EQ(r.status, 0) << args;
    return withoutRealSeconds(r.out);
}

TEST(RepeatableRun, TheShippedSettingsGiveTheSameLineForASeedTenTimesInARow) {
    const std::string args = "--headless --autoplay --seed 508 --seconds 60";
    const std::string first = headlessLine(args);
    ASSERT_NE(first.find("\"seed\":508"), std::string::npos) << first;
    for (int i = 1; i < 10; ++i) EXPECT_EQ(headlessLine(args), first) << "run " << i + 1;
}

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
std::string settingsFor(const JitteryServer& server, const TempDir& dir) {
    std::ifstream shipped(std::string(TA_SOURCE_DIR) + "/assets/settings.json");
    std::stringstream text;
    text << shipped.rdbuf();
    dir.write("settings.json", std::regex_replace(text.str(), std::regex("https://remote\\.torus-arena\\.example/"), server.base()));
    return dir.file("settings.json");
}

TEST(RepeatableRun, TheSameTextsGiveTheSameLineHoweverLateTheServerAnswers) {
    const std::string args = "--headless --autoplay --seed 508 --seconds 40";
    TempDir dir;
    std::string unpublished;
    {
        JitteryServer nothing({});
        unpublished = headlessLine(args + " --settings " + settingsFor(nothing, dir));
    }
    // A spawn-interval floor changes when cubes come, and so what the line counts.
    JitteryServer server({{"spawn_interval_floor", "2"}, {"version", "0.1.0"}});
    const std::string settings = settingsFor(server, dir);
    const std::string first = headlessLine(args + " --settings " + settings);
    EXPECT_NE(first, unpublished) << "the published floor took no part in the run";
    for (int i = 1; i < 5; ++i) EXPECT_EQ(headlessLine(args + " --settings " + settings), first) << "run " << i + 1;
}

}  // namespace
