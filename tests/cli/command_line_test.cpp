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

// Hands argument lists to cli::parseInvocation and checks the Invocation that comes back, without
// starting the command it may hold. The fixture fills a folder with good, bad and odd files. The
// refusal tables go through refuses(), which puts the real folder in place of OUT, parses each row
// and compares the folder with its state before the table. All rows of a table share that folder,
// so a row that wrote something would show at once and also disturb the rows after it.
struct Case {
    std::vector<std::string> args;  // "OUT/" is replaced by the output folder
    // A part of the message is enough. Its first 'OUT/' is replaced as well, so a row should not
    // name two files here.
    std::string error;
};

cli::Invocation parse(const std::vector<std::string>& args) {
    // Position 0 is the program's name, as in main. The pointers lead into args, which outlives
    // the call, and there is no closing null pointer: the count alone marks the end.
    std::vector<const char*> argv{"tessarix-batch"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return cli::parseInvocation(static_cast<int>(argv.size()), argv.data());
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The path ends in a slash, on which path() relies: it appends names directly and cuts the
        // last character to name the folder itself.
        folder_ = out_.file("");
        writeBytes(out_.file("kept.json"), "earlier results\n");
        // A well-formed settings file but for the player count: 40 is beyond the 2..32 allowed, so
        // the refusal is about the value and not about the form.
        writeBytes(out_.file("bad.ini"), "[Player]\r\nNo=40\r\n");
        writeBytes(out_.file("empty.ini"), "");
        // The length has to be given: the text holds zero bytes, and without the 16 the string
        // would end after the first 8 characters.
        writeBytes(out_.file("binary.ini"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        writeBytes(out_.file("text.txt"), "just some words\n");
        writeBytes(out_.file("garbage.ckpt"), "not a checkpoint\n");
        writeBytes(out_.file("model.net"), "tessarix-model 1\nplayers 4\n");
        // Its line ends in CR LF, unlike those of model.net, so it gets past the check of line
        // ends and is refused for the missing series header.
        writeBytes(out_.file("notes.log"), "a note\r\n");
        // Needed by abs.json below, whose target leads through this folder and back out by '..'.
        std::filesystem::create_directory(out_.file("folder"));
        // One file under another name, and links leading where another option writes.
        std::filesystem::create_symlink("kept.json", out_.file("link.json"));
        // The target does not exist and must not be made. Being relative, it counts from the
        // link's own folder, so pg.csv and c2.ckpt are one file as soon as either is written.
        std::filesystem::create_symlink("c2.ckpt", out_.file("pg.csv"));
        // An absolute target with a detour: 'folder/../c3.ckpt' is c3.ckpt itself, so comparing
        // the link's text with the other option's path would miss the clash.
        std::filesystem::create_symlink(out_.file("folder/../c3.ckpt"), out_.file("abs.json"));
        ::mkfifo(out_.file("fifo").c_str(), 0600);
        // A tuning checkpoint of seed 1 (4 players, spsa, 2 evaluations of 1000 games).
        experiment::TuneConfig c;
        c.field.players = 4;
        c.field.rotate = true;
        c.field.strategies.resize(4);
        c.method = "spsa";
        c.budget = 2000;
        // With seats rotated, a block is one game for each of the 4 seats: 250 blocks make 1000
        // games, and the budget of 2000 pays for 2 such evaluations. The rows that use this
        // checkpoint repeat these numbers as options, so that the seed or the player count is what
        // differs.
        c.evalBlocks = 250;
        c.seed = 1;
        writeBytes(out_.file("seed1.ckpt"), experiment::checkpointText(c, {}));
    }

    // Turns the placeholder into the real folder, and only at the start of a word.
    // 'OUT/./kept.json' keeps its './', which lets a row test that two spellings of one path are
    // recognised as the same file.
    std::string path(std::string a) const {
        if (a == "OUT") return folder_.substr(0, folder_.size() - 1);
        if (a.starts_with("OUT/")) return folder_ + a.substr(4);
        return a;
    }

    // Runs the table; `extra` outputs are added to every case that does not name them, so
    // none of them may be created or touched either.
    void refuses(const std::vector<Case>& cases,
                 const std::vector<std::pair<std::string, std::string>>& extra) {
        // Taken once for the whole table: no row may add or remove an entry, so the same listing
        // holds for all of them.
        const std::vector<std::string> before = out_.entries();
        for (const Case& k : cases) {
            std::vector<std::string> args;
            for (const std::string& a : k.args) args.push_back(path(a));
            // The extras are appended only where the row does not use that option itself. With
            // --json OUT/kept.json as an extra, the row '--csv OUT/kept.json' becomes a clash of
            // two options, while '--json OUT/fifo' keeps its own file.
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
            // One newline means one line: neither a usage text nor a second complaint may follow
            // the first.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(out_.entries(), before) << shown;
            // The listing is not relied on to show a changed content, so the two files most often
            // named in the rows are read again. An output opened too early would have emptied
            // them.
            EXPECT_EQ(readBytes(out_.file("kept.json")), "earlier results\n");
            EXPECT_EQ(readBytes(out_.file("garbage.ckpt")), "not a checkpoint\n");
        }
    }

    // googletest builds a new fixture object for each test, so every TEST_F starts with its own
    // folder, filled afresh by SetUp.
    TempFolder out_;
    std::string folder_;
};

// Rows without a subcommand are read as run. The two extras stand for one output that exists
// already and one that does not, so each refusal also shows that neither was touched. Rows that
// complain about 'the file of --json too' without naming --json rely on the first extra.
TEST_F(CommandLine, RunRefusesBadInput) {
    // In the rows on long names, the one of 240 letters and '.json' has 245 characters. That is
    // below the usual limit of 255 for a single name, so it is the temporary's longer name that
    // does not fit.
    refuses(
        {
            {{"--bogus"}, "--bogus"},
            {{"bogus"},
             "'bogus' is no subcommand; allowed: run, tune, match, tournament, ladder, train"},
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
            {{"--csv", "OUT/link.json"}, "--csv: OUT/link.json is the file of --json too"},
            // Too long for the file system: alone, or with the temporary's ending that a
            // whole write adds (a streamed file is made under its own name).
            {{"--json", "OUT/" + std::string(5000, 'a')},
             "the name is too long for the file system"},
            {{"--json", "OUT/" + std::string(240, 'b') + ".json"}, "the name is too long"},
            {{"--json", "-"},
             "--json: '-' is no file; allowed: a file name (./- for a file named -)"},
            {{"--csv", "-"}, "--csv: '-' is no file"},
            {{"--settings", "-"}, "--settings: '-' is no file"},
            {{"--per-game", "OUT/pg.csv", "--checkpoint", "OUT/c2.ckpt"},
             "--checkpoint: OUT/c2.ckpt is the file of --per-game too"},
            {{"--json", "OUT/abs.json", "--checkpoint", "OUT/c3.ckpt"},
             "--checkpoint: OUT/c3.ckpt is the file of --json too"},
            {{"--log", "OUT/model.net"},
             "--log: OUT/model.net is no results log (its lines do not end in CR LF); allowed: "
             "a results log or a new file"},
            {{"--log", "OUT/notes.log"}, "is no results log (no series header"},
            {{"--log", "OUT/binary.ini"}, "is no results log (it holds binary data)"},
            {{"--resume", "OUT/garbage.ckpt"}, "--resume: OUT/garbage.ckpt is not used and left"},
            {{"--checkpoint", "OUT/garbage.ckpt"}, "it is no run checkpoint"},
            {{"--threads", "0"}, "--threads: 0 is out of range"},
            {{"--max-rounds", "0"}, "--max-rounds: 0 is out of range"},
            {{"--seed", "12ab"}, "--seed: '12ab' is not a seed"},
        },
        {{"--json", "OUT/kept.json"}, {"--log", "OUT/new.log"}});
}

// There are no extras here, so a row that is about two options on one file has to name both. The
// bobyqa row sits one game below its limit: 14 evaluations of 1000 games need 14000, and it offers
// 13999.
TEST_F(CommandLine, TuneAndMatchRefuseBadInput) {
    // Six valid weights, so that the match rows fail on the option under test and not on the
    // candidate.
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
          "--json: cannot write OUT/fifo: it is a FIFO"},
         {{"match", "--candidate", good, "--baseline", "random", "--json", "OUT/abs.json",
           "--checkpoint", "OUT/c3.ckpt"},
          "--checkpoint: OUT/c3.ckpt is the file of --json too"},
         {{"tune", "--trace", "OUT/pg.csv", "--checkpoint", "OUT/c2.ckpt"},
          "--checkpoint: OUT/c2.ckpt is the file of --trace too"},
         {{"tournament", "--entry", "a=random", "--entry", "b=random", "--csv", "OUT/link.json",
           "--json", "OUT/kept.json"},
          "is the file of --json too"},
         {{"tournament", "--entry", "a=random", "--entry", "b=random", "--plot", "OUT/pg.csv",
           "--checkpoint", "OUT/c2.ckpt"},
          "--checkpoint: OUT/c2.ckpt is the file of --plot too"},
         {{"train", "--model", "OUT/m.net", "--curve", "OUT/m.net"},
          "--curve: OUT/m.net is the file of --model too"},
         {{"train", "--model", "OUT/pg.csv", "--checkpoint", "OUT/c2.ckpt"},
          "--checkpoint: OUT/c2.ckpt is the file of --model too"},
         {{"train", "--model", "OUT/m.net", "--curve", "OUT/abs.json", "--plot", "OUT/c3.ckpt"},
          "--plot: OUT/c3.ckpt is the file of --curve too"}},
        {});
}

