/*
 * Checks that a series of games survives being saved and loaded, and that a file which does not
 * fit the board is refused without harm to board or file. Most tests take the same path: build a
 * state, write it with writeSavedGame, perhaps damage the file, load it onto a fresh board and
 * examine the LoadResult. A refusal is either silent, with an empty message, or explained in the
 * message; in both cases the returned state matches the board that was passed in, with InPlaying
 * off. The fake clock stands in for a start time the file cannot supply.
 */
#include "storage/saved_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "engine/invariants.h"
#include "file_mutations.h"
#include "storage/ini_file.h"
#include "storage/text_codec.h"
#include "storage/write_error.h"
#include "temp_folder.h"
#include "testing/fake_clock.h"
#include "testing/seeded_series.h"
#include "testing/state_difference.h"

namespace {

using namespace storage;

using engine::GameState;
using engine::TFigureRec;
using testing_support::Exactness;
using testing_support::FakeClock;
using testing_support::freshBoard;
using testing_support::readBytes;
using testing_support::stateDifference;
using testing_support::TempFolder;
using testing_support::writeBytes;

// A series played for `steps` turn steps from a replayable seed, with results that
// need all their decimals.
GameState playedSeries(int players, std::uint64_t seed, int steps) {
    testing_support::SeriesPlan plan;
    plan.players = players;
    plan.seed = seed;
    plan.games = 1000;
    plan.startTime = 45123.123456789012;
    testing_support::SeededSeries<> series(plan);
    series.play(steps);
    GameState s = series.s;
    // Loading refuses totals higher than the finished games can give. Those set below reach about
    // 3950 for player 32 before the played ones are added, so the game number has to be high as
    // well.
    s.GameNo += 999;  // room for results with all their digits
    for (int p = 1; p <= players; ++p) {
        // A third has no finite decimal form, so the file must round it: player 1 gets
        // 0.333333333333.
        s.Result[p] = p % 3 == 0 ? 0.0 : p / 3.0;
        s.AllResult[p] = 123.45678901234567 * p + s.AllResult[p];
        s.ThisRound[p] = p % 2 == 0;
    }
    s.AllMoves = 5'000'000'000LL + static_cast<std::int64_t>(seed);  // beyond 32 bits
    return s;
}

// path names no file until a test saves one. The clock's time differs from each start time used in
// the tests, so a start time taken from the clock cannot pass for a saved one.
class SavedGameTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.file("tessarix.cfg");
    FakeClock clock{45500.75};
};

TEST_F(SavedGameTest, WrittenSeriesReadsBackOnAFreshBoard) {
    for (const int players : {2, 5, 32}) {
        for (const std::uint64_t seed : {3u, 11u}) {
            for (const int steps : {0, 40, 400}) {
                const GameState saved = playedSeries(players, seed, steps);
                // Even with 0 steps a move number must be set, because loading refuses 0 and the
                // case would fail for the wrong reason.
                ASSERT_GT(saved.MoveNo, 0);
                writeSavedGame(path, saved);
                const LoadResult r = loadSavedGame(path, freshBoard(players), clock);
                SCOPED_TRACE(::testing::Message()
                             << players << " players, seed " << seed << ", " << steps << " steps");
                ASSERT_TRUE(r.loaded) << r.message;
                EXPECT_TRUE(r.state.InPlaying);
                EXPECT_EQ(engine::checkInvariants(r.state), "");
                // Results were rounded to 12 decimals in the file and cannot all come back bit for
                // bit, hence Exactness::AsSaved.
                EXPECT_EQ(stateDifference(r.state, saved, Exactness::AsSaved), "");
            }
        }
    }
}

