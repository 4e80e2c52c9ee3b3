// How counts, rates and times read in what the program says.

#include "cli/context/wording.h"

#include <gtest/gtest.h>

#include "cli/context/progress_display.h"

namespace {

TEST(Wording, CountsRatesAndTimesReadAsWritten) {
    EXPECT_EQ(cli::counted(1, "game", "games"), "1 game");
    EXPECT_EQ(cli::counted(0, "game", "games"), "0 games");
    EXPECT_EQ(cli::counted(2, "entry", "entries"), "2 entries");

    const std::pair<double, const char*> rates[] = {
        {0.2, "0.20"}, {0.004, "0.00"}, {7.49, "7.49"}, {12.34, "12.3"}, {285714.2, "285714"}};
    for (const auto& [rate, text] : rates) EXPECT_EQ(cli::rateText(rate), text) << rate;

    const std::pair<double, const char*> times[] = {
        {0, "0:00"},
        {65, "1:05"},
        {3723, "1:02:03"},
        {3 * 86'400 + 3600, "73:00:00"},
        {5 * 86'400, "5 days"},
        {594 * 365.25 * 86'400, "594 years"},
        {1e300, "more than a million years"},
        {1.0 / 0.0, "more than a million years"},
    };
    for (const auto& [seconds, text] : times) EXPECT_EQ(cli::clockText(seconds), text) << seconds;
}

TEST(Wording, LongWordsAreShortenedAndTheRestKept) {
    EXPECT_EQ(cli::shortened("short"), "short");
    const std::string huge(100'000, 'x');
    const std::string s = cli::shortened(huge);
    EXPECT_LE(s.size(), 80u);
    EXPECT_TRUE(s.ends_with("... (100000 characters)")) << s;
    EXPECT_EQ(
        cli::withLongWordsShortened("--players: '" + huge + "' is not a whole number"),
        "--players: '" + std::string(71, 'x') + "... (100002 characters) is not a whole number");
}

// The progress line counts the time left to the plan, or for a test that may decide
// early to its expected length, and to nothing while that is not yet known.
TEST(Wording, TheProgressLineCountsTheTimeLeftToWhatIsExpected) {
    cli::ProgressDisplay fixed(true, false);
    fixed.plan(100'000);
    EXPECT_EQ(fixed.lineAt(10'000, 2), "10000 / 100000 games  5000 games/s  0:18 left");
    EXPECT_EQ(fixed.lineAt(1, 5), "1 / 100000 games  0.20 games/s  6 days left");
    EXPECT_EQ(fixed.lineAt(1, 1e5), "1 / 100000 games  0.00 games/s  317 years left");

    cli::ProgressDisplay sequential(true, false);
    sequential.plan(4'000'000);
    sequential.expect(std::nullopt);
    sequential.figure("LLR +0.169");
    EXPECT_EQ(sequential.lineAt(8'000, 1), "8000 / 4000000 games  8000 games/s  LLR +0.169");
    sequential.expect(64'000);
    EXPECT_EQ(sequential.lineAt(8'000, 1),
              "8000 / 4000000 games  8000 games/s  about 0:07 left  LLR +0.169");
    sequential.expect(10'000'000);  // never beyond the most the test may play
    EXPECT_EQ(sequential.lineAt(8'000, 1),
              "8000 / 4000000 games  8000 games/s  about 8:19 left  LLR +0.169");
}

}  // namespace
