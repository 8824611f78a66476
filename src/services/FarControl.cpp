#include "services/FarControl.h"

#include <memory>
#include <optional>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "platform/EngineCalls.h"
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"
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

// What the game's own rules can play with, for the value each action applies (docs/online.md). A
// published or stored value outside is refused with one warning line and changes nothing. Actions
// without a row take any number: 1 (1 picks the first ad network), 2 (0 or less is the standard
// banner), 11 to 13 (change nothing) and the store-only probes (any int or float is a switch).
struct RemoteRange {
    bool ofInt;         // the integer value, else the float
    double lowest;
    double highest;
    bool lowestOpen;    // lowest itself is outside
    const char* what;
};

std::optional<RemoteRange> rangeOf(int32_t action) {
    switch (action) {
        case 3: return RemoteRange{false, 1, 100, false, "the free-coins spacing (runs)"};
        case 4: return RemoteRange{false, 0, 10, true, "the torus charge of a tap"};
        case 5: return RemoteRange{true, 1, 1000, false, "HealMax"};
        case 6: return RemoteRange{true, 1, 1000, false, "HealMin"};
        case 7: return RemoteRange{true, 1, 1000, false, "CoinsMax"};
        case 8: return RemoteRange{true, 1, 1000, false, "CoinsMin"};
        // A tick every frame below this; the interval steps down by 0.2 s while above the floor.
        case 9: return RemoteRange{false, 0.5, 60, false, "the spawn interval floor (s)"};
        // A firing leaves up to the long ring's charge behind: a threshold at or below it fires again
        // and again on its own leftover.
        case 10: return RemoteRange{false, PefectTorus::kLongRingCharge, 1000, true, "the torus firing threshold"};
        case 14: return RemoteRange{false, 0, 1000, true, "DarkTorusValue"};
        case 16: return RemoteRange{true, 1, 100, false, "the spawn ticks of a level-up"};
        // A level-up drops the spawn points back to this many; a maximum below it is never met again
        // and the points climb for ever.
        case 17:
        case 18: return RemoteRange{true, SpownController::kResetSpownPoints, 50, false, "the spawn points"};
        default: return std::nullopt;
    }
}

bool inRange(const RemoteRange& r, double value) {
    return (r.lowestOpen ? value > r.lowest : value >= r.lowest) && value <= r.highest;
}

std::string rangeText(const RemoteRange& r) {
    return (r.lowestOpen ? "above " : "") + remoteNumberText(static_cast<float>(r.lowest)) + " to " +
           remoteNumberText(static_cast<float>(r.highest));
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
    engine::log::debug("Checking for a Int Value");
    while (!download->finished) co_await engine::nextFrame();
    // A failure is not a value: a download that failed (the empty text), a body that is not text (the
    // client gives it as empty) or one that is not a number leaves the fields and the store as they were.
    std::optional<float> gotFloat = isFloat ? parseRemoteFloat(download->body) : std::nullopt;
    std::optional<int32_t> gotInt = isInt ? parseRemoteInt(download->body) : std::nullopt;
    if (const std::optional<RemoteRange> range = rangeOf(ActionNum)) {
        if (range->ofInt && gotInt && !accepts(static_cast<double>(*gotInt), url)) gotInt.reset();
        if (!range->ofInt && gotFloat && !accepts(*gotFloat, url)) gotFloat.reset();
    }
    if (!gotFloat && !gotInt) {
        engine::log::debug("Url Got no number");
        // What the store kept from an earlier start still applies, as it would after a published value.
        if (appliesStoredValue()) CheckOrder();
        co_return;
    }
    if (gotFloat) {
        TargetFloat = *gotFloat;
        engine::log::debug("Url Got " + remoteNumberText(TargetFloat));
    }
    if (gotInt) {
        TargetInt = *gotInt;
        engine::log::debug("Url Got " + std::to_string(TargetInt));
    }
    if (gotFloat && isSave_Float && (isSaveIF_0_Float || TargetFloat != 0.0f)) {
        if (Data_Float.empty()) engine::log::warning("FarControl '" + gameObject().name() + "': no Data_Float key to store under");
        else engine::prefs().setFloat(Data_Float, TargetFloat);
    }
    if (gotInt && isSave_Int && (isSaveIF_0_Int || TargetInt != 0)) {
        if (Data_Int.empty()) engine::log::warning("FarControl '" + gameObject().name() + "': no Data_Int key to store under");
        else engine::prefs().setInt(Data_Int, TargetInt);
    }
    CheckOrder();
}

bool FarControl::accepts(double value, const std::string& from) const {
    const std::optional<RemoteRange> range = rangeOf(ActionNum);
    if (!range || inRange(*range, value)) return true;
    engine::log::warning("FarControl '" + gameObject().name() + "': " + remoteNumberText(static_cast<float>(value)) +
                         " from " + from + " for " + range->what + " is outside " + rangeText(*range) +
                         "; the old value stays");
    return false;
}

bool FarControl::appliesStoredValue() const {
    auto stored = [](const std::string& key) { return !key.empty() && engine::prefs().hasKey(key); };
    if (ActionNum == 2 || ActionNum == 3) return stored(Data_Float);
    return isLoad && ((isFloat && stored(Data_Float)) || (isInt && stored(Data_Int)));
}

void FarControl::objectAction() {
    for (const engine::Ref<engine::GameObject>& object : Objects) {
        if (isFalse && object) object->setActive(false);
        if (isDestroy && object) engine::destroy(object.get());
    }
}

void FarControl::CheckOrder() {
    if (isLoad) {
        // A stored value is held to the same range as a published one (it may come from an older build).
        const std::optional<RemoteRange> range = rangeOf(ActionNum);
        if (isFloat) {
            const float stored = storedFloat(Data_Float, TargetFloat);
            if (!range || range->ofInt || accepts(stored, "the store")) TargetFloat = stored;
        }
        if (isInt) {
            const int32_t stored = storedInt(Data_Int, TargetInt);
            if (!range || !range->ofInt || accepts(static_cast<double>(stored), "the store")) TargetInt = stored;
        }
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
                const float spacing = storedFloat(Data_Float, TargetFloat);
                if (!accepts(spacing, "the store")) break;
                death->GetFreeCoinsResetValue = spacing;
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