TEST_F(SavedGameTest, FileHoldsEveryKeyInFixedOrderAndForm) {
    GameState s = freshBoard(2);
    s.StartTime = 36526.5;
    s.AllMoves = 209;
    s.PlayerNo = 2;
    s.MoveNo = 31;
    s.GameNo = 4;
    // A record holds FldArea, FldNo, Player and FigureNo in this order: figure 2 of player 1
    // stands on field 7 of section 2.
    s.Figures[1][2] = {2, 7, 1, 2};
    s.Result[1] = 1;
    s.Result[2] = 0.5;
    s.ThisRound[2] = true;
    s.AllResult[1] = 2.25;
    writeSavedGame(path, s);
    // The whole file is compared, so the order of the keys, the blank lines and the number forms
    // are all fixed. StartTime is in scientific form, whose leading blank is the place of the
    // sign; results have 12 decimals and flags are 0 or 1.
    EXPECT_EQ(readBytes(path),
              "[General]\nStartTime= 3.65265000000000E+0004\nAllMoves=209\nPlayerNo=2\nMoveNo=31\n"
              "GameNo=4\n"
              "\n[Player1]\n"
              "Figure1FldArea=1\nFigure1FldNo=0\nFigure1Player=1\nFigure1FigureNo=1\n"
              "Figure2FldArea=2\nFigure2FldNo=7\nFigure2Player=1\nFigure2FigureNo=2\n"
              "Figure3FldArea=1\nFigure3FldNo=0\nFigure3Player=1\nFigure3FigureNo=3\n"
              "Figure4FldArea=1\nFigure4FldNo=0\nFigure4Player=1\nFigure4FigureNo=4\n"
              "\n[Player2]\n"
              "Figure1FldArea=2\nFigure1FldNo=0\nFigure1Player=2\nFigure1FigureNo=1\n"
              "Figure2FldArea=2\nFigure2FldNo=0\nFigure2Player=2\nFigure2FigureNo=2\n"
              "Figure3FldArea=2\nFigure3FldNo=0\nFigure3Player=2\nFigure3FigureNo=3\n"
              "Figure4FldArea=2\nFigure4FldNo=0\nFigure4Player=2\nFigure4FigureNo=4\n"
              "\n[Result]\nPlayer1=1.000000000000\nPlayer2=0.500000000000\nThisRound1=0\n"
              "ThisRound2=1\n"
              "\n[Results]\nAllResult1=2.250000000000\nAllResult2=0.000000000000\n");
}

TEST_F(SavedGameTest, ResumedAndSavedAgainFileIsByteIdenticalToAFreshSave) {
    const GameState series = playedSeries(4, 21, 300);
    writeSavedGame(path, series);
    // Loads and saves three times, so a rounding error that grew with each pass would show. These
    // saves edit an existing file, while fresh.cfg starts from nothing, so the layout must agree
    // too.
    for (int close = 0; close < 3; ++close) {
        const LoadResult r = loadSavedGame(path, freshBoard(4), clock);
        ASSERT_TRUE(r.loaded) << r.message;
        writeSavedGame(path, r.state);
    }
    const std::string fresh = folder.file("fresh.cfg");
    writeSavedGame(fresh, series);
    EXPECT_EQ(readBytes(path), readBytes(fresh));
    // Equal files could both hold a wrong start time. 45123.12 begins with 4.5123, whereas the
    // clock's 45500.75 would begin with 4.5500.
    EXPECT_NE(readBytes(path).find("\nStartTime= 4.5123"), std::string::npos);
}

TEST_F(SavedGameTest, SavingFewerPlayersKeepsTheSectionsOfAnEarlierSave) {
    writeSavedGame(path, playedSeries(4, 5, 100));
    const GameState three = playedSeries(3, 6, 100);
    writeSavedGame(path, three);
    // The 4 comes from the first save: the second wrote three players and left this section alone.
    EXPECT_EQ(IniFile(path).read().readInteger("Player4", "Figure1Player", 0), 4);
    // The left-over section must not keep three players from resuming.
    EXPECT_TRUE(loadSavedGame(path, freshBoard(3), clock).loaded);
}

// A saved series of three players with every kind of place: player 1 has a figure
// waiting, one on the track, one in the home row and one finished.
GameState knownSeries() {
    GameState s = freshBoard(3);
    s.Figures[1][2] = {2, 5, 1, 2};
    // Section 0 means off the track. Home fields are numbered 16 to 19, and 255 marks a finished
    // figure, which takes the innermost free one, here 19.
    s.Figures[1][3] = {0, 16, 1, 3};
    s.Figures[1][4] = {0, 255, 1, 4};
    s.Figures[2][1] = {3, 15, 2, 1};
    s.Figures[3][1] = {1, 3, 3, 1};
    s.Figures[3][2] = {2, 0, 3, 2};  // hit in section 2
    s.StartTime = 45000.5;
    s.AllMoves = 40;
    s.PlayerNo = 2;
    s.MoveNo = 17;
    // The second game is running, so just one is finished. The limits for AllResult in the damage
    // cases follow from this.
    s.GameNo = 2;
    // Entry 0 belongs to no player, as players count from 1.
    s.AllResult = {0, 3, 1.5, 0.5};
    return s;
}

