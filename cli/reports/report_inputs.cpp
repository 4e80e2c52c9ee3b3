/*
 * Sorts given files into typed inputs by their content. readInputs takes the paths in order, and
 * readInput looks at the first byte that is not white space: a brace or bracket sends the whole
 * text to jsonInput, anything else is taken as a CSV head line that picks perGameInput or
 * curveInput. The readers throw through refuse on the first fault, so a caller gets either
 * complete inputs or an exception. The field accessors at the end serve jsonInput as well as later
 * users of a JsonInput, whose path they put into their messages.
 */
#include "cli/reports/report_inputs.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

#include "cli/context/option_values.h"
#include "cli/context/output_files.h"

namespace cli::report {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
    throw BadInput(path + ": " + what);
}

const char* const kKinds =
    "the report reads the JSON of run, match, tune, tournament and train, a game record, "
    "a run's --per-game file and a learning curve (--curve)";

// "game" is not in this list because no file names it as its command: jsonInput sets it itself,
// after this check, for a run that holds a game.
bool knownCommand(const std::string& c) {
    return c == "run" || c == "match" || c == "tune" || c == "tournament" || c == "train";
}

// What comes back has a known command, a true/false "partial" and an object "config", so later
// code need not test for these again.
JsonInput jsonInput(const std::string& path, const std::string& text) {
    JsonInput in;
    in.path = path;
    try {
        in.doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and reports the end of input as size + 1. A 10-byte text
        // cut inside an object gives byte 11, which is told as an early end rather than as a
        // position.
        refuse(path, "damaged JSON (" +
                         std::string(e.byte >= text.size() ? "it ends too early"
                                                           : "at byte " + std::to_string(e.byte)) +
                         ")");
    }
    // The order of the tests matters: contains() is false for a list, and [] on this non-const
    // document would add a missing key as null instead of failing.
    if (!in.doc.is_object() || !in.doc.contains("program") || in.doc["program"] != "tessarix-batch")
        refuse(path,
               "a JSON file that tessarix-batch did not write (no \"program\": "
               "\"tessarix-batch\"); " +
                   std::string(kKinds));
    in.command = textAt(in, in.doc, "command");
    if (!knownCommand(in.command))
        refuse(path, "a JSON file of the command '" + in.command + "', which " + kKinds);
    // A game record has the head of the run that played it, and the game.
    if (in.command == "run" && in.doc.contains("game")) in.command = "game";
    if (!in.doc.contains("partial") || !in.doc["partial"].is_boolean())
        refuse(path, "\"partial\" is missing or not true/false");
    // Called for its check alone: it throws when "config" is missing or no object, and the result
    // is dropped.
    objectAt(in, in.doc, "config");
    return in;
}

