#pragma once
// tessarix-batch check-player COMMAND: runs an external player through a scripted
// conversation over the line protocol and names the first step that fails, with the
// failure and the player's own output. It plays in this process alone.

#include <memory>

#include "cli/context/command.h"

namespace cli {

std::unique_ptr<Command> makeCheckPlayerCommand();

}  // namespace cli
