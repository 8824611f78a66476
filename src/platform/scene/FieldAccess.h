// Reads, writes and calls the members of a component by name, through its describe() table. Animation
// tracks ("Image.fillAmount"), animation events and debug tools reach any listed field with no per-type code.
// Stateless free functions; anyone on the game thread may call them.
#pragma once

#include <optional>
#include <string_view>

#include "platform/scene/Fields.h"

namespace engine {

class Component;

// The kind of a named field, as far as these functions can reach it.
enum class FieldKind {
    Missing,  // no field of that name
    Bool,
    Int,      // int32_t, and uint8_t (written values are clamped to 0..255)
    Float,
    Other,    // a listed field of a kind these functions do not set (texts, vectors, references...)
};

// The component's enabled flag is reachable as the bool field "enabled" unless its type lists a field
// of that name itself, so animations can switch an effect on and off like any other bool.
FieldKind fieldKind(Component& component, std::string_view name);

// Writes a bool, int or float field. Numbers convert between int and float fields (rounded to nearest
// for ints); a bool only goes to a bool field. False (and nothing written) when the field is missing or
// of another kind.
bool setField(Component& component, std::string_view name, const OpArg& value);
bool setBoolField(Component& component, std::string_view name, bool value);
bool setIntField(Component& component, std::string_view name, int32_t value);
bool setFloatField(Component& component, std::string_view name, float value);

// The value of a bool, int or float field (uint8_t fields read as int); std::monostate otherwise.
OpArg getField(Component& component, std::string_view name);
std::optional<bool> getBoolField(Component& component, std::string_view name);
std::optional<int32_t> getIntField(Component& component, std::string_view name);
// Int fields read as float too.
std::optional<float> getFloatField(Component& component, std::string_view name);

// Whether the component lists an operation of that name, and with which argument kind.
std::optional<OpArgKind> operationKind(Component& component, std::string_view name);
// Calls a listed operation. The argument is converted to what the operation takes where that is
// lossless in meaning (int <-> float, none -> the kind's zero); false when there is no such operation or
// the argument cannot be converted (a text for a number, say).
bool invokeOperation(Component& component, std::string_view name, const OpArg& arg);

}  // namespace engine
