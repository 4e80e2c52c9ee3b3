// tessarix-batch train as a user runs it: a model that every command plays as net:FILE,
// a learning curve, the same model on any number of threads, and a stop that keeps the
// last whole model.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;

// Small enough to train in a test: 64 games in batches of 16 make four batches. There is no
// --model here, so each test adds its own, and the refusal test can use the list as it stands for
// a missing --model. The fixed seed is what makes the models of two runs comparable.
const std::vector<std::string> kTinyTrain = {
    "train", "--players",     "4",  "--games",       "64", "--batch", "16", "--hidden",
    "4",     "--curve-every", "32", "--curve-games", "40", "--seed",  "3",  "-q"};

// Splits at each newline. A final newline adds no empty last element, so the size is the number of
// rows, while blank lines in between are kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST(TrainProgram, WritesAModelThatOtherCommandsPlayAndItsLearningCurve) {
    TempFolder io, out;
    const std::string model = out.file("m.net"), curve = out.file("curve.csv");
    const auto r = run(io, with(kTinyTrain, {"-j", "1", "--model", model, "--curve", curve}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Trained 64 games"), std::string::npos) << r.out;

    const std::vector<std::string> rows = lines(readBytes(curve));
    // The header and one row per point of the curve: with --curve-every 32 and 64 games, the
    // points are at 0, 32 and 64 games.
    ASSERT_EQ(rows.size(), 4u) << readBytes(curve);
    EXPECT_EQ(rows[0], "games,points_per_game,points_per_game_low,points_per_game_high");
    EXPECT_TRUE(rows[1].starts_with("0,")) << rows[1];
    EXPECT_TRUE(rows[3].starts_with("64,")) << rows[3];

    const auto played = run(io, {"--players", "4", "--strategy", "net:" + model, "--games", "8",
                                 "--rotate", "--seed", "1", "-q"});
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.out.find("net:" + model), std::string::npos) << played.out;

    // Two threads: the same model, byte for byte.
    const std::string twice = out.file("m2.net");
    // This run also leaves out --curve, so equal bytes require that writing the curve does not
    // change the training either.
    ASSERT_EQ(run(io, with(kTinyTrain, {"-j", "2", "--model", twice})).status, 0);
    EXPECT_EQ(readBytes(twice), readBytes(model));
}

// The model file records the player counts it was trained for: at a table of another
// size it plays all the same, and every command says so once.
TEST(TrainProgram, AModelAtATableOfAnotherSizePlaysWithAWarning) {
    TempFolder io, out;
    const std::string model = out.file("four.net");
    ASSERT_EQ(run(io, with(kTinyTrain, {"-j", "1", "--model", model})).status, 0);
    const std::string net = "net:" + model;
    const std::string warning = net + " was trained for 4 players, not for 3";
    // The model in each role a command can give it: a plain strategy, the net inside a search, the
    // opponent of a tuning run and a tournament entry. The first line names it for two strategies,
    // so a warning per strategy instead of per run would fail.
    const std::vector<std::vector<std::string>> lines = {
        {"-n", "3", "--strategy", net, "--strategy", net, "--games", "6"},
        {"match", "-n", "3", "--candidate", "search:playouts=8:" + net, "--baseline", "random",
         "--games", "6"},
        {"tune", "-n", "3", "--opponent", net, "--method", "spsa", "--budget", "12", "--eval-games",
         "6", "--validate", "0"},
        {"tournament", "-n", "3", "--entry", "n=" + net, "--entry", "r=random", "--games", "6",
         "--interim", "0"},
    };
    for (const std::vector<std::string>& args : lines) {
        const auto r = run(io, with(args, {"--seed", "1", "-j", "1"}));
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        const auto at = r.err.find(warning);
        EXPECT_NE(at, std::string::npos) << args[0] << ": " << r.err;
        // Searching again from one character past the first match finds a second warning anywhere
        // later in the output.
        EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << "twice: " << r.err;
    }
    const auto same = run(io, {"-n", "4", "--strategy", net, "--games", "8", "--seed", "1"});
    EXPECT_EQ(same.status, 0) << same.err;
    // Looks for the phrase without the model's name or the counts, so a warning in other words
    // about the sizes fails too.
    EXPECT_EQ(same.err.find("was trained for"), std::string::npos) << same.err;
}

