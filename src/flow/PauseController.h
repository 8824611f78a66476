// The pause menu bound to the back key, and the graphics-quality setting with the settings canvas that
// the very first start shows in place of the start screen. Pausing stops game time.
// One per scene, reached as Gf::master->pauseController; the menu's controls call Pause(), Resume(),
// the quality operations and OnConfirmPress(); the back key is read every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/GameObject.h"

namespace game {

class PauseController : public engine::Behaviour {
public:
    bool isOnGame = false;                   // a run has started in this scene; false is the start screen
    bool isPaused = false;                   // the pause is open (or the tutorial runs)
    engine::Ref<engine::GameObject> Canvas;  // the pause menu; while it shows, drags and taps are ignored
    engine::Ref<engine::GameObject> Panel1;  // the main page of the pause menu
    engine::Ref<engine::GameObject> Panel2;  // the second page; the back key on the start screen shows it alone
    int32_t isOnStart = 1;                   // 1: this start shows the settings canvas (first arena only)
    int32_t isOnStart_2 = 1;                 // 0: a confirm press asks for an interstitial
    int32_t QualityInt = 0;                  // 0 = low, anything else = high
    engine::Ref<engine::GameObject> SettingsCanvas;
    std::vector<engine::Ref<engine::GameObject>> QualityState;  // 0 marks low as chosen, 1 marks high

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    // The back key.
    void onFrame() override;
    // Going to the background pauses a run with the pause menu, as the back key does.
    void onApplicationPause() override;

    // Choose a quality level and store NewQuality as given (the next start reads non-zero as high).
    void Quality_Low(int32_t NewQuality);
    void Quality_High(int32_t NewQuality);
    // Marks the settings as seen.
    void ConfirmSettings();
    // The confirm control of the settings canvas; it neither hides the canvas nor shows the start screen.
    void OnConfirmPress();
    // Opens the pause; while open, returns from the second page (or closes a start-screen pause).
    void Pause();
    void Resume();
    // Hides the settings canvas and shows the start screen again, as the back key does; the confirm
    // control calls it after OnConfirmPress().
    void CloseSettings();

private:
    void closeUpgradePanel();
    void openPauseMenu();
};

}  // namespace game
