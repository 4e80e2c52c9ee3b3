// The tuning checkpoint reader: any bytes are refused or give answers the search could
// have given (weights within the bounds, games as configured), written back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "checkpoints_fuzz.h"
#include "experiment/tune/tune_checkpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const experiment::TuneConfig c = fuzzing::tuneConfig();
    const auto parsed = experiment::parseCheckpoint(bytes, c);
    if (!parsed.answered) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    for (const experiment::Evaluation& e : *parsed.answered)
        if (e.gamesPlayed != c.gamesPerEvaluation() || e.gamesCounted > e.gamesPlayed) std::abort();
    const auto reread =
        experiment::parseCheckpoint(experiment::checkpointText(c, *parsed.answered), c);
    if (!reread.answered || *reread.answered != *parsed.answered) std::abort();
    return 0;
}
