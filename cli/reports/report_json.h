#pragma once
// The one form of every command's JSON file. A head first, the same for every command:
//
//   {"program": "tessarix-batch", "version": "...", "command": "run", "command_line":
//    [argv...], "partial": false, "config": {...}, "timing": {"seconds": ..., "threads":
//    ..., "processes": ..., ...}, ...then the command's own fields}
//
// and one shape for an estimate with its interval, wherever one is written:
// {"estimate": x, "low": l, "high": h}, each null when it cannot be given (an interval
// from one block). Scripts read every command's file with one reader.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "experiment/stats/statistics.h"

namespace cli {

using Json = nlohmann::ordered_json;

struct JsonHead {
    std::string command;                   // run, match, tune, tournament, train
    std::vector<std::string> commandLine;  // the program's arguments as given, argv[0] first
    std::int32_t threads = 1;              // of each process
    std::int32_t processes = 1;
    bool partial = false;          // stopped before the end
    Json config = Json::object();  // what was asked, after defaults and rounding
    double seconds = 0;            // the command's wall-clock time
    Json timing = Json::object();  // further timing fields of the command, after those above
};

// The whole document: the head, then `fields` (an object) in their order. A field of
// `fields` that the head names already is an error of the caller and throws.
Json jsonDocument(const JsonHead& head, const Json& fields);
// The file's text: two spaces of indent, one line end at the end.
std::string jsonText(const Json& document);

// A number, or null for NaN and the infinities (JSON has neither).
Json jsonNumber(double value);
// {"estimate": x, "low": l, "high": h}.
Json estimateJson(const experiment::Interval& interval);

}  // namespace cli
