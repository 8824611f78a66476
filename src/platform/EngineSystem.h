// The base of the engine's systems: physics, navigation, input, rendering and sound plug in here,
// each called at its place in the frame. Apart from platform/Engine.h so that a system's header (the
// input's, which game code reads) does not bring the whole engine with it.
#pragma once

namespace engine {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void sceneLoaded(Scene& scene) { (void)scene; }
    virtual void sceneUnloading(Scene& scene) { (void)scene; }
    virtual void input(Scene& scene) { (void)scene; }                       // frame step 2
    virtual void physicsStep(Scene& scene, float dt) { (void)scene, (void)dt; }  // each fixed step
    virtual void lateFrame(Scene& scene) { (void)scene; }                   // after after-update
    virtual void render(Scene& scene) { (void)scene; }                      // last
};

}  // namespace engine
