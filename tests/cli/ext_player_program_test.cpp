// External players in tessarix-batch: a stop during play, by a signal or by kill -9 of
// the program itself, leaves none of the players' processes behind, even of players
// that will not go.

#include <gtest/gtest.h>

#include <cstdlib>

#include "program_run.h"
#include "testing/processes.h"

namespace {

using testing_support::Program;
using testing_support::TempFolder;

// A run of 2 threads, each with a fake that plays well but is deaf to quit, to the end of
// its input and to SIGTERM, and has a child beside it; all note their process ids in
// `pids`. Long enough to be stopped in the middle.
std::vector<std::string> longRun(const std::string& pids) {
    // The fake gets `pids` as its last argument, after the mode name. "-j 2" is tied to
    // bothStarted: two threads, each with one fake and its child, make the four ids it waits for,
    // so a change of one needs a change of the other.
    return {"-n",
            "2",
            "--strategy",
            "ext:python3 " + std::string(TESSARIX_SOURCE_DIR) +
                "/tests/fakes/fake_player.py stubborn " + pids,
            "--games",
            "1000000",
            "--seed",
            "3",
            "-j",
            "2",
            "-q"};
}

// Waits (at most 10 s) until both threads' players and their children have started.
bool bothStarted(const std::string& pids) {
    // The loop also ends when its 2000 pauses of 5 ms are used up, so the file is read once more
    // below to tell a full start from a timeout. More than four ids count as a failed start too.
    for (int i = 0; i < 2000 && testing_support::notedPids(pids).size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return testing_support::notedPids(pids).size() == 4;
}

TEST(ExtPlayerProgram, AStopEndsEveryPlayerAndGivesThePartialResult) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // Each signal gets a new folder: four ids left from the SIGTERM round would let
        // bothStarted return at once in the SIGINT round, before its own players run.
        const TempFolder folder;
        const std::string pids = folder.file("pids");
        Program program(folder, longRun(pids));
        ASSERT_TRUE(bothStarted(pids));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        program.signal(signal);
        const testing_support::Finished f = program.wait();
        // The shell's convention for an end by signal: SIGTERM (15) gives 143, SIGINT (2) gives
        // 130.
        EXPECT_EQ(f.status, 128 + signal) << f.err;
        EXPECT_NE(f.out.find("PARTIAL"), std::string::npos) << f.out;
        // Comparing with an empty list, rather than testing a flag, makes a failure print the ids
        // of the processes still there.
        EXPECT_EQ(
            testing_support::leftAfter(testing_support::notedPids(pids), std::chrono::seconds(2)),
            std::vector<int>{});
    }
}