// An empty word would otherwise read as an option not given and run with the default.
TEST_F(CommandLine, EveryOptionRefusesAnEmptyValue) {
    const std::string tournament = "tournament --entry a=random --entry b=random";
    // The messages use the long name even where the row gives the short one: -n is reported as
    // --players and -j as --threads. In the row with two --strategy options the first is good, so
    // each value of a repeated option has to be looked at, not just the first.
    refuses(
        {
            {{"-n", ""}, "--players: an empty value; allowed: N"},
            {{"--scoring", ""}, "--scoring: an empty value; allowed: placement|win"},
            {{"--seed", ""}, "--seed: an empty value"},
            {{"-j", ""}, "--threads: an empty value"},
            {{"--max-rounds", ""}, "--max-rounds: an empty value"},
            {{"--strategy", "random", "--strategy", ""}, "--strategy: an empty value"},
            {{"--seat", ""}, "--seat: an empty value"},
            {{"--games", ""}, "--games: an empty value"},
            {{"tune", "--method", ""}, "--method: an empty value"},
            {{"tune", "--start", ""}, "--start: an empty value"},
            {{"match", "--candidate", "random", "--baseline", "random", "--sprt", ""},
             "--sprt: an empty value"},
            {{"match", "--candidate", "", "--baseline", "random"}, "--candidate: an empty value"},
            {{"tournament", "--entry", "a=random", "--entry", "b=random", "--anchor", ""},
             "--anchor: an empty value"},
            {{"tournament", "--entry", "a=random", "--entry", ""}, "--entry: an empty value"},
            {{"train", "--model", "OUT/m.net", "--games", ""}, "--games: an empty value"},
            {{"train", "--model", "OUT/m.net", "--lambda", ""}, "--lambda: an empty value"},
            {{"train", "--model", ""}, "--model: an empty path"},
        },
        {});
}

