/*
 * Turns watch texts into selectors and prints a JSON line whenever a watched field's JSON text
 * differs from the one last printed. parseWatchSelector checks type and field up front,
 * mergeWatchSelectors removes repeats, and WatchSystem samples the matching components in each
 * lateFrame. The last printed texts live in seen_, keyed by component handle, so selectors that
 * reach the same component share one history.
 */
#include "app/inspectors/Watch.h"

#include <algorithm>
#include <memory>

#include "app/inspectors/FieldJson.h"
#include "app/program/JsonLine.h"
#include "platform/scene/GameObject.h"

namespace app {

bool parseWatchSelector(const std::string& text, WatchSelector& out, std::string& error) {
    std::string rest = text;
    WatchSelector sel;
    // The path is cut off at the first '#' before the dot is sought, so dots in an object path do
    // no harm: "Wall.01#Door.open" gives path "Wall.01", type "Door" and field "open".
    if (size_t hash = rest.find('#'); hash != std::string::npos) {
        sel.objectPath = rest.substr(0, hash);
        rest = rest.substr(hash + 1);
        // An empty path means every live component, so "#Door.open" is refused here; otherwise it
        // would quietly widen to the whole type.
        if (sel.objectPath.empty()) {
            error = "--watch '" + text + "': empty object path before '#'";
            return false;
        }
    }
    size_t dot = rest.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
        error = "--watch '" + text + "': expected Type.field, path#Type.field or Type.*";
        return false;
    }
    std::string typeName = rest.substr(0, dot);
    sel.field = rest.substr(dot + 1);
    sel.type = engine::registry::find(typeName);
    if (!sel.type) {
        error = "--watch '" + text + "': no component type '" + typeName + "'";
        return false;
    }
    if (sel.field != "*") {
        // Ask a fresh instance for its field names; the type's defaults are enough to know them.
        std::unique_ptr<engine::Component> probe(sel.type->create());
        bool found = false;
        forEachFieldJson(*probe, [&](const char* name, const std::string&) { found |= sel.field == name; });
        if (!found) {
            error = "--watch '" + text + "': " + typeName + " has no field '" + sel.field + "'";
            return false;
        }
    }
    // Written only on success; after a failure the caller's selector is as it was.
    out = std::move(sel);
    return true;
}

bool WatchSelector::watches(std::string_view name) const {
    return field == "*" || field == name || std::find(moreFields.begin(), moreFields.end(), name) != moreFields.end();
}

std::vector<WatchSelector> mergeWatchSelectors(const std::vector<WatchSelector>& selectors) {
    std::vector<WatchSelector> merged;
    for (const WatchSelector& sel : selectors) {
        // Selectors belong together when both type and path match; an empty path matches only
        // another empty path.
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const WatchSelector& m) { return m.type == sel.type && m.objectPath == sel.objectPath; });
        if (same == merged.end()) {
            merged.push_back(sel);
            merged.back().moreFields.clear();
            continue;
        }
        if (same->watches(sel.field)) continue;
        // "*" takes over the whole entry, so it sits in field and the separate names are dropped.
        if (sel.field == "*") {
            same->field = "*";
            same->moreFields.clear();
        } else {
            same->moreFields.push_back(sel.field);
        }
    }
    // A path's watch adds nothing that the type's watch of every live component does not print already.
    auto covered = [&merged](const WatchSelector& m) {
        if (m.objectPath.empty()) return false;
        auto everywhere = std::find_if(merged.begin(), merged.end(),
                                       [&](const WatchSelector& o) { return o.type == m.type && o.objectPath.empty(); });
        // A path's "*" is covered only by a type-wide "*". Fields a and b on a path are covered
        // when the type-wide selector has both; if it has only a, the path's selector stays whole.
        return everywhere != merged.end() && everywhere->watches(m.field) &&
               std::all_of(m.moreFields.begin(), m.moreFields.end(), [&](const std::string& f) { return everywhere->watches(f); });
    };
    // Copied to a second list because covered searches merged while the loop runs; erasing from
    // merged would change what it finds.
    std::vector<WatchSelector> kept;
    for (const WatchSelector& m : merged)
        if (!covered(m)) kept.push_back(m);
    return kept;
}

WatchSystem::WatchSystem(std::vector<WatchSelector> selectors, std::FILE* out)
    : selectors_(std::move(selectors)), out_(out ? out : stderr) {}

void WatchSystem::sample(engine::Component& c, const WatchSelector& sel, const engine::Clock& clock) {
    // The generation tells apart components that use the same slot in turn: index 3, generation 2
    // gives 0x0000000300000002.
    uint64_t key = (static_cast<uint64_t>(c.handleIndex()) << 32) | c.handleGeneration();
    Seen& seen = seen_[key];
    // Marked even when nothing is printed, since lateFrame drops every entry that does not carry
    // the current frame number.
    seen.frame = clock.frame;
    size_t i = 0;
    forEachFieldJson(c, [&](const char* name, const std::string& json) {
        // Advanced for unwatched fields too, so a slot always means the same field, whichever
        // selector is sampling.
        size_t index = i++;
        if (!sel.watches(name)) return;
        if (seen.values.size() <= index) seen.values.resize(index + 1);
        // An empty slot has never been printed, so the first sample always writes a line. A field
        // watched by two overlapping selectors prints once, as the second finds the text just
        // stored.
        if (!seen.values[index].empty() && seen.values[index] == json) return;
        seen.values[index] = json;
        JsonLine line;
        line.add("frame", clock.frame)
            .add("game", clock.gameTime)
            .add("real", clock.realTime)
            .add("object", c.gameObject().path())
            .add("field", std::string(c.type().name) + "." + name)
            .raw("value", json);
        std::fputs(line.str().c_str(), out_);
        std::fputc('\n', out_);
        ++lines_;
    });
}

// A path selector samples one component of its object, a type-wide one every matching component. A
// component not sampled this frame loses its history, so its fields print afresh if it is found
// again.
void WatchSystem::lateFrame(engine::Scene& scene) {
    const engine::Clock& clock = scene.engine().clock();
    for (const WatchSelector& sel : selectors_) {
        if (!sel.objectPath.empty()) {
            engine::GameObject* o = scene.find(sel.objectPath);
            if (!o || o->isDestroyed()) continue;
            if (engine::Component* c = o->getComponent(*sel.type)) sample(*c, sel, clock);
            continue;
        }
        for (const auto& o : scene.objects()) {
            if (o->isDestroyed()) continue;
            for (engine::Component* c : o->components())
                if (sel.type->isInstance(c)) sample(*c, sel, clock);
        }
    }
    // Forget components that are gone, so a slot's next owner starts fresh.
    std::erase_if(seen_, [&](const auto& kv) { return kv.second.frame != clock.frame; });
    std::fflush(out_);
}

// The next scene starts with no history, so its first frame prints every watched field.
void WatchSystem::sceneUnloading(engine::Scene&) { seen_.clear(); }

}  // namespace app
