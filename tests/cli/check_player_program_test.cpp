// tessarix-batch check-player: the example players pass every step; each fake player
// fails at the step where its fault shows, named with its failure and its last output.

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using testing_support::TempFolder;

// Starts check-player through testing_support::run with a fresh folder for each player, and judges
// it by the exit status and by pieces of standard output. The player command lines are put
// together from the source folder, which the build has to pass in as a macro, so the tests do not
// depend on the folder they are started in.
const std::string kSource = TESSARIX_SOURCE_DIR;

TEST(CheckPlayerProgram, TheExamplesPassEveryStep) {
    for (const std::string& player :
         {"python3 " + kSource + "/examples/furthest_behind.py",
          "ext:set.weights=248,681,553,546,418,571:" + std::string(TESSARIX_WEIGHTS_PLAYER)}) {
        const TempFolder folder;
        const auto f = testing_support::run(folder, {"check-player", player});
        EXPECT_EQ(f.status, 0) << f.out << f.err;
        for (const char* step : {"ok   handshake", "ok   ping", "ok   positions", "ok   batch",
                                 "ok   game", "ok   quit: exited with status 0"})
            EXPECT_NE(f.out.find(step), std::string::npos) << step << "\n" << f.out;
    }
}

TEST(CheckPlayerProgram, EachFakeFailsAtTheStepOfItsFault) {
    const struct {
        const char* mode;
        const char* failure;  // the line's beginning and a part of it
        const char* detail;
    } cases[] = {
        {"crash-start", "FAIL handshake: ", "start: ended in the handshake (exited with status 3)"},
        {"unflushed", "FAIL handshake: ", "Its output may sit in a buffer"},
        {"silent", "FAIL positions: ", "stall: no answer to request 3"},
        {"garbage", "FAIL positions: ", "garbage: 'i think figure 2' is not a line"},
        {"range", "FAIL positions: ", "illegal: 'move 3 99': index 99"},
        {"crash-mid", "FAIL positions: ", "disconnect: closed its output"},
        {"stubborn", "FAIL quit: ", "did not exit by itself and was killed by signal 9"},
        {"no-term", "FAIL positions: ", "killed by signal 9"},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        // For 'silent' this gives 'ext:time=200:start=5000:python3 ', the path of the fake, then '
        // silent'. Only 'unflushed' gets the smaller start value of 1000. The mode is compared
        // with a std::string because == on two char pointers would compare addresses and not text.
        const std::string player = std::string("ext:time=200:start=") +
                                   (c.mode == std::string("unflushed") ? "1000" : "5000") +
                                   ":python3 " + kSource + "/tests/fakes/fake_player.py " + c.mode;
        const auto f = testing_support::run(folder, {"check-player", player});
        EXPECT_EQ(f.status, 1) << c.mode << "\n" << f.out << f.err;
        EXPECT_NE(f.out.find(c.failure), std::string::npos) << c.mode << "\n" << f.out;
        EXPECT_NE(f.out.find(c.detail), std::string::npos) << c.mode << "\n" << f.out;
    }
    // A player that cannot be started ends with the same status 1 as a failed step, and the reason
    // is looked for on standard output, not on standard error.
    const TempFolder folder;
    const auto refused = testing_support::run(folder, {"check-player", "/no/such"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("'/no/such' is not an executable file"), std::string::npos)
        << refused.out;
}

}  // namespace
