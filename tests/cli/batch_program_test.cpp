// tessarix-batch as a user runs it: the same numbers on any number of threads, outputs
// that agree with each other, the window's settings taken and overridden, bad input
// refused before anything is written, and Ctrl-C reporting the games completed.

#include <gtest/gtest.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../storage/small_disk.h"
#include "program_run.h"

namespace {

using nlohmann::json;
using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;
using testing_support::writeBytes;

// The arguments shared by most runs here: two strategies for four seats, so seats 3 and 4 fall to
// the random player, as the CSV rows further down confirm. The fixed seed makes the runs
// repeatable. With --rotate the number of games is brought to a multiple of the four seats, so a
// test that wants its own figure back must ask for 400, not 202.
const std::vector<std::string> kComparison = {"--players",  "4",
                                              "--strategy", "500,1000,200,800,60,600",
                                              "--strategy", "100,50,0,300,0,200",
                                              "--rotate",   "--seed",
                                              "77",         "-q"};

json readJson(const std::string& path) { return json::parse(readBytes(path)); }

// The one-thread run supplies the reference and the runs on 2 and 7 threads must equal it as whole
// JSON documents, so a result field added later is compared without a change here.
TEST(BatchProgram, GivesTheSameResultsOnOneTwoAndSevenThreads) {
    TempFolder io, out;
    json first;
    for (const char* threads : {"1", "2", "7"}) {
        const std::string path = out.file(std::string("t") + threads + ".json");
        const auto r =
            run(io, with(kComparison, {"--games", "400", "-j", threads, "--json", path}));
        ASSERT_EQ(r.status, 0) << r.err;
        json j = readJson(path);
        // Read before "timing" is erased: on a non-const json, operator[] would put a null in
        // place of a missing key.
        EXPECT_EQ(j["timing"]["threads"], std::stoi(threads));
        j.erase("timing");
        j.erase("command_line");  // -j differs
        // A default-constructed json is null, which marks the first pass.
        if (first.is_null()) {
            first = j;
            EXPECT_EQ(j["games_played"], 400);
            EXPECT_EQ(j["partial"], false);
        } else {
            EXPECT_EQ(j, first) << "threads " << threads;
        }
    }
}

// One run writes all three files, and the totals are then worked out again from the per-game
// lines. The points are compared with no tolerance, so a sum that is off by a rounding error
// fails.
TEST(BatchProgram, OutputsAgreeWithEachOtherAndTheTotalsAreExact) {
    TempFolder io, out;
    const auto r =
        run(io, with(kComparison, {"--games", "202", "--json", out.file("r.json"), "--csv",
                                   out.file("r.csv"), "--per-game", out.file("g.csv")}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("202 games rounded up to 204"), std::string::npos) << r.err;
    const json j = readJson(out.file("r.json"));
    ASSERT_EQ(j["games_counted"], 204);

    // Per-game lines: the points of each strategy add up to the JSON's totals.
    std::istringstream lines(readBytes(out.file("g.csv")));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line,
              "game,seed,rounds,cut,points_1,points_2,points_3,points_4,strategy_1,strategy_2,"
              "strategy_3,strategy_4");
    // Indexed by strategy number minus one, not by seat.
    std::vector<double> points(4, 0);
    int games = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
        ASSERT_EQ(f.size(), 12u) << line;
        // Game numbers start at 1 and must stand in the file in unbroken order.
        EXPECT_EQ(std::stoi(f[0]), ++games);
        EXPECT_EQ(f[3], "false") << line;
        double total = 0;
        for (int seat = 0; seat < 4; ++seat) {
            // Columns 4 to 7 hold the points by seat, columns 8 to 11 the number of the strategy
            // that sat there. If strategy_1 is 3, points_1 goes to points[2]; adding by seat
            // instead would mix the strategies, since they rotate.
            points[std::stoi(f[8 + seat]) - 1] += std::stod(f[4 + seat]);
            total += std::stod(f[4 + seat]);
        }
        EXPECT_EQ(total, 6.0) << line;
    }
    EXPECT_EQ(games, 204);
    double all = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(j["strategies"][i]["points"].get<double>(), points[i]);
        EXPECT_EQ(j["strategies"][i]["games"], 204);
        EXPECT_EQ(j["seats"][i]["games"], 204);
        all += points[i];
    }
    // Six points a game over 204 games make 1224; a game lost or counted twice would show here.
    EXPECT_EQ(all, 204 * 6.0);

    const std::string csv = readBytes(out.file("r.csv"));
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "kind,index,name,strategy,games,points_per_game,points_per_game_low,"
              "points_per_game_high,win_share,win_share_low,win_share_high,partial");
    // The strategy is quoted because it contains commas itself.
    EXPECT_NE(csv.find("\nstrategy,1,Spieler 1,\"500,1000,200,800,60,600\",204,"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\nstrategy,3,Spieler 3,random,204,"), std::string::npos) << csv;
    // Name and strategy stay empty in a seat row, as every strategy takes the seat in turn.
    EXPECT_NE(csv.find("\nseat,1,,,204,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\ndifference,1-2,,,204,"), std::string::npos) << csv;
    // The search starts at the seat rows because names such as "Spieler 1" above them do contain a
    // blank.
    EXPECT_EQ(csv.find(' ', csv.find("\nseat")), std::string::npos) << "no spaces: " << csv;
    EXPECT_NE(csv.find(",false\n"), std::string::npos) << csv;
    EXPECT_NE(r.out.find("Seat (every strategy in turn)"), std::string::npos) << r.out;
}

TEST(BatchProgram, AFullDiskIsNamedAndLeavesNoEmptyLogNoCutBlockAndNoTemporary) {
    const testing_support::SmallDisk disk(64);
    SKIP_UNLESS_MOUNTED(disk);
    TempFolder io;
    // An old log to append to, its last page nearly full so that a block cannot hide in
    // it, and a new one to be made.
    const std::string oldLog = disk.file("old.log");
    // 4000 + 2 + 46 = 4048 bytes, which leaves 48 of a 4096-byte page.
    const std::string before =
        std::string(4000, 'T') + "\r\n>>> 4\t Spieler\tBeginn: 01.01.2027 10:00:00\r\n\r\n";
    writeBytes(oldLog, before);
    // Only now, since the old log itself needs room to be written.
    disk.fill();
    testing_support::Finished r;
    // All three messages are expected from each run: one output that fails must not keep the
    // others from being tried and reported.
    for (const std::string& log : {oldLog, disk.file("new.log")}) {
        r = run(io, with(kComparison, {"--games", "8", "--json", disk.file("r.json"), "--csv",
                                       disk.file("s.csv"), "--log", log}));
        EXPECT_EQ(r.status, 1) << r.err;
        for (const std::string& line :
             {"cannot write " + disk.file("r.json") + ": No space left on device",
              "cannot write " + disk.file("s.csv") + ": No space left on device",
              "cannot append to the results log " + log + ": No space left on device"})
            EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes(oldLog), before);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(disk.file("")))
        left.push_back(e.path().filename().string());
    // directory_iterator gives its entries in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"filler", "old.log"}));
}