TEST(ExtPlayerProgram, AStopDuringAStallDoesNotWaitForTheLimit) {
    const TempFolder folder;
    const std::string pids = folder.file("pids");
    Program program(folder, {"-n", "2", "--strategy",
                             "ext:time=60000:python3 " + std::string(TESSARIX_SOURCE_DIR) +
                                 "/tests/fakes/fake_player.py silent " + pids,
                             "--games", "10", "--seed", "3", "-j", "1", "-q"});
    for (int i = 0; i < 2000 && testing_support::notedPids(pids).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The id is noted when the player starts; the pause gives the program time to ask it something
    // and be waiting for the answer when the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Taken before the signal is sent, so the span checked below covers the whole shutdown,
    // including the end of the silent player.
    const auto stopped = std::chrono::steady_clock::now();
    program.signal(SIGTERM);
    const testing_support::Finished f = program.wait();
    EXPECT_EQ(f.status, 143) << f.err;
    // Far below the minute the player would have been given.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(20));
    EXPECT_EQ(testing_support::leftAfter(testing_support::notedPids(pids), std::chrono::seconds(2)),
              std::vector<int>{});
}

TEST(ExtPlayerProgram, PastTheFailuresAllowedTheRunStopsPartialWithTheLastFailure) {
    const TempFolder folder;
    const std::string fake =
        "ext:time=300:python3 " + std::string(TESSARIX_SOURCE_DIR) + "/tests/fakes/fake_player.py ";
    // substr(4) drops the leading "ext:" so that another option can go in front: the spec becomes
    // "ext:batch=1:time=300:python3 ..." with the mode "flaky" at its end. No --max-failures is
    // given here, and the failures alone leave the status at 0.
    const auto counted = testing_support::run(
        folder, {"-n", "2", "--strategy", "ext:batch=1:" + fake.substr(4) + "flaky", "--games",
                 "12", "--seed", "2", "--rotate", "-j", "2", "-q", "--json",
                 folder.file("all.json"), "--per-game", folder.file("games.csv")});
    EXPECT_EQ(counted.status, 0) << counted.err;
    // A failed game has no points in the per-game lines (these seeds fail two).
    const std::string games = testing_support::readBytes(folder.file("games.csv"));
    std::size_t pointless = 0;
    // Stepping `at` on by one after each match keeps find from returning the same place for ever.
    for (std::size_t at = 0; (at = games.find(",false,,,", at)) != std::string::npos; ++at)
        ++pointless;
    EXPECT_EQ(pointless, 2u) << games;
    EXPECT_NE(counted.out.find("games in which a player failed (strategy 1: "), std::string::npos)
        << counted.out;
    const std::string all = testing_support::readBytes(folder.file("all.json"));
    // Failed blocks are reported, yet the result is not partial: the run still went through all
    // its games.
    EXPECT_NE(all.find("\"failed_blocks\""), std::string::npos);
    EXPECT_NE(all.find("\"partial\": false"), std::string::npos) << all;

    // The limit is the number of failures tolerated, not the one that stops the run: with 1
    // allowed, the second failure ends it, hence "after 2 failures" in the message. No signal is
    // involved, so the status is 1 and not 128 plus a signal number.
    const auto stopped = testing_support::run(
        folder, {"-n", "2", "--strategy", fake + "crash-mid", "--games", "100", "--seed", "1", "-j",
                 "1", "-q", "--max-failures", "1", "--json", folder.file("part.json")});
    EXPECT_EQ(stopped.status, 1) << stopped.err;
    EXPECT_NE(stopped.out.find("PARTIAL"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.err.find("stopped after 2 failures of players (--max-failures 1), the last: "
                               "player " +
                               fake + "crash-mid (fake crash-mid) failed: disconnect"),
              std::string::npos)
        << stopped.err;
    EXPECT_NE(testing_support::readBytes(folder.file("part.json")).find("\"partial\": true"),
              std::string::npos);
}

#ifdef TESSARIX_MPIEXEC
// One set of weights plays the same seeded games twice: inside the program on two threads, then
// through an external player in a job of three processes. Neither the protocol nor the way games
// are shared out may change a figure.
TEST(ExtPlayerProgram, TheWeightsOverTheProtocolGiveTheSameResultAsAJob) {
    const std::string tuned = "248,681,553,546,418,571";
    const TempFolder folder;
    const std::vector<std::string> args = {"-n",     "4", "--games", "400", "--rotate",
                                           "--seed", "5", "-j",      "2",   "-q"};
    const auto inProcess = testing_support::run(
        folder,
        testing_support::with(args, {"--strategy", tuned, "--json", folder.file("a.json")}));
    ASSERT_EQ(inProcess.status, 0) << inProcess.err;
    // getenv gives null when the variable is unset, and adding null to a std::string is undefined,
    // hence the test below. The caller's options are kept and detect_leaks=0 goes last, where it
    // overrides an earlier setting.
    const char* asan = std::getenv("ASAN_OPTIONS");
    testing_support::Program job(
        folder, {TESSARIX_MPIEXEC, "--oversubscribe", "-np", "3", TESSARIX_BATCH_PROGRAM},
        testing_support::with(
            args, {"--strategy", "ext:set.weights=" + tuned + ":" + TESSARIX_WEIGHTS_PLAYER,
                   "--json", folder.file("b.json")}),
        {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
         std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"});
    const auto f = job.wait();
    ASSERT_EQ(f.status, 0) << f.err;
    // The same games: every figure the same but the strategy's spec.
    const auto figures = [](std::string json) {
        // Whatever stands before "games_played" is left out of the comparison.
        const auto from = json.find("\"games_played\"");
        std::string out = json.substr(from);
        // Each "spec" entry is cut up to the end of its line, which relies on the JSON having one
        // entry per line. The loop needs no step of its own, since erasing the match lets the next
        // search start at the same place.
        for (std::size_t at = 0; (at = out.find("\"spec\"", at)) != std::string::npos;)
            out.erase(at, out.find('\n', at) - at);
        return out;
    };
    EXPECT_EQ(figures(testing_support::readBytes(folder.file("b.json"))),
              figures(testing_support::readBytes(folder.file("a.json"))));
}
#endif

// SIGKILL cannot be caught, so no cleanup of the program's own can run. The stubborn fakes also
// ignore the end of their input and SIGTERM, so closed pipes alone would not end them.
TEST(ExtPlayerProgram, KillingTheProgramEndsEveryPlayer) {
    const TempFolder folder;
    const std::string pids = folder.file("pids");
    Program program(folder, longRun(pids));
    ASSERT_TRUE(bothStarted(pids));
    program.signal(SIGKILL);
    EXPECT_EQ(program.wait().status, 128 + SIGKILL);
    // The two seconds start only once the program itself is gone, so they measure what happens to
    // the players without it.
    EXPECT_EQ(testing_support::leftAfter(testing_support::notedPids(pids), std::chrono::seconds(2)),
              std::vector<int>{});
}

}  // namespace
