// The first arena as movement sees it: the shipped scene 0 with a run started from its start control
// but no cubes coming (the spawner is switched off again), the player's ball, the camera rig and the
// joystick at hand, and helpers that touch the screen through the input system at points given in the
// UI's reference pixels or in screen pixels.
// The tests of this folder derive from MovementFixture.
#pragma once

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "flow/AndroidJoystickController.h"
#include "flow/CameraFollowScript.h"
#include "flow/DragMove.h"
#include "flow/RollingBodyMover.h"
#include "platform/physics/RollingBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "support/GameFixture.h"

namespace movetest {

class MovementFixture : public testsupport::GameFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openScene(0)); }

    void openScene(int index) {
        ASSERT_TRUE(loadScene(index));
        runFrames(1);
        // The start screen covers the joystick until a run starts; press the start control like a player.
        if (engine::Button* start = startControl()) {
            const engine::Vec2 c = start->getComponent<engine::UiRect>()->rect().center();
            input().fingerDown(90, windowPixelOfReference(c));
            input().fingerUp(90, windowPixelOfReference(c));
            runFrames(1);
            ASSERT_EQ(startControl(), nullptr) << "the start control went away with the press";
        }
        if (game::Gf2::master)
            if (game::SpownController* spawner = game::Gf2::master->spownController.get()) spawner->setEnabled(false);
        player = object("Player");
        rig = object("CameraRig");
        ASSERT_TRUE(player && rig);
        ball = player->getComponent<engine::RollingBody>();
        drag = player->getComponent<game::DragMove>();
        follow = rig->getComponent<game::CameraFollowScript>();
        ASSERT_TRUE(game::Gf::master);
        joy = game::Gf::master->androidJoystickController.get();
        ASSERT_TRUE(ball && drag && follow && joy);
        background = joy->getComponent<engine::UiRect>();
        ASSERT_TRUE(background);
        ASSERT_FALSE(joy->gameObject().children().empty());
        knob = joy->gameObject().children().front()->getComponent<engine::UiRect>();
        ASSERT_TRUE(knob);
    }

    // The active button bound to DeathController.Play, if the scene shows one.
    engine::Button* startControl() {
        for (const auto& o : scene().objects()) {
            if (o->isDestroyed() || !o->activeInHierarchy()) continue;
            auto* b = o->getComponent<engine::Button>();
            if (!b || !b->getComponent<engine::UiRect>()) continue;
            for (const engine::Binding& binding : b->onClick)
                if (binding.operation == "Play" && dynamic_cast<game::DeathController*>(binding.target.get())) return b;
        }
        return nullptr;
    }

    // A point of the reference screen (bottom-left origin) as the window pixel the input system takes.
    engine::Vec2 windowPixelOfReference(engine::Vec2 reference) {
        return engine::referenceToWindow(reference, input().screenSize());
    }
    // A point given relative to the joystick background's pivot, in reference pixels.
    engine::Vec2 windowPixelOnJoystick(engine::Vec2 local) {
        const engine::PixelRect r = background->rect();
        const engine::Vec2 pivot{r.x + background->pivot.x * r.width, r.y + background->pivot.y * r.height};
        return windowPixelOfReference(pivot + local);
    }
    engine::Vec2 screenMiddle() { return input().screenSize() * 0.5f; }

    engine::GameObject* player = nullptr;
    engine::GameObject* rig = nullptr;
    engine::RollingBody* ball = nullptr;
    game::DragMove* drag = nullptr;
    game::CameraFollowScript* follow = nullptr;
    game::AndroidJoystickController* joy = nullptr;
    engine::UiRect* background = nullptr;
    engine::UiRect* knob = nullptr;
};

}  // namespace movetest
