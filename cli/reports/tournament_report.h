#pragma once
// What a tournament shows: the rating list (as text, sorted best first, each entry with
// its interval and its likelihood of superiority over the next), the matrices of
// likelihoods of superiority and of placing first among a pair, and the same as JSON and
// CSV. Pure functions of the standings; numbers in the C locale.

#include <string>
#include <vector>

#include "cli/reports/chart.h"
#include "cli/reports/report_json.h"
#include "experiment/stats/ratings.h"
#include "experiment/tournament/tournament.h"

namespace cli {

struct TournamentReport {
    const experiment::TournamentConfig* config = nullptr;
    experiment::Standings standings;
    std::int64_t gamesPlanned = 0;
    double seconds = 0;
    bool partial = false;
    std::int64_t gamesAsked = 0;
    bool seedDrawn = false;
};

// Indices of the entries best first (entries without games last, in their order).
std::vector<std::int32_t> rankOrder(const experiment::Standings& s);

// The rating list; `full` adds the two matrices.
std::string standingsText(const TournamentReport& report, bool full);
// `head` as the context gives it (command line, threads, processes); the report adds the
// rest.
std::string standingsJson(const TournamentReport& report, JsonHead head);
std::string standingsCsv(const TournamentReport& report);

// The ratings as rows, best at the top, each with its interval drawn across, a row for
// every entry however many there are. The scale is that of the entries other than the
// anchor when the anchor's 0 lies far outside it (it would squeeze them into a sliver):
// the anchor is then left out and the note says where it lies. No title.
Chart ratingChart(const TournamentReport& report);

}  // namespace cli
