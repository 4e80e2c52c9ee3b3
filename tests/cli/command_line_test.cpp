// The command line read in this process, as the program reads it: every bad command line
// of the tables ends with one line naming the option, status 2, and nothing written (no
// output made, a file in the way left as it was); good ones reach a ready command.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "cli/program/command_registry.h"
#include "experiment/tune/tune_checkpoint.h"
#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

struct Case {
    std::vector<std::string> args;  // "OUT/" is replaced by the output folder
    std::string error;
};

cli::Invocation parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"tessarix-batch"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return cli::parseInvocation(static_cast<int>(argv.size()), argv.data());
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = out_.file("");
        writeBytes(out_.file("kept.json"), "earlier results\n");
        writeBytes(out_.file("bad.ini"), "[Player]\r\nNo=40\r\n");
        writeBytes(out_.file("empty.ini"), "");
        writeBytes(out_.file("binary.ini"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        writeBytes(out_.file("text.txt"), "just some words\n");
        writeBytes(out_.file("garbage.ckpt"), "not a checkpoint\n");
        std::filesystem::create_directory(out_.file("folder"));
        ::mkfifo(out_.file("fifo").c_str(), 0600);
        // A tuning checkpoint of seed 1 (4 players, spsa, 2 evaluations of 1000 games).
        experiment::TuneConfig c;
        c.field.players = 4;
        c.field.rotate = true;
        c.field.strategies.resize(4);
        c.method = "spsa";
        c.budget = 2000;
        c.evalBlocks = 250;
        c.seed = 1;
        writeBytes(out_.file("seed1.ckpt"), experiment::checkpointText(c, {}));
    }

    std::string path(std::string a) const {
        if (a == "OUT") return folder_.substr(0, folder_.size() - 1);
        if (a.starts_with("OUT/")) return folder_ + a.substr(4);
        return a;
    }

    // Runs the table; `extra` outputs are added to every case that does not name them, so
    // none of them may be created or touched either.
    void refuses(const std::vector<Case>& cases,
                 const std::vector<std::pair<std::string, std::string>>& extra) {
        const std::vector<std::string> before = out_.entries();
        for (const Case& k : cases) {
            std::vector<std::string> args;
            for (const std::string& a : k.args) args.push_back(path(a));
            for (const auto& [option, file] : extra)
                if (std::find(args.begin(), args.end(), option) == args.end())
                    args.insert(args.end(), {option, path(file)});
            std::string wanted = k.error;
            if (const auto at = wanted.find("OUT/"); at != std::string::npos)
                wanted.replace(at, 4, folder_);
            const cli::Invocation r = parse(args);
            const std::string shown = args[0] + " " + (args.size() > 1 ? args[1] : "");
            EXPECT_FALSE(r.ready) << shown;
            EXPECT_EQ(r.status, 2) << shown << ": " << r.err;
            EXPECT_NE(r.err.find(wanted), std::string::npos)
                << "wanted: " << wanted << "\ngot: " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(out_.entries(), before) << shown;
            EXPECT_EQ(readBytes(out_.file("kept.json")), "earlier results\n");
            EXPECT_EQ(readBytes(out_.file("garbage.ckpt")), "not a checkpoint\n");
        }
    }

    TempFolder out_;
    std::string folder_;
};

