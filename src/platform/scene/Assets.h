// The assets the scene data refers to: object templates, materials and animation controllers, loaded
// from the assets folder on first use and kept for the whole run, and the list of scenes by build index.
// Owned by the Engine; the scene loader resolves "template:", "material:" and "animation:" through it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

struct ObjectTemplate;  // opaque: a validated object tree, defined by the loader
struct AnimationController;

struct Material {
    std::string name;
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};  // added light; > 0 glows (and blooms on high quality)
    // How the surface is drawn beyond its colours: a face pattern (cubes) or a glow animation (rings),
    // numbered as the renderer's lit shader reads them; 0 is plain.
    int pattern = 0;
    float shine = 0.25f;  // strength of the sun's highlight, 0..1
};

class AssetLibrary {
public:
    // assetsDir holds scenes/ (with build.json), templates/, animations/ and materials.json.
    explicit AssetLibrary(std::string assetsDir);
    ~AssetLibrary();

    const std::string& directory() const { return dir_; }

    // Scenes by build index, from scenes/build.json.
    bool loadBuildList(std::string& error);
    int sceneCount() const { return static_cast<int>(sceneNames_.size()); }
    const std::string& sceneName(int index) const { return sceneNames_.at(static_cast<size_t>(index)); }
    int sceneIndex(std::string_view name) const;  // -1 if not in the build list
    std::string scenePath(int index) const;

    // Loaded and validated on first use; nullptr with error set when missing or broken.
    const ObjectTemplate* findTemplate(std::string_view name, std::string& error);
    const Material* findMaterial(std::string_view name, std::string& error);
    const AnimationController* findAnimation(std::string_view name, std::string& error);

    // Every file of the build, for --validate.
    std::vector<std::string> templateNames() const;
    std::vector<std::string> animationNames() const;

private:
    std::string dir_;
    std::vector<std::string> sceneNames_;
    bool materialsLoaded_ = false;
    std::map<std::string, std::unique_ptr<Material>, std::less<>> materials_;
    std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>> templates_;
    std::map<std::string, std::unique_ptr<AnimationController>, std::less<>> animations_;
    std::vector<std::string> loading_;  // templates being loaded, to catch a template that contains itself
};

}  // namespace engine
