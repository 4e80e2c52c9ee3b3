// A table where no game ends within the round limit gives no figure at all: the program
// says so as the first games come back, not only in an empty table at the end.

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using testing_support::run;
using testing_support::TempFolder;

TEST(CutGamesProgram, EveryBlockCutIsToldAsItHappens) {
    TempFolder io;
    const std::vector<std::vector<std::string>> lines = {
        {"-n", "4", "--rotate", "--games", "8"},
        {"match", "-n", "4", "--candidate", "random", "--baseline", "random", "--games", "8"},
        {"tune", "-n", "4", "--method", "spsa", "--budget", "16", "--eval-games", "4", "--validate",
         "0"},
    };
    for (const std::vector<std::string>& args : lines) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--max-rounds", "1", "--seed", "1", "-j", "1", "-q"});
        const auto r = run(io, all);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("blocks so far had a game cut at the round limit of 1 round (4 "
                             "players): no figure can be given"),
                  std::string::npos)
            << args[0] << ": " << r.err;
    }
    // Games that end: not a word.
    const auto fine = run(io, {"-n", "4", "--rotate", "--games", "8", "--seed", "1", "-q"});
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
}

}  // namespace