TEST_F(CommandLine, RunRefusesBadInput) {
    refuses(
        {
            {{"--bogus"}, "--bogus"},
            {{"bogus"}, "'bogus' is no subcommand; allowed: run, tune, match, tournament, train"},
            {{"--players", "1"}, "--players: 1 is out of range; allowed: a whole number 2..32"},
            {{"--players", "33"}, "--players: 33 is out of range; allowed: a whole number 2..32"},
            {{"--players", "four"}, "--players: 'four' is not a whole number"},
            {{"--strategy", "1,2,3,4,5"}, "--strategy: '1,2,3,4,5' has 5 weights"},
            {{"--strategy", "1,2,3,4,5,1001"}, "--strategy: weight 1001 is outside 0..1000"},
            {{"--seat", "2=-1,0,0,0,0,0"}, "--seat: weight -1 is outside 0..1000"},
            {{"--strategy", "search:playouts=0:random"},
             "--strategy: 'search:playouts=0:random': 'playouts=0' is out of range"},
            {{"--seat", "2=serch:random"}, "--seat: 'serch:random': no strategy kind 'serch'"},
            {{"-n", "3", "--seat", "4=random"},
             "--seat: seat 4 is beyond the 3 players; allowed 1..3"},
            {{"-n", "2", "-s", "random", "-s", "random", "-s", "random"},
             "--strategy: 3 strategies for 2 players"},
            {{"--games", "0"}, "--games: 0 is out of range; allowed: a whole number 1.."},
            {{"--scoring", "most"}, "--scoring: 'most' is not a scoring; allowed: placement, win"},
            {{"--rotate", "--no-rotate"}, "--rotate: and --no-rotate contradict each other"},
            {{"-q", "--progress"}, "--progress: and --quiet contradict each other"},
            {{"--settings", "OUT/none.ini"}, "--settings: cannot read OUT/none.ini: no such file"},
            {{"--settings", "OUT/folder"}, "a folder of that name is in the way"},
            {{"--settings", "OUT/fifo"}, "--settings: cannot read OUT/fifo: it is a FIFO"},
            {{"--settings", "OUT/bad.ini"}, "holds 40 players; allowed 2..32"},
            {{"--settings", "OUT/empty.ini"}, "it is empty; no settings file"},
            {{"--settings", "OUT/binary.ini"}, "it holds binary data; no settings file"},
            {{"--settings", "OUT/text.txt"}, "no [Games] or [Player] section"},
            {{"--csv", "OUT/missing/s.csv"}, "--csv: cannot write OUT/missing/s.csv"},
            {{"--csv", ""}, "--csv: an empty path"},
            {{"--json", ""}, "--json: an empty path"},
            {{"--per-game", "OUT/folder"}, "--per-game: cannot write OUT/folder"},
            {{"--per-game", "/dev/null"}, "--per-game: cannot write /dev/null: it is a device"},
            {{"--json", "/proc/version"}, "--json: cannot write /proc/version"},
            {{"--json", "OUT/fifo"}, "--json: cannot write OUT/fifo: it is a FIFO"},
            {{"--log", "OUT/fifo"}, "--log: cannot write OUT/fifo: it is a FIFO"},
            {{"--log", "OUT/missing/t.log"}, "--log: cannot write OUT/missing/t.log"},
            {{"--csv", "OUT/kept.json"}, "--csv: OUT/kept.json is the file of --json too"},
            {{"--csv", "OUT/./kept.json"}, "is the file of --json too"},
            {{"--settings", "OUT/kept.json"}, "is the file of --json too"},
            {{"--resume", "OUT/garbage.ckpt"}, "--resume: OUT/garbage.ckpt is not used and left"},
            {{"--checkpoint", "OUT/garbage.ckpt"}, "it is no run checkpoint"},
            {{"--threads", "0"}, "--threads: 0 is out of range"},
            {{"--max-rounds", "0"}, "--max-rounds: 0 is out of range"},
            {{"--seed", "12ab"}, "--seed: '12ab' is not a seed"},
        },
        {{"--json", "OUT/kept.json"}, {"--log", "OUT/new.log"}});
}

