#pragma once
// Date-times as the files store them: days since midnight at the start of
// 30 December 1899, local time, the fraction giving the time of day.

#include <cstdint>

namespace engine {

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Whole days from 30 Dec 1899 to the given civil date (proleptic Gregorian).
std::int64_t daysFromEpoch(int year, int month, int day) noexcept;
double toDateTime(const DateTimeParts& parts) noexcept;
// Splits a date-time, rounded to the millisecond, into its civil parts.
DateTimeParts fromDateTime(double dateTime) noexcept;
// The current local date-time from the system clock.
double currentLocalDateTime();

}  // namespace engine
