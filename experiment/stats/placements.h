#pragma once
// The exact results of a tournament so far, reduced to what its rating list needs. A game
// is kept as a cell: its N (entry, half points) pairs sorted best first, so seat labels
// play no part and repeated outcomes share one cell with a count. A block (N games of one
// table, rotated on shared dice) is the independent unit of the intervals, and what they
// need of it is kept as it comes: how often two cells met in one block (the spread of the
// blocks' scores is a sum over those pairs) and each entry's sums of points, wins and games
// over blocks. So the record grows with the distinct outcomes and pairs of outcomes, never
// with the games: once a table's outcomes have all been seen, more games add nothing but
// counts. Blocks added in one order give the same record, bit for bit, as the same blocks
// added by any other split of the work, and it is the whole state a checkpoint needs.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace experiment {

// Over blocks: the sums of an entry's x (points, or wins) and g (games) per block, for a
// ratio estimate with its spread. Long double, added in the order the blocks came.
struct BlockRatioSums {
    long double x = 0, xx = 0, xg = 0, g = 0, gg = 0;
    std::int64_t blocks = 0;

    void add(double xb, double gb) {
        x += xb, xx += xb * xb, xg += xb * gb, g += gb, gg += gb * gb;
        ++blocks;
    }
    friend bool operator==(const BlockRatioSums&, const BlockRatioSums&) = default;
};

// Two cells (first <= second) and how often they met in one block: the sum over blocks of
// the product of their counts there, so a cell with itself counts the squares.
struct CellPair {
    std::uint32_t first = 0, second = 0;
    std::int64_t count = 0;
    friend bool operator==(const CellPair&, const CellPair&) = default;
};

class Placements {
public:
    Placements() = default;
    Placements(std::int32_t entries, std::int32_t players);

    // One block: seats[s - 1] is the entry in seat s at the block's first game, and game k
    // has it k seats further on (as a rotated run plays them); half[k * N + s - 1] holds
    // 2 x the points of seat s in game k. A block with a cut game is counted and left out.
    void addBlock(std::span<const std::int32_t> seats, std::span<const std::int8_t> half, bool cut);
    void addCutBlocks(std::int64_t count) noexcept { cutBlocks_ += count; }

    std::int32_t entries() const noexcept { return entries_; }
    std::int32_t players() const noexcept { return players_; }
    std::int64_t blocks() const noexcept { return blocks_; }
    std::int64_t games() const noexcept { return blocks_ * players_; }
    std::int64_t cutBlocks() const noexcept { return cutBlocks_; }

    std::int64_t cells() const noexcept { return static_cast<std::int64_t>(count_.size()); }
    std::span<const std::uint8_t> cellEntries(std::int64_t c) const {
        return {cellEntries_.data() + c * players_, static_cast<std::size_t>(players_)};
    }
    std::span<const std::int8_t> cellHalf(std::int64_t c) const {
        return {cellHalf_.data() + c * players_, static_cast<std::size_t>(players_)};
    }
    std::int64_t cellGames(std::int64_t c) const { return count_[static_cast<std::size_t>(c)]; }

    // Every pair of cells that met in a block, by (first, second).
    std::vector<CellPair> cellPairs() const;
    std::int64_t cellPairCount() const noexcept { return static_cast<std::int64_t>(pairs_.size()); }
    // Entry i's half points and its wins (a win shared by k counting 1/k) against its
    // games, one sample a block it played in.
    const BlockRatioSums& pointSums(std::int32_t i) const { return points_[i]; }
    const BlockRatioSums& winSums(std::int32_t i) const { return wins_[i]; }

    // A record read back (a checkpoint), each part checked as it comes: a cell (entries in
    // range, half points in 0..2N-2 and sorted, not seen before) with its games, a pair of
    // known cells met at least once, each entry's sums, and last the counts of blocks.
    // complete() then says whether the parts agree with each other and with that many
    // blocks; it names the first disagreement, or is empty.
    bool addCell(std::span<const std::uint8_t> entries, std::span<const std::int8_t> half,
                 std::int64_t games);
    bool addCellPair(const CellPair& pair);
    void setSums(std::int32_t entry, const BlockRatioSums& points, const BlockRatioSums& wins);
    std::string complete(std::int64_t blocks, std::int64_t cutBlocks);
    // A block of known cells, as an older checkpoint lists them.
    void addBlockOfCells(std::span<const std::uint32_t> cells);

    friend bool operator==(const Placements& a, const Placements& b) {
        return a.entries_ == b.entries_ && a.players_ == b.players_ && a.blocks_ == b.blocks_ &&
               a.cutBlocks_ == b.cutBlocks_ && a.cellEntries_ == b.cellEntries_ &&
               a.cellHalf_ == b.cellHalf_ && a.count_ == b.count_ && a.pairs_ == b.pairs_ &&
               a.points_ == b.points_ && a.wins_ == b.wins_;
    }

private:
    std::uint32_t cellOf(const std::string& key);

    std::int32_t entries_ = 0, players_ = 0;
    std::int64_t blocks_ = 0, cutBlocks_ = 0;
    std::vector<std::uint8_t> cellEntries_;
    std::vector<std::int8_t> cellHalf_;
    std::vector<std::int64_t> count_;
    std::unordered_map<std::string, std::uint32_t> index_;
    std::unordered_map<std::uint64_t, std::int64_t> pairs_;  // first << 32 | second
    std::vector<BlockRatioSums> points_, wins_;
    // Scratch of addBlock, kept so a block costs no allocation.
    std::vector<std::uint32_t> blockCells_;
    std::vector<double> x_, w_, g_;
};

}  // namespace experiment
