#pragma once
// A strategy as the command line writes it, read in one place for every command and sent
// as this text to other processes:
//   random                      chance picks the move
//   P,G,E,H,D,S                 six weights Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist,
//                               each a whole number 0..1000
//   KIND:...                    a kind beyond the window's two, as registered (see
//                               experiment/core/strategy_registry.h): `search:`, `net:`

#include <string>
#include <string_view>

#include "engine/types.h"
#include "experiment/core/run_config.h"
#include "experiment/core/strategy_registry.h"

namespace experiment {

ParsedStrategy parseStrategy(std::string_view text);

// What parseStrategy reads back: "random", the six weights joined by commas, or the
// kind's own spec.
std::string strategyText(const engine::TMoveValues& values);
std::string strategyText(const Strategy& strategy);

// The forms a strategy may take, for a command's --help.
std::string strategyForms();

}  // namespace experiment
