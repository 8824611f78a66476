/*
 * Builds small object trees for screens made in code: each helper creates or takes a scene object,
 * gives it a UiRect and adds the components that draw it. The larger pieces are composed of the
 * smaller ones, so a button is a placed image with a label child, and a title is a label with
 * effects added to the same object.
 */
#include "platform/ui/UiKitBuild.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace engine::uikit {

UiRect* addRect(GameObject& o, Vec2 anchoredPosition, Vec2 size) {
    auto* r = o.addComponent<UiRect>();
    r->anchoredPosition = anchoredPosition;
    r->size = size;
    return r;
}

namespace {

// Anchors on opposite corners with no added size give exactly the parent's span: inside a 400x100
// button the rect is 400x100, and it follows the parent when that is resized.
void fillParent(GameObject& o) {
    auto* r = o.addComponent<UiRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->size = {0, 0};
}

}  // namespace

Text* addLabel(Scene& scene, GameObject& parent, const std::string& text, int32_t fontSize, Color color, bool bold,
               const char* alignment) {
    GameObject* o = scene.createObject("Label", &parent);
    fillParent(*o);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = color;
    t->bold = bold;
    return t;
}

void addTitle(Scene& scene, GameObject& parent, const std::string& text, int32_t fontSize) {
    Text* t = addLabel(scene, parent, text, fontSize, kTitle, true);
    // Bold is set as well because the renderer falls back to the bold face for the whole title
    // when the titles' face lacks one of its characters.
    t->display = true;
    auto* outline = t->gameObject().addComponent<Outline>();
    outline->color = kTitleOutline;
    outline->width = 4;
    auto* shadow = t->gameObject().addComponent<ShadowEffect>();
    shadow->color = {0, 0, 0, 0.45f};
    // y grows upwards here, so -6 drops the shadow below the letters.
    shadow->distance = {0, -6};
}

void addIcon(Scene& scene, GameObject& parent, const char* sprite, Vec2 at, float side, Color color) {
    GameObject* o = scene.createObject("Icon", &parent);
    addRect(*o, at, {side, side});
    auto* image = o->addComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
}

Button* addButton(Scene& scene, GameObject& parent, const char* name, const std::string& label, Vec2 at, Vec2 size,
                  int32_t labelSize, Color color) {
    GameObject* o = scene.createObject(name, &parent);
    addRect(*o, at, size);
    auto* image = o->addComponent<Image>();
    image->sprite = "button";
    image->color = color;
    // As a child, the label is drawn over the image and shrinks with the pressed button, while the
    // pressed tint reaches only the image.
    addLabel(scene, *o, label, labelSize, kText, true);
    return o->addComponent<Button>();
}

GameObject* makeScreen(Scene& scene, const std::string& name, int32_t sortOrder, Color backdrop, Vec2 panelSize,
                       GameObject*& panel) {
    GameObject* root = scene.createObject(name);
    root->addComponent<Canvas>()->sortOrder = sortOrder;
    root->addComponent<Image>()->color = backdrop;
    // The Canvas decides the root's rectangle whatever these values are, since rectOf asks for a
    // Canvas first.
    fillParent(*root);
    panel = scene.createObject("Panel", root);
    addRect(*panel, {0, 0}, panelSize);
    auto* image = panel->addComponent<Image>();
    image->sprite = "panel";
    image->color = kPanel;
    return root;
}

}  // namespace engine::uikit
