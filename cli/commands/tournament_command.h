#pragma once
// tessarix-batch tournament: many strategies at tables of N seats, one rating list with
// 95 % intervals, shown as it grows. Parses, calls the runner of the experiment library,
// prints and writes.

#include <memory>

#include "cli/context/command.h"

namespace cli {

std::unique_ptr<Command> makeTournamentCommand();

}  // namespace cli
