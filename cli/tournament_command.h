#pragma once
// tessarix-batch tournament: many strategies at tables of N seats, one rating list with
// 95 % intervals, shown as it grows. Parses, calls the runner of the experiment library,
// prints and writes; the games are played by `player` (this process or an MPI job).

#include <optional>
#include <string>

#include "experiment/block_player.h"
#include "experiment/tournament.h"

namespace cli {

struct TournamentRequest {
    experiment::TournamentConfig config;
    std::int32_t anchor = 0;
    std::int64_t gamesAsked = 0;
    std::int64_t interim = 0;  // games between two interim lists; 0 none
    std::int32_t threads = 1;
    bool quiet = false, progress = false, seedDrawn = false;
    std::string jsonPath, csvPath, plotPath, checkpointPath, resumePath;
    std::optional<experiment::TournamentState> resumed;
};

// The request of a command line (after "tournament"); nothing and the exit status when
// it was help (0) or bad input (2, one line on standard error naming the option). Reads
// and checks a checkpoint to resume; checks every output path; plays nothing.
std::optional<int> parseTournament(int argc, const char* const* argv, TournamentRequest& out);

int tournamentMain(int argc, const char* const* argv, experiment::BlockPlayer& player);

}  // namespace cli
