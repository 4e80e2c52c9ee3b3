// Playing a tournament: the engine's games of every table recorded for the right entries,
// the same placements for any thread count, a stop that keeps what was completed, and a
// checkpoint that resumes to exactly the uninterrupted result and refuses what is not one.

#include "experiment/tournament/tournament.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "experiment/stats/ratings.h"
#include "experiment/tournament/tournament_checkpoint.h"
#include "testing/checkpoint_edits.h"

namespace {

using experiment::PlayOptions;
using experiment::TournamentConfig;

engine::TMoveValues weights(int a, int b, int c, int d, int e, int f) {
    return {false, a, b, c, d, e, f};
}

TournamentConfig smallTournament() {
    TournamentConfig c;
    c.entries = {{"random", engine::TMoveValues{}},
                 {"hand", weights(500, 1000, 200, 800, 60, 600)},
                 {"hand-b", weights(100, 50, 0, 300, 0, 200)},
                 {"tuned", weights(248, 681, 553, 546, 418, 571)},
                 {"tuned-copy", weights(248, 681, 553, 546, 418, 571)}};
    c.players = 3;
    c.seed = 77;
    c.tableBlocks = 2;
    c.rounds = 3;
    return c;
}

PlayOptions threads(int t) {
    PlayOptions o;
    o.threads = t;
    return o;
}

TEST(Tournament, EveryVisitRecordsTheEnginesPointsForTheEntriesThatPlayedThem) {
    const TournamentConfig c = smallTournament();
    experiment::LocalBlockPlayer player;
    const auto r =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(2));
    const experiment::TournamentSchedule schedule(c.shape());
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(r.state.visitsDone, c.rounds * schedule.tablesPerRound());
    EXPECT_EQ(r.completed, r.state.placements);
    EXPECT_EQ(r.completed.games() + 3 * r.completed.cutBlocks(), c.rounds * c.gamesPerRound());

    // Each entry's half points: those of the same visits played as plain rotated runs.
    std::vector<std::int64_t> expected(c.entries.size(), 0), got(c.entries.size(), 0);
    for (std::int64_t v = 0; v < r.state.visitsDone; ++v) {
        const auto visit =
            schedule.visit(v / schedule.tablesPerRound(), v % schedule.tablesPerRound());
        const auto run = experiment::visitRun(c, visit);
        const auto sums = experiment::playBlocks(run, 0, run.blocks, threads(1)).sums;
        for (std::int32_t i = 0; i < c.players; ++i)
            expected[visit.seats[i]] += sums.strategies[i].halfPoints;
    }
    const auto& p = r.completed;
    for (std::int64_t cell = 0; cell < p.cells(); ++cell)
        for (std::int32_t m = 0; m < c.players; ++m)
            got[p.cellEntries(cell)[m]] += p.cellGames(cell) * p.cellHalf(cell)[m];
    EXPECT_EQ(got, expected);
}

TEST(Tournament, SamePlacementsAndRatingsForAnyThreadCount) {
    const TournamentConfig c = smallTournament();
    experiment::LocalBlockPlayer player;
    const auto one =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(1));
    const auto two =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(2));
    const auto five =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(5));
    EXPECT_EQ(one.completed, two.completed);
    EXPECT_EQ(one.completed, five.completed);
    const auto a = experiment::rate(one.completed, 0), b = experiment::rate(five.completed, 0);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(a.table[i].rating.estimate, b.table[i].rating.estimate);
        EXPECT_EQ(a.table[i].ratingSe, b.table[i].ratingSe);
    }
    // Two entries with the same weights: overlapping intervals, neither clearly ahead.
    EXPECT_LT(a.table[3].rating.low, a.table[4].rating.high);
    EXPECT_LT(a.table[4].rating.low, a.table[3].rating.high);
    EXPECT_GT(a.los(3, 4), 0.05);
    EXPECT_LT(a.los(3, 4), 0.95);
    // And weights far ahead of random.
    EXPECT_GT(a.table[3].rating.low, 200);
}

// A job of processes as the MPI transport is one: it shares each visit among them, one
// call at a time, at a cost per visit.
class SlowJob final : public experiment::BlockPlayer {
public:
    explicit SlowJob(std::chrono::milliseconds cost) : cost_(cost) {}
    experiment::RangeResult play(const experiment::RunConfig& config, std::int64_t first,
                                 std::int64_t last, const PlayOptions& options) override {
        ++calls;
        std::this_thread::sleep_for(cost_);
        return experiment::playBlocks(config, first, last, options);
    }
    std::int32_t processes() const noexcept override { return 2; }
    int calls = 0;

private:
    std::chrono::milliseconds cost_;
};

