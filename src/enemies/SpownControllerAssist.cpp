/*
 * Contacts with objects tagged Player switch isSpown: off when one begins, on again when one ends;
 * others are ignored.
 */
#include "enemies/SpownControllerAssist.h"

namespace game {

TA_REGISTER_COMPONENT(SpownControllerAssist);

void SpownControllerAssist::onContactBegin(engine::GameObject& other) {
    if (other.compareTag("Player")) isSpown = false;
}

void SpownControllerAssist::onContactEnd(engine::GameObject& other) {
    if (other.compareTag("Player")) isSpown = true;
}

}  // namespace game
