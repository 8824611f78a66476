// The Android project agrees with the build: the CMake version the Gradle build asks for is the one
// CMakeLists.txt needs, the store's API level, an NDK with 16 KB pages and the linker flag for them,
// the version taken from one place, the activity's native call present in the game, the icon drawn,
// every library and font the game is built with listed in the notices the APK carries, and every library
// built for the phone by scripts/build-deps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kRoot = TA_SOURCE_DIR;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first capture of the pattern in the text, or "" (with a failure naming what was looked for).
std::string capture(const std::string& text, const std::string& pattern, const std::string& where) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) {
        ADD_FAILURE() << where << ": no " << pattern;
        return "";
    }
    return m[1].str();
}

std::vector<int> versionParts(const std::string& v) {
    std::vector<int> parts;
    std::stringstream s(v);
    std::string part;
    while (std::getline(s, part, '.')) parts.push_back(part.empty() ? 0 : std::stoi(part));
    while (parts.size() < 3) parts.push_back(0);
    return parts;
}

bool atLeast(const std::string& have, const std::string& want) { return versionParts(have) >= versionParts(want); }

// Every library CMakeLists.txt looks for, by the name it asks under (find_package, pkg_check_modules,
// find_library, find_path).
std::set<std::string> librariesTheGameFinds() {
    const std::string cmake = readAll(kRoot / "CMakeLists.txt");
    std::set<std::string> found;
    const std::regex finds(R"((?:find_package\((\w+)|pkg_check_modules\(\w+ [A-Z_ ]*?([\w.-]+)\)|find_library\(\w+ (\w+)|find_path\(\w+ (\w+)))");
    for (std::sregex_iterator it(cmake.begin(), cmake.end(), finds), end; it != end; ++it)
        for (int g = 1; g <= 4; ++g)
            if ((*it)[g].matched) found.insert((*it)[g].str());
    EXPECT_FALSE(found.empty());
    return found;
}

TEST(AndroidProject, GradleAsksForTheCMakeTheProjectNeeds) {
    const std::string gradle = readAll(kRoot / "android/app/build.gradle");
    const std::string gradleCMake = capture(gradle, R"(version\s+'(\d+\.\d+\.\d+)')", "app/build.gradle cmake");
    for (const char* file : {"CMakeLists.txt", "android/app/jni/CMakeLists.txt"}) {
        const std::string needed =
            capture(readAll(kRoot / file), R"(cmake_minimum_required\(VERSION (\d+\.\d+(?:\.\d+)?)\))", file);
        EXPECT_TRUE(atLeast(gradleCMake, needed)) << file << " needs CMake " << needed << ", Gradle gives " << gradleCMake;
    }
    // And the root project asks for no more than that: its minimum is the Gradle build's CMake.
    const std::string root = capture(readAll(kRoot / "CMakeLists.txt"), R"(cmake_minimum_required\(VERSION ([\d.]+)\))", "root");
    EXPECT_EQ(versionParts(root)[0], versionParts(gradleCMake)[0]);
    EXPECT_EQ(versionParts(root)[1], versionParts(gradleCMake)[1]);
    // Features of CMake 3.24 and later must not creep back in while the minimum is 3.22.
    const std::string cmake = readAll(kRoot / "CMakeLists.txt") + readAll(kRoot / "tests/CMakeLists.txt");
    EXPECT_EQ(cmake.find("$<LINK_LIBRARY:"), std::string::npos) << "LINK_LIBRARY needs CMake 3.24";
    EXPECT_EQ(cmake.find("$<LINK_GROUP:"), std::string::npos) << "LINK_GROUP needs CMake 3.24";
}

TEST(AndroidProject, TargetsTheStoresApiLevelWithAPluginAndNdkThatCan) {
    const std::string app = readAll(kRoot / "android/app/build.gradle");
    EXPECT_EQ(capture(app, R"(compileSdk\s+(\d+))", "compileSdk"), "35");
    EXPECT_EQ(capture(app, R"(targetSdk\s+(\d+))", "targetSdk"), "35");
    // NDK r28 and later link with 16 KB pages by default; the game's library asks for them anyway.
    const std::string ndk = capture(app, R"(ndkVersion\s+'([\d.]+)')", "ndkVersion");
    EXPECT_TRUE(atLeast(ndk, "28")) << "NDK " << ndk;
    const std::string plugin =
        capture(readAll(kRoot / "android/build.gradle"), R"(com\.android\.tools\.build:gradle:([\d.]+))", "plugin");
    EXPECT_TRUE(atLeast(plugin, "8.5.1")) << "Android Gradle plugin " << plugin << " cannot target 35";
    const std::string wrapper = capture(readAll(kRoot / "android/gradle/wrapper/gradle-wrapper.properties"),
                                        R"(gradle-([\d.]+)-bin\.zip)", "wrapper");
    // The Gradle each plugin line needs (8.5: 8.7, 8.6: 8.7, 8.7: 8.9).
    const std::string gradleNeeded = atLeast(plugin, "8.7") ? "8.9" : "8.7";
    EXPECT_TRUE(atLeast(wrapper, gradleNeeded)) << "plugin " << plugin << " needs Gradle " << gradleNeeded;
}

