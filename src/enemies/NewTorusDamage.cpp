#include "enemies/NewTorusDamage.h"

#include "core/Gf.h"
#include "enemies/EnemyDamage.h"
#include "platform/EngineCalls.h"

namespace game {

TA_REGISTER_COMPONENT(NewTorusDamage);

void NewTorusDamage::describe(engine::FieldVisitor& v) {
    v.field("enemyDamage", enemyDamage);
    v.field("isEnemy", isEnemy);
}

void NewTorusDamage::onFirstFrame() {
    // Primed to the full interval, so the first touch of the torus hits on this same frame.
    if (isEnemy && Gf::master) Timer = Gf::master->TorusDamageSpeed;
}

void NewTorusDamage::onFrame() {
    if (!isEnemy || !Gf::master) return;
    Timer += engine::deltaTime();
    if (Timer < Gf::master->TorusDamageSpeed) return;
    Timer = 0.0f;
    if (EnemyDamage* damage = enemyDamage.get()) damage->OnTap();
}

}  // namespace game
