#pragma once
// How much of its seeded play a long test plays in this run.

#include <cstdlib>

namespace testing_support {

// `full`, or one in TESSARIX_LONG_TEST_SHARE of them (at least one) when that is set to
// a number above 1. The sanitizer run sets it: there every turn step costs many times
// more, and the optimised run of the same suite plays every series.
inline int longTestShare(int full) {
    const char* text = std::getenv("TESSARIX_LONG_TEST_SHARE");
    const int share = text != nullptr ? std::atoi(text) : 1;
    if (share <= 1) return full;
    return full / share > 0 ? full / share : 1;
}

}  // namespace testing_support
