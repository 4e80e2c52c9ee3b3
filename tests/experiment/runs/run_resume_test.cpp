// A run and a match stopped anywhere and resumed from their checkpoint end with exactly
// the result of the uninterrupted one; their checkpoints read back what was written and
// refuse bytes that are damaged, do not add up, or belong to another run.

#include <gtest/gtest.h>

#include <atomic>

#include "../../storage/temp_folder.h"
#include "experiment/model/model_file.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/match_checkpoint.h"
#include "experiment/runs/match_runner.h"
#include "experiment/runs/run_checkpoint.h"
#include "experiment/runs/run_runner.h"
#include "testing/checkpoint_edits.h"

namespace {

using experiment::LocalBlockPlayer;

using testing_support::resealed;

// Three players with rotation make blocks of 3 games, 900 games in all. The checkpoint tests below
// search for text that follows from these values, such as "seed 41" and "sums=30 90", so a change
// here has to be carried over there.
experiment::RunConfig runConfig() {
    experiment::RunConfig c;
    c.players = 3;
    c.rotate = true;
    c.blocks = 300;
    c.seed = 41;
    c.strategies = {{"a", {false, 500, 1000, 200, 800, 60, 600}}, {"b", {}}, {"c", {}}};
    return c;
}

// The checkpoint test below spells out the step of 1333 blocks and the baseline's weights as text,
// so both must stay in line with what is set here.
experiment::MatchConfig matchConfig() {
    experiment::MatchConfig m;
    m.field = runConfig();
    m.field.blocks = 4000;  // three steps of 1333 blocks, and one of 1
    m.candidate.values = {false, 500, 1000, 200, 800, 60, 600};
    m.baseline.values = {false, 100, 50, 0, 300, 0, 200};
    m.sequential = false;
    return m;
}

TEST(RunResume, StoppedAnywhereAndResumedGivesTheUninterruptedSums) {
    const experiment::RunConfig c = runConfig();
    LocalBlockPlayer player;
    // Shared by the uninterrupted and the resumed runs. It has no stop flag, so neither of them
    // can be cancelled.
    experiment::RunHooks plain;
    plain.play.threads = 2;
    plain.segmentGames = 90;  // segments of 30 blocks (10 at first)
    const experiment::RunOutcome whole = experiment::playRun(c, player, {}, plain);
    ASSERT_FALSE(whole.cancelled);

    // Each stop must fall before the end, or the run would not report itself cancelled. Seven
    // segments of at most 30 blocks reach block 210 of 300 at the latest.
    for (int stopAfter : {1, 3, 7}) {
        std::atomic<bool> stop{false};
        experiment::RunHooks hooks = plain;
        hooks.play.cancel = &stop;
        std::string checkpoint;
        int segments = 0;
        // The checkpoint is written before the flag is raised, so the text kept is that of the
        // last segment played. The comparison with `stopped.state` below relies on that.
        hooks.onSegment = [&](const experiment::RunState& state) {
            checkpoint = experiment::runCheckpointText(c, state);
            if (++segments == stopAfter) stop = true;
        };
        const experiment::RunOutcome stopped = experiment::playRun(c, player, {}, hooks);
        ASSERT_TRUE(stopped.cancelled);
        const auto parsed = experiment::parseRunCheckpoint(checkpoint, c);
        ASSERT_TRUE(parsed.state) << parsed.error;
        EXPECT_EQ(parsed.state->sums, stopped.state.sums);
        // Resumes from the state read back from the text, not from the one in memory, so anything
        // lost in writing or reading would show in the sums.
        const experiment::RunOutcome resumed = experiment::playRun(c, player, *parsed.state, plain);
        EXPECT_FALSE(resumed.cancelled);
        EXPECT_EQ(resumed.sums, whole.sums) << "stopped after " << stopAfter;
        // The count includes the blocks played before the stop: it is 300, not just those the
        // resumed run added.
        EXPECT_EQ(resumed.blocksCompleted, c.blocks);
    }
}

TEST(RunResume, GamesComeInGameOrderEachOnce) {
    const experiment::RunConfig c = runConfig();
    LocalBlockPlayer player;
    experiment::RunHooks hooks;
    hooks.play.threads = 3;
    hooks.keepGames = true;
    hooks.segmentGames = 150;
    std::int64_t next = 0;
    // Each batch has to start exactly where the one before it ended, which rules out gaps, repeats
    // and batches out of order although three threads play. A game not played would show rounds of
    // -1.
    hooks.onGames = [&](std::int64_t first, const std::vector<experiment::GameRecord>& games) {
        EXPECT_EQ(first, next);
        for (const experiment::GameRecord& g : games) EXPECT_GE(g.rounds, 0);
        next = first + static_cast<std::int64_t>(games.size());
    };
    experiment::playRun(c, player, {}, hooks);
    // The batches joining up does not show that the last ones came; this does, with 900 games.
    EXPECT_EQ(next, c.games());
}

TEST(RunCheckpoint, RefusesWhatIsNoCheckpointOfThisRun) {
    const experiment::RunConfig c = runConfig();
    LocalBlockPlayer player;
    experiment::RunHooks hooks;
    hooks.segmentGames = 90;
    std::string good;
    // Keeps the first segment's checkpoint only. With 90 games a segment it stands at block 30
    // with 90 games, which is what the edits below look for.
    hooks.onSegment = [&](const experiment::RunState& s) {
        if (good.empty()) good = experiment::runCheckpointText(c, s);
    };
    experiment::playRun(c, player, {}, hooks);
    // Changes the text but leaves the old checksum, so the refusal is the checksum's.
    const auto edited = [&](const std::string& from, const std::string& to) {
        return testing_support::edited(good, from, to);
    };
    // Changes the text and seals it anew, so that the edit gets past the checksum and has to be
    // caught by the checks on the contents.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        return resealed(edited(from, to));
    };
    experiment::RunConfig otherSeed = c;
    otherSeed.seed = 42;
    experiment::RunConfig otherField = c;
    otherField.strategies[1].values = {false, 1, 2, 3, 4, 5, 6};
    // `error` is a piece of the expected message, not all of it.
    struct Case {
        std::string bytes;
        experiment::RunConfig asked;
        std::string error;
    };
    // Going down the list, the edits get further into the reading: first the kind and version,
    // then the run it belongs to, then the checksum, and at last resealed contents. There,
    // next-block=31 beside sums of 30 blocks does not add up, while a number written as +90 is
    // refused as damaged although its value would be right.
    const Case cases[] = {
        {"", c, "no run checkpoint"},
        {"tessarix-batch tune checkpoint 2\n", c, "no run checkpoint but a tune checkpoint"},
        {edited("run checkpoint 2", "run checkpoint 1"), c,
         "a run checkpoint of format version 1; this program reads version 2"},
        {good, otherSeed, "another run: seed 41 there, 42 here"},
        {good, otherField, "another run: strategies"},
        {good.substr(0, good.size() - 4), c, "damaged"},
        {good.substr(0, good.find("checksum=")), c, "cut short or damaged"},
        // One digit of the points, and the checksum no longer matches.
        {edited("sums=30 90", "sums=30 91"), c, "damaged or was edited (its checksum"},
        {good + "next-block=60\n", c, "damaged or was edited (lines after its checksum)"},
        {replaced("next-block=30", "next-block=31"), c, "do not add up"},
        {replaced("next-block=30", "next-block=x"), c, "damaged"},
        {replaced("sums=30 90", "sums=30 91"), c, "do not add up"},
        {replaced("sums=30 90", "sums=30 90 1"), c, "not the sums of this run"},
        {replaced("sums=30 90", "sums=-30 90"), c, "do not add up"},
        {replaced("sums=30 90", "sums=30 +90"), c, "damaged"},
    };
    for (const Case& k : cases) {
        const auto parsed = experiment::parseRunCheckpoint(k.bytes, k.asked);
        EXPECT_FALSE(parsed.state) << k.error;
        EXPECT_NE(parsed.error.find(k.error), std::string::npos) << parsed.error;
    }
}

