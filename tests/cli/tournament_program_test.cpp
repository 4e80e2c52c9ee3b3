// tessarix-batch tournament as a user meets it: the rating list with its files, a stop that
// shows the standings so far marked partial with exit 130/143 and resumes to exactly the
// uninterrupted result, and bad input refused in one line before any game, nothing written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;

// Shared by the tests below, which append their own options or take some out. One test changes the
// seed by replacing the first element equal to "4", so no element before the seed's value may be
// exactly "4": with "--players", "4" it would change the table size instead.
const std::vector<std::string> kSmall = {"tournament",
                                         "--entry",
                                         "random=random",
                                         "--entry",
                                         "hand=500,1000,200,800,60,600",
                                         "--entry",
                                         "pos=100,0,0,0,0,0",
                                         "--entry",
                                         "tuned=248,681,553,546,418,571",
                                         "--players",
                                         "3",
                                         "--seed",
                                         "4",
                                         "-j",
                                         "2"};

// The final standings and matrices: the same however the games were split.
std::string finalStandings(const std::string& out) {
    // The search text leaves out the first letter, so it matches the heading with a capital or a
    // small s. Searching from the end skips interim lists, and without any heading the whole
    // output is compared.
    const auto at = out.rfind("tandings after");
    return at == std::string::npos ? out : out.substr(at);
}

