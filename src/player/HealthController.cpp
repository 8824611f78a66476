/*
 * Keeps the player's health, shows it as a bar of coloured segments and starts the death when it
 * runs out. Damage and healing change Health and then go through UpdateHealth(), which draws the
 * bar by way of bandOf() and paint() and, at zero or below, pauses into the death unless the run
 * is already over. It also switches the buttons between a left and a right layout and stores the
 * choice in the preferences.
 */
#include "player/HealthController.h"

#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "enemies/DifficultyController.h"
#include "flow/DeathController.h"
#include "platform/EngineCalls.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Image.h"
#include "player/PlayerStats.h"

namespace game {

TA_REGISTER_COMPONENT(HealthController);

// Null as long as there is no master, so callers have to check.
HealthController* Gf::health() { return Gf::master ? Gf::master->healthController.get() : nullptr; }

namespace {
constexpr int32_t kLayoutRight = 0;
constexpr int32_t kLayoutLeft = 1;
constexpr int32_t kBombButtonsFromRound = 5;  // a layout switch shows the bomb button from this Round on
constexpr int kFirstScene = 0;                // the start screen's scene hides the bar until a run starts

// Lower bounds (exclusive) of the bands, highest first, with their colour and segments.
struct BandRow {
    float above;
    HealthController::Band band;
};
// bandOf() takes the first row that fits, so the rows must stay in falling order. A health of 84
// is not above 84 and gets colour 5 with 6 segments; 85 gets colour 6 with 7. Above 100 only the
// colour changes.
constexpr BandRow kBandRows[] = {
    {100.0f, {7, 7}}, {84.0f, {6, 7}}, {70.0f, {5, 6}}, {56.0f, {4, 5}},
    {42.0f, {3, 4}},  {28.0f, {2, 3}}, {14.0f, {1, 2}}, {0.0f, {0, 1}},
};

// Empty references are skipped, so a scene may leave objects out.
void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}
}  // namespace

void HealthController::describe(engine::FieldVisitor& v) {
    v.field("Health", Health);
    v.field("MaxHealth", MaxHealth);
    v.field("MaxStartHealth", MaxStartHealth);
    v.field("Canvas", Canvas);
    v.field("HealthImagesColor", HealthImagesColor);
    v.field("HealthImages", HealthImages);
    v.field("SwitchPricesImagesPosNum", SwitchPricesImagesPosNum);
    v.field("RightButton", RightButton);
    v.field("LeftButton", LeftButton);
    v.op("UpdateHealth", [this] { UpdateHealth(); });
    // The operations capture this, so they must not be called after the component is gone.
    v.op("SwitchPricesImagesPos_Right", [this] { SwitchPricesImagesPos_Right(); });
    v.op("SwitchPricesImagesPos_Left", [this] { SwitchPricesImagesPos_Left(); });
    v.op("SwitchPricesImagesPos_Load", [this] { SwitchPricesImagesPos_Load(); });
}

// The field's own value serves as the default for the stored layout, which is applied before the
// bar is drawn.
void HealthController::onFirstFrame() {
    SwitchPricesImagesPosNum = engine::prefs().getInt(prefkeys::kSwitchPricesImagesPosNum, SwitchPricesImagesPosNum);
    SwitchPricesImagesPos_Load();
    // On the start screen the bar waits for the run: the start control shows it.
    if (engine::activeSceneIndex() == kFirstScene) setActive(Canvas, false);
    UpdateHealth();
}

// False at zero or below, and band is then left untouched.
bool HealthController::bandOf(float health, Band& band) {
    for (const BandRow& row : kBandRows) {
        if (health > row.above) {
            band = row.band;
            return true;
        }
    }
    return false;
}

void HealthController::DrawBar() {
    Band band{};
    if (bandOf(Health, band)) paint(band.colourIndex, band.segments);
}

