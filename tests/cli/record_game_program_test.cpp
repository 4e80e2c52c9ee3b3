// run --record-game: the game written step by step is the one the per-game file lists
// under its number, with the run's head; bad options are refused before anything is
// played or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "program_run.h"

namespace {

using nlohmann::json;
using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;

// Base command line that both tests extend with their own options. Later numbers rest on it: three
// seats, six games and seed 7.
const std::vector<std::string> kRun = {
    "run",      "-n",     "3", "--strategy", "500,1000,200,800,60,600", "--games", "6",
    "--rotate", "--seed", "7", "-q"};

// Line `game` (1-based) of a per-game file, split at its commas.
std::vector<std::string> perGameLine(const std::string& path, int game) {
    // The file opens with a header line, so reading game + 1 lines leaves the wanted one in
    // `line`: game 1 takes two reads, game 5 takes six. Splitting with getline drops an empty
    // field after a trailing comma, which would shorten the result.
    std::istringstream lines(readBytes(path));
    std::string line;
    for (int i = 0; i <= game; ++i) std::getline(lines, line);
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, ',');) fields.push_back(f);
    return fields;
}

// Runs the program twice, first without --recorded-game and then with it set to 5, and compares
// the JSON record with the matching per-game line. The captured output goes to `io`, apart from
// the files the program writes into `out`.
TEST(RecordGameProgram, WritesTheGameThePerGameFileListsUnderItsNumber) {
    TempFolder io, out;
    for (const char* which : {"", "5"}) {
        std::vector<std::string> args =
            with(kRun, {"--per-game", out.file("g.csv"), "--record-game", out.file("r.json")});
        if (*which != 0) args = with(args, {"--recorded-game", which});
        const auto r = run(io, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = json::parse(readBytes(out.file("r.json")));
        EXPECT_EQ(doc["program"], "tessarix-batch");
        EXPECT_EQ(doc["command"], "run");
        EXPECT_EQ(doc["partial"], false);
        EXPECT_EQ(doc["config"]["seed"], 7);
        const json& g = doc["game"];
        const int number = *which != 0 ? 5 : 1;  // by default the first game counted
        EXPECT_EQ(g["game_index"], number);
        const std::vector<std::string> line = perGameLine(out.file("g.csv"), number);
        // Stops here on a short line, because the checks below index fields up to line[9].
        ASSERT_EQ(line.size(), 10u);
        // Read as a 64-bit integer and compared as text, so a large seed is not rounded through a
        // double.
        EXPECT_EQ(std::to_string(g["seed"].get<std::uint64_t>()), line[1]);
        EXPECT_EQ(std::to_string(g["rounds"].get<int>()), line[2]);
        // Points fill fields 4 to 6 and strategy numbers fields 7 to 9, so seat 3 (s = 2) reads
        // line[6] and line[9].
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(g["points"][s].get<double>(), std::stod(line[4 + s])) << "seat " << s + 1;
            EXPECT_EQ(std::to_string(g["strategy_numbers"][s].get<int>()), line[7 + s]);
        }
        EXPECT_EQ(g["players"], 3);
        EXPECT_EQ(g["track_length"], 45);
        // Under --rotate the given strategy changes seats: it holds the first seat in game 1, but
        // "random" is there in game 5.
        EXPECT_EQ(g["strategies"][0].get<std::string>(),
                  number == 1 ? "500,1000,200,800,60,600" : "random");
        // An empty list would let the loop pass unchecked and make back() below undefined.
        ASSERT_FALSE(g["steps"].empty());
        int hits = 0;
        for (const json& step : g["steps"]) {
            ASSERT_TRUE(step["throw"].is_number()) << step;
            EXPECT_TRUE(step["position"].get<std::string>().starts_with("pos1;3;4;"));
            // `chosen` may be null; otherwise it is a 0-based index into `moves`, hence strictly
            // below its size.
            if (!step["chosen"].is_null()) {
                EXPECT_LT(step["chosen"].get<std::size_t>(), step["moves"].size());
            }
            hits += !step["hit"].is_null();
            EXPECT_FALSE(step.contains("luck"));
        }
        // At least one step must carry a hit, so a record that leaves them all null fails.
        EXPECT_GT(hits, 0);
        EXPECT_EQ(g["steps"].back()["round"], g["rounds"]);
    }
}

TEST(RecordGameProgram, RefusesBadOptionsInOneLineAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    TempFolder io, out;
    const std::string record = out.file("r.json");
    // Each case is appended to kRun, whose six games make 7 the first number out of range.
    const std::vector<Case> cases = {
        {{"--record-game", record, "--json", record}, "--record-game: " + record + " is the file"},
        {{"--record-game", record, "--per-game", record}, "is the file of --record-game too"},
        {{"--record-game", record, "--recorded-game", "7"},
         "--recorded-game: game 7 is beyond the run's 6 games; allowed 1..6"},
        {{"--record-game", record, "--recorded-game", "0"}, "--recorded-game: 0 is out of range"},
        {{"--recorded-game", "2"}, "give --record-game FILE too"},
        {{"--record-game", out.file("no/such/r.json")}, "--record-game: cannot write"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = kRun;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(io, args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Exactly one newline means the refusal is a single line with nothing else on standard
        // error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(record)) << c.says;
    }
}

}  // namespace