// Removes a key's line from the file.
void removeKey(const std::string& path, const std::string& section, const std::string& key) {
    const std::string text = readBytes(path);
    const auto head = text.find("[" + section + "]\n");
    // An ASSERT in a helper leaves only the helper. The failure is recorded, but the calling test
    // goes on with the file unchanged.
    ASSERT_NE(head, std::string::npos) << section;
    // The line break in front makes the match start at a line's beginning, so "Player2" cannot be
    // found inside a longer key. The search does not stop at the end of the section, so the key
    // must stand in the section named.
    const auto line = text.find("\n" + key + "=", head);
    ASSERT_NE(line, std::string::npos) << key;
    // Keeps the text up to and including the line break before the key and goes on after the key's
    // own, so no blank line is left.
    writeBytes(path, text.substr(0, line + 1) + text.substr(text.find('\n', line + 1) + 1));
}

// players is the size of the board being loaded onto, not of the saved series, which has three. A
// value of 4 thus makes an undamaged file unfit.
struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
    bool withMessage;
    int players = 3;
};

std::function<void(const std::string&)> set(const char* section, const char* key,
                                            const char* value) {
    // The action runs later, when its case comes up. It captures the pointers, not the texts,
    // which works because the callers pass string literals.
    return [=](const std::string& path) { IniFile(path).writeString(section, key, value); };
}

std::function<void(const std::string&)> drop(const char* section, const char* key) {
    // Takes out the whole line, whereas set with an empty value leaves the key standing; the cases
    // tell the two apart.
    return [=](const std::string& path) { removeKey(path, section, key); };
}

