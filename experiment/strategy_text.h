#pragma once
// A strategy as the command line writes it: "random", or the six weights
// Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist as whole numbers 0..1000.

#include <optional>
#include <string>
#include <string_view>

#include "engine/types.h"

namespace experiment {

struct ParsedStrategy {
    std::optional<engine::TMoveValues> values;
    std::string error;  // why not, when values is empty
};

ParsedStrategy parseStrategy(std::string_view text);

// "random" or the six weights joined by commas: what parseStrategy reads back.
std::string strategyText(const engine::TMoveValues& values);

}  // namespace experiment
