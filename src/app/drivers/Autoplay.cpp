#include "app/drivers/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "flow/DeathController.h"
#include "flow/LevelChanger.h"
#include "player/HealthController.h"
#include "services/ZuboAdsManager.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/BackKeyButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

namespace app {
namespace {

constexpr float kCubeAimHeight = 0.5f;      // [m] the middle of a cube above its feet
constexpr float kFarJump = 10.0f;           // [m] a figure this far from last frame was put somewhere new
constexpr float kStickDeadZone = 0.3f;      // below this the stick is let go (the input's own zone is 0.2)
constexpr float kPadHoldShare = 0.5f;        // health share from which the ball holds a pad against near cubes
constexpr int32_t kPadHoldCubes = 1;         // near cubes the ball holds a pad against
constexpr float kScreenMargin = 8.0f;       // [px] aim points nearer the edge than this are left alone

bool isLiveCube(const engine::GameObject& o) {
    if (o.isDestroyed() || !o.activeInHierarchy() || !o.compareTag("Enemy")) return false;
    const auto* cube = o.getComponent<game::EnemyController>();
    return cube && cube->enabled() && cube->Health > 0;
}

}  // namespace

Autoplay::Autoplay(engine::InputSystem& input, uint64_t seed)
    : input_(input), random_(seed ^ 0x9e3779b97f4a7c15ull) {}

void Autoplay::rescan(engine::Scene& scene, double now) {
    // A scene loaded since may sit where the last one was: the engine's count of loads tells them apart.
    const bool sameScene = &scene == buttonsScene_ && scene.engine().sceneLoads() == buttonsSceneLoads_;
    if (sameScene && scene.objectCount() == buttonsObjectCount_ && now - buttonsAt_ < kButtonsRescan) return;
    const auto& objects = scene.objects();
    size_t from = 0;
    if (sameScene && now - buttonsAt_ < kButtonsRescan) {
        // Objects came or went (a kill, a spawn, an effect): only the ones made since the last look can
        // bring buttons, and they are all at the end (serials only rise within a scene, so when the
        // newest ones went there is nothing to add). The gone ones' buttons are dead handles already,
        // skipped where they are read, so the lists keep scene order without a walk over every object
        // (which cost a kill frame as much as the rest of it).
        from = objects.size();
        while (from > 0 && objects[from - 1]->serial() > buttonsSerial_) --from;
    } else {
        buttons_.clear();
        screens_.clear();
        buttonsSerial_ = 0;
    }
    for (size_t i = from; i < objects.size(); ++i) {
        engine::GameObject* o = objects[i].get();
        if (auto* b = o->getComponent<engine::Button>()) buttons_.emplace_back(b);
        if (auto* s = o->getComponent<engine::BackKeyButton>()) screens_.emplace_back(s);
    }
    if (!objects.empty()) buttonsSerial_ = std::max(buttonsSerial_, objects.back()->serial());
    buttonsScene_ = &scene;
    buttonsSceneLoads_ = scene.engine().sceneLoads();
    buttonsObjectCount_ = scene.objectCount();
    if (from == 0) buttonsAt_ = now;
}

bool Autoplay::answerScreens(engine::Scene& scene, double now) {
    rescan(scene, now);
    engine::Button* answer = nullptr;
    for (const engine::Ref<engine::BackKeyButton>& ref : screens_) {
        engine::BackKeyButton* screen = ref.get();
        if (!screen || screen->gameObject().isDestroyed() || !screen->gameObject().activeInHierarchy()) continue;
        engine::Button* b = screen->button.get();
        engine::Vec2 at;
        if (!b || !b->gameObject().activeInHierarchy() || !b->enabled() || !b->interactable) continue;
        // A screen under another one (or under an ad) waits until the one on top is gone.
        if (reaches(scene, *b, at)) {
            answer = b;
            break;
        }
    }
    if (!answer) {
        screenAnswerSeen_ = nullptr;
        return false;
    }
    setStick({});
    if (ready(answer, screenAnswerSeen_, screenAnswerSeenAt_, now) && press(scene, *answer)) {
        ++promptAnswers_;
        screenAnswerSeen_ = nullptr;
    }
    return true;
}

engine::Button* Autoplay::boundControl(engine::Scene& scene, std::string_view op, bool (*targetIs)(const engine::Object*)) {
    rescan(scene, engine::Engine::current()->clock().realTime);
    for (const engine::Ref<engine::Button>& ref : buttons_) {
        engine::Button* b = ref.get();
        if (!b || b->gameObject().isDestroyed() || !b->gameObject().activeInHierarchy()) continue;
        if (!b->enabled() || !b->interactable) continue;
        for (const engine::Binding& binding : b->onClick)
            if (binding.operation == op && targetIs(binding.target.get())) return b;
    }
    return nullptr;
}

engine::Vec2 Autoplay::toWindow(engine::Vec2 screenPoint) const {
    return {screenPoint.x, input_.screenSize().y - screenPoint.y};
}

void Autoplay::setStick(engine::Vec2 stick) {
    if (stick.length() < kStickDeadZone) stick = {};
    if (stick == stick_) return;
    stick_ = stick;
    input_.gamepadStick(stick.x, stick.y);
}

bool Autoplay::ready(engine::Button* button, engine::Ref<engine::Button>& seen, double& seenAt, double now) {
    if (!button) {
        seen = nullptr;
        return false;
    }
    if (seen.get() != button) {
        seen = button;
        seenAt = now;
    }
    return now - seenAt >= kReactionSeconds;
}

bool Autoplay::reaches(engine::Scene& scene, engine::Button& button, engine::Vec2& at) {
    auto* rect = button.getComponent<engine::UiRect>();
    if (!rect) return false;
    const engine::Vec2 screen = input_.screenSize();
    const engine::Vec2 centre = rect->rect().center();
    const engine::Vec2 window = engine::referenceToWindow(centre, screen);
    at = {window.x, screen.y - window.y};
    for (engine::GameObject* o = input_.uiElementAt(scene, at); o; o = o->parent())
        if (o == &button.gameObject()) return true;
    return false;
}

bool Autoplay::press(engine::Scene& scene, engine::Button& button) {
    // Only a press that reaches this button counts; an overlay on top of it would take the finger.
    engine::Vec2 at;
    if (!reaches(scene, button, at)) return false;
    const int32_t finger = nextFinger_++;
    input_.fingerDown(finger, toWindow(at));
    input_.fingerUp(finger, toWindow(at));
    return true;
}

void Autoplay::lateFrame(engine::Scene& scene) {
    const double now = engine::Engine::current()->clock().realTime;
    if (answerScreens(scene, now)) return;
    if (watchAds(scene, now)) return;
    if (menus(scene, now)) return;

    // After a death: the restart control, once it shows. Before a run: the start control.
    engine::Button* restart = control<game::DeathController>(scene, "Restart");
    // A run that ended with the arena cleared for a change waits for the fade and the next arena: a
    // restart now would only begin this arena again.
    if (restart && changeUnderWay(scene)) {
        setStick({});
        return;
    }
    if (ready(restart, restartSeen_, restartSeenAt_, now)) {
        setStick({});
        if (press(scene, *restart)) {
            ++restartPresses_;
            restartSeen_ = nullptr;
        }
        return;
    }
    engine::Button* start = restart ? nullptr : control<game::DeathController>(scene, "Play");
    if (ready(start, startSeen_, startSeenAt_, now) && shopBetweenRuns(scene, now)) return;
    if (ready(start, startSeen_, startSeenAt_, now)) {
        setStick({});
        if (press(scene, *start)) {
            ++startPresses_;
            startSeen_ = nullptr;
        }
        return;
    }
    if (restart || start) {
        setStick({});
        return;
    }

    engine::GameObject* player = nullptr;
    if (game::Gf2::master) player = game::Gf2::master->Player.get();
    if (!player) player = scene.findWithTag("Player");
    if (!player) return;
    const engine::Vec3 p = player->transform().position();
    if (player_.get() != player || engine::Vec3::distance(p, lastPlayer_) > kFarJump) {
        player_ = player;
        home_ = p;
        velocity_ = {};
    } else if (now > lastPlayerAt_) {
        velocity_ = (p - lastPlayer_) * static_cast<float>(1.0 / (now - lastPlayerAt_));
    }
    lastPlayer_ = p;
    lastPlayerAt_ = now;

    if (lapseAt_ < 0) lapseAt_ = now + random_.rangeFloat(kLapseEveryMin, kLapseEveryMax);
    if (now >= lapseAt_) {
        lapseUntil_ = now + random_.rangeFloat(kLapseMin, kLapseMax);
        lapseAt_ = lapseUntil_ + random_.rangeFloat(kLapseEveryMin, kLapseEveryMax);
    }
    if (now < lapseUntil_ || cashingIn()) {
        setStick({});
        return;
    }
    spendInRun(scene, *player, now);
    tapCubes(scene, *player, now);
    steer(scene, *player);
}

void Autoplay::tapCubes(engine::Scene& scene, engine::GameObject& player, double now) {
    if (now < nextTapAt_) return;
    const engine::Vec2 screen = input_.screenSize();
    const engine::Vec3 p = player.transform().position();
    // The nearest cube on the screen that the interface does not cover: it is the one about to attack.
    // The interface is asked only about the nearest candidates, as it is the dear part.
    const engine::Camera* camera = engine::mainCamera(scene);
    if (!camera) return;
    candidates_.clear();
    for (const auto& o : scene.objects()) {
        if (!isLiveCube(*o)) continue;
        // A cube behind its own ring takes no taps until the torus breaks the ring.
        if (o->getComponent<game::EnemyController>()->isActiveTorus) continue;
        const engine::Vec3 c = o->transform().position();
        engine::Vec2 s;
        if (!engine::worldToScreenPoint(*camera, c + engine::Vec3{0, kCubeAimHeight, 0}, screen, s)) continue;
        if (s.x < kScreenMargin || s.y < kScreenMargin || s.x > screen.x - kScreenMargin || s.y > screen.y - kScreenMargin)
            continue;
        candidates_.push_back({engine::Vec3::distance(c, p), s});
    }
    std::stable_sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    float best = std::numeric_limits<float>::max();
    engine::Vec2 aim;
    for (const Candidate& c : candidates_) {
        if (input_.uiElementAt(scene, c.screen)) continue;  // under a button or the joystick: the tap would not reach it
        best = c.distance;
        aim = c.screen;
        break;
    }
    if (aimPickup(scene, player, aim)) best = 0;  // a pickup lies still: one tap collects it
    if (best == std::numeric_limits<float>::max()) return;
    // The finger lands a little off; a person near a button taps more carefully, so a landing on the
    // interface falls back to the aimed point (which is clear of it).
    const engine::Vec2 landed =
        aim + engine::Vec2{random_.rangeFloat(-kTapScatter, kTapScatter), random_.rangeFloat(-kTapScatter, kTapScatter)};
    if (!input_.uiElementAt(scene, landed)) aim = landed;
    const int32_t finger = nextFinger_++;
    input_.fingerDown(finger, toWindow(aim));
    input_.fingerUp(finger, toWindow(aim));
    ++taps_;
    nextTapAt_ = now + kTapInterval + random_.rangeFloat(0, static_cast<float>(kTapJitter));
}

void Autoplay::steer(engine::Scene& scene, engine::GameObject& player) {
    const engine::Vec3 p = player.transform().position();
    // Where a pad charges the torus the ball keeps to the pad, and the pad rather than the middle is
    // where it heads back to.
    const bool onPadSide = nearestPad(scene, p) != nullptr;
    float cubePush = 1.0f;
    if (onPadSide) {
        // Holding the pad is worth some health, not the run: one cube is tapped away where the ball
        // stands, but a crowd or low health sends it off the pad as anywhere else (pickups heal).
        const game::HealthController* hc = game::Gf::health();
        const float share = hc && hc->MaxStartHealth > 0 ? hc->Health / hc->MaxStartHealth : 1.0f;
        int32_t near = 0;
        for (const auto& o : scene.objects())
            if (isLiveCube(*o) && engine::Vec3::distance(o->transform().position(), p) < kDangerRadius) ++near;
        if (near <= kPadHoldCubes && share >= kPadHoldShare) cubePush = 0.0f;
    }
    // Away from every near cube, the nearer the harder; back towards the middle when far out.
    engine::Vec3 away{};
    for (const auto& o : scene.objects()) {
        if (!isLiveCube(*o)) continue;
        engine::Vec3 d = p - o->transform().position();
        d.y = 0;
        const float dist = d.length();
        if (dist >= kDangerRadius || dist < 1e-3f) continue;
        away += d.normalized() * (cubePush * (kDangerRadius - dist) / kDangerRadius);
    }
    engine::Vec3 toHome = home_ - p;
    toHome.y = 0;
    const float fromHome = toHome.length();
    if (!onPadSide && fromHome > kArenaComfortRadius) away += toHome.normalized() * ((fromHome - kArenaComfortRadius) / 3.0f);
    away += sidePull(scene, player);
    if (away.length() < 0.15f) {
        setStick({});
        return;
    }
    // The stick is read against the camera, as the ball's mover reads it.
    engine::Vec3 forward{0, 0, 1}, right{1, 0, 0};
    if (engine::Camera* cam = engine::mainCamera(scene)) {
        const engine::Transform& t = cam->gameObject().transform();
        const engine::Vec3 f = t.forward();
        forward = engine::Vec3{f.x, 0, f.z}.normalized();
        right = t.right();
    }
    const engine::Vec3 dir = away.normalized();
    setStick({engine::Vec3::dot(dir, right), engine::Vec3::dot(dir, forward)});
}

// Ads: a full-screen ad on the screen is watched to its end and closed; the free-coins offer of the
// death panel is taken (and the restart waits for its ad) while ads are on.
bool Autoplay::watchAds(engine::Scene& scene, double now) {
    engine::GameObject* screen = scene.findByName(engine::kAdScreenName);
    if (screen && !screen->isDestroyed() && screen->activeInHierarchy()) {
        setStick({});
        engine::GameObject* close = screen->find(engine::kAdCloseName);
        auto* button = close ? close->getComponent<engine::Button>() : nullptr;
        if (ready(button && close->activeInHierarchy() ? button : nullptr, adCloseSeen_, adCloseSeenAt_, now) &&
            press(scene, *button))
            adCloseSeen_ = nullptr;
        return true;
    }
    const game::ZuboAdsManager* ads = game::Gf::ads();
    engine::GameObject* offer = ads && ads->isEnabledMaster == 1 ? ads->FreeCoinButton.get() : nullptr;
    auto* button = offer && offer->activeInHierarchy() ? offer->getComponent<engine::Button>() : nullptr;
    // An offer whose ad never comes is given up after a few presses, so the restart still happens.
    if (!button || !button->interactable || freeCoinsTries_ >= kFreeCoinsTries) return false;
    if (!ready(button, freeCoinsSeen_, freeCoinsSeenAt_, now)) return true;
    if (now < nextFreeCoinsPressAt_) return true;
    setStick({});
    if (press(scene, *button)) ++freeCoinsPresses_;
    ++freeCoinsTries_;
    nextFreeCoinsPressAt_ = now + kFreeCoinsRetrySeconds;
    return true;
}

bool Autoplay::changeUnderWay(engine::Scene& scene) {
    // Only a change whose cubes are gone gets to its load; one that still waits for them after the
    // ball's death waits for ever, and the restart is the way on.
    if (!game::Gf::master || !game::Gf::master->Enemies.empty()) return false;
    for (const auto& o : scene.objects()) {
        if (o->isDestroyed()) continue;
        if (const auto* changer = o->getComponent<game::LevelChanger>(); changer && changer->isChanging()) return true;
    }
    return false;
}

void Autoplay::sceneUnloading(engine::Scene&) {
    buttons_.clear();
    buttonsScene_ = nullptr;
    freeCoinsTries_ = 0;
    setStick({});
    startSeen_ = nullptr;
    restartSeen_ = nullptr;
    player_ = nullptr;
}

}  // namespace app
