/*
 * Gives the floor an empty tap handler and registers its component.
 */
#include "torus/Floor.h"

namespace game {

TA_REGISTER_COMPONENT(Floor);

void Floor::describe(engine::FieldVisitor&) {}

void Floor::onTapped() {}

}  // namespace game