TEST(RunCheckpoint, PointsAddUpToWhatEveryGameGivesOut) {
    // Every real run's checkpoint passes the points' check, whatever the table and scoring
    // (cut blocks included); one half point more for a strategy does not.
    struct Case {
        std::int32_t players;
        bool placement, rotate;
        std::int64_t maxRounds;
    };
    // The cases mix both scorings with and without rotation. The last one has a limit of 150
    // rounds, low enough to cut some games and so leave out their blocks.
    for (const Case k :
         {Case{2, true, true, 1000}, Case{3, false, true, 1000}, Case{5, true, false, 1000},
          Case{4, false, false, 1000}, Case{4, true, true, 150}}) {
        experiment::RunConfig c;
        c.players = k.players;
        c.placement = k.placement;
        c.rotate = k.rotate;
        c.maxRounds = k.maxRounds;
        c.blocks = 40;
        c.seed = 7;
        // The strategies added by the resize keep their defaults; only the first gets weights of
        // its own.
        c.strategies.resize(static_cast<std::size_t>(k.players));
        c.strategies[0].values = {false, 500, 1000, 200, 800, 60, 600};
        LocalBlockPlayer player;
        const experiment::RunOutcome out = experiment::playRun(c, player, {}, {});
        const std::string text = experiment::runCheckpointText(c, out.state);
        const auto parsed = experiment::parseRunCheckpoint(text, c);
        EXPECT_TRUE(parsed.state) << k.players << " players: " << parsed.error;
        // Without a cut block this case would not test what it is there for.
        if (k.maxRounds == 150) {
            EXPECT_GT(out.state.sums.cutBlocks, 0);
        }
        // Some blocks must have counted, or the sums altered below would not be those of a played
        // run.
        ASSERT_GT(out.state.sums.games, 0);
        // The half points are whole numbers, so one is the smallest possible error.
        // runCheckpointText seals the altered state with a fitting checksum, which leaves only the
        // check of the points to refuse it.
        experiment::RunState lessened = out.state;
        lessened.sums.strategies[1].halfPoints += 1;
        const auto refused =
            experiment::parseRunCheckpoint(experiment::runCheckpointText(c, lessened), c);
        EXPECT_FALSE(refused.state) << k.players << " players";
        EXPECT_NE(refused.error.find("points are not those of"), std::string::npos)
            << refused.error;
    }
}

