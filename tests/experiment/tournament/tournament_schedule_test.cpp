// The tournament schedule: every entry equally often, pairs equally often where the design
// allows it, copies when there are fewer entries than seats, the gauntlet's candidate at
// every table, and the same tables again for the same seed.

#include "experiment/tournament/tournament_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using experiment::ScheduleShape;
using experiment::TournamentSchedule;

// `plays` counts seats, so an entry with two copies at a table gains two there; `meetings` counts
// a pair once per table, however many copies sit at it.
struct Counts {
    std::vector<std::int64_t> plays;
    std::map<std::pair<int, int>, std::int64_t> meetings;  // distinct entries, i < j
};

Counts countRounds(const TournamentSchedule& schedule, int entries, std::int64_t rounds) {
    Counts c;
    c.plays.assign(static_cast<std::size_t>(entries), 0);
    for (std::int64_t r = 0; r < rounds; ++r)
        for (std::int64_t t = 0; t < schedule.tablesPerRound(); ++t) {
            std::vector<std::int32_t> seats = schedule.visit(r, t).seats;
            for (std::int32_t e : seats) ++c.plays[e];
            // Sorting first lets unique drop all copies and makes every key come out as i < j.
            // Seats {2, 0, 2, 1} add 2 to plays[2], and one meeting each to (0,1), (0,2) and
            // (1,2).
            std::sort(seats.begin(), seats.end());
            seats.erase(std::unique(seats.begin(), seats.end()), seats.end());
            for (std::size_t a = 0; a < seats.size(); ++a)
                for (std::size_t b = a + 1; b < seats.size(); ++b)
                    ++c.meetings[{seats[a], seats[b]}];
        }
    return c;
}

TEST(TournamentSchedule, CompleteDesignsAreExactlyBalanced) {
    // The expected numbers follow from K = q N' style counting of seats: 6 entries at 4 seats give
    // C(6,4) = 15 tables with C(5,3) = 10 for each entry. With 4 entries at 6 seats everyone sits
    // once and a pair sits again: C(4,2) = 6 tables, and 6 + 3 = 9 seats for each entry.
    struct Case {
        int entries, players, tables, perEntry;
    };
    // K >= N: all N-subsets; K < N: every entry q times and all r-subsets once more.
    for (const Case c : {Case{6, 4, 15, 10}, Case{12, 4, 495, 165}, Case{3, 4, 3, 4},
                         Case{2, 4, 1, 2}, Case{4, 6, 6, 9}, Case{5, 2, 10, 4}}) {
        const TournamentSchedule s(ScheduleShape{c.entries, c.players, -1, 7});
        ASSERT_TRUE(s.complete());
        EXPECT_EQ(s.tablesPerRound(), c.tables) << c.entries << " at " << c.players;
        const Counts n = countRounds(s, c.entries, 1);
        for (std::int64_t p : n.plays) EXPECT_EQ(p, c.perEntry) << c.entries << " at " << c.players;
        // The set keeps the distinct meeting counts, so a single element means that all pairs that
        // met did so equally often.
        std::set<std::int64_t> meetings;
        for (const auto& [pair, m] : n.meetings) meetings.insert(m);
        EXPECT_EQ(meetings.size(), 1u) << "every pair meets equally often";
        // A pair that never met has no key in the map and would escape the check above; the number
        // of keys rules that out.
        EXPECT_EQ(n.meetings.size(), static_cast<std::size_t>(c.entries * (c.entries - 1) / 2));
    }
}

