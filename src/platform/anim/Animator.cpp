/*
 * Drives one object from a controller's states. Each frame onFrame binds the current controller
 * through setUp, then either enters a state, waits out the entry frame, takes one transition or
 * advances time. Entering and advancing both write tracks first and fire events second, so an
 * event sees the values of its moment. Tracks and events can call back into play() or switch the
 * animator off, so enter bumps serial_ and the loops compare it through stillRunning after each
 * step, stopping once their state is no longer the running one.
 */
#include "platform/anim/Animator.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/FieldAccess.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

using Controller = AnimationController;

// Entries nested deeper than this (a t = 0 event that re-enters a state whose t = 0 event re-enters...)
// are a data loop; the animator stops there instead of overflowing the stack.
constexpr int kMaxNestedEntries = 8;

// Builds the track's label for warnings, such as 'Panel/Icon' alpha. A Field track must have its
// componentType set, since the name is read through that pointer.
std::string describeTrack(const Controller::Track& t) {
    std::string property;
    switch (t.property) {
        case Controller::Property::LocalPosition: property = "localPosition"; break;
        case Controller::Property::LocalScale: property = "localScale"; break;
        case Controller::Property::Active: property = "active"; break;
        case Controller::Property::Color: property = "color"; break;
        case Controller::Property::Alpha: property = "alpha"; break;
        case Controller::Property::Field: property = std::string(t.componentType->name) + "." + t.field; break;
    }
    return "'" + t.target + "' " + property;
}

}  // namespace

// Each operation takes one string, so setBool's second argument is split into two operations, one
// per value.
void Animator::describe(FieldVisitor& v) {
    v.field("controller", controller);
    v.op("Play", [this](const std::string& state) { play(state); });
    v.op("SetTrue", [this](const std::string& name) { setBool(name, true); });
    v.op("SetFalse", [this](const std::string& name) { setBool(name, false); });
}

// Rebinds when the controller pointer has changed. The entry points that index params_ or states
// call this first, because those indices mean something only for the controller they came from.
const AnimationController* Animator::setUp() {
    const AnimationController* c = controller.target;
    if (c != bound_) {
        // A new controller (or the first): parameters from its defaults, no state until entered.
        bound_ = c;
        params_.clear();
        if (c)
            for (const auto& p : c->parameters) params_.push_back(p.defaultValue ? 1 : 0);
        // Both indices, and the cached track targets below, refer to the old controller's lists,
        // so a state requested while off is dropped along with them.
        state_ = -1;
        pending_ = -1;
        finished_ = false;
        time_ = 0;
        targets_.clear();
    }
    return c;
}

void Animator::onEnable() {
    const AnimationController* c = setUp();
    if (!c) return;
    const int state = pending_ >= 0 ? pending_ : c->defaultState;
    // Cleared before entering, so that a play() made by this entry's own events after they switch
    // the animator off is kept for the next enable.
    pending_ = -1;
    enter(state);
}

void Animator::play(std::string_view state) {
    const AnimationController* c = setUp();
    if (!c) {
        log::warning("Animator on '" + gameObject().path() + "': play('" + std::string(state) +
                     "') without a controller");
        return;
    }
    const int index = c->findState(state);
    if (index < 0) {
        log::warning("Animator on '" + gameObject().path() + "': controller '" + c->name + "' has no state '" +
                     std::string(state) + "'");
        return;
    }
    if (!isActiveAndEnabled()) {
        // Only the index is kept: a later play() while off replaces the earlier one, and onEnable
        // uses it up.
        pending_ = index;
        return;
    }
    enter(index);
}

void Animator::setBool(std::string_view name, bool value) {
    const AnimationController* c = setUp();
    const int p = c ? c->findParameter(name) : -1;
    if (p < 0) {
        log::warning("Animator on '" + gameObject().path() + "': no parameter '" + std::string(name) + "'");
        return;
    }
    params_[static_cast<size_t>(p)] = value ? 1 : 0;
}

bool Animator::getBool(std::string_view name) const {
    // A controller swapped since the last call still answers with its defaults.
    const AnimationController* c = controller.target;
    const int p = c ? c->findParameter(name) : -1;
    if (p < 0) {
        log::warning("Animator on '" + gameObject().path() + "': no parameter '" + std::string(name) + "'");
        return false;
    }
    // Being const, this cannot rebind through setUp, and params_ still holds the old controller's
    // values, possibly fewer than p needs.
    if (c != bound_) return c->parameters[static_cast<size_t>(p)].defaultValue;
    return params_[static_cast<size_t>(p)] != 0;
}

