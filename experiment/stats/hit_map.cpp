/*
 * Counts each hit twice, once for the strategy that made it and once for the one that took it, and
 * adds such maps together field by field.
 */
#include "experiment/stats/hit_map.h"

#include <cassert>

#include "engine/types.h"
#include "experiment/core/run_config.h"

namespace experiment {

// hits is sized from trackLength and wasHit from hits, so the members must stay declared in this
// order.
HitMap::HitMap(std::int32_t players)
    : strategies(players),
      trackLength(engine::kSectionLength * players),
      hits(static_cast<std::size_t>(players * trackLength)),
      wasHit(hits.size()) {}

void HitMap::addGame(std::span<const Hit> game, std::int32_t gameInBlock) {
    const std::int32_t n = strategies;
    for (const Hit& h : game) {
        assert(h.hitterProgress >= 1 && h.hitterProgress <= trackLength);
        assert(h.victimProgress >= 1 && h.victimProgress <= trackLength);
        ++hits[at(strategyAt(h.hitter, gameInBlock, n), h.hitterProgress)];
        ++wasHit[at(strategyAt(h.victim, gameInBlock, n), h.victimProgress)];
    }
}

void HitMap::merge(const HitMap& o) {
    // A map that was not kept adds nothing; if this one was not kept, it takes the other whole,
    // sizes included.
    if (!o.kept()) return;
    if (!kept()) {
        *this = o;
        return;
    }
    assert(o.trackLength == trackLength);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        hits[i] += o.hits[i];
        wasHit[i] += o.wasHit[i];
    }
}

}  // namespace experiment
