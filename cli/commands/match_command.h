#pragma once
// tessarix-batch match: a candidate strategy against a baseline in the same chair against
// the same field, on the same block seeds, until a sequential test decides or for a fixed
// number of games.

#include <memory>

#include "cli/context/command.h"

namespace cli {

std::unique_ptr<Command> makeMatchCommand();

}  // namespace cli
