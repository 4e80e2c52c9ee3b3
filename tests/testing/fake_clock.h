#pragma once
// A clock that says what the test tells it.

#include "engine/clock.h"

namespace testing_support {

class FakeClock final : public engine::Clock {
public:
    explicit FakeClock(double now = 0.0) : value(now) {}
    double now() const override { return value; }
    double value;
};

}  // namespace testing_support