TEST(Tournament, AJobPlaysItsVisitsWhereTheyAreFasterWithTheSameResult) {
    const TournamentConfig c = smallTournament();
    experiment::LocalBlockPlayer player;
    const auto here =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(2));
    // Where the job's cost per visit is far above the visit's games, one visit tells and
    // the rest are played here; without a cost either way may be taken.
    for (const auto cost : {std::chrono::milliseconds(30), std::chrono::milliseconds(0)}) {
        SlowJob job(cost);
        const auto r =
            experiment::playTournament(job, c, experiment::startTournament(c), threads(2));
        EXPECT_EQ(r.completed, here.completed);
        if (cost.count() > 0) {
            EXPECT_EQ(job.calls, 1);
        }
    }
}

TEST(Tournament, StopKeepsCompletedBlocksAndACheckpointResumesToTheSameResult) {
    // Long enough that threads running ahead cannot finish it before the stop.
    TournamentConfig c = smallTournament();
    c.rounds = 40;
    experiment::LocalBlockPlayer player;
    const auto whole =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(2));

    // Stopped within a visit (one thread), or within several played side by side: the
    // standings hold their completed blocks, the state only the whole visits in order.
    for (const int t : {1, 3}) {
        std::atomic<bool> stop{false};
        PlayOptions options = threads(t);
        options.cancel = &stop;
        std::string checkpoint;
        experiment::TournamentCallbacks callbacks;
        callbacks.afterVisit = [&](const experiment::TournamentState& s) {
            checkpoint = experiment::checkpointText(c, s);
        };
        callbacks.progress = [&](std::int64_t games) {
            if (games >= 40) stop = true;
        };
        options.progressInterval = std::chrono::milliseconds(0);
        const auto cut = experiment::playTournament(player, c, experiment::startTournament(c),
                                                    options, callbacks);
        ASSERT_TRUE(cut.cancelled) << t;
        EXPECT_LT(cut.state.visitsDone, whole.state.visitsDone) << t;
        EXPECT_GE(cut.completed.games(), cut.state.placements.games()) << t;

        const auto parsed = experiment::parseTournamentCheckpoint(checkpoint, c);
        ASSERT_TRUE(parsed.state) << parsed.error;
        EXPECT_EQ(parsed.state->placements, cut.state.placements) << t;
        EXPECT_EQ(parsed.state->visitsDone, cut.state.visitsDone) << t;
        const auto resumed = experiment::playTournament(player, c, *parsed.state, threads(2));
        EXPECT_EQ(resumed.completed, whole.completed) << t;
    }

    // A longer tournament may go on from a finished one.
    TournamentConfig longer = c;
    longer.rounds = c.rounds + 1;
    const auto more =
        experiment::parseTournamentCheckpoint(experiment::checkpointText(c, whole.state), longer);
    ASSERT_TRUE(more.state) << more.error;
    EXPECT_EQ(
        experiment::playTournament(player, longer, *more.state, threads(2)).completed,
        experiment::playTournament(player, longer, experiment::startTournament(longer), threads(2))
            .completed);
}

TEST(Tournament, CheckpointRefusesDamageAndOtherTournaments) {
    const TournamentConfig c = smallTournament();
    experiment::LocalBlockPlayer player;
    TournamentConfig one = c;
    one.rounds = 1;
    const auto r =
        experiment::playTournament(player, one, experiment::startTournament(one), threads(2));
    const std::string good = experiment::checkpointText(c, r.state);
    ASSERT_TRUE(experiment::parseTournamentCheckpoint(good, c).state);

    // Edited as with an editor, the checksum made anew: what only the record's own
    // invariants catch.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        return testing_support::resealed(testing_support::edited(good, from, to));
    };
    // The line `after` lines below the one starting with `head`, its last number raised.
    const auto raised = [&](const std::string& head, int after) {
        std::size_t at = good.find("\n" + head) + 1;
        for (int i = 0; i < after; ++i) at = good.find('\n', at) + 1;
        const std::size_t end = good.find('\n', at);
        std::size_t last = good.rfind(' ', end) + 1;
        std::string text = good;
        const std::string number = good.substr(last, end - last);
        const std::size_t p = number.find('p');  // an exact sum: its mantissa
        const std::string digits = number.substr(0, p);
        return testing_support::resealed(
            text.replace(last, digits.size(), std::to_string(std::stoll(digits) + 1)));
    };
    TournamentConfig otherSeed = c;
    otherSeed.seed = 78;
    TournamentConfig otherEntry = c;
    otherEntry.entries[2].values.Hit = 301;
    struct Case {
        std::string bytes;
        TournamentConfig config;
        std::string error;
    };
    const Case cases[] = {
        {"", c, "no tournament checkpoint"},
        {"tessarix-batch tune checkpoint 1\n", c, "no tournament checkpoint"},
        {replaced("checkpoint 4", "checkpoint 5"), c,
         "of format version 5; this program reads versions 1 to 4"},
        {good, otherSeed, "seed 77 there, 78 here"},
        {good, otherEntry, "entry 100,50,0,300,0,200 hand-b there, 100,50,0,301,0,200"},
        // Not resealed: the checksum tells.
        {testing_support::edited(good, "visits=", "visits=1"), c, "checksum"},
        {replaced("visits=", "visits=1"), c, "not those of its visits"},
        {good.substr(0, good.size() / 2), c, "checksum"},
        {replaced("\nblocks=", "\nblocks=9"), c, "cell games that are not those of its blocks"},
        {replaced("cut-blocks=0", "cut-blocks=-1"), c, "no count of cut blocks"},
        {replaced("cells=", "cells=x"), c, "no cell count"},
        {replaced("\n0 ", "\n9 "), c, "damaged"},
        {raised("cells=", 1), c, "cell games that are not those of its blocks"},
        {raised("pairs=", 1), c, "pairs of cells that are not those of its games"},
        {raised("sums=", 2), c, "sums of entry 2 that are not those of its games"},
        {replaced("\nsums=5", "\nsums=4"), c, "no sums of its entries"},
        {replaced("\npairs=", "\npairs=1"), c, "bad"},
        {std::string("tessarix-batch tournament checkpoint 4\0", 39), c, ""},
    };
    for (const Case& k : cases) {
        const auto parsed = experiment::parseTournamentCheckpoint(k.bytes, k.config);
        EXPECT_FALSE(parsed.state) << k.error;
        EXPECT_NE(parsed.error.find(k.error), std::string::npos) << parsed.error;
    }
}

