// Checkpoints as a user meets them, in every command that keeps one: a second run on a
// checkpoint in use is refused in one line; a run whose seed was drawn continues with
// the same options; an edited checkpoint is refused with the reason; the checkpoint
// resumed from, when another is kept, is no other option's output.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "program_run.h"

namespace {

using nlohmann::json;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::with;

const std::string kTuned = "248,681,553,546,418,571";
const std::string kHandSet = "500,1000,200,800,60,600";

// Each long enough not to end by itself within a few seconds, without a seed.
const std::vector<std::string> kLong[] = {
    {"-n", "4", "--rotate", "--games", "100000000", "-j", "2"},
    {"match", "--candidate", kTuned, "--baseline", kHandSet, "--games", "40000000", "-j", "2"},
    {"tune", "--budget", "2000000", "-j", "2"},
    {"tournament", "--entry", "a=random", "--entry", "b=" + kTuned, "--games", "100000000", "-j",
     "2", "-q"},
    {"train", "--games", "100000000", "-j", "2"},
};

bool waitFor(const std::string& path) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(path);
}

TEST(CheckpointProgram, ASecondRunOnACheckpointInUseIsRefusedInOneLine) {
    for (auto command : kLong) {
        TempFolder io, other, out;
        if (command[0] == "train") command = with(command, {"--model", out.file("m.net")});
        const std::string checkpoint = out.file("state.ckpt");
        testing_support::Program first(io, with(command, {"--checkpoint", checkpoint}));
        ASSERT_TRUE(waitFor(checkpoint + ".lock")) << command[0];
        // A file the second run would write: its result.
        const std::string json = out.file("second.out");
        const auto second = testing_support::run(
            other, with(command, {"--checkpoint", checkpoint,
                                  command[0] == "train" ? "--curve" : "--json", json}));
        EXPECT_EQ(second.status, 2) << command[0];
        EXPECT_EQ(second.out, "");
        EXPECT_NE(second.err.find("--checkpoint: " + checkpoint +
                                  " is not used: another run uses it (process " +
                                  std::to_string(first.pid()) + ")"),
                  std::string::npos)
            << second.err;
        EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
        EXPECT_FALSE(std::filesystem::exists(json));
        first.signal(SIGTERM);
        EXPECT_EQ(first.wait().status, 143) << command[0];
        EXPECT_FALSE(std::filesystem::exists(checkpoint + ".lock")) << command[0];
    }
}

