#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/Gf.h"
#include "online/HostileServer.h"
#include "platform/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/web/CurlWeb.h"
#include "services/FarControl.h"
#include "support/GameFixture.h"

namespace onlinetest {
namespace {

using namespace std::chrono_literals;

// Short limits keep the slow and silent servers from holding the test up; the rules are the same.
engine::WebConfig testConfig() {
    engine::WebConfig c;
    c.connectTimeoutMs = 1000;
    c.totalTimeoutMs = 1500;
    return c;
}

// Drains like the frame does until nothing is in flight: the client's own timeouts end every download.
void drainAll(engine::CurlWeb& web) {
    while (web.inFlight() > 0) {
        web.drain();
        std::this_thread::sleep_for(2ms);
    }
    web.drain();
}

TEST(CurlWeb, HostileServersGiveTheBodyOrTheEmptyText) {
    HostileServer server;
    engine::CurlWeb web(testConfig());
    struct Started {
        std::string what;
        std::shared_ptr<const engine::WebText> text;
        std::string expected;
    };
    std::vector<Started> started;
    for (const HostileRoute& r : hostileRoutes()) started.push_back({r.path, web.download(server.url(r.path)), r.expected});
    started.push_back({"never answers", web.download(server.silentUrl()), ""});
    for (const char* refused : {"file:///etc/hostname", "ftp://127.0.0.1:1/x", "gopher://127.0.0.1:1/", "javascript:1",
                                "", "http:///etc/hostname", "http://127.0.0.1:1/with space"})
        started.push_back({refused, web.download(refused), ""});
    // Nothing is handed over outside a drain: the game thread sees a download finish only between frames.
    for (const Started& s : started) EXPECT_FALSE(s.text->finished) << s.what;

    drainAll(web);
    for (const Started& s : started) {
        EXPECT_TRUE(s.text->finished) << s.what;
        EXPECT_TRUE(s.text->body == s.expected) << s.what << ": " << s.text->body.size() << " bytes, '"
                                                << s.text->body.substr(0, 40) << "'";
    }
    EXPECT_EQ(web.inFlight(), 0u);
}

TEST(CurlWeb, StoppingWithDownloadsInFlightEndsAtOnce) {
    HostileServer server;
    auto web = std::make_unique<engine::CurlWeb>();  // the shipped limits: 15 s of a slow server
    auto slow = web->download(server.url("/slow"));
    auto silent = web->download(server.silentUrl());
    // Where no name server answers, this lookup hangs; stopping must not wait for it.
    auto named = web->download("http://remote.torus-arena.example/value.txt");
    std::this_thread::sleep_for(50ms);
    web.reset();
    EXPECT_FALSE(slow->finished);
    EXPECT_FALSE(silent->finished);
    EXPECT_FALSE(named->finished);
}

TEST(CurlWeb, HostNamesAreLookedUpAndANameThatDoesNotResolveFails) {
    HostileServer server;
    engine::CurlWeb web(testConfig());
    const HostileRoute* plain = nullptr;
    for (const HostileRoute& r : hostileRoutes())
        if (!plain && r.expected && *r.expected) plain = &r;
    ASSERT_TRUE(plain);
    const std::string byName = "http://localhost:" + server.url(plain->path).substr(std::string("http://127.0.0.1:").size());
    auto found = web.download(byName);
    auto missing = web.download("http://no-such-host.invalid/value.txt");
    drainAll(web);
    EXPECT_TRUE(found->finished);
    EXPECT_EQ(found->body, std::string(plain->expected)) << byName;
    EXPECT_TRUE(missing->finished);
    EXPECT_EQ(missing->body, "");
}

// Links open through SDL_OpenURL, which runs the desktop's opener (xdg-open, here a stand-in first on
// PATH that writes down what it was given): the address is its one argument, without a shell in
// between, and nothing but http and https is opened.
TEST(CurlWeb, OpensOnlyWebAddressesAsOneArgument) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ta-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path opener = dir / "xdg-open";
    const std::filesystem::path out = dir / "args.txt";
    {
        std::ofstream f(opener);
        f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".tmp' && mv '" << out.string()
          << ".tmp' '" << out.string() << "'\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    engine::CurlWeb web(testConfig());

    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "-h",
                                "xdg-open https://x.test", "https://", "HTTP://a.test/\n"})
        EXPECT_FALSE(web.openUrl(refused)) << refused;
    EXPECT_FALSE(std::filesystem::exists(out));