// What an earlier version wrote (every block's cells) for the first round of
// smallTournament(): read into the same record as the round played now.
const char* const kListedBlocks = R"(tessarix-batch tournament checkpoint 1
players=3
placement=1
max-rounds=10000000
seed=77
candidate=-1
table-blocks=2
entries=5
entry=random random
entry=500,1000,200,800,60,600 hand
entry=100,50,0,300,0,200 hand-b
entry=248,681,553,546,418,571 tuned
entry=248,681,553,546,418,571 tuned-copy
visits=10
cut-blocks=0
cells=33
1 2 0 4 2 0
2 1 0 4 2 0
0 1 2 4 2 0
1 3 0 4 2 0
3 1 0 4 2 0
1 4 0 4 2 0
4 1 0 4 2 0
2 3 0 4 2 0
2 3 0 3 3 0
3 2 0 4 2 0
4 2 0 4 2 0
2 4 0 4 2 0
2 0 4 4 2 0
4 0 3 4 2 0
3 0 4 4 2 0
3 4 0 4 2 0
1 2 3 4 2 0
3 2 1 4 2 0
3 1 2 4 2 0
2 3 1 4 2 0
1 3 2 4 2 0
2 1 3 4 2 0
1 4 2 4 2 0
4 2 1 4 2 0
2 4 1 4 2 0
2 1 4 4 2 0
1 3 4 4 2 0
4 3 1 4 2 0
3 4 1 4 2 0
1 4 3 4 2 0
3 2 4 4 2 0
4 3 2 4 2 0
2 4 3 4 2 0
blocks=20
0 1 2
0 0 0
3 4 3
4 3 3
5 6 6
6 5 5
7 8 9
7 7 9
10 11 12
10 10 10
13 14 15
15 15 15
16 17 18
19 20 21
22 23 24
23 23 25
26 27 28
28 26 29
30 30 31
32 31 30
end
)";

