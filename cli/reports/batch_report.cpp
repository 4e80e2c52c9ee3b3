/*
 * Turns the sums of a batch run into text: table, CSV, JSON, per-game lines and a log block, each
 * returned as a string for the caller to print or store. The three summaries start from the same
 * RunSums and call the same statistics functions, so an estimate differs between them only in how
 * it is written. perGameHead, perGameLines and perGameLineBelongs depend on one column order, with
 * the game number first and its seed second, and have to change together. Strategies, seats and
 * games count from 0 in the code and from 1 in the output.
 */
#include "cli/reports/batch_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "cli/context/wording.h"
#include "cli/reports/csv_text.h"
#include "cli/reports/report_json.h"
#include "experiment/core/number_text.h"
#include "experiment/players/ext_protocol.h"
#include "experiment/players/strategy_text.h"
#include "experiment/stats/statistics.h"
#include "storage/results_log.h"

namespace cli {

namespace {

using experiment::Interval;
using experiment::RunSums;
using experiment::Tally;

// Text already wider than the column is kept whole, so a long entry shifts its row instead of
// losing characters. The size test also keeps the unsigned subtraction from wrapping round.
std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Only the low end is tested, so an interval that could not be computed must have NaN there. The
// sign flag goes to both ends, which keeps the bounds of a difference in the same form as its
// estimate.
std::string range(const Interval& i, int decimals, bool sign = false) {
    if (std::isnan(i.low)) return "[n/a]";
    return "[" + fixedText(i.low, decimals, sign) + ", " + fixedText(i.high, decimals, sign) + "]";
}

// The report only points at its request, and the pointer is null by default. It must be set, and
// the request must outlive the report, before any function here that takes a report is called.
const experiment::RunConfig& configOf(const RunReport& r) { return r.request->config; }

// The game count here is that of the whole planned run; summaryTable adds a separate line when
// fewer were played.
std::string headline(const RunReport& r) {
    const experiment::RunConfig& c = configOf(r);
    std::string line = "tessarix-batch " TESSARIX_BATCH_VERSION ": " + std::to_string(c.players) +
                       " players, " + (c.placement ? "placement" : "win-only") + " scoring, " +
                       counted(c.games(), "game", "games");
    // "Independent dice" is mentioned only with rotation, inside the brackets that describe the
    // blocks.
    if (c.rotate)
        line += " (" + counted(c.blocks, "block", "blocks") + " of " + std::to_string(c.players) +
                ", seats rotated" + (c.commonDice ? "" : ", independent dice") + ")";
    line += ", seed " + std::to_string(c.seed);
    if (r.request->seedDrawn) line += " (drawn; replay with --seed " + std::to_string(c.seed) + ")";
    return line;
}

// The hit map in short: each strategy's hits and being hit per counted game, and the
// fields (progress from its own entry field, 1..L) where each happened most.
std::string hitMapTable(const experiment::RunConfig& c, const experiment::HitMap& m,
                        std::int64_t games, std::size_t nameWidth) {
    // The column titles must match the widths used in the rows below: 4 + nameWidth for number and
    // name, then 10, 10, 14 and 13 characters.
    std::string out = "\n" + padRight("Hits per game", 4 + nameWidth) +
                      "      hits   was hit  hits most at  hit most at\n";
    // Adds up one strategy's counts and finds its busiest field in the same pass. Field 0 means
    // that nothing was counted, and the strict comparison leaves a tie with the lower field.
    // Counts of 0, 4, 7 and 7 on fields 1 to 4 give a total of 18 and field 3.
    const auto most = [&](const std::vector<std::int64_t>& counts, std::int32_t i) {
        std::int32_t best = 0;
        std::int64_t total = 0;
        for (std::int32_t k = 1; k <= m.trackLength; ++k) {
            const std::int64_t v = counts[m.at(i, k)];
            total += v;
            if (v > 0 && (best == 0 || v > counts[m.at(i, best)])) best = k;
        }
        return std::pair{total, best};
    };
    for (std::int32_t i = 0; i < c.players; ++i) {
        const auto [hits, hitsAt] = most(m.hits, i);
        const auto [wasHit, wasHitAt] = most(m.wasHit, i);
        // With no counted game there is nothing to divide by, so the cell reads "n/a".
        const auto perGame = [&](std::int64_t n) {
            return games > 0 ? fixedText(static_cast<double>(n) / static_cast<double>(games), 2)
                             : std::string("n/a");
        };
        const auto field = [](std::int32_t k) {
            return k > 0 ? "field " + std::to_string(k) : std::string("-");
        };
        out += padLeft(std::to_string(i + 1), 2) + "  " +
               padRight(c.strategies[i].name, nameWidth) + padLeft(perGame(hits), 10) +
               padLeft(perGame(wasHit), 10) + padLeft(field(hitsAt), 14) +
               padLeft(field(wasHitAt), 13) + "\n";
    }
    return out;
}

// Goes by completed blocks and not by sums.games, from which blocks with a cut or failed game are
// left out. It can also exceed gamesThisRun, since a resumed run played part of its blocks
// earlier.
std::int64_t gamesPlayed(const RunReport& r) {
    return r.result.blocksCompleted * configOf(r).blockSize();
}

}  // namespace

// Builds the table from top to bottom. The partial line, the seat table, the notes on cut and
// failed games and the hit map appear only when the run has something to show for them.
std::string summaryTable(const RunReport& r) {
    const experiment::RunConfig& c = configOf(r);
    const RunSums& s = r.result.sums;
    const std::int32_t size = c.blockSize();
    std::string out = headline(r) + "\n";
    if (r.partial)
        out += "PARTIAL: stopped after " + std::to_string(gamesPlayed(r)) + " of " +
               std::to_string(c.games()) + " games\n";
    out += "\n";

    // The minimum of 8 is the length of the title "Strategy". Both widths are settled before any
    // row is written, because the strategy and seat rows, their titles and the hit map are aligned
    // by them.
    std::size_t nameWidth = 8, specWidth = 8;
    for (const auto& st : c.strategies) {
        nameWidth = std::max(nameWidth, st.name.size());
        specWidth = std::max(specWidth, experiment::strategyText(st).size());
    }
    // Adds only the number columns, so the label must come in already padded to 4 + nameWidth + 2
    // + specWidth characters. Otherwise the row does not line up with the titles.
    const auto row = [&](const std::string& label, const Tally& t) {
        const Interval m = experiment::pointsPerGame(t, c);
        const Interval w = experiment::winShare(t);
        return label + padLeft(std::to_string(t.games), 10) +
               padLeft(fixedText(m.estimate, 4), 10) + "  " + padRight(range(m, 4), 20) +
               padLeft(fixedText(w.estimate, 4), 8) + "  " + range(w, 4) + "\n";
    };
    const std::string columns =
        "     games  pts/game  95% CI                 wins  95% CI (Wilson)\n";
    out += padRight("Strategy", 4 + nameWidth + 2 + specWidth) + columns;
    for (std::int32_t i = 0; i < c.players; ++i)
        out += row(padLeft(std::to_string(i + 1), 2) + "  " +
                       padRight(c.strategies[i].name, nameWidth) + "  " +
                       padRight(experiment::strategyText(c.strategies[i]), specWidth),
                   s.strategies[i]);
    // The table shows seats only for a rotated run, whereas summaryCsv and resultJson write them
    // in either case.
    if (c.rotate) {
        out += "\n" + padRight("Seat (every strategy in turn)", 4 + nameWidth + 2 + specWidth) +
               columns;
        for (std::int32_t i = 0; i < c.players; ++i)
            out += row(padRight("seat " + std::to_string(i + 1), 4 + nameWidth + 2 + specWidth),
                       s.seats[i]);
    }

    out += std::string("\nDifferences in points per game, row minus column, 95% CI ") +
           (c.rotate ? "paired by block of " + std::to_string(size) + " games" : "paired by game") +
           "\n";
    // Starting j at i + 1 gives each pair once and no strategy against itself: three players give
    // 1 - 2, 1 - 3 and 2 - 3. The reverse of a pair would only change the sign.
    for (std::int32_t i = 0; i < c.players; ++i)
        for (std::int32_t j = i + 1; j < c.players; ++j) {
            const Interval d = experiment::difference(s, i, j, c);
            out += padLeft(std::to_string(i + 1), 4) + " - " + padRight(std::to_string(j + 1), 4) +
                   padLeft(fixedText(d.estimate, 4, true), 9) + "  " +
                   padRight(range(d, 4, true), 22) + "+-" + fixedText(d.halfWidth(), 4) + "\n";
        }
    out += "\nRounds per game: " + fixedText(experiment::meanRounds(s), 1) + " on average over " +
           counted(s.games, "game", "games") + " counted";
    // One cut game takes its whole block out of the statistics, so more games are lost than were
    // cut. With blocks of 4, three cut games spread over two blocks leave out 8 games.
    if (s.cutGames > 0)
        out += "; " + std::to_string(s.cutGames) + " games cut at " + std::to_string(c.maxRounds) +
               " rounds, their " + std::to_string(s.cutBlocks) + " blocks (" +
               std::to_string(s.cutBlocks * size) + " games) left out";
    // Failures are held by strategy and then by kind. Kinds with a count of zero are skipped, and
    // so is a strategy without failures, so the brackets name only the players that failed. The
    // cast from k needs the kinds to be numbered from 0 without gaps.
    if (s.failedGames > 0) {
        std::string who;
        for (std::size_t i = 0; i < s.failures.size(); ++i) {
            std::string kinds;
            for (std::int32_t k = 0; k < experiment::kFailureKinds; ++k)
                if (s.failures[i][k] > 0)
                    kinds += (kinds.empty() ? "" : ", ") + std::to_string(s.failures[i][k]) + " " +
                             std::string(experiment::failureName(experiment::FailureKind(k)));
            if (!kinds.empty())
                who += (who.empty() ? "" : "; ") + std::string("strategy ") +
                       std::to_string(i + 1) + ": " + kinds;
        }
        out += "; " + std::to_string(s.failedGames) + " games in which a player failed (" + who +
               "), their " + std::to_string(s.failedBlocks) + " blocks (" +
               std::to_string(s.failedBlocks * size) + " games) left out";
    }
    if (s.hitMap.kept()) out += hitMapTable(c, s.hitMap, s.games, nameWidth);
    // The rate divides this run's games by this run's playing time. Using the total of a resumed
    // run here would credit it with games played before it started.
    out += "\nPlayed " + counted(r.gamesThisRun, "game", "games") + " in " +
           fixedText(r.seconds, 2) + " s on " + r.workers + ": " +
           (r.seconds > 0 ? rateText(static_cast<double>(r.gamesThisRun) / r.seconds) : "n/a") +
           " games/s\n";
    return out;
}

// Strategy, seat and difference rows share one head of twelve columns. A difference row puts the
// difference and its bounds in the points_per_game columns and leaves name, strategy and the win
// shares empty; a seat row leaves name and strategy empty.
std::string summaryCsv(const RunReport& r) {
    const experiment::RunConfig& c = configOf(r);
    const RunSums& s = r.result.sums;
    const std::string partial = csv::yesNo(r.partial);
    std::string out =
        "kind,index,name,strategy,games,points_per_game,points_per_game_low,points_per_game_high,"
        "win_share,win_share_low,win_share_high,partial\n";
    // Name and strategy are free text and therefore pass through csv::text. Kind and index are
    // made in this function and go in as they are.
    const auto row = [&](const char* kind, const std::string& index, const std::string& name,
                         const std::string& spec, const Tally& t) {
        const Interval m = experiment::pointsPerGame(t, c);
        const Interval w = experiment::winShare(t);
        return csv::row({kind, index, csv::text(name), csv::text(spec), csv::whole(t.games),
                         csv::measured(m.estimate), csv::measured(m.low), csv::measured(m.high),
                         csv::measured(w.estimate), csv::measured(w.low), csv::measured(w.high),
                         partial});
    };
    for (std::int32_t i = 0; i < c.players; ++i)
        out += row("strategy", csv::whole(i + 1), c.strategies[i].name,
                   experiment::strategyText(c.strategies[i]), s.strategies[i]);
    for (std::int32_t i = 0; i < c.players; ++i)
        out += row("seat", csv::whole(i + 1), "", "", s.seats[i]);
    for (std::int32_t i = 0; i < c.players; ++i)
        for (std::int32_t j = i + 1; j < c.players; ++j) {
            const Interval d = experiment::difference(s, i, j, c);
            // The games of a difference are those of the counted blocks, as it is one comparison
            // over the run and has no tally of its own. The index cell joins both numbers, such as
            // "1-3".
            out += csv::row({"difference", csv::whole(i + 1) + "-" + csv::whole(j + 1), "", "",
                             csv::whole(s.blocks * c.blockSize()), csv::measured(d.estimate),
                             csv::measured(d.low), csv::measured(d.high), "", "", "", partial});
        }
    return out;
}

// Keeps both the games asked for and the games planned, which differ when the request was rounded
// up to whole blocks: 10 games asked with blocks of 4 become 3 blocks and 12 games.
Json runConfigJson(const BatchRequest& request) {
    const experiment::RunConfig& c = request.config;
    return {{"players", c.players},
            {"scoring", c.placement ? "placement" : "win"},
            {"rotate", c.rotate},
            {"common_dice", c.commonDice},
            {"games_asked", request.gamesAsked},
            {"games", c.games()},
            {"blocks", c.blocks},
            {"block_size", c.blockSize()},
            {"seed", c.seed},
            {"seed_drawn", request.seedDrawn},
            {"max_rounds", c.maxRounds}};
}

std::string resultJson(const RunReport& r) {
    const experiment::RunConfig& c = configOf(r);
    const RunSums& s = r.result.sums;
    // Points are summed in half points so that they stay whole numbers, and are halved only on
    // output: 7 half points are written as 3.5. Strategies and seats both use this form, and the
    // caller adds the fields that tell them apart.
    const auto tally = [&](const Tally& t) {
        return Json{{"games", t.games},
                    {"points", static_cast<double>(t.halfPoints) / 2},
                    {"points_per_game", estimateJson(experiment::pointsPerGame(t, c))},
                    {"wins", experiment::wins(t)},
                    {"win_share", estimateJson(experiment::winShare(t))}};
    };

    // One loop fills both lists because there are as many seats as strategies. Entry i of one has
    // no other tie to entry i of the other: with rotation, a seat's tally covers several
    // strategies.
    Json strategies = Json::array(), seats = Json::array(), pairs = Json::array();
    for (std::int32_t i = 0; i < c.players; ++i) {
        Json t = tally(s.strategies[i]);
        t["strategy"] = i + 1;
        t["name"] = c.strategies[i].name;
        t["spec"] = experiment::strategyText(c.strategies[i]);
        // Every kind is written, zeros included, so a reader of the JSON finds the same keys for
        // each strategy, unlike in the printed table.
        Json failures = Json::object();
        for (std::int32_t k = 0; k < experiment::kFailureKinds; ++k)
            failures[std::string(experiment::failureName(experiment::FailureKind(k)))] =
                s.failures[i][k];
        t["failures"] = failures;
        strategies.push_back(t);
        Json seat = tally(s.seats[i]);
        seat["seat"] = i + 1;
        seats.push_back(seat);
    }
    for (std::int32_t i = 0; i < c.players; ++i)
        for (std::int32_t j = i + 1; j < c.players; ++j)
            pairs.push_back({{"a", i + 1},
                             {"b", j + 1},
                             {"difference", estimateJson(experiment::difference(s, i, j, c))}});
    JsonHead head{"run", r.request->commandLine, r.threads, r.processes};
    head.partial = r.partial;
    head.config = runConfigJson(*r.request);
    head.seconds = r.seconds;
    // Without any playing time there is no rate, and NaN is handed to jsonNumber because JSON has
    // no notation for it.
    head.timing = {{"games_per_second",
                    jsonNumber(r.seconds > 0 ? r.gamesThisRun / r.seconds : std::nan(""))}};
    // games_played covers all completed blocks, while games_counted is the base of the estimates.
    // They differ when blocks were left out because of cut or failed games.
    Json doc = jsonDocument(head, {{"games_played", gamesPlayed(r)},
                                   {"games_counted", s.games},
                                   {"blocks_counted", s.blocks},
                                   {"cut_games", s.cutGames},
                                   {"cut_blocks", s.cutBlocks},
                                   {"failed_games", s.failedGames},
                                   {"failed_blocks", s.failedBlocks},
                                   {"mean_rounds", jsonNumber(experiment::meanRounds(s))},
                                   {"strategies", strategies},
                                   {"seats", seats},
                                   {"pairwise", pairs}});
    if (s.hitMap.kept()) {
        Json map = Json::array();
        // Copies one strategy's stretch out of the flat count array. This relies on HitMap::at
        // placing fields 1 to trackLength of a strategy next to each other.
        const auto counts = [&](const std::vector<std::int64_t>& v, std::int32_t i) {
            const auto from = v.begin() + static_cast<std::ptrdiff_t>(s.hitMap.at(i, 1));
            return Json(std::vector<std::int64_t>(from, from + s.hitMap.trackLength));
        };
        for (std::int32_t i = 0; i < c.players; ++i)
            map.push_back({{"strategy", experiment::strategyText(c.strategies[i])},
                           {"hits", counts(s.hitMap.hits, i)},
                           {"was_hit", counts(s.hitMap.wasHit, i)}});
        doc["hit_map"] = {{"track_length", s.hitMap.trackLength}, {"strategies", map}};
    }
    return jsonText(doc);
}

// The columns must stay in the order in which perGameLines writes its cells: four fixed ones, then
// n for points and n for strategies.
std::string perGameHead(std::int32_t n) {
    std::string out = "game,seed,rounds,cut";
    for (std::int32_t s = 1; s <= n; ++s) out += ",points_" + std::to_string(s);
    for (std::int32_t s = 1; s <= n; ++s) out += ",strategy_" + std::to_string(s);
    return out + "\n";
}

std::string perGameLines(const experiment::RunConfig& c, std::int64_t firstGame,
                         const std::vector<experiment::GameRecord>& games) {
    const std::int32_t n = c.players;
    const std::int32_t size = c.blockSize();
    std::string out;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const experiment::GameRecord& g = games[i];
        // Negative rounds mark a game that was not played. It is skipped without renumbering the
        // rest, since the game number comes from the position in the vector and not from the lines
        // written.
        if (g.rounds < 0) continue;
        const std::int64_t game = firstGame + static_cast<std::int64_t>(i);
        out += csv::whole(game + 1) + "," + std::to_string(g.seed) + "," + csv::whole(g.rounds) +
               "," + csv::yesNo(g.cut);
        // A cut or failed game gets empty points cells, whose commas keep the later columns in
        // place. The "cut" column reports only g.cut, so a game that failed without being cut
        // shows "no points" by its empty cells alone.
        for (std::int32_t s = 0; s < n; ++s)
            out += g.cut || g.failed ? std::string(",") : "," + csv::halves(g.halfPoints[s]);
        // The place within the block decides which strategy sits where, so firstGame must count
        // from the start of the run. With firstGame 8 and blocks of 4, entry 2 is game 10: it is
        // written as 11 and has place 2 in its block.
        const auto k = static_cast<std::int32_t>(game % size);
        for (std::int32_t s = 1; s <= n; ++s)
            out += "," + csv::whole(experiment::strategyAt(s, k, n) + 1);
        out += "\n";
    }
    return out;
}

