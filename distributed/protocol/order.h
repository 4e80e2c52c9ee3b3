#pragma once
// The order rank 0 gives every rank of a job: play these blocks of this run on so many
// threads, keeping games or block points; or do your part of a task that a text names and
// orders (training), which follows in a broadcast of its own; or leave with this status.
// It travels as one fixed array of words, so one broadcast carries it whatever the run.

#include <array>
#include <cstddef>
#include <cstdint>

#include "experiment/core/run_config.h"

namespace distributed {

enum class OrderKind : std::int64_t { kRelease = 0, kPlay = 1, kTask = 2 };

struct Order {
    OrderKind kind = OrderKind::kRelease;
    int status = 0;  // kRelease: what every rank returns
    // kPlay: the run (the strategies' names play no part in the games and stay behind)
    // and its blocks [first, last).
    experiment::RunConfig config;
    std::int64_t first = 0, last = 0;
    std::int32_t threads = 1;  // of each rank; 0: every core it may use
    bool keepGames = false, keepBlocks = false;
    // The fewest blocks per thread that a chunk holds (see chunks.h): every rank works
    // out the first chunks alone, so all must hand them out alike.
    std::int64_t leastBlocksPerThread = 1;
};

// The fixed words, then room for 32 strategy spec texts of 512 bytes (the longest is a
// kind's file name), each ended by a newline.
enum OrderWord : std::size_t {
    kKindWord,
    kStatusWord,
    kFirstWord,
    kLastWord,
    kThreadsWord,
    kKeepGamesWord,
    kKeepBlocksWord,
    kLeastBlocksWord,
    kPlayersWord,
    kPlacementWord,
    kRotateWord,
    kCommonDiceWord,
    kBlocksWord,
    kSeedWord,
    kMaxRoundsWord,
    kHitMapWord,
    kOrderHeadWords  // the spec texts start here
};
inline constexpr std::size_t kOrderTextWords = 2048;
using OrderWords = std::array<std::int64_t, kOrderHeadWords + kOrderTextWords>;

// Throws std::runtime_error when the strategies' specs do not fit.
OrderWords encodeOrder(const Order& order);
// Throws std::runtime_error for words that no order gives (a damaged message) or a
// strategy this process cannot build.
Order decodeOrder(const OrderWords& words);

}  // namespace distributed
