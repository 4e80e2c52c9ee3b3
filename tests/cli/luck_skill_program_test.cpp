// run --luck-skill: per-game columns that add up exactly, the JSON's luck_skill object and
// its table, and the options it cannot go with refused with one line.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;

const std::string kModel = std::string(TESSARIX_SOURCE_DIR) + "/models/four-players.net";

// A field of six decimals as whole micro-points, digit for digit.
std::int64_t micro(const std::string& field) {
    const std::size_t dot = field.find('.');
    const bool negative = field[0] == '-';
    const std::int64_t whole = std::stoll(field.substr(negative, dot - negative));
    const std::int64_t part = std::stoll(field.substr(dot + 1));
    EXPECT_EQ(field.size() - dot - 1, 6u) << field;
    return (negative ? -1 : 1) * (whole * 1'000'000 + part);
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

TEST(LuckSkillProgram, PerGameColumnsAddUpExactlyAndTheJsonHoldsEveryStrategy) {
    TempFolder io;
    const std::string pg = io.file("pg.csv"), json = io.file("run.json");
    const auto r = run(io, {"-n",
                            "3",
                            "--strategy",
                            "net:" + kModel,
                            "--strategy",
                            "random",
                            "--strategy",
                            "248,681,553,546,418,571",
                            "--rotate",
                            "--games",
                            "12",
                            "--seed",
                            "5",
                            "-j",
                            "2",
                            "--luck-skill",
                            "net:" + kModel,
                            "--per-game",
                            pg,
                            "--json",
                            json});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Luck and skill by net:"), std::string::npos) << r.out;
    std::stringstream lines(readBytes(pg));
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> head = split(line);
    ASSERT_EQ(head.size(), 4u + 3 * 2 + 3 * 5);
    EXPECT_EQ(head[10], "start_1");
    EXPECT_EQ(head[24], "remainder_3");
    int games = 0;
    for (; std::getline(lines, line); ++games) {
        const std::vector<std::string> f = split(line);
        ASSERT_EQ(f.size(), head.size()) << line;
        for (int s = 0; s < 3; ++s) {
            const std::int64_t points =
                micro(f[4 + s] + (f[4 + s].find('.') == std::string::npos ? ".000000" : "00000"));
            const std::int64_t start = micro(f[10 + s]), luck = micro(f[13 + s]);
            const std::int64_t skill = micro(f[16 + s]), rest = micro(f[22 + s]);
            EXPECT_EQ(luck + skill + rest, points - start) << line;
        }
        // The model's own moves cost it nothing, wherever it sits.
        for (int s = 0; s < 3; ++s)
            if (f[7 + s] == "1") {
                EXPECT_EQ(micro(f[19 + s]), 0) << line;
            }
    }
    EXPECT_EQ(games, 12);

    const auto doc = nlohmann::json::parse(readBytes(json));
    const auto& ls = doc.at("luck_skill");
    EXPECT_EQ(ls.at("yardstick"), "net:" + kModel);
    EXPECT_EQ(ls.at("blocks"), 4);
    ASSERT_EQ(ls.at("strategies").size(), 3u);
    for (const auto& s : ls.at("strategies")) {
        EXPECT_EQ(s.at("games"), 12);
        const double sum = s.at("share").at("luck").at("estimate").get<double>() +
                           s.at("share").at("skill").at("estimate").get<double>() +
                           s.at("share").at("remainder").at("estimate").get<double>();
        EXPECT_NEAR(sum, 1.0, 1e-9);
    }
    EXPECT_EQ(ls.at("strategies")[0].at("skill_own").at("estimate"), 0.0);
    // The run's own figures are those of a run without it.
    const auto plain = run(io, {"-n", "3", "--strategy", "net:" + kModel, "--strategy", "random",
                                "--strategy", "248,681,553,546,418,571", "--rotate", "--games",
                                "12", "--seed", "5", "--json", io.file("plain.json")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    auto without = nlohmann::json::parse(readBytes(io.file("plain.json")));
    auto with = doc;
    with.erase("luck_skill");
    for (auto* d : {&with, &without}) {
        d->erase("command_line");
        d->erase("timing");
    }
    EXPECT_EQ(with, without);
}

TEST(LuckSkillProgram, TheRecordOfAGameGivesEveryStepsLuckAndSkillWhenAsked) {
    TempFolder io;
    const std::string net = "net:" + kModel;
    std::vector<std::string> args = {"-n",         "3",      "--strategy", net,
                                     "--strategy", "random", "--rotate",   "--games",
                                     "6",          "--seed", "4",          "-q"};
    args.insert(args.end(), {"--record-game", io.file("plain.json")});
    ASSERT_EQ(run(io, args).status, 0);
    args.back() = io.file("measured.json");
    args.insert(args.end(), {"--luck-skill", net});
    const auto r = run(io, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto plain = nlohmann::json::parse(readBytes(io.file("plain.json"))).at("game");
    const auto measured = nlohmann::json::parse(readBytes(io.file("measured.json"))).at("game");
    ASSERT_EQ(plain.at("steps").size(), measured.at("steps").size());
    bool lucky = false;
    for (std::size_t i = 0; i < plain.at("steps").size(); ++i) {
        const auto& a = plain.at("steps")[i];
        const auto& b = measured.at("steps")[i];
        EXPECT_FALSE(a.contains("luck") || a.contains("skill"));
        ASSERT_TRUE(b.contains("luck") && b.contains("skill")) << b;
        auto same = b;
        same.erase("luck");
        same.erase("skill");
        EXPECT_EQ(same, a);
        const std::string mover = measured.at("strategies")[b.at("player").get<int>() - 1];
        if (mover == net) {
            EXPECT_EQ(b.at("skill"), 0.0) << b;
        }
        lucky |= b.at("luck") != 0.0;
    }
    EXPECT_TRUE(lucky);
}

TEST(LuckSkillProgram, RefusesWhatItCannotMeasureWithOneLine) {
    TempFolder io;
    const std::string net = "net:" + kModel;
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--luck-skill", "random"}, "--luck-skill: 'random' is no model; allowed net:FILE"},
        {{"--luck-skill", "net:" + io.file("none.net")}, "--luck-skill: "},
        {{"--luck-skill", net, "--scoring", "win"}, "allowed with placement scoring only"},
        {{"--luck-skill", net, "--checkpoint", io.file("c.ckpt")},
         "allowed without --checkpoint and --resume"},
        {{"--luck-skill", net, "--json", kModel}, ""},
    };
    for (const auto& k : cases) {
        std::vector<std::string> args = {"-n", "2", "--games", "2", "--seed", "1"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const auto r = run(io, args);
        EXPECT_EQ(r.status, 2) << k.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The plan says what the run will do.
    const auto plan = run(io, {"-n", "2", "--luck-skill", net, "--dry-run"});
    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_NE(plan.out.find("taken apart into luck and skill by " + net), std::string::npos)
        << plan.out;
}

}  // namespace
