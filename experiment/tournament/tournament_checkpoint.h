#pragma once
// The checkpoint of a tournament: its definition and the placements of its whole visits
// (their distinct outcomes with counts, the pairs of outcomes met in a block, the entries'
// sums over blocks; see Placements), as text that grows with the outcomes seen, not with
// the games. Since every visit is the same games whoever plays it, that is the whole state:
// a resumed tournament plays on from the next visit and ends where the uninterrupted one
// would, bit for bit. A checkpoint may be resumed with more rounds than it was written for.

#include <optional>
#include <string>
#include <string_view>

#include "experiment/core/checkpoint_format.h"
#include "experiment/tournament/tournament.h"

namespace experiment {

// In the one form of every checkpoint (head, key, state, checksum); earlier forms without
// a checksum (versions 1 to 3) are read as well.
inline constexpr CheckpointKind kTournamentCheckpoint{"tournament", 4, "tournament checkpoint",
                                                      "tournament"};

std::string checkpointText(const TournamentConfig& config, const TournamentState& state);

struct ParsedTournament {
    std::optional<TournamentState> state;
    std::string error;  // why the bytes are refused, when state is empty
};

// The state a checkpoint written for `config` holds; refused when the bytes are no such
// checkpoint, are damaged or inconsistent, or were written for another tournament (the
// error names the first setting that differs, with both values).
ParsedTournament parseTournamentCheckpoint(std::string_view bytes, const TournamentConfig& config);

}  // namespace experiment
