// The match checkpoint reader: any bytes are refused or give a state within the match,
// and a state read is written back and read again unchanged.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "checkpoints_fuzz.h"
#include "experiment/runs/match_checkpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const experiment::MatchConfig m = fuzzing::matchConfig();
    const auto parsed = experiment::parseMatchCheckpoint(bytes, m);
    if (!parsed.state) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    if (parsed.state->nextBlock > m.field.blocks) std::abort();
    // The test's ratio of any state read is a number or an infinity, never NaN.
    const auto test =
        experiment::sprtState(m.sprt, experiment::sprtSums(parsed.state->total), m.scale());
    if (test.llr != test.llr) std::abort();
    const auto reread =
        experiment::parseMatchCheckpoint(experiment::matchCheckpointText(m, *parsed.state), m);
    if (!reread.state || reread.state->total.diffHalf != parsed.state->total.diffHalf) std::abort();
    return 0;
}
