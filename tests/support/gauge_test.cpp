/*
 * Checks that the gauge keeps its progress between zero and the maximum and shows it as a whole
 * percentage, whichever of the two is changed last.
 */
#include "support/widgets/gauge.h"

#include <gtest/gtest.h>

using support::TGauge;

namespace {

TEST(TGauge, ProgressIsKeptWithinZeroAndTheMaximum) {
    struct Case {
        int maximum;
        int value;
        int kept;
        const char* text;
    };
    // The percentage is cut, not rounded: 2 of 3 is 66.7 and reads "66%". A maximum of 0 or below
    // gives "0%", with no division by zero.
    const Case cases[] = {
        {100, -1, 0, "0%"},      {100, 0, 0, "0%"}, {100, 40, 40, "40%"}, {100, 100, 100, "100%"},
        {100, 101, 100, "100%"}, {3, 1, 1, "33%"},  {3, 2, 2, "66%"},     {3, 7, 3, "100%"},
        {0, 5, 0, "0%"},         {-4, 5, 0, "0%"},
    };
    for (const Case& c : cases) {
        TGauge gauge;
        gauge.setMaxValue(c.maximum);
        gauge.setProgress(c.value);
        EXPECT_EQ(gauge.progress(), c.kept) << c.maximum << " " << c.value;
        EXPECT_EQ(gauge.text(), c.text) << c.maximum << " " << c.value;
    }
}

TEST(TGauge, HundredIsTheMaximumUntilSetAndNegativeCountsAsZero) {
    TGauge gauge;
    EXPECT_EQ(gauge.maxValue(), 100);
    gauge.setMaxValue(-4);
    EXPECT_EQ(gauge.maxValue(), 0);
}

TEST(TGauge, SmallerMaximumBringsTheProgressDownAndLargerLeavesIt) {
    TGauge gauge;
    gauge.setMaxValue(10);
    gauge.setProgress(8);
    gauge.setMaxValue(5);
    EXPECT_EQ(gauge.progress(), 5);
    EXPECT_EQ(gauge.text(), "100%");
    gauge.setMaxValue(20);
    // The earlier 8 is not remembered once cut to 5, so the text becomes 5 of 20.
    EXPECT_EQ(gauge.progress(), 5);
    EXPECT_EQ(gauge.text(), "25%");
}

}  // namespace
