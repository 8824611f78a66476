// Every shipped data file, broken on purpose in a sample of ways (a required key removed, a value of
// the wrong type, a reference to nothing, an unknown field, a cut file), goes through the real loader
// on a copy of the assets: each must stop with error lines that name the file and, where the break
// is inside an object, the object and the field; none may crash or load as if nothing were wrong.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program/Settings.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneLoader.h"
#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr size_t kMutationsPerFile = 20;

enum class Kind { RemoveRequired, WrongType, UnknownReference, UnknownField, Cut };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::RemoveRequired: return "remove";
        case Kind::WrongType: return "wrong type";
        case Kind::UnknownReference: return "unknown reference";
        case Kind::UnknownField: return "unknown field";
        case Kind::Cut: return "cut";
    }
    return "?";
}

// One broken copy of one file, and the words its error line must carry.
struct Mutation {
    Kind kind;
    std::string what;                // for the failure message
    std::string text;                // the whole broken file
    std::vector<std::string> names;  // besides the file name: object path, field
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// A value of another JSON type than the one given, which no field of that type accepts.
Json wrongTypeFor(const Json& v) {
    if (v.is_boolean()) return "not a switch";
    if (v.is_number()) return "not a number";
    if (v.is_string()) return Json::array({Json::array({1})});
    if (v.is_array()) return "not a list";
    return 12345;
}

bool isReference(const Json& v) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    return s.rfind("@", 0) == 0 || s.rfind("template:", 0) == 0 || s.rfind("material:", 0) == 0 ||
           s.rfind("animation:", 0) == 0;
}

std::string brokenReference(const std::string& s) {
    if (s.rfind("@", 0) == 0) return s == "@" ? "@NoSuchChild" : s + "/NoSuchChild";
    const size_t colon = s.find(':');
    return s.substr(0, colon + 1) + "noSuchAsset";
}

// Every way to break a scene or template: walks the object tree keeping each object's path.
void objectMutations(const Json& root, const std::function<Json&(Json&)>& reach, const std::string& path,
                     std::vector<Mutation>& out) {
    const Json& object = reach(const_cast<Json&>(root));
    const auto emit = [&](Kind kind, std::string what, std::vector<std::string> names,
                          const std::function<void(Json&)>& change) {
        Json copy = root;
        change(reach(copy));
        out.push_back({kind, std::move(what), copy.dump(2), std::move(names)});
    };
    if (object.contains("name") && !object.contains("template"))
        emit(Kind::RemoveRequired, "'name' of " + path, {"name"}, [](Json& o) { o.erase("name"); });
    if (object.contains("components")) {
        for (size_t c = 0; c < object["components"].size(); ++c) {
            const Json& component = object["components"][c];
            const std::string type = component.value("type", "");
            emit(Kind::RemoveRequired, "'type' of a component of " + path, {"type"},
                 [c](Json& o) { o["components"][c].erase("type"); });
            emit(Kind::UnknownField, "field NoSuchField of " + type + " on " + path, {path, "NoSuchField"},
                 [c](Json& o) { o["components"][c]["fields"]["NoSuchField"] = 1; });
            if (!component.contains("fields")) continue;
            for (const auto& [field, value] : component["fields"].items()) {
                if (isComment(field) || value.is_null() || value.is_object()) continue;
                const std::string key = field;
                emit(Kind::WrongType, "field " + key + " of " + type + " on " + path, {path, key},
                     [c, key](Json& o) {
                         Json& v = o["components"][c]["fields"][key];
                         v = wrongTypeFor(v);
                     });
                if (isReference(value))
                    emit(Kind::UnknownReference, "reference " + key + " of " + type + " on " + path, {path, key},
                         [c, key](Json& o) {
                             Json& v = o["components"][c]["fields"][key];
                             v = brokenReference(v.get<std::string>());
                         });
            }
        }
    }
    if (object.contains("children")) {
        for (size_t i = 0; i < object["children"].size(); ++i) {
            const Json& child = object["children"][i];
            const std::string name = child.value("name", "?");
            objectMutations(root, [reach, i](Json& r) -> Json& { return reach(r)["children"][i]; },
                            path + "/" + name, out);
        }
    }
}

