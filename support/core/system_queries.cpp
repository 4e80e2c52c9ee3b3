/*
 * Turns raw system figures into bounded numbers and display texts. Each function works from its
 * argument alone, so they can be called in any order. Unsuitable input gets a fixed answer rather
 * than an error: large counts are capped and unknown numbers give an empty text.
 */
#include "support/core/system_queries.h"

#include <array>
#include <limits>
#include <utility>

namespace support {

std::int32_t clampToInt32(std::uint64_t value) noexcept {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

std::int64_t wideByteCount(std::uint64_t value) noexcept {
    // This is 2^62 - 1, so two capped figures add up to at most 2^63 - 2, just inside the signed
    // range.
    constexpr auto kCap = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
    return static_cast<std::int64_t>(value > kCap ? kCap : value);
}

std::string processorTypeText(std::uint32_t processorType) {
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 12> kTable{{
        {386, "Intel 386"},
        {486, "Intel 486"},
        {586, "Intel Pentium"},
        {601, "PPC 601"},
        {603, "PPC 603"},
        {604, "PPC 604"},
        {620, "PPC 620"},
        {860, "Intel 860"},
        {2000, "MIPS R2000"},
        {3000, "MIPS R3000"},
        {4000, "MIPS R4000"},
        {21064, "ALPHA 21064"},
    }};
    for (const auto& [type, text] : kTable) {
        if (type == processorType) return text;
    }
    return {};
}

std::string winModeText(std::uint32_t platformId) {
    switch (platformId) {
        case 0:
            return "Win32 - Extension";
        case 1:
            return "Windows 95";
        case 2:
            return "Windows NT";
        default:
            return {};
    }
}

std::string winVersionText(const OsVersion& version) {
    // A build of 67109975 (0x04000457) shows as 1111.
    return std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
           std::to_string(version.build & 0xFFFFu);
}

std::int32_t paletteSize(int depth) noexcept {
    // The range test keeps the shift valid for negative or large depths; 4 gives 16 and 8 gives
    // 256.
    return depth >= 1 && depth <= 8 ? std::int32_t{1} << depth : 0;
}

}  // namespace support
