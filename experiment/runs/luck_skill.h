#pragma once
// Luck and skill measured with a learned model as the yardstick. The model's value of a
// position for a player, in points (its share x (N - 1)), is that player's equity; every
// turn step of a game moves every player's equity, and the move is taken apart in three:
//
//   luck      the equity after the throw with the model's best move taken, minus its
//             mean over what the throw could have been;
//   skill     the equity after the move actually made minus that after the model's best
//             move for the same throw (a player's own moves cost it, the others' moves
//             may help or hurt it: both are skill, and are kept apart as well);
//   remainder the mean over the throws minus the equity before the step: what the
//             model's own values fail to explain.
//
// The three add up to the change of equity over the step, so over a game they add up to
// the result minus the equity at the start. Every equity is rounded once to whole
// micro-points and every part is a difference of such integers (the mean over the throws
// rounded to the nearest one), so the sum is exact in every game for every player, and
// the decimals a file shows add up exactly too.
//
// A step is what the engine plays in one turn step: the throw (for a player with nothing
// in play, up to three throws for a six: its chance is that of a six among them, 91/216,
// against none, 125/216) and the move, forced or chosen, or none. A throw that leaves no
// move, a forced move and the compulsory bringing out are steps like the others: their
// skill is nil, their luck is not. A six that gives another throw is a step of its own.
// A player whose Result is set has finished: its equity is the points its place is sure
// to give (exact; only a tie within the round still to end can change it), so no later
// step moves it. A game that has ended has the Results as equities. The yardstick knows
// placement scoring only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/game.h"
#include "engine/game_state.h"
#include "engine/keyed_dice.h"
#include "experiment/core/board.h"
#include "experiment/core/run_config.h"
#include "experiment/model/model_file.h"
#include "experiment/model/position_features.h"
#include "experiment/runs/block_runner.h"
#include "experiment/stats/statistics.h"

namespace experiment {

// Equities and their parts in whole micro-points.
using MicroPoints = std::int64_t;
inline constexpr MicroPoints kMicroPointsPerPoint = 1'000'000;

// One turn step's parts for every player 1..N.
struct StepParts {
    std::int32_t player = 0;  // who stepped (PlayerNo before it)
    engine::PerPlayer<MicroPoints> luck{}, skill{}, remainder{};
};

class LuckSkillYardstick {
public:
    explicit LuckSkillYardstick(std::shared_ptr<const ValueModel> model);
    LuckSkillYardstick(const LuckSkillYardstick&) = delete;
    LuckSkillYardstick& operator=(const LuckSkillYardstick&) = delete;

    // Every player's equity in a position where PlayerNo is about to throw, or in a game
    // that has ended (MoveNo 0).
    void equity(const engine::GameState& state, engine::PerPlayer<MicroPoints>& out);

    // The step from `before` (PlayerNo about to throw) to `after`, in which the move (or
    // none) was made with the throw `die`; for a player with nothing in play, 6 when one
    // of its throws was a six and any other face when none was. The parts add up to
    // equity(after) - equity(before) for every player.
    StepParts step(const engine::GameState& before, std::int32_t die,
                   const engine::GameState& after);
    // The same with equity(before) known, giving equity(after) in `now`: for a game taken
    // apart step by step.
    StepParts step(const engine::GameState& before, std::int32_t die,
                   const engine::GameState& after, const engine::PerPlayer<MicroPoints>& was,
                   engine::PerPlayer<MicroPoints>& now);

    const ValueModel& model() const noexcept { return *model_; }

private:
    // A scripted die for the throws that could have come.
    class ScriptedDie final : public engine::RandomSource {
    public:
        std::array<std::int32_t, 3> faces{};
        std::int32_t count = 0, next = 0;
        std::uint32_t below(std::uint32_t n) override;
        void reseedFromClock() override {}
    };

    // A board on which the throws that could come are played out.
    struct Scratch {
        Scratch();
        // `position`, PlayerNo there having thrown outcome o of its step and played the
        // model's best move (or none).
        const engine::GameState& play(const ValueModel& model, const engine::GameState& position,
                                      std::int32_t o);
        engine::GameState state;
        engine::NullView view;
        ScriptedDie die;
        StillClock clock;
        engine::Game game{state, view, die, clock};
    };
    // The model's value of the position for q, as after q's own move (or certain).
    // `pos` holds the position's figures once found (none yet: found here).
    MicroPoints direct(const engine::GameState& state, int q, std::optional<NetPosition>& pos);