TEST(TournamentSchedule, LargeFieldsGetACyclicDesignBalancedPerRoundAndPairsOnAverage) {
    const int k = 30, n = 6, rounds = 300;
    const TournamentSchedule s(ScheduleShape{k, n, -1, 11});
    ASSERT_FALSE(s.complete());
    EXPECT_EQ(s.tablesPerRound(), k);
    const Counts one = countRounds(s, k, 1);
    for (std::int64_t p : one.plays) EXPECT_EQ(p, n);
    const Counts many = countRounds(s, k, rounds);
    // Must hold before the loop below, which sees only pairs that have met: all 30 * 29 / 2 = 435
    // of them.
    ASSERT_EQ(many.meetings.size(), static_cast<std::size_t>(k * (k - 1) / 2));
    // A pair d < 6 apart in a round's order meets at 6 - d tables, 2 of the 29 others
    // being d apart: 30/29 meetings a round on average, with a variance of 110/29 - (30/29)^2.
    const double mean = rounds * 30.0 / 29,
                 sd = std::sqrt(rounds * (110.0 / 29 - mean * mean / rounds / rounds));
    // Here the mean is about 310.3 and sd about 28.6, so a pair may be some 143 meetings off. The
    // bound is wide because 435 pairs are tested at once; the fixed seed makes the outcome
    // repeatable.
    for (const auto& [pair, m] : many.meetings) EXPECT_NEAR(m, mean, 5 * sd);
}

TEST(TournamentSchedule, GauntletSeatsTheCandidateAtEveryTableOnce) {
    // With 3 entries at 4 seats the two opponents must fill three seats, so one of them is copied,
    // but never the candidate.
    for (const auto& [entries, players] : {std::pair{8, 4}, {3, 4}, {40, 6}}) {
        const int candidate = 1;
        const TournamentSchedule s(ScheduleShape{entries, players, candidate, 3});
        for (std::int64_t t = 0; t < s.tablesPerRound(); ++t) {
            const auto seats = s.visit(0, t).seats;
            EXPECT_EQ(std::count(seats.begin(), seats.end(), candidate), 1);
        }
        const Counts c = countRounds(s, entries, 1);
        for (int e = 0; e < entries; ++e)
            if (e != candidate) {
                // All opponents are compared with the first entry that is not the candidate, which
                // is entry 0 here.
                EXPECT_EQ(c.plays[e], c.plays[candidate == 0 ? 1 : 0]) << e;
            }
    }
}

TEST(TournamentSchedule, SameSeedSameTablesAndSeatOrdersChangeBetweenRounds) {
    // Two schedules built separately from the same shape: equal visits show that a table depends
    // on the shape, round and index alone.
    const TournamentSchedule a(ScheduleShape{12, 4, -1, 5}), b(ScheduleShape{12, 4, -1, 5});
    const TournamentSchedule other(ScheduleShape{12, 4, -1, 6});
    int differentSeating = 0;
    for (std::int64_t t = 0; t < a.tablesPerRound(); ++t) {
        EXPECT_EQ(a.visit(3, t).seats, b.visit(3, t).seats);
        EXPECT_EQ(a.visit(3, t).seed, b.visit(3, t).seed);
        EXPECT_NE(a.visit(3, t).seed, other.visit(3, t).seed);
        EXPECT_NE(a.visit(3, t).seed, a.visit(4, t).seed);
        // A table may draw the same seats in both rounds by chance, so only more than half of the
        // 495 tables have to differ.
        differentSeating += a.visit(3, t).seats != a.visit(4, t).seats;
    }
    EXPECT_GT(differentSeating, a.tablesPerRound() / 2);
}

// validate() gives a value that tests true when it refuses a shape. Refused are a single entry, a
// single seat, 33 seats, and candidate 4 where the entries are 0 to 3; 2 entries at 32 seats pass,
// as copies fill the table.
TEST(TournamentSchedule, RefusesShapesItCannotSeat) {
    EXPECT_TRUE(experiment::validate(ScheduleShape{1, 4, -1, 0}));
    EXPECT_TRUE(experiment::validate(ScheduleShape{4, 1, -1, 0}));
    EXPECT_TRUE(experiment::validate(ScheduleShape{4, 33, -1, 0}));
    EXPECT_TRUE(experiment::validate(ScheduleShape{4, 4, 4, 0}));
    EXPECT_FALSE(experiment::validate(ScheduleShape{2, 32, 0, 0}));
}

}  // namespace
