#include "enemies/FallOrgnizer.h"

#include <string>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "platform/EngineCalls.h"
#include "platform/log/Log.h"
#include "platform/physics/ContactShape.h"
#include "platform/physics/RollingBody.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"

namespace game {

TA_REGISTER_COMPONENT(FallOrgnizer);

namespace {
constexpr int32_t kReturnChoices = 3;  // return positions per side
constexpr int32_t kDarkSideFirst = 3;  // index of the dark-cubes side's first return position
}  // namespace

void FallOrgnizer::describe(engine::FieldVisitor& v) {
    v.field("PlayerPos", PlayerPos);
    v.field("DeleyTime", DeleyTime);
}

void FallOrgnizer::onContactStay(engine::GameObject& other) {
    if (other.compareTag("Player")) {
        if (Gf2::master && Gf2::master->Player) returnPlayer(*Gf2::master->Player);
    }
    if (other.compareTag("Enemy")) {
        // A fallen cube is neither scored nor dropped, but it no longer holds a place under the spawn cap
        // or keeps the scene change waiting.
        if (EnemyController* cube = other.getComponent<EnemyController>()) cube->leaveRun();
        engine::destroy(&other);
    }
}

void FallOrgnizer::returnPlayer(engine::GameObject& figure) {
    const bool darkSide = Gf2::master->torusEnemy_Spowner.get() != nullptr;
    const int32_t index = engine::random().range(0, kReturnChoices) + (darkSide ? kDarkSideFirst : 0);
    if (static_cast<size_t>(index) >= PlayerPos.size()) {
        engine::log::warning("FallOrgnizer on '" + gameObject().path() + "': no return position " + std::to_string(index));
        return;
    }
    const engine::Vec3 position = PlayerPos[static_cast<size_t>(index)];
    // Put down at rest: moving the ball's object alone would keep the speed of the fall.
    if (engine::RollingBody* ball = figure.getComponent<engine::RollingBody>())
        ball->teleport(position);
    else
        figure.transform().setPosition(position);

    if (!darkSide) return;
    // A second fall within the shield starts it afresh rather than letting the first one lift it early.
    stopAllSequences();
    startSequence(landingShield(&figure));
}

namespace {
engine::ContactShape* sphereOf(const engine::GameObject& figure) {
    for (engine::Component* c : figure.components())
        if (auto* shape = dynamic_cast<engine::ContactShape*>(c); shape && shape->shape == "sphere") return shape;
    return nullptr;
}
}  // namespace

bool FallOrgnizer::isShielded(const engine::GameObject& figure) {
    if (engine::ContactShape* sphere = sphereOf(figure)) return !sphere->enabled();
    if (engine::RollingBody* ball = figure.getComponent<engine::RollingBody>()) return !ball->reportsContacts();
    return false;
}

void FallOrgnizer::setShield(engine::GameObject& figure, bool on) {
    if (engine::ContactShape* sphere = sphereOf(figure)) {
        sphere->setEnabled(!on);
        return;
    }
    // Switching the ball itself off would take it out of the world and freeze it where it landed.
    if (engine::RollingBody* ball = figure.getComponent<engine::RollingBody>()) ball->setReportsContacts(!on);
}

engine::Sequence FallOrgnizer::landingShield(engine::Ref<engine::GameObject> figure) {
    setShield(*figure, true);
    co_await engine::waitRealSeconds(DeleyTime);
    if (figure) setShield(*figure, false);
}

}  // namespace game
