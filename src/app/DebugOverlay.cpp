/*
 * Draws a live inspector for a running scene with ImGui: an object tree, the fields of the
 * selected object and graphs of frame times. The caller feeds in mouse state and frame times at
 * any moment, and draw() turns them into one ImGui frame, merges its output into a single
 * UiDrawFrame and hands that to UiGl. Widgets never change the scene while the windows are being
 * built; they queue OverlayEdit values, which draw() applies after submitting. Nothing is drawn
 * until init() has succeeded and the overlay is open.
 */
#include "app/DebugOverlay.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <variant>

#include "app/FieldJson.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldAccess.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiDrawGl.h"

namespace app {

namespace {

// Adds the object and then its children, depth first, so a parent's row comes directly before its
// subtree. A destroyed object, or one absent from the index, ends the walk there and its whole
// subtree gets no rows.
void addRows(const engine::GameObject& object, int depth, const std::unordered_map<const engine::GameObject*, size_t>& index,
             std::vector<OverlayRow>& out) {
    if (object.isDestroyed()) return;
    auto it = index.find(&object);
    if (it == index.end()) return;
    out.push_back({it->second, depth, object.name(), object.activeSelf(), object.activeInHierarchy()});
    for (const engine::GameObject* child : object.children()) addRows(*child, depth + 1, index, out);
}

// The live object an index names, or nullptr: edits and the selection outlive neither a load nor a destroy.
engine::GameObject* liveObject(const engine::Scene& scene, size_t object) {
    // The index may come from an earlier frame, so the range, the slot and the destroyed flag are
    // all tested, in that order, before the pointer is handed out.
    const auto& objects = scene.objects();
    if (object >= objects.size() || !objects[object] || objects[object]->isDestroyed()) return nullptr;
    return objects[object].get();
}

// ImGui's current context is process-wide; the overlay's is made current only while it works.
class ContextScope {
public:
    explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(context); }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }
    // A copy would restore the previous context when it died, while the original scope was still
    // working.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ImGuiContext* previous_;
};

}  // namespace

// Each row carries the object's position in scene.objects(), the number liveObject() takes back,
// while the order of the rows follows the hierarchy. With objects A, B, C where C is a root and A
// its child, C gives object 2 at depth 0, followed by A as object 0 at depth 1.
std::vector<OverlayRow> overlayRows(const engine::Scene& scene) {
    std::unordered_map<const engine::GameObject*, size_t> index;
    const auto& objects = scene.objects();
    index.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) index.emplace(objects[i].get(), i);
    std::vector<OverlayRow> rows;
    rows.reserve(objects.size());
    for (const engine::GameObject* root : scene.roots()) addRows(*root, 0, index, rows);
    return rows;
}

// A negative component means the edit is for the object's own active flag and must hold a bool;
// otherwise it is a position in the object's component list. A stale object, a wrong value type or
// a position past the end gives false, and for a field the result is that of setField().
bool applyOverlayEdit(engine::Scene& scene, const OverlayEdit& edit) {
    engine::GameObject* object = liveObject(scene, edit.object);
    if (!object) return false;
    if (edit.component < 0) {
        const bool* active = std::get_if<bool>(&edit.value);
        if (!active) return false;
        object->setActive(*active);
        return true;
    }
    const auto& components = object->components();
    if (static_cast<size_t>(edit.component) >= components.size()) return false;
    return engine::setField(*components[static_cast<size_t>(edit.component)], edit.field, edit.value);
}

struct DebugOverlay::Impl {
    ImGuiContext* context = nullptr;
    engine::UiGl gl;
    bool open = false;
    bool ready = false;
    bool wantsMouse = false;
    // Outside the window, so nothing is hovered before the first setMouse().
    engine::Vec2 mouse{-1, -1};
    bool mouseDown = false;
    // [ms] rings, oldest at next: the whole frame, logic, physics, navigation, render.
    static constexpr int kSeries = 5;
    // Indexed by series, then by slot. All series share next and filled, so one slot holds the
    // figures of one frame.
    std::array<std::array<float, kOverlayFrameHistory>, kSeries> times{};
    int next = 0;
    int filled = 0;
    const engine::Scene* selectedScene = nullptr;  // the selection is dropped when the scene changes
    // Means something only while hasSelection is true, as 0 is a valid object index.
    size_t selected = 0;
    bool hasSelection = false;
    std::vector<OverlayEdit> edits;
    // Refilled by each submit(); they are members so that their capacity is kept from frame to
    // frame.
    std::vector<engine::UiVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<engine::UiDrawCommand> commands;