TEST(MatchResume, StoppedAnywhereAndResumedGivesTheUninterruptedResult) {
    // Once with the fixed number of blocks and once with the sequential test, whose decision can
    // end the match early and must also come out the same after a resume.
    for (const bool sequential : {false, true}) {
        experiment::MatchConfig m = matchConfig();
        m.sequential = sequential;
        m.sprt = {0, 0.3, 0.05, 0.05};
        LocalBlockPlayer player;
        experiment::MatchHooks plain;
        plain.play.threads = 2;
        const experiment::MatchOutcome whole = experiment::playMatch(m, player, {}, plain);
        ASSERT_FALSE(whole.cancelled);

        std::atomic<bool> stop{false};
        experiment::MatchHooks hooks = plain;
        hooks.play.cancel = &stop;
        std::string checkpoint;
        // Stops after the very first step, at block 1333 of 4000, so that most of the match is
        // left for the resumed part.
        hooks.onStep = [&](const experiment::MatchState& state, const experiment::SprtState&) {
            checkpoint = experiment::matchCheckpointText(m, state);
            stop = true;
        };
        const experiment::MatchOutcome stopped = experiment::playMatch(m, player, {}, hooks);
        // The stop flag has no effect on a match that has just been decided: it ends as finished,
        // not as cancelled.
        if (!stopped.cancelled) {
            // The test decided in its first step: nothing left to resume.
            EXPECT_EQ(stopped.shown.diffHalf, whole.shown.diffHalf);
            continue;
        }
        const auto parsed = experiment::parseMatchCheckpoint(checkpoint, m);
        ASSERT_TRUE(parsed.state) << parsed.error;
        const experiment::MatchOutcome resumed =
            experiment::playMatch(m, player, *parsed.state, plain);
        EXPECT_FALSE(resumed.cancelled);
        // Everything is compared exactly, the likelihood ratio too. It gets no tolerance, because
        // the resumed match must reach the very same sums.
        EXPECT_EQ(resumed.shown.blocks, whole.shown.blocks);
        EXPECT_EQ(resumed.shown.diffHalf, whole.shown.diffHalf);
        EXPECT_EQ(resumed.shown.diffSquares, whole.shown.diffSquares);
        EXPECT_EQ(resumed.shown.aHalf, whole.shown.aHalf);
        EXPECT_EQ(resumed.test.llr, whole.test.llr);
        EXPECT_EQ(resumed.test.decision, whole.test.decision);
    }
}