// A word of any length given on the command line comes back in a message short enough to
// read, and still says what was wrong with it.
TEST_F(CommandLine, AVeryLongArgumentIsShortenedInTheMessage) {
    const std::string huge(100'000, '7');
    // The long word is placed as an option's value, as a list of weights, as the option's name, as
    // the subcommand and as the test's numbers, since each of these has its own message.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--players", huge},
             {"--strategy", huge},
             {"--" + huge},
             {huge},
             {"match", "--candidate", "random", "--baseline", "random", "--sprt", huge}}) {
        const cli::Invocation r = parse(args);
        EXPECT_EQ(r.status, 2);
        // 400 characters leave room for the reason and a shortened piece of the word, while the
        // 100000 digits themselves would break the bound at once.
        EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 400);
        // The shortened word is followed by a note that ends this way, so the reader can tell that
        // something was cut.
        EXPECT_NE(r.err.find(" characters)"), std::string::npos) << r.err.substr(0, 400);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
}

// Splits at newlines and keeps empty lines, on which the help test relies to find the end of the
// options. A closing newline adds no empty line: 'a\n\nb\n' gives 'a', '' and 'b'.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a further newline, end is npos. It is then passed on as the length, which takes
        // the rest of the text, and the next step moves past the end to stop the loop.
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The help is read in a terminal of 80 columns: every line fits, every summary is whole,
// every option that takes a value shows an example, and nothing is listed that the
// command refuses.
TEST_F(CommandLine, HelpFitsTheColumnAndShowsAnExampleForEveryOptionWithAValue) {
    const cli::Invocation program = parse({"--help"});
    // Goes over the registry and not over a list of names, so a newly registered command is held
    // to the same rules without a change here.
    for (const auto& registered : cli::makeCommands()) {
        const std::string command = registered->name();
        const cli::Invocation r = parse({command, "--help"});
        std::string option;
        // example starts as true because optionDone also runs when the first option is met, before
        // there is one to judge.
        bool example = true, inOptions = false;
        const auto optionDone = [&] {
            EXPECT_TRUE(example) << command << " " << option << " has no example";
        };
        for (const std::string& line : linesOf(r.out)) {
            EXPECT_LE(line.size(), 80u) << command << ": " << line;
            if (line == "Options:") inOptions = true;
            if (!inOptions) continue;
            // The options end at the first empty line after their heading; what follows is checked
            // neither for examples nor for its width.
            if (line.empty()) break;
            if (line.starts_with("  -")) {
                optionDone();
                // The name runs from the third character to the next space. In '  --games N' a
                // letter follows that space, so a value is expected and an example is due; in '
                // --rotate   text' a second space follows, so it is a flag and needs none.
                option = line.substr(2, line.find(' ', 2) - 2);
                // A flag takes no value: its name says it all.
                example = line.find(' ', 2) == std::string::npos ||
                          line.find_first_not_of(' ', line.find(' ', 2)) == std::string::npos ||
                          line[line.find(' ', 2) + 1] == ' ';
            }
            // Has to come after the reset above, since the example may stand on the option's first
            // line as well as on a later one.
            if (line.find("e.g.") != std::string::npos) example = true;
        }
        // No further option follows the last one to trigger its check, so it is judged here.
        optionDone();
        EXPECT_EQ(r.out.find("'random' or six weights"), std::string::npos) << command;
        // The summary stands whole in the program's help.
        const std::string summary = linesOf(r.out)[1];
        // Looks for the last word of the summary only: a summary cut short would lose its end. A
        // summary of one word is searched for whole, as rfind then gives npos and adding 1 wraps
        // round to 0.
        EXPECT_NE(program.out.find(summary.substr(summary.rfind(' ') + 1)), std::string::npos)
            << command << ": " << summary;
    }
    for (const std::string& line : linesOf(program.out)) EXPECT_LE(line.size(), 80u) << line;
    // The two checks belong together: the option must be missing from the tournament's help and
    // present in run's, so leaving it out everywhere would not pass.
    EXPECT_EQ(parse({"tournament", "--help"}).out.find("--no-rotate"), std::string::npos);
    EXPECT_NE(parse({"run", "--help"}).out.find("--no-rotate"), std::string::npos);
}

