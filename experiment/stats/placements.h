#pragma once
// The exact results of a tournament so far: for every block (N games of one table, rotated
// on shared dice) which entry placed how in each game. A game is kept as a cell: its N
// (entry, half points) pairs sorted best first, so seat labels play no part and repeated
// outcomes share one cell; a block is the N cells of its games. Whole numbers only, so
// the record of blocks added in one order is equal, bit for bit, to the same blocks added
// by any other split of the work, and it is the whole state a checkpoint needs.
//
// Memory: 4 bytes per game and a cell per distinct outcome.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace experiment {

class Placements {
public:
    Placements() = default;
    Placements(std::int32_t entries, std::int32_t players);

    // One block: seats[s - 1] is the entry in seat s at the block's first game, and game k
    // has it k seats further on (as a rotated run plays them); half[k * N + s - 1] holds
    // 2 x the points of seat s in game k. A block with a cut game is counted and left out.
    void addBlock(std::span<const std::int32_t> seats, std::span<const std::int8_t> half, bool cut);
    // One block from cells already known (a checkpoint read back).
    void addBlockOfCells(std::span<const std::uint32_t> cells);
    // A cell as a checkpoint gives it: entries and half points best first; its index.
    // Checked: entries in range, half points in 0..2N-2 and sorted.
    bool addCell(std::span<const std::uint8_t> entries, std::span<const std::int8_t> half);
    void addCutBlocks(std::int64_t count) noexcept { cutBlocks_ += count; }

    std::int32_t entries() const noexcept { return entries_; }
    std::int32_t players() const noexcept { return players_; }
    std::int64_t blocks() const noexcept {
        return players_ == 0 ? 0 : static_cast<std::int64_t>(blocks_.size()) / players_;
    }
    std::int64_t games() const noexcept { return static_cast<std::int64_t>(blocks_.size()); }
    std::int64_t cutBlocks() const noexcept { return cutBlocks_; }

    std::int64_t cells() const noexcept { return static_cast<std::int64_t>(count_.size()); }
    std::span<const std::uint8_t> cellEntries(std::int64_t c) const {
        return {cellEntries_.data() + c * players_, static_cast<std::size_t>(players_)};
    }
    std::span<const std::int8_t> cellHalf(std::int64_t c) const {
        return {cellHalf_.data() + c * players_, static_cast<std::size_t>(players_)};
    }
    std::int64_t cellGames(std::int64_t c) const { return count_[static_cast<std::size_t>(c)]; }
    std::span<const std::uint32_t> blockCells(std::int64_t b) const {
        return {blocks_.data() + b * players_, static_cast<std::size_t>(players_)};
    }

    friend bool operator==(const Placements& a, const Placements& b) {
        return a.entries_ == b.entries_ && a.players_ == b.players_ &&
               a.cutBlocks_ == b.cutBlocks_ && a.blocks_ == b.blocks_ &&
               a.cellEntries_ == b.cellEntries_ && a.cellHalf_ == b.cellHalf_;
    }

private:
    std::uint32_t cellOf(const std::string& key);

    std::int32_t entries_ = 0, players_ = 0;
    std::int64_t cutBlocks_ = 0;
    std::vector<std::uint32_t> blocks_;  // N cells per block
    std::vector<std::uint8_t> cellEntries_;
    std::vector<std::int8_t> cellHalf_;
    std::vector<std::int64_t> count_;
    std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace experiment
