#pragma once
// The search player: a base policy improved by playouts, never worse than the base by
// more than chance allows. At each choice it plays the move the base policy would play
// unless playouts show another to be better with significance: every other move is raced
// against the base move in pairs of playouts on the same dice (the difference of a pair is
// the sample, so the luck the two share cancels), a move that falls behind is dropped, and
// the race ends when no move is left or the budget is spent. Playouts are cut after a few
// rounds and the position reached is valued (by the base's own model when it has one, else
// as a race), which keeps the two games of a pair close together and their difference
// small. Its chance comes from the decision's key alone.
//
// Spec: search:[OPTION=VALUE:]...BASE, BASE being any other strategy, e.g.
//   search:248,681,553,546,418,571
//   search:playouts=1024:rounds=8:248,681,553,546,418,571

#include <cstdint>
#include <memory>
#include <string>

#include "experiment/core/run_config.h"
#include "experiment/core/strategy.h"
#include "experiment/players/playout.h"

namespace experiment {

struct SearchSettings {
    std::int32_t playouts = 256;  // most playouts per move raced
    std::int32_t batch = 16;      // playouts per move between two looks at the race
    std::int32_t rounds = 6;      // rounds before a playout is cut; 0: to the game's end
    double z = 2.5;               // standard errors by which a move must beat the base move
    double drop = 1.0;            // a move this many standard errors behind it is dropped
    // How the other seats play in the playouts: as the search player's own base (it is
    // told nothing of their strategies, as a player at the table is not), or, informed,
    // by the strategies they really play.
    bool informed = false;
    friend bool operator==(const SearchSettings&, const SearchSettings&) = default;
};

// Tallies of a search player's decisions, for the benchmark and the measurements.
struct SearchStats {
    std::int64_t decisions = 0;
    std::int64_t leftBase = 0;  // decisions that played another move than the base's
    std::int64_t playouts = 0;
    // Sums over the pairs of playouts (base move b, other move o) of one decision.
    double pairs = 0, b = 0, o = 0, bb = 0, oo = 0, bo = 0;
    // The correlation of the values of a pair's two playouts.
    double correlation() const noexcept;
};

class SearchKind;

class SearchChooser final : public MoveChooser {
public:
    explicit SearchChooser(std::shared_ptr<const SearchKind> kind);
    // Stopped, it plays the base's move at once.
    std::int32_t choose(const engine::GameState& state, const engine::Game::Choice& choice,
                        std::uint64_t key, const std::atomic<bool>* stop) override;
    // The move the base policy plays.
    std::int32_t baseChoice(const engine::GameState& state, const engine::Game::Choice& choice,
                            std::uint64_t key, const std::atomic<bool>* stop);
    const SearchStats& stats() const noexcept { return stats_; }

private:
    std::shared_ptr<const SearchKind> kind_;
    std::unique_ptr<MoveChooser> baseChooser_;  // when the base is not a window kind
    Playout playout_;
    SearchStats stats_;
};

class SearchKind final : public StrategyKind, public std::enable_shared_from_this<SearchKind> {
public:
    SearchKind(SearchSettings settings, Strategy base);
    std::string text() const override;
    // Its text with the identity of the base it builds on (a model's checksum).
    std::string identity() const override;
    std::unique_ptr<MoveChooser> makeChooser() const override;

    const SearchSettings& settings() const noexcept { return settings_; }
    const Strategy& base() const noexcept { return base_; }
    const PositionValue& leaf() const noexcept { return *leaf_; }

private:
    std::string settingsText() const;  // "search:" and the settings that are not the defaults

    SearchSettings settings_;
    Strategy base_;
    std::shared_ptr<const PositionValue> leaf_;
};

}  // namespace experiment
