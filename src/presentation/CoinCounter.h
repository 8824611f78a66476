// The coin balance as the player sees it: every gain sends coins flying from the ball (or the middle of
// the screen) to the counter, which then counts up to the new balance with a run of chimes; spending
// shows at once. It draws its own number over the shop's balance label, which keeps the exact value.
// On the shop's coin counter (templates/shop.json); the engine calls it, it changes no coins.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class Image;
class ShadowEffect;
class SoundSource;
class Text;
}  // namespace engine

namespace game {

class CoinCounter : public engine::Behaviour {
public:
    engine::Ref<engine::Text> Shown;               // the number drawn
    engine::Ref<engine::ShadowEffect> ShownShadow; // follows the balance label's glow
    engine::Ref<engine::ShadowEffect> ValueShadow; // the balance label's glow (the free-coins reward)
    engine::Ref<engine::SoundSource> Tick;         // one chime of the count
    std::vector<engine::Ref<engine::Image>> Flyers;  // coin images that fly to the counter, kept inactive
    float FlySeconds = 0.45f;    // [s] of real time from the ball to the counter, > 0
    float CountSeconds = 0.7f;   // [s] of real time the count up takes, > 0
    float ChimeEvery = 0.07f;    // [s] at least between two chimes

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onAfterUpdate() override;

    int32_t shownValue() const { return shown_; }

private:
    void launch(int32_t gain, double now);
    void moveFlyers(double now);

    int32_t shown_ = 0;       // what the counter shows
    int32_t target_ = 0;      // the balance last seen
    int32_t from_ = 0;        // where the running count started
    double countAt_ = -1;     // [s] real time the count starts (after the coins arrive); < 0: none
    double lastChime_ = -1e9;
    struct Flight {
        engine::Vec2 from;
        double at;
    };
    std::vector<Flight> flights_;  // one per flyer; at < 0 when idle
};

}  // namespace game
