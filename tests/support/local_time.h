#pragma once
// Local calendar times and files last written at them, for the time-stamp tests.

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

namespace testing_support {

inline std::tm localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

// A temporary file name of this test process alone (ctest runs tests side by side).
inline std::filesystem::path processTempFile(const std::string& stem) {
    return std::filesystem::temp_directory_path() /
           (stem + "." + std::to_string(::getpid()) + ".tmp");
}

// Sets the file's last write to the local time.
inline void setLastWrite(const std::filesystem::path& path, std::tm local) {
    const std::time_t when = std::mktime(&local);
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

}  // namespace testing_support
