// Field watches (--watch): print one JSON line on the first frame and on every frame where a watched
// field of a live component changes, so a run can be followed value by value without a debugger.
// Selectors: "Type.field" (every live component of the type), "path/to/object#Type.field", "Type.*".
// The program adds a WatchSystem to the engine only when a watch is given, so watching costs nothing
// otherwise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"

namespace app {

struct WatchSelector {
    std::string objectPath;                 // "" = every live component of the type
    const engine::ComponentType* type = nullptr;
    std::string field;                      // "*" = every field
    std::vector<std::string> moreFields;    // after merging: further fields of the same path and type

    bool watches(std::string_view name) const;
};

// Parses one selector; false with a one-line error (unknown type or field, bad form).
bool parseWatchSelector(const std::string& text, WatchSelector& out, std::string& error);

// The selectors with repeats merged: one per object path and type, holding every field asked for
// ("*" when any asks for all), and none for an object path whose fields a selector of every live
// component of the type already watches. Order of first appearance is kept.
std::vector<WatchSelector> mergeWatchSelectors(const std::vector<WatchSelector>& selectors);

class WatchSystem : public engine::EngineSystem {
public:
    // Lines go to out (not owned; stderr by default).
    WatchSystem(std::vector<WatchSelector> selectors, std::FILE* out);

    void lateFrame(engine::Scene& scene) override;
    void sceneUnloading(engine::Scene& scene) override;

    int64_t linesWritten() const { return lines_; }

private:
    struct Seen {
        std::vector<std::string> values;  // in describe() order, "" = not watched
        int64_t frame = 0;
    };
    void sample(engine::Component& c, const WatchSelector& sel, const engine::Clock& clock);

    std::vector<WatchSelector> selectors_;
    std::FILE* out_;
    std::unordered_map<uint64_t, Seen> seen_;  // by component handle (index, generation)
    int64_t lines_ = 0;
};

}  // namespace app
