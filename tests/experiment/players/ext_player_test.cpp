// External players: the spec text, and a table of misbehaving programs (tests/fakes) of
// which each ends as its named failure, quickly, with none of its processes left behind.

#include "experiment/players/ext_player.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "experiment/players/ext_strategy.h"
#include "experiment/players/strategy_text.h"
#include "testing/processes.h"
#include "testing/seeded_series.h"

namespace {

using experiment::FailureKind;
using experiment::PlayerFailure;

const std::string kFake = std::string(TESSARIX_SOURCE_DIR) + "/tests/fakes/fake_player.py";

// A file the fake writes its process ids to, removed with the test.
struct PidFile {
    // The process id keeps the files of test programs running at once apart, and the counter keeps
    // apart the files within one run: the first PidFile of process 812 ends in _812_0, the next in
    // _812_1. Only the name is made here; the file appears when the fake writes to it.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("ext_player_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A test whose fake never got as far as writing is fine: remove reports a missing file by
    // returning false.
    ~PidFile() { std::filesystem::remove(path); }
    // Read from the file at each call, so the list grows as a chooser starts further processes.
    std::vector<int> pids() const { return testing_support::notedPids(path.string()); }
    static inline int counter = 0;
};

// Every process the fake noted is gone within a second, and this test has no child left
// (no guard, no zombie).
void expectNothingLeft(const PidFile& file) {
    // The ids come from the file, so this has to run while the PidFile still exists, but after the
    // chooser that owns the process is gone.
    EXPECT_EQ(testing_support::leftAfter(file.pids(), std::chrono::seconds(1)), std::vector<int>{});
    // With WNOHANG, waitpid gives 0 for a child still running and a process id for a zombie it
    // just reaped. Only -1 together with ECHILD means that there is no child at all, so both lines
    // are needed.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Gives the fake 300 ms for a decision and 3000 ms for the handshake, short enough that the modes
// which never answer end quickly. The mode and the path of the id file are the script's two
// arguments.
std::shared_ptr<const experiment::StrategyKind> fake(const std::string& mode, const PidFile& f) {
    const auto parsed = experiment::parseStrategy("ext:time=300:start=3000:python3 " + kFake + " " +
                                                  mode + " " + f.path.string());
    EXPECT_TRUE(parsed.strategy) << parsed.error;
    return parsed.strategy->kind;
}

// Plays `games` games of two players, seat 1 choosing by `chooser` and seat 2 at random;
// the failure thrown, if one was.
std::optional<PlayerFailure> play(experiment::MoveChooser& chooser, int games) {
    testing_support::SeriesPlan plan;
    plan.players = 2;
    plan.games = games;
    testing_support::SeededSeries<> series(plan);
    engine::GameState& s = series.s;
    std::uint64_t key = 0;
    try {
        // The series is over when no seat is to move, which the engine shows as PlayerNo 0.
        while (s.PlayerNo != 0) {
            if (s.PlayerNo == 2) {
                series.game.TurnStep();
                continue;
            }
            const engine::Game::Choice choice = series.game.BeginChoice();
            // A throw without a legal move has nothing to end, so the loop goes straight on with
            // whoever is to move next.
            if (choice.count == 0) continue;
            // A forced move is played without asking the chooser and uses up no key. The keys the
            // chooser sees therefore run 1, 2, 3 over the real decisions, starting again at 1 with
            // every call of play.
            const std::int32_t index =
                choice.count == 1 ? 0 : chooser.choose(s, choice, ++key, nullptr);
            EXPECT_GE(index, 0);
            EXPECT_LT(index, choice.count);
            series.game.EndChoice(choice, index);
        }
    } catch (const PlayerFailure& f) {
        // Returned as a copy, with the series left in the middle of its game; a later call of play
        // sets up a new one.
        return f;
    }
    return std::nullopt;
}

// One row of the table: the mode handed to the fake, which also becomes the test's name, and the
// failure it has to end in.
struct Misbehaviour {
    const char* mode;
    FailureKind failure;
    const char* message;  // a part of the failure's line
};

class ExtMisbehaviour : public testing::TestWithParam<Misbehaviour> {};

// The file of ids is declared outside the inner block and the chooser inside it. The chooser is
// thus destroyed before the search for leftover processes, while the ids can still be read.
TEST_P(ExtMisbehaviour, EndsAsItsNamedFailureWithNothingLeft) {
    const Misbehaviour& m = GetParam();
    const PidFile pids;
    {
        const auto kind = fake(m.mode, pids);
        const auto chooser = kind->makeChooser();
        const auto began = std::chrono::steady_clock::now();
        const std::optional<PlayerFailure> failure = play(*chooser, 1);
        // An assertion that leaves the test, since the lines below read the failure.
        ASSERT_TRUE(failure) << m.mode << " played a whole game";
        EXPECT_EQ(failure->kind(), m.failure) << failure->what();
        const std::string line = failure->what();
        EXPECT_NE(line.find(m.message), std::string::npos) << line;
        // The line must also name the kind in words, so that what a reader sees agrees with what
        // kind() returns.
        EXPECT_NE(
            line.find(std::string("failed: ") + std::string(experiment::failureName(m.failure))),
            std::string::npos)
            << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // Nothing waits much beyond its limit and the graces of quit and SIGTERM.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(6)) << line;
    }
    expectNothingLeft(pids);
}

// Several rows reach the same kind by different roads. For instance, "no-newline" prints a proper
// answer but never ends the line, so it counts as a stall and the text is quoted, and "no-term"
// has to be ended by signal 9, SIGKILL.
INSTANTIATE_TEST_SUITE_P(
    Fakes, ExtMisbehaviour,
    testing::Values(Misbehaviour{"crash-start", FailureKind::Start,
                                 "ended in the handshake (exited with status 3)"},
                    Misbehaviour{"no-ready", FailureKind::Start, "no 'ready 1' within 3000 ms"},
                    Misbehaviour{"unflushed", FailureKind::Start, "no 'ready 1'"},
                    Misbehaviour{"crash-mid", FailureKind::Disconnect, "killed by signal 11"},
                    Misbehaviour{"exit-early", FailureKind::Disconnect, "exited with status 0"},
                    Misbehaviour{"silent", FailureKind::Stall, "no answer to request 2"},
                    Misbehaviour{"late", FailureKind::Stall, "no answer to request 2"},
                    Misbehaviour{"no-newline", FailureKind::Stall, "it printed last: 'move 2 0'"},
                    Misbehaviour{"no-term", FailureKind::Stall, "killed by signal 9"},
                    Misbehaviour{"children", FailureKind::Stall, "no answer to request 2"},
                    Misbehaviour{"garbage", FailureKind::Garbage,
                                 "'i think figure 2' is not a line"},
                    Misbehaviour{"extra", FailureKind::Garbage, "'thinking...' is not a line"},
                    Misbehaviour{"huge", FailureKind::Garbage, "more than 65536 bytes"},
                    Misbehaviour{"range", FailureKind::Illegal, "index 99 for decision 1"}),
    [](const testing::TestParamInfo<Misbehaviour>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so
        // "crash-mid" becomes "crash_mid". Two modes that differ only in that character would
        // collide.
        std::string name = info.param.mode;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(ExtPlayer, AWellBehavedPlayerPlaysGamesInOneProcessAndAFailedOneStartsAfresh) {
    const PidFile good;
    {
        const auto chooser = fake("good", good)->makeChooser();
        EXPECT_FALSE(play(*chooser, 3));
        // Three games and one id: the process is kept from game to game, not started for each.
        EXPECT_EQ(good.pids().size(), 1u);
    }
    expectNothingLeft(good);

    const PidFile crashing;
    {
        const auto chooser = fake("crash-mid", crashing)->makeChooser();
        EXPECT_TRUE(play(*chooser, 1));
        EXPECT_TRUE(play(*chooser, 1));
        // The same chooser is used after its failure. Two ids show that the second play met a new
        // process and not the remembered failure of the first.
        EXPECT_EQ(crashing.pids().size(), 2u);
    }
    expectNothingLeft(crashing);
}

TEST(ExtPlayer, EachProcessKeepsItsStandardErrorInALogOfItsOwn) {
    const PidFile pids;
    const std::string log = pids.path.string() + ".err";
    const auto kind = experiment::parseStrategy("ext:log=" + log + ":python3 " + kFake +
                                                " crash-mid " + pids.path.string())
                          .strategy->kind;
    // The count covers the whole test program, so it is read before the first start and the test
    // does not depend on which tests ran earlier. If it is 5 here, the logs end in .6 and .7.
    const std::int64_t before = experiment::playersStarted();
    {
        const auto chooser = kind->makeChooser();
        EXPECT_TRUE(play(*chooser, 1));
        EXPECT_TRUE(play(*chooser, 1));
    }
    for (const std::int64_t k : {before + 1, before + 2}) {
        const std::string file = log + "." + std::to_string(k);
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Equality, not a search: a log shared by both processes would hold the line twice.
        EXPECT_EQ(text, "fake crash-mid starting\n") << file;
        std::filesystem::remove(file);
    }
    expectNothingLeft(pids);
}

TEST(ExtPlayer, TheSpecSetsOptionsTheProgramMustDeclare) {
    const PidFile pids;
    // The spec parses, because which options exist is known only from the program's handshake. The
    // mistake therefore shows as a Start failure when the first decision is asked for.
    const auto unknown = experiment::parseStrategy("ext:set.speed=3:python3 " + kFake + " good " +
                                                   pids.path.string());
    ASSERT_TRUE(unknown.strategy);
    const auto failure = play(*unknown.strategy->kind->makeChooser(), 1);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), FailureKind::Start);
    EXPECT_NE(std::string(failure->what())
                  .find("option 'speed', which the player does not "
                        "declare (it declares depth)"),
              std::string::npos)
        << failure->what();

    // One above the declared range 1..8. This fake gets no id file, so only the check for
    // remaining children in expectNothingLeft covers it.
    const auto outside = experiment::parseStrategy("ext:set.depth=9:python3 " + kFake + " good");
    const auto refused = play(*outside.strategy->kind->makeChooser(), 1);
    ASSERT_TRUE(refused);
    EXPECT_NE(std::string(refused->what()).find("'9' is not a whole number 1..8"),
              std::string::npos)
        << refused->what();

    // A missing program is no parse error either; it is found out when the player is to be
    // started.
    const auto missing = experiment::parseStrategy("ext:./no/such/program");
    const auto notStarted = play(*missing.strategy->kind->makeChooser(), 1);
    ASSERT_TRUE(notStarted);
    EXPECT_EQ(notStarted->kind(), FailureKind::Start);
    EXPECT_NE(std::string(notStarted->what()).find("is not an executable file"), std::string::npos);
    expectNothingLeft(pids);
}

TEST(ExtStrategy, ItsIdentityIsWhatTheProgramDeclares) {
    const PidFile pids;
    const auto kind = fake("good", pids);
    EXPECT_EQ(kind->identity(), kind->text() + " player fake good options depth:int:1..8:1");
    // Asked a second time on purpose: the answer must be the same without another start, which the
    // single id below proves.
    EXPECT_EQ(kind->identity(), kind->text() + " player fake good options depth:int:1..8:1");
    EXPECT_EQ(pids.pids().size(), 1u);  // started once
    const auto missing = experiment::parseStrategy("ext:./no/such/program").strategy->kind;
    // Asking for the identity does not throw when the program cannot start; the reason becomes
    // part of the text.
    EXPECT_NE(missing->identity().find("(does not start: "), std::string::npos);
    expectNothingLeft(pids);
}

TEST(ExtStrategy, TheSpecTextReadsBackAndRefusesWhatItCannotStart) {
    // The command begins at the first part that is not a setting and runs to the end, colons
    // included: "./p --x=1:y" stays whole although it holds both '=' and ':'. An option's value
    // may contain spaces, as "a b" does.
    for (const char* text : {"ext:python3 player.py", "ext:time=200:start=900:./p --x=1:y",
                             "ext:log=err.txt:set.depth=3:set.name=a b:/bin/player"}) {
        const auto parsed = experiment::parseStrategy(text);
        ASSERT_TRUE(parsed.strategy) << text << ": " << parsed.error;
        EXPECT_EQ(experiment::strategyText(*parsed.strategy), text);
    }
    const auto kind = std::dynamic_pointer_cast<const experiment::ExtKind>(
        experiment::parseStrategy("ext:time=200:set.depth=3:./p  --x=1:y").strategy->kind);
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->settings().decisionMs, 200);
    // The command is split at runs of spaces, so the two spaces in the spec leave no empty
    // argument.
    EXPECT_EQ(kind->settings().command, (std::vector<std::string>{"./p", "--x=1:y"}));
    EXPECT_EQ(kind->settings().options,
              (std::vector<std::pair<std::string, std::string>>{{"depth", "3"}}));

    // Each spec breaks one rule. A space is refused in an option's name, though the list above
    // accepts one in a value.
    const std::pair<const char*, const char*> bad[] = {
        {"ext:", "names no command"},
        {"ext:time=200:", "names no command"},
        {"ext:time=0:p", "'time=0' is not a limit of 1..600000 ms"},
        {"ext:start=x:p", "'start=x' is not a limit"},
        {"ext:log=:p", "'log=' names no file"},
        {"ext:set.a b=1:p", "an option name is letters"},
    };
    for (const auto& [text, reason] : bad) {
        const auto parsed = experiment::parseStrategy(text);
        EXPECT_FALSE(parsed.strategy) << text;
        EXPECT_NE(parsed.error.find(reason), std::string::npos) << text << ": " << parsed.error;
    }
}

}  // namespace