TEST(TrainProgram, AStopKeepsTheLastWholeModelAndExitsWithTheSignal) {
    // Each signal gets fresh folders, so a model left by the SIGINT run cannot satisfy the check
    // for SIGTERM.
    for (const int signal : {SIGINT, SIGTERM}) {
        TempFolder io, out;
        const std::string model = out.file("stopped.net");
        // The number of games is far too large to finish, so it is the signal that ends the run.
        testing_support::Program program(
            io, {"train", "--players", "4", "--games", "100000000", "--batch", "16", "--hidden",
                 "4", "--seed", "3", "--model", model});
        // Waiting for this text ensures the program is up before the signal is sent; the pause
        // after it leaves time for batches of 16 games to be trained.
        ASSERT_TRUE(program.waitForError("hidden units"));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        program.signal(signal);
        const auto r = program.wait();
        // The shell's convention for a death by signal: 130 for SIGINT (2) and 143 for SIGTERM
        // (15).
        EXPECT_EQ(r.status, 128 + signal) << r.out << r.err;
        EXPECT_NE(r.out.find("PARTIAL"), std::string::npos) << r.out;
        EXPECT_FALSE(readBytes(model).empty());
    }
}

TEST(TrainProgram, RefusesBadOptionsBeforeTraining) {
    TempFolder io, out;
    // Each case pairs the arguments added to kTinyTrain with the option that the error must name.
    // Where two options clash over one file, that is the later one, as with --curve given the path
    // of --model.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--model", out.file("none/m.net")}, "--model"},
        {{}, "--model"},
        {{"--model", out.file("m.net"), "--lambda", "1.5"}, "--lambda"},
        {{"--model", out.file("m.net"), "--train-against", "net:x"}, "--train-against"},
        {{"--model", out.file("m.net"), "--curve-field", "search:bogus=1"}, "--curve-field"},
        // One file for two options: the second would overwrite the first.
        {{"--model", out.file("m.net"), "--curve", out.file("m.net")}, "--curve"},
        {{"--model", out.file("m.net"), "--checkpoint", out.file("m.net")}, "--checkpoint"},
        {{"--model", out.file("m.net"), "--curve", out.file("c"), "--plot", out.file("c")},
         "--plot"},
        {{"--model", out.file("m.net"), "--json", out.file("m.net")}, "--json"},
        // What the other commands offer and training does not.
        {{"--model", out.file("m.net"), "--scoring", "win"}, "--scoring"},
    };
    for (const auto& [extra, option] : cases) {
        std::vector<std::string> args = kTinyTrain;
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = run(io, args);
        EXPECT_EQ(r.status, 2) << option << ": " << r.err;
        EXPECT_NE(r.err.find(option), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // The folder is shared by all cases and none may create a file in it, so even an empty
        // model or curve left by a refused run fails here.
        EXPECT_TRUE(out.entries().empty()) << option;
    }
}

// Scripts read standard output: a model that could not be written is never said to be.
TEST(TrainProgram, AModelThatCannotBeWrittenIsNotSaidToBe) {
    TempFolder io, out;
    const std::string model = out.file("gone.net");
    testing_support::Program program(
        io, {"train", "--players", "4", "--games", "100000000", "--batch", "16", "--hidden", "4",
             "--seed", "3", "--model", model});
    // The folder must appear only once the program is running, so that the failure comes from
    // writing the model and not from the check of the options at the start.
    ASSERT_TRUE(program.waitForError("hidden units"));
    // A folder in the model's place: the final write is refused.
    std::filesystem::create_directory(model);
    program.signal(SIGINT);
    const auto r = program.wait();
    // The status still tells of the signal, 128 + 2, even though the model could not be written;
    // the failure itself is told on both standard output and standard error.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(r.out.find("model written"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the model could not be written to " + model), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("cannot write the model " + model), std::string::npos) << r.err;
}

}  // namespace