    void buildTree(engine::Scene& scene);
    void buildInspector(engine::Scene& scene);
    void buildStats(engine::Scene& scene, int lastDrawCalls);
    int submit(engine::Vec2 windowSize, engine::Vec2 framebufferSize);
};

DebugOverlay::DebugOverlay() : impl_(std::make_unique<Impl>()) {}
DebugOverlay::~DebugOverlay() { shutdown(); }

bool DebugOverlay::init(bool gles) {
    // Makes a repeated init() start from nothing instead of leaking the earlier ImGui context.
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
    // Lets ImGui split a large list into commands with their own vertex offset, which 16-bit
    // indices need past 65536 vertices. submit() keeps its side by adding VtxOffset to each
    // command.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.Fonts->AddFontDefault();
    unsigned char* texels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&texels, &width, &height);
    if (!texels || !m.gl.uploadCoverage(texels, width, height)) {
        engine::log::error("debug overlay: font texture upload failed, F1 does nothing");
        // Destroys the context that the scope above made current; the scope's destructor then puts
        // the caller's context back.
        shutdown();
        return false;
    }
    // submit() does not pass texture ids on, since the font's coverage is the one texture uploaded
    // here, so this only has to be non-null.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    ImGui::StyleColorsDark();
    m.ready = true;
    return true;
}

bool DebugOverlay::contextReplaced() {
    Impl& m = *impl_;
    m.gl.forgetContext();
    if (!m.ready) return false;
    // Cleared before the attempt, so that a failure below leaves draw() returning 0 instead of
    // using GL objects that are gone.
    m.ready = false;
    ContextScope scope(m.context);
    unsigned char* texels = nullptr;
    int width = 0, height = 0;
    // The font's texels stay with the UI library after the first upload.
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&texels, &width, &height);
    if (!m.gl.init(m.gl.gles()) || !texels || !m.gl.uploadCoverage(texels, width, height)) {
        engine::log::error("debug overlay: no UI drawing in the new GL context, F1 does nothing");
        return false;
    }
    m.ready = true;
    return true;
}

// Also runs from init(), after a failed font upload and from the destructor, so the context may be
// null. The open flag, the time history and the selection are left as they were.
void DebugOverlay::shutdown() {
    Impl& m = *impl_;
    if (m.context) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::DestroyContext(m.context);
        // If the overlay's own context was current, putting it back would leave ImGui pointing at
        // freed memory.
        ImGui::SetCurrentContext(previous == m.context ? nullptr : previous);
    }
    m.context = nullptr;
    m.gl.shutdown();
    m.ready = false;
    m.wantsMouse = false;
}

bool DebugOverlay::ready() const { return impl_->ready; }
bool DebugOverlay::isOpen() const { return impl_->open; }
void DebugOverlay::setOpen(bool open) {
    impl_->open = open;
    // draw() refreshes this flag only while open, so an old true would otherwise reappear on
    // reopening, before the next draw.
    if (!open) impl_->wantsMouse = false;
}
void DebugOverlay::toggle() { setOpen(!impl_->open); }

void DebugOverlay::setMouse(engine::Vec2 position, bool leftDown) {
    impl_->mouse = position;
    impl_->mouseDown = leftDown;
}

bool DebugOverlay::wantsMouse() const { return impl_->open && impl_->wantsMouse; }

// Takes seconds and stores milliseconds, so 0.016 is kept as 16. It records while the overlay is
// closed too, so the graphs already have a history when it opens.
void DebugOverlay::frameTime(const FrameTimes& t) {
    Impl& m = *impl_;
    const float values[Impl::kSeries] = {t.total, t.logic, t.physics, t.navigation, t.render};
    for (int s = 0; s < Impl::kSeries; ++s) m.times[static_cast<size_t>(s)][static_cast<size_t>(m.next)] = values[s] * 1000.0f;
    m.next = (m.next + 1) % kOverlayFrameHistory;
    m.filled = std::min(m.filled + 1, kOverlayFrameHistory);
}

