/*
 * Checks that settings survive the way between memory and an INI file, and that saving leaves the
 * user's other lines alone. The fixture gives each test a fresh folder and a path where no file
 * exists yet; a test puts raw bytes or saved settings there, then reads them back or compares the
 * file byte for byte. Reading also takes a random source for player colours, here a plain counter,
 * so that drawn colours and the number of draws can be foretold. The last tests turn to refused
 * writes and damaged files.
 */
#include "storage/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_mutations.h"
#include "storage/ini_file.h"
#include "temp_folder.h"

namespace {

using namespace storage;

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

// Writes down the order of reseeds and draws; draw k gives k % 256.
class RecordingRandom final : public engine::RandomSource {
public:
    std::vector<std::string> events;
    // Returns the running count modulo n, so with n = 256 the first draws are simply 0, 1, 2 and
    // so on. The event keeps the bound that was asked for, which lets a test check the range as
    // well as the order.
    std::uint32_t below(std::uint32_t n) override {
        events.push_back("below " + std::to_string(n));
        return static_cast<std::uint32_t>(draws++ % n);
    }
    void reseedFromClock() override { events.push_back("reseed"); }
    // A reseed leaves this count alone, so foretold colours hold only for the first read with a
    // fresh fixture.
    std::uint32_t draws = 0;
};

class SettingsTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from folder, so it must be declared after it: members are initialised in the order of
    // their declaration. No file is created here.
    std::string path = folder.file("tessarix.ini");
    RecordingRandom rng;
};

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
    const Settings s = readSettings(path, rng);
    EXPECT_EQ(s.Intervall, 1);
    EXPECT_FALSE(s.InPlaying);
    EXPECT_TRUE(s.Placed);
    EXPECT_TRUE(s.Shown);
    EXPECT_EQ(s.GamesNo, 1);
    EXPECT_TRUE(s.TitleLines.empty());
    EXPECT_EQ(s.PlayerNo, 2);
    EXPECT_EQ(s.Colors[0], 16777215u);
    // Slots 1 to 15 have these fixed defaults, slot n at index n - 1. The slots above are drawn
    // from rng, hence the n <= 15 guard below.
    const engine::Colour table[] = {255,     65535,   32768,    16711680, 0,
                                    8421504, 8388736, 12632256, 16776960, 32896,
                                    128,     8388608, 8421376,  65280,    16711935};
    for (int n = 1; n <= 32; ++n) {
        EXPECT_EQ(s.PlayerNames[n], "Spieler " + std::to_string(n));
        EXPECT_EQ(s.MoveValues[n], engine::TMoveValues{}) << n;
        EXPECT_TRUE(s.MoveValues[n].Random);
        if (n <= 15) {
            EXPECT_EQ(s.Colors[n], table[n - 1]) << n;
        }
    }
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SettingsTest, ColoursAbove15AreDrawnBlueGreenRedAfterOneReseedEvenWhenStored) {
    writeBytes(path, "[Player]\nColor20=$123456\n");
    const Settings s = readSettings(path, rng);
    std::vector<std::string> expected{"reseed"};
    // Slots 16 to 32 are 17 slots with three draws each, 51 in all. The stored Color20 does not
    // save its draws, so the slots after it keep their places in the sequence.
    expected.insert(expected.end(), 17 * 3, "below 256");
    EXPECT_EQ(rng.events, expected);
    // Slot 16 takes draws 0, 1, 2 as blue, green, red; slot 20 the stored value.
    EXPECT_EQ(s.Colors[16], engine::makeColour(2, 1, 0));
    EXPECT_EQ(s.Colors[17], engine::makeColour(5, 4, 3));
    EXPECT_EQ(s.Colors[20], 0x123456u);
    EXPECT_EQ(s.Colors[32], engine::makeColour(50, 49, 48));
}

