#include "platform/ads/LocalAdConsent.h"

#include "platform/Engine.h"
#include "platform/ui/BackKeyButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiKit.h"
#include "platform/ui/UiRect.h"

namespace engine {

namespace {

constexpr int32_t kPromptSortOrder = 1100;  // above the game and the game service's screens, under a full-screen ad

void post(std::function<void()> report) {
    if (Engine* e = Engine::current()) e->post(std::move(report));
}

UiRect* addRect(GameObject& o, Vec2 at, Vec2 size) {
    auto* r = o.addComponent<UiRect>();
    r->anchoredPosition = at;
    r->size = size;
    return r;
}

void addLabel(Scene& scene, GameObject& parent, const std::string& text, int32_t fontSize, bool bold = false) {
    GameObject* o = scene.createObject("Label", &parent);
    auto* r = o->addComponent<UiRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->size = {0, 0};
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = "center";
    t->color = uikit::kText;
    t->bold = bold;
}

// In the interface kit's shapes and colours, like the game service's screens.
Button* addButton(Scene& scene, GameObject& parent, const char* name, const std::string& label, Vec2 at, Color color) {
    GameObject* o = scene.createObject(name, &parent);
    addRect(*o, at, {560, 112});
    auto* image = o->addComponent<Image>();
    image->sprite = "button";
    image->color = color;
    addLabel(scene, *o, label, uikit::kSmallSize, true);
    return o->addComponent<Button>();
}

}  // namespace

void LocalAdConsent::requestInfo(std::function<void(ConsentNeed)> done) {
    const ConsentNeed need = config_.required ? ConsentNeed::Required : ConsentNeed::NotRequired;
    post([done = std::move(done), need] {
        if (done) done(need);
    });
}

GameObject* LocalAdConsent::prompt() const {
    return prompt_.get();
}

void LocalAdConsent::ask(std::function<void(bool)> done) {
    waiting_.push_back(std::move(done));
    if (prompt_) return;  // the question is up: the one answer goes to every caller
    ++asked_;
    Engine* e = Engine::current();
    Scene* scene = e ? e->scene() : nullptr;
    if (!config_.showPrompt || !scene) {
        const bool personalised = config_.autoPersonalised;
        post([this, personalised] { answer(personalised); });
        return;
    }
    const AdConsentTexts say = config_.texts ? config_.texts() : AdConsentTexts{};
    GameObject* root = scene->createObject(std::string(kConsentPromptName));
    root->addComponent<Canvas>()->sortOrder = kPromptSortOrder;
    // Keeps taps away from the game without dimming it a second time under the sign-in prompt of a first start.
    root->addComponent<Image>()->color = {0, 0, 0, 0};
    auto* r = root->addComponent<UiRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->size = {0, 0};
    GameObject* panel = scene->createObject("Panel", root);
    addRect(*panel, {0, 0}, {1300, 520});
    auto* image = panel->addComponent<Image>();
    image->sprite = "panel";
    image->color = uikit::kPanel;
    GameObject* title = scene->createObject("Question", panel);
    addRect(*title, {0, 110}, {1220, 220});
    addLabel(*scene, *title, say.question, uikit::kBodySize);
    addButton(*scene, *panel, "Personalised", say.personalised, {-310, -150}, uikit::kConfirm)->addListener([this] {
        answer(true);
    });
    Button* plain = addButton(*scene, *panel, "NonPersonalised", say.nonPersonalised, {310, -150}, uikit::kConfirm);
    plain->addListener([this] { answer(false); });
    // The back key gives the answer that shares the least.
    root->addComponent<BackKeyButton>()->button = plain;
    scene->activate(*root);
    prompt_ = root;
}

void LocalAdConsent::answer(bool personalised) {
    if (prompt_) destroy(prompt_.get());
    prompt_ = nullptr;
    std::vector<std::function<void(bool)>> waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting)
        if (done) done(personalised);
}

}  // namespace engine
