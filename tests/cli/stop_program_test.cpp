// Every subcommand stopped by a signal in one process: it finishes the games under way,
// prints what was completed marked partial (a search its best so far and how to
// continue, a match its state), writes its files marked partial, and exits with 128 +
// the signal; a stopped run or match resumed from its checkpoint ends exactly as the
// uninterrupted one.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "program_run.h"

namespace {

using nlohmann::json;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::with;

struct StopCase {
    std::vector<std::string> args;  // long enough never to end by itself
    std::string started;            // on standard error once it plays
    int signal;
    std::vector<std::string> printed;
};

const std::string kTuned = "248,681,553,546,418,571";
const std::string kHandSet = "500,1000,200,800,60,600";

const StopCase kStops[] = {
    {{"-n", "4", "--rotate", "--games", "100000000", "--seed", "1", "-j", "2"},
     "playing",
     SIGINT,
     {"PARTIAL: stopped after", "A run with --checkpoint FILE can be continued"}},
    {{"tune", "--budget", "2000000", "--seed", "1", "-j", "2"},
     "tune:",
     SIGTERM,
     {"PARTIAL: the search was stopped", "Best so far (not validated)"}},
    {{"match", "--candidate", kTuned, "--baseline", kHandSet, "--games", "4000000", "--seed", "11",
      "-j", "2"},
     "match on",
     SIGTERM,
     {"PARTIAL: stopped after", "candidate - baseline"}},
    {{"match", "--candidate", kTuned, "--baseline", kHandSet, "--sprt", "0,0.001,0.05,0.05",
      "--seed", "11", "-j", "2"},
     "match on",
     SIGINT,
     {"PARTIAL: stopped after", "state of the test after", "LLR"}},
};

TEST(StopProgram, EveryCommandReportsWhatItCompletedMarkedPartialAndExitsWithTheSignal) {
    for (const StopCase& k : kStops) {
        TempFolder io, out;
        const std::string path = out.file("result.json");
        testing_support::Program program(io, with(k.args, {"--json", path}));
        ASSERT_TRUE(program.waitForError(k.started)) << k.args[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        program.signal(k.signal);
        const auto r = program.wait();
        EXPECT_EQ(r.status, 128 + k.signal) << k.args[0] << "\n" << r.out << r.err;
        for (const std::string& text : k.printed)
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        EXPECT_EQ(json::parse(readBytes(path))["partial"], true) << k.args[0];
    }
}

TEST(StopProgram, StoppedRunAndMatchResumeToTheUninterruptedResult) {
    const std::vector<std::string> commands[] = {
        {"-n", "3", "--rotate", "--games", "60000", "--seed", "5", "--strategy", kTuned},
        {"match", "-n", "3", "--candidate", kTuned, "--baseline", kHandSet, "--games", "16000",
         "--seed", "5"}};
    for (const auto& command : commands) {
        TempFolder io, out;
        const auto whole = testing_support::run(
            io, with(command, {"-j", "2", "-q", "--json", out.file("whole.json")}));
        ASSERT_EQ(whole.status, 0) << whole.err;

        const std::string checkpoint = out.file("state.ckpt");
        testing_support::Program stopped(io,
                                         with(command, {"-j", "2", "--checkpoint", checkpoint}));
        // Stopped once the first checkpoint is there, before the end.
        for (int i = 0; i < 3000 && readBytes(checkpoint).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stopped.signal(SIGTERM);
        const auto first = stopped.wait();
        ASSERT_EQ(first.status, 143) << first.out << first.err;
        EXPECT_NE(first.out.find("To continue: the same options with --resume " + checkpoint),
                  std::string::npos)
            << first.out;

        const auto resumed = testing_support::run(
            io, with(command, {"-j", "2", "--resume", checkpoint, "--json", out.file("r.json")}));
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_NE(resumed.err.find("continuing from " + checkpoint), std::string::npos)
            << resumed.err;
        json a = json::parse(readBytes(out.file("whole.json")));
        json b = json::parse(readBytes(out.file("r.json")));
        for (json* j : {&a, &b}) {
            j->erase("timing");
            j->erase("command_line");
            j->erase("games_played");  // the resumed run played fewer itself
        }
        EXPECT_EQ(a, b) << command[0];
    }
}

TEST(StopProgram, AKilledRunContinuedFromItsCheckpointKeepsItsPerGameLines) {
    const std::vector<std::string> command = {"-n",     "3", "--rotate", "--games", "60000",
                                              "--seed", "5", "-j",       "2",       "-q"};
    TempFolder io, out;
    const std::string whole = out.file("whole.csv");
    ASSERT_EQ(testing_support::run(io, with(command, {"--per-game", whole})).status, 0);

    // The same command again continues, through --checkpoint and through --resume; a cut
    // line at the end (as a kill or a full disk leaves) is dropped.
    for (const char* option : {"--checkpoint", "--resume"}) {
        const std::string checkpoint = out.file("state.ckpt"), games = out.file("games.csv");
        std::filesystem::remove(checkpoint);
        testing_support::Program killed(
            io, with(command, {"--checkpoint", checkpoint, "--per-game", games}));
        for (int i = 0; i < 3000 && readBytes(checkpoint).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        killed.signal(SIGKILL);
        ASSERT_EQ(killed.wait().status, 128 + SIGKILL);
        ASSERT_FALSE(readBytes(checkpoint).empty());
        {
            std::ofstream cut(games, std::ios::app | std::ios::binary);
            cut << "99999,123";
        }
        const auto continued =
            testing_support::run(io, with(command, {option, checkpoint, "--per-game", games}));
        ASSERT_EQ(continued.status, 0) << continued.err;
        EXPECT_TRUE(readBytes(games) == readBytes(whole)) << option;
    }

    // Another run's per-game file is not continued, and is left as it is.
    const std::string other = out.file("other.csv");
    ASSERT_EQ(testing_support::run(io, {"-n", "3", "--rotate", "--games", "3000", "--seed", "6",
                                        "-q", "--per-game", other})
                  .status,
              0);
    const std::string before = readBytes(other);
    const auto refused = testing_support::run(
        io, with(command, {"--resume", out.file("state.ckpt"), "--per-game", other}));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--per-game: " + other +
                               " cannot be continued: it holds the games of another run"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(readBytes(other) == before);
}

}  // namespace
