#pragma once
// Checkpoints edited as a user with an editor would: a text replaced, and with the last
// checksum made anew, what only a reader's invariants can catch.

#include <gtest/gtest.h>

#include <string>

#include "experiment/core/checkpoint_format.h"

namespace testing_support {

// `text` with the first `from` replaced by `to` (a failure when there is none).
inline std::string edited(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// `text` with its last line (the checksum) made anew over the rest.
inline std::string resealed(std::string text) {
    text.pop_back();
    text.erase(text.rfind('\n') + 1);
    return experiment::sealed(std::move(text));
}

}  // namespace testing_support