TEST(CheckpointProgram, ARunWhoseSeedWasDrawnContinuesWithTheSameOptions) {
    const std::vector<std::string> commands[] = {
        {"-n", "3", "--rotate", "--games", "60000", "--strategy", kTuned},
        {"match", "-n", "3", "--candidate", kTuned, "--baseline", kHandSet, "--games", "16000"},
        {"tune", "--players", "2", "--budget", "40000", "--eval-games", "200", "--validate", "400"},
        {"train", "--players", "3", "--games", "3000", "--hidden", "4", "--curve-every", "200",
         "--curve-games", "30"},
        {"tournament", "--entry", "a=random", "--entry", "b=" + kTuned, "--entry", "c=" + kHandSet,
         "--games", "120000", "-q"},
    };
    for (auto command : commands) {
        TempFolder io, out;
        if (command[0] == "train") command = with(command, {"--model", out.file("m.net")});
        const std::string checkpoint = out.file("state.ckpt");
        testing_support::Program stopped(io,
                                         with(command, {"-j", "2", "--checkpoint", checkpoint}));
        // A tournament writes its checkpoints every 30 s and at the stop.
        if (command[0] == "tournament") {
            ASSERT_TRUE(waitFor(checkpoint + ".lock"));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        for (int i = 0; i < 3000 && readBytes(checkpoint).empty() && command[0] != "tournament";
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stopped.signal(SIGTERM);
        const auto first = stopped.wait();
        ASSERT_EQ(first.status, 143) << first.out << first.err;
        ASSERT_NE(
            first.out.find("To continue: the same options with --resume " + checkpoint + " ("),
            std::string::npos)
            << first.out;
        const std::string advice = "it holds the seed, ";
        const auto at = first.out.find(advice);
        ASSERT_NE(at, std::string::npos) << first.out;
        const std::string seed =
            first.out.substr(at + advice.size(), first.out.find(')', at) - at - advice.size());

        // Resumed with the same options, and played whole on the seed it printed: train
        // writes its model and curve, the others their JSON.
        const bool train = command[0] == "train";
        const auto result = [&](const std::string& name) {
            return std::vector<std::string>{train ? "--curve" : "--json", out.file(name)};
        };
        std::vector<std::string> again = with(command, {"-j", "2", "--resume", checkpoint});
        for (const std::string& a : result("r.out")) again.push_back(a);
        const auto resumed = testing_support::run(io, again);
        ASSERT_EQ(resumed.status, 0) << command[0] << ": " << resumed.err;
        EXPECT_NE((resumed.out + resumed.err).find(seed), std::string::npos) << resumed.err;
        const std::string resumedModel = readBytes(out.file("m.net"));
        std::vector<std::string> fresh = with(command, {"-j", "2", "--seed", seed});
        for (const std::string& a : result("whole.out")) fresh.push_back(a);
        const auto whole = testing_support::run(io, fresh);
        ASSERT_EQ(whole.status, 0) << whole.err;
        if (train) {
            EXPECT_EQ(readBytes(out.file("r.out")), readBytes(out.file("whole.out")));
            EXPECT_EQ(resumedModel, readBytes(out.file("m.net")));
            continue;
        }
        json a = json::parse(readBytes(out.file("whole.out")));
        json b = json::parse(readBytes(out.file("r.out")));
        for (json* j : {&a, &b}) {
            j->erase("timing");
            j->erase("command_line");
            j->erase("games_played");
            j->erase("replayed");
            (*j)["config"].erase("seed_drawn");
        }
        EXPECT_EQ(a, b) << command[0];
    }
}

TEST(CheckpointProgram, AnEditedCheckpointIsRefusedWithTheReasonAndKept) {
    // One digit of the state changed, in every kind, and refused before anything is played.
    const std::vector<std::string> commands[] = {
        {"-n", "3", "--rotate", "--games", "300", "--seed", "3"},
        {"match", "-n", "3", "--candidate", kTuned, "--baseline", kHandSet, "--games", "3000",
         "--seed", "3"},
        {"tune", "--players", "2", "--budget", "3000", "--eval-games", "200", "--validate", "0",
         "--seed", "3"},
        {"train", "--players", "3", "--games", "64", "--hidden", "2", "--curve-games", "6",
         "--seed", "3"},
        {"tournament", "--entry", "a=random", "--entry", "b=" + kTuned, "--games", "2000", "--seed",
         "3"},
    };
    for (auto command : commands) {
        TempFolder io, out;
        if (command[0] == "train") command = with(command, {"--model", out.file("m.net")});
        const std::string checkpoint = out.file("state.ckpt");
        const auto written =
            testing_support::run(io, with(command, {"-q", "--checkpoint", checkpoint}));
        ASSERT_EQ(written.status, 0) << written.err;
        std::string text = readBytes(checkpoint);
        const auto digit = text.find_last_of("123456789", text.find("checksum=") - 2);
        ASSERT_NE(digit, std::string::npos);
        text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
        std::ofstream(checkpoint, std::ios::binary) << text;
        const auto resumed =
            testing_support::run(io, with(command, {"-q", "--resume", checkpoint}));
        EXPECT_EQ(resumed.status, 2) << command[0] << ": " << resumed.out;
        EXPECT_NE(resumed.err.find("--resume: " + checkpoint +
                                   " is not used and left as it is: it is damaged or was edited"),
                  std::string::npos)
            << resumed.err;
        EXPECT_EQ(resumed.out, "");
        EXPECT_EQ(readBytes(checkpoint), text);
    }
}

// Resumed from A while B is kept, A is read and left alone: an output option naming it
// (or a link to it) is refused before anything is played.
TEST(CheckpointProgram, TheCheckpointResumedFromIsNoOutputOfAnotherOption) {
    TempFolder io, out;
    const std::vector<std::string> run = {"-n", "2", "--games", "2000", "--seed", "1", "-q"};
    const std::string a = out.file("a.ckpt"), b = out.file("b.ckpt"), link = out.file("l.json");
    ASSERT_EQ(testing_support::run(io, with(run, {"--checkpoint", a})).status, 0);
    std::filesystem::create_symlink(a, link);
    const std::string before = readBytes(a);
    for (const std::string& json : {a, link}) {
        const auto r =
            testing_support::run(io, with(run, {"--resume", a, "--checkpoint", b, "--json", json}));
        EXPECT_EQ(r.status, 2) << json << ": " << r.err;
        EXPECT_NE(r.err.find("--json"), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(a), before) << json;
        EXPECT_FALSE(std::filesystem::exists(b)) << json;
    }
    // Kept under another name of the same file, the checkpoint goes on as one file.
    const auto same = testing_support::run(io, with(run, {"--resume", a, "--checkpoint", link}));
    EXPECT_EQ(same.status, 0) << same.err;
}

}  // namespace
