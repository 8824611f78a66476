/*
 * Turns state changes into sounds, vibrations and small animations by polling: each frame the
 * current values are compared with those remembered from the frame before, and a difference sets
 * off the answer. The first frame stores the starting values and the buttons' click counts, so
 * nothing already true at the start counts as a change. The frame call then handles clicks,
 * health, the other watched states, the vignette and the refused buttons. The after-update call
 * shakes the camera and stores the coin balance that the next frame's clicks are judged against.
 */
#include "presentation/ActionFeedback.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "flow/DeathController.h"
#include "flow/LevelChanger.h"
#include "flow/PauseController.h"
#include "flow/StatisticsCounter.h"
#include "platform/EngineCalls.h"
#include "platform/audio/SoundSource.h"
#include "platform/device/Haptics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "torus/PefectTorus.h"

namespace game {

TA_REGISTER_COMPONENT(ActionFeedback);

engine::Ref<ActionFeedback> ActionFeedback::current;

namespace {

// An unset sound is skipped silently, so each sound field is optional.
void play(const engine::Ref<engine::SoundSource>& sound) {
    if (engine::SoundSource* s = sound.get()) s->play();
}

// Felt as well as heard, unless the player switched vibration off in the settings.
void vibrate(engine::HapticPattern pattern) {
    // A missing setting reads as 1, so vibration is on until the player turns it off.
    if (engine::prefs().getInt(prefkeys::kVibrationOn, 1) != 0) engine::haptics().play(pattern);
}

bool active(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

// The operations of the controls that spend coins: a click on one either buys (coins go down at once)
// or is refused.
bool spendsCoins(const engine::Button& button) {
    // Matched by exact operation name against the buttons' bindings: a buying operation missing
    // from this list would get the plain click but no purchase or refusal answer.
    static constexpr std::string_view kBuys[] = {"BuyTorus_1", "BuyTorus_2", "BuyBomb", "UpgradePlayerHealth",
                                                 "UpgradePlayerDamage", "BuyWithCoins"};
    for (const engine::Binding& b : button.onClick)
        for (std::string_view op : kBuys)
            if (b.operation == op) return true;
    return false;
}

// Reads as 0 while the player stats are absent.
int32_t coins() { return Gf::master && Gf::master->playerStats ? Gf::master->playerStats->Coins : 0; }

}  // namespace

void ActionFeedback::describe(engine::FieldVisitor& v) {
    v.field("Click", Click);
    v.field("Tap", Tap);
    v.field("Hurt", Hurt);
    v.field("GameOver", GameOver);
    v.field("Purchase", Purchase);
    v.field("Refuse", Refuse);
    v.field("TorusFire", TorusFire);
    v.field("TorusEnd", TorusEnd);
    v.field("Bomb", Bomb);
    v.field("ArenaChange", ArenaChange);
    v.field("PauseSound", PauseSound);
    v.field("Vignette", Vignette);
    v.field("HurtInterval", HurtInterval);
    v.field("VignetteSeconds", VignetteSeconds);
    v.field("ShakeSeconds", ShakeSeconds);
    v.field("ShakeMetres", ShakeMetres);
    v.field("RefuseShakeSeconds", RefuseShakeSeconds);
    v.field("RefuseShakePixels", RefuseShakePixels);
}

// The newest instance takes over as the current one, so the next arena's replaces the last.
void ActionFeedback::onCreate() { current = engine::Ref<ActionFeedback>(this); }

// Needs the scene's objects to exist already, as it searches them once and keeps references. The
// remembered states are seeded here; without that, a canvas already open or a torus already
// burning would be announced as new on the first frame.
void ActionFeedback::onFirstFrame() {
    listenToButtons();
    engine::Scene& s = scene();
    for (const auto& object : s.objects()) {
        if (!object->isAlive()) continue;
        if (!camera_ && object->name() == "Camera" && object->getComponent<engine::Camera>()) camera_ = object.get();
        // The search for the fade canvas goes on until a level changer with its canvas set is
        // found.
        if (auto* changer = object->getComponent<LevelChanger>(); changer && !fade_) fade_ = changer->Canvas;
    }
    // The rest place is taken before any shake, since every shake is an offset from it and ends by
    // restoring it.
    if (camera_) cameraRest_ = camera_->transform().localPosition();
    if (Gf::master && Gf::master->statisticsCounter) bombs_ = Gf::master->statisticsCounter->BombActiveTimes;
    if (Gf2::master && Gf2::master->pefectTorus) torusActive_ = Gf2::master->pefectTorus->isActive;
    deathShown_ = Gf::master && Gf::master->deathController && active(Gf::master->deathController->Canvas);
    pauseShown_ = Gf::master && Gf::master->pauseController && active(Gf::master->pauseController->Canvas);
    fadeShown_ = active(fade_);
    coinsAtFrameEnd_ = coins();
    if (Vignette) Vignette->color.a = 0;
    // A new arena greets the player: the run goes on somewhere else.
    if (s.buildIndex() > 0) play(ArenaChange);
}

void ActionFeedback::listenToButtons() {
    // The presses are read from the buttons' counts rather than through listeners of our own: what a
    // button does stays what its bindings and the game's listeners say.
    buttons_.clear();
    // Each button is stored with its present count, so earlier clicks are not answered. Buttons
    // created after this pass are not watched.
    for (const auto& object : scene().objects()) {
        if (!object->isAlive()) continue;
        if (engine::Button* button = object->getComponent<engine::Button>())
            buttons_.push_back({engine::Ref<engine::Button>(button), button->clickCount()});
    }
}

// Judges a purchase by its effect on the balance, not by repeating the price rules. With 100 coins
// at the last frame's end, a 30-coin buy leaves 70 and plays Purchase; a balance still at 100
// plays Refuse and starts the button's shake.
void ActionFeedback::clicked(engine::Button& button) {
    play(Click);
    if (!spendsCoins(button)) return;
    // Coins below what the last frame ended with mean the purchase went through.
    if (coins() < coinsAtFrameEnd_) {
        play(Purchase);
    } else {
        play(Refuse);
        auto* rect = button.gameObject().getComponent<engine::UiRect>();
        if (!rect) return;
        for (const Shake& s : shakes_)
            if (s.button.get() == &button.gameObject()) return;  // already shaking: keeps its rest place
        shakes_.push_back({engine::Ref<engine::GameObject>(&button.gameObject()), rect->anchoredPosition,
                           engine::realTime()});
    }
}

void ActionFeedback::cubeTapped() { play(Tap); }

void ActionFeedback::onFrame() {
    // Real time, so the pulses and shakes do not depend on the game clock.
    const double now = engine::realTime();
    // Input runs before the frame calls: this frame's presses have been counted and their bindings run.
    for (Watched& w : buttons_) {
        engine::Button* button = w.button.get();
        // A button that is gone is passed over. Several clicks within one frame get one answer, as
        // only a changed count is looked for.
        if (!button || button->clickCount() == w.clicks) continue;
        w.clicks = button->clickCount();
        clicked(*button);
    }
    watchHealth(now);
    watchEdges();
    if (Vignette) {
        // Fades from 1 at the hit to 0 after VignetteSeconds. At 0.25 s of 0.5 s k is 0.5, and the
        // throb below moves the alpha between 0.2 and 0.5.
        const float k = std::clamp(1.0f - static_cast<float>(now - hurtPulseAt_) / VignetteSeconds, 0.0f, 1.0f);
        // A throb while the attacks go on, fading out once they stop.
        Vignette->color.a = k * (0.7f + 0.3f * std::sin(static_cast<float>(now) * 14.0f));
        Vignette->gameObject().setActive(k > 0);
    }
    shakeRefused(now);
}

// The balance is stored after the frame's updates, so coins earned during them belong to the
// baseline and cannot mask the price of the next purchase.
void ActionFeedback::onAfterUpdate() {
    // After the camera rig has followed the ball, so the shake rides on top of the follow.
    shakeCamera(engine::realTime());
    coinsAtFrameEnd_ = coins();
}

void ActionFeedback::watchHealth(double now) {
    const HealthController* health = Gf::health();
    if (!health) return;
    const bool running = !(Gf::master->deathController && active(Gf::master->deathController->Canvas));
    // The first reading only sets the baseline, and losses while the death canvas shows go
    // unanswered. Health is still recorded then, so the drop is not reported later.
    if (healthSeen_ && health->Health < lastHealth_ && running) {
        hurtPulseAt_ = now;
        // Every loss renews the red pulse, but sound and vibration keep their interval: with 0.35
        // s, hits at 0, 0.2 and 0.4 s sound at 0 and 0.4.
        if (now - lastHurtAt_ >= HurtInterval) {
            play(Hurt);
            vibrate(engine::HapticPattern::Damage);
            lastHurtAt_ = now;
        }
    }
    lastHealth_ = health->Health;
    healthSeen_ = true;
}

// Each block answers a change and then stores the new state; storing it before the tests would
// hide the change. A block whose source is missing is skipped and keeps its last state.
void ActionFeedback::watchEdges() {
    if (Gf::master && Gf::master->deathController) {
        const bool shown = active(Gf::master->deathController->Canvas);
        if (shown && !deathShown_) {
            play(GameOver);
            vibrate(engine::HapticPattern::Death);
        }
        deathShown_ = shown;
    }
    if (Gf::master && Gf::master->pauseController) {
        const bool shown = active(Gf::master->pauseController->Canvas);
        if (shown && !pauseShown_) play(PauseSound);
        pauseShown_ = shown;
    }
    if (Gf2::master && Gf2::master->pefectTorus) {
        const bool burning = Gf2::master->pefectTorus->isActive;
        // Both edges have a sound, but only the lighting is felt.
        if (burning != torusActive_) play(burning ? TorusFire : TorusEnd);
        if (burning && !torusActive_) vibrate(engine::HapticPattern::Torus);
        torusActive_ = burning;
    }
    if (Gf::master && Gf::master->statisticsCounter) {
        const int32_t bombs = Gf::master->statisticsCounter->BombActiveTimes;
        // Only a rise means a bomb went off; a lower count just becomes the new baseline.
        if (bombs > bombs_) {
            play(Bomb);
            vibrate(engine::HapticPattern::Bomb);
            bombAt_ = engine::realTime();
        }
        bombs_ = bombs;
    }
    const bool fading = active(fade_);
    if (fading && !fadeShown_) play(ArenaChange);
    fadeShown_ = fading;
}

void ActionFeedback::shakeCamera(double now) {
    if (!camera_) return;
    const float t = static_cast<float>(now - bombAt_);
    if (t >= 0 && t < ShakeSeconds) {
        // The swing shrinks linearly: 0.1 s into a 0.4 s shake of 0.35 m, k is about 0.26 m. Each
        // offset is added to the rest place, so offsets never pile up.
        const float k = ShakeMetres * (1.0f - t / ShakeSeconds);
        // Two incommensurate wobbles, so the shake never settles into a visible rhythm.
        const engine::Vec3 jitter{k * std::sin(t * 71.0f), k * 0.6f * std::sin(t * 53.0f + 1.3f),
                                  k * std::sin(t * 61.0f + 2.1f)};
        camera_->transform().setLocalPosition(cameraRest_ + jitter);
        // Remembers that the rest place must be written back once when the shake ends; otherwise
        // the camera's place is left alone.
        cameraMoved_ = true;
    } else if (cameraMoved_) {
        camera_->transform().setLocalPosition(cameraRest_);
        cameraMoved_ = false;
    }
}

void ActionFeedback::shakeRefused(double now) {
    for (auto it = shakes_.begin(); it != shakes_.end();) {
        engine::UiRect* rect = it->button ? it->button->getComponent<engine::UiRect>() : nullptr;
        // The button or its rectangle is gone, so its shake is dropped. Erasing returns the next
        // entry, hence no increment on these paths.
        if (!rect) {
            it = shakes_.erase(it);
            continue;
        }
        const float t = static_cast<float>(now - it->at);
        if (t >= RefuseShakeSeconds) {
            // Put back exactly, since the last drawn offset is rarely zero.
            rect->anchoredPosition = it->rest;
            it = shakes_.erase(it);
            continue;
        }
        const float k = RefuseShakePixels * (1.0f - t / RefuseShakeSeconds);
        rect->anchoredPosition = {it->rest.x + k * std::sin(t * 60.0f), it->rest.y};
        ++it;
    }
}

}  // namespace game
