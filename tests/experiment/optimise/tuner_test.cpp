// The tuner over real games: the candidates of an iteration meet the same dice, the
// validation meets dice the search never saw, the result does not depend on the threads,
// and a run answered from an earlier run's values ends as that run did.

#include "experiment/optimise/tuner.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using experiment::BlockPlayer;
using experiment::PlayOptions;
using experiment::RangeResult;
using experiment::RunConfig;

// Plays on this process and notes the seed and the tuned weights of every request.
class RecordingPlayer final : public BlockPlayer {
public:
    // Notes the request before playing it for real, so the lists follow the order of the calls.
    // Strategy 0 is the tuned one, as smallRun sets it up.
    RangeResult play(const RunConfig& config, std::int64_t first, std::int64_t last,
                     const PlayOptions& options) override {
        seeds.push_back(config.seed);
        weights.push_back(experiment::weightsOf(config.strategies[0].values));
        return local_.play(config, first, last, options);
    }
    // Runs parallel to weights: one index in both lists is one request.
    std::vector<std::uint64_t> seeds;
    std::vector<experiment::Weights> weights;

private:
    experiment::LocalBlockPlayer local_;
};

experiment::TuneConfig smallRun(const char* method) {
    experiment::TuneConfig c;
    c.field.players = 3;
    c.field.rotate = true;
    c.field.strategies = {{"tuned", {}}, {"a", {}}, {"b", {}}};
    c.method = method;
    // With rotation a block is 3 games, one for each seating, so an evaluation costs 10 * 3 = 30
    // games, the 30 in the budget below.
    c.evalBlocks = 10;
    c.budget = 30 * 40;  // 40 evaluations
    c.seed = 99;
    c.validateBlocks = 20;
    return c;
}

TEST(Tuner, CandidatesOfAnIterationShareSeedsAndValidationSeesFreshOnes) {
    RecordingPlayer player;
    const experiment::TuneConfig c = smallRun("spsa");
    const auto result = experiment::tune(c, player, {});
    // 40 evaluations of the search, then two validation requests, one for the best weights and one
    // for the start.
    ASSERT_EQ(player.seeds.size(), 40u + 2u);
    std::set<std::uint64_t> search;
    // An spsa iteration asks for two candidates, so requests 2k and 2k + 1 must carry one seed,
    // and insert reports a seed that an earlier iteration had.
    for (std::size_t i = 0; i < 40; i += 2) {
        EXPECT_EQ(player.seeds[i], player.seeds[i + 1]) << "iteration " << i / 2;
        EXPECT_TRUE(search.insert(player.seeds[i]).second) << "seeds used twice";
    }
    // Best and start meet the same dice as each other, which makes their difference a paired one,
    // but dice that the search did not use.
    EXPECT_EQ(player.seeds[40], player.seeds[41]);
    EXPECT_FALSE(search.contains(player.seeds[40]));
    EXPECT_EQ(player.weights[40], result.best);
    EXPECT_EQ(player.weights[41], c.start);
    EXPECT_EQ(result.validation.blocks, 20);
    // The validation games are not charged to the budget: 1200 is the search alone.
    EXPECT_EQ(result.gamesUsed, 40 * 30);
    EXPECT_EQ(result.trace.size(), 20u);
}

TEST(Tuner, ResultIsTheSameOnOneAndThreeThreads) {
    for (const char* method : {"spsa", "cmaes"}) {
        experiment::LocalBlockPlayer player;
        experiment::TuneHooks one, three;
        one.play.threads = 1;
        three.play.threads = 3;
        const auto a = experiment::tune(smallRun(method), player, one);
        const auto b = experiment::tune(smallRun(method), player, three);
        EXPECT_EQ(a.best, b.best) << method;
        ASSERT_EQ(a.trace.size(), b.trace.size());
        // Estimates are compared exactly, so they must not depend on the order in which threads
        // finish their blocks.
        for (std::size_t i = 0; i < a.trace.size(); ++i)
            EXPECT_EQ(a.trace[i].estimate, b.trace[i].estimate) << method << " row " << i;
        EXPECT_EQ(a.validation.diffHalf, b.validation.diffHalf);
        EXPECT_EQ(a.validation.diffSquares, b.validation.diffSquares);
    }
}

TEST(Tuner, AnsweredFromAnEarlierRunItEndsAsThatRunDid) {
    for (const char* method : {"spsa", "cmaes", "bobyqa"}) {
        experiment::LocalBlockPlayer player;
        std::vector<std::vector<experiment::Evaluation>> checkpoints;
        experiment::TuneHooks hooks;
        hooks.onCheckpoint = [&](const std::vector<experiment::Evaluation>& answered) {
            checkpoints.push_back(answered);
        };
        experiment::TuneConfig c = smallRun(method);
        c.budget = 30 * 80;  // CMA-ES: the first population and three generations
        const auto whole = experiment::tune(c, player, hooks);
        ASSERT_GE(checkpoints.size(), 3u) << method;

        RecordingPlayer counting;
        experiment::TuneHooks resumed;
        // A checkpoint from the middle leaves both evaluations to answer from the replay and
        // evaluations to play; with three checkpoints it is the second.
        resumed.replay = checkpoints[checkpoints.size() / 2];
        const auto again = experiment::tune(c, counting, resumed);
        EXPECT_EQ(again.replayed, static_cast<std::int64_t>(resumed.replay.size())) << method;
        EXPECT_EQ(again.best, whole.best) << method;
        // Replayed evaluations count as games used, although nobody plays them again; otherwise
        // the resumed search would have budget left over and run on past the end of the first.
        EXPECT_EQ(again.gamesUsed, whole.gamesUsed) << method;
        EXPECT_EQ(again.validation.diffHalf, whole.validation.diffHalf) << method;
        // Only the evaluations after the checkpoint and the validation were played.
        EXPECT_EQ(static_cast<std::int64_t>(counting.seeds.size()),
                  whole.evaluations - again.replayed + 2)
            << method;
    }
}

