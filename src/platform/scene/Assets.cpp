/*
 * Finds the game's JSON data under one folder and hands it out by name. Templates and animations
 * are read one file at a time when first asked for, materials all together from a single file. The
 * library keeps what it loaded and owns it; callers get plain pointers, or null with the reason in
 * `error`. Scene names come from the build list, where a name's position is its index.
 */
#include "platform/scene/Assets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/anim/AnimationController.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/SceneLoader.h"
#include "platform/file/TextFile.h"

namespace engine {

bool checkTemplate(ObjectTemplate& tpl, std::string& error);  // SceneLoader.cpp

namespace {
using json = nlohmann::json;

// `out` is assigned only after the whole text was parsed, so a failure leaves it as it was. Parse
// errors end here as a message with the path and do not travel on as exceptions.
bool readJson(const std::string& path, json& out, std::string& error) {
    std::string text;
    if (!readTextFile(path, text, error)) return false;
    try {
        out = json::parse(text);
        return true;
    } catch (const json::exception& e) {  // also a number too large for a double (out_of_range)
        error = path + ": not valid JSON (" + std::string(e.what()) + ")";
        return false;
    }
}

bool validName(std::string_view name) {
    // Asset names become file names: no separators, no way out of the folder.
    if (name.empty() || name.size() > 64) return false;
    // isalnum() is undefined for negative values, which a plain char can hold for bytes above 127;
    // the cast prevents that.
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

std::vector<std::string> jsonStems(const std::string& dir) { return listDataFiles(dir, ".json"); }
}  // namespace

AssetLibrary::AssetLibrary(std::string assetsDir) : dir_(std::move(assetsDir)) {}
AssetLibrary::~AssetLibrary() = default;

bool AssetLibrary::loadBuildList(std::string& error) {
    std::string path = dir_ + "/scenes/build.json";
    json doc;
    if (!readJson(path, doc, error)) return false;
    // contains() is asked before [], which would add a missing key to the document.
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = path + ": expected {\"scenes\": [names by build index]}";
        return false;
    }
    // The old list is dropped only once the document is known to have the right shape.
    sceneNames_.clear();
    for (const json& n : doc["scenes"]) {
        if (!n.is_string() || !validName(n.get<std::string>())) {
            error = path + ": scene names are texts of letters, digits, '_' and '-'";
            return false;
        }
        sceneNames_.push_back(n.get<std::string>());
    }
    return true;
}

// With a name listed twice the first index wins; -1 means the name is not in the list.
int AssetLibrary::sceneIndex(std::string_view name) const {
    for (size_t i = 0; i < sceneNames_.size(); ++i)
        if (sceneNames_[i] == name) return static_cast<int>(i);
    return -1;
}

std::string AssetLibrary::scenePath(int index) const { return dir_ + "/scenes/" + sceneName(index) + ".json"; }

// Goes from the cache to the file: a known name costs one lookup, a new one is validated, loaded,
// stored and then checked. The name is validated before it becomes part of a path.
const ObjectTemplate* AssetLibrary::findTemplate(std::string_view name, std::string& error) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    if (!validName(name)) {
        error = "template name '" + std::string(name) + "' is not a valid name";
        return nullptr;
    }
    if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
        error = "template '" + std::string(name) + "' contains itself";
        return nullptr;
    }
    std::string path = dir_ + "/templates/" + std::string(name) + ".json";
    if (!dataFileExists(path)) {
        error = "no template '" + std::string(name) + "' (" + path + ")";
        return nullptr;
    }
    auto tpl = loadTemplateFile(path, name, *this, error);
    if (!tpl) return nullptr;
    // Stored before the check, so that a template may name itself in a field (a cube that drops cubes).
    ObjectTemplate* raw = tpl.get();
    // Moving the unique_ptr hands over ownership but not the object, so `raw` stays good for the
    // check and as the result.
    templates_.emplace(std::string(name), std::move(tpl));
    loading_.push_back(std::string(name));
    bool ok = checkTemplate(*raw, error);
    loading_.pop_back();
    if (!ok) {
        // A template that fails the check must not stay in the cache, or the next lookup would
        // return it as good. Erasing also destroys it, so `raw` is dead from here.
        templates_.erase(templates_.find(name));
        return nullptr;
    }
    return raw;
}

