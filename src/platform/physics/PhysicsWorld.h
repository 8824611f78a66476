// The game's physics: one simulated world per scene holding every ContactShape volume and RollingBody
// ball, stepped once per fixed physics step, reporting touching pairs as contact begin/stay/end and
// answering ray queries for tap picking. See docs/physics.md for how contacts are found.
// The program adds one to the Engine (Engine::addSystem) and keeps it alive until the Engine is gone;
// components and input find it with PhysicsWorld::of(scene).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/EngineSystem.h"
#include "platform/math/Math.h"

namespace engine {

class ContactShape;
class RollingBody;
class GameObject;

// Where a ray met a shape.
struct RaycastHit {
    GameObject* object = nullptr;
    float distance = 0;  // [m] from the ray's origin
    Vec3 point;          // world space
    Vec3 normal;         // world space, unit, facing the ray
};

class PhysicsWorld : public EngineSystem {
public:
    // [m] how far apart two shapes may be and still count as touching, >= 0. Bullet keeps contact
    // points up to about 0.02 m apart; this keeps only those that really touch, with enough slack that
    // a ball resting on the floor does not flicker between end and begin.
    static constexpr float kContactTolerance = 0.01f;
    static constexpr float kGravity = 9.81f;  // [m/s²] downward, along -y

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of the scene's engine, or nullptr when the program added none.
    static PhysicsWorld* of(const Scene& scene);

    // --- EngineSystem ---
    // Builds the scene's world (if a shape enabled during the load has not already) and takes in every
    // active, enabled shape and body not yet in it (the system may be added after the load).
    void sceneLoaded(Scene& scene) override;
    // Tears the world down with no contact reports: the whole scene is going.
    void sceneUnloading(Scene& scene) override;
    // Moves the volumes to their objects, drives the balls, runs one step of dt seconds, writes the
    // balls back to their objects and reports the contacts of this step.
    void physicsStep(Scene& scene, float dt) override;

    // The nearest active, enabled shape on the ray (origin + t·direction, 0 <= t <= maxDistance) whose
    // object passes accept (nullptr accepts all), or nullptr. Shapes the filter rejects do not block the
    // ray. Volumes are moved to their objects first, so a query between steps sees where things are.
    GameObject* raycast(Vec3 origin, Vec3 direction, float maxDistance, bool (*accept)(const GameObject&),
                        RaycastHit* hit = nullptr);

    // --- counts for tests and tools ---
    size_t shapeCount() const;         // volumes and balls in the world
    size_t touchingPairCount() const;  // pairs touching after the last step
    int64_t stepCount() const;         // steps run in the current scene

private:
    friend class ContactShape;
    friend class RollingBody;
    void attach(ContactShape& shape);
    void detach(ContactShape& shape);
    void attach(RollingBody& body);
    void detach(RollingBody& body);
    void teleport(RollingBody& body, Vec3 position);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
