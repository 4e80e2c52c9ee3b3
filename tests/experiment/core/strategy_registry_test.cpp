// Strategy kinds registered from their own files: this file registers two, as a kind's
// file does, and finds them by name, in name order, whatever the order of registration.

#include "experiment/core/strategy_registry.h"

#include <gtest/gtest.h>

namespace {

experiment::ParsedStrategy parseEcho(std::string_view rest) {
    if (rest.empty()) return {std::nullopt, "nothing to echo"};
    return {experiment::Strategy{std::string(rest), engine::TMoveValues{}, nullptr}, {}};
}
std::string echoForm() { return "  zz-echo:TEXT\n"; }
std::string otherForm() { return "  aa-other:\n"; }

const bool echoRegistered = experiment::registerStrategyKind({"zz-echo", parseEcho, echoForm});
const bool otherRegistered = experiment::registerStrategyKind({"aa-other", parseEcho, otherForm});

TEST(StrategyRegistry, FindsEveryKindRegisteredFromItsOwnFileByName) {
    ASSERT_TRUE(echoRegistered && otherRegistered);
    const experiment::StrategyKindEntry* echo = experiment::findStrategyKind("zz-echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->parse("hello").strategy->name, "hello");
    EXPECT_EQ(echo->parse("").error, "nothing to echo");
    EXPECT_EQ(experiment::findStrategyKind("zz"), nullptr);
    EXPECT_EQ(experiment::findStrategyKind(""), nullptr);

    // By name, though registered the other way round.
    const auto kinds = experiment::strategyKinds();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].name, "aa-other");
    EXPECT_EQ(kinds[1].name, "zz-echo");
}

TEST(StrategyRegistryDeathTest, ASecondKindOfOneNameEndsTheProgramAtStartUp) {
    EXPECT_DEATH(experiment::registerStrategyKind({"zz-echo", parseEcho, otherForm}),
                 "strategy kind 'zz-echo' registered twice");
    EXPECT_DEATH(experiment::registerStrategyKind({"incomplete", nullptr, otherForm}),
                 "'incomplete' registered twice or incomplete");
}

}  // namespace
