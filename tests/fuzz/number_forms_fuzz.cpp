// The number forms of the files: whatever the text, parsing is defined, and every
// value that reads back writes a form that reads back to the same value.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/number_forms.h"

using namespace storage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const int bits : {32, 64}) {
        if (const auto value = parseInteger(text, bits)) {
            if (bits == 32 && (*value < INT32_MIN || *value > INT32_MAX)) std::abort();
            if (parseInteger(std::to_string(*value), bits) != value) std::abort();
        }
    }

    const ParsedReal real = parseReal(text);
    if (real.status != RealStatus::Ok) return 0;
    if (!std::isfinite(real.value)) std::abort();

    const std::string scientific = formatScientific(real.value);
    if (scientific.size() != 23) std::abort();
    const ParsedReal back = parseReal(scientific);
    if (back.status != RealStatus::Ok) std::abort();
    // Fifteen significant digits.
    if (std::fabs(back.value - real.value) > std::fabs(real.value) * 1e-14) std::abort();

    if (std::fabs(real.value) < 1e20) {
        const std::string fixed = formatFixed(real.value, 12);
        const ParsedReal fixedBack = parseReal(fixed);
        if (fixedBack.status != RealStatus::Ok) std::abort();
        if (std::fabs(fixedBack.value - real.value) > 5e-13 + std::fabs(real.value) * 1e-15)
            std::abort();
    }
    return 0;
}
