// The stored form of an object template: its parsed JSON tree and where it came from.
// Internal to the scene loader and the asset library (it shows the JSON library's type); nothing else
// includes it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace engine {

struct ObjectTemplate {
    std::string name;
    std::string file;
    nlohmann::json root;
};

}  // namespace engine
