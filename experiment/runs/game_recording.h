#pragma once
// One game of a run told step by step: every turn step's throws, the moves it offered,
// the one made, the figure it sent back to the start, the position after it. The game
// is played again from its seed and seating exactly as the run played it, the board
// watched between the steps; a copy of each step's position throws first, so the moves
// on offer are known also where the engine chose by itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiment/core/board.h"
#include "experiment/core/run_config.h"
#include "experiment/stats/run_sums.h"

namespace experiment {

struct RecordedMove {
    std::int32_t figure = 0;  // 1..F
    // Progress of the figure for its own seat: 0 at the start, 1..L on the track (1 its
    // entry field), L + k on home field k.
    std::int32_t from = 0, to = 0;
    friend bool operator==(const RecordedMove&, const RecordedMove&) = default;
};

struct RecordedStep {
    std::int64_t round = 0;
    std::int32_t player = 0;           // the seat that stepped, 1..N
    std::vector<std::int32_t> throws;  // in order: up to three for a six, the last played
    std::vector<RecordedMove> moves;   // what the last throw offered, in the engine's order
    std::int32_t chosen = -1;          // the index of the move made in moves; -1: none
    std::int32_t hitPlayer = 0;        // the seat whose figure went back to the start
    std::int32_t hitFigure = 0;        // and which (0: no hit)
    std::string position;              // the position text after the step
    // The luck and skill of the step for the player who stepped, in points, when the run
    // took its games apart (see luck_skill.h).
    std::optional<double> luck, skill;
};

struct RecordedGame {
    std::int64_t game = 0;  // of the run, 0-based
    std::uint64_t seed = 0;
    std::int32_t gameInBlock = 0;  // which seating: strategy at seat s is strategyAt(s, this)
    std::string start;             // the position text before the first step
    std::vector<RecordedStep> steps;
    GameOutcome outcome;  // as the run counts it
};

// Watches a game on a board and writes down its steps.
class GameRecorder final : public StepWatcher {
public:
    GameRecorder();
    ~GameRecorder() override;
    void between(const Board& board) override;
    const std::string& start() const noexcept { return start_; }
    // The steps so far, without one begun but not done (a cut game's last look).
    std::vector<RecordedStep> takeSteps();

private:
    struct Scratch;
    void begin(const Board& board);
    void settle(const engine::GameState& state);

    std::unique_ptr<Scratch> scratch_;
    std::string start_;
    std::vector<RecordedStep> steps_;
    bool pending_ = false;
};

// Plays game `game` (0-based, below config.games()) of a valid run again and records it.
RecordedGame recordGame(const RunConfig& config, std::int64_t game);

// The first game (0-based) of the first of the blocks [0, blocks) that the run counts (no
// game of it cut or failed), found by playing them again; none when no block counts.
std::optional<std::int64_t> firstCountedGame(const RunConfig& config, std::int64_t blocks);

}  // namespace experiment
