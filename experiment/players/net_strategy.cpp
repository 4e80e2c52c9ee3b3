/*
 * Plays and values positions with a value network read from a model file. Parsing a spec loads the
 * model into a NetKind, which shares that one constant model with its choosers and its position
 * value. A choice runs through bestByValue, which turns each legal move into a progress, builds
 * features from it and keeps the highest value. NetValue instead scores one position for every
 * player, in points.
 */
#include "experiment/players/net_strategy.h"

#include <cstdio>

#include "experiment/core/strategy_registry.h"

namespace experiment {

namespace {

// Keeps no state between choices and ignores both the key and the stop flag, so a move depends on
// the model, the position and the choice alone.
class NetChooser final : public MoveChooser {
public:
    explicit NetChooser(std::shared_ptr<const ValueModel> model) : model_(std::move(model)) {}
    std::int32_t choose(const engine::GameState& state, const engine::Game::Choice& choice,
                        std::uint64_t, const std::atomic<bool>*) override {
        return bestByValue(model_->network, state, choice);
    }

private:
    std::shared_ptr<const ValueModel> model_;
};

// Every player's expected points: a finished player's Result, the others the model's
// share of the N - 1 points a game gives. The player to move is valued as one who
// throws again, as it was after its own moves in training.
class NetValue final : public PositionValue {
public:
    explicit NetValue(std::shared_ptr<const ValueModel> model) : model_(std::move(model)) {}
    void values(const engine::GameState& state, engine::PerPlayer<double>& values) const override {
        NetPosition pos = netPosition(state);
        Features x;
        for (int p = 1; p <= state.PlayerCount; ++p) {
            if (state.Result[p] > 0) {
                values[p] = state.Result[p];
                continue;
            }
            // Set anew for each player, because one pos serves the whole loop.
            pos.again = p == state.PlayerNo;
            positionFeatures(pos, p, x);
            // Scales the share to points: with four players a share of 0.5 becomes 0.5 * 3 = 1.5,
            // on the same scale as a Result.
            values[p] = model_->network.value(x) * (state.PlayerCount - 1);
        }
    }

private:
    std::shared_ptr<const ValueModel> model_;
};

}  // namespace

// Track indexes count from player 1's section, so p's offset is taken off and a negative rest
// wraps round the track. For player 2, index kSectionLength gives 1 and index 0 gives length -
// kSectionLength + 1. Home fields carry on after the track, home index 0 giving length + 1.
int targetProgress(const engine::GameState& state, int p, const engine::Game::Move& move) {
    const int length = state.TrackLength;
    if (move.target.home) return length + move.target.index + 1;
    int d = move.target.index - engine::kSectionLength * (p - 1);
    if (d < 0) d += length;
    return d + 1;
}

// With no moves, or no value above -1, this returns 0 and leaves `chosen` unwritten.
std::int32_t bestByValue(const ValueNetwork& network, const engine::GameState& state,
                         const engine::Game::Choice& choice, float* values, Features* chosen) {
    const int p = state.PlayerNo;
    const NetPosition before = netPosition(state);
    const CandidateFeatures candidates(before, p, choice.die == 6);
    std::int32_t best = 0;
    float bestValue = -1.0f;
    Features x;
    for (std::int32_t i = 0; i < choice.count; ++i) {
        const engine::Game::Move& m = choice.moves[i];
        candidates.features(m.figure, targetProgress(state, p, m), x);
        const float v = network.value(x);
        if (values != nullptr) values[i] = v;
        // The strict comparison keeps the first of equal values: 0.4, 0.6, 0.6 returns index 1.
        if (v > bestValue) {
            bestValue = v;
            best = i;
            if (chosen != nullptr) *chosen = x;
        }
    }
    return best;
}

// The model must not be null, since its bytes are read here for the checksum. The parameter is
// copied, not moved, because later initializers still use it.
NetKind::NetKind(std::string path, std::shared_ptr<const ValueModel> model)
    : path_(std::move(path)),
      model_(model),
      value_(std::make_shared<NetValue>(model)),
      checksum_(contentChecksum(modelBytes(*model))) {}

std::string NetKind::identity() const {
    // Sixteen zero-padded hex digits and the terminator take 17 of the 24 bytes.
    char checksum[24];
    std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(checksum_));
    return text() + " model " + checksum;
}

std::unique_ptr<MoveChooser> NetKind::makeChooser() const {
    return std::make_unique<NetChooser>(model_);
}

namespace {

// What follows "net:" in a spec: the model file, read now and refused with its reason.
ParsedStrategy parseNetStrategy(std::string_view rest) {
    if (rest.empty()) return {std::nullopt, "'net:' names no model file; e.g. net:model.net"};
    const std::string path(rest);
    ParsedModel parsed = readModelFile(path);
    if (!parsed.model) return {std::nullopt, "net: " + parsed.error};
    auto model = std::make_shared<const ValueModel>(*std::move(parsed.model));
    return {Strategy{{}, engine::TMoveValues{}, std::make_shared<NetKind>(path, model)}, {}};
}

std::string netStrategyForm() {
    return "  net:FILE             the learned player: the model FILE that train writes\n"
           "                       values the position after each legal move; it plays\n"
           "                       the best for itself (e.g. net:models/four-players.net)\n";
}

// The initializer does the work: it registers the prefix during static initialization.
const bool registered = registerStrategyKind({"net", parseNetStrategy, netStrategyForm});

}  // namespace

}  // namespace experiment
