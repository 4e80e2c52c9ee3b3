// Strategies as the command line writes them.

#include "experiment/players/strategy_text.h"

#include <gtest/gtest.h>

#include "experiment/players/search_player.h"

namespace {

// Each text has to come back character for character, so the list holds only texts in the form the
// writer produces: options in its order and none at its default value.
TEST(StrategyText, ReadsEveryKindAndWritesItBack) {
    for (const char* text :
         {"random", "500,1000,200,800,60,600", "0,0,0,0,0,0", "search:random",
          "search:248,681,553,546,418,571", "search:playouts=64:rounds=0:z=3.5:1,2,3,4,5,6",
          "search:others=real:random"}) {
        const auto parsed = experiment::parseStrategy(text);
        // The assertion leaves the test at once, which keeps the next line from dereferencing an
        // empty strategy.
        ASSERT_TRUE(parsed.strategy) << text << ": " << parsed.error;
        EXPECT_EQ(experiment::strategyText(*parsed.strategy), text);
    }
    EXPECT_EQ(experiment::parseStrategy("1,2,3,4,5,6").strategy->values,
              (engine::TMoveValues{false, 1, 2, 3, 4, 5, 6}));
    // Plain weights give a strategy without a kind; its values are all it carries.
    EXPECT_FALSE(experiment::parseStrategy("1,2,3,4,5,6").strategy->kind);
    // A search plays its base's values wherever the engine plays the seat itself.
    const auto search = experiment::parseStrategy("search:rounds=3:1,2,3,4,5,6").strategy;
    EXPECT_EQ(search->values, (engine::TMoveValues{false, 1, 2, 3, 4, 5, 6}));
    // Casting to a reference throws when the kind is not a SearchKind, so a wrong kind fails the
    // test here.
    const auto& kind = dynamic_cast<const experiment::SearchKind&>(*search->kind);
    EXPECT_EQ(kind.settings().rounds, 3);
    // An option left out of the text is compared with default settings, so the test still holds if
    // the default changes.
    EXPECT_EQ(kind.settings().playouts, experiment::SearchSettings{}.playouts);
    // Options given at their defaults are written back without them.
    EXPECT_EQ(experiment::strategyText(*experiment::parseStrategy("search:z=2.5:random").strategy),
              "search:random");
}

// Each text is paired with a fragment its error must contain, so the rest of the message may be
// reworded. An empty entry, as in "1,2,,4,5,6", is reported as unreadable and not as a wrong
// number of weights.
TEST(StrategyText, RefusesWhatCannotBeRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"1,2,3,4,5", "has 5 weights"},
        {"1,2,3,4,5,6,7", "has 7 weights"},
        {"1,2,3,4,5,1001", "outside 0..1000"},
        {"-1,2,3,4,5,6", "outside 0..1000"},
        {"1,2,,4,5,6", "is not 'random'"},
        {"Random", "is not 'random'"},
        {"1,2,3,4,5,6x", "is not 'random'"},
        {"", "is not 'random'"},
        {"serch:random", "no strategy kind 'serch'"},
        {"search:", "its base: '' is not"},
        {"search:playouts=0:random", "out of range"},
        {"search:playouts=12x:random", "out of range"},
        {"search:z=nan:random", "out of range"},
        {"search:depth=3:random", "no search option 'depth'"},
        {"search:search:random", "cannot build on a search"},
        {"search:rounds=2:1,2,3", "its base: '1,2,3' has 3 weights"},
    };
    for (auto [text, error] : cases) {
        const auto parsed = experiment::parseStrategy(text);
        EXPECT_FALSE(parsed.strategy) << text;
        EXPECT_NE(parsed.error.find(error), std::string::npos) << text << ": " << parsed.error;
    }
}

TEST(StrategyText, EveryKindOfThePlayersRoomIsRegisteredAndInTheHelp) {
    // The room is linked whole, so its kinds are there although nothing here names them.
    const std::string forms = experiment::strategyForms();
    // An unknown kind before the colon makes the parser answer with the names it does know.
    const std::string unknown = experiment::parseStrategy("nosuch:1").error;
    for (const char* name : {"net", "search"}) {
        EXPECT_NE(experiment::findStrategyKind(name), nullptr) << name;
        // The newline, indent and colon demand that the name opens its own line in the help; a
        // mention within another kind's text would not do.
        EXPECT_NE(forms.find(std::string("\n  ") + name + ":"), std::string::npos) << name;
        EXPECT_NE(unknown.find(name), std::string::npos) << unknown;
    }
    EXPECT_NE(unknown.find("known kinds: "), std::string::npos) << unknown;
}

}  // namespace
