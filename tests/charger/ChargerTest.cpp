// The charging pads of the first arena's dark-cubes side, played through the shipped scene 0 after the
// run has moved there: standing charges the shared charger, a full charge levels it up, fires the
// perfect torus at the pad's ring level and sends the pad gliding, and after the last level it removes
// the pad. Most cases hand the pad its physics-step reports directly so that the steps can be counted;
// one walks the real ball onto a pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>

#include "core/Gf2.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "platform/Engine.h"
#include "platform/physics/RollingBody.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldLabel.h"
#include "presentation/ArenaLooks.h"
#include "support/GameFixture.h"
#include "torus/PefectTorus.h"
#include "torus/TorusCharger.h"
#include "torus/TorusChargerAssist.h"

namespace chargertest {
namespace {

constexpr float kStep = 0.02f;  // [s] the engine's physics step

std::string generalFormat(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.7g", static_cast<double>(v));
    return b;
}

class DarkSide : public testsupport::GameFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadScene(0));
        runFrames(1);
        gf2 = game::Gf2::master.get();
        ASSERT_TRUE(gf2);
        pads = object("Arena/DarkSide/Pads");
        ASSERT_TRUE(pads);
        ASSERT_FALSE(pads->activeInHierarchy()) << "no pads on the first side";
        ASSERT_FALSE(gf2->torusCharger) << "taps charge the torus on the first side";
        gf2->ChangeLevel();
        runFrames(1);
        charger = component<game::TorusCharger>("Arena/DarkSide/Charger");
        torus = gf2->pefectTorus.get();
        player = object("Player");
        for (int i = 0; i < 3; ++i) pad[i] = component<game::TorusChargerAssist>("Arena/DarkSide/Pads/Pad" + std::to_string(i));
        ASSERT_TRUE(charger && torus && player && pad[0] && pad[1] && pad[2]);
        ASSERT_EQ(gf2->torusCharger.get(), charger);
        ASSERT_TRUE(pads->activeInHierarchy());
    }

    // One physics step of the player standing in the pad's volume.
    void stand(game::TorusChargerAssist* p) { scene().contactStay(p->gameObject(), *player); }

    engine::Renderer* ring() { return charger->torusMash.get(); }

    game::Gf2* gf2 = nullptr;
    engine::GameObject* pads = nullptr;
    game::TorusCharger* charger = nullptr;
    game::PefectTorus* torus = nullptr;
    engine::GameObject* player = nullptr;
    game::TorusChargerAssist* pad[3] = {};
};

TEST_F(DarkSide, ShippedChargerTakesTenSecondsAndShowsEveryLevel) {
    // The class's own rate would take 500 s of standing, longer than a life on this side lasts; and
    // until the first level the torus is no match for the stronger hostile rings.
    EXPECT_FLOAT_EQ(charger->MaxChargeValue / charger->ChargeSpeed, 10.0f);
    EXPECT_EQ(charger->ChargeLevel, 0);
    EXPECT_EQ(charger->MaxChargeLevel, 4);
    ASSERT_TRUE(ring());
    ASSERT_EQ(charger->TorusMaterial.size(), 5u);
    EXPECT_TRUE(ring()->material == charger->TorusMaterial[0]) << "the ring starts in its idle look";
    std::set<const engine::Material*> looks;
    for (const auto& m : charger->TorusMaterial) {
        EXPECT_TRUE(m);
        looks.insert(m.target);
    }
    EXPECT_EQ(looks.size(), 5u) << "every level looks different";
    for (auto* p : pad) {
        EXPECT_EQ(p->Pos.size(), 3u);
        ASSERT_EQ(p->text.size(), 1u);
        for (const auto& spot : p->Pos) {
            EXPECT_LT(std::fabs(spot.x - 60.0f), 16.0f) << "glide spots lie inside the dark arena";
            EXPECT_LT(std::fabs(spot.z), 16.0f);
        }
    }
}

