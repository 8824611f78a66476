/*
 * One random draw decides both whether a torus cube appears and which kind it is, because the
 * drawn number doubles as the index into the parallel per-kind lists.
 */
#include "enemies/TorusEnemy_Spowner.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "platform/EngineCalls.h"
#include "platform/random/Random.h"
#include "player/PlayerStats.h"

namespace game {

TA_REGISTER_COMPONENT(TorusEnemy_Spowner);

TorusEnemy_Spowner* Gf2::hostileSpawner() { return Gf2::master ? Gf2::master->torusEnemy_Spowner.get() : nullptr; }

void TorusEnemy_Spowner::describe(engine::FieldVisitor& v) {
    v.field("RandomValue", RandomValue);
    v.field("MaxRandomValue", MaxRandomValue);
    v.field("TorusLevel", TorusLevel);
    v.field("TorusEnemy", TorusEnemy);
    v.field("SpownPoint", SpownPoint);
}

void TorusEnemy_Spowner::Check() {
    // Without a registry or player stats the draw still goes ahead; an early return here keeps the
    // previous RandomValue.
    if (Gf::master && Gf::master->playerStats && Gf::master->playerStats->AfterBombEffect) return;
    RandomValue = engine::random().range(0, MaxRandomValue);
    // With the defaults of 50 and four points, draws 0 to 3 go on and 4 to 49 end here.
    if (RandomValue < 0 || RandomValue >= static_cast<int32_t>(SpownPoint.size())) return;
    const size_t kind = static_cast<size_t>(RandomValue);
    engine::GameObject* point = SpownPoint[kind].get();
    if (!point || kind >= TorusEnemy.size()) return;  // a gap in the scene data: no torus cube this time
    engine::instantiate(TorusEnemy[kind], point->transform().position(), point->transform().rotation());
}

}  // namespace game
