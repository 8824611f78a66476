// The engine systems every run of the game has: physics, navigation and input (the window, renderer
// and sound join them in a windowed run). One bundle so the program, the tests and the benchmarks run
// the same engine.
// Made before the Engine and destroyed after it: ~Engine unloads the scene through its systems.
#pragma once

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

namespace app {

struct GameSystems {
    engine::PhysicsWorld physics;
    engine::NavWorld nav;
    engine::InputSystem input;

    // Adds every system to the engine, in frame order; call before the first scene loads.
    void attach(engine::Engine& engine) {
        engine.addSystem(&input);
        engine.addSystem(&physics);
        engine.addSystem(&nav);
    }
    void detach(engine::Engine& engine) {
        engine.removeSystem(&nav);
        engine.removeSystem(&physics);
        engine.removeSystem(&input);
    }
};

}  // namespace app