    const std::string address = "https://store.test/app?id=1;touch$IFS" + dir.string() + "/pwned&x=$(id)`id`";
    ASSERT_TRUE(web.openUrl(address));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    ::setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
}

// The shipped arena with the real client, every configured address pointing at a bad server: the frames
// go on, each probe ends as a failed download does, and nothing is switched off or stored.
class HostileArena : public testsupport::GameFixture {
protected:
    HostileArena() : web(testConfig()) {
        engine().addSystem(&web);
        engine::installWeb(&web);
    }
    ~HostileArena() override {
        engine::installWeb(nullptr);
        engine::setWebAddresses({});
        engine().removeSystem(&web);
    }
    HostileServer server;
    engine::CurlWeb web;
};

TEST_F(HostileArena, ProbesEndAsFailedDownloads) {
    std::vector<std::string> bad = {server.silentUrl()};
    for (const HostileRoute& r : hostileRoutes())
        if (*r.expected == '\0') bad.push_back(server.url(r.path));
    std::map<std::string, std::string, std::less<>> addresses;
    const char* names[] = {"version", "ad_network", "banner_size", "free_coins_spacing", "torus_increase", "heal_max",
                           "heal_min", "coins_max", "coins_min", "spawn_interval_floor", "torus_threshold", "dark_torus",
                           "level_up_counter", "spawn_points", "dark_spawn_points", "world_24", "world_500", "false_banner"};
    size_t i = 0;
    for (const char* name : names) addresses[name] = bad[i++ % bad.size()];
    engine::setWebAddresses(addresses);

    ASSERT_TRUE(loadScene(0));
    // Version probes of our own, one on each bad server, each guarding an object.
    std::vector<engine::Ref<engine::GameObject>> guarded;
    for (const std::string& url : bad) {
        engine::GameObject* target = scene().createObject("Guarded");
        engine::GameObject* holder = scene().createObject("VersionProbe");
        auto* probe = holder->addComponent<game::FarControl>();
        probe->ActionNum = 0;
        probe->URL = url;
        probe->TargetText_1 = "1.0.0";
        probe->isFalse = true;
        probe->Objects = {target};
        scene().activate(*target);
        scene().activate(*holder);
        guarded.emplace_back(target);
    }
    game::Gf::master->isZuboAds = true;
    // A frame never waits on a server: the silent one holds its download for the whole timeout, and the
    // frame has already come back. The client's own timeouts end the loop.
    runFrames(1);
    EXPECT_GT(web.inFlight(), 0u) << "the frame waited for the stalled servers";
    while (web.inFlight() > 0) {
        runFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    runFrames(1);
    EXPECT_EQ(web.inFlight(), 0u);
    RecordProperty("max_drain_us", static_cast<int>(web.maxDrainSeconds() * 1e6));

    for (const auto& target : guarded) {
        ASSERT_TRUE(target);
        EXPECT_TRUE(target->activeSelf());
    }
    int probes = 0;
    for (const auto& o : scene().objects()) {
        for (engine::Component* c : o->components()) {
            auto* p = dynamic_cast<game::FarControl*>(c);
            if (!p) continue;
            ++probes;
            SCOPED_TRACE(o->name() + " action " + std::to_string(p->ActionNum));
            EXPECT_EQ(p->TargetText_2, "");
            if (p->isFloat) {
                EXPECT_EQ(p->TargetFloat, 0.0f);
            }
            if (p->isInt) {
                EXPECT_EQ(p->TargetInt, 0);
            }
            if (p->ActionNum == 0) {
                EXPECT_EQ(p->ViewInt, 1);
            }
        }
    }
    EXPECT_EQ(probes, 18 + static_cast<int>(bad.size()));
    EXPECT_TRUE(object("Hud/Start/Online/Current")->activeSelf());
    EXPECT_TRUE(game::Gf::master->isZuboAds) << "a failed ad-network download keeps the network there was";
    for (const char* key : {"World_24", "World_500", "False Banner"}) EXPECT_FALSE(engine::prefs().hasKey(key)) << key;
}

}  // namespace
}  // namespace onlinetest