std::string_view Animator::currentState() const {
    // After a controller swap state_ still indexes the old controller until setUp runs, so no
    // state is reported in between.
    if (!bound_ || state_ < 0 || bound_ != controller.target) return {};
    return bound_->states[static_cast<size_t>(state_)].name;
}

bool Animator::isPlaying() const { return bound_ && bound_ == controller.target && state_ >= 0 && !finished_; }

// Starts a state from t = 0, even if it is already current. All the bookkeeping is set before
// tracks and events run, because those may read the state or call play() and land here again. With
// a limit of 8, the ninth nested entry is refused and leaves the state as it was.
void Animator::enter(int state) {
    if (entering_ >= kMaxNestedEntries) {
        log::error("Animator on '" + gameObject().path() + "': states of '" + bound_->name +
                   "' keep entering each other at t = 0; stopped");
        return;
    }
    ++entering_;
    state_ = state;
    time_ = 0;
    finished_ = false;
    enteredFrame_ = scene().engine().clock().frame;
    // The new number makes every outer track or event loop fail its stillRunning check, while this
    // entry keeps its own copy to notice a further one.
    const uint64_t serial = ++serial_;
    // One fresh slot per track, which writeTrack indexes. It also resets the warned flags, so a
    // missing target is logged again on each entry.
    targets_.assign(bound_->states[static_cast<size_t>(state)].tracks.size(), TrackTarget{});
    writeTracks(0);
    // Inclusive, so events at exactly t = 0 fire here; the next advance starts just after 0 and
    // does not repeat them.
    if (stillRunning(serial)) fireEvents(0, 0, true);
    --entering_;
}

void Animator::onFrame() {
    const AnimationController* c = setUp();
    if (!c) return;
    if (state_ < 0) {
        // The controller was set after the animator was switched on.
        enter(c->defaultState);
        return;
    }
    // A state entered during this frame (by play() or on enabling) starts counting on the next one, so
    // the result does not depend on whether play() ran before or after this call.
    const Clock& clock = scene().engine().clock();
    if (enteredFrame_ == clock.frame) return;

    // Transitions are checked even after a state has finished, so a held end state can still be
    // left. Taking one uses up the frame.
    for (const auto& t : c->transitions) {
        // An any-state transition is skipped when it leads to the current state; otherwise it
        // would restart that state every frame while its conditions hold. A transition that names
        // its from state may lead back to itself.
        if (t.from != state_ && !(t.from == Controller::kAnyState && t.to != state_)) continue;
        bool holds = true;
        for (const auto& cond : t.when) holds = holds && (params_[static_cast<size_t>(cond.parameter)] != 0) == cond.value;
        if (holds) {
            enter(t.to);
            return;
        }
    }
    const Controller::State& s = c->states[static_cast<size_t>(state_)];
    advance(s.realTime ? clock.unscaledDeltaTime : clock.deltaTime);
}

// Moves time on by dt and plays what lies between. A state's end counts as reached when the new
// time equals its length.
void Animator::advance(float dt) {
    if (finished_) return;
    const Controller::State& s = bound_->states[static_cast<size_t>(state_)];
    const uint64_t serial = serial_;
    const float from = time_;
    float to = from + dt;
    if (s.loop) {
        if (to < s.length) {
            time_ = to;
            writeTracks(to);
            if (stillRunning(serial)) fireEvents(from, to, false);
            return;
        }
        // Round the end: the rest of this lap's events, then the new lap from its start.
        if (!fireEvents(from, s.length, false)) return;
        // With length 1.0, time 0.9 and dt 0.3, events in (0.9, 1.0] have fired above; 1.2 wraps
        // to 0.2 and events from 0 to 0.2 inclusive follow. Looping states need a length above 0
        // for this remainder to exist.
        to = std::fmod(to, s.length);
        time_ = to;
        writeTracks(to);
        if (stillRunning(serial)) fireEvents(0, to, true);
        return;
    }
    if (to < s.length) {
        time_ = to;
        writeTracks(to);
        if (stillRunning(serial)) fireEvents(from, to, false);
        return;
    }
    time_ = s.length;
    writeTracks(s.length);
    // If an event has already entered another state, stopping here keeps next from overriding that
    // choice.
    if (!stillRunning(serial) || !fireEvents(from, s.length, false)) return;
    // The frame's time past the end is not carried into the next state: it starts at t = 0 like a play().
    if (s.next >= 0) enter(s.next);
    else finished_ = true;
}

void Animator::writeTracks(float t) {
    const Controller::State& s = bound_->states[static_cast<size_t>(state_)];
    const uint64_t serial = serial_;
    for (size_t i = 0; i < s.tracks.size(); ++i) {
        writeTrack(i, t);
        // An "active" track may have switched this animator off; what it wrote stays.
        if (!stillRunning(serial)) return;
    }
}