// Equal strategies differ by 0 in every block, so the spread is 0 as well, and dividing by it
// would give no number. The test has to report this case through `zeroSpread` and settle for H0.
TEST(MatchResume, IdenticalStrategiesDecideAtOnceWithoutNan) {
    experiment::MatchConfig m = matchConfig();
    m.baseline = m.candidate;
    m.sequential = true;
    LocalBlockPlayer player;
    const experiment::MatchOutcome out = experiment::playMatch(m, player, {}, {});
    EXPECT_EQ(out.test.decision, experiment::SprtDecision::AcceptH0);
    EXPECT_TRUE(out.test.zeroSpread);
    EXPECT_EQ(out.state.nextBlock, m.stepBlocks());  // the first look decides
}

TEST(MatchCheckpoint, RefusesWhatIsNoCheckpointOfThisMatch) {
    const experiment::MatchConfig m = matchConfig();
    // Made by hand, without playing, so the numbers must fit each other to be accepted: the
    // difference is b less a, 2000 - 3000 = -1000, and the blocks counted equal the next block, as
    // when none was cut.
    experiment::MatchState s;
    s.nextBlock = m.stepBlocks();
    s.total.blocks = s.nextBlock;
    s.total.aHalf = 3000, s.total.aSquares = 9000, s.total.bHalf = 2000;
    s.total.bSquares = 5000, s.total.diffHalf = -1000, s.total.diffSquares = 4000;
    const std::string good = experiment::matchCheckpointText(m, s);
    const auto parsed = experiment::parseMatchCheckpoint(good, m);
    ASSERT_TRUE(parsed.state) << parsed.error;
    EXPECT_EQ(parsed.state->total.diffHalf, -1000);
    // Both sides now have the candidate's weights. The refusal quotes the baseline the checkpoint
    // was written with.
    experiment::MatchConfig other = m;
    other.baseline = m.candidate;
    const auto edited = [&](const std::string& from, const std::string& to) {
        return testing_support::edited(good, from, to);
    };
    // As in the run's test, resealed so that the contents are judged and not the checksum.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        return resealed(edited(from, to));
    };
    struct Case {
        std::string bytes;
        experiment::MatchConfig asked;
        std::string error;
    };
    // Built from the step size, while the sums in the cases spell out 1333.
    const std::string next = "next-block=" + std::to_string(s.nextBlock);
    // A negative sum, or 99999999 half points from 1333 blocks, is well formed but impossible, so
    // it does not add up. Taking the 3000 away leaves one number too few on the line, which is
    // damage.
    const Case cases[] = {
        {"", m, "no match checkpoint"},
        {good, other, "another run: baseline 100,50,0,300,0,200 there"},
        {edited("sums=1333 3000", "sums=1333 3001"), m, "damaged or was edited"},
        {replaced(next, "next-block=7"), m, "do not add up"},
        {replaced("sums=1333 3000", "sums=1333 -3000"), m, "do not add up"},
        {replaced("sums=1333 3000", "sums=1333 99999999"), m, "do not add up"},
        {replaced("sums=1333 3000", "sums=1333"), m, "damaged"},
    };
    for (const Case& k : cases) {
        const auto r = experiment::parseMatchCheckpoint(k.bytes, k.asked);
        EXPECT_FALSE(r.state) << k.error;
        EXPECT_NE(r.error.find(k.error), std::string::npos) << r.error;
    }
    // The course of the match: kept, read back, and checked against the sums.
    s.looks = {{s.total.blocks, s.total.diffHalf, s.total.diffSquares}};
    // A look is three numbers: the blocks so far, the sum of the differences and the sum of their
    // squares. The only look here was taken at the current block, so it equals the totals.
    const std::string withLooks = experiment::matchCheckpointText(m, s);
    const auto back = experiment::parseMatchCheckpoint(withLooks, m);
    ASSERT_TRUE(back.state) << back.error;
    ASSERT_EQ(back.state->looks.size(), 1u);
    EXPECT_EQ(back.state->looks[0].sum, -1000);
    // Puts another list in place of the single look and reseals it, so that only the check of the
    // looks can object.
    const auto look = [&](const std::string& to) {
        return resealed(testing_support::edited(withLooks, "looks=1333 -1000 4000", to));
    };
    // A last look of -999 misses the total of -1000. The same look twice ends on the right total
    // but adds no blocks in between. Two numbers do not make a look at all.
    for (const auto& [bytes, error] :
         {std::pair{look("looks=1333 -999 4000"), "do not add up to its sums"},
          std::pair{look("looks=1333 -1000 4000 1333 -1000 4000"), "do not add up to its sums"},
          std::pair{look("looks=1333 -1000"), "no looks"}}) {
        const auto r = experiment::parseMatchCheckpoint(bytes, m);
        EXPECT_FALSE(r.state) << error;
        EXPECT_NE(r.error.find(error), std::string::npos) << r.error;
    }
}

