#pragma once
// Date-times as the files store them: days since midnight at the start of
// 30 December 1899, local time, the fraction giving the time of day.

#include <cstdint>

namespace engine {

inline constexpr std::int64_t kMsPerDay = 86'400'000;  // milliseconds of a day

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The date-time of the civil parts (proleptic Gregorian calendar).
double toDateTime(const DateTimeParts& parts) noexcept;
// Splits a date-time, rounded to the millisecond, into its civil parts.
DateTimeParts fromDateTime(double dateTime) noexcept;
// The current local date-time from the system clock.
double currentLocalDateTime();

}  // namespace engine
