/*
 * Builds the step list of one game by playing it again and looking at the board between its steps.
 * Each call to between first closes the step begun at the call before, by comparing the board with
 * the copy kept then, and afterwards begins the next by throwing on a scratch board. A step begun
 * but not yet closed is the last in steps_, marked by pending_; takeSteps drops it, so it is
 * called once the game has stopped.
 */
#include "experiment/runs/game_recording.h"

#include <stdexcept>

#include "engine/game.h"
#include "engine/game_view.h"
#include "experiment/core/position.h"
#include "experiment/runs/block_runner.h"

namespace experiment {

namespace {

// The throws of a step, which the game shows to a view that is shown anything.
class ThrowsView final : public engine::NullView {
public:
    std::vector<std::int32_t> throws;
    void showDice(std::int32_t number) override { throws.push_back(number); }
};

// How far figure record `r` of `seat` has come, as RecordedMove counts it (finished:
// past the last home field).
std::int32_t progressOf(const engine::GameState& s, std::int32_t seat, engine::TFigureRec r) {
    if (r.FldNo == 0) return 0;
    // Finished lies one past the last home field: with four figures the home fields are L + 1 to L
    // + 4 and finished is L + 5.
    if (r.FldNo == engine::kFinishedFldNo) return s.TrackLength + s.FigureCount + 1;
    if (r.FldNo > engine::kSectionLength) return s.TrackLength + r.FldNo - engine::kSectionLength;
    return engine::trackProgress(r.FldArea, seat, r.FldNo, s.PlayerCount);
}

std::int32_t targetProgress(const engine::GameState& s, std::int32_t seat,
                            engine::Game::Field target) {
    // Field indices count from 0, so home index 0 gives L + 1, the same number progressOf gives a
    // figure standing there. On the track, index kSectionLength is field 1 of section 2.
    if (target.home) return s.TrackLength + target.index + 1;
    return engine::trackProgress(target.index / engine::kSectionLength + 1, seat,
                                 target.index % engine::kSectionLength + 1, s.PlayerCount);
}

std::string textOf(const engine::GameState& s) { return positionText(positionOf(s, {})); }

}  // namespace

// A copy of the board that throws first, shown its throws, and the board as it was
// before the step.
struct GameRecorder::Scratch {
    // The order matters: dice and game bind to the members above them, which must be constructed
    // first.
    engine::GameState state;
    ThrowsView view;
    engine::KeyedDice dice{state};
    StillClock clock;
    engine::Game game{state, view, dice, clock};
    engine::GameState before;
};

GameRecorder::GameRecorder() : scratch_(std::make_unique<Scratch>()) {}
GameRecorder::~GameRecorder() = default;

void GameRecorder::between(const Board& board) {
    const engine::GameState& state = board.state();
    // Must come before begin, which overwrites the saved position this step is compared with.
    if (pending_) settle(state);
    if (state.PlayerNo == 0) return;  // the game is over
    if (steps_.empty()) start_ = textOf(state);
    begin(board);
}

void GameRecorder::begin(const Board& board) {
    const engine::GameState& state = board.state();
    Scratch& x = *scratch_;
    copyPosition(state, x.before);
    copyPosition(state, x.state);
    x.state.Shown = true;
    // The copy goes on from the board's own dice, so it throws what the board is about to throw.
    x.dice.continueFrom(board.dice());
    x.view.throws.clear();
    // Only the throw is played on the copy; EndChoice is left out, as the real move is read off
    // the board later.
    const engine::Game::Choice choice = x.game.BeginChoice();

    const std::int32_t p = state.PlayerNo;
    RecordedStep step;
    step.round = state.MoveNo;
    step.player = p;
    step.throws = x.view.throws;
    for (std::int32_t m = 0; m < choice.count; ++m) {
        const engine::Game::Move& move = choice.moves[m];
        // Both ends are reckoned from the board before the throw, not from the copy that has
        // thrown.
        step.moves.push_back({move.figure, progressOf(state, p, state.Figures[p][move.figure]),
                              targetProgress(state, p, move.target)});
    }
    // A figure brought out is the step's one move, which the step makes by itself.
    for (std::int32_t f = 1; f <= state.FigureCount && choice.count == 0; ++f)
        if (state.Figures[p][f].FldNo == 0 && x.state.Figures[p][f].FldNo != 0)
            step.moves.push_back({f, 0, 1});
    steps_.push_back(std::move(step));
    pending_ = true;
}

void GameRecorder::settle(const engine::GameState& state) {
    pending_ = false;
    const engine::GameState& before = scratch_->before;
    RecordedStep& step = steps_.back();
    const std::int32_t p = step.player;
    for (std::int32_t f = 1; f <= state.FigureCount; ++f) {
        if (state.Figures[p][f] == before.Figures[p][f]) continue;
        for (std::size_t m = 0; m < step.moves.size(); ++m)
            if (step.moves[m].figure == f) step.chosen = static_cast<std::int32_t>(m);
        // Still -1 though a figure moved: copy and board have diverged, so the record would be
        // wrong.
        if (step.chosen < 0)
            throw std::logic_error("the recorded game moved a figure that the throw did not offer");
    }
    for (std::int32_t q = 1; q <= state.PlayerCount; ++q) {
        for (std::int32_t g = 1; g <= state.FigureCount && q != p; ++g) {
            // A hit shows as an opponent's figure that was in play before the step and is at the
            // start after it.
            if (before.Figures[q][g].FldNo != 0 && state.Figures[q][g].FldNo == 0) {
                step.hitPlayer = q;
                step.hitFigure = g;
            }
        }
    }
    step.position = textOf(state);
}

std::vector<RecordedStep> GameRecorder::takeSteps() {
    if (pending_) {
        steps_.pop_back();
        pending_ = false;
    }
    return std::move(steps_);
}

RecordedGame recordGame(const RunConfig& config, std::int64_t game) {
    RecordedGame out;
    out.game = game;
    out.seed = gameSeed(config, game);
    out.gameInBlock = static_cast<std::int32_t>(game % config.blockSize());
    GameRecorder recorder;
    // The replay fills the recorder, so start and steps are read only after it.
    out.outcome = replayGame(config, game, recorder);
    out.start = recorder.start();
    out.steps = recorder.takeSteps();
    return out;
}

std::optional<std::int64_t> firstCountedGame(const RunConfig& config, std::int64_t blocks) {
    struct Unwatched final : StepWatcher {
        void between(const Board&) override {}
    } none;
    const std::int32_t size = config.blockSize();
    for (std::int64_t b = 0; b < blocks; ++b) {
        bool counted = true;
        // One cut or failed game rules out the block, so the rest of it is not played.
        for (std::int32_t k = 0; k < size && counted; ++k) {
            const GameOutcome g = replayGame(config, b * size + k, none);
            counted = !g.cut && g.failedStrategy < 0;
        }
        // The block's first game: with blocks of 4, block 2 gives game 8.
        if (counted) return b * size;
    }
    return std::nullopt;
}

}  // namespace experiment
