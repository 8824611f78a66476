// Animation controllers: the "animation:<name>" assets an Animator plays, read from
// assets/animations/<name>.json. A controller is bool parameters, states (timed clips of property tracks
// and events) and transitions between states; docs/animation.md describes the file format and timing.
// The AssetLibrary loads each file once through loadAnimationControllerFile; Animators read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Fields.h"

namespace engine {

struct ComponentType;

struct AnimationController {
    static constexpr int kAnyState = -1;  // Transition::from for transitions out of every state

    enum class Property : uint8_t {
        LocalPosition,  // Vec3 keys, interpolated
        LocalScale,     // Vec3 keys, interpolated
        Active,         // bool keys, stepped: the target object's active flag
        Color,          // Color keys, interpolated: the colour of the target's Image and Text
        Alpha,          // number keys, interpolated: only the alpha of that colour
        Field,          // "Type.field": a bool (stepped) or number (interpolated) field of a component
    };

    struct Key {
        float t = 0;                    // [s] from the start of the state
        float value[4] = {0, 0, 0, 0};  // as many as the property uses; bools are 0 or 1
    };

    struct Track {
        std::string target;  // object path relative to the animator's object; "" is the object itself
        Property property = Property::Alpha;
        const ComponentType* componentType = nullptr;  // Field tracks: the component on the target
        std::string field;                             // Field tracks: the field's name
        bool stepped = false;                          // bool keys: hold each value until the next key
        std::vector<Key> keys;                         // by time, at least one
    };

    enum class EventKind : uint8_t { SetActive, Call, Set };

    struct Event {
        float t = 0;  // [s] from the start of the state, within its length
        EventKind kind = EventKind::SetActive;
        std::string target;                            // object path relative to the animator's object
        const ComponentType* componentType = nullptr;  // Call and Set: the component on the target
        std::string member;                            // Call: the operation; Set: the field
        OpArg value;                                   // SetActive: bool; Call: the argument; Set: the value
    };

    struct State {
        std::string name;
        float length = 0;    // [s] >= 0; > 0 for looping states
        bool loop = false;
        bool realTime = false;  // advance by real time, so it runs while the game is paused
        int next = -1;          // state entered when a non-looping state ends; -1 stays at the end
        std::vector<Track> tracks;
        std::vector<Event> events;  // by time (file order among equal times)
    };

    struct Condition {
        int parameter = 0;
        bool value = true;
    };

    struct Transition {
        int from = kAnyState;
        int to = 0;
        std::vector<Condition> when;  // all must hold; none: always
    };

    struct Parameter {
        std::string name;
        bool defaultValue = false;
    };

    std::string name;
    std::vector<Parameter> parameters;
    std::vector<State> states;
    int defaultState = 0;
    std::vector<Transition> transitions;  // checked in file order; the first that holds is taken

    int findState(std::string_view stateName) const;      // -1 if none
    int findParameter(std::string_view paramName) const;  // -1 if none
};

// How many values a key of the property holds (3 for positions, 4 for colours, 1 otherwise).
int keyWidth(AnimationController::Property property);
// The track's value at time t (seconds from the start of the state) into out[0..keyWidth): before the
// first key the first value, after the last key the last value, linear in between; stepped tracks hold
// the value of the last key at or before t.
void sampleTrack(const AnimationController::Track& track, float t, float out[4]);

// Reads and checks a controller file. nullptr with a one-line error naming the file and the state,
// track, event or transition at fault; component types named in tracks and events must be registered.
std::unique_ptr<AnimationController> loadAnimationControllerFile(const std::string& path, std::string_view name,
                                                                 std::string& error);

}  // namespace engine
