// Every command's JSON file opens with one head (program, version, command, command line,
// partial, config, timing) and writes every estimate with its interval in one shape, so
// that one reader takes them all.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

using nlohmann::ordered_json;
using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;
using testing_support::with;

// Every object of `j` with an interval (a "low" or a "high") holds exactly estimate, low and
// high, each a number or null; returns how many there were.
int checkEstimates(const ordered_json& j, const std::string& where) {
    int found = 0;
    if (j.is_object() && (j.contains("low") || j.contains("high"))) {
        EXPECT_EQ(j.size(), 3u) << where << ": " << j.dump();
        for (const char* key : {"estimate", "low", "high"})
            EXPECT_TRUE(j.contains(key) && (j[key].is_number() || j[key].is_null()))
                << where << ": " << j.dump();
        ++found;
    }
    if (j.is_structured())
        for (const auto& [key, value] : j.items())
            found += checkEstimates(value, where + "." + key);
    return found;
}

// No interval anywhere in the older shapes.
void checkNoOldShapes(const ordered_json& j, const std::string& where) {
    if (j.is_object())
        for (const auto& [key, value] : j.items()) {
            EXPECT_EQ(key.find("ci95"), std::string::npos) << where << "." << key;
            EXPECT_EQ(key.find("wilson95"), std::string::npos) << where << "." << key;
            checkNoOldShapes(value, where + "." + key);
        }
    else if (j.is_array())
        for (const auto& value : j) checkNoOldShapes(value, where);
}

TEST(JsonHead, EveryCommandWritesOneHeadAndOneEstimateShape) {
    struct Case {
        std::string command;
        std::vector<std::string> args;
        std::vector<std::string> fields;  // some of the command's own, after the head
    };
    const std::string good = "500,1000,200,800,60,600";
    const std::vector<Case> cases = {
        {"run",
         {"-n", "3", "--strategy", good, "--games", "30", "--rotate", "--seed", "1"},
         {"games_played", "strategies", "seats", "pairwise"}},
        {"match",
         {"match", "-n", "2", "--candidate", good, "--baseline", "random", "--games", "40",
          "--seed", "1"},
         {"games_each", "candidate", "baseline", "difference"}},
        {"tune",
         {"tune", "-n", "2", "--budget", "400", "--eval-games", "20", "--validate", "40", "--seed",
          "1"},
         {"evaluations", "trace", "validation"}},
        {"train",
         {"train", "-n", "2", "--games", "32", "--batch", "16", "--hidden", "4", "--curve-every",
          "16", "--curve-games", "20", "--seed", "3", "--model", "MODEL"},
         {"model", "model_written", "games_done", "curve"}},
    };
    for (const Case& c : cases) {
        TempFolder io, out;
        const std::string path = out.file("r.json");
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "MODEL") a = out.file("m.net");
        const auto r = run(io, with(args, {"-q", "-j", "2", "--json", path}));
        ASSERT_EQ(r.status, 0) << c.command << ": " << r.err;
        const ordered_json j = ordered_json::parse(readBytes(path));
        std::vector<std::string> keys;
        for (const auto& [key, value] : j.items()) keys.push_back(key);
        const std::vector<std::string> head = {"program", "version", "command", "command_line",
                                               "partial", "config",  "timing"};
        ASSERT_GE(keys.size(), head.size()) << c.command;
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7), head) << c.command;
        EXPECT_EQ(j["program"], "tessarix-batch");
        EXPECT_EQ(j["command"], c.command);
        EXPECT_EQ(j["partial"], false);
        // The command line as given, one argument an element.
        std::vector<std::string> given = {TESSARIX_BATCH_PROGRAM};
        for (const std::string& a : with(args, {"-q", "-j", "2", "--json", path}))
            given.push_back(a);
        EXPECT_EQ(j["command_line"].get<std::vector<std::string>>(), given) << c.command;
        EXPECT_TRUE(j["timing"]["seconds"].is_number()) << c.command;
        EXPECT_EQ(j["timing"]["threads"], 2) << c.command;
        EXPECT_EQ(j["timing"]["processes"], 1) << c.command;
        for (const std::string& field : c.fields)
            EXPECT_TRUE(j.contains(field)) << c.command << " has no " << field;
        EXPECT_GE(checkEstimates(j, c.command), 3) << c.command;
        checkNoOldShapes(j, c.command);
    }
}

}  // namespace