// The first run takes everything from the settings file, the second overrides part of it on the
// command line; both append to the same log.
TEST(BatchProgram, TakesTheWindowsSettingsAndLetsTheOptionsOverrideThem) {
    TempFolder io, out;
    // Keys left out count as 0, so Anna's Position and Hit alone give "100,0,0,300,0,0". Cleo has
    // both Random3=1 and a position, to show that random wins.
    writeBytes(out.file("tessarix.ini"),
               "[Games]\r\nPlaced=0\r\nNo=30\r\n[Title]\r\nLineCount=1\r\nLine1=Versuch\r\n"
               "[Player]\r\nNo=3\r\nName1=Anna\r\nRandom1=0\r\nPosition1=100\r\nHit1=300\r\n"
               "Name2=Bert\r\nRandom2=0\r\nGetHome2=50\r\nName3=Cleo\r\nRandom3=1\r\n"
               "Position3=5000\r\n");
    const std::string ini = out.file("tessarix.ini");
    const std::string log = out.file("tessarix.log");

    auto r = run(
        io, {"--settings", ini, "--seed", "3", "-q", "--json", out.file("a.json"), "--log", log});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = readJson(out.file("a.json"));
    EXPECT_EQ(j["config"]["players"], 3);
    EXPECT_EQ(j["config"]["scoring"], "win");
    EXPECT_EQ(j["config"]["games"], 30);
    const std::pair<const char*, const char*> expected[] = {
        {"Anna", "100,0,0,300,0,0"}, {"Bert", "0,50,0,0,0,0"}, {"Cleo", "random"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(j["strategies"][i]["name"], expected[i].first);
        EXPECT_EQ(j["strategies"][i]["spec"], expected[i].second);
    }
    double wins = 0;
    for (const auto& s : j["strategies"]) wins += s["points"].get<double>();
    EXPECT_EQ(wins, 30);  // win-only: one point a game

    // Four players against the file's three: the added seat has no entry there and gets the
    // default name "Spieler 4".
    r = run(io, {"run", "--settings", ini, "--seed", "3", "-q", "--games", "12", "--scoring",
                 "placement", "--seat", "2=random", "-n", "4", "--json", out.file("b.json"),
                 "--log", log});
    ASSERT_EQ(r.status, 0) << r.err;
    j = readJson(out.file("b.json"));
    EXPECT_EQ(j["config"]["players"], 4);
    EXPECT_EQ(j["config"]["scoring"], "placement");
    EXPECT_EQ(j["config"]["games"], 12);
    EXPECT_EQ(j["strategies"][1]["spec"], "random");
    EXPECT_EQ(j["strategies"][3]["name"], "Spieler 4");

    // Two series in the window's log format, each under the file's title line.
    const std::string text = readBytes(log);
    // rfind with position 0 can match only at the very start of the text.
    EXPECT_EQ(
        text.rfind("Versuch\r\ntessarix-batch, seed 3, win-only scoring\r\n>>> 3\t Spieler\t", 0),
        0u)
        << text;
    EXPECT_NE(text.find("\r\n\r\nVersuch\r\ntessarix-batch, seed 3\r\n>>> 4\t Spieler\t"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n1. Anna:\tErgebnis:\t"), std::string::npos);
    EXPECT_NE(text.find("\tSpiele insgesamt:\t12\r\n"), std::string::npos);
    EXPECT_NE(text.find("Position:\t100\tGetHome:\t0\tFeindPos.:\t0\tSchlagen:\t300"),
              std::string::npos);
}

TEST(BatchProgram, RefusesBadInputWithOneLineAndStatusTwoAndWritesNothing) {
    // The tables of bad command lines run in-process (command_line_test.cpp); here the
    // program itself, once: status 2, one line, nothing written.
    TempFolder io, out;
    // An existing file as the JSON target shows that a refused run does not even truncate it.
    const std::string kept = out.file("kept.json");
    writeBytes(kept, "earlier results\n");
    const auto before = out.entries();
    const auto r = run(io, {"--players", "33", "--json", kept, "--log", out.file("new.log")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--players: 33 is out of range"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(out.entries(), before);
    EXPECT_EQ(readBytes(kept), "earlier results\n");
}

TEST(BatchProgram, HelpNamesEveryOptionWithAnExample) {
    TempFolder io;
    const auto r = run(io, {"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--players", "--strategy", "--seat", "--scoring", "--games", "--seed", "--rotate",
          "--settings", "--threads", "--max-rounds", "--json", "--csv", "--per-game", "--log",
          "--quiet", "--progress", "Examples:"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(BatchProgram, CtrlCWritesTheResultsOfTheGamesCompletedMarkedPartial) {
    TempFolder io, out;
    const std::string path = out.file("partial.json");
    // Without -q, because the wait below needs the "playing" message on the error stream. The
    // number of games is far too large to finish before the signal.
    testing_support::Program program(
        io, with(testing_support::without(kComparison, "-q"),
                 {"--games", "100000000", "-j", "2", "--json", path, "--log", out.file("p.log")}));
    ASSERT_TRUE(program.waitForError("playing"));
    // Leaves time for some games to complete, as the test demands more than 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    program.signal(SIGINT);
    const auto r = program.wait();
    // 128 + 2, the shell's convention for a program ended by SIGINT.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.out.find("PARTIAL: stopped after"), std::string::npos) << r.out;
    const json j = readJson(path);
    EXPECT_EQ(j["partial"], true);
    const std::int64_t played = j["games_played"];
    EXPECT_GT(played, 0);
    EXPECT_LT(played, 100000000);
    EXPECT_EQ(j["games_counted"], played);
    double total = 0;
    for (const auto& s : j["strategies"]) total += s["points"].get<double>();
    // Holds only if a game broken off midway adds no points.
    EXPECT_EQ(total, played * 6.0);
    EXPECT_NE(readBytes(out.file("p.log")).find(", seats rotated, partial\r\n"), std::string::npos);
}

}  // namespace