    std::shared_ptr<const ValueModel> model_;
    Scratch outcome_, ahead_;  // the step's outcomes; the next player's throw after them
};

// One game of a run taken apart, per seat 1..N.
struct GameLuck {
    bool whole = false;  // ended within the run's rounds: only then are the parts given
    std::int64_t rounds = 0;
    engine::PerPlayer<MicroPoints> start{}, result{}, luck{}, skillOwn{}, skillOthers{},
        remainder{};
};

// Plays the games of a run again, move by move as the run played them, and takes each
// apart. A replay that does not end as the run's game did (a player that is not the
// same on every call) throws std::runtime_error.
class LuckSkillReplay {
public:
    LuckSkillReplay(const RunConfig& config, std::shared_ptr<const ValueModel> model);
    ~LuckSkillReplay();
    LuckSkillReplay(const LuckSkillReplay&) = delete;
    LuckSkillReplay& operator=(const LuckSkillReplay&) = delete;

    // Game `game` (0-based over the run); `steps`, when given, gets every turn step's
    // parts in the order played.
    GameLuck play(std::int64_t game, std::vector<StepParts>* steps = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The games of `played` (game `firstGame` of the run first) played again and taken apart
// on `threads` threads, in game order and the same whatever the threads; a game that was
// not played, was cut or failed is not (its entry is not whole).
std::vector<GameLuck> replayGames(const RunConfig& config, std::shared_ptr<const ValueModel> model,
                                  const std::vector<GameRecord>& played, std::int64_t firstGame,
                                  std::int32_t threads);

// Every turn step of game `game` (0-based) of the run, in the order played, with its
// parts for every player: what a record of the game shows beside each step (the mover's
// luck and skill, parts[i].luck[player] and parts[i].skill[player], in micro-points).
// The steps are the engine's turn steps, the same that any watcher of the board sees.
std::vector<StepParts> stepLuckSkill(const RunConfig& config,
                                     std::shared_ptr<const ValueModel> model, std::int64_t game);

// What the games of a run say per strategy: sums per block of the games counted (a block
// in which a game was cut is left out whole, as the run's own figures leave it out).
class LuckSkillSums {
public:
    // Sums of one strategy over one block's games, in points.
    struct Moments {
        double games = 0;
        double start = 0, result = 0, luck = 0, skill = 0, skillOwn = 0, remainder = 0;
        double yy = 0, ll = 0, ss = 0, rr = 0, ly = 0, sy = 0, ry = 0;  // y: result - start
        void add(const Moments& m) noexcept;
        void subtract(const Moments& m) noexcept;
    };
    explicit LuckSkillSums(const RunConfig& config);

    // The games of whole blocks, game `firstGame` of the run first (it begins a block).
    void addBlocks(std::int64_t firstGame, const std::vector<GameLuck>& games);

    std::int32_t strategies() const noexcept { return players_; }
    std::int64_t blocks() const noexcept { return static_cast<std::int64_t>(blocks_.size()); }
    // Block b's sums for strategy i (0..N-1).
    const Moments& block(std::int64_t b, std::int32_t i) const { return blocks_[b][i]; }
    Moments total(std::int32_t i) const;

private:
    std::int32_t players_, size_;
    std::vector<std::vector<Moments>> blocks_;
};

struct StrategyLuckSkill {
    double games = 0;
    double start = 0;                                                // mean equity at the start
    Interval result, luck, skill, skillOwn, skillOthers, remainder;  // means a game
    // Variances over games of result - start and of the three parts.
    double varResult = 0, varLuck = 0, varSkill = 0, varRemainder = 0;
    // Shares of the variance of result - start that each part carries, cov(part, y) /
    // var(y): they add up to 1. Intervals by the jackknife over blocks (Student's t).
    Interval luckShare, skillShare, remainderShare;
};

StrategyLuckSkill luckSkillOf(const LuckSkillSums& sums, std::int32_t strategy);

}  // namespace experiment
