// A checkpoint reads back what was written, and refuses bytes that are no checkpoint,
// are damaged, or belong to another run, saying which.

#include "experiment/tune/tune_checkpoint.h"

#include <gtest/gtest.h>

#include "testing/checkpoint_edits.h"

namespace {

// Round-trips two fixed answers through the tuning checkpoint's text and checks how altered text
// is refused. One test writes and parses in one go, one grows the text answer by answer and then
// cuts its tail, and one runs a table of altered bytes or differing configurations against
// expected messages. The configuration is built anew on each call, so a test can change its copy
// without affecting the others.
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

// The edits below rely on these numbers and on the written order, which differs from the member
// order: the second answer is written as 480 96 100, then 1, then 510 500 and so on.
const std::vector<experiment::Evaluation> kAnswered = {
    {{500, 500, 500, 500, 500, 500}, 0, 500, 100, 100},
    {{510, 500, 490, 500, 500, 1000}, 1, 480, 96, 100}};

TEST(TuneCheckpoint, ReadsBackWhatWasWritten) {
    const auto parsed = experiment::parseCheckpoint(checkpointText(config(), kAnswered), config());
    // Stops the test here on a refusal, since the next line dereferences the result.
    ASSERT_TRUE(parsed.answered) << parsed.error;
    EXPECT_EQ(*parsed.answered, kAnswered);
}

TEST(TuneCheckpoint, GrowsByWhatItAddsAndReadsBackAtEveryLength) {
    experiment::TuneCheckpoint growing(config());
    std::string before;
    for (std::size_t n = 1; n <= kAnswered.size(); ++n) {
        const std::vector<experiment::Evaluation> answered(kAnswered.begin(),
                                                           kAnswered.begin() + n);
        const std::string text = growing.update(answered);
        EXPECT_TRUE(text.starts_with(before)) << "rewritten, not appended";
        const auto parsed = experiment::parseCheckpoint(text, config());
        ASSERT_TRUE(parsed.answered) << parsed.error;
        EXPECT_EQ(*parsed.answered, answered);
        // After the loop this holds the text with both answers, which the cut below shortens by 7
        // bytes.
        before = text;
    }
    // A cut append (a crash in the middle of a write) leaves the answers before it.
    const auto cut = experiment::parseCheckpoint(before.substr(0, before.size() - 7), config());
    ASSERT_TRUE(cut.answered) << cut.error;
    EXPECT_EQ(cut.answered->size(), 1u);
}

using testing_support::resealed;

TEST(TuneCheckpoint, RefusesOthersSayingWhy) {
    const std::string good = checkpointText(config(), kAnswered);
    const auto edited = [&](const std::string& from, const std::string& to) {
        return testing_support::edited(good, from, to);
    };
    // Edits and then reseals, so that the refusal comes from the content; the same kind of edit
    // without resealing stops at the checksum.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        return resealed(edited(from, to));
    };
    experiment::TuneConfig six = config();
    six.field.players = 6;
    // Keeps one strategy per player, as config() does for four.
    six.field.strategies.resize(6);
    experiment::TuneConfig otherSeed = config();
    otherSeed.seed = 9;
    experiment::TuneConfig small = config();
    small.budget = 100;
    struct Case {
        std::string bytes;
        experiment::TuneConfig asked;
        std::string error;
    };
    // The resealed numbers each break one rule: 99 games is not 25 blocks times 4 seats, and 1010
    // is refused where 1000 is accepted. Changing 0 to 2 alters the first answer, yet the message
    // names evaluation 2, whose own number there is 1.
    const Case cases[] = {
        {"", config(), "no tuning checkpoint"},
        {"[Player]\nNo=4\n", config(), "no tuning checkpoint"},
        {good, six, "another run: players 4 there, 6 here"},
        {good, otherSeed, "another run: seed 8 there, 9 here"},
        {edited("tune checkpoint 3", "tune checkpoint 2"), config(),
         "a tuning checkpoint of format version 2; this program reads version 3"},
        {edited("480 96 100", "481 96 100"), config(), "damaged or was edited (its checksum"},
        {good.substr(0, good.find("checksum=")), config(), "no checksum line"},
        {replaced("480 96 100", "480 x 100"), config(), "damaged (evaluation 2"},
        {replaced("480 96 100", "480 96 99"), config(), "damaged (evaluation 2"},
        {replaced("480 96 100 1 510", "480 96 100 1 1010"), config(), "damaged (evaluation 2"},
        {replaced("480 96 100 1 510 500", "480 96 100 1 510"), config(), "damaged (evaluation 2"},
        {replaced("500 100 100 0", "500 100 100 2"), config(), "damaged (evaluation 2"},
        {good, small, "another run: budget 10000 there, 100 here"},
        {replaced("method=spsa\n", ""), config(), "damaged (no method"},
    };
    for (const Case& k : cases) {
        const auto parsed = experiment::parseCheckpoint(k.bytes, k.asked);
        EXPECT_FALSE(parsed.answered) << k.bytes;
        // Looks for a part of the message, so the table can hold shortened texts such as "damaged
        // (evaluation 2".
        EXPECT_NE(parsed.error.find(k.error), std::string::npos) << parsed.error;
    }
}

}  // namespace
