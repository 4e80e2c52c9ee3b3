#pragma once
// Dice from a fixed seed and a clock that stands still: a main window made with these
// plays the same games and writes the same files on every run, so a failure replays.
// Header only, with no test framework in it: the window benchmark uses it too.

#include <cstdint>

#include "engine/default_random.h"
#include "testing/fake_clock.h"
#include "ui/main_form.h"

namespace testing_support {

// The seed of every window test's dice.
inline constexpr std::uint64_t kWindowSeed = 20261216;
// 16 December 2026, noon, as days since 30 December 1899.
inline constexpr double kWindowNow = 46372.5;

struct ReplayableSeams {
    explicit ReplayableSeams(std::uint64_t seed = kWindowSeed) : random(seed) {}

    // `seams` with these dice and this clock; they must outlive the window.
    ui::TMainForm::Seams& into(ui::TMainForm::Seams& seams) {
        seams.random = &random;
        seams.clock = &clock;
        return seams;
    }

    engine::DefaultRandom random;
    FakeClock clock{kWindowNow};
};

}  // namespace testing_support
