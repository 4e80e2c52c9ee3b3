#pragma once
// Who sits at which table in a tournament of K entries at tables of N seats, round by round.
//
// A table holds every entry of the pool q = N div P times (P the pool's size) plus r = N mod
// P entries once more, so K < N gives tables with copies and K >= N tables of distinct
// entries. Which r-subsets:
//  - all of them, every round, when there are at most kMaxCompleteTables: every entry plays
//    equally often and every pair meets equally often, exactly;
//  - otherwise a cyclic design on a fresh seeded permutation of the pool each round: slot j
//    takes the r entries that follow position j round the permutation. Every entry sits at
//    exactly r of the round's P tables, so entries play equally often, exactly; a pair meets
//    only when close in that round's permutation, and over the rounds every pair equally
//    often in expectation. A block design with every pair equal in every round exists only
//    for special K and N; the ratings need no more than a connected, balanced field.
// Gauntlet: the candidate sits at every table once and the pool (the other entries) fills
// the other N - 1 seats as above.
//
// A table is visited for a fixed number of blocks (N games rotated on shared dice, as a
// rotated run plays them), with its members in a seeded seat order, so the cyclic order of
// neighbours changes between rounds. Everything follows from the seed, the round and the
// slot: the same tournament is the same games whoever plays them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace experiment {

inline constexpr std::int64_t kMaxCompleteTables = 1000;

struct ScheduleShape {
    std::int32_t entries = 2;     // K >= 2
    std::int32_t players = 4;     // N, seats at a table
    std::int32_t candidate = -1;  // gauntlet: the entry at every table; -1 none
    std::uint64_t seed = 0;
};

// Why a schedule cannot be made; nothing when it can.
std::optional<std::string> validate(const ScheduleShape& shape);

struct TableVisit {
    std::vector<std::int32_t> seats;  // entry of seat 1..N at the block's first game, at s-1
    std::uint64_t seed = 0;           // the run seed of the table's blocks on this visit
};

class TournamentSchedule {
public:
    explicit TournamentSchedule(const ScheduleShape& shape);

    // Tables of one round: C(P, r) when complete, P otherwise (1 when r = 0).
    std::int64_t tablesPerRound() const noexcept { return tables_; }
    bool complete() const noexcept { return complete_; }
    TableVisit visit(std::int64_t round, std::int64_t slot) const;

private:
    std::vector<std::int32_t> subsetOf(std::int64_t round, std::int64_t slot) const;

    ScheduleShape shape_;
    std::vector<std::int32_t> pool_;
    std::int32_t copies_ = 0, extra_ = 0;  // q and r
    bool complete_ = true;
    std::int64_t tables_ = 1;
    std::vector<std::vector<std::int32_t>> subsets_;  // complete design, in lexicographic order
};

}  // namespace experiment
