// run --hit-map: the run's JSON gains the hit map, whose counts add up, and nothing else
// of the run changes; the table shows it in short.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

using nlohmann::json;
using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;

const std::vector<std::string> kRun = {"run",
                                       "-n",
                                       "4",
                                       "--strategy",
                                       "500,1000,200,800,60,600",
                                       "--strategy",
                                       "100,50,0,300,0,200",
                                       "--games",
                                       "40",
                                       "--rotate",
                                       "--seed",
                                       "5",
                                       "-q"};

TEST(HitMapProgram, AddsTheMapToTheJsonAndChangesNothingElse) {
    TempFolder io, out;
    const auto with_ = run(io, with(kRun, {"--hit-map", "--json", out.file("with.json")}));
    ASSERT_EQ(with_.status, 0) << with_.err;
    EXPECT_NE(with_.out.find("Hits per game"), std::string::npos) << with_.out;
    const auto without = run(io, with(kRun, {"--json", out.file("without.json")}));
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(without.out.find("Hits per game"), std::string::npos);

    json a = json::parse(readBytes(out.file("with.json")));
    json b = json::parse(readBytes(out.file("without.json")));
    ASSERT_FALSE(b.contains("hit_map"));
    const json map = a["hit_map"];
    for (json* j : {&a, &b}) {
        j->erase("hit_map");
        j->erase("timing");
        j->erase("command_line");
    }
    EXPECT_EQ(a, b);

    ASSERT_EQ(map["track_length"], 60);
    ASSERT_EQ(map["strategies"].size(), 4u);
    EXPECT_EQ(map["strategies"][0]["strategy"], "500,1000,200,800,60,600");
    EXPECT_EQ(map["strategies"][3]["strategy"], "random");
    std::int64_t hits = 0, wasHit = 0;
    for (const json& s : map["strategies"]) {
        ASSERT_EQ(s["hits"].size(), 60u);
        ASSERT_EQ(s["was_hit"].size(), 60u);
        for (const json& k : s["hits"]) hits += k.get<std::int64_t>();
        for (const json& k : s["was_hit"]) wasHit += k.get<std::int64_t>();
    }
    EXPECT_EQ(hits, wasHit);
    EXPECT_GT(hits, 40 * 5);
}

TEST(HitMapProgram, ADryRunSaysWhatItWouldKeepAndWritesNothing) {
    TempFolder io, out;
    const auto r = run(io, with(kRun, {"--hit-map", "--record-game", out.file("g.json"),
                                       "--recorded-game", "7", "--dry-run"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the hits counted per strategy and track field\n"
                         "game 7 recorded step by step in " +
                         out.file("g.json")),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(out.file("g.json")));
}

}  // namespace