// Plays one tournament to its end and checks the same result in four forms: the printed lists, the
// JSON, the CSV and the plot. The JSON checks rest on random being the anchor and the weakest
// entry.
TEST(TournamentProgram, PrintsTheRatingListAndWritesItsFiles) {
    TempFolder io, out;
    const auto r =
        run(io, with(kSmall, {"--games", "6000", "--interim", "2000", "--json", out.file("t.json"),
                              "--csv", out.file("t.csv"), "--plot", out.file("t.png")}));
    ASSERT_EQ(r.status, 0) << r.err;
    // Interim lists on the way, then the final one with both matrices.
    EXPECT_NE(r.out.find("Standings after 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Likelihood of superiority"), std::string::npos);
    EXPECT_NE(r.out.find("Placed before"), std::string::npos);
    EXPECT_EQ(r.out.find("PARTIAL"), std::string::npos);

    const auto json = nlohmann::json::parse(readBytes(out.file("t.json")));
    EXPECT_EQ(json["command"], "tournament");
    EXPECT_EQ(json["partial"], false);
    EXPECT_EQ(json["config"]["anchor"], "random");
    EXPECT_EQ(json["config"]["games_asked"], 6000);
    EXPECT_EQ(json["entries"][0]["rating"].size(), 3u);  // estimate, low, high
    EXPECT_EQ(json["fit"]["converged"], true);
    ASSERT_EQ(json["entries"].size(), 4u);
    // Starting at infinity lets the first entry pass whatever its rating. Each later one may equal
    // the rating before it but not exceed it.
    double previous = INFINITY;
    for (const auto& e : json["entries"]) {
        const double rating = e["rating"]["estimate"];
        EXPECT_LE(rating, previous) << "best first";
        previous = rating;
        // The anchor is what the others are measured against, so a likelihood of beating random
        // means nothing for random itself.
        if (e["name"] == "random") continue;
        EXPECT_LT(e["rating"]["low"].get<double>(), rating);
        EXPECT_GT(e["likelihood_of_superiority"]["random"].get<double>(), 0.99);
    }
    EXPECT_EQ(json["entries"][3]["name"], "random");

    const std::string csv = readBytes(out.file("t.csv"));
    // Four entries give five line ends, one more than there are rows for entries, so a dropped or
    // doubled row fails here.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
    // The entry random=random gives the same text as name and as strategy, and the anchor's rating
    // is exactly zero. The leading comma requires a field before the name.
    EXPECT_NE(csv.find(",random,random,0.000000,"), std::string::npos) << csv;

    ::unsetenv("DISPLAY");
    // QImage decodes the file while it is constructed and stays null if that fails, so this also
    // catches a plot that exists but is damaged.
    QImage image(QString::fromStdString(out.file("t.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);
}

TEST(TournamentProgram, AStopShowsPartialStandingsAndResumesToTheUninterruptedResult) {
    TempFolder io, out;
    const auto args = with(kSmall, {"--games", "30000", "--interim", "0"});
    // The uninterrupted run is played once and serves as the reference for both signals.
    const auto whole = run(io, args);
    ASSERT_EQ(whole.status, 0) << whole.err;

    for (const int signal : {SIGINT, SIGTERM}) {
        // Each signal gets its own checkpoint file. With a shared one, the second round would find
        // the first round's state at --checkpoint and continue it instead of starting afresh.
        const std::string checkpoint = out.file("t" + std::to_string(signal) + ".ckpt");
        testing_support::Program stopped(io, with(args, {"--progress", "--checkpoint", checkpoint,
                                                         "--json", out.file("p.json")}));
        // The progress text on standard error shows that games are being played, so the signal
        // meets a tournament under way. The number of games must stay large enough that it cannot
        // finish first, or the exit status would be 0.
        ASSERT_TRUE(stopped.waitForError("games/s"));
        stopped.signal(signal);
        const auto cut = stopped.wait();
        // SIGINT is 2 and SIGTERM is 15, which gives 130 and 143.
        ASSERT_EQ(cut.status, 128 + signal) << cut.err;
        EXPECT_NE(cut.out.find("PARTIAL standings"), std::string::npos) << cut.out;
        EXPECT_NE(cut.out.find("--resume " + checkpoint), std::string::npos) << cut.out;
        EXPECT_EQ(nlohmann::json::parse(readBytes(out.file("p.json")))["partial"], true);

        // Going on: named by --resume, or found at --checkpoint.
        const auto resumed =
            run(io, with(args, {signal == SIGINT ? "--resume" : "--checkpoint", checkpoint}));
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_NE(resumed.out.find("Resumed from"), std::string::npos);
        // The resumed output also says where it continued from, so only the text from the last
        // standings heading on can be equal.
        EXPECT_EQ(finalStandings(resumed.out), finalStandings(whole.out));
    }
}

// A tournament whose seed was drawn goes on with the same options: the seed is the
// checkpoint's.
TEST(TournamentProgram, AResumeWithoutASeedTakesTheCheckpointsSeed) {
    TempFolder io, out;
    std::vector<std::string> drawn;
    for (std::size_t i = 0; i < kSmall.size(); ++i) {
        if (kSmall[i] == "--seed") {
            // Steps over the seed's value as well as the option. Leaving the value behind would
            // pass a stray "4" to the program.
            ++i;
            continue;
        }
        drawn.push_back(kSmall[i]);
    }
    const std::string checkpoint = out.file("t.ckpt");
    const auto first =
        run(io, with(drawn, {"--games", "200", "--interim", "0", "--checkpoint", checkpoint}));
    ASSERT_EQ(first.status, 0) << first.err;
    // The first call ended normally at 200 games, so this also shows that a finished tournament
    // can be extended by asking for more, here 400 in all.
    const auto more =
        run(io, with(drawn, {"--games", "400", "--interim", "0", "--resume", checkpoint}));
    ASSERT_EQ(more.status, 0) << more.err;
    EXPECT_NE(more.out.find("(the checkpoint's)"), std::string::npos) << more.out;
    EXPECT_NE(more.out.find("Resumed from"), std::string::npos) << more.out;
}

// Prepares a FIFO, a checkpoint of another seed and a plain text file, then runs each bad command
// line against the same rules: status 2, one line of error, no output and no JSON file.
TEST(TournamentProgram, RefusesBadInputBeforeTheFirstGame) {
    TempFolder io, out;
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
    // program that opened it without checking its type would hang the test.
    const std::string fifo = out.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string other = out.file("other.ckpt");
    std::vector<std::string> otherSeed = kSmall;
    *std::find(otherSeed.begin(), otherSeed.end(), "4") = "5";
    // Must succeed, or the case for another tournament's checkpoint would meet a missing file and
    // a different message.
    ASSERT_EQ(run(io, with(otherSeed, {"--games", "10", "-q", "--checkpoint", other})).status, 0);
    const std::string json = out.file("t.json");
    const std::string notes = out.file("notes.txt");
    testing_support::writeBytes(notes, "my notes\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Most cases add one bad option to the valid list, so the expected text can only come from
    // that option. The repeated name works because the list already has an entry called pos.
    const Case cases[] = {
        {{"tournament", "--entry", "a=random"}, "--entry: 1 entry; a tournament needs at least 2"},
        {with(kSmall, {"--entry", "two words=random"}), "is not NAME=SPEC"},
        {with(kSmall, {"--entry", "noequals"}), "is not NAME=SPEC"},
        {with(kSmall, {"--entry", "pos=random"}), "the name 'pos' is given twice"},
        {with(kSmall, {"--entry", "x=1,2,3"}), "--entry x: '1,2,3' has 3 weights"},
        {with(kSmall, {"--entry", "x=1,2,3,4,5,1001"}), "--entry x: weight 1001 is outside"},
        {with(kSmall, {"--anchor", "nobody"}), "--anchor: no entry is named 'nobody'"},
        {with(kSmall, {"--gauntlet", "nobody"}), "--gauntlet: no entry is named 'nobody'"},
        {with(kSmall, {"--games", "0"}), "--games: 0 is out of range"},
        {{"tournament", "--entry", "a=random", "--entry", "b=random", "--players", "33"},
         "--players: 33 is out of range"},
        {with(kSmall, {"--table-blocks", "0"}), "--table-blocks: 0 is out of range"},
        {with(kSmall, {"--scoring", "best"}), "--scoring: 'best' is not a scoring"},
        {with(kSmall, {"--json", json, "--csv", json}),
         "--csv: " + json + " is the file of --json"},
        {with(kSmall, {"--json", out.file("missing/t.json")}), "--json: cannot write"},
        {with(kSmall, {"--resume", out.file("none.ckpt")}), "--resume: " + out.file("none.ckpt") +
                                                                " is not used and left as it is: "
                                                                "no such file"},
        {with(kSmall, {"--resume", fifo}), "it is a FIFO, not a regular file"},
        {with(kSmall, {"--no-rotate"}), "--no-rotate: a tournament always rotates"},
        {with(kSmall, {"--resume", other}), "written for another tournament: seed 5 there, 4 here"},
        {with(kSmall, {"--checkpoint", notes}),
         "--checkpoint: " + notes + " is not used and left as it is: it is no tournament"},
    };
    for (const Case& c : cases) {
        const auto r = run(io, c.args);
        EXPECT_EQ(r.status, 2) << c.error << "\n" << r.out;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // A failing stat means the path does not exist. The path is shared by all cases, so a file
        // written by one of them would fail the later ones too.
        struct stat info {};
        EXPECT_NE(::stat(json.c_str(), &info), 0) << "written: " << c.error;
    }
    // One case names this file as its checkpoint, where a tournament would otherwise save its
    // state over it.
    EXPECT_EQ(readBytes(notes), "my notes\n");
}

}  // namespace