// Animations, materials and settings have no objects: every scalar or list under a named entry can
// take the wrong type, and the line must name the entry's key.
// Settings are sections of scalars whose readers decide the type (a text where a number is wanted
// reads as the fallback); what the loader itself must refuse there is anything but a scalar.
void valueMutations(const Json& root, Json::json_pointer at, std::vector<Mutation>& out, bool scalarsOnly) {
    const Json& node = root[at];
    if (!node.is_object()) return;
    for (const auto& [key, value] : node.items()) {
        if (isComment(key)) continue;
        const Json::json_pointer child = at / key;
        if (value.is_object()) {
            valueMutations(root, child, out, scalarsOnly);
            continue;
        }
        Json copy = root;
        copy[child] = scalarsOnly ? Json::array({1, 2}) : wrongTypeFor(value);
        // The entry holding the value (a state, a material, a section) is the object the line names.
        std::vector<std::string> names{key};
        if (!at.empty()) names.insert(names.begin(), at.back());
        out.push_back({Kind::WrongType, "value " + child.to_string(), copy.dump(2), names});
    }
}

void cutMutations(const std::string& text, std::vector<Mutation>& out) {
    for (int part = 1; part <= 4; ++part) {
        const size_t at = text.size() * static_cast<size_t>(part) / 5;
        out.push_back({Kind::Cut, "cut at byte " + std::to_string(at), text.substr(0, at), {}});
    }
}

// A deterministic sample: a few of every kind, then the rest from a shuffle seeded by the file name.
std::vector<Mutation> sample(std::vector<Mutation> all, const std::string& file) {
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(file)));
    std::shuffle(all.begin(), all.end(), rng);
    std::stable_sort(all.begin(), all.end(), [](const Mutation& a, const Mutation& b) { return a.kind < b.kind; });
    std::vector<Mutation> picked;
    std::vector<bool> taken(all.size(), false);
    // Round-robin over the kinds until the sample is full.
    for (size_t round = 0; picked.size() < kMutationsPerFile; ++round) {
        bool any = false;
        for (Kind k : {Kind::RemoveRequired, Kind::WrongType, Kind::UnknownReference, Kind::UnknownField, Kind::Cut}) {
            size_t seen = 0;
            for (size_t i = 0; i < all.size() && picked.size() < kMutationsPerFile; ++i) {
                if (all[i].kind != k) continue;
                if (seen++ == round) {
                    picked.push_back(all[i]);
                    taken[i] = true;
                    any = true;
                    break;
                }
            }
        }
        if (!any) break;
    }
    return picked;
}

enum class FileKind { Scene, Template, Animation, Materials, Settings };

struct DataFile {
    FileKind kind;
    std::string relative;  // inside assets/
};

// The shipped assets, or the folder TA_ASSETS names (CTest sets it to the same place).
fs::path shippedAssets() {
    if (const char* env = std::getenv("TA_ASSETS"); env && *env) return env;
    return fs::path(TA_SOURCE_DIR) / "assets";
}

std::vector<DataFile> shippedFiles() {
    const fs::path assets = shippedAssets();
    std::vector<DataFile> files;
    const auto add = [&](FileKind kind, const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(assets / folder))
            if (e.path().extension() == ".json" && e.path().filename() != "build.json")
                names.push_back(folder + "/" + e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) files.push_back({kind, n});
    };
    add(FileKind::Scene, "scenes");
    add(FileKind::Template, "templates");
    add(FileKind::Animation, "animations");
    files.push_back({FileKind::Materials, "materials.json"});
    files.push_back({FileKind::Settings, "settings.json"});
    return files;
}

std::vector<Mutation> mutationsOf(const DataFile& file, const std::string& text) {
    std::vector<Mutation> all;
    cutMutations(text, all);
    const Json root = Json::parse(text);
    switch (file.kind) {
        case FileKind::Scene:
            for (size_t i = 0; i < root["objects"].size(); ++i) {
                const std::string name = root["objects"][i].value("name", "?");
                objectMutations(root, [i](Json& r) -> Json& { return r["objects"][i]; }, name, all);
            }
            break;
        case FileKind::Template:
            objectMutations(root, [](Json& r) -> Json& { return r; }, root.value("name", "?"), all);
            break;
        case FileKind::Animation:
        case FileKind::Materials:
            valueMutations(root, Json::json_pointer(), all, false);
            break;
        case FileKind::Settings:
            valueMutations(root, Json::json_pointer(), all, true);
            // Settings are named as section.key.
            for (Mutation& m : all)
                if (m.names.size() == 2) m.names = {m.names[0] + "." + m.names[1]};
            break;
    }
    return sample(std::move(all), file.relative);
}

void PrintTo(const DataFile& f, std::ostream* os) { *os << f.relative; }

// The error lines the real loader gives for the copy of the assets in dir.
std::vector<std::string> loadErrors(const DataFile& file, const fs::path& dir) {
    if (file.kind == FileKind::Settings) {
        app::Settings settings;
        std::string error;
        if (app::loadSettings((dir / file.relative).string(), settings, error)) return {};
        return {error};
    }
    return engine::validateAssets(dir.string());
}