TEST_F(DarkSide, TheBallStandingOnAPadChargesUntilItLeaves) {
    auto* ball = player->getComponent<engine::RollingBody>();
    ASSERT_TRUE(ball);
    const engine::Vec3 at = pad[0]->transform().position();
    ball->teleport({at.x, 0.5f, at.z});
    runSeconds(1.0);
    // About 50 steps, the first of them the contact's begin.
    EXPECT_NEAR(charger->ChargeValue, charger->ChargeSpeed * 1.0f, charger->ChargeSpeed * 3 * kStep);
    EXPECT_GT(charger->ChargeValue, 0.0f);
    EXPECT_EQ(pad[0]->text[0]->text, generalFormat(charger->ChargeValue));

    ball->teleport({60.0f, 0.5f, 0.0f});
    runFrames(3);
    const float left = charger->ChargeValue;
    runSeconds(1.0);
    EXPECT_EQ(charger->ChargeValue, left) << "no charge off the pads";

    // Half a second short of full: the level comes after that much more standing, not before.
    charger->ChargeValue = charger->MaxChargeValue - charger->ChargeSpeed * 0.5f;
    pad[0]->SmoothTime = 0.0f;  // the pad's glide would carry it away from under the ball
    ball->teleport({at.x, 0.5f, at.z});
    runSeconds(0.4);
    EXPECT_EQ(charger->ChargeLevel, 0);
    runSeconds(0.3);
    EXPECT_EQ(charger->ChargeLevel, 1);
    EXPECT_TRUE(charger->isActive);
    EXPECT_EQ(torus->TorusLevel, pad[0]->TorusLevel);

    // The torus fired on its next frame; while it is up, standing on adds nothing.
    ASSERT_TRUE(torus->isActive);
    const float atFiring = charger->ChargeValue;
    runFrames(5);
    ASSERT_TRUE(torus->isActive);
    EXPECT_EQ(charger->ChargeValue, atFiring);
    // When it ends it takes the charger's flag and look back, and the pad charges again.
    runSeconds(1.0);
    EXPECT_FALSE(torus->isActive);
    EXPECT_FALSE(charger->isActive);
    EXPECT_TRUE(ring()->material == charger->TorusMaterial[0]);
    EXPECT_GT(charger->ChargeValue, atFiring);
}

// What the player sees of the charge: a glowing disc on every pad, growing from its middle with the
// shared charge.
TEST_F(DarkSide, EveryPadShowsTheSharedChargeAsADiscGrowingWithIt) {
    auto* ball = player->getComponent<engine::RollingBody>();
    ASSERT_TRUE(ball);
    engine::GameObject* fill[3] = {};
    for (int i = 0; i < 3; ++i) {
        fill[i] = object("Arena/DarkSide/Pads/Pad" + std::to_string(i) + "/Fill");
        ASSERT_TRUE(fill[i]);
    }
    auto* shows = pad[1]->gameObject().getComponent<game::PadCharge>();
    ASSERT_TRUE(shows);
    runFrames(1);
    EXPECT_LT(fill[1]->transform().localScale().x, 0.01f) << "no charge, no disc";
    pad[0]->SmoothTime = 0.0f;
    const engine::Vec3 at = pad[0]->transform().position();
    ball->teleport({at.x, 0.5f, at.z});
    float last = 0;
    for (int s = 0; s < 3; ++s) {
        runSeconds(1.0);
        const float r = fill[2]->transform().localScale().x;
        EXPECT_GT(r, last) << "the disc grows while the ball charges";
        last = r;
        for (auto* f : fill) EXPECT_EQ(f->transform().localScale().x, r) << "the charge is shared";
    }
    EXPECT_NEAR(last, charger->ChargeValue / charger->MaxChargeValue * shows->FullRadius, 0.01f);
}

// A stronger ring that meets the burning torus holds it burning, and a burning torus charges nothing:
// the torus must never be weaker than a ring once the player has stood a level's worth on any pad.
class EveryPad : public DarkSide, public ::testing::WithParamInterface<int> {};

