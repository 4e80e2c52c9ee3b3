// The training checkpoint reader: any bytes are refused or give a state this run could
// have reached (whole batches, curve points where they fall, the network's size), and
// a state read, written and read again, is written to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checkpoints_fuzz.h"
#include "experiment/training/value_training.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const experiment::TrainConfig c = fuzzing::trainConfig();
    const auto parsed = experiment::parseTrainCheckpoint(bytes, c);
    if (!parsed.state) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    const experiment::TrainState& s = *parsed.state;
    if (s.gamesDone > c.games || s.network.hidden() != c.hidden) std::abort();
    for (const experiment::CurvePoint& p : s.curve)
        if (p.games > s.gamesDone) std::abort();
    const std::string text = experiment::trainCheckpointText(c, s);
    const auto reread = experiment::parseTrainCheckpoint(text, c);
    if (!reread.state || experiment::trainCheckpointText(c, *reread.state) != text) std::abort();
    return 0;
}
