#pragma once
// tessarix-batch run (and the options alone): plays a batch of games and reports each
// strategy's points and wins with their intervals.

#include <memory>

#include "cli/context/command.h"

namespace cli {

std::unique_ptr<Command> makeRunCommand();

}  // namespace cli
