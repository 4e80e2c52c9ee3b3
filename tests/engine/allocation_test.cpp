// The turn step allocates nothing: whole series play without one call of operator new.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/game_state.h"
#include "testing/seeded_series.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of this test program; behaves as the standard operators do.
// The array and nothrow forms call these, so the plain and the over-aligned pair are
// all there is to replace.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a positive multiple of the alignment.
    const std::size_t rounded = size == 0 ? align : (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded)) return p;
    throw std::bad_alloc();
}

// GCC inlines these into the delete-expressions of this file and then pairs the free()
// with the operator new of the expression, as if that were the library's own; it cannot
// see that the operator new above allocates with malloc. The pairing is right, so the
// warning is silenced here and nowhere else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(AllocationCounter, CountsPlainAndOverAlignedAllocations) {
    long before = allocations.load();
    const std::string name = engine::defaultPlayerName(12345678);  // longer than fits inline
    EXPECT_GT(allocations.load(), before) << name;
    struct alignas(64) Line {
        char bytes[64];
    };
    before = allocations.load();
    const auto line = std::make_unique<Line>();
    EXPECT_EQ(allocations.load() - before, 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line.get()) % 64, 0u);
}

TEST(TurnStep, AllocatesNothingWithTheDisplayOnOrOff) {
    for (bool shown : {false, true}) {
        testing_support::SeriesPlan plan;
        plan.players = 4;
        plan.seed = 9;
        plan.games = 1000;
        plan.display = shown;
        plan.values = {engine::TMoveValues{},
                       engine::TMoveValues{false, 100, 50, 300, 200, 60, 600}};
        testing_support::SeededSeries<> series(plan);
        const long before = allocations.load();
        for (int step = 0; step < 100'000; ++step) series.game.TurnStep();
        EXPECT_EQ(allocations.load() - before, 0) << "display " << shown;
        EXPECT_GT(series.s.GameNo, 10) << "the steps span many games";
    }
}

}  // namespace
