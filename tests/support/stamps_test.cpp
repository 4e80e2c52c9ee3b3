#include "support/widgets/stamps.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "support/core/dos_date_time.h"

using namespace support;

namespace {

std::int32_t packed(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return PackDosDateTime(t);
}

const QLocale kGerman(QLocale::German, QLocale::Germany);

}  // namespace

TEST(TimeStampText, ShortDateAndLongTimeOfTheLocaleWithoutZone) {
    EXPECT_EQ(TimeStampText(packed(2024, 3, 5, 14, 22, 7), dtString, kGerman), "05.03.24 14:22:06");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(TimeStampText(packed(1999, 12, 31, 12, 59, 58), dtString, us),
              "12/31/99 12:59:58 PM");
}

TEST(TimeStampText, TimeLeftOutAtExactlyMidnight) {
    EXPECT_EQ(TimeStampText(packed(2024, 3, 5, 0, 0, 0), dtString, kGerman), "05.03.24");
    EXPECT_EQ(TimeStampText(packed(2024, 3, 5, 0, 0, 2), dtString, kGerman), "05.03.24 00:00:02");
}

TEST(TimeStampText, NumberInDecimalAndUnreadableTimeEmptyAsText) {
    EXPECT_EQ(TimeStampText(664758141, dtNumber, kGerman), "664758141");
    EXPECT_EQ(TimeStampText(-1, dtNumber, kGerman), "-1");
    EXPECT_EQ(TimeStampText(-1, dtString, kGerman), "");
    EXPECT_EQ(TimeStampText(packed(2023, 2, 29, 1, 0, 0), dtString, kGerman), "");  // no such day
}

class TimeStampLabel : public ::testing::Test {
protected:
    void SetUp() override {
        path = std::filesystem::temp_directory_path() / "stamps_test.tmp";
        std::ofstream(path) << "x";
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = 14;
        t.tm_min = 22;
        t.tm_sec = 7;
        t.tm_isdst = -1;
        const std::time_t when = std::mktime(&t);
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::filesystem::path path;
};

TEST_F(TimeStampLabel, StartsAsTextAndEachDisplayChangeReplacesIt) {
    TTimeStamp stamp(nullptr, path.string());
    EXPECT_EQ(stamp.Display(), dtString);
    const QString asText = stamp.text();
    EXPECT_EQ(asText, TimeStampText(packed(2024, 3, 5, 14, 22, 6), dtString, QLocale()));

    stamp.SetDisplay(dtNumber);
    EXPECT_EQ(stamp.text(), QString::number(packed(2024, 3, 5, 14, 22, 6)));
    stamp.SetDisplay(dtString);
    EXPECT_EQ(stamp.text(), asText);
}

TEST_F(TimeStampLabel, TextDoesNotFollowLaterChangesOfTheFile) {
    TTimeStamp stamp(nullptr, path.string());
    stamp.SetDisplay(dtNumber);
    const QString before = stamp.text();
    std::filesystem::remove(path);
    EXPECT_EQ(stamp.text(), before);
    stamp.SetDisplay(dtNumber);
    EXPECT_EQ(stamp.text(), "-1");
}

TEST(TimeStamp, ShowsTheRunningProgramByDefault) {
    TTimeStamp stamp;
    stamp.SetDisplay(dtNumber);
    EXPECT_NE(stamp.text(), "-1");
    EXPECT_FALSE(stamp.text().isEmpty());
}