// The same as version 2 wrote it (a pair of cells a line).
const char* const kPairALine = R"(tessarix-batch tournament checkpoint 2
players=3
placement=1
max-rounds=10000000
seed=77
candidate=-1
table-blocks=2
entries=5
entry=random random
entry=500,1000,200,800,60,600 hand
entry=100,50,0,300,0,200 hand-b
entry=248,681,553,546,418,571 tuned
entry=248,681,553,546,418,571 tuned-copy
visits=10
blocks=20
cut-blocks=0
cells=33
1 2 0 4 2 0 4
2 1 0 4 2 0 1
0 1 2 4 2 0 1
1 3 0 4 2 0 4
3 1 0 4 2 0 2
1 4 0 4 2 0 3
4 1 0 4 2 0 3
2 3 0 4 2 0 3
2 3 0 3 3 0 1
3 2 0 4 2 0 2
4 2 0 4 2 0 4
2 4 0 4 2 0 1
2 0 4 4 2 0 1
4 0 3 4 2 0 1
3 0 4 4 2 0 1
3 4 0 4 2 0 4
1 2 3 4 2 0 1
3 2 1 4 2 0 1
3 1 2 4 2 0 1
2 3 1 4 2 0 1
1 3 2 4 2 0 1
2 1 3 4 2 0 1
1 4 2 4 2 0 1
4 2 1 4 2 0 3
2 4 1 4 2 0 1
2 1 4 4 2 0 1
1 3 4 4 2 0 2
4 3 1 4 2 0 1
3 4 1 4 2 0 2
1 4 3 4 2 0 1
3 2 4 4 2 0 3
4 3 2 4 2 0 2
2 4 3 4 2 0 1
pairs=65
0 0 10
0 1 1
0 2 1
1 1 1
1 2 1
2 2 1
3 3 8
3 4 4
4 4 2
5 5 5
5 6 4
6 6 5
7 7 5
7 8 1
7 9 3
8 8 1
8 9 1
9 9 2
10 10 10
10 11 1
10 12 1
11 11 1
11 12 1
12 12 1
13 13 1
13 14 1
13 15 1
14 14 1
14 15 1
15 15 10
16 16 1
16 17 1
16 18 1
17 17 1
17 18 1
18 18 1
19 19 1
19 20 1
19 21 1
20 20 1
20 21 1
21 21 1
22 22 1
22 23 1
22 24 1
23 23 5
23 24 1
23 25 2
24 24 1
25 25 1
26 26 2
26 27 1
26 28 2
26 29 1
27 27 1
27 28 1
28 28 2
28 29 1
29 29 1
30 30 5
30 31 3
30 32 1
31 31 2
31 32 1
32 32 1
sums=5
12 5p1 9p2 15p1 9p2 27p2 12 1p0 1p0 3p0 9p2 27p2
12 11p3 93p3 33p3 9p2 27p2 12 17p0 31p0 51p0 9p2 27p2
12 83p0 621p0 249p0 9p2 27p2 12 23p-1 73p-2 69p-1 9p2 27p2
12 95p0 797p0 285p0 9p2 27p2 12 33p-1 117p-2 99p-1 9p2 27p2
12 21p2 81p3 63p2 9p2 27p2 12 7p1 3p3 21p1 9p2 27p2
end
)";

TEST(Tournament, ReadsTheCheckpointsOfEarlierVersions) {
    TournamentConfig one = smallTournament();
    one.rounds = 1;
    experiment::LocalBlockPlayer player;
    const auto r =
        experiment::playTournament(player, one, experiment::startTournament(one), threads(2));
    for (const char* text : {kListedBlocks, kPairALine}) {
        const auto parsed = experiment::parseTournamentCheckpoint(text, smallTournament());
        ASSERT_TRUE(parsed.state) << parsed.error;
        EXPECT_EQ(parsed.state->visitsDone, r.state.visitsDone);
        EXPECT_EQ(parsed.state->placements, r.state.placements);
    }
}

// The record grows with the distinct outcomes, not the games: at 2 seats a pair of entries
// has three outcomes (either first, or both home in the same round), so after the first
// rounds more rounds add nothing but counts to it or to the checkpoint.
TEST(Tournament, RecordAndCheckpointStopGrowingOnceTheOutcomesAreSeen) {
    TournamentConfig c = smallTournament();
    c.players = 2;
    c.entries.resize(3);
    c.tableBlocks = 64;
    experiment::LocalBlockPlayer player;
    c.rounds = 10;
    const auto few =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(4));
    c.rounds = 40;
    const auto many =
        experiment::playTournament(player, c, experiment::startTournament(c), threads(4));
    EXPECT_EQ(many.state.placements.games(), 4 * few.state.placements.games());
    EXPECT_LE(many.state.placements.cells(), 3 * 3);
    EXPECT_EQ(many.state.placements.cells(), few.state.placements.cells());
    EXPECT_EQ(many.state.placements.cellPairCount(), few.state.placements.cellPairCount());
    EXPECT_LT(experiment::checkpointText(c, many.state).size(),
              experiment::checkpointText(c, few.state).size() + 64);
}

TEST(Tournament, RefusesBadDefinitionsAndAnchorsOnRandom) {
    TournamentConfig c = smallTournament();
    EXPECT_FALSE(experiment::validate(c));
    EXPECT_EQ(experiment::defaultAnchor(c.entries), 0);
    std::swap(c.entries[0], c.entries[2]);
    EXPECT_EQ(experiment::defaultAnchor(c.entries), 2);
    c.entries.resize(1);
    EXPECT_TRUE(experiment::validate(c));
    c = smallTournament();
    c.entries[1].values.Hit = 1001;
    EXPECT_TRUE(experiment::validate(c));
    c = smallTournament();
    c.rounds = 0;
    EXPECT_TRUE(experiment::validate(c));
    EXPECT_EQ(smallTournament().roundsFor(1), 1);
    EXPECT_EQ(smallTournament().roundsFor(61), 2);  // 10 tables x 2 blocks x 3 games a round
}

}  // namespace
