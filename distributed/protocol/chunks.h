#pragma once
// How the blocks of an order are shared among the ranks of a job: in chunks, as each
// rank asks for its next, so a rank that plays slowly (a busy node, a slower machine)
// takes fewer and the job waits for no one's fixed share. Every game's dice come from
// its own seed, so who played which chunk changes nothing in the result: a rank keeps
// what it played back to back, and rank 0 puts every game and block at its place.

#include <cstdint>
#include <vector>

#include "experiment/runs/block_runner.h"

namespace distributed {

// The blocks [first, last).
struct BlockRange {
    std::int64_t first = 0, last = 0;

    std::int64_t size() const noexcept { return last > first ? last - first : 0; }
    bool empty() const noexcept { return size() == 0; }
    friend bool operator==(const BlockRange&, const BlockRange&) = default;
};

// The fewest blocks per thread of a chunk, when one thread plays a block in
// `blockSeconds` (as rank 0 measured in its last order): enough for a couple of
// milliseconds of play, which handing a chunk out and starting its threads cost only a
// small part of, and at least kLeastBlocksPerThread (all there is before a measure, 0).
std::int64_t leastBlocksPerThread(double blockSeconds);

// Hands out a range's blocks from the front, in chunks that shrink as the range runs
// out (a share of what is left in proportion to the asking rank's threads, a quarter of
// it when every rank asked at once): few chunks while much is left, and at the end none
// so long that the others wait long for it. Never fewer than `leastPerThread` blocks per
// thread of the rank, so that each chunk is worth handing out, nor more than a thread's
// fair share of the range: a range too short to be worth cutting finer goes out in equal
// shares at once (as the first chunks, which every rank works out alone).
class ChunkDispenser {
public:
    // `threads[r]`: the threads rank r plays on (at least 1 counts); its size is the
    // number of ranks.
    ChunkDispenser(BlockRange blocks, const std::vector<std::int32_t>& threads,
                   std::int64_t leastPerThread);

    // The next chunk for `rank`; empty once every block is handed out or after close().
    BlockRange next(std::int32_t rank);
    // Hands nothing out any more (the job is stopping).
    void close() noexcept { left_.first = left_.last; }
    bool exhausted() const noexcept { return left_.empty(); }

    static constexpr std::int64_t kShareDivisor = 4;
    static constexpr std::int64_t kLeastBlocksPerThread = 4;
    static constexpr double kLeastChunkSeconds = 0.002;

private:
    BlockRange left_;
    std::vector<std::int64_t> threads_;
    std::int64_t allThreads_ = 0;
    std::int64_t leastPerThread_ = 1;
};

// What one rank played of an order: its chunks in the order played, the exact sums of
// the blocks completed, and what the order keeps (games, block points) for those chunks
// back to back. A chunk cut short by a stop counts with the blocks it completed.
struct PlayedChunks {
    std::vector<BlockRange> chunks;
    experiment::RunSums sums;
    std::int64_t blocksCompleted = 0;
    std::vector<experiment::GameRecord> games;
    std::vector<std::int32_t> blockPoints;
    std::vector<std::uint8_t> blockDone, blockCut;

    explicit PlayedChunks(std::int32_t players = 0) : sums(players) {}
    // Appends the result of playBlocks on one chunk.
    void add(const experiment::RangeResult& chunk);
};

// Copies the kept games and blocks of `played` into `whole` (those arrays sized for
// whole.first..whole.last; an empty one is not kept) at their places. Throws
// std::runtime_error, changing nothing, for a chunk outside `whole` or kept arrays that
// do not match the chunks (what a damaged message would give).
void placeInto(experiment::RangeResult& whole, const PlayedChunks& played, std::int32_t players,
               std::int32_t blockSize);

}  // namespace distributed
