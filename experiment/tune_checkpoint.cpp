/*
 * Writes a tuning run's answers as plain text and reads them back strictly. The text is a head
 * line, the configuration's name=value lines, the number of evaluations, one line of three numbers
 * for each, and a closing end. The parser walks the same sequence with one running index and
 * refuses at the first line that does not fit.
 */
#include "experiment/tune_checkpoint.h"

#include <charconv>
#include <sstream>

namespace experiment {

namespace {

constexpr std::string_view kHead = "tessarix-batch tune checkpoint 1";

// The "=" is part of the match, so a name that merely begins a longer one does not find the longer
// one's line.
std::string valueOf(const std::string& key, const std::string& name) {
    std::istringstream lines(key);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
    return {};
}

// Takes one number off the front of text, so calls in a row read a line from left to right. False
// when there are no digits, or the number is negative or too large for 64 bits.
bool readNumber(std::string_view& text, std::int64_t& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || value < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

}  // namespace

std::string checkpointText(const TuneConfig& config, const std::vector<Evaluation>& answered) {
    std::string text = std::string(kHead) + "\n" + configKey(config) +
                       "evaluations=" + std::to_string(answered.size()) + "\n";
    for (const Evaluation& e : answered)
        text += std::to_string(e.halfPoints) + " " + std::to_string(e.gamesCounted) + " " +
                std::to_string(e.gamesPlayed) + "\n";
    return text + "end\n";
}

ParsedCheckpoint parseCheckpoint(std::string_view bytes, const TuneConfig& config) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(bytes)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.empty() || lines[0] != kHead) return {std::nullopt, "it is no tuning checkpoint"};

    // The configuration, line by line against the one asked for now.
    const std::string key = configKey(config);
    std::istringstream expected(key);
    std::size_t at = 1;
    for (std::string want; std::getline(expected, want); ++at) {
        const std::string name = want.substr(0, want.find('='));
        if (at >= lines.size() || !lines[at].starts_with(name + "="))
            return {std::nullopt,
                    "it is damaged (no " + name + " at line " + std::to_string(at + 1) + ")"};
        if (lines[at] != want)
            return {std::nullopt, "it was written for another run: " + name + " " +
                                      lines[at].substr(name.size() + 1) + " there, " +
                                      valueOf(key, name) + " here"};
    }

    std::int64_t count = -1;
    std::string_view countText = at < lines.size() ? std::string_view(lines[at]) : "";
    // The comma expression drops the 12 characters of "evaluations=" within the condition, and the
    // last test refuses anything left after the number.
    if (!countText.starts_with("evaluations=") || !(countText.remove_prefix(12), true) ||
        !readNumber(countText, count) || !countText.empty())
        return {std::nullopt,
                "it is damaged (no evaluation count at line " + std::to_string(at + 1) + ")"};
    if (count > config.maxEvaluations())
        return {std::nullopt, "it is damaged (more evaluations than the budget allows)"};
    ++at;
    std::vector<Evaluation> answered;
    for (std::int64_t i = 0; i < count; ++i, ++at) {
        Evaluation e;
        std::string_view text = at < lines.size() ? std::string_view(lines[at]) : "";
        // A line that is not there reads as empty text and fails at its first number. With 2
        // players and 8 games counted, at most 2 * 8 * 1 = 16 half points pass.
        if (!readNumber(text, e.halfPoints) || !readNumber(text, e.gamesCounted) ||
            !readNumber(text, e.gamesPlayed) || !text.empty() ||
            e.gamesPlayed != config.gamesPerEvaluation() || e.gamesCounted > e.gamesPlayed ||
            e.halfPoints > 2 * e.gamesCounted * (config.field.players - 1))
            return {std::nullopt, "it is damaged (line " + std::to_string(at + 1) + ")"};
        answered.push_back(e);
    }
    // The size is compared first, so lines[at] is read only when it exists and is the last line.
    if (at + 1 != lines.size() || lines[at] != "end")
        return {std::nullopt, "it is damaged (it does not end after its evaluations)"};
    return {std::move(answered), {}};
}

}  // namespace experiment
