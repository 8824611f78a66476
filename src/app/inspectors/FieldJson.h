// Writes the fields a component lists in describe() as JSON values: 32-bit floats as the shortest
// decimal that reads back to the same float, arrays as arrays, references as the target's object path
// or null. The watches and the debug overlay use it.
// Stateless; game thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Component;
}

namespace app {

// Calls out(name, json) for every field of the component, in the order describe() lists them.
void forEachFieldJson(engine::Component& component, const std::function<void(const char* name, const std::string& json)>& out);

}  // namespace app
