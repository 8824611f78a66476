/*
 * Sets up and tears down the GL context, engine and UI renderer around each drawing test, and
 * builds the scene JSON they draw. SetUp opens the context and writes the asset files that stay
 * the same; load() then adds the scene, starts an engine on it and initialises the renderer, and
 * draw() returns the pixels. A test that loads again shuts the renderer down first. element() and
 * canvas() return JSON text that nests into the argument of load().
 */
#include "UiDrawFixture.h"

#include <stdexcept>

#include "platform/log/Log.h"

namespace uidraw_test {

void UiDrawTest::SetUp() {
    engine::log::setConsoleLevel(engine::log::Level::Error);
    // Tests count logged warnings, so messages from an earlier test must not remain.
    engine::log::clearHistory();
    const std::string why =
        gl_.open("uidraw", kWidth, kHeight, gles() ? testsupport::OffscreenGl::Api::Es30 : testsupport::OffscreenGl::Api::Core33);
    if (!why.empty()) GTEST_SKIP() << why;
    int fw = 0, fh = 0;
    gl_.drawableSize(fw, fh);
    ASSERT_EQ(fw, kWidth);
    ASSERT_EQ(fh, kHeight);
    assets.write("materials.json", "{}");
    // The build list names the one scene "s", which load() writes and then loads as index 0.
    assets.write("scenes/build.json", R"({"scenes": ["s"]})");
}

void UiDrawTest::TearDown() {
    // The renderer goes first, while its context is still open; the context is closed last.
    ui.shutdown();
    eng.reset();
    gl_.close();
}

void UiDrawTest::load(const std::string& objects) {
    assets.write("scenes/s.json", "{\"objects\": [" + objects + "]}");
    engine::EngineConfig config;
    config.assetsDir = assets.path();
    eng = std::make_unique<engine::Engine>(config);
    // The screen the UI is laid out for, as the program's input system keeps it.
    engine::uiScreen() = engine::UiScreen{{static_cast<float>(kWidth), static_cast<float>(kHeight)}, {}};
    std::string error;
    ASSERT_TRUE(eng->loadSceneNow(0, error)) << error;
    // This comes after the scene file is written, because the renderer builds its glyph atlas from
    // the texts in the asset tree.
    ASSERT_TRUE(ui.init(gles(), assets.path()));
}

Shot UiDrawTest::draw() {
    Shot shot;
    if (eng && eng->scene() && gl_.clear()) {
        ui.draw(*eng->scene(), {static_cast<float>(kWidth), static_cast<float>(kHeight)});
        shot.rgba = gl_.read();
    }
    if (shot.rgba.empty()) {
        ADD_FAILURE() << "no GL read-back or no scene";
        // The shot returned here has zero width and height, so counting over it finds no pixels.
        return shot;
    }
    shot.width = kWidth;
    shot.height = kHeight;
    // For looking at what a test saw: TA_UIDRAW_SHOTS=<folder> keeps every frame as a binary PPM.
    testsupport::keepShot("TA_UIDRAW_SHOTS", shots_, kWidth, kHeight, shot.rgba);
    return shot;
}

engine::GameObject& UiDrawTest::object(const std::string& path) {
    engine::GameObject* o = eng->scene()->find(path);
    // A reference cannot stand for a missing object, so a wrong path ends the test with its name.
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::string element(int id, const std::string& name, float x, float y, float w, float h,
                    const std::string& moreComponents, const std::string& children) {
    // Both anchors and the pivot are at 0, 0, so x and y place the rect's bottom-left corner
    // relative to its parent's.
    std::string rect = R"({"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], )"
                       R"("anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
                       R"(], "size": [)" + std::to_string(w) + ", " + std::to_string(h) + "]}}";
    std::string out = "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name + "\", \"components\": [" + rect;
    // Further components are joined as they stand: several need commas between them, but none in
    // front.
    if (!moreComponents.empty()) out += ", " + moreComponents;
    out += "]";
    if (!children.empty()) out += ", \"children\": [" + children + "]";
    return out + "}";
}

std::string canvas(int id, const std::string& name, int sortOrder, const std::string& children) {
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name +
           R"(", "components": [{"type": "Canvas", "fields": {"sortOrder": )" + std::to_string(sortOrder) +
           "}}], \"children\": [" + children + "]}";
}

}  // namespace uidraw_test