void DebugOverlay::Impl::buildTree(engine::Scene& scene) {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, 420), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Scene")) {
        // ImGui wants End() for every Begin(), even one that returns false for a collapsed window.
        ImGui::End();
        return;
    }
    for (const OverlayRow& row : overlayRows(scene)) {
        // The checkboxes share one label and object names may repeat; the object index keeps their
        // ImGui ids apart.
        ImGui::PushID(static_cast<int>(row.object));
        bool active = row.activeSelf;
        if (ImGui::Checkbox("##active", &active)) edits.push_back({row.object, -1, {}, active});
        // Only the name is indented, so the checkboxes stay in one column: depth 0 leaves a gap of
        // 4, depth 2 one of 32.
        ImGui::SameLine(0, 4 + 14.0f * static_cast<float>(row.depth));
        // Objects switched off through a parent are dimmed: their own flag alone does not tell.
        if (!row.activeInHierarchy) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        if (ImGui::Selectable(row.name.c_str(), hasSelection && selected == row.object)) {
            selected = row.object;
            hasSelection = true;
        }
        if (!row.activeInHierarchy) ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::End();
}

void DebugOverlay::Impl::buildInspector(engine::Scene& scene) {
    ImGui::SetNextWindowPos(ImVec2(320, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 420), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Object")) {
        ImGui::End();
        return;
    }
    // Looked up afresh each frame, because the selected object may have been destroyed since the
    // click; the selection is then dropped.
    engine::GameObject* object = hasSelection ? liveObject(scene, selected) : nullptr;
    if (!object) {
        hasSelection = false;
        ImGui::TextDisabled("click an object in the scene tree");
        ImGui::End();
        return;
    }
    ImGui::Text("%s", object->path().c_str());
    const auto& components = object->components();
    for (size_t ci = 0; ci < components.size(); ++ci) {
        engine::Component& component = *components[ci];
        ImGui::PushID(static_cast<int>(ci));
        if (ImGui::CollapsingHeader(std::string(component.type().name).c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            const int index = static_cast<int>(ci);
            bool enabled = component.enabled();
            if (ImGui::Checkbox("enabled", &enabled)) edits.push_back({selected, index, "enabled", enabled});
            // The field's kind picks the widget. Kinds other than bool, int and float are shown as
            // their JSON text and cannot be edited. "enabled" is skipped because the checkbox
            // above already covers it.
            forEachFieldJson(component, [&](const char* name, const std::string& json) {
                if (std::string_view(name) == "enabled") return;
                switch (engine::fieldKind(component, name)) {
                    case engine::FieldKind::Bool: {
                        bool value = engine::getBoolField(component, name).value_or(false);
                        if (ImGui::Checkbox(name, &value)) edits.push_back({selected, index, name, value});
                        break;
                    }
                    case engine::FieldKind::Int: {
                        int value = engine::getIntField(component, name).value_or(0);
                        if (ImGui::InputInt(name, &value)) edits.push_back({selected, index, name, static_cast<int32_t>(value)});
                        break;
                    }
                    case engine::FieldKind::Float: {
                        // A value of 50 moves by 0.5 per pixel dragged; 0.05 would give 0.0005 and
                        // is held at 0.001, so a value of 0 can still be dragged away from zero.
                        float value = engine::getFloatField(component, name).value_or(0.0f);
                        // The step follows the size so that both a fraction and a speed drag usefully.
                        float speed = std::max(0.001f, std::abs(value) * 0.01f);
                        if (ImGui::DragFloat(name, &value, speed)) edits.push_back({selected, index, name, value});
                        break;
                    }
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
    if (!ImGui::Begin("Frame")) {
        ImGui::End();
        return;
    }
    static const char* const kNames[kSeries] = {"frame", "logic", "physics", "navigation", "render"};
    // Until the ring is full, the oldest frame is in slot 0; after that it is in next, the slot to
    // be overwritten. With a history of 4 and next at 1, the slots are read 1, 2, 3, 0.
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
        // The scale ends a tenth above the worst frame, so a worst of 20 ms gives 22. The floor of
        // 0.1 keeps the range from being empty when all times are zero.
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
    if (!data || !data->Valid) return 0;
    vertices.clear();
    indices.clear();
    commands.clear();
    // The windows' lists go out as one frame; each command keeps its list's vertex base.
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        // Taken before this list is appended. If the first list has 100 vertices and 150 indices,
        // a command of the second with IdxOffset 30 and VtxOffset 0 starts at index 180 with
        // vertex base 100. The indices themselves are copied unchanged.
        const auto vertexBase = static_cast<uint32_t>(vertices.size());
        const auto indexBase = static_cast<uint32_t>(indices.size());
        // Relies on UiVertex having the same memory layout as ImGui's ImDrawVert; a change to
        // either breaks this cast.
        const auto* v = reinterpret_cast<const engine::UiVertex*>(list->VtxBuffer.Data);
        vertices.insert(vertices.end(), v, v + list->VtxBuffer.Size);
        indices.insert(indices.end(), list->IdxBuffer.Data, list->IdxBuffer.Data + list->IdxBuffer.Size);
        for (const ImDrawCmd& c : list->CmdBuffer) {
            if (c.UserCallback || c.ElemCount == 0) continue;
            commands.push_back({c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w, indexBase + c.IdxOffset, c.ElemCount,
                                vertexBase + c.VtxOffset});
        }
    }
    // The pointers are taken only now, since growing the vectors in the loop could have moved
    // their storage.
    engine::UiDrawFrame frame;
    frame.vertices = vertices.data();
    frame.vertexCount = static_cast<int>(vertices.size());
    frame.indices = indices.data();
    frame.indexCount = static_cast<int>(indices.size());
    frame.commands = commands.data();
    frame.commandCount = static_cast<int>(commands.size());
    return gl.draw(frame, windowSize, framebufferSize);
}

// Returns the number of draw calls made, or 0 when nothing is drawn. The size test also protects
// the division for the framebuffer scale below.
int DebugOverlay::draw(engine::Scene& scene, engine::Vec2 windowSize, engine::Vec2 framebufferSize, int lastDrawCalls) {
    Impl& m = *impl_;
    if (!m.ready || !m.open || windowSize.x <= 0 || windowSize.y <= 0) return 0;
    if (m.selectedScene != &scene) {
        m.selectedScene = &scene;
        m.hasSelection = false;
    }
    ContextScope scope(m.context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(windowSize.x, windowSize.y);
    io.DisplayFramebufferScale = ImVec2(framebufferSize.x / windowSize.x, framebufferSize.y / windowSize.y);
    // The newest total is in the slot before next, wrapping from 0 to the last one, and goes back
    // to seconds. ImGui needs a positive step, hence the floor; with no frame recorded yet, a
    // sixtieth of a second is used.
    io.DeltaTime = m.filled ? std::max(m.times[0][static_cast<size_t>((m.next + kOverlayFrameHistory - 1) % kOverlayFrameHistory)] / 1000.0f, 1e-4f)
                            : 1.0f / 60.0f;
    io.MousePos = ImVec2(m.mouse.x, m.mouse.y);
    io.MouseDown[0] = m.mouseDown;

    ImGui::NewFrame();
    m.buildTree(scene);
    m.buildInspector(scene);
    m.buildStats(scene, lastDrawCalls);
    ImGui::Render();
    m.wantsMouse = io.WantCaptureMouse;

    int calls = m.submit(windowSize, framebufferSize);
    // Applied once the builders have finished walking the objects and components that an edit may
    // change, so the result shows in the next frame. An edit can fail here if an earlier one in
    // the same batch removed its target.
    for (const OverlayEdit& edit : m.edits)
        if (!applyOverlayEdit(scene, edit)) engine::log::warning("debug overlay: edit of '" + edit.field + "' not applied");
    m.edits.clear();
    return calls;
}

}  // namespace app
