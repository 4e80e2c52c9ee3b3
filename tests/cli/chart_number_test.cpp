// Numbers on a chart read the same whatever the user's locale, and a tick that lands a
// hair beside zero reads as zero.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cli/reports/chart.h"

namespace {

TEST(ChartNumber, CLocaleFormsAndNoNegativeZero) {
    // A German locale, where the program has one, must not turn the point into a comma.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{2.8312, 2, "2.83"}, {-1e-17, 1, "0.0"},      {-0.04, 1, "0.0"},
                 {-0.06, 1, "-0.1"},  {1500000, 0, "1500000"}, {-0.25, 2, "-0.25"}};
    for (const auto& c : cases) EXPECT_EQ(cli::chartNumber(c.value, c.decimals), c.text) << c.value;
    std::setlocale(LC_ALL, "C");
}

}  // namespace
