#pragma once
// Where on the track each strategy hits and is hit, summed over the counted games of a
// run: for every strategy and every field of the track as its own figures count it
// (progress 1 its entry field .. L = 15 N the last field before its home row), the hits
// its figures made landing there and the hits its figures took standing there. Kept
// only when the run asks for it; like the other sums the counts are exact and mergeable.

#include <cstdint>
#include <span>
#include <vector>

namespace experiment {

// One hit of a game: the seat (1..N) whose figure landed on the field and how far that
// figure had come, the seat whose figure was standing there and how far that one had
// come; each progress counted for the figure's own seat, 1..L.
struct Hit {
    std::int32_t hitter = 0, hitterProgress = 0;
    std::int32_t victim = 0, victimProgress = 0;
    friend bool operator==(const Hit&, const Hit&) = default;
};

struct HitMap {
    std::int32_t strategies = 0;   // N
    std::int32_t trackLength = 0;  // L = 15 N; 0 when the map is not kept
    // Strategy i (0..N-1), progress k (1..L) at i * L + k - 1.
    std::vector<std::int64_t> hits, wasHit;

    HitMap() = default;
    explicit HitMap(std::int32_t players);

    bool kept() const noexcept { return trackLength > 0; }
    std::size_t at(std::int32_t strategy, std::int32_t progress) const noexcept {
        return static_cast<std::size_t>(strategy) * static_cast<std::size_t>(trackLength) +
               static_cast<std::size_t>(progress - 1);
    }
    // The hits of game `gameInBlock` of a block, the seats' strategies rotated as in it.
    void addGame(std::span<const Hit> game, std::int32_t gameInBlock);
    void merge(const HitMap& other);
    friend bool operator==(const HitMap&, const HitMap&) = default;
};

}  // namespace experiment