// Section and key names match whatever their case, as [TIMER] and intervall show. EnemyPos4=abc is
// no number and leaves 0, which is also the default. Line2 is empty, so the title ends after A
// although LineCount is 3.
TEST_F(SettingsTest, HandEditedFileReadsHexNumbersNonZeroAsTrueAndNamesTrimmed) {
    writeBytes(path,
               "[TIMER]\r\nintervall=-5\r\n"
               "[Games]\r\nInPlaying=1\r\nPlaced=5\r\nShown=yes\r\nNo=0x10\r\n"
               "[Title]\r\nLineCount=3\r\nLine1=A\r\nLine2=\r\nLine3=C\r\n"
               "[Player]\r\nNo=40\r\nName3=  Carla  \r\nColor1=$FF\r\nColor2=0x00FF00\r\n"
               "Random4=0\r\nPosition4=1500\r\nGetHome4=-3\r\nEnemyPos4=abc\r\n");
    const Settings s = readSettings(path, rng);
    EXPECT_EQ(s.Intervall, -5);
    EXPECT_TRUE(s.InPlaying);
    EXPECT_TRUE(s.Placed);
    EXPECT_TRUE(s.Shown);
    EXPECT_EQ(s.GamesNo, 16);
    EXPECT_EQ(s.TitleLines, std::vector<std::string>{"A"});
    EXPECT_EQ(s.PlayerNo, 40);  // as stored; the window brings it into 2..32
    EXPECT_EQ(s.PlayerNames[3], "Carla");
    EXPECT_EQ(s.Colors[1], 255u);
    EXPECT_EQ(s.Colors[2], 0x00FF00u);
    // Weights come into the dialog's range 0..1000.
    EXPECT_EQ(s.MoveValues[4], (engine::TMoveValues{false, 1000, 0, 0, 0, 0, 0}));
}

// Hex digits fill a signed 32-bit number before the limits apply: $FFFFFFFF is -1 and becomes 0,
// while 0x7FFFFFFF is the largest positive value and becomes 1000.
TEST_F(SettingsTest, WeightsComeIntoTheDialogsRange) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"0", 0},         {"1000", 1000},       {"-1", 0},
        {"1001", 1000},   {"-2147483648", 0},   {"2147483647", 1000},
        {"$FFFFFFFF", 0}, {"0x7FFFFFFF", 1000}, {"500", 500},
    };
    for (const auto& [text, weight] : cases) {
        std::string file = "[Player]\n";
        // Builds keys such as Position7=500. Random7 is left out on purpose of the table, so the
        // expected value below keeps its default of true.
        for (const char* key : {"Position", "GetHome", "EnemyPos", "Hit", "HitDist", "EnemyDist"})
            file += std::string(key) + "7=" + text + "\n";
        writeBytes(path, file);
        const engine::TMoveValues v = readSettings(path, rng).MoveValues[7];
        EXPECT_EQ(v, (engine::TMoveValues{true, weight, weight, weight, weight, weight, weight}))
            << text;
    }
}

// A missing line counts as empty, which also bounds the work: a LineCount of 2147483647 stops at
// the absent Line2. Without LineCount the count is 0 and Line1 is ignored.
TEST_F(SettingsTest, TitleEndsAtTheCountOrTheFirstEmptyLine) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"[Title]\nLine1=A\n", {}},
        {"[Title]\nLineCount=2\nLine1=A\nLine2=B\nLine3=C\n", {"A", "B"}},
        {"[Title]\nLineCount=5\nLine1=A\nLine3=C\n", {"A"}},
        {"[Title]\nLineCount=2147483647\nLine1=A\n", {"A"}},
        {"[Title]\nLineCount=-1\nLine1=A\n", {}},
    };
    for (const auto& [text, lines] : cases) {
        writeBytes(path, text);
        EXPECT_EQ(readSettings(path, rng).TitleLines, lines) << text;
    }
}