TEST(AndroidProject, TheGamesLibraryIsLinkedForSixteenKilobytePages) {
    const std::string cmake = readAll(kRoot / "CMakeLists.txt");
    EXPECT_NE(cmake.find("-Wl,-z,max-page-size=16384"), std::string::npos);
    // Uncompressed, aligned native libraries in the APK (not the legacy packaging that extracts them).
    EXPECT_NE(readAll(kRoot / "android/app/build.gradle").find("useLegacyPackaging false"), std::string::npos);
}

TEST(AndroidProject, TheVersionComesFromTheProjectLine) {
    const std::string app = readAll(kRoot / "android/app/build.gradle");
    EXPECT_NE(app.find("versionName gameVersion"), std::string::npos);
    EXPECT_NE(app.find("versionCode gameVersionCode"), std::string::npos);
    EXPECT_FALSE(std::regex_search(app, std::regex(R"(versionName\s+['"])"))) << "a second version written by hand";
    EXPECT_FALSE(capture(readAll(kRoot / "CMakeLists.txt"), R"(project\(torus-arena VERSION (\d+\.\d+\.\d+))", "project").empty());
    EXPECT_EQ(readAll(kRoot / "android/app/src/main/AndroidManifest.xml").find("package="), std::string::npos)
        << "the package name is the build's namespace";
}

TEST(AndroidProject, SigningIsReadFromAFileOutsideTheRepository) {
    const std::string props = readAll(kRoot / "android/gradle.properties");
    const std::string file = capture(props, R"(\nsigningProperties=(\S+))", "gradle.properties");
    EXPECT_EQ(file.rfind("~/", 0), 0u) << "the signing file " << file << " should live in the home folder";
    for (const char* secret : {"storePassword=", "keyPassword="})
        EXPECT_EQ(props.find(secret), std::string::npos);
}

TEST(AndroidProject, TheActivitysNativeCallAndIconExist) {
    const std::string manifest = readAll(kRoot / "android/app/src/main/AndroidManifest.xml");
    EXPECT_NE(manifest.find("android:name=\".GameActivity\""), std::string::npos);
    const std::string java = readAll(kRoot / "android/app/src/main/java/org/torusarena/game/GameActivity.java");
    const std::string method = capture(java, R"(static native void (\w+)\()", "GameActivity.java");
    // The native side's exported name, as JNI forms it from the class and method.
    const std::string symbol = "Java_org_torusarena_game_GameActivity_" + method;
    bool found = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot / "src/platform"))
        if (entry.is_regular_file() && readAll(entry.path()).find(symbol) != std::string::npos) found = true;
    EXPECT_TRUE(found) << "no " << symbol << " in src/platform";
    const std::string icon = capture(manifest, R"re(android:icon="@drawable/(\w+)")re", "manifest icon");
    EXPECT_TRUE(std::filesystem::exists(kRoot / "android/app/src/main/res/drawable" / (icon + ".xml")));
    EXPECT_TRUE(std::filesystem::exists(kRoot / "android/app/src/main/res/drawable-anydpi-v26" / (icon + ".xml")));
}

// Every library CMakeLists.txt finds, by the name it finds it under, with the name the notices give it.
TEST(AndroidProject, TheNoticesListEveryLibraryAndFont) {
    const std::string notices = readAll(kRoot / "THIRD_PARTY.md");
    EXPECT_TRUE(std::filesystem::exists(kRoot / "LICENSE"));
    const std::vector<std::pair<std::string, std::string>> known = {
        {"SDL2", "SDL2"},          {"SDL2_mixer", "SDL2_mixer"}, {"bullet", "Bullet"},  {"Recast", "Recast/Detour"},
        {"Detour", "Recast/Detour"}, {"DetourCrowd", "Recast/Detour"}, {"imgui", "Dear ImGui"},
        {"Freetype", "FreeType"},  {"SQLite3", "SQLite"},        {"CURL", "libcurl"},   {"spdlog", "spdlog"},
        {"nlohmann_json", "nlohmann-json"}, {"stb", "stb"},     {"fast_float", "fast_float"},
        {"PkgConfig", ""},         {"Threads", ""},              {"harfbuzz", "HarfBuzz"}, {"fribidi", "FriBidi"},
    };
    const std::set<std::string> found = librariesTheGameFinds();
    for (const std::string& name : found) {
        const auto row = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == name; });
        if (row == known.end()) {
            ADD_FAILURE() << "CMakeLists.txt finds " << name << ": add it to THIRD_PARTY.md and to this table";
            continue;
        }
        if (!row->second.empty()) {
            EXPECT_NE(notices.find(row->second), std::string::npos) << row->second << " missing from THIRD_PARTY.md";
        }
    }
    // FreeType's credit line, and the fonts the APK packs.
    EXPECT_NE(notices.find("Portions of this software are copyright"), std::string::npos);
    const std::string app = readAll(kRoot / "android/app/build.gradle");
    const std::regex font(R"(/usr/share/fonts/[\w/-]+/([\w-]+\.(?:ttf|otf)))");
    int fonts = 0;
    for (std::sregex_iterator it(app.begin(), app.end(), font), end; it != end; ++it, ++fonts)
        EXPECT_NE(notices.find((*it)[1].str()), std::string::npos) << (*it)[1].str() << " missing from THIRD_PARTY.md";
    EXPECT_GT(fonts, 0);
    EXPECT_NE(app.find("'THIRD_PARTY.md', 'LICENSE'"), std::string::npos) << "the notices are packed as assets";
}

