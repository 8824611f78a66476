/*
 * Recomputes the answer every frame and writes one of two colours to the target image, so a
 * changed balance or price shows without any notification.
 */
#include "presentation/AffordColour.h"

#include "core/Gf.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "platform/ui/Image.h"
#include "services/RemoveAdsController.h"

namespace game {

TA_REGISTER_COMPONENT(AffordColour);

void AffordColour::describe(engine::FieldVisitor& v) {
    v.field("Target", Target);
    v.field("Item", Item);
    v.field("Affordable", Affordable);
    v.field("TooDear", TooDear);
}

bool AffordColour::affordable() const {
    const PlayerStats* stats = Gf::stats();
    if (!stats) return false;
    // Reaching the price exactly is enough, but an upgrade at its maximum counts as not affordable
    // however many coins there are.
    if (Item == "damage") return stats->Coins >= stats->UpgradePrice_PlayerDamage && stats->PlayerDamage < stats->MaxPlayerDamage;
    if (Item == "removeAds") return stats->Coins >= RemoveAdsController::kPrice;
    // Any other Item value, not just "health", is judged by the health upgrade's rule.
    const HealthController* health = Gf::master->healthController.get();
    return health && stats->Coins >= stats->UpgradePrice_BaseHealth && health->MaxStartHealth < health->MaxHealth;
}

void AffordColour::onFrame() {
    if (engine::Image* image = Target.get()) image->color = affordable() ? Affordable : TooDear;
}

}  // namespace game
