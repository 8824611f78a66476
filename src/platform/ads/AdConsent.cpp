#include "platform/ads/AdConsent.h"

namespace engine {

namespace {

// Nobody to ask: ads may be requested at once, and the privacy choice has nothing to show.
class AbsentAdConsent final : public AdConsent {
public:
    void requestInfo(std::function<void(ConsentNeed)> done) override {
        if (done) done(ConsentNeed::NotRequired);
    }
    void ask(std::function<void(bool)>) override {}
};

AbsentAdConsent absent;
AdConsent* installed = nullptr;

}  // namespace

AdConsent& adConsent() {
    return installed ? *installed : absent;
}

void installAdConsent(AdConsent* consent) {
    installed = consent;
}

}  // namespace engine
