/*
 * Collects window input in a queue, feeds it to a private ImGui context once per drawn frame,
 * builds three windows from the live scene and passes their triangles to a GL drawer. The input
 * calls only append to the queue in Impl; draw() drains it, rebuilds the window areas that
 * claimPress() tests, then builds and submits the windows. Widgets do not write to the scene: they
 * push OverlayEdit records, which draw() applies last. Input and drawing need a successful init()
 * and an open overlay, while frameTime() records regardless.
 */
#include "app/inspectors/DebugOverlay.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <variant>

#include "app/inspectors/FieldJson.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldAccess.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiDrawGl.h"

namespace app {

namespace {

// Walks depth first and adds a parent before its children, so the flat list reads as a tree
// through depth alone. Each early return drops the whole subtree, not just the one object.
void addRows(const engine::GameObject& object, int depth, const std::unordered_map<const engine::GameObject*, size_t>& index,
             std::vector<OverlayRow>& out) {
    if (object.isDestroyed()) return;
    auto it = index.find(&object);
    // An object missing from the map has no index by which an edit or the selection could name it.
    if (it == index.end()) return;
    out.push_back({it->second, depth, object.name(), object.activeSelf(), object.activeInHierarchy()});
    for (const engine::GameObject* child : object.children()) addRows(*child, depth + 1, index, out);
}

// The live object an index names, or nullptr: edits and the selection outlive neither a load nor a destroy.
engine::GameObject* liveObject(const engine::Scene& scene, size_t object) {
    const auto& objects = scene.objects();
    // An index can go stale in three ways: the list is shorter, the slot is empty, or the object
    // is marked destroyed but still listed. The range test must come first because the other two
    // read the slot.
    if (object >= objects.size() || !objects[object] || objects[object]->isDestroyed()) return nullptr;
    return objects[object].get();
}

// ImGui's current context is process-wide; the overlay's is made current only while it works.
class ContextScope {
public:
    // The member initialiser runs before the body, so previous_ holds the caller's context and not
    // the one being set.
    explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(context); }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }
    // A copy would restore the previous context a second time, at the wrong moment.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ImGuiContext* previous_;
};

}  // namespace

// Maps each object's address to its position first, so that addRows() needs one hash lookup per
// object instead of a search through the list.
std::vector<OverlayRow> overlayRows(const engine::Scene& scene) {
    std::unordered_map<const engine::GameObject*, size_t> index;
    const auto& objects = scene.objects();
    index.reserve(objects.size());
    // Empty slots share the null key and emplace keeps the first of them. No row ever finds it,
    // since addRows() looks up addresses of real objects.
    for (size_t i = 0; i < objects.size(); ++i) index.emplace(objects[i].get(), i);
    std::vector<OverlayRow> rows;
    rows.reserve(objects.size());
    for (const engine::GameObject* root : scene.roots()) addRows(*root, 0, index, rows);
    return rows;
}

// Resolves both indices again instead of relying on the frame that made the edit, because an edit
// applied earlier in the same batch may have changed the scene.
bool applyOverlayEdit(engine::Scene& scene, const OverlayEdit& edit) {
    engine::GameObject* object = liveObject(scene, edit.object);
    if (!object) return false;
    // Any negative component means the object's own flag. get_if yields null when the value holds
    // another type, so a number is refused here and not converted to a flag.
    if (edit.component < 0) {
        const bool* active = std::get_if<bool>(&edit.value);
        if (!active) return false;
        object->setActive(*active);
        return true;
    }
    const auto& components = object->components();
    // Negative values have returned above, so the cast cannot wrap round to a huge index.
    if (static_cast<size_t>(edit.component) >= components.size()) return false;
    return engine::setField(*components[static_cast<size_t>(edit.component)], edit.field, edit.value);
}

