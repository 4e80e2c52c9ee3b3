/*
 * Checks the conversion between numbers and their stored text: integers in decimal and
 * hexadecimal, reals in a scientific and a fixed form. Tables pin down the accepted spellings, the
 * edges of each range and the exact output. The last test joins both directions by formatting
 * random values, parsing them back and bounding the error by the digits each form keeps.
 */
#include "storage/number_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace storage;

// bits is the width the number has to fit into. An expected nullopt means that the text is
// refused, not cut down to the width.
struct IntegerCase {
    const char* text;
    int bits;
    std::optional<std::int64_t> expected;
};

TEST(ParseInteger, AcceptsDecimalAndThreeHexadecimalFormsWithinTheWidth) {
    // Decimal text must lie in the signed range, while hexadecimal may fill all the bits and is
    // then read as signed. At 32 bits $FFFFFFFF therefore gives -1 and 2147483648 gives nothing;
    // at 64 bits the same $FFFFFFFF fits as 4294967295. A sign goes with decimal digits only, and
    // blanks are not skipped, so " 1" is refused.
    const IntegerCase cases[] = {
        {"0", 32, 0},
        {"42", 32, 42},
        {"007", 32, 7},
        {"+5", 32, 5},
        {"-17", 32, -17},
        {"$1F", 32, 31},
        {"0x1F", 32, 31},
        {"0X1f", 32, 31},
        {"$ff00ff", 32, 16711935},
        {"$FFFFFFFF", 32, -1},  // hexadecimal is a bit pattern of the width
        {"$7FFFFFFF", 32, 2147483647},
        {"2147483647", 32, 2147483647},
        {"-2147483648", 32, -2147483648LL},
        {"2147483648", 32, std::nullopt},  // beyond 32 bits: no number
        {"-2147483649", 32, std::nullopt},
        {"$100000000", 32, std::nullopt},
        {"99999999999999999999", 32, std::nullopt},
        {"4294967296", 64, 4294967296LL},
        {"$FFFFFFFF", 64, 4294967295LL},
        {"9223372036854775807", 64, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", 64, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 64, std::nullopt},
        {"$FFFFFFFFFFFFFFFF", 64, -1},
        {"$10000000000000000", 64, std::nullopt},
        {"", 32, std::nullopt},
        {"-", 32, std::nullopt},
        {"+", 32, std::nullopt},
        {"$", 32, std::nullopt},
        {"0x", 32, std::nullopt},
        {"-$1F", 32, std::nullopt},
        {"0x-1", 32, std::nullopt},
        {"$1G", 32, std::nullopt},
        {"12abc", 32, std::nullopt},
        {"1.5", 32, std::nullopt},
        {"1 2", 32, std::nullopt},
        {" 1", 32, std::nullopt},
        {"yes", 32, std::nullopt},
        {"--1", 32, std::nullopt},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(parseInteger(c.text, c.bits), c.expected) << '"' << c.text << "\" at " << c.bits;
}

struct RealCase {
    const char* text;
    RealStatus status;
    double value;
};

TEST(ParseReal, AcceptsBothWrittenFormsAndRejectsEverythingElse) {
    // Leading blanks pass, because the scientific form puts one where a minus would stand; a
    // trailing blank does not. A number too small for a double is Ok and 0, while one too big gets
    // its own status, so callers can tell it from text that is no number. The C function strtod
    // would take inf, nan and 0x10; here they are malformed.
    const RealCase cases[] = {
        {" 3.65265000000000E+0004", RealStatus::Ok, 36526.5},
        {"-1.50000000000000E+0000", RealStatus::Ok, -1.5},
        {"0.500000000000", RealStatus::Ok, 0.5},
        {"-1.25", RealStatus::Ok, -1.25},
        {"+2", RealStatus::Ok, 2},
        {"   7", RealStatus::Ok, 7},
        {"1e3", RealStatus::Ok, 1000},
        {"1E-2", RealStatus::Ok, 0.01},
        {"1.", RealStatus::Ok, 1},
        {".5", RealStatus::Ok, 0.5},
        {"1e-400", RealStatus::Ok, 0},  // too small for a double
        {"1e400", RealStatus::Overflow, 0},
        {"-1e400", RealStatus::Overflow, 0},
        {"123456789e999999999999999", RealStatus::Overflow, 0},
        {"", RealStatus::Malformed, 0},
        {" ", RealStatus::Malformed, 0},
        {".", RealStatus::Malformed, 0},
        {"abc", RealStatus::Malformed, 0},
        {"1,5", RealStatus::Malformed, 0},
        {"1e", RealStatus::Malformed, 0},
        {"1e+", RealStatus::Malformed, 0},
        {"e5", RealStatus::Malformed, 0},
        {"--1", RealStatus::Malformed, 0},
        {"inf", RealStatus::Malformed, 0},
        {"nan", RealStatus::Malformed, 0},
        {"0x10", RealStatus::Malformed, 0},
        {"1.5x", RealStatus::Malformed, 0},
        {"1 ", RealStatus::Malformed, 0},
        {"1 2", RealStatus::Malformed, 0},
    };
    for (const RealCase& c : cases) {
        const ParsedReal r = parseReal(c.text);
        EXPECT_EQ(r.status, c.status) << '"' << c.text << '"';
        // The value means something only with Ok. It is then compared exactly, so parsing must
        // give the same double as the compiler does for the literal.
        if (c.status == RealStatus::Ok) {
            EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(FormatScientific, WritesTwentyThreeCharactersWithFifteenSignificantDigits) {
    // The 23 characters are a sign or blank, one digit, the point, 14 decimals, the E, its sign
    // and four exponent digits. 99999.99999999999 has sixteen nines, so rounding to fifteen digits
    // carries through all of them and raises the exponent to 5.
    const std::pair<double, const char*> cases[] = {
        {36526.5, " 3.65265000000000E+0004"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {-1.5, "-1.50000000000000E+0000"},
        {1e-5, " 1.00000000000000E-0005"},
        {123456789012345678.0, " 1.23456789012346E+0017"},
        {99999.99999999999, " 1.00000000000000E+0005"},
        {1e300, " 1.00000000000000E+0300"},
        {-2.5e-300, "-2.50000000000000E-0300"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatScientific(value), text) << value;
        EXPECT_EQ(std::string(text).size(), 23u);
    }
}

TEST(FormatFixed, WritesExactDecimalsWithTheGivenSeparatorAndNoNegativeZero) {
    EXPECT_EQ(formatFixed(1.0L, 12), "1.000000000000");
    EXPECT_EQ(formatFixed(0.5L, 12), "0.500000000000");
    EXPECT_EQ(formatFixed(-0.25L, 12), "-0.250000000000");
    EXPECT_EQ(formatFixed(-0.0L, 12), "0.000000000000");
    // Rounds to zero at 12 decimals, and the minus must go along with the lost digits.
    EXPECT_EQ(formatFixed(-1e-15L, 12), "0.000000000000");
    EXPECT_EQ(formatFixed(1234567.5L, 12), "1234567.500000000000");
    EXPECT_EQ(formatFixed(2.0L / 3.0L, 12), "0.666666666667");
    EXPECT_EQ(formatFixed(52.25L, 12, ','), "52,250000000000");
    // 93784500 ms are 26 h 3 min 4.5 s, divided by the 86400000 ms of a day.
    EXPECT_EQ(formatFixed(93784500.0L / 86400000.0L, 16), "1.0854687500000000");
}

TEST(NumberForms, WrittenRealsReadBackToThePrecisionOfTheirForm) {
    // A fixed seed, so that a failure can be repeated.
    std::mt19937_64 gen(20240611);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 20000; ++i) {
        const int e = exponent(gen);
        const double x = mantissa(gen) * std::pow(10.0, e);
        const ParsedReal sci = parseReal(formatScientific(x));
        ASSERT_EQ(sci.status, RealStatus::Ok) << formatScientific(x);
        // With 14 decimals after the first digit, rounding is off by at most half a unit in the
        // last place, 5e-15 of a mantissa that is at least 1. The small surplus allows for the
        // rounding of the parsed double.
        EXPECT_LE(std::fabs(sci.value - x), std::fabs(x) * 5.000001e-15) << formatScientific(x);
        // e % 10 keeps the sign of e and lies between -9 and 9, so y stays within a thousand
        // million either way.
        const double y = mantissa(gen) * std::pow(10.0, e % 10);  // results stay moderate
        const ParsedReal fixed = parseReal(formatFixed(y, 12));
        ASSERT_EQ(fixed.status, RealStatus::Ok) << formatFixed(y, 12);
        // Half of the twelfth decimal is 5e-13; the second term grows with y, as the rounding of a
        // double does.
        EXPECT_LE(std::fabs(fixed.value - y), 5.0001e-13 + std::fabs(y) * 1e-16);
    }
}

}  // namespace
