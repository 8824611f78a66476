// One start of the program on the shipped first arena over a given data dir, with the physics,
// navigation and input every run has; ending it drains the store to its file, as quitting does.
// For tests of what survives from one start to the next.
#pragma once

#include "core/PrefKeys.h"
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/program/GameSystems.h"
#include "platform/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiRect.h"
#include "support/GameFixture.h"

namespace testsupport {

struct ProgramRun {
    explicit ProgramRun(const std::string& dataDir, int scene = 0) {
        engine::EngineConfig config;
        config.assetsDir = TA_SOURCE_DIR "/assets";
        config.dataDir = dataDir;
        systems = std::make_unique<app::GameSystems>();
        engine = std::make_unique<engine::Engine>(config);
        systems->attach(*engine);
        // A returning player, as in GameFixture: no settings canvas or tutorial in front of the controls.
        for (std::string_view key : {game::prefkeys::kIsOnStartQualityIntData, game::prefkeys::kTutorialIsEnabled})
            if (engine->prefs().getInt(key, -1) == -1) engine->prefs().setInt(key, 0);
        std::string error;
        loaded = engine->loadSceneNow(scene, error);
        frames(2);
    }
    ~ProgramRun() {
        engine.reset();  // drains the store to its file
        systems.reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrameSeconds);
    }
    // A finger down and up at the middle of a UI element, one frame each.
    void press(std::string_view path) {
        engine::GameObject* o = engine->scene()->find(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path;
        engine::Vec2 window = engine::referenceToWindow(o->getComponent<engine::UiRect>()->rect().center(),
                                                        systems->input.screenSize());
        systems->input.fingerDown(1, window);
        frames(1);
        systems->input.fingerUp(1, window);
        frames(1);
    }

    std::unique_ptr<app::GameSystems> systems;
    std::unique_ptr<engine::Engine> engine;
    bool loaded = false;
};

}  // namespace testsupport
