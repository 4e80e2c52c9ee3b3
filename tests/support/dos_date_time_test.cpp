/*
 * Checks that a local calendar time packs into one 32-bit number, date in the high half and time
 * in the low half, and unpacks again, and that a file's last write is read in the same form.
 * Expected values are either put together from the bit fields or come from a second packing of a
 * known time. The fixture creates a small file whose last write the test then sets, so both sides
 * of that comparison go through local time.
 */
#include "support/core/dos_date_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "local_time.h"

using namespace support;

using testing_support::localTime;

namespace {

// A file last written at a chosen local time; removed with the fixture.
class StampedFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = testing_support::processTempFile("dos_date_time_test");
        std::ofstream(path) << "x";
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::filesystem::path path;
};

}  // namespace

TEST(DosDateTime, PacksDateHighAndTimeLowWithSecondsInStepsOfTwo) {
    const std::int32_t packed = packDosDateTime(localTime(2024, 3, 5, 14, 22, 7));
    const auto date = static_cast<std::uint32_t>(packed) >> 16;
    const auto time = static_cast<std::uint32_t>(packed) & 0xFFFF;
    // The year since 1980 starts at bit 9, the month at bit 5: 44 << 9 | 3 << 5 | 5 is 22629.
    EXPECT_EQ(date, (2024u - 1980) << 9 | 3u << 5 | 5u);
    EXPECT_EQ(time, 14u << 11 | 22u << 5 | 3u);  // 7 seconds kept as 6
    EXPECT_EQ(packed, static_cast<std::int32_t>(date * 65536 + time));

    const auto parts = unpackDosDateTime(packed);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->second, 6);
    EXPECT_EQ(parts->minute, 22);
    EXPECT_EQ(parts->hour, 14);
    EXPECT_EQ(parts->day, 5);
    EXPECT_EQ(parts->month, 3);
    EXPECT_EQ(parts->year, 2024);
}

TEST(DosDateTime, KnownMomentPacksToItsKnownNumber) {
    // 31 December 1999, 12:59:58
    EXPECT_EQ(packDosDateTime(localTime(1999, 12, 31, 12, 59, 58)), 664758141);
}

TEST(DosDateTime, YearsTheFormCannotHoldGiveMinusOne) {
    EXPECT_EQ(packDosDateTime(localTime(1979, 12, 31, 23, 59, 59)), kNoDosDateTime);
    // Seven bits hold the year, so 1980 + 127 = 2107 is the last that fits.
    EXPECT_EQ(packDosDateTime(localTime(2108, 1, 1, 0, 0, 0)), kNoDosDateTime);
    EXPECT_NE(packDosDateTime(localTime(1980, 1, 1, 0, 0, 0)), kNoDosDateTime);
    // From 2044 on the number is negative, yet still a time.
    const std::int32_t late = packDosDateTime(localTime(2107, 12, 31, 23, 59, 58));
    // Year offsets from 64 up set bit 31, the sign. Callers must compare with kNoDosDateTime, not
    // test for a negative number.
    EXPECT_LT(late, 0);
    ASSERT_TRUE(unpackDosDateTime(late));
    EXPECT_EQ(unpackDosDateTime(late)->year, 2107);
}

TEST(DosDateTime, NumbersNamingNoTimeUnpackToNothing) {
    EXPECT_FALSE(unpackDosDateTime(kNoDosDateTime));
    EXPECT_FALSE(unpackDosDateTime(0));                              // month 0, day 0
    EXPECT_FALSE(unpackDosDateTime((13 << 5 | 1) << 16));            // month 13
    // The date half is 1 January 1980, which is valid, so the hour alone causes the refusal.
    EXPECT_FALSE(unpackDosDateTime((1 << 5 | 1) << 16 | 24 << 11));  // hour 24
}

TEST_F(StampedFile, LastWriteInLocalTimeKeepsEvenSeconds) {
    testing_support::setLastWrite(path, localTime(2024, 3, 5, 14, 22, 7));
    EXPECT_EQ(fileDosDateTime(path.string()), packDosDateTime(localTime(2024, 3, 5, 14, 22, 6)));
}

TEST(DosDateTime, MissingFileGivesMinusOne) {
    EXPECT_EQ(fileDosDateTime("/no/such/file"), kNoDosDateTime);
    EXPECT_EQ(fileDosDateTime(""), kNoDosDateTime);
}