TEST(Checkpoints, AResumeAfterTheModelFileWasReplacedIsRefused) {
    // The same path, another model: a run, a match and a search built on the model are
    // other runs, and the refusal says what changed.
    testing_support::TempFolder folder;
    const std::string path = folder.file("a.net");
    // Both models are zero but for the output bias, so they differ in a single number. A failed
    // ASSERT leaves only this lambda, not the test.
    const auto model = [&](float bias) {
        experiment::ValueNetwork net = experiment::ValueNetwork::zero(2);
        net.outputBias = bias;
        ASSERT_TRUE(experiment::writeModelFile(path, {{{3}, 1, 10}, net}));
    };
    // Parses the strategies anew on every call, so each result carries the model that the file
    // holds at that time. That is why it is called again after each `model(...)`.
    const auto configs = [&] {
        experiment::RunConfig run = runConfig();
        run.strategies[1] = *experiment::parseStrategy("net:" + path).strategy;
        run.strategies[2] = *experiment::parseStrategy("search:playouts=4:net:" + path).strategy;
        experiment::MatchConfig match = matchConfig();
        match.candidate = run.strategies[1];
        return std::pair{run, match};
    };
    model(0.25f);
    const auto [run, match] = configs();
    experiment::RunState state;
    // Nothing has been played, but the sums still need their size of three players to be read
    // back.
    state.sums = experiment::RunSums(run.players);
    const std::string runText = experiment::runCheckpointText(run, state);
    const std::string matchText = experiment::matchCheckpointText(match, {});
    // With the file unchanged, freshly parsed configurations are accepted, so the refusals below
    // come from the new model alone.
    ASSERT_TRUE(experiment::parseRunCheckpoint(runText, configs().first).state);
    ASSERT_TRUE(experiment::parseMatchCheckpoint(matchText, configs().second).state);

    // Both texts must have been written by now, since they have to carry the content of the first
    // model.
    model(0.5f);
    const auto [run2, match2] = configs();
    const auto r = experiment::parseRunCheckpoint(runText, run2);
    const auto m = experiment::parseMatchCheckpoint(matchText, match2);
    // The search strategy's model changed too, but the message names the net player, which comes
    // before it in the field.
    EXPECT_EQ(r.error, "it was written for another run: the model of net:" + path + " changed");
    EXPECT_EQ(m.error, "it was written for another run: the model of net:" + path + " changed");
    // The search player's own content line names it, too.
    EXPECT_NE(runText.find("content of search:playouts=4:net:" + path + "="), std::string::npos)
        << runText;
}

}  // namespace