// Reads only the first two cells. A line without a comma is handled too: comma + 1 then wraps to
// 0, the second search finds nothing either, and the test below returns false before any cell is
// cut out.
bool perGameLineBelongs(const experiment::RunConfig& c, std::string_view line) {
    const std::size_t comma = line.find(',');
    const std::size_t next = line.find(',', comma + 1);
    if (comma == std::string_view::npos || next == std::string_view::npos) return false;
    const auto number = experiment::numberOf<std::int64_t>(line.substr(0, comma));
    const auto seed = experiment::numberOf<std::uint64_t>(line.substr(comma + 1, next - comma - 1));
    // The number is checked to be at least 1 before the seed is worked out, as the file counts
    // from 1 and gameSeed from 0. A line starting "11,987," belongs only if game 10 of this
    // configuration has seed 987.
    return number && *number >= 1 && seed && *seed == experiment::gameSeed(c, *number - 1);
}

std::string resultsLogBlock(const RunReport& r) {
    const experiment::RunConfig& c = configOf(r);
    const RunSums& s = r.result.sums;
    if (s.games < 1) return {};
    // The log's game count is a 32-bit number. A larger run is refused here, because the
    // conversion below would store a wrong count.
    if (s.games > INT32_MAX)
        throw std::runtime_error("the results log counts at most 2147483647 games");
    // The state serves only to carry the totals to the log writer; no game is played with it. All
    // games counted go in as one series, with the rounds as its moves.
    engine::GameState state;
    state.PlayerCount = c.players;
    state.GameNo = static_cast<std::int32_t>(s.games);
    state.AllMoves = s.rounds;
    state.StartTime = r.startTime;
    // The state's player slots count from 1, so strategy i goes to slot i + 1 and slot 0 is left
    // alone.
    for (std::int32_t i = 0; i < c.players; ++i) {
        state.PlayerNames[i + 1] = c.strategies[i].name;
        state.MoveValues[i + 1] = c.strategies[i].values;
        state.AllResult[i + 1] = static_cast<double>(s.strategies[i].halfPoints) / 2;
    }
    // Works on a copy, so the request's own title lines do not grow with each call.
    std::vector<std::string> title = r.request->titleLines;
    title.push_back("tessarix-batch, seed " + std::to_string(c.seed) +
                    (c.placement ? "" : ", win-only scoring") +
                    (c.rotate ? ", seats rotated" : "") + (r.partial ? ", partial" : ""));
    return storage::resultsLogBlock(state, title, r.endTime);
}

}  // namespace cli
