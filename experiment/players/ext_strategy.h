#pragma once
// A player that is a program of its own, in any language, spoken to over the line protocol
// of docs/protocol.md: each board's thread starts one process of it, which is asked every
// decision of two or more moves; forced moves are played without asking.
//
// Spec: ext:[SETTING=VALUE:]...COMMAND, e.g.
//   ext:python3 examples/furthest_behind.py
//   ext:time=200:set.depth=3:log=player.err:./my_player --quiet
// COMMAND is split into words at spaces and started without a shell.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "experiment/core/strategy.h"
#include "experiment/players/ext_player.h"

namespace experiment {

class ExtKind final : public StrategyKind, public std::enable_shared_from_this<ExtKind> {
public:
    explicit ExtKind(ExtSettings settings) : settings_(std::move(settings)) {}
    std::string text() const override;
    // The text and what the program says of itself in the handshake: its name and the
    // options it declares, with their defaults. The program is started once to learn them.
    std::string identity() const override;
    std::unique_ptr<MoveChooser> makeChooser() const override;
    const ExtSettings& settings() const noexcept { return settings_; }

private:
    ExtSettings settings_;
    mutable std::once_flag identified_;
    mutable std::string identity_;
};

struct ParsedExtSettings {
    std::optional<ExtSettings> settings;
    std::string error;
};

// What follows "ext:" in a spec.
ParsedExtSettings parseExtSettings(std::string_view rest);

}  // namespace experiment
