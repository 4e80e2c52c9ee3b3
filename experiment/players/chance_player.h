#pragma once
// The chance player: looks ahead over the next throws by their exact probabilities instead
// of sampling them. For each of its moves it weighs every face of every throw to come (a
// sixth each; for a player with nothing in play, who throws up to three times for a six,
// the six at 91/216 and the turn passing at 125/216), lets the other seats choose as its
// base would, takes its own best move where it throws itself (again after a six), and
// values the positions it reaches after `depth` throws by the base's model (as a race
// without one). A finished player's points are known, and counted as they are. No chance
// enters, so a decision is a function of the position alone, the same on any thread.
//
// A budget of evaluations makes it deepen one throw at a time from depth 1 and keep the
// answer of the deepest search it finished within the budget, which a count of work, not
// a clock, limits: the same on a loaded machine and an idle one. A depth that the growth
// from the depth before says will not fit is not begun.
//
// Spec: chance:[OPTION=VALUE:]...BASE, BASE being random, six weights or net:FILE, e.g.
//   chance:net:models/four-players.net
//   chance:depth=4:budget=40000:net:models/four-players.net

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "experiment/core/board.h"
#include "experiment/core/run_config.h"
#include "experiment/core/strategy.h"
#include "experiment/model/value_network.h"

namespace experiment {

struct ChanceSettings {
    std::int32_t depth = 3;   // throws looked ahead over (the deepest with a budget)
    std::int64_t budget = 0;  // most evaluations a decision; 0: none, search to `depth`
    // Moves searched one throw deeper: the best of the shallower search; 0: all.
    std::int32_t width = 0;
    bool informed = false;  // the other seats choose by their own move values
    friend bool operator==(const ChanceSettings&, const ChanceSettings&) = default;
};

// Tallies of a chance player's decisions, for the benchmark and the measurements.
struct ChanceStats {
    std::int64_t decisions = 0;
    std::int64_t evaluations = 0;  // positions valued and choices made by the base
    std::int64_t depthSum = 0;     // of the depths searched to the end
    std::int64_t leftBase = 0;     // decisions that played another move than the base's
};

class ChanceKind;

class ChanceChooser final : public MoveChooser {
public:
    explicit ChanceChooser(std::shared_ptr<const ChanceKind> kind);
    ~ChanceChooser() override;
    // Stopped, it plays the answer of the deepest search it finished.
    std::int32_t choose(const engine::GameState& state, const engine::Game::Choice& choice,
                        std::uint64_t key, const std::atomic<bool>* stop) override;
    // Each move's value for the player to move, searched `depth` throws deep: values[i]
    // for choice.moves[i].
    void moveValues(const engine::GameState& state, const engine::Game::Choice& choice,
                    std::int32_t depth, double* values);
    const ChanceStats& stats() const noexcept { return stats_; }

private:
    struct Level;
    // The searcher's value of the position on level L, `throws` deep.
    double node(std::size_t level, std::int32_t throws);
    double leaf(const engine::GameState& state);
    // The searcher's best value after its throw in `at`, one throw before the leaves,
    // straight from the position's features; -INFINITY where the moves must be played out.
    double bestLeaf(Level& at, const engine::Game::Choice& choice);
    // Which of the choice's moves the seat to move in `state` plays (weights or a model);
    // -1 for a random player, whose moves are equally likely.
    std::int32_t otherChoice(Level& at, const engine::Game::Choice& choice);
    Level& level(std::size_t l);
    void prepare(const engine::GameState& root);

    std::shared_ptr<const ChanceKind> kind_;
    std::vector<std::unique_ptr<Level>> levels_;
    int me_ = 0;
    std::int64_t left_ = 0;  // evaluations the budget still allows this search
    bool outOfBudget_ = false;
    const std::atomic<bool>* stop_ = nullptr;
    ChanceStats stats_;
};

class ChanceKind final : public StrategyKind, public std::enable_shared_from_this<ChanceKind> {
public:
    ChanceKind(ChanceSettings settings, Strategy base);
    std::string text() const override;
    std::string identity() const override;
    std::unique_ptr<MoveChooser> makeChooser() const override;

    const ChanceSettings& settings() const noexcept { return settings_; }
    const Strategy& base() const noexcept { return base_; }
    // The base's network when it has one (net:), else null.
    const ValueNetwork* network() const noexcept { return network_; }
    const PositionValue& leaf() const noexcept { return *leaf_; }

private:
    std::string settingsText() const;

    ChanceSettings settings_;
    Strategy base_;
    std::shared_ptr<const PositionValue> leaf_;
    const ValueNetwork* network_ = nullptr;
};

}  // namespace experiment
