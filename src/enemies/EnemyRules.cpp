/*
 * Each query reads the registries afresh and caches nothing, and a missing registry, torus or
 * stats object counts as "no".
 */
#include "enemies/EnemyRules.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "platform/log/Log.h"
#include "player/PlayerStats.h"
#include "torus/PefectTorus.h"

namespace game {

namespace {
constexpr size_t kHealthMaxMarker = 2;  // PlayerStats::Object entry shown at the health ceiling
constexpr size_t kDamageMaxMarker = 6;  // and the one shown at the damage ceiling

// The size test must come first: with three entries, index 2 is read, while 6 gives false instead
// of reading past the end.
bool markerActive(const PlayerStats& stats, size_t index) {
    return index < stats.Object.size() && stats.Object[index] && stats.Object[index]->activeSelf();
}
}  // namespace

bool perfectTorusIsUp() {
    const Gf2* gf2 = Gf2::master.get();
    return gf2 && gf2->pefectTorus && gf2->pefectTorus->isActive;
}

bool maxMarkerIsActive() {
    const PlayerStats* stats = Gf::stats();
    return stats && (markerActive(*stats, kHealthMaxMarker) || markerActive(*stats, kDamageMaxMarker));
}

void breakPerfectTorus() {
    Gf2* gf2 = Gf2::master.get();
    if (gf2 && gf2->pefectTorus) gf2->pefectTorus->DestroyTorus();
    // Logged even when there was no torus to break.
    engine::log::debug("Call Destroy Torus");
}

}  // namespace game
