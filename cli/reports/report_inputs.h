#pragma once
// What the report reads: the JSON files of run, match, tune, tournament and train, a game
// record, the per-game CSV of a run and a learning curve CSV. Each file's kind is told
// from its content, not its name. A file that cannot be read whole as one of them is
// refused with one line naming it and what is wrong (BadInput), before anything is drawn.

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/reports/report_json.h"

namespace cli::report {

struct Estimate {
    double estimate = NAN, low = NAN, high = NAN;
};

struct JsonInput {
    std::string path;
    std::string command;  // run, match, tune, tournament, train; "game" for a game record
    Json doc;
};

struct PerGameInput {
    std::string path;
    std::int32_t players = 0;
    // How many of the games not cut took each number of rounds: a file of any length is
    // read in the memory of its distinct lengths.
    std::map<std::int64_t, std::int64_t> rounds;
    std::int64_t counted = 0;  // the games not cut
    // Games on one seed in a row are one block (a rotated run's games share their dice):
    // the blocks with a game not cut, and the sum and sum of squares of their mean rounds.
    std::int64_t blocks = 0;
    double blockMeans = 0, blockSquares = 0;
    std::int64_t games = 0, cut = 0;
    std::int64_t firstGame = 0, lastGame = 0;
    std::string firstSeed;  // of the first game
};

struct CurveInput {
    std::string path;
    std::vector<std::pair<double, Estimate>> points;  // games trained, points per game
};

struct Inputs {
    std::vector<JsonInput> json;  // in the order given
    std::vector<PerGameInput> perGame;
    std::vector<CurveInput> curves;
};

// Reads every file; throws BadInput "PATH: what is wrong" at the first that fails.
Inputs readInputs(const std::vector<std::string>& paths);

// Fields of a JSON input; a field that is missing or of another type throws BadInput
// naming the file and the field. A null number is NaN.
const Json& member(const JsonInput& in, const Json& object, const char* key);
double numberAt(const JsonInput& in, const Json& object, const char* key);
std::int64_t integerAt(const JsonInput& in, const Json& object, const char* key);
std::string textAt(const JsonInput& in, const Json& object, const char* key);
bool flagAt(const JsonInput& in, const Json& object, const char* key);
Estimate estimateAt(const JsonInput& in, const Json& object, const char* key);
const Json& arrayAt(const JsonInput& in, const Json& object, const char* key);
const Json& objectAt(const JsonInput& in, const Json& object, const char* key);

// The file's name without its folders, for captions.
std::string baseName(const std::string& path);

}  // namespace cli::report
