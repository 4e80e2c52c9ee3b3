#include "experiment/players/playout.h"

#include <algorithm>

#include "experiment/core/run_config.h"

namespace experiment {

void Playout::run(const engine::GameState& root, const engine::Game::Choice& choice,
                  std::int32_t move, const engine::TMoveValues& base, bool othersAsBase,
                  MoveChooser* baseChooser, std::uint64_t seed, Horizon horizon,
                  const PositionValue& leaf, engine::PerPlayer<double>& values,
                  const std::atomic<bool>* stop) {
    std::int64_t lastRound = horizon.maxRounds;
    if (horizon.rounds > 0) lastRound = std::min(lastRound, root.MoveNo + horizon.rounds - 1);
    board_.continueFrom(root, choice, move, seed, lastRound);
    engine::GameState& state = board_.state();
    const std::int32_t mover = root.PlayerNo;
    state.MoveValues[mover] = base;
    if (othersAsBase)
        for (std::int32_t p = 1; p <= state.PlayerCount; ++p) state.MoveValues[p] = base;
    // A decision's key is its step's number: the first move is step 0.
    const Board::Seats deciders = baseChooser != nullptr ? Board::seat(mover) : 0;
    while (board_.advance(deciders, 2, stop) == Board::Event::Decision) {
        const Board::Decision& d = board_.decision();
        board_.decide(baseChooser->choose(state, d.choice, mixSeed(seed, d.step), stop));
    }
    steps_ += board_.steps();
    if (state.PlayerNo == 0) {
        std::copy_n(state.Result.begin(), state.PlayerCount + 1, values.begin());
    } else {
        leaf.values(state, values);
    }
}

}  // namespace experiment
