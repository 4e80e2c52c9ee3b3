// Blocks handed out in chunks as ranks ask: every block exactly once, from the front,
// chunks shrinking as the blocks run out and in proportion to the asking rank's threads;
// and whatever ranks played which chunks in whatever order, the pieces put together are
// exactly the sums, games and block points of one process, also when the job stopped.

#include "distributed/protocol/chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using distributed::BlockRange;
using distributed::ChunkDispenser;
using distributed::PlayedChunks;
using experiment::PlayOptions;
using experiment::RangeResult;
using experiment::RunConfig;

TEST(ChunkDispenser, HandsOutEveryBlockOnceInShrinkingChunksInProportionToThreads) {
    struct Case {
        BlockRange blocks;
        std::vector<std::int32_t> threads;
        std::int64_t least;  // blocks per thread
        std::int64_t leastThatHolds;
    };
    const Case cases[] = {
        {{0, 1'000'000}, std::vector<std::int32_t>(12, 1), 4, 4},
        {{5'000, 21'384}, {1, 8, 1, 32}, 15, 15},
        {{0, 2'000}, {1, 1, 1, 1}, 1'000, 500},  // too short to cut: equal shares
        {{7, 10}, {2, 2}, 4, 1},
        {{0, 1}, std::vector<std::int32_t>(64, 1), 4, 1},
        {{3, 3}, {1}, 4, 1},
    };
    for (const Case& c : cases) {
        ChunkDispenser d(c.blocks, c.threads, c.least);
        const auto ranks = static_cast<std::int32_t>(c.threads.size());
        std::int64_t at = c.blocks.first, chunks = 0, all = 0;
        for (std::int32_t t : c.threads) all += t;
        std::vector<std::int64_t> lastOf(c.threads.size(), c.blocks.size() + 1);
        for (std::int32_t asker = 0; !d.exhausted(); asker = (asker + 1) % ranks, ++chunks) {
            const std::int64_t left = c.blocks.last - at;
            const BlockRange chunk = d.next(asker);
            ASSERT_EQ(chunk.first, at);
            const std::int64_t t = c.threads[asker];
            const std::int64_t share = (left * t + 4 * all - 1) / (4 * all);
            EXPECT_EQ(chunk.size(), std::min(left, std::max(share, t * c.leastThatHolds)))
                << c.blocks.size() << " blocks, chunk " << chunks;
            EXPECT_LE(chunk.size(), lastOf[asker]);
            lastOf[asker] = chunk.size();
            at = chunk.last;
        }
        EXPECT_EQ(at, c.blocks.last);
        EXPECT_TRUE(d.next(0).empty());
        // Few chunks while much is left: a share of the rest, so about 4 x threads x the
        // logarithm of the blocks per least chunk, then the least chunks at the end.
        EXPECT_LT(chunks, 4 * all * 20) << c.blocks.size();
    }
}

TEST(ChunkDispenser, TheLeastChunkPlaysForAboutTwoMillisecondsOnceThePaceIsKnown) {
    struct Case {
        double blockSeconds;
        std::int64_t least;
    };
    const Case cases[] = {
        {0, ChunkDispenser::kLeastBlocksPerThread},  // no order measured yet
        {-1, ChunkDispenser::kLeastBlocksPerThread},
        {std::numeric_limits<double>::quiet_NaN(), ChunkDispenser::kLeastBlocksPerThread},
        {133e-6, 16},  // a block of 4 games of 4 players
        {30e-6, 67},
        {0.5, ChunkDispenser::kLeastBlocksPerThread},  // slow blocks: never below the least
        {1e-15, 1 << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distributed::leastBlocksPerThread(c.blockSeconds), c.least) << c.blockSeconds;
}

TEST(ChunkDispenser, HandsOutNothingOnceClosed) {
    ChunkDispenser d({0, 1000}, {1, 1}, ChunkDispenser::kLeastBlocksPerThread);
    EXPECT_FALSE(d.next(1).empty());
    d.close();
    EXPECT_TRUE(d.exhausted());
    EXPECT_TRUE(d.next(0).empty());
    EXPECT_TRUE(d.next(1).empty());
}

RunConfig rotatedRun(std::int64_t blocks, std::int64_t maxRounds) {
    RunConfig c;
    c.players = 4;
    c.rotate = true;
    c.blocks = blocks;
    c.seed = 91;
    c.maxRounds = maxRounds;
    const engine::TMoveValues hand{false, 500, 1000, 200, 800, 60, 600};
    const engine::TMoveValues other{false, 100, 50, 0, 300, 0, 200};
    c.strategies = {
        {"", hand, nullptr}, {"", other, nullptr}, {"", {}, nullptr}, {"", hand, nullptr}};
    return c;
}

PlayOptions keepAll(std::int32_t threads, const std::atomic<bool>* cancel = nullptr) {
    PlayOptions o;
    o.threads = threads;
    o.keepGames = true;
    o.keepBlocks = true;
    o.cancel = cancel;
    return o;
}

// What rank 0 sets up before the ranks play: every game not played until one is sent.
RangeResult emptyWhole(const RunConfig& c, std::int64_t first, std::int64_t last) {
    RangeResult w;
    w.first = first;
    w.last = last;
    w.sums = experiment::RunSums(c.players);
    w.games.resize(static_cast<std::size_t>((last - first) * c.blockSize()));
    for (experiment::GameRecord& g : w.games) g.rounds = -1;
    w.blockPoints.resize(static_cast<std::size_t>((last - first) * c.players));
    w.blockDone.resize(static_cast<std::size_t>(last - first));
    w.blockCut.resize(static_cast<std::size_t>(last - first));
    return w;
}

void expectSameGames(const RangeResult& a, const RangeResult& b, std::size_t count) {
    ASSERT_GE(a.games.size(), count);
    ASSERT_GE(b.games.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(a.games[i].seed, b.games[i].seed) << i;
        ASSERT_EQ(a.games[i].rounds, b.games[i].rounds) << i;
        ASSERT_EQ(a.games[i].cut, b.games[i].cut) << i;
        ASSERT_EQ(a.games[i].halfPoints, b.games[i].halfPoints) << i;
    }
}

// Three ranks on 1, 2 and 1 threads play the chunks they are given; rank 1 is slow and
// asks far less often than the others. After `stopAfter` chunks (none when negative) the
// job stops: the dispenser closes, and the rank given the next chunk sees the stop
// before it plays a game of it.
struct Job {
    std::vector<PlayedChunks> ranks;
    std::int64_t playedUpTo = 0;  // the chunks come from the front: [first, playedUpTo)
};
Job playAsAJob(const RunConfig& c, std::int64_t first, std::int64_t last, int stopAfter) {
    const std::vector<std::int32_t> threads = {1, 2, 1};
    ChunkDispenser d({first, last}, threads, ChunkDispenser::kLeastBlocksPerThread);
    Job job{std::vector<PlayedChunks>(threads.size(), PlayedChunks(c.players)), first};
    // The first chunks in rank order, as every rank works them out; then rank 1 asks
    // once in seven.
    const std::int32_t askers[] = {0, 2, 0, 1, 2, 0, 2};
    const std::atomic<bool> stopped{true};
    for (int i = 0; !d.exhausted(); ++i) {
        const std::int32_t r = i < 3 ? i : askers[i % 7];
        const BlockRange chunk = d.next(r);
        const bool stopping = stopAfter >= 0 && i >= stopAfter;
        if (stopping) d.close();
        job.ranks[r].add(experiment::playBlocks(
            c, chunk.first, chunk.last, keepAll(threads[r], stopping ? &stopped : nullptr)));
        if (!stopping) job.playedUpTo = chunk.last;
    }
    return job;
}

TEST(PlayedChunks, PutTogetherGiveExactlyTheResultOfOneProcess) {
    // The second run cuts many games (they take about 180 rounds), so blocks are left
    // out of the sums; the third plays a range that does not start at block 0.
    struct Case {
        std::int64_t blocks, first, last, maxRounds;
    };
    for (const Case& k : {Case{600, 0, 600, experiment::kDefaultMaxRounds}, Case{300, 0, 300, 150},
                          Case{900, 250, 790, experiment::kDefaultMaxRounds}}) {
        const RunConfig c = rotatedRun(k.blocks, k.maxRounds);
        const RangeResult alone = experiment::playBlocks(c, k.first, k.last, keepAll(3));
        const Job job = playAsAJob(c, k.first, k.last, -1);

        RangeResult whole = emptyWhole(c, k.first, k.last);
        for (const PlayedChunks& rank : job.ranks) {
            distributed::placeInto(whole, rank, c.players, c.blockSize());
            whole.sums.merge(rank.sums);
            whole.blocksCompleted += rank.blocksCompleted;
        }
        EXPECT_FALSE(job.ranks[1].chunks.empty());
        EXPECT_EQ(whole.sums, alone.sums);
        EXPECT_EQ(whole.blocksCompleted, alone.blocksCompleted);
        expectSameGames(whole, alone, alone.games.size());
        EXPECT_EQ(whole.blockPoints, alone.blockPoints);
        EXPECT_EQ(whole.blockDone, alone.blockDone);
        EXPECT_EQ(whole.blockCut, alone.blockCut);
    }
}

TEST(PlayedChunks, AStoppedJobHoldsTheBlocksCompletedAndMarksTheRestNotPlayed) {
    const RunConfig c = rotatedRun(2000, experiment::kDefaultMaxRounds);
    const Job job = playAsAJob(c, 0, c.blocks, 5);
    ASSERT_GT(job.playedUpTo, 0);
    ASSERT_LT(job.playedUpTo, c.blocks);

    RangeResult whole = emptyWhole(c, 0, c.blocks);
    experiment::RunSums sums(c.players);
    std::int64_t completed = 0;
    for (const PlayedChunks& rank : job.ranks) {
        distributed::placeInto(whole, rank, c.players, c.blockSize());
        sums.merge(rank.sums);
        completed += rank.blocksCompleted;
    }
    const RangeResult played = experiment::playBlocks(c, 0, job.playedUpTo, keepAll(2));
    EXPECT_EQ(completed, job.playedUpTo);
    EXPECT_EQ(sums, played.sums);
    expectSameGames(whole, played, played.games.size());
    for (std::size_t g = played.games.size(); g < whole.games.size(); ++g)
        ASSERT_EQ(whole.games[g].rounds, -1) << g;
    for (std::int64_t b = 0; b < c.blocks; ++b)
        ASSERT_EQ(whole.blockDone[b], b < job.playedUpTo ? 1 : 0) << b;
}

TEST(PlayedChunks, RefusesPiecesThatDoNotFitTheOrderAndChangesNothing) {
    const RunConfig c = rotatedRun(100, experiment::kDefaultMaxRounds);
    PlayedChunks good(c.players);
    good.add(experiment::playBlocks(c, 10, 20, keepAll(1)));
    struct Case {
        const char* what;
        void (*damage)(PlayedChunks&);
    };
    const Case cases[] = {
        {"a chunk before the order",
         [](PlayedChunks& p) {
             p.chunks[0] = {-5, 5};
         }},
        {"a chunk past the order",
         [](PlayedChunks& p) {
             p.chunks[0] = {95, 105};
         }},
        {"an empty chunk",
         [](PlayedChunks& p) {
             p.chunks[0] = {20, 20};
         }},
        {"a game missing", [](PlayedChunks& p) { p.games.pop_back(); }},
        {"block points of another chunk",
         [](PlayedChunks& p) {
             p.chunks[0] = {10, 30};
         }},
        {"no block marks", [](PlayedChunks& p) { p.blockDone.clear(); }},
    };
    for (const Case& k : cases) {
        PlayedChunks damaged = good;
        k.damage(damaged);
        RangeResult whole = emptyWhole(c, 0, 100);
        EXPECT_THROW(distributed::placeInto(whole, damaged, c.players, c.blockSize()),
                     std::runtime_error)
            << k.what;
        for (const experiment::GameRecord& g : whole.games) ASSERT_EQ(g.rounds, -1) << k.what;
    }
}

}  // namespace
