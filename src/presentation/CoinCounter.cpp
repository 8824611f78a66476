#include "presentation/CoinCounter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "platform/EngineCalls.h"
#include "platform/audio/SoundSource.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "player/PlayerStats.h"

namespace game {

TA_REGISTER_COMPONENT(CoinCounter);

namespace {
int32_t balance() { return Gf::master && Gf::master->playerStats ? Gf::master->playerStats->Coins : 0; }
}  // namespace

void CoinCounter::describe(engine::FieldVisitor& v) {
    v.field("Shown", Shown);
    v.field("ShownShadow", ShownShadow);
    v.field("ValueShadow", ValueShadow);
    v.field("Tick", Tick);
    v.field("Flyers", Flyers);
    v.field("FlySeconds", FlySeconds);
    v.field("CountSeconds", CountSeconds);
    v.field("ChimeEvery", ChimeEvery);
}

void CoinCounter::onFirstFrame() {
    shown_ = target_ = from_ = balance();
    flights_.assign(Flyers.size(), Flight{{}, -1});
    for (const auto& f : Flyers)
        if (f) f->gameObject().setActive(false);
}

void CoinCounter::onAfterUpdate() {
    const double now = engine::realTime();
    const int32_t coins = balance();
    if (coins > target_) launch(coins - target_, now);
    if (coins < shown_) {
        shown_ = from_ = coins;  // spending shows at once
        countAt_ = -1;
    }
    target_ = coins;
    if (countAt_ >= 0 && now >= countAt_) {
        const float k = std::min(1.0f, static_cast<float>(now - countAt_) / CountSeconds);
        const int32_t next = from_ + static_cast<int32_t>(std::lround(static_cast<float>(target_ - from_) * k));
        if (next != shown_ && now - lastChime_ >= ChimeEvery) {
            if (Tick) Tick->play();
            lastChime_ = now;
        }
        shown_ = next;
        if (k >= 1) {
            shown_ = from_ = target_;
            countAt_ = -1;
        }
    }
    moveFlyers(now);
    if (Shown) {
        std::string text = std::to_string(shown_);
        if (Shown->text != text) Shown->text = std::move(text);
    }
    if (ShownShadow && ValueShadow && ShownShadow->enabled() != ValueShadow->enabled())
        ShownShadow->setEnabled(ValueShadow->enabled());
}

void CoinCounter::launch(int32_t gain, double now) {
    // The count picks up from what is shown now, after the coins land.
    from_ = shown_;
    countAt_ = now + FlySeconds;
    // The first chime as the coins take off: the gain is heard the moment it is made.
    if (Tick) Tick->play();
    lastChime_ = now;
    // Where the ball is drawn: the camera sees the window's shape, not the 16:9 reference screen's.
    engine::Vec2 start = engine::canvasRootRect().center();
    if (Gf2::master && Gf2::master->Player) engine::input().worldToUi(scene(), Gf2::master->Player->transform().position(), start);
    const size_t n = std::min(flights_.size(), static_cast<size_t>(std::clamp(gain, 1, 6)));
    for (size_t i = 0; i < n; ++i) {
        // A little spread and a little stagger, so they read as a handful of coins, not one.
        const float a = static_cast<float>(i) * 2.4f;
        flights_[i] = {{start.x + 40.0f * std::cos(a), start.y + 40.0f * std::sin(a)}, now + 0.05 * static_cast<double>(i)};
    }
}

void CoinCounter::moveFlyers(double now) {
    auto* home = gameObject().getComponent<engine::UiRect>();
    if (!home) return;
    const engine::PixelRect box = home->rect();
    const engine::Vec2 target{box.x + 36.0f, box.center().y};  // the counter's coin icon
    for (size_t i = 0; i < flights_.size() && i < Flyers.size(); ++i) {
        engine::Image* image = Flyers[i].get();
        if (!image) continue;
        Flight& f = flights_[i];
        const float t = f.at < 0 ? -1.0f : static_cast<float>(now - f.at) / FlySeconds;
        const bool flying = t >= 0 && t < 1;
        if (image->gameObject().activeSelf() != flying) image->gameObject().setActive(flying);
        if (!flying) {
            if (t >= 1) f.at = -1;
            continue;
        }
        auto* rect = image->gameObject().getComponent<engine::UiRect>();
        if (!rect) continue;
        // Ease in: they lift off slowly and rush into the counter, on an arc above the straight line.
        const float e = t * t;
        const engine::Vec2 p{f.from.x + (target.x - f.from.x) * e,
                             f.from.y + (target.y - f.from.y) * e + 160.0f * std::sin(3.14159265f * t)};
        // Anchored at the counter's centre: positions are offsets from it.
        rect->anchoredPosition = {p.x - box.center().x, p.y - box.center().y};
    }
}

}  // namespace game
