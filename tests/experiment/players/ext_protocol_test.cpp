// The protocol's readers: what each line a player writes means, awaiting a pong or a
// move, in the handshake and for an option's value.

#include "experiment/players/ext_protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using experiment::AnswerVerdict;
using experiment::FailureKind;
using Kind = AnswerVerdict::Kind;

TEST(ExtProtocol, AnswerLinesAwaitingRequestSevenOfThreeDecisions) {
    // The numbers of moves of the three decisions, so the indexes allowed are 0..1, 0..2 and 0..3.
    // "move 7 1 2 3" takes the highest of each, and "move 7 2 0 0" is illegal by one.
    const std::array<std::int32_t, 3> counts{2, 3, 4};
    // An earlier request's number makes a line stale whatever follows it, so the 9 in "move 6 9"
    // is not held against the player, while number 8, not yet asked, is garbage. A word that reads
    // as a number but does not fit, such as -1, is illegal; one that does not read as a number
    // here, such as "+1" or twenty nines, is garbage.
    const struct {
        std::string line;
        Kind kind;
        FailureKind failure;
        std::vector<std::int32_t> indexes;
    } cases[] = {
        {"move 7 1 2 3", Kind::Answer, {}, {1, 2, 3}},
        {"move 7 0 0 0\r", Kind::Answer, {}, {0, 0, 0}},
        {"move  7  1 0  2 ", Kind::Answer, {}, {1, 0, 2}},
        {"move 6 9", Kind::Stale, {}, {}},
        {"pong 3", Kind::Stale, {}, {}},
        {"info depth 3 score 12", Kind::Info, {}, {}},
        {"move 8 1 2 3", Kind::Failed, FailureKind::Garbage, {}},
        {"pong 7", Kind::Failed, FailureKind::Garbage, {}},
        {"move 7 1 2", Kind::Failed, FailureKind::Illegal, {}},
        {"move 7 1 2 3 0", Kind::Failed, FailureKind::Illegal, {}},
        {"move 7 2 0 0", Kind::Failed, FailureKind::Illegal, {}},
        {"move 7 0 0 -1", Kind::Failed, FailureKind::Illegal, {}},
        {"move 7 0 0 99999999999999999999", Kind::Failed, FailureKind::Garbage, {}},
        {"move 7 0 x 1", Kind::Failed, FailureKind::Garbage, {}},
        {"move 7 +1 0 1", Kind::Failed, FailureKind::Garbage, {}},
        {"move", Kind::Failed, FailureKind::Garbage, {}},
        {"", Kind::Failed, FailureKind::Garbage, {}},
        {"hello there", Kind::Failed, FailureKind::Garbage, {}},
        {"1", Kind::Failed, FailureKind::Garbage, {}},
    };
    for (const auto& c : cases) {
        // Filled with a value no answer can hold, so that an index left unwritten would show in
        // the comparison.
        std::array<std::int32_t, 3> indexes{-5, -5, -5};
        const AnswerVerdict v = experiment::readAnswer(c.line, 7, counts, indexes);
        EXPECT_EQ(v.kind, c.kind) << c.line << ": " << v.error;
        // The other rows leave the failure at its zero value, which says nothing, so it is
        // compared only here.
        if (c.kind == Kind::Failed) {
            EXPECT_EQ(v.failure, c.failure) << c.line << ": " << v.error;
            EXPECT_FALSE(v.error.empty());
        }
        if (c.kind == Kind::Answer) {
            EXPECT_EQ(std::vector<std::int32_t>(indexes.begin(), indexes.end()), c.indexes);
        }
    }
    // Awaiting a pong.
    std::array<std::int32_t, 1> none{};
    // An empty list of counts means that a pong is awaited. A move is then refused even with the
    // right number, and so is a pong with a word after it.
    EXPECT_EQ(experiment::readAnswer("pong 4", 4, {}, none).kind, Kind::Answer);
    EXPECT_EQ(experiment::readAnswer("move 4 1", 4, {}, none).kind, Kind::Failed);
    EXPECT_EQ(experiment::readAnswer("pong 4 x", 4, {}, none).kind, Kind::Failed);
}

