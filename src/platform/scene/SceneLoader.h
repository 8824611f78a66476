// Builds scenes and template instances from JSON scene data, checking everything on the way: an unknown
// component type, field or reference, or a value of the wrong type, stops the load with one line that
// names the file, the object path and the field.
// Called by the Engine (scene loads) and by Scene::instantiate (templates); --validate runs it on all data.
#pragma once

#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class AssetLibrary;
class Scene;
class GameObject;
struct ObjectTemplate;

// Reads the scene file into the (empty) scene and activates it. False with a one-line error otherwise;
// the scene may then hold a partial tree and should be discarded.
bool loadSceneFile(Scene& scene, const std::string& path, AssetLibrary& assets, std::string& error);

// Parses and checks a template file (field names and literal types; references inside the template are
// checked against its own tree when it is first loaded).
std::unique_ptr<ObjectTemplate> loadTemplateFile(const std::string& path, std::string_view name, AssetLibrary& assets,
                                                 std::string& error);

// Builds an instance of a template under parent (nullptr: at the root) without activating it.
GameObject* buildTemplate(Scene& scene, const ObjectTemplate& tpl, GameObject* parent, Vec3 position, Quat rotation);
const std::string& templateName(const ObjectTemplate& tpl);

// Loads every scene of the build, every template and animation, into a throwaway engine state.
// Returns the error lines (empty: all good).
std::vector<std::string> validateAssets(const std::string& assetsDir);

}  // namespace engine
