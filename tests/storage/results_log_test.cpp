/*
 * Checks the text block that sums up a series of games, and the appending of such blocks to a log.
 * One fixed state feeds the block tests, which vary the end time, the title or a name and compare
 * bytes in Windows-1252. The append tests pass plain strings and look at the file on disk, so
 * neither half depends on the other.
 */
#include "storage/results_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/date_time.h"
#include "storage/write_error.h"
#include "temp_folder.h"

namespace {

using namespace storage;

using testing_support::readBytes;
using testing_support::TempFolder;

// Times are counted in days, so a second is this fraction of one.
constexpr double kSecond = 1.0 / 86400;

// Two players after 4 games with 209 moves, begun 05.03.1998 09:07:03.
engine::GameState finishedSeries() {
    engine::GameState s;
    s.PlayerCount = 2;
    s.FigureCount = 4;
    s.StartTime = engine::toDateTime({1998, 3, 5, 9, 7, 3, 0});
    s.AllMoves = 209;
    s.GameNo = 4;
    s.PlayerNames[1] = "Anna";
    s.PlayerNames[2] = "Jürgen";
    s.AllResult[1] = 6.5;
    s.AllResult[2] = 3.5;
    s.MoveValues[1] = {true, 7, 7, 7, 7, 7, 7};  // weights of a random player are not shown
    s.MoveValues[2] = {false, 1, 2, 3, 4, 5, 6};
    return s;
}

TEST(ResultsLogBlock, BlockHoldsTitleHeaderCountsDurationAndPlayersInWindows1252) {
    const engine::GameState s = finishedSeries();
    // 09:07:03 plus 26 h 3 min 4.5 s is 11:10:07.5 on the next day. The header cuts that to
    // 11:10:07, while the duration line keeps the 4.500.
    const double end = s.StartTime + (26 * 3600 + 3 * 60 + 4.5) * kSecond;
    const std::string block = resultsLogBlock(s, {"Turnier", "Zweite Zeile"}, end);
    // 209 moves in 4 games make 52.25, written with a comma, while the duration and the results
    // have a point. FC and E4 are ü and ä in Windows-1252.
    EXPECT_EQ(block,
              "Turnier\r\n"
              "Zweite Zeile\r\n"
              ">>> 2\t Spieler\tBeginn: 05.03.1998 09:07:03  Ende: 06.03.1998 11:10:07\r\n"
              "Z\xFCge pro Spiel: \t52,250000000000\tZ\xFCge insgesamt:\t209\t"
              "Spiele insgesamt:\t4\r\n"
              "Dauer:\t1.0854687500000000\t1 2:3:4.500\r\n"
              "1. Anna:\tErgebnis:\t6.500000000000\tZuf\xE4lliges Spiel\r\n"
              "2. J\xFCrgen:\tErgebnis:\t3.500000000000\tPosition:\t1\tGetHome:\t2\t"
              "FeindPos.:\t3\tSchlagen:\t4\tSchlagdist.:\t5\tFeinddist.:\t6\r\n"
              "\r\n");
}

TEST(ResultsLogBlock, EmptyTitleStartsTheBlockWithTheHeader) {
    const engine::GameState s = finishedSeries();
    EXPECT_TRUE(resultsLogBlock(s, {}, s.StartTime).starts_with(">>> 2\t Spieler\t"));
}

TEST(ResultsLogBlock, DurationPartsHaveNoLeadingZeros) {
    const engine::GameState s = finishedSeries();
    // Minutes and seconds are not padded, and neither are milliseconds: 3.007 s appears as 3.7,
    // and 4.5 s as 4.500. A negative duration puts its minus before the days, even when they are
    // 0.
    const std::pair<double, const char*> cases[] = {
        {(2 * 3600 + 5 * 60 + 3.007) * kSecond, "0 2:5:3.7"},
        {0.0, "0 0:0:0.0"},
        {(3 * 86400 + 23 * 3600 + 59 * 60 + 59.999) * kSecond, "3 23:59:59.999"},
        {-1.5 * kSecond, "-0 0:0:1.500"},
    };
    for (const auto& [duration, text] : cases) {
        const std::string block = resultsLogBlock(s, {}, s.StartTime + duration);
        const auto line = block.find("Dauer:\t");
        // "Dauer:" and its tab are seven characters, so this finds the tab behind the decimal
        // days. The divided duration runs from there to the \r.
        const auto tab = block.find('\t', line + 7);
        EXPECT_EQ(block.substr(tab + 1, block.find('\r', tab) - tab - 1), text);
    }
}

TEST(ResultsLogBlock, NamesAndTitleOutsideWindows1252GetQuestionMarks) {
    engine::GameState s = finishedSeries();
    s.PlayerNames[1] = "Zoë 日本";
    const std::string block = resultsLogBlock(s, {"Ärger € 😀"}, s.StartTime);
    // Ä and € have the codes C4 and 80. The emoji takes four bytes in UTF-8 but gets one question
    // mark, so marks stand for characters, not bytes; the two Japanese ones below get two.
    EXPECT_TRUE(block.starts_with("\xC4rger \x80 ?\r\n"));
    EXPECT_NE(block.find("1. Zo\xEB ??:\t"), std::string::npos);
}

TEST(AppendResultsLog, CreatesTheLogThenAppendsToIt) {
    TempFolder folder;
    const std::string path = folder.file("tessarix.log");
    appendResultsLog(path, "first\r\n\r\n");
    EXPECT_EQ(readBytes(path), "first\r\n\r\n");
    appendResultsLog(path, "second\r\n\r\n");
    EXPECT_EQ(readBytes(path), "first\r\n\r\nsecond\r\n\r\n");
}

TEST(AppendResultsLog, RefusedWriteNamesTheFile) {
    TempFolder folder;
    const std::string folderInPlace = folder.file("taken.log");
    std::filesystem::create_directory(folderInPlace);
    // A folder in the log's place and a missing parent folder must both be reported; appending
    // creates the file but not the folder around it.
    for (const std::string& path : {folderInPlace, folder.file("gone/tessarix.log")}) {
        testing_support::expectWriteError(
            [&] { appendResultsLog(path, "x\r\n"); },
            "Die Ergebnisdatei " + path + " kann nicht geschrieben werden");
    }
}

}  // namespace
