/*
 * Turns blocks of games into counted cells, counts of cell pairs and sums for each entry, and
 * rebuilds the same record from stored parts. Playing goes through addBlock, which finds the cell
 * of each game and leaves the counting to addBlockOfCells. Reading back starts from an object
 * built with the right entries and players, then takes the cells, the pairs that refer to them by
 * index, the sums, and last complete(), which checks the parts against each other.
 */
#include "experiment/stats/placements.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "experiment/core/run_config.h"

namespace experiment {

namespace {

// The smaller cell goes in the high 32 bits, so the order of the arguments does not matter: cells
// 5 and 2 give 2 << 32 | 5.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return std::uint64_t{std::min(a, b)} << 32 | std::max(a, b);
}

}  // namespace

Placements::Placements(std::int32_t entries, std::int32_t players)
    : entries_(entries),
      players_(players),
      points_(static_cast<std::size_t>(std::max(entries, 0))),
      wins_(static_cast<std::size_t>(std::max(entries, 0))) {}

// The key is N entry bytes followed by N half-point bytes. A new key gets the next index with a
// count of 0, and its two halves are appended so that cell c starts at c * N in both arrays.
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
    std::uint32_t cells[64];
    for (std::int32_t k = 0; k < n; ++k) {
        for (std::int32_t s = 1; s <= n; ++s)
            game[s - 1] = {half[k * n + s - 1],
                           static_cast<std::uint8_t>(seats[strategyAt(s, k, n)])};
        // Best first; equal points by entry, so the cell does not depend on the seats.
        std::sort(game.begin(), game.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (std::int32_t m = 0; m < n; ++m) {
            // With three players, entry 2 on 4 half points and entries 0 and 1 on 1 each give the
            // bytes 2, 0, 1, 4, 1, 1.
            key[m] = static_cast<char>(game[m].second);
            key[n + m] = static_cast<char>(game[m].first);
        }
        cells[k] = cellOf(key);
    }
    addBlockOfCells({cells, static_cast<std::size_t>(n)});
}

void Placements::addBlockOfCells(std::span<const std::uint32_t> cells) {
    const std::int32_t n = players_;
    assert(static_cast<std::int32_t>(cells.size()) == n);
    ++blocks_;
    for (std::uint32_t c : cells) ++count_[c];

    // The pairs: each distinct cell of the block with each, by the product of their counts.
    blockCells_.assign(cells.begin(), cells.end());
    // Sorting the copy brings equal cells together as runs; the span itself keeps the order of the
    // games, which the sums below follow.
    std::sort(blockCells_.begin(), blockCells_.end());
    // Cells 7, 7, 9 add 4 to the pair (7, 7), 2 to (7, 9) and 1 to (9, 9). Starting b at a visits
    // each pair of distinct cells once.
    for (std::size_t a = 0; a < blockCells_.size();) {
        std::size_t aEnd = a + 1;
        while (aEnd < blockCells_.size() && blockCells_[aEnd] == blockCells_[a]) ++aEnd;
        for (std::size_t b = a; b < blockCells_.size();) {
            std::size_t bEnd = b + 1;
            while (bEnd < blockCells_.size() && blockCells_[bEnd] == blockCells_[b]) ++bEnd;
            pairs_[pairKey(blockCells_[a], blockCells_[b])] +=
                static_cast<std::int64_t>((aEnd - a) * (bEnd - b));
            b = bEnd;
        }
        a = aEnd;
    }

    // Each entry's points, wins and games in this block, the games in their order.
    x_.assign(static_cast<std::size_t>(entries_), 0.0);
    w_.assign(static_cast<std::size_t>(entries_), 0.0);
    g_.assign(static_cast<std::size_t>(entries_), 0.0);
    for (std::uint32_t c : cells) {
        const auto e = cellEntries(c);
        const auto h = cellHalf(c);
        // The half points are sorted best first, so those sharing first place are the first onTop
        // members; two of them get half a win each.
        std::int32_t onTop = 1;
        while (onTop < n && h[onTop] == h[0]) ++onTop;
        for (std::int32_t m = 0; m < n; ++m) {
            x_[e[m]] += h[m];
            g_[e[m]] += 1;
            if (m < onTop) w_[e[m]] += 1.0 / onTop;
        }
    }
    for (std::int32_t i = 0; i < entries_; ++i) {
        // An entry that sat out the block gets no sample, so its block count covers only the
        // blocks it played in.
        if (g_[i] == 0) continue;
        points_[i].add(x_[i], g_[i]);
        wins_[i].add(w_[i], g_[i]);
    }
}

