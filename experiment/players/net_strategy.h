#pragma once
// The learned player: at each choice it plays the move after which the model values the
// position highest for itself, one evaluation per legal move; among equal values the
// lowest figure. It draws nothing. Its model also values positions for every player,
// which is what ends the search player's playouts when it builds on this one.
//
// Spec: net:FILE, the model file that `tessarix-batch train` writes, e.g.
//   net:models/four-players.net

#include <memory>
#include <string>

#include "experiment/core/strategy.h"
#include "experiment/model/model_file.h"

namespace experiment {

// The index of the move among choice.moves after which `network` values the position
// highest for PlayerNo; `values`, when given, gets each move's value, and `chosen` the
// features of the position after the move returned.
std::int32_t bestByValue(const ValueNetwork& network, const engine::GameState& state,
                         const engine::Game::Choice& choice, float* values = nullptr,
                         Features* chosen = nullptr);

// The progress (1..L + 4) a move of player p reaches on a board of the state.
int targetProgress(const engine::GameState& state, int p, const engine::Game::Move& move);

class NetKind final : public StrategyKind {
public:
    NetKind(std::string path, std::shared_ptr<const ValueModel> model);
    std::string text() const override { return "net:" + path_; }
    // The text and the checksum of the model: another file at the same path is another
    // player.
    std::string identity() const override;
    std::unique_ptr<MoveChooser> makeChooser() const override;
    std::shared_ptr<const PositionValue> positionValue() const override { return value_; }
    const ValueModel& model() const noexcept { return *model_; }

private:
    std::string path_;
    std::shared_ptr<const ValueModel> model_;
    std::shared_ptr<const PositionValue> value_;
    std::uint64_t checksum_;  // of the model's bytes
};

}  // namespace experiment
