/*
 * Renders the standings of a tournament as a text table, JSON, CSV and a rating chart. The four
 * writers read the same report and go through the entries in the order rankOrder gives, so a rank
 * means the same entry everywhere. Inside, entries are known by their index in the config, which
 * also indexes the standings table and its pairwise values; a rank is just a position in that
 * order. Values that could not be computed are NaN, and each form has its own way of showing them.
 */
#include "cli/reports/tournament_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numeric>

#include "cli/reports/csv_text.h"
#include "experiment/players/strategy_text.h"

namespace cli {

namespace {

using experiment::Interval;
using experiment::Standings;

// NaN becomes a dash here, so the table's cells need no test of their own. The pattern must take
// exactly one double.
std::string format(const char* pattern, double value) {
    if (std::isnan(value)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A text already as wide as the column is returned whole, which pushes the rest of its line right
// rather than losing characters. The width is counted in bytes.
std::string padded(const std::string& text, std::size_t width, bool right = false) {
    if (text.size() >= width) return text;
    const std::string pad(width - text.size(), ' ');
    return right ? pad + text : text + pad;
}

std::size_t nameWidth(const experiment::TournamentConfig& c) {
    // Starts at 4, the length of the heading "Name".
    std::size_t w = 4;
    for (const auto& e : c.entries) w = std::max(w, e.name.size());
    return w;
}

std::string intervalOf(const Interval& i, const char* pattern, double scale = 1) {
    // A NaN lower bound stands for the whole interval being unknown. The scale turns shares into
    // percent: 0.25 with 100 prints as 25.00.
    if (std::isnan(i.low)) return "-";
    return "[" + format(pattern, scale * i.low) + ", " + format(pattern, scale * i.high) + "]";
}

}  // namespace

std::vector<std::int32_t> rankOrder(const Standings& s) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(s.entries));
    std::iota(order.begin(), order.end(), 0);
    // An entry without a rating sorts last. NaN itself must not reach the comparison, since it is
    // neither above nor below any number and would break the ordering the sort relies on.
    const auto key = [&](std::int32_t i) {
        const double r = s.table[i].rating.estimate;
        return std::isnan(r) ? -INFINITY : r;
    };
    // Stable, so entries with equal ratings keep their order from the config and repeated output
    // agrees.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return key(a) > key(b); });
    return order;
}

std::string standingsText(const TournamentReport& report, bool full) {
    const Standings& s = report.standings;
    const experiment::TournamentConfig& c = *report.config;
    const std::size_t w = nameWidth(c);
    std::string out;
    char line[256];
    // The temporary string behind c_str() lives until the end of this whole statement, long enough
    // for snprintf to copy it; it could not be kept in a pointer for later.
    std::snprintf(
        line, sizeof line, "%s after %lld of %lld games (%lld blocks of %d%s), %s = 0%s\n",
        report.partial ? "PARTIAL standings" : "Standings", static_cast<long long>(s.games),
        static_cast<long long>(report.gamesPlanned), static_cast<long long>(s.blocks), c.players,
        s.cutBlocks > 0 ? (", " + std::to_string(s.cutBlocks) + " with a cut game left out").c_str()
                        : "",
        c.entries[s.anchor].name.c_str(), report.partial ? ": stopped before the end" : "");
    out += line;
    if (!s.converged)
        out += "The rating fit stopped at its cap of " +
               std::to_string(experiment::kMaxFitIterations) +
               " steps before it converged: the ratings are those of its last step.\n";
    out += "Rank  " + padded("Name", w) +
           "   Rating  95 % interval      LoS next  Points/game  95 % interval      "
           "Win share  95 % interval    Games\n";
    const std::vector<std::int32_t> order = rankOrder(s);
    for (std::size_t r = 0; r < order.size(); ++r) {
        const std::int32_t i = order[r];
        const experiment::EntryStanding& e = s.table[i];
        // Compares the entry with the one ranked just below it, so the last row has nothing to
        // show.
        const std::string los =
            r + 1 < order.size() ? format("%.1f %%", 100 * s.los(i, order[r + 1])) : "";
        // The widths here (4, name, 7, 17, 8, 11, 17, 9, 16, 7) belong to the headings above and
        // have to change together with them.
        out += padded(std::to_string(r + 1), 4, true) + "  " + padded(c.entries[i].name, w) + "  " +
               padded(format("%+.1f", e.rating.estimate), 7, true) + "  " +
               padded(i == s.anchor ? "(anchor)" : intervalOf(e.rating, "%+.1f"), 17) + "  " +
               padded(los, 8, true) + "  " + padded(format("%.4f", e.points.estimate), 11, true) +
               "  " + padded(intervalOf(e.points, "%.4f"), 17) + "  " +
               padded(format("%.2f %%", 100 * e.winShare.estimate), 9, true) + "  " +
               padded(intervalOf(e.winShare, "%.2f", 100), 16) + "  " +
               padded(std::to_string(e.games), 7, true) + "\n";
    }
    if (!full) return out;

    // Prints one square table in rank order, with columns headed by rank alone to keep them
    // narrow. cell receives two config indexes, not ranks, and returns a fraction: 0.634 is shown
    // as 63.4. The diagonal gets a dash without a call to cell.
    const auto matrix = [&](const char* title, const auto& cell) {
        out += title;
        out += padded("", w + 2);
        for (std::size_t r = 0; r < order.size(); ++r)
            out += padded(std::to_string(r + 1), 6, true);
        out += "\n";
        for (std::size_t r = 0; r < order.size(); ++r) {
            out +=
                padded(std::to_string(r + 1), 2, true) + " " + padded(c.entries[order[r]].name, w);
            for (std::int32_t j : order)
                out +=
                    padded(j == order[r] ? "-" : format("%.1f", 100 * cell(order[r], j)), 6, true);
            out += "\n";
        }
    };
    matrix("Likelihood of superiority, % (row stronger than column):\n",
           [&](std::int32_t i, std::int32_t j) { return s.los(i, j); });
    matrix("Placed before, % of their meetings (row before column, a tie half):\n",
           [&](std::int32_t i, std::int32_t j) { return s.placedBefore(i, j); });
    return out;
}

// The head is a copy that is completed here: command, partial, config, seconds and timing are
// overwritten, while the command line, threads and processes must already be set by the caller.
std::string standingsJson(const TournamentReport& report, JsonHead head) {
    const Standings& s = report.standings;
    const experiment::TournamentConfig& c = *report.config;
    Json entries = Json::array();
    // The entries carry no rank field; their order in the list is the ranking.
    for (const std::int32_t i : rankOrder(s)) {
        const experiment::EntryStanding& e = s.table[i];
        Json los = Json::object(), before = Json::object();
        for (std::int32_t j = 0; j < s.entries; ++j) {
            if (j == i) continue;
            // Opponents are keyed by name, so two entries with the same name would share one key
            // and the later value would stay.
            los[c.entries[j].name] = jsonNumber(s.los(i, j));
            before[c.entries[j].name] = jsonNumber(s.placedBefore(i, j));
        }
        entries.push_back(Json{{"name", c.entries[i].name},
                               {"strategy", experiment::strategyText(c.entries[i])},
                               {"rating", estimateJson(e.rating)},
                               {"rating_se", jsonNumber(e.ratingSe)},
                               {"points_per_game", estimateJson(e.points)},
                               {"win_share", estimateJson(e.winShare)},
                               {"games", e.games},
                               {"likelihood_of_superiority", los},
                               {"placed_before", before}});
    }
    head.command = "tournament";
    head.partial = report.partial;
    head.config = {
        {"players", c.players},
        {"scoring", c.placement ? "placement" : "win"},
        {"seed", c.seed},
        {"seed_drawn", report.seedDrawn},
        {"gauntlet", c.candidate >= 0 ? Json(c.entries[c.candidate].name) : Json(nullptr)},
        {"anchor", c.entries[s.anchor].name},
        {"max_rounds", c.maxRounds},
        {"table_blocks", c.blocksPerVisit()},
        {"rounds", c.rounds},
        {"games_asked", report.gamesAsked},
        {"games_planned", report.gamesPlanned}};
    head.seconds = report.seconds;
    // Games of blocks left out of the standings took time as well, so they are counted back in at
    // one game per player and block. With 1000 games, 5 cut blocks, 4 players and 10 seconds the
    // rate is 1020 / 10 = 102. No elapsed time gives null instead of a division by zero.
    head.timing = {
        {"games_per_second",
         report.seconds > 0
             ? jsonNumber(static_cast<double>(s.games + s.cutBlocks * c.players) / report.seconds)
             : Json(nullptr)}};
    // These names must differ from those of the head, or jsonDocument throws.
    const Json fields{{"games", s.games},
                      {"blocks", s.blocks},
                      {"cut_blocks", s.cutBlocks},
                      {"interval", "95 %, sandwich over blocks"},
                      {"fit", {{"steps", s.iterations}, {"converged", s.converged}}},
                      {"entries", entries}};
    return jsonText(jsonDocument(head, fields));
}

std::string standingsCsv(const TournamentReport& report) {
    const Standings& s = report.standings;
    const experiment::TournamentConfig& c = *report.config;
    // The head and the row below are matched by position alone, so a new column has to go into
    // both at the same place.
    std::string out =
        "rank,name,strategy,rating,rating_low,rating_high,rating_se,points_per_game,"
        "points_per_game_low,points_per_game_high,win_share,win_share_low,win_share_high,games,"
        "partial\n";
    std::int32_t rank = 0;
    for (const std::int32_t i : rankOrder(s)) {
        const experiment::EntryStanding& e = s.table[i];
        // Ranks simply count up, also across equal ratings. The partial flag is repeated in each
        // row.
        out += csv::row({csv::whole(++rank), csv::text(c.entries[i].name),
                         csv::text(experiment::strategyText(c.entries[i])),
                         csv::measured(e.rating.estimate), csv::measured(e.rating.low),
                         csv::measured(e.rating.high), csv::measured(e.ratingSe),
                         csv::measured(e.points.estimate), csv::measured(e.points.low),
                         csv::measured(e.points.high), csv::measured(e.winShare.estimate),
                         csv::measured(e.winShare.low), csv::measured(e.winShare.high),
                         csv::whole(e.games), csv::yesNo(report.partial)});
    }
    return out;
}

Chart ratingChart(const TournamentReport& report) {
    const Standings& s = report.standings;
    const experiment::TournamentConfig& c = *report.config;
    Chart chart;
    chart.xLabel = "rating over " + c.entries[s.anchor].name + " (Elo points), 95 % interval";
    const std::vector<std::int32_t> order = rankOrder(s);
    const auto rows = static_cast<std::int32_t>(order.size());
    // 22 pixels a row with a floor of 600: 21 rows would need 592 and get 600, 30 rows get 790.
    chart.height = std::max(600, 130 + 22 * rows);

    // The span of the others' intervals, and whether the anchor fits beside them.
    double low = INFINITY, high = -INFINITY;
    for (const std::int32_t i : order) {
        const Interval& r = s.table[i].rating;
        // The anchor is left out because its place at 0 is what the span is compared with below. A
        // missing bound is replaced by the estimate, so such an entry still widens the span.
        if (i == s.anchor || !std::isfinite(r.estimate)) continue;
        low = std::min({low, r.estimate, std::isfinite(r.low) ? r.low : r.estimate});
        high = std::max({high, r.estimate, std::isfinite(r.high) ? r.high : r.estimate});
    }
    // At least 1, so a single entry without an interval still has a span to compare with. If no
    // entry had a rating, low stays above high and the test below is false.
    const double span = std::max(high - low, 1.0);
    // The anchor is off the scale when 0 lies more than one span beyond the nearer end. Ratings
    // from 300 to 400 give 300 - 100 > 0, so it is dropped; from 80 to 200 they give 80 - 120 < 0,
    // and it stays.
    const bool anchorOff = low <= high && (low - span > 0 || high + span < 0);
    if (anchorOff) {
        chart.xFrom = low;
        chart.xTo = high;
        chart.note = c.entries[s.anchor].name + " (the anchor, 0) lies off the scale to the " +
                     (low > 0 ? "left" : "right");
    }

    ChartSeries ratings;
    ratings.colour = 0xC82828;
    ratings.line = false;
    ratings.marks = true;
    ratings.barsAlongX = true;
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::int32_t i = order[r];
        // The first rank gets the largest y and the last rank gets 1.
        const double y = rows - r;
        chart.yTicks.push_back({y, c.entries[i].name});
        const Interval& rating = s.table[i].rating;
        // The name's tick is already set, so an entry without a point still keeps its labelled
        // row.
        if (!std::isfinite(rating.estimate) || (anchorOff && i == s.anchor)) continue;
        ratings.points.push_back({rating.estimate, y, rating.low, rating.high});
    }
    chart.series.push_back(std::move(ratings));
    return chart;
}

}  // namespace cli
