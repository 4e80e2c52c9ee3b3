// Counts of one read in the singular wherever a command prints them.

#include <gtest/gtest.h>

#include <regex>

#include "program_run.h"

namespace {

using testing_support::run;
using testing_support::TempFolder;

TEST(SingularProgram, CountsOfOneAreSingular) {
    TempFolder io;
    const std::vector<std::vector<std::string>> lines = {
        {"-n", "2", "--games", "1"},
        {"-n", "2", "--rotate", "--games", "2"},
        {"match", "-n", "2", "--candidate", "random", "--baseline", "random", "--games", "2"},
        {"tune", "-n", "2", "--method", "spsa", "--budget", "4", "--eval-games", "2", "--validate",
         "2"},
        {"tournament", "-n", "2", "--entry", "a=random", "--entry", "b=random", "--games", "2",
         "--interim", "0"},
        {"tournament", "--entry", "a=random"},
    };
    const std::regex plural(
        "(^|[^0-9.,])1 (games|blocks|threads|entries|evaluations|rounds|iterations|tables)\\b");
    for (std::vector<std::string> args : lines) {
        args.insert(args.end(), {"--seed", "1", "-j", "1"});
        const auto r = run(io, args);
        EXPECT_FALSE(std::regex_search(r.out + r.err, plural)) << args[0] << ":\n"
                                                               << r.out << r.err;
    }
}

}  // namespace