GameObject* Animator::resolve(const std::string& path) const {
    if (path.empty()) return &gameObject();
    return gameObject().find(path);
}

// Finds the object on first use and keeps it for later frames. While it is missing the lookup is
// retried on each write, so an object that appears later is picked up.
void Animator::writeTrack(size_t index, float t) {
    const Controller::Track& track = bound_->states[static_cast<size_t>(state_)].tracks[index];
    TrackTarget& target = targets_[index];
    GameObject* object = target.object.get();
    if (!object) {
        object = resolve(track.target);
        target.object = object;
        if (!object) {
            if (!target.warned)
                log::warning("Animator on '" + gameObject().path() + "': state '" + std::string(currentState()) +
                             "' track " + describeTrack(track) + ": no such object");
            target.warned = true;
            return;
        }
    }
    // sampleTrack fills just keyWidth values, so each case below may read no more than its
    // property holds: 3, 4 or 1.
    float v[4];
    sampleTrack(track, t, v);
    switch (track.property) {
        case Controller::Property::LocalPosition: object->transform().setLocalPosition({v[0], v[1], v[2]}); break;
        case Controller::Property::LocalScale: object->transform().setLocalScale({v[0], v[1], v[2]}); break;
        case Controller::Property::Active:
            // Compared first, so a held value does not call setActive again every frame.
            if (object->activeSelf() != (v[0] != 0)) object->setActive(v[0] != 0);
            break;
        case Controller::Property::Color:
        case Controller::Property::Alpha: {
            Image* image = object->getComponent<Image>();
            Text* text = object->getComponent<Text>();
            if (!image && !text) {
                if (!target.warned)
                    log::warning("Animator on '" + gameObject().path() + "': track " + describeTrack(track) +
                                 ": the object has no Image or Text");
                target.warned = true;
                break;
            }
            // An object with both an Image and a Text gets the same colour on both; an alpha track
            // leaves red, green and blue alone.
            for (Color* c : {image ? &image->color : nullptr, text ? &text->color : nullptr}) {
                if (!c) continue;
                if (track.property == Controller::Property::Alpha) c->a = v[0];
                else *c = {v[0], v[1], v[2], v[3]};
            }
            break;
        }
        case Controller::Property::Field: {
            Component* component = object->getComponent(*track.componentType);
            const bool written =
                component && setField(*component, track.field, track.stepped ? OpArg(v[0] != 0) : OpArg(v[0]));
            if (!written && !target.warned)
                log::warning("Animator on '" + gameObject().path() + "': track " + describeTrack(track) +
                             (component ? ": no such bool or number field" : ": the object has no such component"));
            if (!written) target.warned = true;
            break;
        }
    }
}

// The range is open at from, so consecutive frames share no event: 0.5 to 0.6 skips one at 0.5,
// fired by the previous step, and fires one at 0.6.
bool Animator::fireEvents(float from, float to, bool inclusive) {
    const uint64_t serial = serial_;
    const Controller::State& s = bound_->states[static_cast<size_t>(state_)];
    for (const auto& e : s.events) {
        // Stopping at the first later event relies on the list being sorted by time.
        if (e.t > to) break;
        if (e.t < from || (e.t == from && !inclusive)) continue;
        fire(e);
        if (!stillRunning(serial)) return false;
    }
    return true;
}

void Animator::fire(const AnimationController::Event& e) {
    // Composed before the event acts, so a warning still names the state that fired it even if the
    // call changes state.
    const std::string where = "Animator on '" + gameObject().path() + "': state '" +
                              std::string(currentState()) + "' event at " + std::to_string(e.t) + " s: ";
    GameObject* object = resolve(e.target);
    if (!object) {
        log::warning(where + "no object '" + e.target + "'");
        return;
    }
    if (e.kind == Controller::EventKind::SetActive) {
        // A SetActive event must carry a bool, as std::get throws for any other type held.
        object->setActive(std::get<bool>(e.value));
        return;
    }
    Component* component = object->getComponent(*e.componentType);
    if (!component) {
        log::warning(where + "'" + e.target + "' has no " + std::string(e.componentType->name));
        return;
    }
    if (e.kind == Controller::EventKind::Call) {
        if (!invokeOperation(*component, e.member, e.value))
            log::warning(where + std::string(e.componentType->name) + " has no operation '" + e.member +
                         "' taking that argument");
    } else if (!setField(*component, e.member, e.value)) {
        log::warning(where + std::string(e.componentType->name) + " has no bool or number field '" + e.member +
                     "' for that value");
    }
}

TA_REGISTER_COMPONENT(Animator);

}  // namespace engine