TEST_F(CommandLine, TuneAndMatchRefuseBadInput) {
    const std::string good = "500,500,500,500,500,500";
    refuses(
        {{{"tune", "--start", "500,500,500,500,500,1001"},
          "--start: weight 1001 is outside 0..1000"},
         {{"tune", "--start", "random"}, "--start: 'random' has no weights"},
         {{"tune", "--upper", "1000,1000,1000,1000,1000,2000"}, "--upper: weight 2000 is outside"},
         {{"tune", "--lower", "600,0,0,0,0,0"},
          "--start: start 500,500,500,500,500,500 lies outside"},
         {{"tune", "--lower", "0,0,900,0,0,0", "--upper", "1000,1000,800,1000,1000,1000", "--start",
           "0,0,850,0,0,0"},
          "--lower/--upper: bounds"},
         {{"tune", "--budget", "13999"},
          "--budget: a budget of 13999 games is too small for one bobyqa iteration of 1000 "
          "games per evaluation; allowed: at least 14000"},
         {{"tune", "--method", "cmaes", "--budget", "30000"}, "too small for one cmaes iteration"},
         {{"tune", "--method", "annealing"}, "--method: unknown method 'annealing'"},
         {{"tune", "-n", "2", "--opponent", "random", "--opponent", "random"},
          "--opponent: 2 opponents for 2 players; allowed at most 1"},
         {{"tune", "-n", "3", "--opponent", "1,2,3"}, "--opponent: '1,2,3' has 3 weights"},
         {{"tune", "-n", "33"}, "--players: 33 is out of range"},
         {{"tune", "--resume", "OUT/missing.ckpt"},
          "--resume: OUT/missing.ckpt is not used and left as it is: no such file"},
         {{"tune", "--resume", "OUT/fifo"}, "it is a FIFO, not a regular file"},
         {{"tune", "--resume", "OUT/garbage.ckpt"}, "it is no tuning checkpoint"},
         {{"tune", "--checkpoint", "OUT/garbage.ckpt"},
          "--checkpoint: OUT/garbage.ckpt is not used"},
         {{"tune", "--resume", "OUT/seed1.ckpt", "--seed", "2", "--budget", "2000", "--eval-games",
           "1000", "--method", "spsa"},
          "it was written for another run: seed 1 there, 2 here"},
         {{"tune", "--checkpoint", "OUT/seed1.ckpt", "-n", "5", "--seed", "1", "--budget", "2000",
           "--eval-games", "1000", "--method", "spsa"},
          "another run: players 4 there, 5 here"},
         {{"tune", "--resume", "OUT"}, "a folder of that name is in the way"},
         {{"tune", "--write-settings", "OUT/s.ini"},
          "--write-settings FILE and --slot P go together"},
         {{"tune", "--write-settings", "OUT/s.ini", "--slot", "33"}, "--slot: 33 is out of range"},
         {{"tune", "--write-settings", "OUT/binary.ini", "--slot", "1"},
          "--write-settings: OUT/binary.ini: it holds binary data"},
         {{"tune", "--trace", "OUT/no/such/trace.csv"}, "--trace: cannot write"},
         {{"tune", "--trace", "OUT/a.csv", "--plot", "OUT/a.csv"},
          "--plot: OUT/a.csv is the file of --trace too"},
         {{"tune", "--plot", ""}, "--plot: an empty path"},
         {{"match", "--candidate", good}, "--baseline: missing"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "0.02,0.01,0.05,0.05"},
          "--sprt: 0.02,0.01,0.05,0.05: d0 must be below d1"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "0,0.01,0.5,0.05"},
          "alpha must lie in (0, 0.5)"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "0,0.01,0.05,0"},
          "beta must lie in (0, 0.5)"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "0,0.01,0.05"},
          "is not four numbers"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "0,0.01,0.05,0.05,1"},
          "is not four numbers"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "0,inf,0.05,0.05"},
          "every number must be finite"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "-inf,0,0.05,0.05"},
          "every number must be finite"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "0,1e308,0.05,0.05"},
          "d0 and d1 must lie within -3..3"},
         {{"match", "--candidate", good, "--baseline", "random", "--sprt", "nan,0,0.05,0.05"},
          "every number must be finite"},
         {{"match", "--candidate", good, "--baseline", "random", "-n", "2", "--opponent", "random",
           "--opponent", "random"},
          "--opponent: 2 opponents for 2 players"},
         {{"match", "--candidate", "0,0,0,0,0,1200", "--baseline", "random"},
          "--candidate: weight 1200 is outside 0..1000"},
         {{"match", "--candidate", good, "--baseline", "random", "--resume", "OUT/garbage.ckpt"},
          "it is no match checkpoint"},
         {{"match", "--candidate", good, "--baseline", "random", "--json", "OUT/fifo"},
          "--json: cannot write OUT/fifo: it is a FIFO"}},
        {});
}

TEST_F(CommandLine, GoodLinesReachACommandAndHelpAndVersionEndAtOnce) {
    struct Good {
        std::vector<std::string> args;
        bool ready;
        std::string out;  // a part of standard output
    };
    const Good cases[] = {
        {{}, true, ""},
        {{"--games", "10", "--seed", "1"}, true, ""},
        {{"run", "--games", "10"}, true, ""},
        {{"tune", "--method", "spsa", "--budget", "2000"}, true, ""},
        {{"match", "--candidate", "random", "--baseline", "random"}, true, ""},
        {{"train", "--model", "OUT/m.net", "--games", "10"}, true, ""},
        {{"--version"}, false, "tessarix-batch 1."},
        {{"tune", "--version"}, false, "tessarix-batch 1."},
        {{"--help"}, false, "Subcommands"},
    };
    for (const Good& g : cases) {
        std::vector<std::string> args;
        for (const std::string& a : g.args) args.push_back(path(a));
        const cli::Invocation r = parse(args);
        EXPECT_EQ(r.ready, g.ready) << r.err;
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(g.out), std::string::npos) << r.out;
    }
    // Every command's help names the exit statuses.
    for (const char* command : {"run", "tune", "match", "tournament", "train"}) {
        const cli::Invocation r = parse({command, "--help"});
        EXPECT_NE(r.out.find("Exit status: 0 done"), std::string::npos) << command;
        EXPECT_NE(r.out.find("143"), std::string::npos) << command;
        EXPECT_NE(r.out.find("--progress"), std::string::npos) << command;
    }
}

}  // namespace
