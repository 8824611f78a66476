// The first-run tutorial that shows how to tap a cube and move.
// It runs once per install before the first run.
// One per scene, reached as Gf::master->tutorialController.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class TutorialController : public engine::Behaviour {};

}  // namespace game