// The fields of one CSV line (quotes as the program writes them); false when a quote is
// left open. A quoted field is given as its text between the quotes, its doubled quotes
// left doubled: the report reads numbers only from unquoted fields.
bool splitCsv(std::string_view line, std::vector<std::string_view>& fields) {
    // The fields are views into the caller's line, so they hold only until that string is changed
    // or read into again.
    fields.clear();
    std::size_t at = 0;
    while (true) {
        if (at < line.size() && line[at] == '"') {
            std::size_t i = at + 1;
            for (;; ++i) {
                if (i >= line.size()) return false;
                if (line[i] == '"') {
                    // A doubled quote is stepped over as a pair and does not close the field. In
                    // "a""b",5 the quotes at 2 and 3 are skipped, the one at 5 closes, and the
                    // field is the four characters a""b.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            fields.push_back(line.substr(at + 1, i - at - 1));
            at = i + 1;
        } else {
            const std::size_t end = std::min(line.find(',', at), line.size());
            fields.push_back(line.substr(at, end - at));
            at = end;
        }
        // A comma at the very end does not return here but goes round once more and adds an empty
        // last field, so "a,b," has three fields.
        if (at >= line.size()) return true;
        // Text straight after a closing quote, as in "a"b, makes the line malformed.
        if (line[at] != ',') return false;
        ++at;
    }
}

// The whole field has to be the number: "12x", " 12", "+12", an empty field and a value beyond 64
// bits are all turned down. After "12x" value holds 12 all the same, so it must not be used on
// false.
bool wholeNumber(std::string_view s, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc{} && end == s.data() + s.size();
}

bool realNumber(std::string_view s, double& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc{} && end == s.data() + s.size();
}

// The lines of a CSV file after its head, read one at a time, each checked to end with a
// line end.
struct Lines {
    std::istream& in;
    std::int64_t number = 1;  // of the line last given; the head is line 1
};

// False means nothing more could be read, be it the end or a read error; readInput tells the two
// apart afterwards.
bool nextLine(const std::string& path, Lines& lines, std::string& line) {
    if (!std::getline(lines.in, line)) return false;
    ++lines.number;
    // getline sets eof here only when it ran out of bytes before a line end. A file that ends
    // properly fails in the next getline instead, with no text, and returns false above.
    if (lines.in.eof())
        refuse(path, "line " + std::to_string(lines.number) +
                         " is cut short (no line end): the file was cut, or its run is still "
                         "writing it");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string lineRef(const Lines& lines) { return "line " + std::to_string(lines.number); }

// Expects a head that starts with game, seed, rounds and cut. For three players, points_1 to
// points_3 stand at 4 to 6 and strategy_1 to strategy_3 at 7 to 9; further columns are allowed and
// not read. Rows are folded into totals as they pass, none is kept.
PerGameInput perGameInput(const std::string& path, std::istream& file,
                          const std::vector<std::string_view>& head) {
    PerGameInput in;
    in.path = path;
    std::int32_t n = 0;
    while (4 + static_cast<std::size_t>(n) < head.size() &&
           head[4 + n] == "points_" + std::to_string(n + 1))
        ++n;
    for (std::int32_t i = 0; i < n; ++i)
        if (4 + n + static_cast<std::size_t>(i) >= head.size() ||
            head[4 + n + i] != "strategy_" + std::to_string(i + 1))
            refuse(path, "a per-game head without strategy_" + std::to_string(i + 1) +
                             " after the points");
    if (n < 2) refuse(path, "a per-game head with fewer than two players' points");
    in.players = n;
    Lines lines{file};
    std::string line, seed;
    std::vector<std::string_view> fields;
    std::int64_t blockRounds = 0, blockGames = 0;
    // Folds the finished block into the sums: counted games of 40 and 50 rounds have the mean 45
    // and add 45 and 2025. A block whose games were all cut adds nothing, which also avoids a
    // division by zero.
    const auto closeBlock = [&] {
        if (blockGames == 0) return;
        const double mean = static_cast<double>(blockRounds) / static_cast<double>(blockGames);
        ++in.blocks;
        in.blockMeans += mean;
        in.blockSquares += mean * mean;
        blockRounds = blockGames = 0;
    };
    while (nextLine(path, lines, line)) {
        if (line.empty()) continue;
        // The field count is settled before any field is used, so the fixed indexes below stay
        // within the line.
        if (!splitCsv(line, fields) || fields.size() != head.size())
            refuse(path, lineRef(lines) + " has " + std::to_string(fields.size()) +
                             " fields where the head names " + std::to_string(head.size()) +
                             " (cut short or damaged)");
        std::int64_t game = 0, rounds = 0;
        if (!wholeNumber(fields[0], game) || !wholeNumber(fields[2], rounds) || rounds < 0)
            refuse(path, lineRef(lines) + ": the game number or its rounds are no whole numbers");
        const bool cut = fields[3] == "true";
        if (!cut && fields[3] != "false")
            refuse(path, lineRef(lines) + ": 'cut' is '" + std::string(fields[3]) +
                             "', not true or false");
        // The points are checked as numbers but not stored, and a cut game's points are not looked
        // at.
        if (!cut)
            for (std::int32_t i = 0; i < n; ++i) {
                double points = 0;
                if (!realNumber(fields[4 + i], points))
                    refuse(path,
                           lineRef(lines) + ": points_" + std::to_string(i + 1) + " is no number");
            }
        if (in.games == 0) in.firstGame = game, in.firstSeed = std::string(fields[1]);
        in.lastGame = game;
        ++in.games;
        // A change of seed ends the block before this game's rounds are added. Seeds 7, 7, 8, 7
        // make three blocks, since only neighbours are compared. A cut game with a new seed ends
        // the block too, so this stands before the cut test. The seed is copied because the fields
        // die with the next line.
        if (fields[1] != seed) {
            closeBlock();
            seed = std::string(fields[1]);
        }
        if (cut) {
            ++in.cut;
            continue;
        }
        ++in.rounds[rounds];
        ++in.counted;
        blockRounds += rounds;
        ++blockGames;
    }
    // No change of seed follows the last game, so its block is closed here.
    closeBlock();
    if (in.games == 0) refuse(path, "a per-game file without a single game");
    return in;
}

// readInput has matched the head exactly, hence the fixed four fields. The games and the estimate
// must be numbers, while one unreadable bound turns both bounds into NaN.
CurveInput curveInput(const std::string& path, std::istream& file) {
    CurveInput in;
    in.path = path;
    Lines lines{file};
    std::string line;
    std::vector<std::string_view> fields;
    while (nextLine(path, lines, line)) {
        if (line.empty()) continue;
        if (!splitCsv(line, fields) || fields.size() != 4)
            refuse(path, lineRef(lines) + " has " + std::to_string(fields.size()) +
                             " fields where the head names 4 (cut short or damaged)");
        double games = 0;
        Estimate e;
        if (!realNumber(fields[0], games) || !realNumber(fields[1], e.estimate))
            refuse(path, lineRef(lines) + ": the games or points per game are no numbers");
        // An interval that cannot be given is an empty field.
        if (!realNumber(fields[2], e.low) || !realNumber(fields[3], e.high)) e.low = e.high = NAN;
        in.points.emplace_back(games, e);
    }
    if (in.points.empty()) refuse(path, "a learning curve without a single point");
    return in;
}

// One file: JSON read whole (the commands' JSON files are small), a CSV file line by line.
Inputs readInput(const std::string& path) {
    Inputs inputs;
    std::ifstream file(path, std::ios::binary);
    if (!file) refuse(path, "cannot be read");
    char first = 0;
    while (file.get(first) && std::isspace(static_cast<unsigned char>(first))) {
    }
    if (!file) refuse(path, "an empty file; " + std::string(kKinds));
    // A list is no valid report input either, but sending it to jsonInput gets it a message about
    // JSON instead of one about CSV heads.
    if (first == '{' || first == '[') {
        std::ostringstream bytes;
        // The first byte is already taken from the stream and has to be put back in front. White
        // space before it is gone, so byte positions in parse errors count from here.
        bytes << first << file.rdbuf();
        if (file.bad()) refuse(path, "cannot be read");
        inputs.json.push_back(jsonInput(path, std::move(bytes).str()));
        return inputs;
    }
    std::string headLine(1, first), rest;
    std::getline(file, rest);
    if (file.eof()) refuse(path, "no line end after its first line: " + std::string(kKinds));
    headLine += rest;
    if (headLine.ends_with('\r')) headLine.pop_back();
    // These views point into headLine, which must stay unchanged from here until perGameInput has
    // returned.
    std::vector<std::string_view> head;
    if (!splitCsv(headLine, head) || head.size() < 2)
        refuse(path, "of no kind the report knows; " + std::string(kKinds));
    if (head.size() > 4 && head[0] == "game" && head[1] == "seed" && head[2] == "rounds" &&
        head[3] == "cut") {
        inputs.perGame.push_back(perGameInput(path, file, head));
    } else if (headLine == "games,points_per_game,points_per_game_low,points_per_game_high") {
        inputs.curves.push_back(curveInput(path, file));
    } else if (head[0] == "iteration") {
        // This kind and the next are recognised just to name the file to give instead; "rank"
        // opens the head that standingsCsv writes.
        refuse(path, "a tune trace, which the report does not draw: give the tune's --json file");
    } else if (head[0] == "kind" || head[0] == "rank") {
        refuse(path,
               "a summary CSV, which the report does not draw: give the command's --json file");
    } else {
        refuse(path, "of no kind the report knows; " + std::string(kKinds));
    }
    // A read error ends the line loops just as the end of the file does, so it has to be asked for
    // once they are done.
    if (file.bad()) refuse(path, "cannot be read");
    return inputs;
}

}  // namespace

Inputs readInputs(const std::vector<std::string>& paths) {
    Inputs all;
    for (const std::string& path : paths) {
        if (const std::string reason = unreadableReason(path); !reason.empty())
            refuse(path, "cannot be read: " + reason);
        // Yields one input in one of the three lists or throws. The order of the paths is kept
        // within a list, not between lists.
        Inputs one = readInput(path);
        for (auto& j : one.json) all.json.push_back(std::move(j));
        for (auto& p : one.perGame) all.perGame.push_back(std::move(p));
        for (auto& c : one.curves) all.curves.push_back(std::move(c));
    }
    return all;
}

// The reference points into object and lives no longer than it. The test comes first because [] on
// a const object has no defined result for a missing key.
const Json& member(const JsonInput& in, const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key))
        refuse(in.path, "\"" + std::string(key) + "\" is missing (a " + in.command +
                            " file of another version, or damaged)");
    return object[key];
}

