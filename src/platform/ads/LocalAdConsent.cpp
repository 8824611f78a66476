#include "platform/ads/LocalAdConsent.h"

#include "platform/Engine.h"
#include "platform/ui/BackKeyButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiKitBuild.h"

namespace engine {

namespace {

constexpr Vec2 kButton{560, 112};  // [reference px]
constexpr int32_t kPromptSortOrder = 1100;  // above the game and the game service's screens, under a full-screen ad

void post(std::function<void()> report) {
    if (Engine* e = Engine::current()) e->post(std::move(report));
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
    GameObject* panel = nullptr;
    // Keeps taps away from the game without dimming it a second time under the sign-in prompt of a first start.
    GameObject* root =
        uikit::makeScreen(*scene, std::string(kConsentPromptName), kPromptSortOrder, {0, 0, 0, 0}, {1300, 520}, panel);
    GameObject* title = scene->createObject("Question", panel);
    uikit::addRect(*title, {0, 110}, {1220, 220});
    uikit::addLabel(*scene, *title, say.question, uikit::kBodySize);
    Button* personal = uikit::addButton(*scene, *panel, "Personalised", say.personalised, {-310, -150}, kButton,
                                        uikit::kSmallSize, uikit::kConfirm);
    personal->addListener([this] { answer(true); });
    Button* plain = uikit::addButton(*scene, *panel, "NonPersonalised", say.nonPersonalised, {310, -150}, kButton,
                                     uikit::kSmallSize, uikit::kConfirm);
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
