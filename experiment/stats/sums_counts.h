#pragma once
// Every count of a run's sums, visited in one fixed order: the sums travel between the
// processes of a job as one array of words (merging sums is adding each count) and are
// kept in a checkpoint as one line of numbers.

#include <cstdint>
#include <tuple>

#include "experiment/stats/run_sums.h"

namespace experiment {

static_assert(sizeof(Tally) ==
                  sizeof(std::int64_t) * (8 + std::tuple_size_v<decltype(Tally{}.topShares)>),
              "a new count of Tally must be visited below");
static_assert(sizeof(PairTally) == 2 * sizeof(std::int64_t),
              "a new count of PairTally must be visited below");

template <class Sums, class Visit>
void visitCounts(Sums& s, Visit&& visit) {
    for (auto* count : {&s.blocks, &s.games, &s.rounds, &s.cutGames, &s.cutBlocks}) visit(*count);
    visit(s.failedGames);
    visit(s.failedBlocks);
    for (auto& f : s.failures)
        for (auto& k : f) visit(k);
    const auto tally = [&](auto& t) {
        visit(t.games);
        visit(t.blocks);
        visit(t.halfPoints);
        visit(t.blockSquares);
        for (auto& k : t.topShares) visit(k);
        for (auto* w : {&t.blockWins, &t.blockWinSquares}) {
            visit(w->high);
            visit(w->low);
        }
    };
    for (auto& t : s.strategies) tally(t);
    for (auto& t : s.seats) tally(t);
    for (auto& p : s.pairs) {
        visit(p.halfDiff);
        visit(p.halfDiffSquares);
    }
    // None when the run keeps no hit map, so the sums of other runs stay as they were.
    for (auto& k : s.hitMap.hits) visit(k);
    for (auto& k : s.hitMap.wasHit) visit(k);
}

}  // namespace experiment