struct DebugOverlay::Impl {
    // Owned: created by init(), destroyed by shutdown().
    ImGuiContext* context = nullptr;
    engine::UiGl gl;
    bool open = false;
    // Can be false while context is set: a failed contextReplaced() leaves it so, and draw() and
    // the input calls then return early.
    bool ready = false;
    bool typing = false;      // a field took the keyboard in the last frame
    bool freshInput = true;   // the next frame starts from nothing held (opened again)
    // The window's input not yet handed to ImGui, in order.
    struct Queued {
        // The kind decides which fields count: at for Move and Button, down for Button and Key,
        // key with ctrl and shift for Key, character for Text, wheel for Wheel.
        enum Kind : uint8_t { Move, Button, Key, Text, Wheel } kind;
        engine::Vec2 at;
        bool down = false;
        int key = 0;
        bool ctrl = false, shift = false;
        unsigned character = 0;
        float wheel = 0;
    };
    std::vector<Queued> queue;
    // Where the overlay's windows were drawn last frame, in window points: presses there are its own.
    struct Area {
        float x0, y0, x1, y1;
    };
    std::vector<Area> areas;
    // [ms] rings, oldest at next: the whole frame, logic, physics, navigation, render.
    static constexpr int kSeries = 5;
    // Indexed by series, then slot. The series share next and filled, so one slot number means the
    // same frame in each of them.
    std::array<std::array<float, kOverlayFrameHistory>, kSeries> times{};
    int next = 0;
    // Valid slots, at most kOverlayFrameHistory. Until the rings are full, the slots from here on
    // hold initial zeros, not samples.
    int filled = 0;
    // Only compared by address, never dereferenced.
    const engine::Scene* selectedScene = nullptr;  // the selection is dropped when the scene changes
    size_t selected = 0;
    bool hasSelection = false;
    std::vector<OverlayEdit> edits;
    // These three are members so that clearing them in submit() keeps their capacity from frame to
    // frame.
    std::vector<engine::UiVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<engine::UiDrawCommand> commands;

    void noteWindowArea();
    // Hands ImGui the queued input up to the second change of the button or of one key.
    void feed(ImGuiIO& io);
    void buildTree(engine::Scene& scene);
    void buildInspector(engine::Scene& scene);
    void buildStats(engine::Scene& scene, int lastDrawCalls);
    int submit(engine::Vec2 windowSize, engine::Vec2 framebufferSize);
};

DebugOverlay::DebugOverlay() : impl_(std::make_unique<Impl>()) {}
DebugOverlay::~DebugOverlay() { shutdown(); }

// Begins with shutdown(), so it can be called again on a live overlay. The GL drawer comes before
// the ImGui context, so a failure there leaves no context to destroy, and ready is set only after
// every step has worked.
bool DebugOverlay::init(bool gles) {
    shutdown();
    Impl& m = *impl_;
    if (!m.gl.init(gles)) {
        engine::log::error("debug overlay: no UI drawing, F1 does nothing");
        return false;
    }
    m.context = ImGui::CreateContext();
    ContextScope scope(m.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window placement is not worth a file in the player's folder
    io.LogFilename = nullptr;
    // Tells ImGui that a command may carry its own vertex offset, which lets one list exceed the
    // 65536 vertices that 16-bit indices can reach. submit() must therefore add VtxOffset to each
    // command's base.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // The keys are the window's EditKey values, so KeysDown is indexed by them.
    const std::pair<ImGuiKey_, engine::EditKey> keys[] = {
        {ImGuiKey_Tab, engine::EditKey::Tab},         {ImGuiKey_LeftArrow, engine::EditKey::Left},
        {ImGuiKey_RightArrow, engine::EditKey::Right}, {ImGuiKey_UpArrow, engine::EditKey::Up},
        {ImGuiKey_DownArrow, engine::EditKey::Down},   {ImGuiKey_PageUp, engine::EditKey::PageUp},
        {ImGuiKey_PageDown, engine::EditKey::PageDown}, {ImGuiKey_Home, engine::EditKey::Home},
        {ImGuiKey_End, engine::EditKey::End},          {ImGuiKey_Insert, engine::EditKey::Insert},
        {ImGuiKey_Delete, engine::EditKey::Delete},    {ImGuiKey_Backspace, engine::EditKey::Backspace},
        {ImGuiKey_Space, engine::EditKey::Space},      {ImGuiKey_Enter, engine::EditKey::Enter},
        {ImGuiKey_KeyPadEnter, engine::EditKey::Enter}, {ImGuiKey_Escape, engine::EditKey::Escape},
        {ImGuiKey_A, engine::EditKey::A},              {ImGuiKey_C, engine::EditKey::C},
        {ImGuiKey_V, engine::EditKey::V},              {ImGuiKey_X, engine::EditKey::X},
        {ImGuiKey_Y, engine::EditKey::Y},              {ImGuiKey_Z, engine::EditKey::Z}};
    // Enter and KeyPadEnter share one KeysDown slot, so ImGui sees both change together.
    for (const auto& [imgui, ours] : keys) io.KeyMap[imgui] = static_cast<int>(ours);
    io.Fonts->AddFontDefault();
    unsigned char* texels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&texels, &width, &height);
    if (!texels || !m.gl.uploadCoverage(texels, width, height)) {
        engine::log::error("debug overlay: font texture upload failed, F1 does nothing");
        // This destroys the context that scope made current and leaves none current; the scope's
        // destructor then puts the caller's context back.
        shutdown();
        return false;
    }
    // submit() does not pass texture ids on, so this value selects nothing in the drawer; the font
    // atlas is the one texture uploaded here.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    ImGui::StyleColorsDark();
    m.ready = true;
    return true;
}

