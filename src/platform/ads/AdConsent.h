// The player's consent to ads: whether the law where the player lives needs the question asked before
// any ad is requested, and the question itself (personalised ads, or non-personalised ones only).
// On a phone this is the ad network's consent SDK (UMP); the program installs the local stand-in
// (LocalAdConsent); without one nobody needs asking. The ads manager asks it before the first request.
// Answers arrive later, on the game thread between frames, except the absent client's "not required".
#pragma once

#include <functional>

namespace engine {

enum class ConsentNeed { NotRequired, Required };

class AdConsent {
public:
    virtual ~AdConsent() = default;
    // Whether this player must be asked (the region's law), as the consent service knows it.
    virtual void requestInfo(std::function<void(ConsentNeed need)> done) = 0;
    // Puts the question to the player; done(personalised) with the answer. Asked again while the
    // question is up, both callers hear the one answer.
    virtual void ask(std::function<void(bool personalised)> done) = 0;
};

AdConsent& adConsent();
// nullptr restores the absent service. The caller keeps it alive while installed.
void installAdConsent(AdConsent* consent);

}  // namespace engine