TEST(Tuner, AReplayThatTheSearchDoesNotAskForIsRefusedThroughEveryOptimiser) {
    // NLopt turns what its objective throws into "nlopt failure"; the refusal must come
    // through as itself, naming the evaluation.
    for (const char* method : {"spsa", "cmaes", "bobyqa"}) {
        experiment::LocalBlockPlayer player;
        std::vector<experiment::Evaluation> answered;
        experiment::TuneHooks hooks;
        // Each checkpoint replaces the one before, so the last one remains.
        hooks.onCheckpoint = [&](const std::vector<experiment::Evaluation>& a) { answered = a; };
        const experiment::TuneConfig c = smallRun(method);
        experiment::tune(c, player, hooks);
        ASSERT_GE(answered.size(), 2u) << method;
        // Changes the first weight of the second answer, to 8 if it already was 7, so that the
        // edit is a real change in any case. The message counts evaluations from 1, hence its
        // "evaluation 2".
        answered[1].weights[0] = answered[1].weights[0] == 7 ? 8 : 7;
        experiment::TuneHooks resumed;
        resumed.replay = answered;
        try {
            experiment::tune(c, player, resumed);
            ADD_FAILURE() << method << ": the edited answer was taken";
        } catch (const experiment::ReplayMismatch& e) {
            EXPECT_NE(std::string(e.what()).find("evaluation 2 of the checkpoint"),
                      std::string::npos)
                << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << method << ": " << e.what();
        }
    }
}

TEST(Tuner, HandsOnWhatTheValidationSupports) {
    experiment::TuneResult r;
    r.best = {1, 2, 3, 4, 5, 6};
    r.start = {500, 500, 500, 500, 500, 500};
    experiment::RunConfig field;
    field.players = 2;
    field.rotate = true;
    // Block differences in half points per block of 2 games: +2, +4 (clearly better);
    // -2, +2 (not); one block only (no interval).
    const auto blocks = [&](std::initializer_list<std::int64_t> diffs) {
        // Starts the sums afresh, or the blocks of the previous case would count in the next.
        r.validation = {};
        for (std::int64_t d : diffs) {
            ++r.validation.blocks;
            r.validation.diffHalf += d;
            r.validation.diffSquares += d * d;
        }
    };
    // Sum 12 and squares 38 over 4 blocks: a mean of 3 with a variance of (38 - 36) / 3, about
    // 0.67, so a standard error of about 0.41 and a mean far above zero.
    blocks({2, 4, 3, 3});
    EXPECT_EQ(experiment::handedOn(r, field).support, experiment::Support::Better);
    EXPECT_EQ(experiment::handedOn(r, field).weights, r.best);
    // The sum is 0, so the mean shows no gain and the start weights are handed on instead of the
    // best.
    blocks({-2, 2, 1, -1});
    EXPECT_EQ(experiment::handedOn(r, field).support, experiment::Support::NotBetter);
    EXPECT_EQ(experiment::handedOn(r, field).weights, r.start);
    // One block gives a mean but no spread to judge it by. Unlike a validation that shows no gain,
    // this still hands on the best weights.
    blocks({4});
    EXPECT_EQ(experiment::handedOn(r, field).support, experiment::Support::NotValidated);
    EXPECT_EQ(experiment::handedOn(r, field).weights, r.best);
}

TEST(Tuner, CmaEsUsesItsBudgetButForLessThanOneGeneration) {
    experiment::LocalBlockPlayer player;
    const experiment::TuneConfig c = smallRun("cmaes");  // 40 evaluations, 18 a generation
    const auto result = experiment::tune(c, player, {});
    EXPECT_FALSE(result.cancelled);
    EXPECT_LE(result.gamesUsed, c.budget);
    // Two generations take 36 of the 40 evaluations and the 4 left cannot fill a third. The bound
    // is 1200 - 18 * 30 = 660 games.
    EXPECT_GT(result.gamesUsed, c.budget - 18 * c.gamesPerEvaluation());
}

TEST(Tuner, RefusesWhatCannotBeTuned) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(experiment::TuneConfig&);
        const char* error;
    };
    // Each change breaks one rule of an otherwise valid run. The budget of 59 is one game short of
    // an spsa iteration, which needs two evaluations of 30 games.
    const Case cases[] = {
        {"method", [](auto& c) { c.method = "annealing"; }, "unknown method"},
        {"upper bound", [](auto& c) { c.upper[2] = 1001; }, "0..1000"},
        {"lower bound", [](auto& c) { c.lower[0] = -1; }, "0..1000"},
        {"crossed bounds", [](auto& c) { c.lower[1] = 600, c.upper[1] = 400; }, "lower <= upper"},
        {"start", [](auto& c) { c.upper[3] = 100; }, "start"},
        {"budget", [](auto& c) { c.budget = 59; }, "too small for one spsa iteration"},
    };
    for (const Case& k : cases) {
        // Made anew for each case, so that one broken setting does not carry over into the next.
        experiment::TuneConfig c = smallRun("spsa");
        k.change(c);
        const auto error = experiment::validate(c);
        ASSERT_TRUE(error.has_value()) << k.what;
        EXPECT_NE(error->find(k.error), std::string::npos) << k.what << ": " << *error;
    }
    // The unchanged run passes, so the refusals above are due to the changes.
    EXPECT_FALSE(experiment::validate(smallRun("spsa")).has_value());
}

}  // namespace
