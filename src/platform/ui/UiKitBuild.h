// The interface kit's pieces for screens the engine builds in code rather than from templates: the
// local game service's sign-in prompt and leaderboard, and the local consent question.
// The local platform services call these while they build a screen; the pieces are plain UI objects.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math/Math.h"
#include "platform/ui/UiKit.h"

namespace engine {

class Button;
class GameObject;
class Scene;
class Text;
class UiRect;

namespace uikit {

// A rect at a position of its parent's middle, of a size [reference px].
UiRect* addRect(GameObject& o, Vec2 anchoredPosition, Vec2 size);
// A text filling its parent.
Text* addLabel(Scene& scene, GameObject& parent, const std::string& text, int32_t fontSize, Color color = kText,
               bool bold = false, const char* alignment = "center");
// A title in the titles' face, gold with a dark stroke and a drop shadow, as on the game's own screens.
void addTitle(Scene& scene, GameObject& parent, const std::string& text, int32_t fontSize);
void addIcon(Scene& scene, GameObject& parent, const char* sprite, Vec2 at, float side, Color color = {1, 1, 1, 1});
// A kit button with a bold label; the caller adds the listener.
Button* addButton(Scene& scene, GameObject& parent, const char* name, const std::string& label, Vec2 at, Vec2 size,
                  int32_t labelSize, Color color);
// A full-screen canvas in the backdrop's colour (which also keeps taps away from the game) with a panel in
// the middle; the caller fills the panel and activates the root.
GameObject* makeScreen(Scene& scene, const std::string& name, int32_t sortOrder, Color backdrop, Vec2 panelSize,
                       GameObject*& panel);

}  // namespace uikit
}  // namespace engine
