// tessarix-batch match as a user runs it: the sequential test accepts the hypothesis that
// clearly holds, and a fixed number of games gives the paired difference.

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using testing_support::run;
using testing_support::TempFolder;

const std::vector<std::string> kField = {"match", "--players", "3", "--seed", "4", "-q"};

std::vector<std::string> with(std::vector<std::string> args,
                              std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(MatchProgram, SequentialTestAcceptsWhatClearlyHolds) {
    TempFolder io;
    const std::string weighted = "500,500,500,500,500,500", weak = "100,0,0,0,0,0";
    const auto better = run(io, with(kField, {"--candidate", weighted, "--baseline", weak, "--sprt",
                                              "0,0.02,0.05,0.05"}));
    ASSERT_EQ(better.status, 0) << better.err;
    EXPECT_TRUE(has(better.out, "H1 accepted")) << better.out;
    EXPECT_TRUE(has(better.out, "bounds [-2.944, 2.944]")) << better.out;
    const auto worse = run(io, with(kField, {"--candidate", weak, "--baseline", weighted, "--sprt",
                                             "0,0.02,0.05,0.05"}));
    EXPECT_TRUE(has(worse.out, "H0 accepted")) << worse.out;
}

TEST(MatchProgram, FixedGamesGiveThePairedDifference) {
    TempFolder io;
    // The same strategy on both sides plays the same games: a difference of exactly 0.
    const std::string same = "100,50,0,300,0,200";
    const auto r =
        run(io, with(kField, {"--candidate", same, "--baseline", same, "--games", "600"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "600 games each (200 blocks of 3)")) << r.out;
    EXPECT_TRUE(has(r.out, "candidate - baseline   +0.0000  [+0.0000, +0.0000]")) << r.out;
    EXPECT_FALSE(has(r.out, "SPRT")) << r.out;
}

}  // namespace
