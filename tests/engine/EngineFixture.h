// A scratch asset tree and an engine over it, for tests of the engine itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setConsoleLevel(engine::log::Level::Error);
        engine::log::clearHistory();
        assets.write("materials.json", R"({"red": {"color": [1, 0, 0, 1]}})");
    }

    // Writes scenes/build.json for the given scene files (name -> JSON text) in build order.
    void writeScenes(const std::vector<std::pair<std::string, std::string>>& scenes) {
        std::string list;
        for (const auto& [name, text] : scenes) {
            list += (list.empty() ? "\"" : ", \"") + name + "\"";
            assets.write("scenes/" + name + ".json", text);
        }
        assets.write("scenes/build.json", "{\"scenes\": [" + list + "]}");
    }

    // Makes the engine and loads build index 0; fails the test with the loader's line otherwise.
    engine::Engine& start(int index = 0) {
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        config.seed = 7;
        eng = std::make_unique<engine::Engine>(config);
        std::string error;
        EXPECT_TRUE(eng->loadSceneNow(index, error)) << error;
        return *eng;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->frame(1.0f / 60.0f);
    }

    engine::Scene& scene() { return *eng->scene(); }

    void TearDown() override { eng.reset(); }

    testing_support::TempDir assets;
    std::unique_ptr<engine::Engine> eng;
};
