// The run checkpoint reader: any bytes are refused or give a state that adds up, and a
// state read is written back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "checkpoints_fuzz.h"
#include "experiment/runs/run_checkpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const experiment::RunConfig c = fuzzing::runConfig();
    const auto parsed = experiment::parseRunCheckpoint(bytes, c);
    if (!parsed.state) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    if (parsed.state->nextBlock > c.blocks || parsed.state->sums.players != c.players) std::abort();
    const std::string again = experiment::runCheckpointText(c, *parsed.state);
    const auto reread = experiment::parseRunCheckpoint(again, c);
    if (!reread.state || !(reread.state->sums == parsed.state->sums)) std::abort();
    return 0;
}