TEST_P(EveryPad, ALevelsWorthOfStandingMakesTheTorusAMatchForEveryRing) {
    game::TorusChargerAssist* p = pad[GetParam()];
    ASSERT_TRUE(gf2->torusEnemy_Spowner);
    uint8_t strongest = 0;
    for (uint8_t level : gf2->torusEnemy_Spowner->TorusLevel) strongest = std::max(strongest, level);
    auto* ball = player->getComponent<engine::RollingBody>();
    ASSERT_TRUE(ball);
    const engine::Vec3 at = p->transform().position();
    ball->teleport({at.x, 0.5f, at.z});
    runSeconds(charger->MaxChargeValue / charger->ChargeSpeed + 0.5f);
    ASSERT_EQ(charger->ChargeLevel, 1) << "one level of standing on the pad";
    EXPECT_GE(torus->TorusLevel, strongest);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryPad, ::testing::Values(0, 1, 2));

struct StepCase {
    const char* name;
    bool torusActive;
    float charge;  // < 0: full
    int32_t level;
    float expectCharge;  // < 0: full
    int32_t expectLevel;
    bool fires;
    bool gainsOneStep = false;  // expectCharge plus one physics step at the shipped rate
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class OneStep : public DarkSide, public ::testing::WithParamInterface<StepCase> {};

TEST_P(OneStep, ChargesOrLevelsUp) {
    const StepCase& c = GetParam();
    const float full = charger->MaxChargeValue;
    torus->isActive = c.torusActive;
    charger->ChargeValue = c.charge < 0 ? full : c.charge;
    charger->ChargeLevel = c.level;
    pad[2]->TorusLevel = 3;
    torus->TorusLevel = 1;
    const engine::Vec3 before = pad[2]->transform().position();

    stand(pad[2]);

    const float expected = c.expectCharge < 0 ? full : c.expectCharge + (c.gainsOneStep ? charger->ChargeSpeed * kStep : 0.0f);
    EXPECT_FLOAT_EQ(charger->ChargeValue, expected);
    EXPECT_EQ(charger->ChargeLevel, c.expectLevel);
    EXPECT_EQ(charger->isActive, c.fires);
    EXPECT_EQ(pad[2]->move, c.fires);
    EXPECT_EQ(torus->TorusLevel, c.fires ? 3 : 1);
    if (c.fires) {
        EXPECT_FLOAT_EQ(torus->PTValue, torus->PTActiveValue + 1.0f);
        EXPECT_TRUE(ring()->material == charger->TorusMaterial[static_cast<size_t>(c.expectLevel)]);
        EXPECT_GE(pad[2]->RandomValue, 0);
        EXPECT_LT(pad[2]->RandomValue, 3);
    } else {
        EXPECT_TRUE(ring()->material == charger->TorusMaterial[0]);
    }
    if (c.expectCharge != c.charge) {
        EXPECT_EQ(pad[2]->text[0]->text, generalFormat(charger->ChargeValue));
    }
    EXPECT_EQ(pad[2]->transform().position(), before) << "the glide moves on frames, not steps";
}

INSTANTIATE_TEST_SUITE_P(
    Pad, OneStep,
    ::testing::Values(StepCase{"IdleTorusCharges", false, 10.0f, 0, 10.0f, 0, false, true},
                      StepCase{"ActiveTorusStopsCharging", true, 10.0f, 0, 10.0f, 0, false},
                      StepCase{"FullChargeLevelsUp", false, -1, 0, 0.0f, 1, true},
                      StepCase{"FullChargeLevelsUpWhileActive", true, -1, 2, 0.0f, 3, true},
                      StepCase{"LastLevelKeepsTheChargeFull", false, -1, 4, -1, 4, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DarkSide, TwoPadsAtOnceChargeTwice) {
    const int steps = 25;
    for (int i = 0; i < steps; ++i) {
        stand(pad[0]);
        stand(pad[1]);
    }
    EXPECT_NEAR(charger->ChargeValue, 2 * steps * charger->ChargeSpeed * kStep, 1e-5f);
    // Each pad writes its own labels when it charges: the last to report shows the shared total.
    EXPECT_EQ(pad[1]->text[0]->text, generalFormat(charger->ChargeValue));
    EXPECT_NE(pad[0]->text[0]->text, "0");
    EXPECT_EQ(pad[2]->text[0]->text, "0");
}

TEST_F(DarkSide, FourLevelUpsThenThePadGoesTwoSecondsLater) {
    for (int level = 1; level <= 4; ++level) {
        charger->ChargeValue = charger->MaxChargeValue;
        stand(pad[1]);
        ASSERT_EQ(charger->ChargeLevel, level);
        EXPECT_TRUE(ring()->material == charger->TorusMaterial[static_cast<size_t>(level)]);
        runFrames(1);
    }
    charger->ChargeValue = charger->MaxChargeValue;
    engine::Ref<engine::GameObject> spent(&pad[1]->gameObject());
    const double asked = clock().gameTime;
    // Standing on: every step asks again, which must not put the removal off.
    while (clock().gameTime < asked + 1.95) {
        stand(pad[1]);
        runFrames(1);
        ASSERT_TRUE(spent) << "gone early, at " << clock().gameTime - asked << " s";
    }
    EXPECT_EQ(charger->ChargeLevel, 4);
    EXPECT_FLOAT_EQ(charger->ChargeValue, charger->MaxChargeValue);
    runSeconds(0.1);
    EXPECT_FALSE(spent);
    EXPECT_TRUE(object("Arena/DarkSide/Pads/Pad0")) << "the other pads stay";
}

TEST_F(DarkSide, TheGlideStopsAfterSevenSecondsShortOfItsTarget) {
    charger->ChargeValue = charger->MaxChargeValue;
    stand(pad[0]);
    ASSERT_TRUE(pad[0]->move);
    const engine::Vec3 start = pad[0]->transform().position();
    const engine::Vec3 target = pad[0]->Pos[static_cast<size_t>(pad[0]->RandomValue)];
    const float way = engine::Vec3::distance(start, target);
    ASSERT_GT(way, 1.0f);

    int frames = 0;
    while (pad[0]->move && frames < 1000) {
        runFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 420, 1) << "seven seconds of 1/60 s frames";
    EXPECT_EQ(pad[0]->time, 0.0f);
    const engine::Vec3 stopped = pad[0]->transform().position();
    // Each frame covers SmoothTime x frame time of what is left: about e^(-0.3 x 7) of the way remains.
    const float left = engine::Vec3::distance(stopped, target) / way;
    EXPECT_NEAR(left, std::exp(-0.3f * 7.0f), 0.01f);
    EXPECT_NEAR(engine::Vec3::distance(start, stopped) + engine::Vec3::distance(stopped, target), way, 1e-3f)
        << "straight towards the target";

    runSeconds(1.0);
    EXPECT_EQ(pad[0]->transform().position(), stopped) << "the pad stays where it got to";
}

TEST_F(DarkSide, ActivteFiresTheTorusInTheLooksOfTheLevel) {
    for (int32_t level = 0; level <= 4; ++level) {
        SCOPED_TRACE(level);
        charger->isActive = false;
        charger->ChargeLevel = level;
        torus->PTValue = 0;
        torus->PTActiveValue = 6.5f + static_cast<float>(level);
        const uint8_t ringLevel = static_cast<uint8_t>(level + 1);
        charger->Activte(ringLevel);
        EXPECT_TRUE(charger->isActive);
        EXPECT_FLOAT_EQ(torus->PTValue, torus->PTActiveValue + 1.0f);
        EXPECT_EQ(torus->TorusLevel, ringLevel);
        EXPECT_TRUE(ring()->material == charger->TorusMaterial[static_cast<size_t>(level)]);
    }
}

}  // namespace
}  // namespace chargertest
