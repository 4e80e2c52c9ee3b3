#include "experiment/players/playout.h"

#include <algorithm>

#include "experiment/core/run_config.h"

namespace experiment {

double finishedPoints(const engine::GameState& s, int p) noexcept {
    if (!s.Placed) return 1.0;  // the first home wins, and the game ends with its round
    // Finished in the round under way (its place not yet written, or written this round).
    const auto thisRound = [&](int q) { return s.ThisRound[q] || (s.Result[q] == 0); };
    const bool mine = thisRound(p);
    double points = 0;
    for (int q = 1; q <= s.PlayerCount; ++q) {
        if (q == p) continue;
        if (s.Result[q] == 0 && s.FinishedCount[q] != s.FigureCount) {
            points += 1;  // still on the way: it finishes later, or never
        } else if (mine) {
            points += thisRound(q) ? 0.5 : 0.0;
        } else if (thisRound(q) || s.Result[q] < s.Result[p]) {
            // A place written in a later round grows less with every round that follows.
            points += 1;
        } else if (s.Result[q] == s.Result[p]) {
            points += 0.5;
        }
    }
    return points;
}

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
    // A base that decides for itself (a model) plays every seat it stands for.
    Board::Seats deciders = 0;
    if (baseChooser != nullptr) {
        deciders = Board::seat(mover);
        if (othersAsBase)
            for (std::int32_t p = 1; p <= state.PlayerCount; ++p) deciders |= Board::seat(p);
    }
    while (board_.advance(deciders, 2, stop) == Board::Event::Decision) {
        const Board::Decision& d = board_.decision();
        board_.decide(baseChooser->choose(state, d.choice, mixSeed(seed, d.step), stop));
    }
    steps_ += board_.steps();
    if (state.PlayerNo == 0) {
        std::copy_n(state.Result.begin(), state.PlayerCount + 1, values.begin());
    } else {
        leaf.values(state, values);
        for (std::int32_t p = 1; p <= state.PlayerCount; ++p)
            if (state.Result[p] > 0 || state.FinishedCount[p] == state.FigureCount)
                values[p] = finishedPoints(state, p);
    }
}

}  // namespace experiment
