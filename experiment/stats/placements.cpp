#include "experiment/stats/placements.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "experiment/core/run_config.h"

namespace experiment {

Placements::Placements(std::int32_t entries, std::int32_t players)
    : entries_(entries), players_(players) {}

std::uint32_t Placements::cellOf(const std::string& key) {
    const auto [it, added] = index_.try_emplace(key, static_cast<std::uint32_t>(count_.size()));
    if (added) {
        const auto n = static_cast<std::size_t>(players_);
        cellEntries_.insert(cellEntries_.end(), key.begin(), key.begin() + n);
        cellHalf_.insert(cellHalf_.end(), key.begin() + n, key.end());
        count_.push_back(0);
    }
    return it->second;
}

void Placements::addBlock(std::span<const std::int32_t> seats, std::span<const std::int8_t> half,
                          bool cut) {
    const std::int32_t n = players_;
    assert(static_cast<std::int32_t>(seats.size()) == n);
    assert(static_cast<std::int32_t>(half.size()) == n * n);
    if (cut) {
        ++cutBlocks_;
        return;
    }
    std::vector<std::pair<std::int8_t, std::uint8_t>> game(static_cast<std::size_t>(n));
    std::string key(static_cast<std::size_t>(2 * n), '\0');
    for (std::int32_t k = 0; k < n; ++k) {
        for (std::int32_t s = 1; s <= n; ++s)
            game[s - 1] = {half[k * n + s - 1],
                           static_cast<std::uint8_t>(seats[strategyAt(s, k, n)])};
        // Best first; equal points by entry, so the cell does not depend on the seats.
        std::sort(game.begin(), game.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (std::int32_t m = 0; m < n; ++m) {
            key[m] = static_cast<char>(game[m].second);
            key[n + m] = static_cast<char>(game[m].first);
        }
        const std::uint32_t c = cellOf(key);
        ++count_[c];
        blocks_.push_back(c);
    }
}

void Placements::addBlockOfCells(std::span<const std::uint32_t> cells) {
    assert(static_cast<std::int32_t>(cells.size()) == players_);
    for (std::uint32_t c : cells) {
        assert(c < count_.size());
        ++count_[c];
        blocks_.push_back(c);
    }
}

bool Placements::addCell(std::span<const std::uint8_t> entries, std::span<const std::int8_t> half) {
    const std::int32_t n = players_;
    if (static_cast<std::int32_t>(entries.size()) != n ||
        static_cast<std::int32_t>(half.size()) != n)
        return false;
    for (std::int32_t m = 0; m < n; ++m) {
        if (entries[m] >= entries_ || half[m] < 0 || half[m] > 2 * (n - 1)) return false;
        if (m > 0 &&
            (half[m] > half[m - 1] || (half[m] == half[m - 1] && entries[m] < entries[m - 1])))
            return false;
    }
    std::string key(entries.begin(), entries.end());
    key.append(half.begin(), half.end());
    if (index_.contains(key)) return false;
    cellOf(key);
    return true;
}

}  // namespace experiment
