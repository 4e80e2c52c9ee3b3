// tessarix-batch tune as a user runs it: the best weights on one line that the other
// commands take, a trace of the search, and the same result on any number of threads.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/default_random.h"
#include "program_run.h"
#include "storage/settings.h"

namespace {

using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;

const std::vector<std::string> kSmallTune = {"tune", "--players",    "2",   "--budget",
                                             "4000", "--eval-games", "100", "--validate",
                                             "400",  "--seed",       "3",   "-q"};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');) result.push_back(f);
    return result;
}

TEST(TuneProgram, EndsWithTheBestWeightsThatTheRunCommandTakes) {
    TempFolder io, out;
    const auto r =
        run(io, with(kSmallTune, {"--method", "spsa", "--trace", out.file("trace.csv")}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> printed = lines(r.out);
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(r.out.find("tuned - start"), std::string::npos) << r.out;
    const std::string best = printed.back();
    const auto played = run(io, {"--strategy", best, "--games", "10", "-q"});
    EXPECT_EQ(played.status, 0) << best << ": " << played.err;

    // One trace row per iteration (SPSA: two evaluations of 100 games each), the games
    // growing to the budget, the best so far never falling and never below the estimate.
    const std::vector<std::string> trace = lines(readBytes(out.file("trace.csv")));
    ASSERT_EQ(trace.size(), 1u + 20u);
    EXPECT_EQ(trace[0],
              "iteration,games,estimate,best,Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist");
    double lastBest = -1;
    for (std::size_t i = 1; i < trace.size(); ++i) {
        const auto f = fields(trace[i]);
        ASSERT_EQ(f.size(), 10u) << trace[i];
        EXPECT_EQ(std::stoll(f[0]), static_cast<long long>(i));
        EXPECT_EQ(std::stoll(f[1]), static_cast<long long>(i) * 200);
        EXPECT_GE(std::stod(f[3]), lastBest);
        EXPECT_GE(std::stod(f[3]), std::stod(f[2]));
        lastBest = std::stod(f[3]);
    }
}

TEST(TuneProgram, GivesTheSameResultOnOneAndTwoThreads) {
    TempFolder io;
    const auto one = run(io, with(kSmallTune, {"-j", "1"}));
    const auto two = run(io, with(kSmallTune, {"-j", "2"}));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, two.out);
}

}  // namespace

namespace {

TEST(TuneProgram, ResumedAfterAKillEndsAsTheUninterruptedRun) {
    TempFolder io, out;
    const std::vector<std::string> longer = {"tune",  "--players",    "2",   "--budget",
                                             "40000", "--eval-games", "200", "--validate",
                                             "400",   "--seed",       "5",   "-q"};
    const auto whole = run(io, longer);
    ASSERT_EQ(whole.status, 0) << whole.err;

    const std::string checkpoint = out.file("tune.ckpt");
    testing_support::Program killed(io, with(longer, {"--checkpoint", checkpoint}));
    const bool partway = testing_support::waitForCheckpoint(checkpoint, 6);
    killed.signal(SIGKILL);
    ASSERT_EQ(killed.wait().status, 128 + SIGKILL) << "the run ended before the kill";
    ASSERT_TRUE(partway);

    const auto resumed =
        run(io, with(testing_support::without(longer, "-q"), {"--resume", checkpoint}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("continuing from"), std::string::npos) << resumed.err;
    EXPECT_EQ(testing_support::tuneEnding(resumed.out), testing_support::tuneEnding(whole.out));
    EXPECT_EQ(resumed.out.find("(0 from the checkpoint)"), std::string::npos) << resumed.out;
}

}  // namespace

namespace {

TEST(TuneProgram, DrawsThePlotWithoutADisplay) {
    TempFolder io, out;
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const std::string path = out.file("search.png");
    const auto r = run(io, with(kSmallTune, {"--plot", path}));
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("QStandardPaths"), std::string::npos) << r.err;
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1000, 600));
    // The lines and marks in their colours: estimate, best so far, tuned and start.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
    for (const QRgb wanted : {0x7896D2u, 0xC82828u, 0x148C3Cu, 0x6E6E6Eu})
        EXPECT_TRUE(colours.contains(wanted)) << std::hex << wanted;
    // Text was drawn: many shades of grey from the antialiased glyphs.
    EXPECT_GT(colours.size(), 50u);
}

}  // namespace

namespace {

TEST(TuneProgram, WritesTheWeightsIntoTheWindowsSettingsKeepingEveryOtherLine) {
    TempFolder io, out;
    const std::string path = out.file("tessarix.ini");
    // The user's own lines: a comment, a blank line, an unknown key, a line without "=",
    // CR LF ends, player 3 with a weight and its random flag, player 2 set by hand.
    const std::string before =
        "; my settings\r\n[Games]\r\nNo=50\r\n\r\n[Player]\r\nNo=4\r\nName3=Anna\r\n"
        "Random3=1\r\nPosition3=7\r\nMyKey=keep me\r\njust text\r\nRandom2=0\r\n"
        "Hit2=900\r\n";
    testing_support::writeBytes(path, before);
    const auto r = run(io, with(kSmallTune, {"--write-settings", path, "--slot", "3"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string best = lines(r.out).back();

    // Every line but player 3's keys as it was; those in place or added to [Player].
    const std::string after = readBytes(path);
    std::vector<std::string> kept;
    for (const std::string& line : lines(after))
        if (line.find("3=") == std::string::npos || line.starts_with("Name3")) kept.push_back(line);
    std::vector<std::string> original;
    for (const std::string& line : lines(before))
        if (!line.starts_with("Random3") && !line.starts_with("Position3"))
            original.push_back(line);
    EXPECT_EQ(kept, original) << after;
    EXPECT_EQ(after.substr(0, after.find("Random3")), before.substr(0, before.find("Random3")));

    // The window's settings code reads the tuned weights back for player 3.
    engine::DefaultRandom colours(0);
    const storage::Settings s = storage::readSettings(path, colours);
    EXPECT_FALSE(s.MoveValues[3].Random);
    const auto f = fields(best);
    ASSERT_EQ(f.size(), 6u);
    const engine::TMoveValues& v = s.MoveValues[3];
    EXPECT_EQ((std::vector<int>{v.Position, v.GetHome, v.EnemyPos, v.Hit, v.HitDist, v.EnemyDist}),
              (std::vector<int>{std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]),
                                std::stoi(f[4]), std::stoi(f[5])}));
    EXPECT_EQ(s.PlayerNames[3], "Anna");
    EXPECT_EQ(s.MoveValues[2].Hit, 900);
    EXPECT_EQ(s.GamesNo, 50);
}

}  // namespace
