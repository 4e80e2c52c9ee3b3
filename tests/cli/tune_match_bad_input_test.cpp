// Bad input to tune and match: one line naming what is wrong, exit status 2, and nothing
// written: no trace, plot or settings file made, a checkpoint found in the way left as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::writeBytes;

// Runs tune and match with a table of bad command lines and checks that each is refused without
// touching the output folder. A case pairs its arguments with a part of the expected error, and
// the placeholder OUT in either stands for a folder known only when the test runs. The test first
// puts a real checkpoint and a garbage file there, then compares the folder with that state after
// each case.
struct Case {
    std::vector<std::string> args;  // "OUT/" is replaced by the output folder
    std::string error;
};

// Valid weights, so a match case that uses them fails over another option. It must stay defined
// above the table, which copies it during initialisation in order of definition.
const std::string kGood = "500,500,500,500,500,500";

// Some numbers lie one past a limit: weight 1001 against 1000, or budget 13999 against 14
// evaluations of 1000 games, which make 14000. The two cases on seed1.ckpt repeat the budget,
// evaluation size and method of the run that made it, so that the seed or the number of players is
// the difference reported.
const Case kCases[] = {
    {{"tune", "--start", "500,500,500,500,500,1001"}, "--start: weight 1001 is outside 0..1000"},
    {{"tune", "--start", "random"}, "--start: 'random' has no weights"},
    {{"tune", "--upper", "1000,1000,1000,1000,1000,2000"}, "--upper: weight 2000 is outside"},
    {{"tune", "--lower", "600,0,0,0,0,0"}, "--start: start 500,500,500,500,500,500 lies outside"},
    {{"tune", "--lower", "0,0,900,0,0,0", "--upper", "1000,1000,800,1000,1000,1000", "--start",
      "0,0,850,0,0,0"},
     "--lower/--upper: bounds"},
    {{"tune", "--budget", "13999"},
     "--budget: a budget of 13999 games is too small for one bobyqa iteration of 1000 games "
     "per evaluation; allowed: at least 14000"},
    {{"tune", "--method", "cmaes", "--budget", "30000"}, "too small for one cmaes iteration"},
    {{"tune", "--method", "annealing"}, "--method: unknown method 'annealing'"},
    {{"tune", "-n", "2", "--opponent", "random", "--opponent", "random"},
     "--opponent: 2 opponents for 2 players; allowed at most 1"},
    {{"tune", "-n", "3", "--opponent", "1,2,3"}, "--opponent: '1,2,3' has 3 weights"},
    {{"tune", "-n", "33"}, "--players: 33 is out of range"},
    {{"tune", "--resume", "OUT/missing.ckpt"},
     "--resume: OUT/missing.ckpt is not used and left "
     "as it is: no such file"},
    {{"tune", "--resume", "OUT/garbage.ckpt"}, "it is no tuning checkpoint"},
    {{"tune", "--checkpoint", "OUT/garbage.ckpt"}, "--checkpoint: OUT/garbage.ckpt is not used"},
    {{"tune", "--resume", "OUT/seed1.ckpt", "--seed", "2", "--budget", "2000", "--eval-games",
      "1000", "--method", "spsa"},
     "it was written for another run: seed 1 there, 2 here"},
    {{"tune", "--checkpoint", "OUT/seed1.ckpt", "-n", "5", "--seed", "1", "--budget", "2000",
      "--eval-games", "1000", "--method", "spsa"},
     "another run: players 4 there, 5 here"},
    {{"tune", "--resume", "OUT"}, "it cannot be read as a file"},
    {{"tune", "--write-settings", "OUT/s.ini"}, "--write-settings FILE and --slot P go together"},
    {{"tune", "--write-settings", "OUT/s.ini", "--slot", "33"}, "--slot: 33 is out of range"},
    {{"tune", "--trace", "OUT/no/such/trace.csv"}, "--trace: cannot write"},
    {{"match", "--candidate", kGood}, "--baseline: missing"},
    {{"match", "--candidate", kGood, "--baseline", "random", "--sprt", "0.02,0.01,0.05,0.05"},
     "--sprt: 0.02,0.01,0.05,0.05: d0 must be below d1"},
    {{"match", "--candidate", kGood, "--baseline", "random", "--sprt", "0.01,0.01,0.05,0.05"},
     "d0 must be below d1"},
    {{"match", "--candidate", kGood, "--baseline", "random", "--sprt", "0,0.01,0.5,0.05"},
     "alpha must lie in (0, 0.5)"},
    {{"match", "--candidate", kGood, "--baseline", "random", "--sprt", "0,0.01,0.05,0"},
     "beta must lie in (0, 0.5)"},
    {{"match", "--candidate", kGood, "--baseline", "random", "--sprt", "0,0.01,0.05"},
     "is not four numbers"},
    {{"match", "--candidate", kGood, "--baseline", "random", "-n", "2", "--opponent", "random",
      "--opponent", "random"},
     "--opponent: 2 opponents for 2 players"},
    {{"match", "--candidate", "0,0,0,0,0,1200", "--baseline", "random"},
     "--candidate: weight 1200 is outside 0..1000"},
    {{"match", "--candidate", "search:z=-1:random", "--baseline", "random"},
     "--candidate: 'search:z=-1:random': 'z=-1' is out of range"},
    {{"match", "--candidate", kGood, "--baseline", "search:rounds=2:1,2"},
     "--baseline: 'search:rounds=2:1,2': its base: '1,2' has 2 weights"},
    {{"tune", "--opponent", "search:depth=2:random"},
     "--opponent: 'search:depth=2:random': no "
     "search option 'depth'"},
    {{"tune", "--start", "search:random"}, "--start: 'search:random' is not six weights"},
};