TEST_F(SavedGameTest, DamagedFilesNeverLoadAndAreLeftAsTheyWere) {
    // A missing, negative or unreadable counter stops silently, but 0 is reported. Two figures
    // clash when player 3's figure is put on section 2, field 5, where player 1's figure 2 stands.
    // In the pushed case figures 2 and 4 are both finished and need fields 19 and 18, but figure 3
    // is unfinished on 18. Alone on 18 it is refused as well: 19 is taken, so it has nowhere left
    // to go.
    const Damage cases[] = {
        // Silent stops: the file holds no series for this board.
        {"no file", [](const std::string& p) { std::filesystem::remove(p); }, false},
        {"empty file", [](const std::string& p) { writeBytes(p, ""); }, false},
        {"PlayerNo missing", drop("General", "PlayerNo"), false},
        {"PlayerNo negative", set("General", "PlayerNo", "-1"), false},
        {"PlayerNo no number", set("General", "PlayerNo", "zwei"), false},
        {"MoveNo missing", drop("General", "MoveNo"), false},
        {"MoveNo negative", set("General", "MoveNo", "-3"), false},
        {"GameNo missing", drop("General", "GameNo"), false},
        {"GameNo negative", set("General", "GameNo", "-2"), false},
        {"Result missing", drop("Result", "Player2"), false},
        {"Result empty", set("Result", "Player1", ""), false},
        {"AllResult missing", drop("Results", "AllResult3"), false},
        {"AllResult blank", set("Results", "AllResult1", "   "), false},
        {"saved with fewer players", [](const std::string&) {}, false, 4},
        // Records and counters that do not fit the board.
        {"PlayerNo 0", set("General", "PlayerNo", "0"), true},
        {"PlayerNo above N", set("General", "PlayerNo", "4"), true},
        {"MoveNo 0", set("General", "MoveNo", "0"), true},
        {"GameNo 0", set("General", "GameNo", "0"), true},
        {"record of another player", set("Player1", "Figure2Player", "2"), true},
        {"record of another figure", set("Player1", "Figure2FigureNo", "3"), true},
        {"field beyond the home row", set("Player1", "Figure2FldNo", "20"), true},
        {"field number 100", set("Player2", "Figure1FldNo", "100"), true},
        {"track field in section 0", set("Player1", "Figure2FldArea", "0"), true},
        {"track field in section above N", set("Player1", "Figure2FldArea", "4"), true},
        {"missing record byte", drop("Player1", "Figure2FldArea"), true},
        {"home figure with a section", set("Player1", "Figure3FldArea", "1"), true},
        {"finished figure with a section", set("Player1", "Figure4FldArea", "2"), true},
        {"two figures on one track field",
         [](const std::string& p) {
             set("Player3", "Figure1FldArea", "2")(p);
             set("Player3", "Figure1FldNo", "5")(p);
         },
         true},
        {"unfinished figure on the finished one's field", set("Player1", "Figure3FldNo", "19"),
         true},
        {"finished figures pushed onto an unfinished one",
         [](const std::string& p) {
             set("Player1", "Figure3FldNo", "18")(p);
             set("Player1", "Figure2FldArea", "0")(p);
             set("Player1", "Figure2FldNo", "255")(p);
         },
         true},
        {"unfinished figure on the innermost free home field, where it could never move",
         set("Player1", "Figure3FldNo", "18"), true},
        // Counters and results that no series reaches (knownSeries is in its second game).
        {"MoveNo beyond any series", set("General", "MoveNo", "9223372036854775807"), true},
        {"AllMoves beyond any series", set("General", "AllMoves", "9223372036854775807"), true},
        {"AllMoves negative", set("General", "AllMoves", "-1"), true},
        {"Result negative", set("Result", "Player1", "-0.5"), true},
        {"Result above what a game gives", set("Result", "Player2", "32.5"), true},
        {"AllResult above what one finished game gives", set("Results", "AllResult1", "32.5"),
         true},
        {"AllResult huge", set("Results", "AllResult1", "1e300"), true},
        {"AllResult negative", set("Results", "AllResult3", "-1"), true},
        // Real numbers that are no numbers.
        {"Result with a comma", set("Result", "Player1", "1,5"), true},
        {"AllResult a word", set("Results", "AllResult2", "abc"), true},
        {"Result too big", set("Result", "Player3", "1e999"), true},
        {"StartTime a word", set("General", "StartTime", "gestern"), true},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Saving writes all the keys again, which undoes the damage of the case before.
        writeSavedGame(path, knownSeries());
        c.apply(path);
        const bool existed = std::filesystem::exists(path);
        // Taken after the damage and before the load, so that the last two checks show loading
        // neither repairs, creates nor deletes a file.
        const std::string before = readBytes(path);
        GameState fresh = freshBoard(c.players);
        fresh.InPlaying = true;
        const LoadResult r = loadSavedGame(path, fresh, clock);
        EXPECT_FALSE(r.loaded);
        // The board was passed in with InPlaying set, so a refused load has to clear it. The flag
        // needs this check of its own, as the comparison below finds no difference despite it.
        EXPECT_FALSE(r.state.InPlaying);
        EXPECT_EQ(stateDifference(r.state, fresh), "");
        if (c.withMessage) {
            // Only the beginning with the path is fixed; the reason after the colon may vary.
            EXPECT_TRUE(r.message.starts_with("Die gespeicherte Spielserie in " + path +
                                              " kann nicht fortgesetzt werden: "))
                << r.message;
        } else {
            EXPECT_EQ(r.message, "");
        }
        EXPECT_EQ(std::filesystem::exists(path), existed);
        EXPECT_EQ(readBytes(path), before);
    }
}

