#include "experiment/tune/tune_checkpoint.h"

#include "experiment/core/checkpoint_format.h"

namespace experiment {

namespace {

// Version 2 keeps the question of every answer; a version 1 checkpoint holds answers
// alone and is refused as no checkpoint of this kind.
constexpr std::string_view kHead = "tessarix-batch tune checkpoint 2";

}  // namespace

std::string checkpointText(const TuneConfig& config, const std::vector<Evaluation>& answered) {
    std::vector<std::string> lines{"evaluations=" + std::to_string(answered.size())};
    for (const Evaluation& e : answered) {
        std::string line = std::to_string(e.halfPoints) + " " + std::to_string(e.gamesCounted) +
                           " " + std::to_string(e.gamesPlayed) + " " + std::to_string(e.group);
        for (std::int32_t w : e.weights) line += " " + std::to_string(w);
        lines.push_back(line);
    }
    return checkpointFile(kHead, configKey(config), lines);
}

ParsedCheckpoint parseCheckpoint(std::string_view bytes, const TuneConfig& config) {
    const CheckpointBody body =
        parseCheckpointFile(bytes, kHead, configKey(config), "tuning checkpoint");
    if (!body.state) return {std::nullopt, body.error};
    const std::vector<std::string>& lines = *body.state;
    const auto countText = lines.empty() ? std::nullopt : checkpointValue(lines[0], "evaluations");
    const auto count = countText ? checkpointNumbers(*countText) : std::nullopt;
    if (!count || count->size() != 1) return {std::nullopt, "it is damaged (no evaluation count)"};
    if ((*count)[0] > config.maxEvaluations())
        return {std::nullopt, "it is damaged (more evaluations than the budget allows)"};
    if (static_cast<std::int64_t>(lines.size()) != (*count)[0] + 1)
        return {std::nullopt, "it is damaged (not as many evaluations as it says)"};
    std::vector<Evaluation> answered;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto n = checkpointNumbers(lines[i]);
        const auto refused =
            ParsedCheckpoint{std::nullopt, "it is damaged (evaluation " + std::to_string(i) + ")"};
        if (!n || n->size() != 10) return refused;
        Evaluation e;
        e.halfPoints = (*n)[0];
        e.gamesCounted = (*n)[1];
        e.gamesPlayed = (*n)[2];
        e.group = (*n)[3];
        for (std::size_t k = 0; k < 6; ++k) {
            if ((*n)[4 + k] < config.lower[k] || (*n)[4 + k] > config.upper[k]) return refused;
            e.weights[k] = static_cast<std::int32_t>((*n)[4 + k]);
        }
        if (e.gamesPlayed != config.gamesPerEvaluation() || e.gamesCounted > e.gamesPlayed ||
            e.halfPoints > 2 * e.gamesCounted * (config.field.players - 1) ||
            e.group > config.maxEvaluations())
            return refused;
        answered.push_back(e);
    }
    return {std::move(answered), {}};
}

}  // namespace experiment
