/*
 * Turns the answers of a tuning run into checkpoint lines and reads them back. Each evaluation
 * becomes one line of ten numbers, put behind a key built from the configuration; the parser
 * builds the same key again, so answers written under other settings are refused before their
 * numbers are looked at. The numbers are told apart by position alone, so the writer and the
 * parser must change together.
 */
#include "experiment/tune/tune_checkpoint.h"

#include "experiment/players/strategy_text.h"

namespace experiment {

namespace {

std::string weightsText(const Weights& w) { return strategyText(valuesOf(w)); }

std::string answerLine(const Evaluation& e) {
    std::string line = std::to_string(e.halfPoints) + " " + std::to_string(e.gamesCounted) + " " +
                       std::to_string(e.gamesPlayed) + " " + std::to_string(e.group);
    for (std::int32_t w : e.weights) line += " " + std::to_string(w);
    return line;
}

// Starting at from skips lines already written: with 5 answers and from = 3, only the last two are
// turned into lines.
std::vector<std::string> answerLines(const std::vector<Evaluation>& answered, std::size_t from) {
    std::vector<std::string> lines;
    for (std::size_t i = from; i < answered.size(); ++i) lines.push_back(answerLine(answered[i]));
    return lines;
}

}  // namespace

CheckpointKey tuneCheckpointKey(const TuneConfig& c) {
    std::string field;
    // Starts at 1 because strategies[0] is the one tuned and its values play no part.
    for (std::size_t i = 1; i < c.field.strategies.size(); ++i)
        field += (i > 1 ? ";" : "") + strategyText(c.field.strategies[i]);
    CheckpointKey key;
    key.add("method", c.method)
        .addTable(c.field)
        .add("opponents", field)
        .addContentOf(c.field.strategies)
        .add("max-rounds", std::to_string(c.field.maxRounds))
        .add("start", weightsText(c.start))
        .add("lower", weightsText(c.lower))
        .add("upper", weightsText(c.upper))
        .add("budget", std::to_string(c.budget))
        .add("eval-blocks", std::to_string(c.evalBlocks))
        .add("seed", std::to_string(c.seed));
    return key;
}

TuneCheckpoint::TuneCheckpoint(const TuneConfig& config)
    : config_(config), file_(kTuneCheckpoint, tuneCheckpointKey(config)) {}

const std::string& TuneCheckpoint::update(const std::vector<Evaluation>& answered) {
    // held_ counts the answers already in file_, so a second call with the same list appends
    // nothing. Only the length is compared; earlier entries must not have changed.
    if (answered.size() > held_) {
        file_.append(answerLines(answered, held_));
        held_ = answered.size();
    }
    return file_.text();
}

std::string checkpointText(const TuneConfig& config, const std::vector<Evaluation>& answered) {
    GrowingCheckpoint file(kTuneCheckpoint, tuneCheckpointKey(config));
    file.append(answerLines(answered, 0));
    return file.text();
}

ParsedCheckpoint parseCheckpoint(std::string_view bytes, const TuneConfig& config) {
    const CheckpointBody body = readCheckpoint(bytes, kTuneCheckpoint, tuneCheckpointKey(config));
    if (!body.state) return {std::nullopt, body.error};
    const std::vector<std::string>& lines = *body.state;
    if (static_cast<std::int64_t>(lines.size()) > config.maxEvaluations())
        return {std::nullopt, "it is damaged (more evaluations than the budget allows)"};
    std::vector<Evaluation> answered;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto n = checkpointNumbers(lines[i]);
        const auto refused =
            ParsedCheckpoint{std::nullopt, "it is damaged (evaluation " + std::to_string(i + 1) +
                                               " does not add up)"};
        // Four counts and six weights.
        if (!n || n->size() != 10) return refused;
        Evaluation e;
        e.halfPoints = (*n)[0];
        e.gamesCounted = (*n)[1];
        e.gamesPlayed = (*n)[2];
        e.group = (*n)[3];
        for (std::size_t k = 0; k < 6; ++k) {
            // Checked on the wide number before the cast: the bounds are 32-bit, so whatever
            // passes fits.
            if ((*n)[4 + k] < config.lower[k] || (*n)[4 + k] > config.upper[k]) return refused;
            e.weights[k] = static_cast<std::int32_t>((*n)[4 + k]);
        }
        // Points add up as the games counted give them; the seed groups only ever go up.
        if (e.gamesPlayed != config.gamesPerEvaluation() || e.gamesCounted > e.gamesPlayed ||
            e.halfPoints > 2 * e.gamesCounted * (config.field.players - 1) ||
            e.group > config.maxEvaluations() ||
            (!answered.empty() && e.group < answered.back().group))
            return refused;
        answered.push_back(e);
    }
    return {std::move(answered), {}};
}

}  // namespace experiment
