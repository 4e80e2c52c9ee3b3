/*
 * Turns blocks of finished games into whole-number sums and adds such sums together. A block is
 * first sorted as failed, cut or counted, and just the counted ones reach the tallies, the pair
 * differences and the hit map. Because block totals are squared, a block must arrive whole in one
 * addBlock() call, while merge() joins partial runs of the same player count.
 */
#include "experiment/stats/run_sums.h"

#include <cassert>
#include <cmath>

namespace experiment {

namespace {

constexpr std::int64_t kLowWord = std::int64_t{1} << 32;

// A win shared by k players (1..32) in win units.
constexpr std::int64_t winUnits(std::int32_t k) noexcept { return (kWinUnitsPerGame + k / 2) / k; }

}  // namespace

// Low may exceed 2^32 after a raw sum, so that excess is carried here too. The carry must be read
// before low is reduced: low = 2^32 - 1 plus v = 1 gives 2^32, which raises high by 1 and leaves
// low at 0.
void WideCount::add(std::int64_t v) noexcept {
    assert(v >= 0);
    low += v % kLowWord;
    high += v / kLowWord + low / kLowWord;
    low %= kLowWord;
}

void WideCount::merge(const WideCount& o) noexcept {
    high += o.high;
    add(o.low);
}

// Carries are worked out for the comparison without being stored, so (high 0, low 2^32) equals
// (high 1, low 0).
bool operator==(const WideCount& a, const WideCount& b) noexcept {
    return a.high + a.low / kLowWord == b.high + b.low / kLowWord &&
           a.low % kLowWord == b.low % kLowWord;
}

long double WideCount::value() const noexcept {
    return static_cast<long double>(high) * static_cast<long double>(kLowWord) +
           static_cast<long double>(low);
}

void Tally::merge(const Tally& o) noexcept {
    games += o.games;
    blocks += o.blocks;
    halfPoints += o.halfPoints;
    blockSquares += o.blockSquares;
    for (std::size_t k = 0; k < topShares.size(); ++k) topShares[k] += o.topShares[k];
    blockWins.merge(o.blockWins);
    blockWinSquares.merge(o.blockWinSquares);
}

void PairTally::merge(const PairTally& o) noexcept {
    halfDiff += o.halfDiff;
    halfDiffSquares += o.halfDiffSquares;
}

RunSums::RunSums(std::int32_t n, bool keepHits)
    : players(n),
      failures(static_cast<std::size_t>(n)),
      strategies(static_cast<std::size_t>(n)),
      seats(static_cast<std::size_t>(n)),
      pairs(static_cast<std::size_t>(n * (n - 1) / 2)),
      hitMap(keepHits ? HitMap(n) : HitMap()) {}

std::int64_t toHalfPoints(double points) noexcept {
    const auto half = static_cast<std::int64_t>(std::llround(points * 2));
    assert(static_cast<double>(half) == points * 2);
    return half;
}

void RunSums::addBlock(std::span<const GameOutcome> block, std::span<const std::vector<Hit>> hits) {
    const std::int32_t n = players;
    assert(block.size() == 1 || static_cast<std::int32_t>(block.size()) == n);
    bool cut = false, failed = false;
    for (const GameOutcome& g : block) failed = failed || g.failedStrategy >= 0;
    // A failure outranks a cut, and this test runs before any sum changes: a block with both adds
    // nothing to cutGames, and its unfailed games are dropped with it.
    if (failed) {
        for (const GameOutcome& g : block) {
            if (g.failedStrategy < 0) continue;
            ++failedGames;
            ++failures[static_cast<std::size_t>(g.failedStrategy)]
                      [static_cast<std::size_t>(g.failure)];
        }
        ++failedBlocks;
        return;
    }
    for (const GameOutcome& g : block) {
        cutGames += g.cut;
        cut = cut || g.cut;
    }
    if (cut) {
        ++cutBlocks;
        return;
    }

    // Totals are gathered over the whole block because the squares need them: half points 3 and 5
    // in two games give 8^2 = 64, not 9 + 25 = 34.
    std::array<std::int64_t, engine::kMaxPlayers> byStrategy{};
    std::array<std::int64_t, engine::kMaxPlayers> bySeat{};
    std::array<std::int64_t, engine::kMaxPlayers> winsByStrategy{};
    std::array<std::int64_t, engine::kMaxPlayers> winsBySeat{};
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(block.size()); ++k) {
        const GameOutcome& g = block[k];
        double top = g.points[1];
        for (std::int32_t seat = 2; seat <= n; ++seat) top = std::max(top, g.points[seat]);
        std::int32_t onTop = 0;
        for (std::int32_t seat = 1; seat <= n; ++seat) onTop += g.points[seat] == top;
        for (std::int32_t seat = 1; seat <= n; ++seat) {
            // The game's index k is also its seat shift, so games passed out of order would credit
            // the wrong strategies.
            const std::int32_t st = strategyAt(seat, k, n);
            const std::int64_t half = toHalfPoints(g.points[seat]);
            byStrategy[st] += half;
            bySeat[seat - 1] += half;
            if (g.points[seat] == top) {
                // With three seats level on top, each gets one count in topShares[3] and 720720 /
                // 3 = 240240 win units.
                ++strategies[st].topShares[onTop];
                ++seats[seat - 1].topShares[onTop];
                winsByStrategy[st] += winUnits(onTop);
                winsBySeat[seat - 1] += winUnits(onTop);
            }
        }
        rounds += g.rounds;
    }
    const auto games = static_cast<std::int64_t>(block.size());
    const auto add = [games](Tally& t, std::int64_t half, std::int64_t blockWins) {
        t.games += games;
        t.blocks += 1;
        t.halfPoints += half;
        t.blockSquares += half * half;
        t.blockWins.add(blockWins);
        // A player winning all of 32 games alone has 23063040 units, whose square, about 5.3e14,
        // still fits 64 bits.
        t.blockWinSquares.add(blockWins * blockWins);
    };
    for (std::int32_t i = 0; i < n; ++i) {
        add(strategies[i], byStrategy[i], winsByStrategy[i]);
        add(seats[i], bySeat[i], winsBySeat[i]);
        for (std::int32_t j = i + 1; j < n; ++j) {
            // Subtracting within the block before squaring keeps the two strategies paired, so
            // what moves both alike cancels.
            const std::int64_t d = byStrategy[i] - byStrategy[j];
            PairTally& p = pairs[pairIndex(i, j, n)];
            p.halfDiff += d;
            p.halfDiffSquares += d * d;
        }
    }
    ++blocks;
    this->games += games;
    if (!hitMap.kept()) return;
    assert(hits.size() == block.size());
    for (std::size_t k = 0; k < hits.size(); ++k)
        hitMap.addGame(hits[k], static_cast<std::int32_t>(k));
}

void RunSums::merge(const RunSums& o) {
    // A default-constructed target takes over the other's sizes along with its sums; the loops
    // below would run over its empty vectors and lose them.
    if (players == 0) {
        *this = o;
        return;
    }
    assert(o.players == 0 || o.players == players);
    if (o.players == 0) return;
    blocks += o.blocks;
    games += o.games;
    rounds += o.rounds;
    cutGames += o.cutGames;
    cutBlocks += o.cutBlocks;
    failedGames += o.failedGames;
    failedBlocks += o.failedBlocks;
    for (std::size_t i = 0; i < failures.size(); ++i)
        for (std::size_t k = 0; k < failures[i].size(); ++k) failures[i][k] += o.failures[i][k];
    for (std::size_t i = 0; i < strategies.size(); ++i) {
        strategies[i].merge(o.strategies[i]);
        seats[i].merge(o.seats[i]);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].merge(o.pairs[i]);
    hitMap.merge(o.hitMap);
}

}  // namespace experiment