// Rebuilds only the GL side and keeps the ImGui context, so window placement and selection carry
// over. Once it has failed, ready stays false and later calls return false at once, until init()
// runs again.
bool DebugOverlay::contextReplaced() {
    Impl& m = *impl_;
    // Runs even when the overlay is not ready, so that the drawer gives up the old context in
    // either case.
    m.gl.forgetContext();
    if (!m.ready) return false;
    m.ready = false;
    ContextScope scope(m.context);
    unsigned char* texels = nullptr;
    int width = 0, height = 0;
    // The font's texels stay with the UI library after the first upload.
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&texels, &width, &height);
    // gles() is read after forgetContext(), so the drawer must still know its GL flavour at that
    // point. The upload comes last because it needs the drawer set up.
    if (!m.gl.init(m.gl.gles()) || !texels || !m.gl.uploadCoverage(texels, width, height)) {
        engine::log::error("debug overlay: no UI drawing in the new GL context, F1 does nothing");
        return false;
    }
    m.ready = true;
    return true;
}

// Works before init() and when called twice, as a null context skips the ImGui part. The open
// flag, the selection and the recorded times are left as they are.
void DebugOverlay::shutdown() {
    Impl& m = *impl_;
    if (m.context) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::DestroyContext(m.context);
        // Puts the caller's context back, unless that was the one just destroyed, whose pointer
        // would dangle.
        ImGui::SetCurrentContext(previous == m.context ? nullptr : previous);
    }
    m.context = nullptr;
    m.gl.shutdown();
    m.ready = false;
    m.typing = false;
    m.queue.clear();
    m.areas.clear();
}

bool DebugOverlay::ready() const { return impl_->ready; }
bool DebugOverlay::isOpen() const { return impl_->open; }
void DebugOverlay::setOpen(bool open) {
    Impl& m = *impl_;
    // Asking for the state it already has must not throw away queued input or end typing.
    if (open == m.open) return;
    m.open = open;
    // Closed, it takes nothing; opened again, nothing is held from before.
    m.typing = false;
    m.queue.clear();
    m.areas.clear();
    // ImGui still remembers keys and the button from before the overlay closed; feed() releases
    // them before the next frame.
    m.freshInput = true;
}
void DebugOverlay::toggle() { setOpen(!impl_->open); }

// The index is not checked here. A pick whose object is gone is dropped by buildInspector() when
// its window is next built uncollapsed, or by draw() when the scene changes.
long long DebugOverlay::selectedObject() const {
    return impl_->hasSelection ? static_cast<long long>(impl_->selected) : -1;
}

void DebugOverlay::mouseMoved(engine::Vec2 at) {
    Impl& m = *impl_;
    if (!m.open || !m.ready) return;
    // Moves in a row come to one: only the last before another event is seen by a frame anyway.
    if (!m.queue.empty() && m.queue.back().kind == Impl::Queued::Move) m.queue.back().at = at;
    else m.queue.push_back({Impl::Queued::Move, at});
}

