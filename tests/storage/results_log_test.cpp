/*
 * Checks the text of a results block, its appending to a log and the recognition of files that are
 * such logs. One fixed series from finishedSeries() feeds the block tests, so expected bytes can
 * be written out in full, in Windows-1252 with CR LF line ends. The append tests compare whole
 * files before and after, with failures brought about by a missing folder, a folder in the way, a
 * file-size limit or a full small disk. The recognition test feeds generated blocks back in beside
 * foreign content.
 */
#include "storage/results_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/date_time.h"
#include "small_disk.h"
#include "storage/write_error.h"
#include "temp_folder.h"

namespace {

using namespace storage;

using testing_support::readBytes;
using testing_support::TempFolder;

// Date-times count in days, so a number of seconds times this can be added to StartTime.
constexpr double kSecond = 1.0 / 86400;

// Two players after 4 games with 209 moves, begun 05.03.1998 09:07:03.
engine::GameState finishedSeries() {
    // Players are numbered from 1 here, matching the "1." and "2." in the block; index 0 is left
    // alone.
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
    // 26 h 3 min 4.5 s are 93784.5 s, or 1.08546875 days. From 09:07:03 that leads to 11:10:07.5
    // on the next day, and the end is shown with the half second dropped.
    const double end = s.StartTime + (26 * 3600 + 3 * 60 + 4.5) * kSecond;
    const std::string block = resultsLogBlock(s, {"Turnier", "Zweite Zeile"}, end);
    // The average is 209 / 4 = 52.25 and is expected with a decimal comma, while the duration and
    // the results keep a point. The duration stands twice: as days in decimals, then as days,
    // hours, minutes, seconds and milliseconds.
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
    // The digits after the point are a plain count of milliseconds, not a decimal fraction: 3.007
    // s gives "3.7" and 1.5 s gives "1.500". A negative duration carries its sign on the day count
    // even when that is 0.
    const std::pair<double, const char*> cases[] = {
        {(2 * 3600 + 5 * 60 + 3.007) * kSecond, "0 2:5:3.7"},
        {0.0, "0 0:0:0.0"},
        {(3 * 86400 + 23 * 3600 + 59 * 60 + 59.999) * kSecond, "3 23:59:59.999"},
        {-1.5 * kSecond, "-0 0:0:1.500"},
    };
    for (const auto& [duration, text] : cases) {
        const std::string block = resultsLogBlock(s, {}, s.StartTime + duration);
        const auto line = block.find("Dauer:\t");
        // "Dauer:" and its tab are 7 characters, so the search starts at the decimal figure and
        // finds the tab behind it. The parts compared run from there to the CR.
        const auto tab = block.find('\t', line + 7);
        EXPECT_EQ(block.substr(tab + 1, block.find('\r', tab) - tab - 1), text);
    }
}

TEST(ResultsLogBlock, NamesAndTitleOutsideWindows1252GetQuestionMarks) {
    engine::GameState s = finishedSeries();
    s.PlayerNames[1] = "Zoë 日本";
    // A character without a Windows-1252 code becomes one question mark however many UTF-8 bytes
    // it has: the four-byte emoji gives one, the two Japanese characters give two. The euro sign
    // does have a code, 0x80.
    const std::string block = resultsLogBlock(s, {"Ärger € 😀"}, s.StartTime);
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
    // Two different causes, a folder in the log's place and a missing parent folder, must give the
    // same German text, which names only the path.
    for (const std::string& path : {folderInPlace, folder.file("gone/tessarix.log")}) {
        testing_support::expectWriteError(
            [&] { appendResultsLog(path, "x\r\n"); },
            "Die Ergebnisdatei " + path + " kann nicht geschrieben werden");
    }
    // The command line's English names the cause.
    try {
        appendResultsLog(folder.file("gone/tessarix.log"), "x\r\n");
    } catch (const WriteError& e) {
        EXPECT_EQ(e.english("append to"), "cannot append to " + folder.file("gone/tessarix.log") +
                                              ": No such file or directory");
    }
}

// A refused append leaves the log as it was (no half block for the next to glue onto),
// and a log the append would have created is not left behind empty. The block is
// longer than a page, so a full disk cannot take it in the last page of the log.
void expectAppendRolledBack(const std::string& path, const std::string& before,
                            const std::string& cause) {
    // With over 10000 bytes the block also exceeds the 1000-byte limit of the caller below. An
    // empty `before` stands for a log that does not exist yet, so afterwards there must be no file
    // at all, not even an empty one.
    const std::string block = resultsLogBlock(finishedSeries(), {std::string(10000, 'T')}, 0.5);
    try {
        appendResultsLog(path, block);
        // ADD_FAILURE records the failure without leaving the function, so the state of the log is
        // still checked below.
        ADD_FAILURE() << "the append did not fail";
    } catch (const WriteError& e) {
        EXPECT_NE(e.english().find(cause), std::string::npos) << e.english();
    }
    if (before.empty())
        EXPECT_FALSE(std::filesystem::exists(path));
    else
        EXPECT_EQ(readBytes(path), before);
}

TEST(AppendResultsLog, ARefusedAppendRollsTheLogBackOrLeavesNoNewFile) {
    TempFolder folder;
    const std::string old = folder.file("old.log"), fresh = folder.file("fresh.log");
    appendResultsLog(old, "first\r\n\r\n");
    {
        // The old log holds 9 bytes, so up to 991 more fit before the limit is hit. A partly
        // written block is therefore possible and has to be cut off again.
        const testing_support::FileSizeLimit limit(1000);
        expectAppendRolledBack(old, "first\r\n\r\n", "File too large");
        expectAppendRolledBack(fresh, "", "File too large");
    }
    // With the limit lifted, the next append must join directly onto the first block.
    appendResultsLog(old, "second\r\n\r\n");
    EXPECT_EQ(readBytes(old), "first\r\n\r\nsecond\r\n\r\n");
}

TEST(AppendResultsLog, AFullDiskRollsTheLogBackOrLeavesNoNewFile) {
    const testing_support::SmallDisk disk(64);
    SKIP_UNLESS_MOUNTED(disk);
    const std::string old = disk.file("old.log");
    appendResultsLog(old, "first\r\n\r\n");
    // Filling comes after the first append, which needs space of its own. The last page of the old
    // log may still have room for a few thousand bytes, so part of the block can get in before the
    // error.
    disk.fill();
    expectAppendRolledBack(old, "first\r\n\r\n", "No space left on device");
    expectAppendRolledBack(disk.file("fresh.log"), "", "No space left on device");
}

TEST(ResultsLogRecognition, TakesResultsLogsAndEmptyFilesAndRefusesOtherFiles) {
    const std::string block = resultsLogBlock(finishedSeries(), {}, 0.5);
    const std::string titled = resultsLogBlock(finishedSeries(), {"Versuch", "zwei"}, 0.5);
    // Each pair holds the start of a file and a part of the expected reason; an empty reason means
    // the content is accepted. The PNG case passes its length of 10 because a plain literal would
    // end at the first NUL. It also contains a bare LF, yet the reason must name the binary data.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {block, ""},
        {titled + block, ""},
        {titled.substr(0, titled.size() - 30), ""},  // a head may end in mid-line
        {"tessarix-model 1\nplayers 4\n", "its lines do not end in CR LF"},
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "it holds binary data"},
        {"game,seed,rounds\r\n1,2,3\r\n", "no series header"},
        {">>> four\t Spieler\r\n", "is no series header"},
    };
    for (const auto& [head, reason] : cases) {
        const std::string got = notResultsLogReason(head);
        if (reason.empty())
            EXPECT_EQ(got, "") << head;
        else
            EXPECT_NE(got.find(reason), std::string::npos) << head << ": " << got;
    }
    TempFolder folder;
    testing_support::writeBytes(folder.file("m.net"), "tessarix-model 1\n");
    EXPECT_NE(notResultsLogFileReason(folder.file("m.net")), "");
    // A file that does not exist is accepted, since an append would create it.
    EXPECT_EQ(notResultsLogFileReason(folder.file("none.log")), "");
}

}  // namespace
