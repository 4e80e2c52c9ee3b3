#pragma once
// The packed 32-bit date and time of a file's last write, in local time: the date in the
// high 16 bits (bits 9..15 the year minus 1980, 5..8 the month, 0..4 the day), the time
// in the low 16 bits (bits 11..15 the hour, 5..10 the minute, 0..4 the second halved,
// so seconds go in steps of two).

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace support {

inline constexpr std::int32_t kNoDosDateTime = -1;

struct DosDateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;  // always even
};

// The packed number of a local calendar time; -1 for a year outside 1980..2107, which
// the form cannot hold.
std::int32_t packDosDateTime(const std::tm& local) noexcept;

// The parts of a packed number; nothing for -1 or a number naming no calendar time.
std::optional<DosDateTime> unpackDosDateTime(std::int32_t packed) noexcept;

// The packed number of the file's last write; -1 when the file cannot be read.
std::int32_t fileDosDateTime(const std::string& path) noexcept;

}  // namespace support