class BrokenData : public ::testing::TestWithParam<DataFile> {
protected:
    static void SetUpTestSuite() {
        engine::log::setConsoleEnabled(false);
        copy_ = fs::temp_directory_path() / ("ta_brokendata_" + std::to_string(getpid()));
        fs::remove_all(copy_);
        fs::copy(shippedAssets(), copy_, fs::copy_options::recursive);
    }
    static void TearDownTestSuite() {
        fs::remove_all(copy_);
        engine::log::setConsoleEnabled(true);
    }
    static fs::path copy_;
};
fs::path BrokenData::copy_;

TEST_P(BrokenData, EveryBreakStopsTheLoadWithALineNamingFileObjectAndField) {
    const DataFile& file = GetParam();
    const fs::path target = copy_ / file.relative;
    const std::string original = readFile(target);
    ASSERT_TRUE(loadErrors(file, copy_).empty()) << "the shipped data must load before it is broken";
    const std::vector<Mutation> mutations = mutationsOf(file, original);
    ASSERT_GE(mutations.size(), size_t{5}) << "too few ways found to break it";
    const std::string fileName = fs::path(file.relative).filename().string();
    for (const Mutation& m : mutations) {
        SCOPED_TRACE(std::string(kindName(m.kind)) + ": " + m.what);
        writeFile(target, m.text);
        const std::vector<std::string> errors = loadErrors(file, copy_);
        ASSERT_FALSE(errors.empty()) << "the broken file loaded";
        for (const std::string& line : errors) {
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            EXPECT_NE(line.find(fileName), std::string::npos) << "the line does not name the file: " << line;
        }
        // A scene that uses a broken template reports the template's line after its own: the part
        // from the last mention of the file on is the file's own account, and names the place.
        const std::string path = (copy_ / file.relative).string();
        const auto own = std::find_if(errors.begin(), errors.end(),
                                      [&](const std::string& line) { return line.find(path) != std::string::npos; });
        ASSERT_NE(own, errors.end()) << "no line gives the file's path: " << errors.front();
        const std::string account = own->substr(own->rfind(path));
        for (const std::string& name : m.names) {
            const bool named = account.find("'" + name + "'") != std::string::npos ||
                               (file.kind != FileKind::Scene && file.kind != FileKind::Template &&
                                account.find(" " + name + ":") != std::string::npos);
            EXPECT_TRUE(named) << "the line does not name " << name << ": " << account;
        }
    }
    writeFile(target, original);
}

INSTANTIATE_TEST_SUITE_P(Shipped, BrokenData, ::testing::ValuesIn(shippedFiles()), [](const auto& test) {
    std::string name = test.param.relative;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The program itself, on a copy of the assets with one file cut short: status 2, one line naming the
// file, for --validate and for a headless start alike, and never a signal.
TEST(BrokenDataProgram, ValidateAndStartExitWithStatusTwoAndOneLine) {
    const fs::path copy = fs::temp_directory_path() / ("ta_brokendata_run_" + std::to_string(getpid()));
    fs::remove_all(copy);
    fs::copy(shippedAssets(), copy, fs::copy_options::recursive);
    const auto run = [&](const std::string& args) {
        const testsupport::BinaryRun r = testsupport::runBinary(
            "--assets " + copy.string() + " " + args + " --data-dir " + (copy / "data").string(), testsupport::Streams::ErrOnly);
        return std::make_pair(r.status, r.out);
    };
    for (const char* relative : {"scenes/arena.json", "templates/cube.json", "materials.json", "settings.json"}) {
        SCOPED_TRACE(relative);
        const std::string original = readFile(copy / relative);
        writeFile(copy / relative, original.substr(0, original.size() / 2));
        for (const char* args : {"--validate", "--headless --seconds 1"}) {
            SCOPED_TRACE(args);
            const auto [status, out] = run(args);
            EXPECT_EQ(status, 2) << out;
            std::vector<std::string> lines;
            std::istringstream in(out);
            for (std::string line; std::getline(in, line);)
                if (line.find("[info]") == std::string::npos && line.find("[warning]") == std::string::npos)
                    lines.push_back(line);
            // A start stops at the first fault; --validate also reports every file that uses it.
            ASSERT_FALSE(lines.empty());
            if (std::string(args) != "--validate") {
                EXPECT_EQ(lines.size(), 1u) << out;
            }
            for (const std::string& line : lines)
                EXPECT_NE(line.find(fs::path(relative).filename().string()), std::string::npos) << out;
        }
        writeFile(copy / relative, original);
    }
    fs::remove_all(copy);
}

}  // namespace
