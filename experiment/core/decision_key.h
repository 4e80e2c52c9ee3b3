#pragma once
// The key of a player's decision: its only source of chance, so that a game replays for
// its seed on any thread of any process. It is one-way: SipHash-2-4, a keyed hash, with
// the game's seed as its key and a domain constant of its own, over the decision's
// number. The dice of the game come from the same seed by an invertible mix (see
// engine/keyed_dice.h); a key made by that mix could be turned back into the seed and so
// into every throw to come, which a key of a keyed hash cannot, by a player in this
// process or by a program at the other end of a pipe.

#include <cstdint>

namespace experiment {

// SipHash-2-4 of the eight bytes of `message` (little-endian) under the key (k0, k1).
std::uint64_t sipHash(std::uint64_t k0, std::uint64_t k1, std::uint64_t message) noexcept;

// The key of decision `number` (0, 1, ...) of the game on `gameSeed`.
std::uint64_t decisionKey(std::uint64_t gameSeed, std::uint64_t number) noexcept;

}  // namespace experiment
