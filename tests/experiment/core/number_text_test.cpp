// The one number reader: the whole text or nothing, a number too large told apart from
// no number, and lists split on single separators.

#include "experiment/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using experiment::numberOf;
using experiment::NumberRead;
using experiment::numbersOf;
using experiment::readNumber;

// A refused text is expected to leave 0, so a partial result such as the 12 of "12ab" would show.
// Malformed text outranks overflow: 99999999999999999999x has too many digits for 64 bits, yet the
// x makes it NotANumber and not OutOfRange.
TEST(NumberText, WholeNumbersAreTheWholeTextOrRefusedWithWhy) {
    struct Case {
        const char* text;
        NumberRead read;
        std::int64_t value;
    };
    const Case cases[] = {
        {"0", NumberRead::Read, 0},
        {"42", NumberRead::Read, 42},
        {"-7", NumberRead::Read, -7},
        {"9223372036854775807", NumberRead::Read, INT64_MAX},
        {"9223372036854775808", NumberRead::OutOfRange, 0},
        {"-99999999999999999999", NumberRead::OutOfRange, 0},
        {"", NumberRead::NotANumber, 0},
        {" 1", NumberRead::NotANumber, 0},
        {"1 ", NumberRead::NotANumber, 0},
        {"+1", NumberRead::NotANumber, 0},
        {"12ab", NumberRead::NotANumber, 0},
        {"1.5", NumberRead::NotANumber, 0},
        {"99999999999999999999x", NumberRead::NotANumber, 0},
        {"-", NumberRead::NotANumber, 0},
    };
    for (const Case& c : cases) {
        std::int64_t value = 0;
        EXPECT_EQ(readNumber(c.text, value), c.read) << "'" << c.text << "'";
        EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
    std::uint64_t big = 0;
    EXPECT_EQ(readNumber("ffffffffffffffff", big, 16), NumberRead::Read);
    EXPECT_EQ(big, UINT64_MAX);
    // A minus sign makes the text no number for an unsigned type; it neither wraps round to a
    // large value nor counts as out of range.
    EXPECT_EQ(readNumber("-1", big), NumberRead::NotANumber);
    // The limits are those of the type asked for: 2147483648 is one above INT32_MAX, though it
    // would fit 64 bits.
    EXPECT_EQ(numberOf<std::int32_t>("2147483648"), std::nullopt);
    EXPECT_EQ(numberOf<std::int32_t>("-2147483648"), INT32_MIN);
}

TEST(NumberText, RealNumbersInDecimalAndExponentForm) {
    EXPECT_EQ(numberOf<double>("0.25"), 0.25);
    EXPECT_EQ(numberOf<double>("-1e-3"), -1e-3);
    EXPECT_EQ(numberOf<float>("0.003"), 0.003f);
    EXPECT_TRUE(std::isinf(*numberOf<double>("inf")));
    EXPECT_TRUE(std::isnan(*numberOf<double>("nan")));
    double v = 0;
    // The largest double is about 1.8e308, so this is a well-formed number too large to hold.
    EXPECT_EQ(readNumber("1e400", v), NumberRead::OutOfRange);
    for (const char* bad : {"", ".", "1,5", " 1", "+1", "0.5x", "0x1p3"})
        EXPECT_EQ(numberOf<double>(bad), std::nullopt) << "'" << bad << "'";
}

TEST(NumberText, ListsSplitOnSingleSeparators) {
    EXPECT_EQ(numbersOf<std::int64_t>("1 -2 3", ' '), (std::vector<std::int64_t>{1, -2, 3}));
    // Empty text is a list of no numbers, not a refusal.
    EXPECT_EQ(numbersOf<std::int64_t>("", ' '), std::vector<std::int64_t>{});
    EXPECT_EQ(numbersOf<double>("0,0.01,0.05,0.05", ','),
              (std::vector<double>{0, 0.01, 0.05, 0.05}));
    // A doubled separator, or one at either end, leaves an empty piece, and one piece that is no
    // number refuses the whole list.
    for (const char* bad : {"1  2", "1 ", " 1", "1 x", "1,2"})
        EXPECT_EQ(numbersOf<std::int64_t>(bad, ' '), std::nullopt) << "'" << bad << "'";
}

}  // namespace
