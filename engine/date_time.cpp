/*
 * Converts between civil date parts and a day count with a fraction, by way of whole days since
 * 1970 and a fixed offset. The two calendar helpers are inverses that count years from March, and
 * the public functions add or split off the time of day in milliseconds. The current time takes
 * the same path, starting from the system clock's local parts.
 */
#include "engine/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {

namespace {

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept {
    // January and February count with the year before, which puts the leap day at the end of the
    // year.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first: year -1 falls in era
    // -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here: 30 December gives (153 * 9 + 2) / 5 + 29 = day 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) noexcept {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing; on the era's last day, 146096, this gives 145999 /
    // 365 = 399, where the plain quotient would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

constexpr std::int64_t kEpochOffset = 25569;  // 1970-01-01 as days since 1899-12-30

// Whole days from 30 Dec 1899 to the given civil date (proleptic Gregorian).
std::int64_t daysFromEpoch(int year, int month, int day) noexcept {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
           kEpochOffset;
}

}  // namespace

double toDateTime(const DateTimeParts& p) noexcept {
    // The fraction is added forward even before the epoch: 18:00 on 29 December 1899 is -1 + 0.75
    // = -0.25.
    const double ms = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
    return static_cast<double>(daysFromEpoch(p.year, p.month, p.day)) + ms / kMsPerDay;
}

DateTimeParts fromDateTime(double dateTime) noexcept {
    // Rounding before the split lets a time just short of midnight carry into the next day instead
    // of yielding 1000 milliseconds.
    const auto totalMs = static_cast<std::int64_t>(std::llround(dateTime * kMsPerDay));
    std::int64_t days = totalMs / kMsPerDay;
    std::int64_t ms = totalMs % kMsPerDay;
    if (ms < 0) {  // before the epoch the fraction still counts forward within the day
        ms += kMsPerDay;
        --days;
    }
    DateTimeParts p;
    civilFromDays(days - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3'600'000);
    p.minute = static_cast<int>(ms / 60'000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

double currentLocalDateTime() {
    using namespace std::chrono;
    // A single reading supplies both the seconds and the milliseconds, so they belong to the same
    // instant.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return toDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec, static_cast<int>(ms)});
}

}  // namespace engine