// --dry-run checks everything a run would check and prints the plan instead of playing:
// exit 0, nothing created or touched.
TEST_F(CommandLine, ADryRunPrintsThePlanAndWritesNothing) {
    const std::vector<std::string> files = {"--json", "OUT/r.json"};
    // Each row pairs a command line with pieces of the plan, whose numbers are worked out from the
    // options. 10 games at 4 rotated seats are rounded up to 12, in 3 blocks of 4; 2000000 games
    // in blocks of 4 make 500000 blocks; a budget of 20000 at 1000 games pays for 20 evaluations;
    // 100 training games in batches of 32 give 4 updates, the last from the 4 games left over.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"-n", "4", "--rotate", "--games", "10", "--seed", "5", "--csv", "OUT/s.csv"},
         {"4 players, placement scoring, 12 games in 3 blocks of 4, seats rotated (10 asked)",
          "seed 5\n", "  Spieler 1: random"}},
        {{"match", "--candidate", "random", "--baseline", "1,2,3,4,5,6", "--seed", "5"},
         {"candidate random against baseline 1,2,3,4,5,6", "a sequential test (d0 0, d1 0.01",
          "at most 2000000 games each in 500000 blocks of 4"}},
        {{"tune", "--budget", "20000", "--method", "spsa", "--checkpoint", "OUT/t.ckpt"},
         {"spsa over the six weights, at most 20 evaluations of 1000 games", "(drawn; --seed"}},
        {{"tournament", "--entry", "a=random", "--entry", "b=1,2,3,4,5,6", "--games", "1000"},
         {"2 entries at tables of 4", "  b = 1,2,3,4,5,6", "Schedule: "}},
        {{"train", "--model", "OUT/m.net", "--games", "100", "--curve", "OUT/c.csv"},
         {"100 games at tables of 4 in batches of 32 (4 updates)", "the model to OUT/m.net"}},
    };
    const std::vector<std::string> before = out_.entries();
    for (const auto& [line, wanted] : cases) {
        std::vector<std::string> args;
        for (const std::string& a : line) args.push_back(path(a));
        // The train row goes without --json and names its own two outputs, the model and the
        // curve, instead.
        if (line[0] != "train") args.insert(args.end(), {files[0], path(files[1])});
        args.push_back("--dry-run");
        const cli::Invocation r = parse(args);
        // Not ready, as after a bad line, because there is nothing left to run; status 0 is what
        // tells the two apart.
        EXPECT_FALSE(r.ready) << line[0];
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("--dry-run: every option and file checked; nothing played or written"),
                  std::string::npos)
            << r.out;
        // Taken by value, since the placeholder is replaced in the text and the table itself is
        // constant.
        for (std::string w : wanted) {
            if (const auto at = w.find("OUT/"); at != std::string::npos) w.replace(at, 4, folder_);
            EXPECT_NE(r.out.find(w), std::string::npos) << "wanted: " << w << "\ngot: " << r.out;
        }
        EXPECT_EQ(out_.entries(), before) << line[0];
    }
    // A bad option is refused as without --dry-run.
    const cli::Invocation bad = parse({"--dry-run", "--players", "1"});
    EXPECT_EQ(bad.status, 2);
    // The plan must not appear in part either: the refusal comes before any of it is printed.
    EXPECT_EQ(bad.out, "");
}

TEST_F(CommandLine, GoodLinesReachACommandAndHelpAndVersionEndAtOnce) {
    struct Good {
        std::vector<std::string> args;
        bool ready;
        std::string out;  // a part of standard output
    };
    // For the ready rows the expected output is empty, and an empty text is found in any other, so
    // these check only ready and the status. The first row has no arguments at all and still
    // reaches a command, with the defaults.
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
        // Parsing ends at a ready command and the test goes no further, so even the rows without
        // --games finish without playing.
        const cli::Invocation r = parse(args);
        EXPECT_EQ(r.ready, g.ready) << r.err;
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(g.out), std::string::npos) << r.out;
    }
    // Every command's help names the exit statuses.
    for (const char* command : {"run", "tune", "match", "tournament", "train"}) {
        const cli::Invocation r = parse({command, "--help"});
        EXPECT_NE(r.out.find("Exit status: 0 done"), std::string::npos) << command;
        // 143 is 128 plus 15, the number of SIGTERM: the status of a run that was told to stop,
        // which scripts need to tell from a failure.
        EXPECT_NE(r.out.find("143"), std::string::npos) << command;
        EXPECT_NE(r.out.find("--progress"), std::string::npos) << command;
    }
}

}  // namespace
