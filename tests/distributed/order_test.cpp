// The order rank 0 broadcasts: every field of a run crosses unchanged (strategies of
// every kind as their spec texts), and words that no order gives are refused with a
// reason instead of being played.

#include "distributed/protocol/order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "experiment/players/strategy_text.h"

namespace {

using distributed::decodeOrder;
using distributed::encodeOrder;
using distributed::Order;
using distributed::OrderKind;
using distributed::OrderWords;

// A spec that does not parse records a failure with the spec and the parser's reason, then hands
// back a default strategy, so the test goes on to its own checks.
experiment::Strategy parsed(const std::string& text) {
    experiment::ParsedStrategy p = experiment::parseStrategy(text);
    EXPECT_TRUE(p.strategy.has_value()) << text << ": " << p.error;
    return p.strategy.value_or(experiment::Strategy{});
}

// The player count is taken from the number of specs, so the two agree in an order built here; a
// test that wants them to disagree has to change the encoded words.
Order playOrder(const std::vector<std::string>& specs) {
    Order o;
    o.kind = OrderKind::kPlay;
    o.config.players = static_cast<std::int32_t>(specs.size());
    for (const std::string& s : specs) {
        o.config.strategies.push_back(parsed(s));
        // The name is set so that the round trip can show it is not carried: the decoded
        // strategies must come back with an empty one.
        o.config.strategies.back().name = "left behind";
    }
    return o;
}

TEST(Order, CarriesEveryFieldOfTheRunAndTheStrategiesAsTheirSpecs) {
    Order rotated = playOrder({"500,1000,200,800,60,600", "random", "100,50,0,300,0,200",
                               "search:playouts=8:rounds=2:100,0,0,300,0,0"});
    rotated.config.rotate = true;
    rotated.config.commonDice = false;
    // Above 2^32 (4,294,967,296), so a block count cut to 32 bits on the way would not compare
    // equal. The bounds of the range below are as large for the same reason.
    rotated.config.blocks = 25'000'000'000;
    rotated.config.seed = 0xfedcba9876543210ull;  // above the int64 range
    rotated.config.maxRounds = 150;
    rotated.config.hitMap = true;
    rotated.first = 24'999'000'000;
    rotated.last = 25'000'000'000;
    rotated.threads = 0;
    rotated.keepGames = true;
    rotated.leastBlocksPerThread = 31;

    Order winOnly = playOrder({"random", "0,0,0,0,0,0"});
    winOnly.config.placement = false;
    winOnly.threads = 32;
    winOnly.keepBlocks = true;

    // 32 is the largest table, as 33 players are refused below. Each spec has 29 characters, so
    // with a newline after each the text needs 32 * 30 = 960 characters.
    Order widest = playOrder(std::vector<std::string>(32, "1000,1000,1000,1000,1000,1000"));

    for (const Order& o : {rotated, winOnly, widest}) {
        const Order d = decodeOrder(encodeOrder(o));
        EXPECT_EQ(d.kind, OrderKind::kPlay);
        EXPECT_EQ(d.first, o.first);
        EXPECT_EQ(d.last, o.last);
        EXPECT_EQ(d.threads, o.threads);
        EXPECT_EQ(d.keepGames, o.keepGames);
        EXPECT_EQ(d.keepBlocks, o.keepBlocks);
        EXPECT_EQ(d.leastBlocksPerThread, o.leastBlocksPerThread);
        const experiment::RunConfig &c = d.config, &e = o.config;
        EXPECT_EQ(c.players, e.players);
        EXPECT_EQ(c.placement, e.placement);
        EXPECT_EQ(c.rotate, e.rotate);
        EXPECT_EQ(c.commonDice, e.commonDice);
        EXPECT_EQ(c.blocks, e.blocks);
        EXPECT_EQ(c.seed, e.seed);
        EXPECT_EQ(c.maxRounds, e.maxRounds);
        EXPECT_EQ(c.hitMap, e.hitMap);
        // This has to stop the test on a mismatch, because the loop indexes both lists by the
        // decoded size.
        ASSERT_EQ(c.strategies.size(), e.strategies.size());
        for (std::size_t i = 0; i < c.strategies.size(); ++i) {
            EXPECT_EQ(experiment::strategyText(c.strategies[i]),
                      experiment::strategyText(e.strategies[i]));
            EXPECT_EQ(c.strategies[i].values, e.strategies[i].values);
            // Only the presence of a kind is compared, since the decoded strategy need not share
            // the object; what the kind holds is covered by the spec texts.
            EXPECT_EQ(c.strategies[i].kind != nullptr, e.strategies[i].kind != nullptr);
            EXPECT_EQ(c.strategies[i].name, "");
        }
    }
}

TEST(Order, ReleaseCarriesItsStatus) {
    // The kind is left at its default, which the check on the decoded order expects to be a
    // release.
    Order release;
    release.status = 143;
    const Order d = decodeOrder(encodeOrder(release));
    EXPECT_EQ(d.kind, OrderKind::kRelease);
    EXPECT_EQ(d.status, 143);
    EXPECT_TRUE(d.config.strategies.empty());
}

TEST(Order, RefusesWordsThatNoOrderGives) {
    const OrderWords good = encodeOrder(playOrder({"random", "random", "random"}));
    // The spec text follows the head words. The pointer leads into the words passed in, so writing
    // through it damages that copy in place.
    const auto textAt = [](OrderWords& w) {
        return reinterpret_cast<char*>(&w[distributed::kOrderHeadWords]);
    };
    struct Case {
        const char* what;
        // The cases capture nothing, so their lambdas convert to this plain function pointer.
        void (*damage)(OrderWords&, char* text);
        const char* error;
    };
    const Case cases[] = {
        {"an unknown kind", [](OrderWords& w, char*) { w[distributed::kKindWord] = 7; },
         "no such kind"},
        {"one player", [](OrderWords& w, char*) { w[distributed::kPlayersWord] = 1; },
         "no such players"},
        {"33 players", [](OrderWords& w, char*) { w[distributed::kPlayersWord] = 33; },
         "no such players"},
        {"chunks of no blocks", [](OrderWords& w, char*) { w[distributed::kLeastBlocksWord] = 0; },
         "chunks of no blocks"},
        {"a spec cut off",
         [](OrderWords& w, char* text) {
             // Clearing first removes the third spec: the shorter text alone would end at offset
             // 14 and leave the rest of the old one behind it.
             std::memset(text, 0, distributed::kOrderTextWords * sizeof w[0]);
             std::strcpy(text, "random\nrandom\n");
         },
         "a strategy is missing"},
        {"text without an end",
         [](OrderWords& w, char* text) {
             // Neither a newline nor a zero byte is left, so the reader must stop at the end of
             // the text words.
             std::memset(text, 'x', distributed::kOrderTextWords * sizeof w[0]);
         },
         "a strategy is missing"},
        {"a spec no kind reads",
         [](OrderWords&, char* text) { std::strcpy(text, "random\nrandom\nnosuchkind:1\n"); },
         "cannot be read"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding the next.
        OrderWords w = good;
        c.damage(w, textAt(w));
        try {
            decodeOrder(w);
            ADD_FAILURE() << c.what << ": read";
        } catch (const std::runtime_error& e) {
            // The reason is compared too, so a refusal by some other check does not pass.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// A kind whose spec is as long as a long file name.
class LongSpecKind final : public experiment::StrategyKind {
public:
    std::string text() const override { return "long:" + std::string(600, 'a'); }
    // No game is played with this kind; the test needs only its text.
    std::unique_ptr<experiment::MoveChooser> makeChooser() const override { return nullptr; }
};

TEST(Order, RefusesSpecsTooLongForTheOrderBeforeSendingIt) {
    Order o = playOrder(std::vector<std::string>(32, "random"));
    // Shows that 32 players with short specs fit, so the refusal below comes from the length: 32
    // texts of 605 characters are 19,360.
    EXPECT_NO_THROW(encodeOrder(o));
    for (experiment::Strategy& s : o.config.strategies) s.kind = std::make_shared<LongSpecKind>();
    EXPECT_THROW(encodeOrder(o), std::runtime_error);
}

}  // namespace