// The phone has no system libraries to lean on: every library the game looks for must be built by
// scripts/build-deps' android set, with the libraries it is built on, from a Debian source the
// script knows (whose copyright file app/build.gradle packs as the library's licence).
TEST(AndroidProject, ThePhonesLibrarySetBuildsEveryLibraryTheGameFinds) {
    const std::map<std::string, std::vector<std::string>> builtAs = {
        {"SDL2", {"sdl2"}},          {"SDL2_mixer", {"sdl2-mixer", "sdl2"}}, {"bullet", {"bullet"}},
        {"Recast", {"recast"}},      {"Detour", {"recast"}},  {"DetourCrowd", {"recast"}},
        {"imgui", {"imgui", "freetype"}}, {"Freetype", {"freetype"}}, {"SQLite3", {"sqlite"}},
        {"CURL", {"curl", "mbedtls"}}, {"spdlog", {"spdlog", "fmt"}}, {"nlohmann_json", {"json"}},
        {"stb", {"stb"}},            {"fast_float", {"fast-float"}}, {"fribidi", {"fribidi"}},
        {"harfbuzz", {"harfbuzz"}},  {"PkgConfig", {}},         {"Threads", {}},
    };
    const std::string script = readAll(kRoot / "scripts/build-deps");
    std::set<std::string> androidSet;
    {
        std::stringstream names(capture(script, R"(\n\s*android\) wanted\+=\(([^)]*)\))", "scripts/build-deps android set"));
        for (std::string name; names >> name;) androidSet.insert(name);
    }
    const std::string sources = capture(script, R"(declare -A source=\(([^)]*)\))", "scripts/build-deps sources");
    for (const std::string& name : librariesTheGameFinds()) {
        const auto row = builtAs.find(name);
        if (row == builtAs.end()) {
            ADD_FAILURE() << "CMakeLists.txt finds " << name << ": add it to scripts/build-deps' android set and to this table";
            continue;
        }
        for (const std::string& library : row->second) {
            EXPECT_TRUE(androidSet.count(library)) << name << ": scripts/build-deps' android set does not build " << library;
            EXPECT_NE(sources.find("[" + library + "]="), std::string::npos) << library << " has no Debian source in scripts/build-deps";
        }
    }
    EXPECT_NE(readAll(kRoot / "android/app/build.gradle").find("include '*/debian/copyright'"), std::string::npos)
        << "each built source's licence is packed";
}

// A licence Debian keeps in /usr/share/common-licenses is only named by the copyright files the APK
// packs; the phone has no such folder, so each one the shipped libraries' rows name (the LGPL of FriBidi,
// the Apache licence of Mbed TLS and libc++) must be packed in full.
TEST(AndroidProject, EveryLicenceTheNoticesNameIsPackedInFull) {
    const std::string notices = readAll(kRoot / "THIRD_PARTY.md");
    const std::string shipped = notices.substr(0, notices.find("### On the desktop only"));
    ASSERT_LT(shipped.size(), notices.size()) << "THIRD_PARTY.md has no desktop-only section";
    const std::string app = readAll(kRoot / "android/app/build.gradle");
    const std::string packed = capture(app, R"(def commonLicences = \[([^\]]*)\])", "app/build.gradle");
    EXPECT_NE(app.find("from(\"/usr/share/common-licenses/${name}\")"), std::string::npos);
    int named = 0;
    for (const char* licence : {"Apache-2.0", "LGPL-2.1", "LGPL-2", "LGPL-3", "GPL-2", "GPL-3", "MPL-1.1", "MPL-2.0",
                                "CC0-1.0", "Artistic", "GFDL-1.2", "GFDL-1.3"}) {
        std::string pattern = licence;
        for (std::size_t at = 0; (at = pattern.find('.', at)) != std::string::npos; at += 2) pattern.insert(at, "\\");
        // The name on its own: LGPL-2.1 is not GPL-2 or LGPL-2.
        if (!std::regex_search(shipped, std::regex("(^|[^A-Za-z])" + pattern + "($|[^.0-9])"))) continue;
        ++named;
        EXPECT_NE(packed.find("'" + std::string(licence) + "'"), std::string::npos)
            << licence << " is named in THIRD_PARTY.md but its text is not packed";
    }
    EXPECT_GE(named, 2) << "FriBidi's LGPL-2.1 and Mbed TLS's Apache-2.0 at least";
}

}  // namespace