// DrawBar() leaves the bar alone at zero or below, so the empty bar is painted here, just before
// the death begins.
void HealthController::UpdateHealth() {
    DrawBar();
    if (Health > 0) return;

    // Damage that keeps coming after the run is over changes nothing.
    if (Gf::runIsOver()) return;
    paint(0, 0);
    if (DeathController* death = Gf::death()) death->Pause();
}

// Health is not stopped at zero: 10 less 25 is -15, which UpdateHealth() treats like 0.
void HealthController::takeDamage(float amount) {
    Health -= amount;
    UpdateHealth();
}

void HealthController::loseAll() {
    Health = 0.0f;
    UpdateHealth();
}

// No upper limit is applied: 95 and 10 make 105, which shows the colour of the top band.
void HealthController::heal(float amount) {
    Health += amount;
    UpdateHealth();
}

// Only draws and does not go through UpdateHealth(), so filling up never starts a death.
void HealthController::fillToStartHealth() {
    Health = MaxStartHealth;
    DrawBar();
}

// Sets both values without drawing; the bar follows the next time it is drawn.
void HealthController::raiseStartHealthTo(float startHealth) {
    MaxStartHealth = startHealth;
    Health = MaxStartHealth;
}

// An index outside the colour list leaves the colours as they are. With 6 segments, images 0 to 5
// are on and the others below kSegments are off; images from kSegments on are coloured but not
// switched.
void HealthController::paint(int colourIndex, int segmentsShown) {
    bool haveColour = colourIndex >= 0 && static_cast<size_t>(colourIndex) < HealthImagesColor.size();
    for (size_t i = 0; i < HealthImages.size(); ++i) {
        engine::Image* image = HealthImages[i].get();
        if (!image) continue;
        if (haveColour) image->color = HealthImagesColor[static_cast<size_t>(colourIndex)];
        if (i < static_cast<size_t>(kSegments))
            image->gameObject().setActive(static_cast<int>(i) < segmentsShown);
    }
}

// Any other number changes nothing and stores nothing.
void HealthController::SwitchPricesImagesPos_Load() {
    if (SwitchPricesImagesPosNum == kLayoutLeft) {
        SwitchPricesImagesPos_Left();
    } else if (SwitchPricesImagesPosNum == kLayoutRight) {
        SwitchPricesImagesPos_Right();
    }
}

// Buttons are paired by index with RightButton setting the count, so LeftButton may be the shorter
// list.
void HealthController::SwitchPricesImagesPos_Left() {
    SwitchPricesImagesPosNum = kLayoutLeft;
    for (size_t i = 0; i < RightButton.size(); ++i) {
        setActive(RightButton[i], false);
        if (i < LeftButton.size()) setActive(LeftButton[i], true);
    }
    showBombButtonOf(true, !RightButton.empty());
    engine::prefs().setInt(prefkeys::kSwitchPricesImagesPosNum, kLayoutLeft);
}

void HealthController::SwitchPricesImagesPos_Right() {
    SwitchPricesImagesPosNum = kLayoutRight;
    for (size_t i = 0; i < RightButton.size(); ++i) {
        setActive(RightButton[i], true);
        if (i < LeftButton.size()) setActive(LeftButton[i], false);
    }
    showBombButtonOf(false, !RightButton.empty());
    engine::prefs().setInt(prefkeys::kSwitchPricesImagesPosNum, kLayoutRight);
}

void HealthController::showBombButtonOf(bool left, bool hideBoth) {
    PlayerStats* stats = Gf::stats();
    if (!stats) return;
    // Both are hidden along with the layout objects, so a layout without objects leaves them be.
    if (hideBoth) {
        setActive(stats->BombButton, false);
        setActive(stats->BombButton2, false);
    }
    // Only the wave level counts here; whether bombs are on sale at all is the shop's business.
    DifficultyController* difficulty = Gf::master->difficultyController.get();
    // At Round 4 no bomb button is switched on, from 5 on the one for the chosen side is:
    // BombButton2 for left, BombButton for right.
    if (difficulty && difficulty->Round >= kBombButtonsFromRound) setActive(left ? stats->BombButton2 : stats->BombButton, true);
}

}  // namespace game