// The areas come from the last draw(), so right after opening, until a frame has been drawn, no
// press is claimed.
bool DebugOverlay::claimPress(engine::Vec2 at) {
    Impl& m = *impl_;
    if (!m.open || !m.ready) return false;
    bool over = false;
    // The left and top edges count as inside, the right and bottom ones do not. A window at (10,
    // 10) sized 300 by 420 takes x from 10 up to but not including 310, and y from 10 up to but
    // not including 430.
    for (const Impl::Area& a : m.areas) over = over || (at.x >= a.x0 && at.x < a.x1 && at.y >= a.y0 && at.y < a.y1);
    if (!over) return false;
    Impl::Queued q{Impl::Queued::Button, at};
    q.down = true;
    m.queue.push_back(q);
    return true;
}

// Queued without testing the areas, because a drag begun on a window may end outside it and ImGui
// would otherwise believe the button is still held. The entry's down keeps its default, false.
void DebugOverlay::pressReleased(engine::Vec2 at) {
    Impl& m = *impl_;
    if (!m.open || !m.ready) return;
    m.queue.push_back({Impl::Queued::Button, at});
}

void DebugOverlay::wheel(float steps) {
    Impl& m = *impl_;
    if (!m.open || !m.ready) return;
    Impl::Queued q{Impl::Queued::Wheel, {}};
    q.wheel = steps;
    m.queue.push_back(q);
}

bool DebugOverlay::key(engine::EditKey key, bool down, bool ctrl, bool shift) {
    Impl& m = *impl_;
    if (!m.open || !m.ready) return false;
    // A key without an EditKey value is not queued, yet its press is still claimed below while a
    // field is being typed in.
    if (key != engine::EditKey::None) {
        Impl::Queued q{Impl::Queued::Key, {}};
        q.key = static_cast<int>(key);
        q.down = down;
        q.ctrl = ctrl;
        q.shift = shift;
        m.queue.push_back(q);
    }
    // A release is queued but never claimed, so a key that the game saw go down before typing
    // began can also come up there.
    return down && m.typing;
}

void DebugOverlay::text(const char* utf8) {
    Impl& m = *impl_;
    if (!m.open || !m.ready || !m.typing || !utf8) return;
    // UTF-8 to code points; a broken sequence ends the text.
    for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        unsigned c = *p;
        // The lead byte gives the number of continuation bytes, or -1 if it cannot start a
        // sequence. For C3 A9, C3 >> 5 is 6, so one byte follows; the mask 3f >> 1 leaves 03, and
        // (03 << 6) | 29 gives E9.
        int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        if (more < 0) return;
        if (more) c &= 0x3fu >> more;
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            // The terminating zero fails this test too, so a sequence cut short ends here without
            // reading past the string. Characters queued before it stay queued.
            if ((*p & 0xc0) != 0x80) return;
            c = (c << 6) | (*p & 0x3fu);
        }
        Impl::Queued q{Impl::Queued::Text, {}};
        q.character = c;
        m.queue.push_back(q);
    }
}

// Reads ImGui's current window, so it must be called between Begin and End.
void DebugOverlay::Impl::noteWindowArea() {
    const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
    areas.push_back({p.x, p.y, p.x + s.x, p.y + s.y});
}

