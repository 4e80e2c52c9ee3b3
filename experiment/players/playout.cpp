#include "experiment/players/playout.h"

#include <algorithm>

#include "experiment/core/run_config.h"

namespace experiment {

void copyPosition(const engine::GameState& from, engine::GameState& to) noexcept {
    to.PlayerCount = from.PlayerCount;
    to.FigureCount = from.FigureCount;
    to.TrackLength = from.TrackLength;
    to.PlayerNo = from.PlayerNo;
    to.MoveNo = from.MoveNo;
    to.AllMoves = 0;
    to.GameNo = 1;
    to.Placed = from.Placed;
    to.Shown = false;
    const std::size_t players = static_cast<std::size_t>(from.PlayerCount) + 1;
    std::copy_n(from.Figures.begin(), players, to.Figures.begin());
    std::copy_n(from.StartCount.begin(), players, to.StartCount.begin());
    std::copy_n(from.FinishedCount.begin(), players, to.FinishedCount.begin());
    std::copy_n(from.Result.begin(), players, to.Result.begin());
    std::copy_n(from.ThisRound.begin(), players, to.ThisRound.begin());
    std::copy_n(from.MoveValues.begin(), players, to.MoveValues.begin());
    std::copy_n(from.HomeTags.begin(), players, to.HomeTags.begin());
    std::copy_n(from.TrackTags.begin(), from.TrackLength, to.TrackTags.begin());
}

void Playout::run(const engine::GameState& root, const engine::Game::Choice& choice,
                  std::int32_t move, const engine::TMoveValues& base, MoveChooser* baseChooser,
                  std::uint64_t seed, Horizon horizon, const PositionValue& leaf,
                  engine::PerPlayer<double>& values) {
    copyPosition(root, state_);
    state_.MoveValues[root.PlayerNo] = base;
    dice_.start(seed);
    game_.EndChoice(choice, move);
    std::int64_t lastRound = horizon.maxRounds;
    if (horizon.rounds > 0) lastRound = std::min(lastRound, root.MoveNo + horizon.rounds - 1);
    std::int64_t steps = 1;
    // MoveNo is 0 once the game has ended; a round beyond the last one asked for cuts it.
    const std::int32_t mover = root.PlayerNo;
    while (state_.PlayerNo != 0 && state_.MoveNo <= lastRound) {
        if (baseChooser != nullptr && state_.PlayerNo == mover) {
            const engine::Game::Choice next = game_.BeginChoice();
            if (next.count > 0)
                game_.EndChoice(
                    next,
                    next.count == 1 ? 0 : baseChooser->choose(state_, next, mixSeed(seed, steps)));
        } else {
            game_.TurnStep();
        }
        ++steps;
    }
    steps_ += steps;
    if (state_.PlayerNo == 0) {
        std::copy_n(state_.Result.begin(), state_.PlayerCount + 1, values.begin());
    } else {
        leaf.values(state_, values);
    }
}

}  // namespace experiment
