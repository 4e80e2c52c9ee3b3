// The turn step allocates nothing: whole series play without one call of operator new.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/default_random.h"
#include "engine/game.h"
#include "testing/fake_clock.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of this test program; behaves as the standard operators do.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(AllocationCounter, CountsAllocations) {
    const long before = allocations.load();
    const std::string name = engine::defaultPlayerName(12345678);  // longer than fits inline
    EXPECT_GT(allocations.load(), before) << name;
}

TEST(TurnStep, AllocatesNothingWithTheDisplayOnOrOff) {
    for (bool shown : {false, true}) {
        engine::GameState s;
        engine::NullView view;
        view.games = 1000;
        view.display = shown;
        engine::DefaultRandom random(9);
        testing_support::FakeClock clock;
        engine::Game game(s, view, random, clock);
        s.Shown = shown;
        for (int p = 1; p <= 4; ++p)
            s.MoveValues[p] = p % 2 ? engine::TMoveValues{}
                                    : engine::TMoveValues{false, 100, 50, 300, 200, 60, 600};
        game.BuildBoard(4, engine::kMaxFigures);
        game.NewSeries();
        const long before = allocations.load();
        for (int step = 0; step < 100'000; ++step) game.TurnStep();
        EXPECT_EQ(allocations.load() - before, 0) << "display " << shown;
        EXPECT_GT(s.GameNo, 10) << "the steps span many games";
    }
}

}  // namespace