// Settings that differ from the defaults, with non-ASCII text to exercise the encoding. The
// weights must stay within 0 to 1000, or reading would change them and the round trip would fail.
Settings sample() {
    Settings s;
    s.Intervall = -7;
    s.InPlaying = true;
    s.Placed = false;
    s.Shown = false;
    s.GamesNo = 250;
    s.TitleLines = {"Turnier am Wochenende", "", "Runde 2: Zoë & Jürgen"};
    s.PlayerNo = 5;
    for (int n = 1; n <= 32; ++n) {
        s.PlayerNames[n] = "Spielerin " + std::to_string(n) + (n % 3 == 0 ? " ä€" : "");
        s.Colors[n] = engine::makeColour(n * 7 % 256, n * 13 % 256, n * 29 % 256);
        // Slot 3, for example, gets {false, 3, 997, 9, 0, 6, 999}, so swapped keys or slots show
        // up as a difference.
        s.MoveValues[n] = {n % 2 == 0, n, 1000 - n, 3 * n, 0, 2 * n, 999};
    }
    return s;
}

TEST_F(SettingsTest, WrittenSettingsReadBackUnchanged) {
    const Settings written = sample();
    writeSettings(path, written);
    const Settings read = readSettings(path, rng);
    EXPECT_EQ(read.Intervall, written.Intervall);
    EXPECT_EQ(read.InPlaying, written.InPlaying);
    EXPECT_EQ(read.Placed, written.Placed);
    EXPECT_EQ(read.Shown, written.Shown);
    EXPECT_EQ(read.GamesNo, written.GamesNo);
    // The empty second line ends the title at the next start.
    EXPECT_EQ(read.TitleLines, std::vector<std::string>{"Turnier am Wochenende"});
    EXPECT_EQ(read.PlayerNo, written.PlayerNo);
    EXPECT_EQ(read.PlayerNames, written.PlayerNames);
    EXPECT_EQ(read.MoveValues, written.MoveValues);
    // Starts at 1 because the file has no key for Colors[0]. For slots 16 to 32 this also shows
    // that stored colours win over drawn ones.
    for (int n = 1; n <= 32; ++n) EXPECT_EQ(read.Colors[n], written.Colors[n]) << n;
}

TEST_F(SettingsTest, NewFileHoldsEveryKeyOfAll32SlotsInTableOrder) {
    writeSettings(path, Settings());
    const std::string bytes = readBytes(path);
    EXPECT_TRUE(
        bytes.starts_with("[Timer]\nIntervall=1\n\n"
                          "[Games]\nInPlaying=0\nPlaced=1\nShown=1\nNo=1\n\n"
                          "[Title]\nLineCount=0\n\n"
                          "[Player]\nNo=2\n"
                          "Name1=Spieler 1\nColor1=255\nRandom1=1\nPosition1=0\n"
                          "GetHome1=0\nEnemyPos1=0\nHit1=0\nHitDist1=0\nEnemyDist1=0\n"
                          "Name2=Spieler 2\nColor2=65535\n"))
        << bytes.substr(0, 400);
    EXPECT_TRUE(bytes.ends_with("Hit32=0\nHitDist32=0\nEnemyDist32=0\n"));
    // Before the slots come 14 line ends: three for Timer, six for Games and three for Title,
    // blank lines included, then two for the head of Player. Nine keys for each of 32 slots add
    // 288, which makes 302.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2 + 6 + 3 + 3 + 32 * 9);
}

TEST_F(SettingsTest, SavingKeepsTheUsersOtherLinesAndOldTitleKeys) {
    const std::string user =
        "; my settings\r\n"
        "[Title]\r\nLineCount=4\r\nLine1=a\r\nLine2=b\r\nLine3=c\r\nLine4=d\r\n"
        "[Extra]\r\nmine=1\r\n";
    writeBytes(path, user);
    Settings s;
    // Two lines replace four: LineCount drops to 2, while Line3 and Line4 stay in the file and are
    // no longer read.
    s.TitleLines = {"x", ""};
    writeSettings(path, s);
    const std::string bytes = readBytes(path);
    EXPECT_TRUE(
        bytes.starts_with("; my settings\r\n"
                          "[Title]\r\nLineCount=2\r\nLine1=x\r\nLine2=\r\nLine3=c\r\n"
                          "Line4=d\r\n[Extra]\r\nmine=1\r\n"))
        << bytes.substr(0, 200);
    EXPECT_EQ(readSettings(path, rng).TitleLines, std::vector<std::string>{"x"});
}

