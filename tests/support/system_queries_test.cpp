/*
 * Feeds fixed figures to the conversions that turn raw system values into signed numbers or text,
 * so the results don't depend on the machine running the tests. Each table pairs inputs with
 * expected outputs, including values just outside the known ranges.
 */
#include "support/core/system_queries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace support;

TEST(SystemQueries, ByteCountsBeyondInt32GiveTheLargestFigureNotANegativeOne) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::uint64_t bytes;
        std::int32_t figure;
    };
    // 2'147'483'647 is the last figure passed on unchanged. A plain cast would turn the next one
    // negative, 4'294'967'296 into 0 and the all-ones value into -1.
    for (Case c : {Case{0, 0}, Case{192'937'984, 192'937'984}, Case{2'147'483'647u, kMax},
                   Case{2'147'483'648u, kMax}, Case{4'294'967'296u, kMax},
                   Case{17'179'869'184u, kMax}, Case{~std::uint64_t{0}, kMax}}) {
        EXPECT_EQ(clampToInt32(c.bytes), c.figure) << c.bytes;
    }
}

TEST(SystemQueries, ProcessorTypeByTableAndEmptyOtherwise) {
    struct Case {
        std::uint32_t type;
        const char* text;
    };
    for (Case c : {Case{386, "Intel 386"}, Case{486, "Intel 486"}, Case{586, "Intel Pentium"},
                   Case{601, "PPC 601"}, Case{603, "PPC 603"}, Case{604, "PPC 604"},
                   Case{620, "PPC 620"}, Case{860, "Intel 860"}, Case{2000, "MIPS R2000"},
                   Case{3000, "MIPS R3000"}, Case{4000, "MIPS R4000"}, Case{21064, "ALPHA 21064"},
                   Case{0, ""}, Case{8664, ""}, Case{587, ""}}) {
        EXPECT_EQ(processorTypeText(c.type), c.text) << c.type;
    }
}

TEST(SystemQueries, WinModeByTableAndEmptyOtherwise) {
    EXPECT_EQ(winModeText(0), "Win32 - Extension");
    EXPECT_EQ(winModeText(1), "Windows 95");
    EXPECT_EQ(winModeText(2), "Windows NT");
    EXPECT_EQ(winModeText(3), "");
}

TEST(SystemQueries, WinVersionUsesLowHalfOfBuild) {
    // 0x0400'03B6 has the low half 0x03B6, which is 950; the high half 0x0400 must not reach the
    // text.
    EXPECT_EQ(winVersionText({4, 0, 0x0400'03B6u, 1}), "4.0.950");
    EXPECT_EQ(winVersionText({6, 12, 65535, 0}), "6.12.65535");
}

TEST(SystemQueries, PaletteOnlyOnScreensOfEightBitsOrLess) {
    EXPECT_EQ(paletteSize(8), 256);
    EXPECT_EQ(paletteSize(4), 16);
    EXPECT_EQ(paletteSize(16), 0);
    EXPECT_EQ(paletteSize(24), 0);
    EXPECT_EQ(paletteSize(32), 0);
    // Depth 0 has to give 0, although two to the power of 0 would be 1.
    EXPECT_EQ(paletteSize(0), 0);
}