TEST_F(SavedGameTest, UndamagedSeriesLoadsWithItsPositionOnTheBoard) {
    writeSavedGame(path, knownSeries());
    const LoadResult r = loadSavedGame(path, freshBoard(3), clock);
    ASSERT_TRUE(r.loaded) << r.message;
    const GameState& g = r.state;
    // Player 1 waits with figure 1 alone. Players 2 and 3 have one figure each on the track and
    // three waiting, and for player 3 that includes the one hit in section 2.
    EXPECT_EQ(g.StartCount[1], 1);
    EXPECT_EQ(g.FinishedCount[1], 1);
    EXPECT_EQ(g.StartCount[2], 3);
    EXPECT_EQ(g.StartCount[3], 3);
    // Each section has 15 track fields, and both numbers count from 1, so the index is (section -
    // 1) * 15 + field - 1. Section 2, field 5 is 19; section 3, field 15 is 44; section 1, field 3
    // is 2.
    EXPECT_EQ(g.TrackTags[15 + 4], engine::packTag({2, 5, 1, 2}));
    EXPECT_EQ(g.TrackTags[30 + 14], engine::packTag({3, 15, 2, 1}));
    EXPECT_EQ(g.TrackTags[2], engine::packTag({1, 3, 3, 1}));
    // The index is the field number less 16. The finished figure is stored as 255 but appears at
    // index 3, which is field 19.
    EXPECT_EQ(g.HomeTags[1][0], engine::packTag({0, 16, 1, 3}));
    EXPECT_EQ(g.HomeTags[1][3], engine::packTag({0, 255, 1, 4}));
    EXPECT_EQ(g.HomeTags[2][3], engine::emptyHomeTag(4));
    EXPECT_EQ(g.StartTime, 45000.5);
    EXPECT_EQ(g.AllResult[2], 1.5);
}