// Null is what jsonNumber writes for NaN and the infinities, so it is read back as NaN; whole
// numbers are accepted and converted.
double numberAt(const JsonInput& in, const Json& object, const char* key) {
    const Json& v = member(in, object, key);
    if (v.is_null()) return NAN;
    if (!v.is_number()) refuse(in.path, "\"" + std::string(key) + "\" is no number");
    return v.get<double>();
}

// A number written with a fraction, even 3.0, is refused, and so is null.
std::int64_t integerAt(const JsonInput& in, const Json& object, const char* key) {
    const Json& v = member(in, object, key);
    if (!v.is_number_integer()) refuse(in.path, "\"" + std::string(key) + "\" is no whole number");
    return v.get<std::int64_t>();
}

std::string textAt(const JsonInput& in, const Json& object, const char* key) {
    const Json& v = member(in, object, key);
    if (!v.is_string()) refuse(in.path, "\"" + std::string(key) + "\" is no text");
    return v.get<std::string>();
}

bool flagAt(const JsonInput& in, const Json& object, const char* key) {
    const Json& v = member(in, object, key);
    if (!v.is_boolean()) refuse(in.path, "\"" + std::string(key) + "\" is not true/false");
    return v.get<bool>();
}

// Reads the shape that estimateJson writes; the three keys must be there, though their values may
// be null.
Estimate estimateAt(const JsonInput& in, const Json& object, const char* key) {
    const Json& v = objectAt(in, object, key);
    return {numberAt(in, v, "estimate"), numberAt(in, v, "low"), numberAt(in, v, "high")};
}

const Json& arrayAt(const JsonInput& in, const Json& object, const char* key) {
    const Json& v = member(in, object, key);
    if (!v.is_array()) refuse(in.path, "\"" + std::string(key) + "\" is no list");
    return v;
}

const Json& objectAt(const JsonInput& in, const Json& object, const char* key) {
    const Json& v = member(in, object, key);
    if (!v.is_object()) refuse(in.path, "\"" + std::string(key) + "\" is no object");
    return v;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace cli::report
