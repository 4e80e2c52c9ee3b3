/*
 * Converts between calendar times and the packed form, with kNoDosDateTime as the shared mark for
 * "no time"; fileDosDateTime feeds a file's modification time through localtime_r into the
 * packing.
 */
#include "support/core/dos_date_time.h"

#include <sys/stat.h>

namespace support {

std::int32_t packDosDateTime(const std::tm& local) noexcept {
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return kNoDosDateTime;
    // 15 March 2024, 13:45:30 gives the date 586F and the time 6DAF, packed as 586F6DAF.
    const auto date =
        static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const auto time =
        static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    // From 2044 on the top bit is set and the result is negative, so unpacking goes through an
    // unsigned word.
    return static_cast<std::int32_t>(date << 16 | time);
}

std::optional<DosDateTime> unpackDosDateTime(std::int32_t packed) noexcept {
    if (packed == kNoDosDateTime) return std::nullopt;
    const auto word = static_cast<std::uint32_t>(packed);
    DosDateTime t;
    t.year = 1980 + static_cast<int>(word >> 25);
    t.month = static_cast<int>(word >> 21 & 0x0F);
    t.day = static_cast<int>(word >> 16 & 0x1F);
    t.hour = static_cast<int>(word >> 11 & 0x1F);
    t.minute = static_cast<int>(word >> 5 & 0x3F);
    t.second = static_cast<int>(word & 0x1F) * 2;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes kDays, as its four bits can also hold 0 and 13 to 15.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] || t.hour > 23 ||
        t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return t;
}

std::int32_t fileDosDateTime(const std::string& path) noexcept {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return kNoDosDateTime;
    std::tm local{};
    if (::localtime_r(&info.st_mtime, &local) == nullptr) return kNoDosDateTime;
    return packDosDateTime(local);
}

}  // namespace support
