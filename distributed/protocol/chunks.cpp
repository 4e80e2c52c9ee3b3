/*
 * Cuts an order's range of blocks into chunks and puts the results of played chunks at their
 * places in the whole. The dispenser moves the front of what is left forward at every call, so two
 * dispensers built alike give the same chunks as long as they are asked in the same sequence.
 * Results are gathered back to back in the sequence of the chunk list, which is what lets the
 * final placing find each piece by counting blocks.
 */
#include "distributed/protocol/chunks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace distributed {

std::int64_t leastBlocksPerThread(double blockSeconds) {
    constexpr double kMost = 1 << 20;  // what only a measure gone wrong would ask
    // Written as a negation so that NaN takes the default too, along with zero and negative times.
    if (!(blockSeconds > 0)) return ChunkDispenser::kLeastBlocksPerThread;
    // Capped while still a double, since a tiny time could give a quotient too large for the cast
    // to 64 bits. At 0.0003 s a block the quotient rounds up to 7 blocks; at 0.001 s it is 2,
    // which the minimum raises to 4.
    const double blocks =
        std::min(std::ceil(ChunkDispenser::kLeastChunkSeconds / blockSeconds), kMost);
    return std::max(ChunkDispenser::kLeastBlocksPerThread, static_cast<std::int64_t>(blocks));
}

ChunkDispenser::ChunkDispenser(BlockRange blocks, const std::vector<std::int32_t>& threads,
                               std::int64_t leastPerThread)
    : left_(blocks) {
    for (std::int32_t t : threads) threads_.push_back(std::max<std::int64_t>(1, t));
    if (threads_.empty()) threads_.push_back(1);
    for (std::int64_t t : threads_) allThreads_ += t;
    if (left_.last < left_.first) left_.last = left_.first;
    // Rounded up: 10 blocks on 4 threads make a fair share of 3, which lowers a minimum of 4 to 3.
    // An empty range makes it 0, which the outer max turns into 1.
    const std::int64_t fairShare = (left_.size() + allThreads_ - 1) / allThreads_;
    leastPerThread_ = std::max<std::int64_t>(1, std::min(leastPerThread, fairShare));
}

BlockRange ChunkDispenser::next(std::int32_t rank) {
    if (left_.empty()) return {left_.first, left_.first};
    const std::int64_t threads = threads_.at(static_cast<std::size_t>(rank));
    const std::int64_t remaining = left_.size();
    const std::int64_t parts = kShareDivisor * allThreads_;
    // remaining * threads stays far inside 64 bits for any run a job can play.
    const std::int64_t share = (remaining * threads + parts - 1) / parts;
    // With 100 blocks left and two ranks of 2 threads, the share is 200 / 16 rounded up, 13
    // blocks. With 20 left it would be 3, so a minimum of 4 per thread makes the chunk 8.
    const std::int64_t chunk = std::min(remaining, std::max(share, threads * leastPerThread_));
    const BlockRange out{left_.first, left_.first + chunk};
    left_.first = out.last;
    return out;
}

void PlayedChunks::add(const experiment::RangeResult& chunk) {
    chunks.push_back({chunk.first, chunk.last});
    // Sums made for 0 players take their player count from the first chunk, before anything is
    // merged.
    if (sums.players == 0) sums = experiment::RunSums(chunk.sums.players);
    sums.merge(chunk.sums);
    blocksCompleted += chunk.blocksCompleted;
    games.insert(games.end(), chunk.games.begin(), chunk.games.end());
    blockPoints.insert(blockPoints.end(), chunk.blockPoints.begin(), chunk.blockPoints.end());
    blockDone.insert(blockDone.end(), chunk.blockDone.begin(), chunk.blockDone.end());
    blockCut.insert(blockCut.end(), chunk.blockCut.begin(), chunk.blockCut.end());
}

void placeInto(experiment::RangeResult& whole, const PlayedChunks& played, std::int32_t players,
               std::int32_t blockSize) {
    std::int64_t blocks = 0;
    for (const BlockRange& c : played.chunks) {
        if (c.first < whole.first || c.last > whole.last || c.first >= c.last)
            throw std::runtime_error("a process of the job sent blocks outside the order");
        blocks += c.size();
    }
    // An array that `whole` does not keep must be empty in the part as well. All four checks come
    // before the first copy, so a throw leaves `whole` as it was.
    const auto kept = [&](std::size_t wholeSize, std::size_t partSize, std::int64_t perBlock) {
        const std::size_t expected =
            wholeSize == 0 ? 0 : static_cast<std::size_t>(blocks * perBlock);
        if (partSize != expected)
            throw std::runtime_error(
                "a process of the job sent results that do not fit its blocks");
    };
    kept(whole.games.size(), played.games.size(), blockSize);
    kept(whole.blockPoints.size(), played.blockPoints.size(), players);
    kept(whole.blockDone.size(), played.blockDone.size(), 1);
    kept(whole.blockCut.size(), played.blockCut.size(), 1);

    const auto copy = [](const auto& from, std::int64_t at, std::int64_t count, auto& to,
                         std::int64_t toAt) {
        if (from.empty()) return;
        std::copy_n(from.begin() + at, count, to.begin() + toAt);
    };
    std::int64_t at = 0;  // blocks of `played` before this chunk
    for (const BlockRange& c : played.chunks) {
        // If `whole` starts at 100 and the chunks are [110, 113) and [120, 122), the second has
        // `at` 3 and `into` 20: with 4 games a block, its 8 games go from index 12 to index 80.
        const std::int64_t into = c.first - whole.first;
        copy(played.games, at * blockSize, c.size() * blockSize, whole.games, into * blockSize);
        copy(played.blockPoints, at * players, c.size() * players, whole.blockPoints,
             into * players);
        copy(played.blockDone, at, c.size(), whole.blockDone, into);
        copy(played.blockCut, at, c.size(), whole.blockCut, into);
        at += c.size();
    }
}

}  // namespace distributed
