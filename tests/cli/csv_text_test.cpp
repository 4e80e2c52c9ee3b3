// The one CSV style: text quoted only where a reader would split it, exact halves, six
// decimals for what was measured, empty for what cannot be given.

#include "cli/reports/csv_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CsvText, QuotesOnlyWhatAReaderWouldSplitAndWritesNumbersInOneForm) {
    const std::pair<std::string, std::string> texts[] = {
        {"Spieler 1", "Spieler 1"},
        {"500,1000,200,800,60,600", "\"500,1000,200,800,60,600\""},
        {"Anna \"die Schnelle\"", "\"Anna \"\"die Schnelle\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""}};
    for (const auto& [value, written] : texts) EXPECT_EQ(cli::csv::text(value), written);

    const std::pair<std::int64_t, std::string> halves[] = {
        {0, "0"}, {4, "2"}, {3, "1.5"}, {1, "0.5"}, {-1, "-0.5"}, {-3, "-1.5"}, {62, "31"}};
    for (const auto& [value, written] : halves) EXPECT_EQ(cli::csv::halves(value), written);

    EXPECT_EQ(cli::csv::measured(2.36271234), "2.362712");
    EXPECT_EQ(cli::csv::measured(-0.0000004), "0.000000");
    EXPECT_EQ(cli::csv::measured(NAN), "");
    EXPECT_EQ(cli::csv::measured(INFINITY), "");
    EXPECT_EQ(cli::csv::row({"a", "", cli::csv::yesNo(true), cli::csv::yesNo(false)}),
              "a,,true,false\n");
}

}  // namespace