TEST(TuneMatchBadInput, OneLineStatusTwoNothingWritten) {
    TempFolder io, out;
    // Ends in a slash, which the replacement below relies on: it is cut off for OUT alone and kept
    // before a file name.
    const std::string folder = out.file("");
    // A checkpoint of a real run (seed 1), and one file that is none.
    const auto made =
        run(io, {"tune", "--method", "spsa", "--budget", "2000", "--eval-games", "1000",
                 "--validate", "0", "--seed", "1", "-q", "--checkpoint", out.file("seed1.ckpt")});
    ASSERT_EQ(made.status, 0) << made.err;
    writeBytes(out.file("garbage.ckpt"), "not a checkpoint\n");
    // Listed after both checkpoint files are in place, so that any further name in the folder
    // counts as something written.
    const std::vector<std::string> before = out.entries();
    const std::string seed1 = readBytes(out.file("seed1.ckpt"));

    for (const Case& k : kCases) {
        std::vector<std::string> args;
        std::string wanted = k.error;
        // Taken by value because the table is const and the text is rewritten: OUT/seed1.ckpt
        // becomes the folder followed by what stands after the first four characters, seed1.ckpt.
        for (std::string a : k.args) {
            if (a == "OUT")
                a = folder.substr(0, folder.size() - 1);
            else if (a.starts_with("OUT/"))
                a = folder + a.substr(4);
            args.push_back(a);
        }
        // Only the first OUT/ is replaced; a message in the table has one at most.
        if (const auto at = wanted.find("OUT/"); at != std::string::npos)
            wanted.replace(at, 4, folder);
        // Tune cases also get trace and plot files in the folder, so a program that created its
        // outputs before checking its options would leave a name behind.
        if (args[0] == "tune") {
            for (const std::string extra : {"--trace", "--plot"}) {
                // The case that gives its own --trace keeps it, since that unwritable path is the
                // error under test.
                if (std::find(args.begin(), args.end(), extra) != args.end()) continue;
                args.push_back(extra);
                args.push_back(out.file("made" + extra + ".out"));
            }
        }
        const auto r = run(io, args);
        EXPECT_EQ(r.status, 2) << k.args[1] << " " << r.err;
        EXPECT_NE(r.err.find(wanted), std::string::npos)
            << "wanted: " << wanted << "\ngot: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(out.entries(), before) << r.err;
        // The names alone would not show a checkpoint overwritten in place, so the bytes are
        // compared too.
        EXPECT_EQ(readBytes(out.file("seed1.ckpt")), seed1) << r.err;
        EXPECT_EQ(readBytes(out.file("garbage.ckpt")), "not a checkpoint\n");
    }
}

}  // namespace