std::vector<CellPair> Placements::cellPairs() const {
    std::vector<CellPair> out;
    out.reserve(pairs_.size());
    for (const auto& [key, count] : pairs_)
        out.push_back(
            {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key), count});
    // The hash map has no fixed order; sorting makes the list the same for equal records.
    std::sort(out.begin(), out.end(), [](const CellPair& a, const CellPair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return out;
}

bool Placements::addCell(std::span<const std::uint8_t> entries, std::span<const std::int8_t> half,
                         std::int64_t games) {
    const std::int32_t n = players_;
    if (static_cast<std::int32_t>(entries.size()) != n ||
        static_cast<std::int32_t>(half.size()) != n || games < 0)
        return false;
    for (std::int32_t m = 0; m < n; ++m) {
        // With four players half points run from 0 to 6.
        if (entries[m] >= entries_ || half[m] < 0 || half[m] > 2 * (n - 1)) return false;
        // Demands the order addBlock sorts into; otherwise one outcome could be stored under two
        // keys.
        if (m > 0 &&
            (half[m] > half[m - 1] || (half[m] == half[m - 1] && entries[m] < entries[m - 1])))
            return false;
    }
    std::string key(entries.begin(), entries.end());
    key.append(half.begin(), half.end());
    if (index_.contains(key)) return false;
    // The cell gets the next free index, so cells must be added in the order of the indices that
    // the stored pairs use.
    count_[cellOf(key)] = games;
    return true;
}

bool Placements::addCellPair(const CellPair& pair) {
    // As first is not above second, checking second against the known cells covers both; the cells
    // must therefore be added before the pairs.
    if (pair.first > pair.second || pair.second >= count_.size() || pair.count < 1) return false;
    // False for a pair already present, whose count then stays as it was.
    return pairs_.try_emplace(pairKey(pair.first, pair.second), pair.count).second;
}

// Stores the sums unchecked; complete() compares them with the cells.
void Placements::setSums(std::int32_t entry, const BlockRatioSums& points,
                         const BlockRatioSums& wins) {
    points_[entry] = points;
    wins_[entry] = wins;
}

std::string Placements::complete(std::int64_t blocks, std::int64_t cutBlocks) {
    const std::int32_t n = players_;
    blocks_ = blocks;
    cutBlocks_ = cutBlocks;
    // 128 bits, so that adding up and multiplying 64-bit counts read from outside cannot overflow
    // before they are compared.
    __extension__ using Wide = __int128;
    Wide games = 0;
    for (const std::int64_t c : count_) games += c;
    if (games != Wide{blocks} * n) return "cell games that are not those of its blocks";

    // Every game of a cell meets the N games of its block: a cell's pairs add up to N times
    // its games.
    std::vector<Wide> met(count_.size(), 0);
    for (const auto& [key, count] : pairs_) {
        const auto a = static_cast<std::size_t>(key >> 32);
        const auto b = static_cast<std::size_t>(key & 0xFFFFFFFFu);
        met[a] += count;
        // A pair of different cells is stored once but counts for both; a cell with itself already
        // holds the square. In a block 7, 7, 9 cell 7 meets 4 + 2 = 6 = 2 * 3 games and cell 9
        // meets 2 + 1 = 3.
        if (a != b) met[b] += count;
    }
    for (std::size_t c = 0; c < count_.size(); ++c)
        if (met[c] != Wide{count_[c]} * n) return "pairs of cells that are not those of its games";

    // Each entry's sums against its cells: the same games, points and blocks, and wins
    // within rounding.
    std::vector<Wide> entryGames(static_cast<std::size_t>(entries_), 0),
        entryHalf(static_cast<std::size_t>(entries_), 0),
        atTable(static_cast<std::size_t>(entries_), 0);
    std::vector<long double> entryWins(static_cast<std::size_t>(entries_), 0);
    std::vector<char> seen(static_cast<std::size_t>(entries_));
    for (std::size_t c = 0; c < count_.size(); ++c) {
        const auto e = cellEntries(static_cast<std::int64_t>(c));
        const auto h = cellHalf(static_cast<std::int64_t>(c));
        std::int32_t onTop = 1;
        while (onTop < n && h[onTop] == h[0]) ++onTop;
        std::fill(seen.begin(), seen.end(), 0);
        for (std::int32_t m = 0; m < n; ++m) {
            entryGames[e[m]] += count_[c];
            entryHalf[e[m]] += Wide{count_[c]} * h[m];
            if (m < onTop) entryWins[e[m]] += static_cast<long double>(count_[c]) / onTop;
            // An entry may hold several seats of a game, so seen lets the game count once here,
            // while games and points count every seat.
            if (!seen[e[m]]) atTable[e[m]] += count_[c];
            seen[e[m]] = 1;
        }
    }
    for (std::int32_t i = 0; i < entries_; ++i) {
        const BlockRatioSums& p = points_[i];
        const BlockRatioSums& w = wins_[i];
        // Both sums were fed the same games per block, so their g, gg and blocks must match. An
        // entry at the table sits in all N games of the block, hence blocks * N. Half points are
        // whole numbers and compared exactly; shares such as 1/3 are rounded, so wins get a
        // tolerance, in a form that also refuses NaN.
        if (p.blocks != w.blocks || p.g != w.g || p.gg != w.gg ||
            Wide{p.blocks} * n != atTable[i] || p.g != static_cast<long double>(entryGames[i]) ||
            p.x != static_cast<long double>(entryHalf[i]) ||
            !(std::abs(w.x - entryWins[i]) <= 1e-9L * (1 + entryWins[i])) || p.xx < 0 || w.xx < 0 ||
            p.gg < 0 || !std::isfinite(p.xg) || !std::isfinite(w.xg))
            return "sums of entry " + std::to_string(i + 1) + " that are not those of its games";
    }
    return {};
}

}  // namespace experiment
