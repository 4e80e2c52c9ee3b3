/*
 * Works out who sits at each table of each round, and in which order, from the shape and seed
 * alone. The constructor settles what the rounds share: the pool, how many full copies of it a
 * table holds, how many seats are left over, and whether all subsets for those seats are listed or
 * picked afresh each round. A visit then joins candidate, copies and subset and shuffles them.
 * Nothing changes after construction, so visits may be asked for in any order.
 */
#include "experiment/tournament/tournament_schedule.h"

#include <algorithm>
#include <numeric>

#include "engine/types.h"
#include "experiment/core/run_config.h"

namespace experiment {

namespace {

__extension__ using Wide = unsigned __int128;

// Fisher-Yates on draws keyed by (key, step); the bias of the 64-bit multiply-shift is
// below 2^-58 for any list a table can hold.
template <typename T>
void shuffle(std::vector<T>& items, std::uint64_t key) {
    // The draw is scaled to 0..i-1: at i = 4 a draw of three quarters of 2^64 gives j = 3, which
    // leaves the item in place.
    for (std::size_t i = items.size(); i > 1; --i) {
        const std::uint64_t draw = mixSeed(key, i);
        const auto j = static_cast<std::size_t>((Wide{draw} * i) >> 64);
        std::swap(items[i - 1], items[j]);
    }
}

// C(n, k), or limit + 1 once it exceeds limit.
std::int64_t choose(std::int64_t n, std::int64_t k, std::int64_t limit) {
    Wide c = 1;
    for (std::int64_t i = 1; i <= k; ++i) {
        // After step i this is C(n - k + i, i), so the division leaves no remainder: C(5, 2) goes
        // 4, then 4 * 5 / 2 = 10.
        c = c * static_cast<Wide>(n - k + i) / static_cast<Wide>(i);
        if (c > static_cast<Wide>(limit)) return limit + 1;
    }
    return static_cast<std::int64_t>(c);
}

// Distinct keys for the seat order and the seed of (round, slot), and for a round's
// permutation.
enum Stream : std::uint64_t { kSeating = 1, kTableSeed = 2, kRoundOrder = 3 };

// Mixed in one after the other, so that round 1, slot 2 does not share a key with round 2, slot 1.
std::uint64_t key(std::uint64_t seed, Stream stream, std::int64_t round, std::int64_t slot) {
    return mixSeed(mixSeed(mixSeed(seed, stream), static_cast<std::uint64_t>(round)),
                   static_cast<std::uint64_t>(slot));
}

}  // namespace

std::optional<std::string> validate(const ScheduleShape& s) {
    if (s.players < 2 || s.players > engine::kMaxPlayers)
        return "players must be 2..32, not " + std::to_string(s.players);
    // Two entries leave at least one in the pool beside a candidate; the constructor divides by
    // the pool's size.
    if (s.entries < 2) return "a tournament needs at least 2 entries";
    if (s.entries > 255) return "at most 255 entries";
    if (s.candidate >= s.entries) return "the gauntlet's candidate is not an entry";
    return std::nullopt;
}

TournamentSchedule::TournamentSchedule(const ScheduleShape& shape) : shape_(shape) {
    for (std::int32_t e = 0; e < shape.entries; ++e)
        if (e != shape.candidate) pool_.push_back(e);
    const auto pool = static_cast<std::int32_t>(pool_.size());
    const std::int32_t seats = shape.players - (shape.candidate >= 0 ? 1 : 0);
    // 3 entries at 4 seats give one copy and 1 extra, so 3 tables. 20 entries give no copy and 4
    // extra; C(20, 4) = 4845 is above the limit, so the round has 20 cyclic tables.
    copies_ = seats / pool;
    extra_ = seats % pool;
    const std::int64_t all = choose(pool, extra_, kMaxCompleteTables);
    complete_ = all <= kMaxCompleteTables;
    if (!complete_) {
        tables_ = pool;
        return;
    }
    // Every extra_-subset of the pool in lexicographic order of positions.
    std::vector<std::int32_t> at(static_cast<std::size_t>(extra_));
    std::iota(at.begin(), at.end(), 0);
    for (;;) {
        std::vector<std::int32_t> subset;
        for (std::int32_t p : at) subset.push_back(pool_[p]);
        subsets_.push_back(std::move(subset));
        // Looks for the rightmost position that can still rise. With 2 of 4, after {0, 3} it is
        // the first, giving {1, 2}. With no extra seats the one empty subset ends the loop.
        std::int32_t i = extra_ - 1;
        while (i >= 0 && at[i] == pool - extra_ + i) --i;
        if (i < 0) break;
        ++at[i];
        for (std::int32_t j = i + 1; j < extra_; ++j) at[j] = at[j - 1] + 1;
    }
    tables_ = static_cast<std::int64_t>(subsets_.size());
}

std::vector<std::int32_t> TournamentSchedule::subsetOf(std::int64_t round,
                                                       std::int64_t slot) const {
    if (complete_) return subsets_[static_cast<std::size_t>(slot)];
    std::vector<std::int32_t> order = pool_;
    shuffle(order, key(shape_.seed, kRoundOrder, round, 0));
    std::vector<std::int32_t> subset;
    // `tables_` is the pool's size here, so the run wraps: of 20, slot 18 with 4 extra takes
    // positions 18, 19, 0 and 1.
    for (std::int32_t i = 0; i < extra_; ++i)
        subset.push_back(order[static_cast<std::size_t>((slot + i) % tables_)]);
    return subset;
}

TableVisit TournamentSchedule::visit(std::int64_t round, std::int64_t slot) const {
    TableVisit v;
    if (shape_.candidate >= 0) v.seats.push_back(shape_.candidate);
    for (std::int32_t c = 0; c < copies_; ++c)
        v.seats.insert(v.seats.end(), pool_.begin(), pool_.end());
    const std::vector<std::int32_t> subset = subsetOf(round, slot);
    v.seats.insert(v.seats.end(), subset.begin(), subset.end());
    // Keyed by round as well, so a complete design, which repeats its tables every round, still
    // seats them anew.
    shuffle(v.seats, key(shape_.seed, kSeating, round, slot));
    v.seed = key(shape_.seed, kTableSeed, round, slot);
    return v;
}

}  // namespace experiment
