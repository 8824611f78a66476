// Shows what a hit does to a cube beside the squash its animation plays: a white flash of its body, the
// damage floating up from it, and at the kill the score gained floating up and the cube bursting into
// pieces; a tap that hurt it sounds through the arena's ActionFeedback. It watches the cube's health and changes nothing of the game.
// Placed on the cube templates next to their EnemyController; the engine calls it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class ParticleEffect;
class Renderer;
}  // namespace engine

namespace game {

class EnemyController;

class CubeFeedback : public engine::Behaviour {
public:
    engine::Ref<EnemyController> enemyController;
    engine::Ref<engine::Renderer> Body;          // flashed on a hit
    engine::Ref<engine::ParticleEffect> Burst;   // the pieces of a kill
    engine::MaterialRef FlashMaterial;           // the body's look for the flash
    float FlashSeconds = 0.09f;                  // [s] of game time, > 0
    engine::Color DamageColor{1, 0.95f, 0.6f, 1};
    engine::Color ScoreColor{0.4f, 1, 0.5f, 1};
    engine::Color DarkOutline{0.05f, 0.04f, 0.08f, 0.95f};  // round light health numbers
    engine::Color LightOutline{1.0f, 0.72f, 0.35f, 0.95f};  // round dark ones (the dark cubes' black)

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onFrame() override;
    void onTapped() override;

    int64_t hitsShown() const { return hits_; }

private:
    static constexpr float kDamageSize = 0.55f;  // [m] a damage number's line
    static constexpr float kAboveCube = 1.9f;    // [m] over the cube's feet, where its numbers start without a health number
    void floatUp(const std::string& text, engine::Color color, float size, bool score);

    float lastHealth_ = 0;
    bool tapped_ = false;
    bool seen_ = false;
    bool dead_ = false;
    double flashUntil_ = -1;
    engine::MaterialRef rest_;
    int64_t hits_ = 0;
    std::vector<engine::Ref<engine::GameObject>> floats_;  // this cube's damage numbers, maybe still up
    engine::Ref<engine::GameObject> lastFloat_;
};

// A number floating up from where it was made and fading out, then gone (damage and score).
class FloatingLabel : public engine::Behaviour {
public:
    static constexpr float kDefaultSeconds = 0.9f;
    static constexpr float kDefaultRise = 1.6f;
    float Seconds = kDefaultSeconds;  // [s] of real time it lives, > 0
    float Rise = kDefaultRise;        // [m] it climbs over that time

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onFrame() override;
    // The share of its rise made by the share t of its life: quick out, slow settle (it jumps up and
    // then hangs while it fades).
    static float ease(float t);
    // The share of its life gone, 0 to 1 (0 until its first frame).
    float lifeShare() const;

private:
    bool begun_ = false;
    double bornAt_ = 0;
    engine::Vec3 from_{};
    float alpha_ = 1;
};

}  // namespace game
