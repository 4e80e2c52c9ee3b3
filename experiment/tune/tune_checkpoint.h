#pragma once
// The checkpoint of a tuning run: its configuration and every evaluation answered so far,
// each with the weights and seed group it answered, as text. Together with the
// determinism of the search that is its whole state: a resumed run replays the answers,
// checking each question, and then plays on.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/tune/tune_config.h"

namespace experiment {

std::string checkpointText(const TuneConfig& config, const std::vector<Evaluation>& answered);

struct ParsedCheckpoint {
    std::optional<std::vector<Evaluation>> answered;
    std::string error;  // why the bytes are refused, when answered is empty
};

// The answers of a checkpoint written for `config`; refused when the bytes are no
// checkpoint, are damaged, or were written for another configuration (the error then
// names the first setting that differs, with both values).
ParsedCheckpoint parseCheckpoint(std::string_view bytes, const TuneConfig& config);

}  // namespace experiment
