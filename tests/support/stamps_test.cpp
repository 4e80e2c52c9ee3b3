/*
 * Checks the text made from a packed date and time, and the label that shows it for a file's last
 * write. The text tests pass a locale, so the machine's settings do not matter; the label uses the
 * default locale and is therefore compared with the text for QLocale(). The label's text is
 * renewed by SetDisplay and otherwise stays as it is, even when the file changes.
 */
#include "support/widgets/stamps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "local_time.h"
#include "support/core/dos_date_time.h"

using namespace support;

namespace {

std::int32_t packed(int year, int month, int day, int hour, int minute, int second) {
    return packDosDateTime(testing_support::localTime(year, month, day, hour, minute, second));
}

const QLocale kGerman(QLocale::German, QLocale::Germany);

}  // namespace

TEST(TimeStampText, ShortDateAndLongTimeOfTheLocaleWithoutZone) {
    EXPECT_EQ(timeStampText(packed(2024, 3, 5, 14, 22, 7), dtString, kGerman), "05.03.24 14:22:06");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(timeStampText(packed(1999, 12, 31, 12, 59, 58), dtString, us),
              "12/31/99 12:59:58 PM");
}

TEST(TimeStampText, TimeLeftOutAtExactlyMidnight) {
    EXPECT_EQ(timeStampText(packed(2024, 3, 5, 0, 0, 0), dtString, kGerman), "05.03.24");
    // Two seconds is the smallest step after midnight that the packed form can hold; 1 second
    // would halve to 0 and lose the time part.
    EXPECT_EQ(timeStampText(packed(2024, 3, 5, 0, 0, 2), dtString, kGerman), "05.03.24 00:00:02");
}

TEST(TimeStampText, NumberInDecimalAndUnreadableTimeEmptyAsText) {
    EXPECT_EQ(timeStampText(664758141, dtNumber, kGerman), "664758141");
    EXPECT_EQ(timeStampText(-1, dtNumber, kGerman), "-1");
    EXPECT_EQ(timeStampText(-1, dtString, kGerman), "");
    // Month 2 and day 29 each fit their range, so it takes a check against the calendar to refuse
    // this. Packing does not move the date to 1 March.
    EXPECT_EQ(timeStampText(packed(2023, 2, 29, 1, 0, 0), dtString, kGerman), "");  // no such day
}

class TimeStampLabel : public ::testing::Test {
protected:
    void SetUp() override {
        path = testing_support::processTempFile("stamps_test");
        std::ofstream(path) << "x";
        testing_support::setLastWrite(path, testing_support::localTime(2024, 3, 5, 14, 22, 7));
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::filesystem::path path;
};

TEST_F(TimeStampLabel, StartsAsTextAndEachDisplayChangeReplacesIt) {
    TTimeStamp stamp(nullptr, path.string());
    EXPECT_EQ(stamp.Display(), dtString);
    const QString asText = stamp.text();
    EXPECT_EQ(asText, timeStampText(packed(2024, 3, 5, 14, 22, 6), dtString, QLocale()));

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
    // Setting the mode already in use still reads the file again, and the file is now gone.
    stamp.SetDisplay(dtNumber);
    EXPECT_EQ(stamp.text(), "-1");
}

TEST(TimeStamp, ShowsTheRunningProgramByDefault) {
    TTimeStamp stamp;
    stamp.SetDisplay(dtNumber);
    // The program's own file exists while it runs, so -1 would mean that the default path was not
    // found.
    EXPECT_NE(stamp.text(), "-1");
    EXPECT_FALSE(stamp.text().isEmpty());
}
