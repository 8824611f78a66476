// One remote probe: downloads short texts from the makers' web addresses, reads them as a text, a
// float and/or an integer, optionally keeps the numbers in the preference store, and applies its
// action: the ad network, the banner size, a tuning value, or switching off and destroying listed objects.
// Any number per scene, placed by scene data; FarControlMaster restarts the probes on its own object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace game {

class FarControl : public engine::Behaviour {
public:
    int32_t ActionNum = -1;  // the apply step's action; -1 and unknown numbers do nothing
    int32_t ViewInt = 0;     // latch of the object actions: non-zero blocks StartChecking

    bool isString = true;        // download the text kind from URL
    std::string URL;             // http(s) address, or "remote:<name>" for one of the build's settings
    std::string TargetText_1;    // the build's own text
    std::string TargetText_2;    // the downloaded text

    bool isFloat = false;        // download URL_Float; parse every download as a float
    std::string URL_Float;
    float TargetFloat = 0.0f;
    bool isSave_Float = false;   // store TargetFloat under Data_Float after a download...
    bool isSaveIF_0_Float = false;  // ...even when it is 0
    std::string Data_Float;      // preference key (float)

    bool isInt = false;          // download URL_Int; parse every download as an integer
    std::string URL_Int;
    int32_t TargetInt = 0;
    bool isSave_Int = false;
    bool isSaveIF_0_Int = false;
    std::string Data_Int;        // preference key (int)

    bool isOnStart = true;   // start on the first frame
    bool isFalse = false;    // the object action switches Objects off
    bool isDestroy = false;  // the object action destroys Objects
    bool isLoad = false;     // before the action, take the stored values
    std::vector<engine::Ref<engine::GameObject>> Objects;

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;

    void StartChecking();
    engine::Sequence CheckOrderAssist(std::string url);   // the text kind
    engine::Sequence CheckOrderAssist2(std::string url);  // a numeric kind
    // The apply step, after every finished download.
    void CheckOrder();
    // Opens an address outside the game (http or https, or "remote:<name>").
    void OpenURL(const std::string& url);
    void ResetViewInt() { ViewInt = 0; }

private:
    void objectAction();
    // Whether the value lies in the range the game's rules give this probe's action; a warning line
    // naming where it came from when it does not.
    bool accepts(double value, const std::string& from) const;
    // Whether the apply step takes a value from the store (actions 2 and 3, or isLoad) that holds one.
    bool appliesStoredValue() const;
};

}  // namespace game