TEST_F(SavedGameTest, MissingOptionalValuesTakeTheirDefaults) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> apply;
        std::function<void(const GameState&)> check;
    };
    const double now = clock.value;
    // An empty, overflowing or too late StartTime falls back to the clock, although a word in its
    // place stops the load. 2958465.99999999 is 0.86 ms before the year 10000; that rounds to a
    // whole millisecond before it, so the value is kept. 261 is 256 + 5, so its low byte is field
    // 5. A waiting figure may name any section, even 200, while one on the track may not.
    const Case cases[] = {
        {"StartTime missing", drop("General", "StartTime"),
         [&](const GameState& g) { EXPECT_EQ(g.StartTime, now); }},
        {"StartTime empty", set("General", "StartTime", ""),
         [&](const GameState& g) { EXPECT_EQ(g.StartTime, now); }},
        {"StartTime overflowing", set("General", "StartTime", "1e999"),
         [&](const GameState& g) { EXPECT_EQ(g.StartTime, now); }},
        {"StartTime beyond the year 9999", set("General", "StartTime", " 9.9E+0300"),
         [&](const GameState& g) { EXPECT_EQ(g.StartTime, now); }},
        {"StartTime hand-written", set("General", "StartTime", "45001.25"),
         [&](const GameState& g) { EXPECT_EQ(g.StartTime, 45001.25); }},
        // The log shows whole milliseconds: 0.35 ms before the year 10000 would show it.
        {"StartTime that would round into the year 10000",
         set("General", "StartTime", "2958465.999999996"),
         [&](const GameState& g) { EXPECT_EQ(g.StartTime, now); }},
        {"StartTime in the last millisecond of 9999",
         set("General", "StartTime", "2958465.99999999"),
         [&](const GameState& g) { EXPECT_EQ(g.StartTime, 2958465.99999999); }},
        {"AllMoves missing", drop("General", "AllMoves"),
         [](const GameState& g) { EXPECT_EQ(g.AllMoves, 77); }},
        {"ThisRound missing", drop("Result", "ThisRound2"),
         [](const GameState& g) { EXPECT_FALSE(g.ThisRound[2]); }},
        {"waiting figure in any section", set("Player2", "Figure2FldArea", "200"),
         [](const GameState& g) { EXPECT_EQ(g.StartCount[2], 3); }},
        {"only the low byte counts", set("Player1", "Figure2FldNo", "261"),
         [](const GameState& g) { EXPECT_EQ(g.Figures[1][2].FldNo, 5); }},
        {"sections of further players are not read",
         [](const std::string& p) { IniFile(p).writeString("Player4", "Figure1FldNo", "x"); },
         [](const GameState& g) { EXPECT_EQ(g.PlayerCount, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState saved = knownSeries();
        // Set before saving, so that false after dropping the key is the default and not the value
        // it had anyway.
        saved.ThisRound[2] = true;
        writeSavedGame(path, saved);
        c.apply(path);
        GameState fresh = freshBoard(3);
        // The file says 40, so 77 can only come from the board passed in.
        fresh.AllMoves = 77;
        const LoadResult r = loadSavedGame(path, fresh, clock);
        ASSERT_TRUE(r.loaded) << r.message;
        c.check(r.state);
    }
}

TEST_F(SavedGameTest, RefusedValueIsShownCutAtACharacterBoundary) {
    writeSavedGame(path, knownSeries());
    std::string umlauts;
    for (int i = 0; i < 45; ++i) umlauts += "ä";
    // The 1 in front shifts each ä to an odd byte offset. The message keeps the 1 and 39 of them,
    // 79 bytes; a cut after 80 bytes would split the fortieth and leave invalid UTF-8.
    IniFile(path).writeString("Result", "Player1", "1" + umlauts);
    const LoadResult r = loadSavedGame(path, freshBoard(3), clock);
    ASSERT_FALSE(r.loaded);
    EXPECT_TRUE(isValidUtf8(r.message)) << r.message;
    EXPECT_NE(r.message.find("\"1" + umlauts.substr(0, 2 * 39) + "...\""), std::string::npos)
        << r.message;
}

TEST_F(SavedGameTest, CutOffFileNeverLoads) {
    writeSavedGame(path, knownSeries());
    const std::string whole = readBytes(path);
    // Any cut before the last line loses at least one key the load needs.
    const auto lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    // lastLine is where the line of AllResult3 begins, as the search skips the file's final line
    // break. Cuts inside that line are left out, because a shortened 0.500000000000 such as 0.5 is
    // still a number and would load.
    for (std::size_t length = 0; length < lastLine; ++length) {
        writeBytes(path, whole.substr(0, length));
        EXPECT_FALSE(loadSavedGame(path, freshBoard(3), clock).loaded) << length;
    }
}

TEST_F(SavedGameTest, RandomAndMutatedFilesNeverCrashAndLoadOnlyWhatFits) {
    std::mt19937 gen(20240611);
    writeSavedGame(path, playedSeries(3, 9, 300));
    const std::string good = readBytes(path);
    int loaded = 0;
    int rejected = 0;
    for (int i = 0; i < 600; ++i) {
        std::string bytes;
        // One file in five is random bytes, 120 of the 600; the others are variations of a good
        // save, which get further into the checks.
        if (i % 5 == 0) {
            bytes = testing_support::randomBytes(gen);
        } else {
            bytes = testing_support::mutate(good, gen);
        }
        writeBytes(path, bytes);
        const LoadResult r = loadSavedGame(path, freshBoard(3), clock);
        ASSERT_EQ(readBytes(path), bytes);
        if (r.loaded) {
            ++loaded;
            // Damage may go unnoticed when the result still makes sense, so a loaded state is
            // judged by the rules of the game and not against the original series.
            EXPECT_EQ(engine::checkInvariants(r.state), "") << bytes;
            EXPECT_GE(r.state.PlayerNo, 1);
            EXPECT_LE(r.state.PlayerNo, 3);
            EXPECT_GT(r.state.MoveNo, 0);
            EXPECT_GT(r.state.GameNo, 0);
        } else if (!r.message.empty()) {
            ++rejected;
        }
    }
    // Without these two checks the test could pass while all files took the same way out.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(rejected, 0);
}

TEST_F(SavedGameTest, RefusedSaveNamesThePathAndLeavesNothingToLoad) {
    const std::string inMissingFolder = folder.file("gone/tessarix.cfg");
    // The message is the one a refused ini write gives, with the path of the saved game.
    testing_support::expectWriteError([&] { writeSavedGame(inMissingFolder, knownSeries()); },
                                      testing_support::refusedIniWrite(inMissingFolder));
    std::filesystem::create_directory(path);
    EXPECT_THROW(writeSavedGame(path, knownSeries()), WriteError);
    // The folder is still in the file's place and must read as no saved game, without an
    // exception.
    EXPECT_FALSE(loadSavedGame(path, freshBoard(3), clock).loaded);
}

TEST_F(SavedGameTest, DeletingRemovesTheFileAndAcceptsAMissingOne) {
    writeSavedGame(path, knownSeries());
    EXPECT_TRUE(deleteSavedGame(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // A file already gone counts as success, since the aim is that none is left.
    EXPECT_TRUE(deleteSavedGame(path));
}

}  // namespace
