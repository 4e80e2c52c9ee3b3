#pragma once
// The clock of the running program: the local date and time of the system.

#include "engine/clock.h"
#include "engine/date_time.h"

namespace engine {

class SystemClock final : public Clock {
public:
    double now() const override { return currentLocalDateTime(); }
};

}  // namespace engine
