// Answers every action of the player and the game with a sound and, where the eye needs it, a picture:
// button clicks, purchases and refusals (the refused button shakes), the ball being hurt (a red pulse at
// the screen's edges), game over, the pause, the torus firing and going out, the bomb (a camera shake) and
// the change to another arena. The hurt (as often as its sound), the bomb, the torus firing and game
// over are also felt, as short vibrations while the vibration switch is on. It watches the registries
// and the buttons' clicks; it changes no rule.
// One per arena, from templates/feedback.json; the cubes' CubeFeedback plays its tap through it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class Button;
class Image;
class SoundSource;
}  // namespace engine

namespace game {

class ActionFeedback : public engine::Behaviour {
public:
    static engine::Ref<ActionFeedback> current;  // the live one; tests false once its scene is gone

    engine::Ref<engine::SoundSource> Click, Tap, Hurt, GameOver, Purchase, Refuse, TorusFire, TorusEnd, Bomb,
        ArenaChange, PauseSound;
    engine::Ref<engine::Image> Vignette;  // the red edge glow, shown while the ball is hurt
    float HurtInterval = 0.35f;    // [s] of real time between two hurt sounds while attacks go on, >= 0
    float VignetteSeconds = 0.5f;  // [s] of real time a hurt pulse fades over, > 0
    float ShakeSeconds = 0.4f;     // [s] of real time the camera shakes after a bomb, >= 0
    float ShakeMetres = 0.35f;     // [m] of the shake at its start
    float RefuseShakeSeconds = 0.35f;  // [s] a refused button shakes
    float RefuseShakePixels = 18.0f;   // [px] of the reference screen

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onAfterUpdate() override;

    // A tap that hurt a cube.
    void cubeTapped();

private:
    void listenToButtons();
    void clicked(engine::Button& button);
    void watchHealth(double now);
    void watchEdges();
    void shakeCamera(double now);
    void shakeRefused(double now);

    float lastHealth_ = 0;
    bool healthSeen_ = false;
    double lastHurtAt_ = -1e9, hurtPulseAt_ = -1e9, bombAt_ = -1e9;
    bool deathShown_ = false, pauseShown_ = false, torusActive_ = false, fadeShown_ = false;
    int32_t bombs_ = 0;
    int32_t coinsAtFrameEnd_ = 0;
    engine::Ref<engine::GameObject> camera_, fade_;
    engine::Vec3 cameraRest_{};
    bool cameraMoved_ = false;
    struct Shake {
        engine::Ref<engine::GameObject> button;
        engine::Vec2 rest;
        double at;
    };
    std::vector<Shake> shakes_;
    struct Watched {
        engine::Ref<engine::Button> button;
        int64_t clicks;
    };
    std::vector<Watched> buttons_;
};

}  // namespace game
