// The stored form of an object template: its parsed JSON tree, where it came from, and the prepared
// form instances are built from.
// Internal to the scene loader and the asset library (it shows the JSON library's type); nothing else
// includes it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Fields.h"

namespace engine {

struct ComponentType;

// A reference from inside an instance to one of its own objects: the object by creation order in the
// instance and one of its components by position on it (-1: the object itself). node -1: no object.
struct LocalTarget {
    int32_t node = -1;
    int32_t component = -1;
};

struct PreparedBinding {
    LocalTarget target;
    std::string operation;
    OpArg arg;
};

// One field value as the template's JSON gave it, already read and checked.
struct PreparedField {
    const char* name;  // the describe() literal it was read for
    std::variant<bool, int32_t, uint8_t, float, std::string, Vec2, Vec3, Color, TemplateRef, MaterialRef, AnimationRef,
                 std::vector<int32_t>, std::vector<uint8_t>, std::vector<float>, std::vector<std::string>,
                 std::vector<Vec3>, std::vector<Color>, std::vector<TemplateRef>, std::vector<MaterialRef>,
                 std::vector<PreparedBinding>, LocalTarget, std::vector<LocalTarget>>
        value;
};

// What building the template from its JSON does to a scene, step by step in the same order, recorded
// when the template is checked: an instance replays it without reading JSON or looking anything up by
// name, and comes out exactly as a build from the JSON would.
struct PreparedStep {
    enum Kind : uint8_t { Create, Rename, Tag, Deactivate, Position, Rotation, Scale, AddComponent, Enable, Fields };
    Kind kind;
    int32_t index = -1;   // the object (by creation order) or, for Enable and Fields, the component (by addition order)
    int32_t parent = -1;  // Create: the parent object, -1 for the instance's own parent
    std::string text;     // Create, Rename, Tag
    Vec3 vector{};        // Position, Scale
    Quat rotation{};      // Rotation
    const ComponentType* type = nullptr;  // AddComponent
    bool enabled = true;                  // Enable
    std::vector<PreparedField> fields;    // Fields
};

struct PreparedTemplate {
    std::vector<PreparedStep> steps;
    size_t objects = 0;
    size_t components = 0;
};

struct ObjectTemplate {
    std::string name;
    std::string file;
    nlohmann::json root;
    // Set once the template has been checked; templates are never reloaded, so it cannot go stale.
    std::unique_ptr<PreparedTemplate> prepared;
};

}  // namespace engine
