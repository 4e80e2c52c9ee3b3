// Strategies as the command line writes them.

#include "experiment/strategy_text.h"

#include <gtest/gtest.h>

namespace {

// The all-zero weights must come back as themselves and not as "random": the text written has to
// equal the text read, character for character.
TEST(StrategyText, ReadsRandomAndSixWeightsAndWritesThemBack) {
    for (const char* text : {"random", "500,1000,200,800,60,600", "0,0,0,0,0,0"}) {
        const auto parsed = experiment::parseStrategy(text);
        ASSERT_TRUE(parsed.values) << text << ": " << parsed.error;
        EXPECT_EQ(experiment::strategyText(*parsed.values), text);
    }
    // Six different weights, so that two fields swapped in parsing would show.
    EXPECT_EQ(*experiment::parseStrategy("1,2,3,4,5,6").values,
              (engine::TMoveValues{false, 1, 2, 3, 4, 5, 6}));
}

TEST(StrategyText, RefusesWhatIsNotRandomOrSixWeightsInRange) {
    // Each text is paired with a part of its message. "-1" reads as a number and fails on its
    // range, while an empty field or a trailing letter fails as no strategy at all.
    const std::pair<const char*, const char*> cases[] = {
        {"1,2,3,4,5", "has 5 weights"},        {"1,2,3,4,5,6,7", "has 7 weights"},
        {"1,2,3,4,5,1001", "outside 0..1000"}, {"-1,2,3,4,5,6", "outside 0..1000"},
        {"1,2,,4,5,6", "is not 'random'"},     {"Random", "is not 'random'"},
        {"1,2,3,4,5,6x", "is not 'random'"},   {"", "is not 'random'"}};
    for (auto [text, error] : cases) {
        const auto parsed = experiment::parseStrategy(text);
        EXPECT_FALSE(parsed.values) << text;
        EXPECT_NE(parsed.error.find(error), std::string::npos) << text << ": " << parsed.error;
    }
}

}  // namespace
