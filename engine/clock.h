#pragma once
// Date-times are days since midnight at the start of 30 December 1899, local time.

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;  // the current local date-time
};

}  // namespace engine
