// The program with the autoplay and its ads on, its remote addresses served from 127.0.0.1: the
// published ad-network switch decides which network serves the rewarded free-coins ads, as the run
// summary's per-network counts of finished rewarded ads show.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace adstest {
namespace {

// Publishes one text at the ad-network address; every other address answers 404, which the probes
// take as a failed download.
class SwitchServer {
public:
    explicit SwitchServer(std::string adNetworkText) {
        server_.Get("/ad_network.txt", [this, text = std::move(adNetworkText)](const httplib::Request&,
                                                                              httplib::Response& res) {
            ++asked_;
            res.set_content(text, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SwitchServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int asked() const { return asked_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> asked_{0};
};

// The shipped settings with every remote address but the store page on the local server, and the
// local networks filling every load and failing no show.
std::string settingsFor(const SwitchServer& server) {
    std::ifstream in(TA_SOURCE_DIR "/assets/settings.json");
    nlohmann::json s = nlohmann::json::parse(in, nullptr, false, true);
    for (auto& [name, address] : s["remote"].items())
        if (name != "store" && address.is_string()) address = server.base() + name + ".txt";
    s["local_ads"]["fill_rate"] = 1.0;
    s["local_ads"]["error_rate"] = 0.0;
    return s.dump(2);
}

std::string run(const std::string& args) {
    return testsupport::runBinary("--assets " TA_SOURCE_DIR "/assets " + args).out;
}

int64_t field(const std::string& out, const std::string& name) { return testsupport::summaryInt(out, name); }

TEST(RemoteAdNetworkTest, ThePublishedSwitchPicksTheNetworkThatServesTheFreeCoinsAds) {
    // A weak player who has seen the settings and the tutorial, so the runs end and the offer shows.
    const std::string common =
        "--headless --autoplay --seed 6 --seconds 120 --pref \"isOnStart Quality Int Data=int:0\" "
        "--pref TutorialController_isEnabled=int:0 --pref MaxStartHealth=float:1 ";
    struct Case {
        const char* published;
        bool firstServes;
    };
    // "1" keeps the ads manager's own network; any other number hands the ads to the second network.
    for (const Case c : {Case{"1", true}, Case{"0", false}, Case{"2.5", false}}) {
        SCOPED_TRACE(c.published);
        SwitchServer server(c.published);
        testing_support::TempDir dir;
        dir.write("settings.json", settingsFor(server));
        const std::string out =
            run(common + "--data-dir " + dir.file("data") + " --settings " + dir.file("settings.json"));
        EXPECT_GE(server.asked(), 1) << "the probe asked the server";
        ASSERT_GE(field(out, "deaths"), 1) << out;
        EXPECT_GE(field(out, "free_coins"), 50) << out;  // at least one grant of 50..99
        const int64_t first = field(out, "rewarded_first");
        const int64_t second = field(out, "rewarded_second");
        EXPECT_GE(c.firstServes ? first : second, 1) << out;
        EXPECT_EQ(c.firstServes ? second : first, 0) << out;
        // Every grant was paid by one of the counted ads.
        EXPECT_GE(field(out, "free_coins"), 50 * (first + second)) << out;
        EXPECT_LE(field(out, "free_coins"), 99 * (first + second)) << out;
    }
}

}  // namespace
}  // namespace adstest
