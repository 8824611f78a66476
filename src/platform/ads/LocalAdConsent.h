// The local consent service: a stand-in for the ad network's consent SDK that runs inside the game.
// Where its settings say the player's region needs consent it puts a question on screen, a canvas of
// its own with "personalised" and "non-personalised" answers (the back key answers non-personalised),
// or answers by itself in runs without a player.
// Made by the program (or a test) with settings from the build, and installed with installAdConsent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdConsent.h"
#include "platform/scene/Ref.h"

namespace engine {

class GameObject;

struct AdConsentTexts {
    std::string question = "Ads keep this game free. May the ad networks use data from this device to choose the ads you see?";
    std::string personalised = "Personalised ads";
    std::string nonPersonalised = "Non-personalised ads";
};

struct LocalAdConsentConfig {
    bool required = true;         // the player's region needs the question asked
    bool showPrompt = true;       // true: the question waits on screen for the player
    bool autoPersonalised = true; // without the prompt: the answer given at once
    // Asked each time the question opens; none keeps the English texts.
    std::function<AdConsentTexts()> texts;
};

inline constexpr std::string_view kConsentPromptName = "AdConsentPrompt";

class LocalAdConsent final : public AdConsent {
public:
    explicit LocalAdConsent(LocalAdConsentConfig config) : config_(std::move(config)) {}
    LocalAdConsent(const LocalAdConsent&) = delete;
    LocalAdConsent& operator=(const LocalAdConsent&) = delete;

    void requestInfo(std::function<void(ConsentNeed)> done) override;
    void ask(std::function<void(bool)> done) override;

    // A run that turns out to have no window answers by itself from then on.
    void setPromptMode(bool showPrompt) { config_.showPrompt = showPrompt; }
    GameObject* prompt() const;  // the question on screen, or nullptr
    int32_t questionsAsked() const { return asked_; }

private:
    void answer(bool personalised);

    LocalAdConsentConfig config_;
    std::vector<std::function<void(bool)>> waiting_;
    Ref<GameObject> prompt_;
    int32_t asked_ = 0;
};

}  // namespace engine
