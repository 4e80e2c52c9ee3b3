// The position text reader: any bytes are refused with one line or give a position that
// the engine places on a board and whose text reads back to the same position.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "experiment/core/position.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const experiment::ParsedPosition parsed = experiment::parsePosition(bytes);
    if (!parsed.position) {
        if (parsed.error.empty() || parsed.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const experiment::ParsedPosition again =
        experiment::parsePosition(experiment::positionText(*parsed.position));
    if (!again.position || !(*again.position == *parsed.position)) std::abort();
    engine::GameState state;
    if (!experiment::placePosition(*parsed.position, state).empty()) std::abort();
    return 0;
}
