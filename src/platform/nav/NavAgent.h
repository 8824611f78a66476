// A walker on the navigation mesh: give it a destination and the NavWorld's crowd walks its object
// there along the floor (its y follows the mesh), avoiding other agents, and turns the object to face
// where it goes (about y only). The crowd owns the position: move the object with warp(), not directly.
// Scene data or templates place it; game logic steers it; the NavWorld moves it after the frame calls.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class NavWorld;

class NavAgent : public Component {
public:
    ~NavAgent() override;

    void describe(FieldVisitor& v) override;
    // Joins the crowd at its object's position projected on the mesh; leaves it when switched off.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Walks to the point of the mesh nearest to target. False when the agent is not on a mesh now or
    // target is off it; the destination is kept either way and asked for again when the agent (re)joins.
    bool setDestination(Vec3 target);
    // The last destination given, or the object's position when there is none.
    Vec3 destination() const;
    bool hasDestination() const { return hasDestination_; }
    // Forgets the destination; the agent stops where it is.
    void resetPath();

    float speed() const { return speed_; }
    // Takes effect at once: a slower agent is not faster than this from the next step on.
    void setSpeed(float unitsPerSecond);
    float acceleration() const { return acceleration_; }
    void setAcceleration(float unitsPerSecondSquared);
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float units);
    float radius() const { return radius_; }
    void setRadius(float units);
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond);

    // Held: it stops where it is but keeps its destination; released, it walks on.
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    // Came within the stopping distance of its destination (and stopped there).
    bool hasArrived() const { return arrived_; }
    // [units] along the path to the destination (straight on past the path's look-ahead); 0 without one.
    float remainingDistance() const;
    Vec3 velocity() const;  // [units/s] zero when not on a mesh
    bool isOnMesh() const { return crowdIndex_ >= 0; }

    // Puts the agent (and its object) at the mesh point nearest to position, keeping its destination.
    // False when that is off the mesh: the object is moved and the agent stands still until warped back.
    bool warp(Vec3 position);

private:
    friend class NavWorld;
    NavWorld* findWorld() const;

    float speed_ = 3.5f;             // [units/s] top speed, >= 0
    float acceleration_ = 8.0f;      // [units/s²] >= 0
    float stoppingDistance_ = 0.0f;  // [units] stops this near the destination, >= 0
    float radius_ = 0.5f;            // [units] keeps others this far off, (0, nav::kMaxAgentRadius]
    float angularSpeed_ = 120.0f;    // [deg/s] turning rate towards the velocity, >= 0; 0 never turns

    // Bookkeeping of the NavWorld.
    NavWorld* world_ = nullptr;
    int32_t listIndex_ = -1;   // in the world's attached list
    int32_t crowdIndex_ = -1;  // in the crowd, -1 when not in it
    Vec3 destination_{};
    Vec3 target_{};            // destination_ on the mesh
    uint64_t targetPoly_ = 0;  // polygon of target_, 0 when there is no request with the crowd
    float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1;  // as the crowd has them
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool stopped_ = false;
    bool warnedOffMesh_ = false;
};

}  // namespace engine
