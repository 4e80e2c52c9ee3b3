#pragma once
// tessarix-batch tune: searches the six weights that score most against a field, checks
// the result on fresh games, and hands it on (one line, a trace, a plot, a settings file).

#include <memory>

#include "cli/context/command.h"

namespace cli {

std::unique_ptr<Command> makeTuneCommand();

}  // namespace cli