// Takes the longest run from the front of the queue that ImGui can see in one frame without losing
// a change. If a press and its release are both waiting, this frame gets the press and the next
// one the release; what follows waits as well, which keeps the order.
void DebugOverlay::Impl::feed(ImGuiIO& io) {
    if (freshInput) {
        io.MouseDown[0] = false;
        for (bool& k : io.KeysDown) k = false;
        io.KeyCtrl = io.KeyShift = false;
        freshInput = false;
    }
    bool buttonChanged = false;
    // Indexed by key value, so each queued key must be below EditKey::Count.
    std::array<bool, static_cast<size_t>(engine::EditKey::Count)> keyChanged{};
    size_t used = 0;
    for (; used < queue.size(); ++used) {
        const Queued& q = queue[used];
        if (q.kind == Queued::Move) {
            if (buttonChanged) break;  // the press is seen where it happened; the drag starts next frame
            io.MousePos = ImVec2(q.at.x, q.at.y);
        } else if (q.kind == Queued::Button) {
            if (buttonChanged) break;
            io.MousePos = ImVec2(q.at.x, q.at.y);
            io.MouseDown[0] = q.down;
            buttonChanged = true;
        } else if (q.kind == Queued::Key) {
            bool& changed = keyChanged[static_cast<size_t>(q.key)];
            // Only a second change of the same key stops the feed; different keys may change
            // within one frame, as in a shortcut.
            if (changed) break;
            io.KeysDown[q.key] = q.down;
            io.KeyCtrl = q.ctrl;
            io.KeyShift = q.shift;
            changed = true;
        } else if (q.kind == Queued::Text) {
            io.AddInputCharacter(q.character);
        } else {
            // Added up, because several wheel events may fall in one frame; ImGui clears the sum
            // when the frame ends.
            io.MouseWheel += q.wheel;
        }
    }
    // Removes only what was consumed; the entry that stopped the loop is the first one next time.
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(used));
}

void DebugOverlay::frameTime(const FrameTimes& t) {
    Impl& m = *impl_;
    // The order must match kNames in buildStats(), and draw() relies on the total being series 0.
    const float values[Impl::kSeries] = {t.total, t.logic, t.physics, t.navigation, t.render};
    for (int s = 0; s < Impl::kSeries; ++s) m.times[static_cast<size_t>(s)][static_cast<size_t>(m.next)] = values[s] * 1000.0f;
    // After slot 239 comes slot 0, so once the rings are full each new frame overwrites the
    // oldest.
    m.next = (m.next + 1) % kOverlayFrameHistory;
    m.filled = std::min(m.filled + 1, kOverlayFrameHistory);
}

