// A checkpoint reads back what was written, and refuses bytes that are no checkpoint,
// are damaged, or belong to another run, saying which.

#include "experiment/tune/tune_checkpoint.h"

#include <gtest/gtest.h>

namespace {

experiment::TuneConfig config() {
    experiment::TuneConfig c;
    c.field.players = 4;
    c.field.rotate = true;
    c.field.strategies.resize(4);
    c.evalBlocks = 25;  // 100 games per evaluation
    c.budget = 10'000;
    c.seed = 8;
    c.method = "spsa";
    return c;
}

const std::vector<experiment::Evaluation> kAnswered = {
    {{500, 500, 500, 500, 500, 500}, 0, 500, 100, 100},
    {{510, 500, 490, 500, 500, 1000}, 1, 480, 96, 100}};

TEST(TuneCheckpoint, ReadsBackWhatWasWritten) {
    const auto parsed = experiment::parseCheckpoint(checkpointText(config(), kAnswered), config());
    ASSERT_TRUE(parsed.answered) << parsed.error;
    EXPECT_EQ(*parsed.answered, kAnswered);
}

TEST(TuneCheckpoint, RefusesOthersSayingWhy) {
    const std::string good = checkpointText(config(), kAnswered);
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    experiment::TuneConfig six = config();
    six.field.players = 6;
    six.field.strategies.resize(6);
    experiment::TuneConfig otherSeed = config();
    otherSeed.seed = 9;
    struct Case {
        std::string bytes;
        experiment::TuneConfig asked;
        std::string error;
    };
    const Case cases[] = {
        {"", config(), "no tuning checkpoint"},
        {"[Player]\nNo=4\n", config(), "no tuning checkpoint"},
        {good, six, "another run: players 4 there, 6 here"},
        {good, otherSeed, "another run: seed 8 there, 9 here"},
        {good.substr(0, good.size() - 4), config(), "damaged"},
        {replaced("480 96 100", "480 x 100"), config(), "damaged (evaluation 2"},
        {replaced("480 96 100", "480 96 99"), config(), "damaged (evaluation 2"},
        {replaced("480 96 100 1 510", "480 96 100 1 1010"), config(), "damaged (evaluation 2"},
        {replaced("480 96 100 1 510 500", "480 96 100 1 510"), config(), "damaged (evaluation 2"},
        {replaced("tune checkpoint 2", "tune checkpoint 1"), config(), "no tuning checkpoint"},
        {replaced("evaluations=2", "evaluations=3"), config(), "damaged"},
        {replaced("evaluations=2", "evaluations=999"), config(), "more evaluations than"},
        {replaced("method=spsa\n", ""), config(), "damaged (no method"},
    };
    for (const Case& k : cases) {
        const auto parsed = experiment::parseCheckpoint(k.bytes, k.asked);
        EXPECT_FALSE(parsed.answered) << k.bytes;
        EXPECT_NE(parsed.error.find(k.error), std::string::npos) << parsed.error;
    }
}

}  // namespace
