#include "services/FarControl.h"

#include <memory>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/web/Web.h"
#include "player/PlayerStats.h"
#include "services/GoogleAds.h"
#include "services/RemoteText.h"
#include "torus/PefectTorus.h"

namespace game {

TA_REGISTER_COMPONENT(FarControl);

namespace {

// Selectors FarControl_Price takes for actions 11, 12 and 13.
constexpr int32_t kPriceSelectorOf11 = 3;

template <class T>
T* registryField(engine::Ref<T> Gf::*field) {
    return Gf::master ? ((*Gf::master).*field).get() : nullptr;
}

// A stored value under a key the scene data names; a probe without a key keeps what it has.
float storedFloat(const std::string& key, float fallback) {
    return key.empty() ? fallback : engine::prefs().getFloat(key, fallback);
}
int32_t storedInt(const std::string& key, int32_t fallback) {
    return key.empty() ? fallback : engine::prefs().getInt(key, fallback);
}

}  // namespace

void FarControl::describe(engine::FieldVisitor& v) {
    v.field("ActionNum", ActionNum);
    v.field("ViewInt", ViewInt);
    v.field("isString", isString);
    v.field("URL", URL);
    v.field("TargetText_1", TargetText_1);
    v.field("TargetText_2", TargetText_2);
    v.field("isFloat", isFloat);
    v.field("URL_Float", URL_Float);
    v.field("TargetFloat", TargetFloat);
    v.field("isSave_Float", isSave_Float);
    v.field("isSaveIF_0_Float", isSaveIF_0_Float);
    v.field("Data_Float", Data_Float);
    v.field("isInt", isInt);
    v.field("URL_Int", URL_Int);
    v.field("TargetInt", TargetInt);
    v.field("isSave_Int", isSave_Int);
    v.field("isSaveIF_0_Int", isSaveIF_0_Int);
    v.field("Data_Int", Data_Int);
    v.field("isOnStart", isOnStart);
    v.field("isFalse", isFalse);
    v.field("isDestroy", isDestroy);
    v.field("isLoad", isLoad);
    v.field("Objects", Objects);
    v.op("StartChecking", [this] { StartChecking(); });
    v.op("OpenURL", [this](const std::string& url) { OpenURL(url); });
    v.op("ResetViewInt", [this] { ResetViewInt(); });
}

void FarControl::onFirstFrame() {
    if (isOnStart) StartChecking();
}

void FarControl::StartChecking() {
    if (ViewInt != 0) return;
    if (isString) startSequence(CheckOrderAssist(URL));
    if (isFloat) startSequence(CheckOrderAssist2(URL_Float));
    if (isInt) startSequence(CheckOrderAssist2(URL_Int));
}

engine::Sequence FarControl::CheckOrderAssist(std::string url) {
    std::shared_ptr<const engine::WebText> download = engine::web().download(engine::resolveWebAddress(url));
    engine::log::info("Checking for a New Version");
    while (!download->finished) co_await engine::nextFrame();
    TargetText_2 = download->body;
    CheckOrder();
}

engine::Sequence FarControl::CheckOrderAssist2(std::string url) {
    std::shared_ptr<const engine::WebText> download = engine::web().download(engine::resolveWebAddress(url));
    engine::log::info("Checking for a Int Value");
    while (!download->finished) co_await engine::nextFrame();
    if (isFloat) {
        TargetFloat = parseRemoteFloat(download->body).value_or(0.0f);
        engine::log::info("Url Got " + remoteNumberText(TargetFloat));
    }
    if (isInt) {
        TargetInt = parseRemoteInt(download->body).value_or(0);
        engine::log::info("Url Got " + std::to_string(TargetInt));
    }
    if (isSave_Float && (isSaveIF_0_Float || TargetFloat != 0.0f)) {
        if (Data_Float.empty()) engine::log::warning("FarControl '" + gameObject().name() + "': no Data_Float key to store under");
        else engine::prefs().setFloat(Data_Float, TargetFloat);
    }
    if (isSave_Int && (isSaveIF_0_Int || TargetInt != 0)) {
        if (Data_Int.empty()) engine::log::warning("FarControl '" + gameObject().name() + "': no Data_Int key to store under");
        else engine::prefs().setInt(Data_Int, TargetInt);
    }
    CheckOrder();
}

void FarControl::objectAction() {
    for (const engine::Ref<engine::GameObject>& object : Objects) {
        if (isFalse && object) object->setActive(false);
        if (isDestroy && object) engine::destroy(object.get());
    }
}

void FarControl::CheckOrder() {
    if (isLoad) {
        if (isFloat) TargetFloat = storedFloat(Data_Float, TargetFloat);
        if (isInt) TargetInt = storedInt(Data_Int, TargetInt);
    }
    Gf* gf = Gf::master.get();
    Gf2* gf2 = Gf2::master.get();
    switch (ActionNum) {
        case 0:
            if (TargetText_1 != TargetText_2 && !TargetText_2.empty()) objectAction();
            ViewInt = 1;
            break;
        case -10:
            if (isFloat && TargetFloat == 0.0f) objectAction();
            if (isFloat) ViewInt = 1;
            if (isInt && TargetInt == 0) objectAction();
            if (isInt) ViewInt = 1;
            break;
        case 1:
            if (gf) gf->isZuboAds = TargetFloat == 1.0f;
            break;
        case 2:
            if (GoogleAds* ads = registryField(&Gf::googleAds)) {
                ads->UseCustomSize = storedFloat(Data_Float, TargetFloat);
                engine::log::info("googleAds.UseCustomSize " + remoteNumberText(ads->UseCustomSize));
            }
            break;
        case 3:
            if (DeathController* death = registryField(&Gf::deathController)) {
                death->GetFreeCoinsResetValue = storedFloat(Data_Float, TargetFloat);
                engine::log::info("deathController.GetFreeCoinsResetValue " +
                                  remoteNumberText(death->GetFreeCoinsResetValue));
            }
            break;
        case 4:
            if (gf && TargetFloat != 0.0f) gf->TorusIncreseValue = TargetFloat;
            break;
        case 5:
            if (gf && TargetInt != 0) gf->HealMax = static_cast<float>(TargetInt);
            break;
        case 6:
            if (gf && TargetInt != 0) gf->HealMin = static_cast<float>(TargetInt);
            break;
        case 7:
            if (gf && TargetInt != 0) gf->CoinsMax = static_cast<float>(TargetInt);
            break;
        case 8:
            if (gf && TargetInt != 0) gf->CoinsMin = static_cast<float>(TargetInt);
            break;
        case 9:
            if (DifficultyController* d = registryField(&Gf::difficultyController); d && TargetFloat != 0.0f)
                d->NextSpownTimerSpeed = TargetFloat;
            break;
        case 10:
            if (gf2 && gf2->pefectTorus && TargetFloat != 0.0f) gf2->pefectTorus->PTActiveValue = TargetFloat;
            break;
        case 11:
        case 12:
        case 13:
            if (PlayerStats* stats = registryField(&Gf::playerStats); stats && TargetInt != 0)
                stats->FarControl_Price(kPriceSelectorOf11 - (ActionNum - 11), TargetInt);
            break;
        case 14:
            // Gated on the integer, yet copies the float: a float-only probe needs TargetInt from its data.
            if (gf2 && TargetInt != 0) gf2->DarkTorusValue = TargetFloat;
            break;
        case 16:
            if (DifficultyController* d = registryField(&Gf::difficultyController); d && TargetInt != 0)
                d->MaxDifficultyLevelCounter = TargetInt;
            break;
        case 17:
            if (gf2 && gf2->spownController && TargetInt != 0) gf2->spownController->MaxActiveSpownPoints = TargetInt;
            break;
        case 18:
            if (gf2 && gf2->spownControllerD && TargetInt != 0) gf2->spownControllerD->MaxActiveSpownPoints = TargetInt;
            break;
        default:
            break;
    }
}

void FarControl::OpenURL(const std::string& url) { engine::web().openUrl(engine::resolveWebAddress(url)); }

}  // namespace game