void DebugOverlay::Impl::buildTree(engine::Scene& scene) {
    // Applies only the first time the window appears, so a window the user has moved stays where
    // it was put.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, 420), ImGuiCond_FirstUseEver);
    const bool shown = ImGui::Begin("Scene");
    noteWindowArea();  // collapsed, its title bar still takes presses
    if (!shown) {
        // ImGui requires End after every Begin, even one that returned false.
        ImGui::End();
        return;
    }
    for (const OverlayRow& row : overlayRows(scene)) {
        // Rows share the checkbox label and may share a name; the object's index keeps their
        // widget ids apart.
        ImGui::PushID(static_cast<int>(row.object));
        bool active = row.activeSelf;
        // The checkbox flips a local copy. Component -1 directs the edit to the object's own flag.
        if (ImGui::Checkbox("##active", &active)) edits.push_back({row.object, -1, {}, active});
        // Indents by depth: a root's name starts 4 points after the checkbox, one at depth 2
        // starts 4 + 28 = 32 points after it.
        ImGui::SameLine(0, 4 + 14.0f * static_cast<float>(row.depth));
        // Objects switched off through a parent are dimmed: their own flag alone does not tell.
        if (!row.activeInHierarchy) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        if (ImGui::Selectable(row.name.c_str(), hasSelection && selected == row.object)) {
            selected = row.object;
            hasSelection = true;
        }
        // Must test the same condition as the push, or ImGui's style stack goes out of balance.
        if (!row.activeInHierarchy) ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::End();
}

// Runs after buildTree(), so an object clicked in this frame already shows its components in this
// frame.
void DebugOverlay::Impl::buildInspector(engine::Scene& scene) {
    ImGui::SetNextWindowPos(ImVec2(320, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 420), ImGuiCond_FirstUseEver);
    const bool shown = ImGui::Begin("Object");
    noteWindowArea();  // collapsed, its title bar still takes presses
    if (!shown) {
        ImGui::End();
        return;
    }
    engine::GameObject* object = hasSelection ? liveObject(scene, selected) : nullptr;
    if (!object) {
        hasSelection = false;
        ImGui::TextDisabled("click an object in the scene tree");
        ImGui::End();
        return;
    }
    // The path goes through "%s" because a percent sign in an object's name would otherwise be
    // read as a format.
    ImGui::Text("%s", object->path().c_str());
    const auto& components = object->components();
    for (size_t ci = 0; ci < components.size(); ++ci) {
        engine::Component& component = *components[ci];
        // Two components may list fields of the same name, so each gets its own id scope.
        ImGui::PushID(static_cast<int>(ci));
        if (ImGui::CollapsingHeader(std::string(component.type().name).c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            const int index = static_cast<int>(ci);
            bool enabled = component.enabled();
            if (ImGui::Checkbox("enabled", &enabled)) edits.push_back({selected, index, "enabled", enabled});
            forEachFieldJson(component, [&](const char* name, const std::string& json) {
                // Already shown by the checkbox above; without this a component that lists the
                // field would show it twice.
                if (std::string_view(name) == "enabled") return;
                switch (engine::fieldKind(component, name)) {
                    case engine::FieldKind::Bool: {
                        bool value = engine::getBoolField(component, name).value_or(false);
                        if (ImGui::Checkbox(name, &value)) edits.push_back({selected, index, name, value});
                        break;
                    }
                    case engine::FieldKind::Int: {
                        int value = engine::getIntField(component, name).value_or(0);
                        // The cast makes the edit's value hold an int32_t, the type that
                        // OverlayEdit promises for whole numbers.
                        if (ImGui::InputInt(name, &value)) edits.push_back({selected, index, name, static_cast<int32_t>(value)});
                        break;
                    }
                    case engine::FieldKind::Float: {
                        float value = engine::getFloatField(component, name).value_or(0.0f);
                        // The step follows the size so that both a fraction and a speed drag usefully.
                        float speed = std::max(0.001f, std::abs(value) * 0.01f);
                        // The speed is the change per pixel dragged: a value of 50 moves by 0.5,
                        // while 0 still moves by 0.001 and so can be dragged away from zero.
                        if (ImGui::DragFloat(name, &value, speed)) edits.push_back({selected, index, name, value});
                        break;
                    }
                    // Other kinds are shown as JSON and cannot be edited.
                    default: ImGui::TextWrapped("%s: %s", name, json.c_str()); break;
                }
            });
        }
        ImGui::PopID();
    }
    ImGui::End();
}

void DebugOverlay::Impl::buildStats(engine::Scene& scene, int lastDrawCalls) {
    ImGui::SetNextWindowPos(ImVec2(10, 440), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 330), ImGuiCond_FirstUseEver);
    const bool shown = ImGui::Begin("Frame");
    noteWindowArea();  // collapsed, its title bar still takes presses
    if (!shown) {
        ImGui::End();
        return;
    }
    static const char* const kNames[kSeries] = {"frame", "logic", "physics", "navigation", "render"};
    // The oldest sample is in slot 0 until the rings are full, and in slot next afterwards. With
    // next at 5, the loop below reads slots 5 to 239 and then 0 to 4.
    const int start = filled < kOverlayFrameHistory ? 0 : next;
    for (int s = 0; s < kSeries; ++s) {
        std::array<float, kOverlayFrameHistory> ordered{};
        float worst = 0, sum = 0;
        for (int i = 0; i < filled; ++i) {
            float v = times[static_cast<size_t>(s)][static_cast<size_t>((start + i) % kOverlayFrameHistory)];
            ordered[static_cast<size_t>(i)] = v;
            worst = std::max(worst, v);
            sum += v;
        }
        char caption[96];
        std::snprintf(caption, sizeof caption, "%s: mean %.2f ms, worst %.2f ms", kNames[s],
                      filled ? sum / static_cast<float>(filled) : 0.0f, worst);
        ImGui::PushID(s);
        // The scale ends 10% above the worst frame. The floor of 0.1 ms keeps the range from being
        // empty when the samples are all zero.
        ImGui::PlotLines("##times", ordered.data(), filled, 0, caption, 0.0f, std::max(worst * 1.1f, 0.1f),
                         ImVec2(ImGui::GetContentRegionAvail().x, s == 0 ? 70.0f : 40.0f));
        ImGui::PopID();
    }
    ImGui::Text("objects %zu   sequences %zu", scene.objectCount(), scene.sequenceCount());
    ImGui::Text("frame calls %zu   draw calls %d", scene.frameCallCount(), lastDrawCalls);
    ImGui::End();
}

int DebugOverlay::Impl::submit(engine::Vec2 windowSize, engine::Vec2 framebufferSize) {
    const ImDrawData* data = ImGui::GetDrawData();
    // There is nothing to submit unless ImGui::Render() has finished a frame in the current
    // context.
    if (!data || !data->Valid) return 0;
    vertices.clear();
    indices.clear();
    commands.clear();
    // The windows' lists go out as one frame; each command keeps its list's vertex base.
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const auto vertexBase = static_cast<uint32_t>(vertices.size());
        const auto indexBase = static_cast<uint32_t>(indices.size());
        // Reads ImGui's vertices in place as UiVertex, so both structs must keep the same size and
        // field layout.
        const auto* v = reinterpret_cast<const engine::UiVertex*>(list->VtxBuffer.Data);
        vertices.insert(vertices.end(), v, v + list->VtxBuffer.Size);
        // Indices are copied unchanged and still count from their own list's first vertex; the
        // command carries the base instead. If the first list has 100 vertices and 300 indices,
        // the second list's commands start from index 300 and vertex 100.
        indices.insert(indices.end(), list->IdxBuffer.Data, list->IdxBuffer.Data + list->IdxBuffer.Size);
        for (const ImDrawCmd& c : list->CmdBuffer) {
            // Callbacks are skipped, not run, and commands without indices draw nothing.
            if (c.UserCallback || c.ElemCount == 0) continue;
            commands.push_back({c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w, indexBase + c.IdxOffset, c.ElemCount,
                                vertexBase + c.VtxOffset});
        }
    }
    engine::UiDrawFrame frame;
    // The frame only points into the vectors, so they must not change before gl.draw() returns.
    frame.vertices = vertices.data();
    frame.vertexCount = static_cast<int>(vertices.size());
    frame.indices = indices.data();
    frame.indexCount = static_cast<int>(indices.size());
    frame.commands = commands.data();
    frame.commandCount = static_cast<int>(commands.size());
    return gl.draw(frame, windowSize, framebufferSize);
}

