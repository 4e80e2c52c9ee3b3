// tessarix-batch ladder as a user meets it: each rung's gain over the rung below, in the
// text, the JSON, the CSV and the plot, the same on any number of threads; the default
// rungs of each size, its model and tuned weights; bad input refused in one line before
// any game, nothing written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;

// Three rungs at two sizes, a handful of games: the hand-set weights far above random,
// the chance player on a tiny search above them by an unknown margin.
const std::vector<std::string> kSmall = {"ladder",
                                         "--sizes",
                                         "2,3",
                                         "--rung",
                                         "low=random",
                                         "--rung",
                                         "hand=500,1000,200,800,60,600",
                                         "--rung",
                                         "deep=chance:depth=1:{tuned}",
                                         "--games",
                                         "400,12",
                                         "--games",
                                         "3:600,12",
                                         "--seed",
                                         "5",
                                         "-q"};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(LadderProgram, GivesEachRungsGainInEveryFileAndAlikeOnAnyThread) {
    TempFolder io, out;
    const auto r = run(io, with(kSmall, {"-j", "1", "--json", out.file("l.json"), "--csv",
                                         out.file("l.csv"), "--plot", out.file("l.png")}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "2 players\n")) << r.out;
    EXPECT_TRUE(has(r.out, "chance:depth=1:60,619,733,902,262,552")) << "{tuned} at 2 players";
    EXPECT_TRUE(has(r.out, "gain over the rung below")) << r.out;
    EXPECT_FALSE(has(r.out, "PARTIAL")) << r.out;

    const auto json = nlohmann::json::parse(readBytes(out.file("l.json")));
    EXPECT_EQ(json["command"], "ladder");
    EXPECT_EQ(json["partial"], false);
    EXPECT_EQ(json["config"]["sizes"], nlohmann::json::parse("[2, 3]"));
    ASSERT_EQ(json["ladders"].size(), 2u);
    EXPECT_EQ(json["timing"]["steps"].size(), 4u);
    for (const auto& ladder : json["ladders"]) {
        const int n = ladder["players"];
        ASSERT_EQ(ladder["rungs"].size(), 3u);
        EXPECT_TRUE(ladder["model"].is_null()) << "no rung plays a model";
        EXPECT_EQ(ladder["rungs"][0].size(), 3u) << "the lowest rung is only named";
        const auto& hand = ladder["rungs"][1];
        EXPECT_EQ(hand["below"], "low");
        EXPECT_EQ(hand["games_each"], n == 2 ? 400 : 600);
        EXPECT_EQ(hand["gain"].size(), 3u);  // estimate, low, high
        // Among random players the rung below takes (N - 1) / 2 points: seats rotated.
        EXPECT_EQ(hand["below_points"]["estimate"], (n - 1) / 2.0);
        EXPECT_GT(hand["gain"]["low"].get<double>(), 0) << "hand-set weights above random";
        EXPECT_DOUBLE_EQ(hand["gain"]["estimate"].get<double>(),
                         hand["points"]["estimate"].get<double>() - (n - 1) / 2.0);
        EXPECT_EQ(ladder["rungs"][2]["games_each"], n == 2 ? 12 : 12);
    }

    const std::string csv = readBytes(out.file("l.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7) << csv;
    EXPECT_TRUE(csv.starts_with("players,rung,name,strategy,below,games,points,points_low,"))
        << csv;
    EXPECT_TRUE(has(csv, "\n2,1,low,random,,,,,,,,,,,,false\n")) << csv;
    EXPECT_TRUE(has(csv, "\n3,2,hand,\"500,1000,200,800,60,600\",low,600,")) << csv;

    ::unsetenv("DISPLAY");
    QImage image(QString::fromStdString(out.file("l.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);

    // Three threads: the same rungs, the same numbers.
    const auto again = run(io, with(kSmall, {"-j", "3", "--csv", out.file("l3.csv")}));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readBytes(out.file("l3.csv")), csv);
}

TEST(LadderProgram, TakesEachSizesModelAndWeightsOrSaysWhatPlaysInstead) {
    TempFolder io, models;
    const std::string folder = std::filesystem::path(models.file("x")).parent_path().string();
    std::filesystem::copy_file(TESSARIX_SOURCE_DIR "/models/four-players.net",
                               models.file("four-players.net"));
    std::filesystem::copy_file(TESSARIX_SOURCE_DIR "/models/four-players.net",
                               models.file("eight-players.net"));
    const auto r = run(io, {"ladder", "--sizes", "2,8", "--models", folder, "--tuned",
                            "8=100,200,300,400,500,600", "--seed", "1", "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = r.out;
    const auto eight = out.find("8 players:");
    ASSERT_NE(eight, std::string::npos) << out;
    const std::string two = out.substr(0, eight), rest = out.substr(eight);
    EXPECT_TRUE(has(two, "no model of 2 players in " + folder + ": the 4-player model plays"))
        << two;
    EXPECT_TRUE(has(two, "3 tuned = 60,619,733,902,262,552")) << two;
    EXPECT_TRUE(has(two, "5 search = search:net:" + models.file("four-players.net"))) << two;
    EXPECT_TRUE(has(rest, "4 model = net:" + models.file("eight-players.net"))) << rest;
    EXPECT_TRUE(has(rest, "3 tuned = 100,200,300,400,500,600")) << rest;
    EXPECT_TRUE(has(rest, "6 strongest = chance:")) << rest;
    EXPECT_FALSE(has(rest, "no model")) << rest;
    // The default game counts: fewer where a rung looks ahead.
    EXPECT_TRUE(has(rest, "4000 games each against hand-set")) << rest;
    EXPECT_TRUE(has(rest, "400 games each against model")) << rest;
    // A size without tuned weights plays the nearest size's, and says so.
    const auto nine = run(io, {"ladder", "-n", "9", "--models", folder, "--top",
                               "chance:depth=2:net:{model}", "--dry-run"});
    ASSERT_EQ(nine.status, 0) << nine.err;
    EXPECT_TRUE(has(nine.out, "the 8-player weights play (give --tuned 9=WEIGHTS)")) << nine.out;
    EXPECT_TRUE(has(nine.out, "3 tuned = 655,943,984,35,276,563")) << nine.out;
    EXPECT_TRUE(has(nine.out, "6 strongest = chance:depth=2:net:")) << nine.out;
}

TEST(LadderProgram, RefusesBadInputBeforeTheFirstGame) {
    TempFolder io, out;
    const std::string json = out.file("l.json");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<std::string> base = {
        "ladder", "--json", json, "--seed", "1", "--models", TESSARIX_SOURCE_DIR "/models"};
    const Case cases[] = {
        {with(base, {"--sizes", "1,4"}), "--sizes: '1,4' is not a list of table sizes"},
        {with(base, {"--sizes", "4,x"}), "--sizes: '4,x' is not a list of table sizes"},
        {with(base, {"--sizes", "4,4"}), "--sizes: '4,4' names a size twice"},
        {with(base, {"--sizes", "2,4", "-n", "4"}), "--sizes: given with --players"},
        {with(base, {"--rung", "noequals", "--rung", "b=random"}), "is not NAME=SPEC"},
        {with(base, {"--rung", "a=random"}), "--rung: one rung; a ladder needs at least 2"},
        {with(base, {"--rung", "a=random", "--rung", "a=random"}), "the name 'a' is given twice"},
        {with(base, {"--rung", "a=random", "--rung", "b=chance:depth=0:random"}),
         "--rung b: 'chance:depth=0:random': 'depth=0' is out of range"},
        {with(base, {"--rung", "a=random", "--rung", "b=random", "--top", "random"}),
         "--top: given with --rung"},
        {with(base, {"--tuned", "8=1,2"}), "--tuned 8: '1,2' has 2 weights"},
        {with(base, {"--tuned", "x=1,2,3,4,5,6"}), "--tuned: 'x=1,2,3,4,5,6' is not N=WEIGHTS"},
        {with(base, {"--games", "1,2"}), "--games: 2 game counts for the 5 steps"},
        {with(base, {"--games", "0"}), "--games: '0' is not a list of game counts"},
        {with(base, {"--games", "6:100"}), "--games: '6:100' names no table size of the ladders"},
        {with(base, {"--games", "100", "--games", "200"}), "--games: given twice for every size"},
        {{"ladder", "--json", json, "--models", out.file("none")},
         "net: " + out.file("none") + "/four-players.net"},
        {with(base, {"--csv", json}), "--csv: " + json + " is the file of --json"},
    };
    for (const Case& c : cases) {
        const auto r = run(io, c.args);
        EXPECT_EQ(r.status, 2) << c.error << "\n" << r.out;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        struct stat info {};
        EXPECT_NE(::stat(json.c_str(), &info), 0) << "written: " << c.error;
    }
}

}  // namespace