// The first call reads the whole file; later ones only search the map.
const Material* AssetLibrary::findMaterial(std::string_view name, std::string& error) {
    if (!materialsLoaded_) {
        materialsLoaded_ = true;
        std::string path = dir_ + "/materials.json";
        json doc;
        if (!readJson(path, doc, error)) return nullptr;
        if (!doc.is_object()) {
            error = path + ": expected {\"name\": {\"color\": [r,g,b,a], \"emission\": [r,g,b,a]}, ...}";
            return nullptr;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // JSON has no comments, so keys that begin with "//" serve as notes and are skipped.
            if (it.key().rfind("//", 0) == 0) continue;
            auto m = std::make_unique<Material>();
            m->name = it.key();
            // A missing colour is fine and keeps the material's default; false means present but
            // malformed. Three numbers get an alpha of 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1).
            auto readColor = [&](const char* key, Color& c) {
                if (!it->contains(key)) return true;
                const json& v = (*it)[key];
                if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
                for (const json& x : v)
                    if (!x.is_number()) return false;
                c = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
                return true;
            };
            // The field at fault goes into the line, so a broken entry is found without a diff.
            std::string field;
            // Once `ok` is false the later tests are skipped, so `field` names the first fault. It
            // stays empty when the entry is not an object at all, and the message then names no
            // field.
            bool ok = it->is_object();
            if (ok && !readColor("color", m->color)) ok = false, field = "color";
            if (ok && !readColor("emission", m->emission)) ok = false, field = "emission";
            if (ok && it->contains("pattern")) {
                const json& v = (*it)["pattern"];
                // Must be written as an integer: 5 passes, 5.0 is a float to the parser and is
                // refused.
                if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 63) m->pattern = v.get<int>();
                else ok = false, field = "pattern";
            }
            if (ok && it->contains("shine")) {
                const json& v = (*it)["shine"];
                if (v.is_number() && v.get<float>() >= 0 && v.get<float>() <= 1) m->shine = v.get<float>();
                else ok = false, field = "shine";
            }
            // Unknown keys are errors, so a slip like "colour" is reported and does not quietly
            // leave the default in place.
            for (auto f = it->begin(); ok && f != it->end(); ++f)
                if (f.key() != "color" && f.key() != "emission" && f.key() != "pattern" && f.key() != "shine")
                    ok = false, field = f.key();
            if (!ok) {
                error = path + ": material '" + it.key() + "': " + (field.empty() ? "" : "field '" + field + "': ") +
                        "expected {\"color\": [r,g,b,a], \"emission\": [r,g,b,a], \"pattern\": 0..63, \"shine\": 0..1}";
                // One bad entry discards the materials read before it too, and clearing the flag
                // makes the next call read the file again.
                materials_.clear();
                materialsLoaded_ = false;
                return nullptr;
            }
            materials_.emplace(it.key(), std::move(m));
        }
    }
    if (auto it = materials_.find(name); it != materials_.end()) return it->second.get();
    error = "no material '" + std::string(name) + "' in " + dir_ + "/materials.json";
    return nullptr;
}

// Like findTemplate(), but with no check after loading, so the animation is stored only when it is
// complete. A failed load stores nothing, and the next call tries the file again.
const AnimationController* AssetLibrary::findAnimation(std::string_view name, std::string& error) {
    if (auto it = animations_.find(name); it != animations_.end()) return it->second.get();
    if (!validName(name)) {
        error = "animation name '" + std::string(name) + "' is not a valid name";
        return nullptr;
    }
    std::string path = dir_ + "/animations/" + std::string(name) + ".json";
    if (!dataFileExists(path)) {
        error = "no animation '" + std::string(name) + "' (" + path + ")";
        return nullptr;
    }
    auto a = loadAnimationControllerFile(path, name, error);
    if (!a) return nullptr;
    const AnimationController* raw = a.get();
    animations_.emplace(std::string(name), std::move(a));
    return raw;
}

// Both lists come from the folder, not from the cache, so they include files that were not loaded
// yet.
std::vector<std::string> AssetLibrary::templateNames() const { return jsonStems(dir_ + "/templates"); }
std::vector<std::string> AssetLibrary::animationNames() const { return jsonStems(dir_ + "/animations"); }

}  // namespace engine