int DebugOverlay::draw(engine::Scene& scene, engine::Vec2 windowSize, engine::Vec2 framebufferSize, int lastDrawCalls) {
    Impl& m = *impl_;
    // The size test also protects the divisions below, for instance while the window is minimised.
    if (!m.ready || !m.open || windowSize.x <= 0 || windowSize.y <= 0) return 0;
    // The selection is an index, which would name an unrelated object in another scene.
    if (m.selectedScene != &scene) {
        m.selectedScene = &scene;
        m.hasSelection = false;
    }
    ContextScope scope(m.context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(windowSize.x, windowSize.y);
    io.DisplayFramebufferScale = ImVec2(framebufferSize.x / windowSize.x, framebufferSize.y / windowSize.y);
    // Uses the newest total, in the slot before next; adding the history length first keeps the
    // remainder from going negative, so next 0 gives slot 239. The floor keeps the step above
    // zero, and 1/60 s stands in until a frame is recorded.
    io.DeltaTime = m.filled ? std::max(m.times[0][static_cast<size_t>((m.next + kOverlayFrameHistory - 1) % kOverlayFrameHistory)] / 1000.0f, 1e-4f)
                            : 1.0f / 60.0f;
    m.feed(io);

    // Cleared only now, so that claimPress() had the previous frame's areas until this point.
    m.areas.clear();
    ImGui::NewFrame();
    m.buildTree(scene);
    m.buildInspector(scene);
    m.buildStats(scene, lastDrawCalls);
    ImGui::Render();
    // key() and text() go by this value until the next draw.
    m.typing = io.WantTextInput;

    int calls = m.submit(windowSize, framebufferSize);
    // Applied after the frame is submitted, so the scene shows a change one frame later at the
    // earliest. An edit that fails is logged and dropped, not tried again.
    for (const OverlayEdit& edit : m.edits)
        if (!applyOverlayEdit(scene, edit)) engine::log::warning("debug overlay: edit of '" + edit.field + "' not applied");
    m.edits.clear();
    return calls;
}

}  // namespace app
