// Plays an animation controller on its object: it keeps the current state and the bool parameters,
// writes the state's property tracks every frame, fires its events at their times, and follows the
// controller's transitions. docs/animation.md has the file format and the exact timing rules.
// Scene data places it; game logic calls play() and setBool(); the Scene calls onEnable and onFrame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationController.h"
#include "platform/scene/Component.h"

namespace engine {

class Animator : public Behaviour {
public:
    AnimationRef controller;  // none: the animator does nothing

    void describe(FieldVisitor& v) override;
    // Each time the animator becomes active and enabled it enters the default state (or the state a
    // play() asked for while it was off) at t = 0.
    void onEnable() override;
    // Checks the transitions, else advances the state by the frame's game time (real time for states
    // marked realTime).
    void onFrame() override;

    // Enters the state at t = 0 at once, even when it is the current one: its tracks are written and its
    // events at t = 0 fire before play() returns. An unknown state is logged and changes nothing. While
    // the animator is off, the state is remembered and entered when it is next switched on.
    void play(std::string_view state);
    // Parameters start at the controller's defaults and keep their values while the animator is off.
    // Unknown names are logged; getBool gives false for them.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    // "" before the first state is entered or without a controller.
    std::string_view currentState() const;
    // [s] since the current state was entered, within its length (looping states wrap).
    float stateTime() const { return time_; }
    // A state is running: looping, or not yet at its end. A state that ended with no next one holds its
    // last values and is no longer written.
    bool isPlaying() const;

private:
    struct TrackTarget {
        Ref<GameObject> object;
        bool warned = false;  // a missing target or field is logged once per track, not every frame
    };

    const AnimationController* setUp();
    void enter(int state);
    void advance(float dt);
    void writeTracks(float t);
    void writeTrack(size_t index, float t);
    // Fires the events with from < t <= to (from <= t when inclusive). False when an event changed the
    // state, or switched the animator off, so the caller must stop.
    bool fireEvents(float from, float to, bool inclusive);
    void fire(const AnimationController::Event& e);
    GameObject* resolve(const std::string& path) const;
    bool stillRunning(uint64_t serial) const { return serial == serial_ && isActiveAndEnabled(); }

    const AnimationController* bound_ = nullptr;  // the controller the parameters belong to
    std::vector<uint8_t> params_;
    int state_ = -1;
    int pending_ = -1;  // asked for by play() while off
    float time_ = 0;
    bool finished_ = false;
    int64_t enteredFrame_ = -1;
    uint64_t serial_ = 0;  // counts state entries, so a nested play() is noticed
    int entering_ = 0;     // depth of nested entries, to stop states that re-enter each other forever
    std::vector<TrackTarget> targets_;  // per track of the current state
};

}  // namespace engine
