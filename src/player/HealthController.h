// The player's health during a run, drawn as a bar of seven segments whose colour follows the health
// band, and the death of the run when health is spent. It also owns the two layouts of the buy buttons
// (right or left of the screen), which the player switches and which is remembered across runs.
// One per scene, reached as Gf::health(); Health changes only here: cube contacts, rings, first aid
// and upgrades ask (takeDamage, heal, ...), and the two layout buttons call the layout switches.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"

namespace engine {
class Image;
}

namespace game {

class HealthController : public engine::Behaviour {
public:
    static constexpr int kSegments = 7;  // segments of the bar, left to right
    static constexpr int kBands = 8;     // colours of the bar, lowest band first

    float Health = 56.0f;          // current health; nothing clamps it to MaxHealth
    float MaxHealth = 100.0f;      // ceiling of the health upgrade; the bar does not use it
    float MaxStartHealth = 56.0f;  // health at the start of a run
    engine::Ref<engine::GameObject> Canvas;                 // the in-run display that carries the bar
    std::vector<engine::Color> HealthImagesColor;           // bar colour per band, 0 (lowest) to 7 (above 100)
    std::vector<engine::Ref<engine::Image>> HealthImages;   // all take the band colour; 0..6 are the segments
    int32_t SwitchPricesImagesPosNum = 0;                   // buy-button layout: 0 = on the right, 1 = on the left
    std::vector<engine::Ref<engine::GameObject>> RightButton;  // objects of the right layout
    std::vector<engine::Ref<engine::GameObject>> LeftButton;   // their left-layout counterparts, index by index

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;

    // Redraws the bar from Health and, when health is spent and the run is not over yet, ends the run.
    void UpdateHealth();
    // Redraws the bar from Health and nothing else: for the start of a run, when Health is set without damage.
    void DrawBar();
    // A cube's contact drains `amount`; the bar follows and spent health ends the run.
    void takeDamage(float amount);
    // A hostile ring touches the player: all health is gone at once, and the run ends.
    void loseAll();
    // First aid adds `amount` (nothing clamps it to MaxHealth); the bar follows.
    void heal(float amount);
    // The start of a run: health is the bought start health, and the bar shows it.
    void fillToStartHealth();
    // A start-health upgrade: the start health and the current health become `startHealth`; the caller
    // redraws once its purchase is complete.
    void raiseStartHealthTo(float startHealth);
    void SwitchPricesImagesPos_Right();
    void SwitchPricesImagesPos_Left();
    // Applies the layout in SwitchPricesImagesPosNum; a value other than 0 or 1 leaves the scene's layout.
    void SwitchPricesImagesPos_Load();

    struct Band {
        int colourIndex;  // into HealthImagesColor
        int segments;     // segments shown from the left
    };
    // The band of a health value; false at 0 or below, where there is none. Fixed thresholds: the bar
    // does not follow MaxHealth or MaxStartHealth.
    static bool bandOf(float health, Band& band);

private:
    void paint(int colourIndex, int segmentsShown);
    void showBombButtonOf(bool left, bool hideBoth);
};

}  // namespace game