// The line is kept up to and including its equals sign, and what follows is replaced, so "
// InPlaying = 1 " becomes " InPlaying =0" with its CRLF intact.
TEST_F(SettingsTest, ClearInPlayingChangesNothingElse) {
    writeBytes(path, "[Games]\r\nPlaced = 0\r\n InPlaying = 1 \r\n; note\r\n[Player]\r\nNo=7\r\n");
    clearInPlaying(path);
    EXPECT_EQ(readBytes(path),
              "[Games]\r\nPlaced = 0\r\n InPlaying =0\r\n; note\r\n[Player]\r\nNo=7\r\n");
    // Without a file, the call creates one that holds just this section and key.
    std::filesystem::remove(path);
    clearInPlaying(path);
    EXPECT_EQ(readBytes(path), "[Games]\nInPlaying=0\n");
}

// Keys already present are changed where they stand, Random3 and Hit3 here. Those missing are
// added at the end of the section, with the file's own CRLF line ends.
TEST_F(SettingsTest, OnePlayersMoveValuesChangeNothingElse) {
    writeBytes(path, "; mine\r\n[Player]\r\nName3=Anna\r\nRandom3=1\r\nHit3 = 7\r\nHit2=900\r\n");
    writePlayerMoveValues(path, 3, engine::TMoveValues{false, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(readBytes(path),
              "; mine\r\n[Player]\r\nName3=Anna\r\nRandom3=0\r\nHit3 =4\r\nHit2=900\r\n"
              "Position3=1\r\nGetHome3=2\r\nEnemyPos3=3\r\nHitDist3=5\r\nEnemyDist3=6\r\n");
    const Settings s = readSettings(path, rng);
    EXPECT_EQ(s.MoveValues[3], (engine::TMoveValues{false, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.PlayerNames[3], "Anna");
    EXPECT_EQ(s.MoveValues[2].Hit, 900);
}

TEST_F(SettingsTest, RefusedSaveThrowsAndWritesNothing) {
    const std::string inMissingFolder = folder.file("gone/tessarix.ini");
    testing_support::expectWriteError([&] { writeSettings(inMissingFolder, sample()); },
                                      testing_support::refusedIniWrite(inMissingFolder));
    // A directory now has the file's name, so none of the three writers can put a file there.
    std::filesystem::create_directory(path);
    EXPECT_THROW(writeSettings(path, sample()), WriteError);
    EXPECT_THROW(clearInPlaying(path), WriteError);
    EXPECT_THROW(writePlayerMoveValues(path, 1, engine::TMoveValues{}), WriteError);
    // The directory is still the sole entry, so a failed save leaves no half-written or temporary
    // file behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"tessarix.ini"});
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(SettingsTest, RandomAndMutatedFilesReadWithoutCrashing) {
    // The fixed seed makes each run use the same bytes, so a failure can be repeated.
    std::mt19937 gen(77);
    writeSettings(path, sample());
    const std::string good = readBytes(path);
    for (int i = 0; i < 120; ++i) {
        const std::string bytes =
            i % 5 == 0 ? testing_support::randomBytes(gen) : testing_support::mutate(good, gen);
        writeBytes(path, bytes);
        // rng is shared by all 120 rounds, so the events of the round before must go before they
        // are counted.
        rng.events.clear();
        const Settings s = readSettings(path, rng);
        ASSERT_EQ(readBytes(path), bytes);
        // One reseed and 51 draws, whatever the file holds.
        EXPECT_EQ(rng.events.size(), 1u + 17 * 3);
        EXPECT_EQ(s.Colors[0], engine::kWhite);
        for (const std::string& line : s.TitleLines) {
            EXPECT_FALSE(line.empty());
            EXPECT_LE(line.size(), 4 * 1023u);
        }
        for (int n = 1; n <= 32; ++n) EXPECT_LE(s.PlayerNames[n].size(), 4 * 1023u);
    }
}

}  // namespace
