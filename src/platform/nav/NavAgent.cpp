/*
 * Holds one agent's settings and target, and passes changes on to the NavWorld it is attached to.
 * Enabling attaches the agent; disabling, destroying and the destructor detach it. Requests that
 * steer or tune the agent go to the world only when world_ is set and crowdIndex_ is not negative;
 * until then they just update the fields here.
 */
#include "platform/nav/NavAgent.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/scene/GameObject.h"

namespace engine {

NavAgent::~NavAgent() {
    // The world must not keep a reference to an agent that is gone, whichever way it goes.
    if (world_) world_->detach(*this);
}

void NavAgent::describe(FieldVisitor& v) {
    v.field("speed", speed_);
    v.field("acceleration", acceleration_);
    v.field("stoppingDistance", stoppingDistance_);
    v.field("radius", radius_);
    v.field("angularSpeed", angularSpeed_);
}

NavWorld* NavAgent::findWorld() const {
    Engine* engine = Engine::current();
    return engine ? engine->findSystem<NavWorld>() : nullptr;
}

// Without a NavWorld yet (a test adds it after the load) the agent waits: the world takes in every
// enabled agent of the scene when it builds.
void NavAgent::onEnable() {
    if (world_) return;
    if (NavWorld* world = findWorld()) world->attach(*this);
}

void NavAgent::onDisable() {
    if (world_) world_->detach(*this);
}

void NavAgent::onDestroy() {
    if (world_) world_->detach(*this);
}

bool NavAgent::setDestination(Vec3 target) {
    // The target is stored before the check, so it is remembered even when this returns false.
    destination_ = target;
    hasDestination_ = true;
    if (!world_ || crowdIndex_ < 0) return false;
    return world_->requestMove(*this);
}

Vec3 NavAgent::destination() const { return hasDestination_ ? destination_ : transform().position(); }

void NavAgent::resetPath() {
    // Clearing the flag is what drops the target: a later setStopped(false) then has nothing to
    // resume.
    hasDestination_ = false;
    arrived_ = false;
    if (world_ && crowdIndex_ >= 0) world_->halt(*this);
}

void NavAgent::setSpeed(float unitsPerSecond) {
    speed_ = unitsPerSecond;
    if (world_ && crowdIndex_ >= 0) world_->applyParameters(*this);
}

void NavAgent::setAcceleration(float unitsPerSecondSquared) {
    acceleration_ = unitsPerSecondSquared;
    if (world_ && crowdIndex_ >= 0) world_->applyParameters(*this);
}

// Negative distances become 0, so -2 is stored as 0.
void NavAgent::setStoppingDistance(float units) { stoppingDistance_ = std::max(0.0f, units); }

void NavAgent::setRadius(float units) {
    radius_ = units;
    if (world_ && crowdIndex_ >= 0) world_->applyParameters(*this);
}

void NavAgent::setAngularSpeed(float degreesPerSecond) { angularSpeed_ = std::max(0.0f, degreesPerSecond); }

void NavAgent::setStopped(bool stopped) {
    if (stopped == stopped_) return;
    stopped_ = stopped;
    if (!world_ || crowdIndex_ < 0) return;
    // Halting leaves hasDestination_ set, unlike resetPath, so lifting the stop can request the
    // same target again.
    if (stopped)
        world_->halt(*this);
    else if (hasDestination_)
        world_->requestMove(*this);
}

float NavAgent::remainingDistance() const {
    // With no target the distance is 0, so 0 alone does not prove that a target was reached.
    if (!hasDestination_) return 0.0f;
    if (world_ && crowdIndex_ >= 0) return world_->remainingDistance(*this);
    // Outside the crowd this is the straight line, ignoring obstacles: from (0, 0, 0) to (3, 0, 4)
    // it is 5.
    return Vec3::distance(transform().position(), destination_);
}

Vec3 NavAgent::velocity() const { return world_ && crowdIndex_ >= 0 ? world_->velocity(*this) : Vec3{}; }

bool NavAgent::warp(Vec3 position) {
    // The transform moves first, so the new position is in place when the agent leaves and
    // rejoins. It stays moved even when this returns false.
    transform().setPosition(position);
    if (!world_) return false;
    world_->leave(*this);
    return world_->join(*this);
}

TA_REGISTER_COMPONENT(NavAgent);

}  // namespace engine
