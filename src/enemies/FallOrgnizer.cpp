#include "enemies/FallOrgnizer.h"

#include <string>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/ContactShape.h"
#include "platform/physics/RollingBody.h"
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
    if (engine::Component* shape = shieldShapeOf(figure)) startSequence(landingShield(shape));
}

engine::Component* FallOrgnizer::shieldShapeOf(engine::GameObject& figure) {
    for (engine::Component* c : figure.components())
        if (auto* shape = dynamic_cast<engine::ContactShape*>(c); shape && shape->shape == "sphere") return shape;
    return figure.getComponent<engine::RollingBody>();
}

engine::Sequence FallOrgnizer::landingShield(engine::Ref<engine::Component> shape) {
    shape->setEnabled(false);
    co_await engine::waitRealSeconds(DeleyTime);
    if (shape) shape->setEnabled(true);
}

}  // namespace game