TEST(ExtProtocol, TheHandshakeTakesIdOptionsAndReady) {
    // One record gathers all the lines, and the bad lines further down are read into it as well.
    experiment::PlayerInfo info;
    for (const char* line : {"id name furthest behind", "id author A. Writer", "info starting",
                             "option depth int 2 1 8", "option weights text 1,2,3",
                             "option note text", "option temp int -3 -10 10\r", "ready 1"})
        EXPECT_EQ(experiment::readHandshakeLine(line, info), "") << line;
    EXPECT_EQ(info.name, "furthest behind");
    EXPECT_EQ(info.author, "A. Writer");
    ASSERT_EQ(info.options.size(), 4u);
    // The line gives the default first and then the range: "2 1 8" becomes low 1, high 8 and
    // fallback "2", kept as text.
    EXPECT_EQ(info.options[0], (experiment::PlayerOption{"depth", true, 1, 8, "2"}));
    EXPECT_EQ(info.options[1], (experiment::PlayerOption{"weights", false, 0, 0, "1,2,3"}));
    // A text option may be declared without a default, which leaves an empty one.
    EXPECT_EQ(info.options[2].fallback, "");
    EXPECT_EQ(info.options[3].low, -10);
    EXPECT_TRUE(info.ready);

    // Both ends of the range are allowed, so 8 passes and 9 does not. A text option takes any
    // value.
    EXPECT_EQ(experiment::optionValueError(info.options[0], "8"), "");
    EXPECT_NE(experiment::optionValueError(info.options[0], "9"), "");
    EXPECT_NE(experiment::optionValueError(info.options[0], "two"), "");
    EXPECT_EQ(experiment::optionValueError(info.options[1], "any text at all"), "");

    // The second name and the repeated depth are wrong only because the record already holds the
    // first ones; with a fresh PlayerInfo those two rows would not test what they say.
    const struct {
        const char* line;
        const char* reason;
    } bad[] = {
        {"id name", "is not 'id name NAME'"},
        {"id name second", "a second 'id name'"},
        {"option depth int 1 1 8", "declared twice"},
        {"option x int 9 1 8", "MIN <= DEFAULT <= MAX"},
        {"option x int 1 1", "MIN <= DEFAULT <= MAX"},
        {"option x float 1", "int or text"},
        {"option a=b text", "letters, digits"},
        {"ready 2", "speaks protocol version '2'"},
        {"uciok", "does not belong to the handshake"},
    };
    for (const auto& c : bad) {
        const std::string why = experiment::readHandshakeLine(c.line, info);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.line << ": " << why;
    }
    // Being ready is refused as long as no name was given, so the order of the handshake's lines
    // matters.
    experiment::PlayerInfo nameless;
    EXPECT_NE(experiment::readHandshakeLine("ready 1", nameless), "");
}

TEST(ExtProtocol, ARequestIsOneLineOfGroups) {
    experiment::Position p;
    p.players = 2;
    p.figures = 1;
    p.round = 1;
    // The head carries the request's number and how many decisions follow; each append then adds
    // three words, none with a space inside, so the line can be split at spaces. The key is
    // written as sixteen hex digits: 0xab gets fourteen leading zeros, and ~0ull fills the full
    // width.
    std::string line = experiment::decideHead(12, 2);
    experiment::appendDecision(line, 0, 0x00ab, p);
    experiment::appendDecision(line, 3, ~0ull, p);
    EXPECT_EQ(line,
              "decide 12 2 0 00000000000000ab pos1;2;1;1;0;0;s/s; 3 ffffffffffffffff "
              "pos1;2;1;1;0;0;s/s;");
}

}  // namespace
