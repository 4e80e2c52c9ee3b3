/*
 * Turns the results of runs, tunes, matches, tournaments, trainings and single games into
 * captioned figures for a report page. buildFigures is the entry point: it selects inputs by their
 * command, calls one builder per figure and hands each builder a numbered id. A builder reads its
 * input, works out rows, axes or positions, appends marks to a Figure and writes the caption from
 * the same data. Builders that compare estimates share forests(), those that show a course of
 * estimates share drawBand(), and gameStory also fills the step data and the markup for stepping
 * through a game. Input that does not fit together is refused by throwing BadInput.
 */
#include "cli/reports/report_figures.h"

#include <algorithm>
#include <map>
#include <numbers>
#include <tuple>

#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "experiment/core/position.h"
#include "experiment/stats/statistics.h"

namespace cli::report {

namespace {

// Colours are packed as 0xRRGGBB, the same form heat() assembles from its three channels.
constexpr std::int64_t kBlue = 0x0072b2, kOrange = 0xd55e00, kGreen = 0x009e73;

std::string gamesText(std::int64_t n) { return grouped(n); }

// The text starts with a space because callers append it straight after a finished sentence; a
// complete result adds nothing.
std::string partialNote(const JsonInput& in) {
    return flagAt(in, in.doc, "partial")
               ? " PARTIAL: the command was stopped before its end, so this is what it "
                 "completed, not the whole result."
               : "";
}

// Read as an unsigned 64-bit number so that seeds above the signed range keep their digits. A seed
// that is no number is shown as its JSON text, so a string would appear in its quotes.
std::string seedOf(const JsonInput& in) {
    const Json& v = member(in, objectAt(in, in.doc, "config"), "seed");
    return v.is_number() ? std::to_string(v.get<std::uint64_t>()) : v.dump();
}

// Gives an empty string when the configuration has no scoring key, which mostPoints() treats the
// same as scoring by placement.
std::string scoringOf(const JsonInput& in) {
    const Json& config = objectAt(in, in.doc, "config");
    return config.contains("scoring") ? textAt(in, config, "scoring") + " scoring" : "";
}

// The most points a game gives: N - 1 by placement, 1 for the win.
double mostPoints(const JsonInput& in) {
    const Json& config = objectAt(in, in.doc, "config");
    const double players = static_cast<double>(integerAt(in, config, "players"));
    // The conditional covers the whole && test, so a configuration without a scoring key falls to
    // players - 1. With 4 players that is 3 by placement and 1 for the win.
    return config.contains("scoring") && textAt(in, config, "scoring") == "win" ? 1 : players - 1;
}

// The points each player would get if all were equally strong, used as the dashed reference. With
// 4 players this is 0.25 for the win and (4 - 1) / 2 = 1.5 by placement. Two players by placement
// also have a maximum of 1 and take the first branch, which is harmless to the number: 1 / 2 and
// (2 - 1) / 2 are both 0.5.
double evenShare(const JsonInput& in) {
    const Json& config = objectAt(in, in.doc, "config");
    const double players = static_cast<double>(integerAt(in, config, "players"));
    return mostPoints(in) == 1 ? 1 / players : (players - 1) / 2;
}

// Tells the two scorings apart by the maximum alone, so the wording stays in step with
// evenShare(), which makes the same test.
std::string pointsUnit(const JsonInput& in) {
    return mostPoints(in) == 1 ? "win share per game (of 1)"
                               : "points per game (of " + number(mostPoints(in), 0) + ")";
}

// Builds a row without a note. tournamentRatings() relies on that: it finds the anchor's row again
// by its note not being empty.
ForestRow row(std::string label, const Estimate& e, std::int64_t colour = kBlue) {
    ForestRow r;
    r.label = std::move(label);
    r.estimate = e.estimate, r.low = e.low, r.high = e.high;
    r.colour = colour;
    return r;
}

// A fixed 60 for the panel's surroundings and 30 for each row, so 4 rows take 180.
double panelHeight(std::size_t rows) { return 60 + 30.0 * static_cast<double>(rows); }

// One or two forests one above the other, with a title over all.
Figure forests(const std::string& id, const std::string& heading, const std::string& title,
               const std::vector<ForestRow>& a, const std::string& aLabel, double aReference,
               const std::string& aReferenceLabel, const std::vector<ForestRow>& b,
               const std::string& bLabel, double bReference, const std::string& bReferenceLabel,
               int decimals = 4) {
    // An empty `b` means a single panel, and its label and reference are then unused. Callers pass
    // NAN with an empty label for a panel that has no reference value.
    Figure f;
    f.id = id;
    f.heading = heading;
    // With 4 rows above and 6 below, ha is 180 and hb is 240. The figure is then 72 + 180 + 30 +
    // 240 = 522 high, the second panel starts at 60 + 180 + 30 = 270 and ends at 510, which leaves
    // 12 below it. The offsets passed to drawForest repeat these constants, so change both
    // together.
    const double ha = panelHeight(a.size()), hb = b.empty() ? 0 : panelHeight(b.size());
    f.height = static_cast<int>(72 + ha + (b.empty() ? 0 : 30 + hb));
    f.text(f.width / 2.0, 26, title, Anchor::Middle, 16, true);
    drawForest(f, 60, ha, a, aLabel, aReference, aReferenceLabel, decimals);
    if (!b.empty())
        drawForest(f, 60 + ha + 30, hb, b, bLabel, bReference, bReferenceLabel, decimals);
    return f;
}

// `text` whole when it is at most `most` bytes, else its beginning and its end around an
// ellipsis: a model's path ends in the name that tells it. Cuts fall between characters.
std::string legendText(const std::string& text, std::size_t most) {
    if (text.size() <= most) return text;
    // In UTF-8 a byte of the form 10xxxxxx continues a character. The bound on i also stops the
    // search for the tail at the end of the text.
    const auto inside = [&](std::size_t i) {
        return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    // One third goes to the beginning and the rest, less one place for the ellipsis, to the end.
    // For 50 bytes and a limit of 30 the head is 10 and the tail starts at 50 - 19 = 31, which
    // gives 10 + 1 + 19 characters of plain ASCII. Afterwards the head can only move back and the
    // tail only forward, so avoiding a split character never lengthens the result. `most` must be
    // at least 1, as the subtraction is unsigned.
    std::size_t head = most / 3, tail = text.size() - (most - head - 1);
    while (head > 0 && inside(head)) --head;
    while (inside(tail)) ++tail;
    return text.substr(0, head) + "\u2026" + text.substr(tail);
}

// Joins the strategies as "1 spec; 2 spec", numbered with the index stored in the result and not
// with the position in the array.
std::string strategyList(const JsonInput& in) {
    std::string list;
    for (const Json& s : arrayAt(in, in.doc, "strategies"))
        list += (list.empty() ? "" : "; ") + std::to_string(integerAt(in, s, "strategy")) + " " +
                textAt(in, s, "spec");
    return list;
}

// The common opening of the captions in runPoints(), runSeats(), hitMap() and luckAndSkill(). It
// ends with a full stop and no space, so what follows has to bring its own space.
std::string runSummary(const JsonInput& in) {
    const Json& c = objectAt(in, in.doc, "config");
    return std::to_string(integerAt(in, c, "players")) + " players, " + scoringOf(in) + ", " +
           (flagAt(in, c, "rotate")
                ? "seats rotated in blocks of " + std::to_string(integerAt(in, c, "block_size"))
                : std::string("seats fixed")) +
           ", " + gamesText(integerAt(in, in.doc, "games_counted")) + " games counted (" +
           gamesText(integerAt(in, in.doc, "cut_games")) + " cut), seed " + seedOf(in) +
           "; strategies: " + strategyList(in) + ". From " + baseName(in.path) + ".";
}

// Figure: every strategy's points per game and the paired differences.
PageItem runPoints(const JsonInput& in, const std::string& id) {
    std::vector<ForestRow> strategies, differences;
    // The colour is taken before the row is added, so strategies.size() is the row's own index: 0
    // for the first row, 1 for the second.
    for (const Json& s : arrayAt(in, in.doc, "strategies"))
        strategies.push_back(
            row(std::to_string(integerAt(in, s, "strategy")) + "  " + textAt(in, s, "spec"),
                estimateAt(in, s, "points_per_game"), seriesColour(strategies.size())));
    // The pairs name their strategies by number only; the rows of the upper panel carry the same
    // numbers with the full text. One neutral grey is used because a difference belongs to two
    // strategies at once.
    for (const Json& p : arrayAt(in, in.doc, "pairwise"))
        differences.push_back(row(
            std::to_string(integerAt(in, p, "a")) + " - " + std::to_string(integerAt(in, p, "b")),
            estimateAt(in, p, "difference"), 0x444444));
    PageItem item;
    item.figure = forests(
        id, "Points per game of every strategy, and their differences: " + baseName(in.path),
        "Points per game (95 % intervals over blocks) and paired differences", strategies,
        pointsUnit(in), evenShare(in), "even share", differences,
        "difference in points per game, row a minus b (paired by block)", 0, "no difference");
    item.figure.caption =
        runSummary(in) +
        " Top: each strategy's mean points per game, the dot the estimate and the bar its 95 % "
        "interval over blocks; the dashed line is what an equal share would give. Bottom: "
        "the difference a - b of two strategies' points per game, paired by block (both played "
        "the same dice); an interval that does not reach the dashed 0 line is a real "
        "difference." +
        partialNote(in);
    return item;
}

// Figure: points per seat of a rotated run.
PageItem runSeats(const JsonInput& in, const std::string& id) {
    // Meant for a rotated run: buildFigures() calls it only when the configuration's rotate flag
    // is set, and the caption's reading of a seat's mean as the seat's own advantage depends on
    // that.
    std::vector<ForestRow> seats;
    for (const Json& s : arrayAt(in, in.doc, "seats"))
        seats.push_back(row("seat " + std::to_string(integerAt(in, s, "seat")),
                            estimateAt(in, s, "points_per_game"), kGreen));
    PageItem item;
    // The empty list of rows drops the lower panel, and the NAN and the empty texts after it
    // merely fill its parameters.
    item.figure = forests(id, "Seat advantage: " + baseName(in.path),
                          "Points per seat, every strategy in turn (95 % "
                          "intervals over blocks)",
                          seats, pointsUnit(in), evenShare(in), "even share", {}, "", NAN, "");
    item.figure.caption =
        runSummary(in) +
        " With the seats rotated every strategy sits in every seat equally often on the same "
        "dice, so a seat's mean is the seat's own advantage. Seat 1 moves first. A seat whose "
        "interval lies off the dashed even share is favoured or handicapped." +
        partialNote(in);
    return item;
}

// The value at 0-based rank `rank` (clamped) of the counted values.
double atRank(const std::map<std::int64_t, std::int64_t>& counts, std::int64_t total, double rank) {
    // Needs total >= 1, since the clamp's upper bound must not fall below its lower one, and a map
    // that is not empty. The clamp lets quantile() pass ranks that run off either end, as happens
    // with few games.
    const auto wanted = static_cast<std::int64_t>(std::clamp(rank, 0.0, total - 1.0));
    std::int64_t seen = 0;
    // The map is ordered by value, so adding up the counts walks through the sorted sample without
    // expanding it. With 10 counted twice and 12 three times, ranks 0 and 1 give 10 and ranks 2 to
    // 4 give 12.
    for (const auto& [value, count] : counts) {
        seen += count;
        // The comparison is strict because the rank counts from 0: after two values the ranks 0
        // and 1 are covered, and rank 2 is not.
        if (seen > wanted) return static_cast<double>(value);
    }
    // Reached only when the counts add up to less than `total`; the largest value then stands in
    // for the missing ranks.
    return static_cast<double>(counts.rbegin()->first);
}

// The q-quantile of the counted values, and a distribution-free 95 % interval from the
// order statistics (ranks n q -+ 1.96 sqrt(n q (1 - q))).
Estimate quantile(const std::map<std::int64_t, std::int64_t>& counts, std::int64_t total,
                  double q) {
    // Each "- 1" below turns a rank counted from 1 into atRank()'s rank from 0. For 100 games and
    // q = 0.5 the spread is 1.96 * 5 = 9.8, so the estimate sits at rank 49 and the interval runs
    // from rank floor(40.2) - 1 = 39 to rank ceil(59.8) - 1 = 59. The lower end is rounded down
    // and the upper end up, so rounding widens the interval and does not narrow it.
    const double n = static_cast<double>(total);
    const double spread = experiment::kZ95 * std::sqrt(n * q * (1 - q));
    return {atRank(counts, total, std::ceil(n * q) - 1),
            atRank(counts, total, std::floor(n * q - spread) - 1),
            atRank(counts, total, std::ceil(n * q + spread) - 1)};
}

// Figure: histograms of rounds per game, one panel per per-game file.
PageItem gameLengths(const std::vector<PerGameInput>& files, const std::string& id) {
    PageItem item;
    // A reference into `item`, so everything drawn through it is already part of the result that
    // is returned.
    Figure& f = item.figure;
    f.id = id;
    f.heading = "Game length";
    constexpr double kPanel = 300;
    f.height = static_cast<int>(70 + kPanel * static_cast<double>(files.size()));
    f.text(f.width / 2.0, 26, "Rounds per game, with the quantiles and the mean (95 % intervals)",
           Anchor::Middle, 16, true);
    drawLegend(f, 90, 52,
               {{0x9ecae1, "share of games"},
                {0x555555, "5, 25, 75, 95 % quantiles (dashed)"},
                {kOrange, "median"},
                {kGreen, "mean"}});
    std::string caption;
    // Each file gets a panel of its own, 300 further down than the one before. A panel has its own
    // axes, so the scales of two panels are not the same.
    for (std::size_t k = 0; k < files.size(); ++k) {
        const PerGameInput& in = files[k];
        // The plot leaves 240 free on its right for the table of quantiles, and 110 of the panel's
        // height below it for the axis texts and the gap to the next panel.
        Axes a;
        a.left = 90, a.top = 80 + kPanel * static_cast<double>(k), a.width = f.width - 330,
        a.height = kPanel - 110;
        // Has to come before the statistics: with no counted game the map's first entry, the clamp
        // in atRank() and the divisions by the total would have nothing to work on. A file skipped
        // here keeps its panel with this note but adds nothing to the caption.
        if (in.counted == 0) {
            f.text(f.width / 2.0, a.top + 60, baseName(in.path) + ": every game was cut",
                   Anchor::Middle, 14);
            continue;
        }
        // Bins of a round width up to the 99.5 % quantile; the rest counted above it.
        const double total = static_cast<double>(in.counted);
        // The rank counts from 0: with 1000 games it is rank 995, so at most 4 games took longer
        // than `top`. This keeps a few extremely long games from flattening the rest of the
        // histogram.
        const double top = atRank(in.rounds, in.counted, std::floor(0.995 * total));
        const double lowest = static_cast<double>(in.rounds.begin()->first);
        // Rounds are whole numbers, so a bin narrower than 1 would leave gaps between the bars;
        // tickStep's answer is therefore raised to at least 1.
        const double width = std::max(1.0, tickStep(top - lowest, 40));
        // Moves the first edge down to a multiple of the width. With a shortest game of 23 rounds,
        // a top of 107 and a width of 5, the first edge is 20, there are ceil(87 / 5) = 18 bins
        // and the axis ends at 20 + 90 = 110.
        const double first = std::floor(lowest / width) * width;
        // At least one bin, also when `top` equals the first edge and the quotient is 0.
        const auto bins = static_cast<std::size_t>(std::max(1.0, std::ceil((top - first) / width)));
        // The extra element at index `bins` is not a bar: it gathers every game at or beyond the
        // last edge. The std::min below sends those games there, which also keeps the index inside
        // the vector.
        std::vector<std::int64_t> count(bins + 1, 0);
        for (const auto& [r, games] : in.rounds)
            count[std::min(
                bins, static_cast<std::size_t>((static_cast<double>(r) - first) / width))] += games;
        // Looks at the drawn bins alone, so the games gathered beyond the last edge cannot raise
        // the scale. Shares are still taken of all counted games, and the bars therefore add up to
        // less than 100 % when some games lie beyond.
        double tallest = 0;
        for (std::size_t b = 0; b < bins; ++b)
            tallest = std::max(tallest, 100.0 * static_cast<double>(count[b]) / total);
        a.x0 = first, a.x1 = first + width * static_cast<double>(bins);
        a.y0 = 0, a.y1 = tallest * 1.12;
        drawAxes(f, a, "rounds per game (bins of " + number(width, 0) + ")", "% of games");
        for (std::size_t b = 0; b < bins; ++b) {
            const double share = 100.0 * static_cast<double>(count[b]) / total;
            const double x = a.x(first + width * static_cast<double>(b));
            f.box(x, a.y(share), a.x(first + width * static_cast<double>(b + 1)) - x,
                  a.y(0) - a.y(share), 0x9ecae1, 0x3182bd);
            // Changes the mark that box() has just appended, so nothing may be drawn between the
            // two statements.
            f.marks.back().width = 0.6;
        }
        // The mean over blocks: the blocks are the independent samples.
        const double blocks = static_cast<double>(in.blocks);
        // blockMeans holds the sum of the blocks' means and blockSquares the sum of their squares.
        // Means of 10, 12 and 14 give 36 and 440, hence a mean of 12 and a variance of (440 - 36 *
        // 12) / 2 = 4, a spread of 2. Every block weighs the same here, however many of its games
        // were counted.
        const double mean = in.blockMeans / blocks;
        // The variance needs two blocks; with one the spread is NAN and so are both ends of the
        // mean's interval. The max with 0 catches a difference that rounding pushed slightly below
        // zero when all blocks are nearly equal, which would otherwise make the square root NAN.
        const double spread =
            in.blocks > 1
                ? std::sqrt(std::max(0.0, (in.blockSquares - in.blockMeans * mean) / (blocks - 1)))
                : NAN;
        // The degrees of freedom are the blocks less one, raised to 1 so that a single block still
        // asks for a valid entry; the NAN spread then decides the outcome.
        const double half = experiment::studentT95(std::max<std::int64_t>(1, in.blocks - 1)) *
                            spread / std::sqrt(blocks);
        const std::int64_t games = in.counted;
        const double qs[] = {0.05, 0.25, 0.5, 0.75, 0.95};
        // A running position for the text beside the plot: each line moves it down before or after
        // drawing, so lines can be added without recomputing the ones below.
        double textY = a.top + 4;
        f.text(a.right() + 14, textY, std::to_string(in.players) + " players, " + baseName(in.path),
               Anchor::Start, 13, true);
        textY += 20;
        f.text(a.right() + 14, textY, "quantile  rounds [95 % interval]", Anchor::Start, 12);
        for (double q : qs) {
            const Estimate e = quantile(in.rounds, in.counted, q);
            // The exact comparison is sound because q comes unchanged from the literal 0.5 in the
            // array.
            const bool median = q == 0.5;
            f.line(a.x(e.estimate), a.top, a.x(e.estimate), a.bottom(), median ? kOrange : 0x555555,
                   median ? 2 : 1.2, !median);
            // The interval is a half-transparent strip 8 high at the top of the plot. All five
            // strips share that height, so where neighbouring intervals overlap the colour gets
            // denser.
            f.box(a.x(e.low), a.top + 2, a.x(e.high) - a.x(e.low), 8, kOrange, -1, 0.45);
            textY += 18;
            f.text(a.right() + 14, textY,
                   number(100 * q, 0) + " %:  " + number(e.estimate, 0) + "  [" + number(e.low, 0) +
                       ", " + number(e.high, 0) + "]",
                   Anchor::Start, 13);
        }
        textY += 24;
        f.text(a.right() + 14, textY,
               "mean " + number(mean, 1) + "  [" + number(mean - half, 1) + ", " +
                   number(mean + half, 1) + "]",
               Anchor::Start, 13);
        f.line(a.x(mean), a.top, a.x(mean), a.bottom(), kGreen, 2);
        textY += 18;
        f.text(a.right() + 14, textY, gamesText(games) + " games, " + gamesText(in.cut) + " cut",
               Anchor::Start, 13);
        // Says how many games the histogram leaves out; without this line the bars would seem to
        // show them all.
        if (count[bins] > 0) {
            textY += 18;
            f.text(a.right() + 14, textY,
                   gamesText(count[bins]) + " longer than " + number(a.x1, 0) + " (not drawn)",
                   Anchor::Start, 13);
        }
        caption += std::string(caption.empty() ? "" : " ") + baseName(in.path) + ": " +
                   std::to_string(in.players) + " players, games " + std::to_string(in.firstGame) +
                   " to " + std::to_string(in.lastGame) + " of one run (" + gamesText(games) +
                   " counted, " + gamesText(in.cut) +
                   " cut at the round limit and left out), first game's seed " + in.firstSeed + ".";
    }
    // What the bars and lines mean is told once, after the descriptions of the separate files.
    f.caption = caption +
                " Bars: the share of games that took so many rounds. Dashed lines: the 5, 25, 75 "
                "and 95 % quantiles, the orange line the median, each with its 95 % interval as "
                "the shaded strip at the top (from the order statistics, the games taken as "
                "independent); the green line is the mean, whose interval is taken over blocks "
                "(games on one seed share their dice).";
    return item;
}

// Figure: a tournament's ratings with intervals.
PageItem tournamentRatings(const JsonInput& in, const std::string& id) {
    const Json& c = objectAt(in, in.doc, "config");
    const std::string anchor = textAt(in, c, "anchor");
    std::vector<ForestRow> rows;
    for (const Json& e : arrayAt(in, in.doc, "entries")) {
        const std::string name = textAt(in, e, "name");
        ForestRow r =
            row(name + "  (" + textAt(in, e, "strategy") + ")", estimateAt(in, e, "rating"));
        // The anchor's rating is fixed, so it has no interval: both ends become NAN. The note does
        // double duty, as text in the row and as the mark by which the loop below tells the anchor
        // from the rated entries.
        if (name == anchor) r.low = r.high = NAN, r.note = "(anchor, 0 by definition)";
        rows.push_back(std::move(r));
    }
    // A far anchor (random players) squeezes the others: draw them on their own scale.
    std::vector<ForestRow> shown;
    // Collects the entries other than the anchor, in the same order.
    for (const ForestRow& r : rows)
        if (r.note.empty()) shown.push_back(r);
    std::string anchorNote;
    // Considered only when exactly one row is the anchor and at least two others remain; with
    // fewer there would be no field left to compare.
    if (shown.size() + 1 == rows.size() && shown.size() >= 2) {
        double low = INFINITY, high = -INFINITY;
        // The range runs over the interval ends and not just the estimates. The anchor sits at 0,
        // so the smaller distance of the two ends from 0 is the gap. A field from 300 to 450 has a
        // gap of 300 and a width of 150, and the anchor is dropped; from 100 to 450 the gap of 100
        // is below the width of 350, and it stays. The test on the product excludes a field that
        // spans 0.
        for (const ForestRow& r : shown) low = std::min(low, r.low), high = std::max(high, r.high);
        // Left out when the gap to the anchor is wider than the field it would squeeze.
        if (std::min(std::fabs(low), std::fabs(high)) > high - low && low * high > 0)
            anchorNote = " The anchor " + anchor +
                         " lies far below the others and is left out of the scale (its rating is "
                         "0 by definition).";
    }
    // The note doubles as the decision: an empty one means all rows are drawn. The caption counts
    // `rows`, so a dropped anchor is still among the entries it mentions.
    const std::vector<ForestRow>& drawn = anchorNote.empty() ? rows : shown;
    PageItem item;
    item.figure = forests(id, "Tournament ratings: " + baseName(in.path),
                          "Ratings, best first (Elo points over the anchor, 95 % intervals)", drawn,
                          "rating (Elo points over " + anchor + ")", NAN, "", {}, "", NAN, "", 1);
    item.figure.caption =
        std::to_string(integerAt(in, c, "players")) + " players a table, " + scoringOf(in) + ", " +
        gamesText(integerAt(in, in.doc, "games")) + " games (" +
        gamesText(integerAt(in, in.doc, "cut_blocks")) + " blocks cut and left out), seed " +
        seedOf(in) + ", " + std::to_string(rows.size()) + " entries. From " + baseName(in.path) +
        ". A rating is the log of the entry's strength in the Plackett-Luce model on the Elo "
        "scale: two entries R points apart place in that order with the chance "
        "1 / (1 + 10^(-R/400)). The bars are 95 % intervals (" +
        textAt(in, in.doc, "interval") + "); entries whose bars overlap may be in either order." +
        anchorNote + partialNote(in);
    return item;
}

// A colour from blue (0) through white (0.5) to red (1).
std::int64_t heat(double v) {
    // A value that is not finite becomes 0.5 and so plain white, the same as an undecided pair.
    // Checking before the clamp matters, since clamping NAN does not bring it into the range.
    v = std::clamp(std::isfinite(v) ? v : 0.5, 0.0, 1.0);
    const auto mix = [](int a, int b, double t) {
        return static_cast<std::int64_t>(std::lround(a + (b - a) * t));
    };
    // Stretches the half that v lies in to 0..1. At exactly 0.5 the second half applies with t =
    // 0, which gives pure white, so the two halves meet without a jump.
    const double t = v < 0.5 ? v / 0.5 : (v - 0.5) / 0.5;
    // Each channel is mixed on its own, from 0x2166ac to white below 0.5 and from white to
    // 0xb2182b above. For v = 0.25, t is 0.5 and the channels become 144, 179 and 214, packed
    // below as 0x90b3d6.
    const int from[3] = {v < 0.5 ? 0x21 : 0xff, v < 0.5 ? 0x66 : 0xff, v < 0.5 ? 0xac : 0xff};
    const int to[3] = {v < 0.5 ? 0xff : 0xb2, v < 0.5 ? 0xff : 0x18, v < 0.5 ? 0xff : 0x2b};
    return (mix(from[0], to[0], t) << 16) | (mix(from[1], to[1], t) << 8) | mix(from[2], to[2], t);
}

// Figure: the likelihood-of-superiority matrix.
PageItem superiority(const JsonInput& in, const std::string& id) {
    const Json& entries = arrayAt(in, in.doc, "entries");
    // The names serve both as labels and as the keys under which each entry stores its likelihoods
    // against the others.
    std::vector<std::string> names;
    for (const Json& e : entries) names.push_back(textAt(in, e, "name"));
    const std::size_t n = names.size();
    std::size_t widest = 0;
    for (const std::string& s : names) widest = std::max(widest, s.size());
    // Room for the longest name, estimated at 7.5 per byte, and never less than 80. The same
    // length is used to the left and above, because the column names stand upright.
    const double label = std::max(80.0, 16 + 7.5 * static_cast<double>(widest));
    // The cells shrink as entries are added: 10 entries get 56 each, and from 40 entries on the
    // lower bound of 14 holds. Once at that bound the figure itself grows, which is why its width
    // and height are computed from the cell size.
    const double cell = std::clamp(560.0 / static_cast<double>(n), 14.0, 64.0);
    PageItem item;
    Figure& f = item.figure;
    f.id = id;
    f.heading = "Likelihood of superiority: " + baseName(in.path);
    f.width = static_cast<int>(std::max(760.0, label + cell * static_cast<double>(n) + 260));
    f.height = static_cast<int>(110 + label + cell * static_cast<double>(n));
    f.text(f.width / 2.0, 26, "Likelihood that the row entry is stronger than the column entry",
           Anchor::Middle, 16, true);
    const double left = label, top = 60 + label;
    for (std::size_t i = 0; i < n; ++i) {
        f.text(left - 8, top + cell * (static_cast<double>(i) + 0.5) + 4.5, names[i], Anchor::End,
               13);
        f.text(left + cell * (static_cast<double>(i) + 0.5) + 4.5, top - 8, names[i], Anchor::Start,
               13);
        // Applies to the column name drawn just before; the row name ahead of it stays level.
        f.marks.back().upright = true;
        const Json& los = objectAt(in, entries[i], "likelihood_of_superiority");
        for (std::size_t j = 0; j < n; ++j) {
            const double x = left + cell * static_cast<double>(j),
                         y = top + cell * static_cast<double>(i);
            // An entry has no likelihood against itself, so the diagonal is plain grey and carries
            // neither tip nor number.
            if (i == j) {
                f.box(x, y, cell, cell, 0xeeeeee, 0xffffff);
                continue;
            }
            // A pair missing from the entry's object becomes NAN, which heat() paints white; the
            // cell is still drawn, so the grid has no holes.
            const double v = los.contains(names[j]) ? numberAt(in, los, names[j].c_str()) : NAN;
            f.box(x, y, cell, cell, heat(v), 0xffffff);
            // The tip belongs to the box and must be set before the number is drawn, because the
            // number then becomes the last mark. It gives one decimal more than the cell and is
            // the only figure shown when cells are small.
            f.marks.back().tip = names[i] + " over " + names[j] + ": " + number(100 * v, 1) + " %";
            // Numbers fit in cells of 30 or more, which means up to 18 entries (560 / 18 = 31.1,
            // 560 / 19 = 29.5). The larger type starts at 44, reached with up to 12 entries.
            if (cell >= 30) {
                f.text(x + cell / 2, y + cell / 2 + 4.5, number(100 * v, 0), Anchor::Middle,
                       cell >= 44 ? 13 : 11);
                // Dark cells take white figures.
                if (v < 0.2 || v > 0.85) f.marks.back().fill = 0xffffff;
            }
        }
    }
    // The colour key.
    const double keyX = left + cell * static_cast<double>(n) + 40;
    // Twenty steps of 10 each, coloured by heat() at the middle of its step. k = 0 lies lowest
    // with 0.025 and k = 19 on top with 0.975, so the key reads upwards from unlikely to certain,
    // and the labels at 8, 104 and 200 mark its ends and its middle.
    for (int k = 0; k < 20; ++k) f.box(keyX, top + 10.0 * (19 - k), 18, 10, heat((k + 0.5) / 20.0));
    f.text(keyX + 24, top + 8, "100 %: surely stronger", Anchor::Start, 12);
    f.text(keyX + 24, top + 104, "50 %: undecided", Anchor::Start, 12);
    f.text(keyX + 24, top + 200, "0 %: surely weaker", Anchor::Start, 12);
    const Json& c = objectAt(in, in.doc, "config");
    f.caption = std::to_string(integerAt(in, c, "players")) + " players a table, " +
                gamesText(integerAt(in, in.doc, "games")) + " games, seed " + seedOf(in) +
                ". From " + baseName(in.path) +
                ". Each cell (in %) is the likelihood that the row entry's rating is above the "
                "column entry's, from the ratings' intervals: red cells say the row entry is "
                "stronger with near certainty, white ones that the games do not tell them apart. "
                "Rows and columns are in rating order, best first." +
                partialNote(in);
    return item;
}

// The band between the intervals' ends of a course of estimates.
void drawBand(Figure& f, const Axes& a, const std::vector<std::pair<double, Estimate>>& points,
              std::int64_t colour, double opacity) {
    // The outline goes along the upper ends from left to right and back along the lower ends from
    // right to left, so that it closes without crossing itself. Ends that are not finite are left
    // out one by one.
    std::vector<std::pair<double, double>> outline;
    for (const auto& [x, e] : points)
        if (std::isfinite(e.high)) outline.emplace_back(a.x(x), a.y(e.high));
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if (std::isfinite(it->second.low))
            outline.emplace_back(a.x(it->first), a.y(it->second.low));
    // Two complete looks give four corners, the least that encloses an area. A single look gives
    // two and draws nothing, and matchCourse() adds a bar for that case.
    if (outline.size() >= 4) f.band(outline, colour, opacity);
}

// Figure: a match's difference as the games accumulate, and its verdict.
PageItem matchCourse(const JsonInput& in, const std::string& id) {
    const Json& c = objectAt(in, in.doc, "config");
    const Estimate last = estimateAt(in, in.doc, "difference");
    const std::int64_t games = integerAt(in, in.doc, "games_each");
    std::vector<std::pair<double, Estimate>> course;
    if (in.doc.contains("course"))
        for (const Json& look : arrayAt(in, in.doc, "course"))
            course.emplace_back(static_cast<double>(integerAt(in, look, "games_each")),
                                estimateAt(in, look, "difference"));
    // From here on the course has at least one look, which course.back() below depends on. Without
    // a stored course the end of the match is that look.
    if (course.empty()) course.emplace_back(static_cast<double>(games), last);
    std::string verdict = "fixed number of games: " + gamesText(games) + " each";
    // NAN stands for a match without a sequential test; the finite checks further down then leave
    // out the bounds, their lines and their legend entries.
    double d0 = NAN, d1 = NAN;
    if (in.doc.contains("sprt")) {
        const Json& s = objectAt(in, in.doc, "sprt");
        d0 = numberAt(in, s, "d0"), d1 = numberAt(in, s, "d1");
        // Holds a string once the test has decided, and something else, which reads as "no
        // decision", until then. "H1" is worded as a difference of at least d1, and any other
        // string as at most d0.
        const Json& accepted = member(in, s, "accepted");
        verdict = accepted.is_string() ? accepted.get<std::string>() + " accepted after " +
                                             gamesText(games) + " games each: the difference is " +
                                             (accepted == "H1" ? "at least " + number(d1, 4)
                                                               : "at most " + number(d0, 4))
                                       : "no decision after " + gamesText(games) + " games each";
    }
    PageItem item;
    Figure& f = item.figure;
    f.id = id;
    f.heading = "Match, the difference as games accumulate: " + baseName(in.path);
    f.height = 560;
    f.text(f.width / 2.0, 26, "Candidate minus baseline, points per game (95 % interval)",
           Anchor::Middle, 16, true);
    f.text(f.width / 2.0, 48, verdict, Anchor::Middle, 14, true);
    Axes a;
    a.left = 100, a.top = 80, a.width = f.width - 340, a.height = f.height - 160;
    // Starting both at 0 keeps the line of no difference inside the axis even when all the
    // intervals lie on one side of it.
    double low = 0, high = 0;
    for (const auto& [g, e] : course)
        for (double v : {e.estimate, e.low, e.high})
            if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    // The test's bounds are included too, so their lines cannot fall outside the plot.
    for (double v : {d0, d1})
        if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    std::tie(a.y0, a.y1) = paddedRange(low, high);
    // The last look is taken as the furthest, so the course has to be in ascending order of games.
    // The lower bound of 1 keeps the axis from having no length.
    a.x0 = 0, a.x1 = std::max(1.0, course.back().first) * 1.02;
    drawAxes(f, a, "games each side", "difference (points per game)");
    std::vector<std::pair<double, double>> line;
    // The band goes in ahead of the line and the dots, so that it lies beneath them.
    drawBand(f, a, course, kBlue, 0.22);
    for (const auto& [g, e] : course)
        if (std::isfinite(e.estimate)) line.emplace_back(a.x(g), a.y(e.estimate));
    f.path(line, kBlue, 2);
    // Every look is a dot. A band needs two looks; a match of one step (4 000 games each or
    // fewer) would draw nothing, so its only look carries its interval as a bar.
    for (const auto& [g, e] : course) {
        if (course.size() == 1 && std::isfinite(e.low) && std::isfinite(e.high))
            f.line(a.x(g), a.y(e.low), a.x(g), a.y(e.high), kBlue, 2);
        if (std::isfinite(e.estimate)) f.dot(a.x(g), a.y(e.estimate), 3, kBlue);
    }
    f.line(a.left, a.y(0), a.right(), a.y(0), 0x000000, 1.2, true);
    // A d0 of 0 would coincide with the black line drawn just above, so it gets neither a line
    // here nor an entry in the legend below; the two conditions must stay alike.
    if (std::isfinite(d0) && d0 != 0) f.line(a.left, a.y(d0), a.right(), a.y(d0), kOrange, 1, true);
    if (std::isfinite(d1)) f.line(a.left, a.y(d1), a.right(), a.y(d1), kGreen, 1.2, true);
    const double x = a.right() + 14;
    f.text(x, a.top + 4, "after " + gamesText(games) + " games each:", Anchor::Start, 13, true);
    // `key` names an estimate at the top level of the document, while `name` is the label and is
    // padded with a space where needed to line up the numbers.
    const auto side = [&](const char* key, const char* name, double y) {
        const Estimate e = estimateAt(in, in.doc, key);
        f.text(x, y,
               std::string(name) + "  " + number(e.estimate, 4) + "  [" + number(e.low, 4) + ", " +
                   number(e.high, 4) + "]",
               Anchor::Start, 13);
    };
    side("candidate", "candidate", a.top + 24);
    side("baseline", "baseline ", a.top + 42);
    side("difference", "difference", a.top + 60);
    std::vector<std::pair<std::int64_t, std::string>> legend = {
        {kBlue, "difference and its 95 % band"}, {0x000000, "no difference"}};
    if (std::isfinite(d1)) legend.push_back({kGreen, "H1: d1 = " + number(d1, 4)});
    if (std::isfinite(d0) && d0 != 0) legend.push_back({kOrange, "H0: d0 = " + number(d0, 4)});
    drawLegend(f, a.left, f.height - 20, legend);
    // The last part of the caption says which stretch of the match is drawn. Without a stored
    // course it is the end alone; with course_complete present and false it starts at the
    // resumption. When the key is absent the course is taken as complete and nothing is added.
    f.caption =
        std::to_string(integerAt(in, c, "players")) + " players, " + scoringOf(in) + ", " +
        (flagAt(in, c, "rotate") ? "seats rotated" : "seats fixed") + ", seed " + seedOf(in) +
        ": candidate " + textAt(in, c, "candidate") + " against baseline " +
        textAt(in, c, "baseline") +
        ", each in the same chair against the same field on the same "
        "block seeds. From " +
        baseName(in.path) +
        ". The line is the mean difference in points per game after each look at the games "
        "(every 4 000 games each), the band its 95 % interval over blocks; where the band "
        "leaves the dashed 0 line the candidate is measurably better or worse. The sequential "
        "test decides on the log-likelihood ratio of the counts; its history is not drawn, "
        "since a history only invites stopping by eye." +
        (!in.doc.contains("course")
             ? " This file holds no course of the match (it was written before matches kept "
               "one), so only its end is drawn."
         : in.doc.contains("course_complete") && !flagAt(in, in.doc, "course_complete")
             ? " The course begins where the match was resumed: the checkpoint it went on "
               "from kept no earlier looks."
             : "") +
        partialNote(in);
    return item;
}

// Figure: a tune's validation, the tuned weights against the start on fresh games.
PageItem tuneValidation(const JsonInput& in, const std::string& id) {
    const Json& v = objectAt(in, in.doc, "validation");
    const Json& c = objectAt(in, in.doc, "config");
    // Weights are written as text; null when the search was stopped.
    const auto weights = [&](const Json& v) {
        return v.is_string() ? v.get<std::string>() : v.is_null() ? std::string("none") : v.dump();
    };
    const std::string tuned = weights(member(in, in.doc, "best"));
    const std::string startText = weights(member(in, c, "start"));
    PageItem item;
    // The upper panel holds the two absolute results and the lower one their paired difference.
    // The difference is read from the file and not subtracted here, because its interval cannot be
    // derived from the two separate intervals.
    item.figure = forests(id, "Tuning: the result against its start: " + baseName(in.path),
                          "Validation on fresh games: points per game (95 % intervals over blocks)",
                          {row("tuned  " + tuned, estimateAt(in, v, "tuned"), kBlue),
                           row("start  " + startText, estimateAt(in, v, "start"), kOrange)},
                          pointsUnit(in), evenShare(in), "even share",
                          {row("tuned - start", estimateAt(in, v, "difference"), 0x444444)},
                          "difference in points per game (paired by block)", 0, "no difference");
    item.figure.caption =
        std::to_string(integerAt(in, c, "players")) + " players, " + scoringOf(in) + ", method " +
        textAt(in, c, "method") + ", " + gamesText(integerAt(in, in.doc, "games_used")) +
        " games searched, validated on " + gamesText(integerAt(in, v, "games_each")) +
        " fresh games each, seed " + seedOf(in) + ". From " + baseName(in.path) +
        ". The validation games are seeds the search never played, so the difference is free "
        "of the search's selection; an interval of tuned - start above 0 says the tuning "
        "gained." +
        partialNote(in);
    return item;
}

// Figure: learning curves, points per game against games trained, with their bands.
PageItem learningCurves(const std::vector<std::pair<std::string, CurveInput>>& curves, double even,
                        const std::string& captionHead, const std::string& id) {
    // Serves two callers: a training's own result, with the even share known, and bare curve
    // files, where `even` is NAN and the line of an equal player is left out.
    PageItem item;
    Figure& f = item.figure;
    f.id = id;
    f.heading = "Learning curve";
    f.text(f.width / 2.0, 26, "Points per game against games trained (95 % intervals)",
           Anchor::Middle, 16, true);
    Axes a;
    a.left = 100, a.top = 60, a.width = f.width - 140, a.height = f.height - 150;
    // `last` starts at 1 so that the axis keeps a length even if the only point is at 0 games.
    double low = INFINITY, high = -INFINITY, last = 1;
    for (const auto& [label, c] : curves)
        for (const auto& [g, e] : c.points) {
            for (double v : {e.estimate, e.low, e.high})
                if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
            last = std::max(last, g);
        }
    // Takes the reference into the range, so that its line is visible even when all curves lie
    // above or below it.
    if (std::isfinite(even)) low = std::min(low, even), high = std::max(high, even);
    std::tie(a.y0, a.y1) = paddedRange(low, high);
    a.x0 = 0, a.x1 = last * 1.02;
    drawAxes(f, a, "games trained", "points per game");
    std::vector<std::pair<std::int64_t, std::string>> legend;
    for (std::size_t k = 0; k < curves.size(); ++k) {
        // The index picks the colour for band, line, dots and legend entry alike, which is what
        // ties a curve to its name.
        const std::int64_t colour = seriesColour(k);
        const std::vector<std::pair<double, Estimate>>& points = curves[k].second.points;
        std::vector<std::pair<double, double>> line;
        drawBand(f, a, points, colour, 0.2);
        for (const auto& [g, e] : points) {
            line.emplace_back(a.x(g), a.y(e.estimate));
            if (std::isfinite(e.low)) f.line(a.x(g), a.y(e.low), a.x(g), a.y(e.high), colour, 1.5);
            f.dot(a.x(g), a.y(e.estimate), 3.5, colour);
        }
        f.path(line, colour, 2);
        legend.push_back({colour, curves[k].first});
    }
    if (std::isfinite(even)) {
        f.line(a.left, a.y(even), a.right(), a.y(even), 0x000000, 1.2, true);
        legend.push_back({0x000000, "an equal player (" + number(even, 2) + ")"});
    }
    drawLegend(f, a.left, f.height - 20, legend);
    f.caption = captionHead +
                " Each point is the learner's mean points per game on fresh games against the "
                "curve's field at that stage of training, the bar and band its 95 % interval; "
                "a curve that still rises at its end may gain more from longer training.";
    return item;
}

// Figure: where hits happen on the ring, seen from the mover, for every strategy.
PageItem hitMap(const JsonInput& in, const std::string& id) {
    const Json& map = objectAt(in, in.doc, "hit_map");
    const std::int64_t length = integerAt(in, map, "track_length");
    const Json& strategies = arrayAt(in, map, "strategies");
    const std::int64_t players = integerAt(in, objectAt(in, in.doc, "config"), "players");
    // Checked before the length is turned into an unsigned size and used as a divisor: a negative
    // one would become huge, and 0 would give the axis no fields.
    if (length < 2 || length > 100000)
        throw BadInput(in.path + ": \"track_length\" is out of range");
    // The games behind each entry: the strategy in its place when the map lists one entry
    // per strategy of the run, in their order; else every strategy of the run with its text.
    const Json& runStrategies = arrayAt(in, in.doc, "strategies");
    // Equal counts are read as one entry per strategy in the same order; the check on the names
    // inside the loop then confirms it for each entry. In this mode two strategies with the same
    // text keep their own games.
    const bool inOrder = strategies.size() == runStrategies.size();
    std::map<std::string, double> games;
    // Adds up and does not overwrite: if one text was used by two strategies with 500 games each,
    // an entry with that text is measured against 1000.
    for (const Json& s : runStrategies) games[textAt(in, s, "spec")] += numberAt(in, s, "games");
    PageItem item;
    Figure& f = item.figure;
    f.id = id;
    f.heading = "Where hits happen on the board: " + baseName(in.path);
    constexpr double kPanel = 250;
    f.height = static_cast<int>(90 + kPanel * static_cast<double>(strategies.size()));
    f.text(f.width / 2.0, 26,
           "Hits per 100 games on each ring field, counted from the player's own entry field",
           Anchor::Middle, 16, true);
    for (std::size_t k = 0; k < strategies.size(); ++k) {
        const Json& s = strategies[k];
        const std::string text = textAt(in, s, "strategy");
        const Json& hits = arrayAt(in, s, "hits");
        const Json& wasHit = arrayAt(in, s, "was_hit");
        // Both lists must have one count per ring field, as the loops below walk them with a
        // single index.
        if (hits.size() != static_cast<std::size_t>(length) || wasHit.size() != hits.size())
            throw BadInput(in.path + ": the hit counts of " + text + " do not hold " +
                           std::to_string(length) + " fields");
        if (inOrder && textAt(in, runStrategies[k], "spec") != text)
            throw BadInput(in.path + ": hit map entry " + std::to_string(k + 1) + " names " + text +
                           ", strategy " + std::to_string(k + 1) + " of the run another");
        // Looks the text up with count() first, because games[text] alone would insert an unknown
        // text with 0 games. An unknown text becomes NAN.
        const double played = inOrder             ? numberAt(in, runStrategies[k], "games")
                              : games.count(text) ? games[text]
                                                  : NAN;
        const std::string label = inOrder ? std::to_string(k + 1) + "  " + text : text;
        // Written as a negation so that it also catches NAN, for which played <= 0 would be false.
        // Past this point dividing by `played` is sound.
        if (!(played > 0))
            throw BadInput(in.path + ": the hit map names " + text +
                           ", which played no counted game of the run");
        Axes a;
        a.left = 90, a.top = 70 + kPanel * static_cast<double>(k), a.width = f.width - 130,
        a.height = kPanel - 80;
        // A Poisson interval for a count c: the normal one on its square root.
        const auto perHundred = [&](double c) { return 100 * c / played; };
        // The square root of a Poisson count has a standard deviation of about 1/2 whatever the
        // mean, hence half of 1.96 on either side. A count of 100 gives 9.02 squared to 10.98
        // squared, or 81.4 to 120.6 hits; over 1000 games that is 8.1 to 12.1 per 100. A count of
        // 0 gives 0 to about 0.96 hits, and the max keeps the lower end from turning positive
        // again by squaring a negative number.
        const auto interval = [&](double c) {
            const double lo = std::max(0.0, std::sqrt(c) - experiment::kZ95 / 2);
            const double hi = std::sqrt(c) + experiment::kZ95 / 2;
            return std::pair{perHundred(lo * lo), perHundred(hi * hi)};
        };
        double high = 0;
        // Checks every count once, so the drawing loop below can convert them without asking
        // again. The scale is set by the upper ends of the intervals, so the whiskers fit as well
        // as the bars.
        for (std::size_t i = 0; i < hits.size(); ++i) {
            if (!hits[i].is_number() || !wasHit[i].is_number())
                throw BadInput(in.path + ": a hit count of " + text + " is no number");
            high = std::max({high, interval(hits[i].get<double>()).second,
                             interval(wasHit[i].get<double>()).second});
        }
        // Half a field of room at both ends, since the bars stand on either side of a whole
        // number.
        a.x0 = 0.5, a.x1 = static_cast<double>(length) + 0.5;
        // `high` is above 0 even without any hit, as the interval of a zero count reaches upwards;
        // the floor of 0.001 matters only when that is spread over very many games.
        a.y0 = 0, a.y1 = std::max(high * 1.1, 1e-3);
        drawAxes(f, a, "ring field from the player's entry (1 = its own entry field)",
                 "per 100 games");
        f.text(a.left, a.top - 8,
               label + " (" + gamesText(static_cast<std::int64_t>(played)) + " games)",
               Anchor::Start, 14, true);
        // The other seats' entry fields, seen from this player: every 1/N of the ring.
        for (std::int64_t p = 1; p < players; ++p) {
            // The division is in whole numbers and fields count from 1. On a ring of 60 with 4
            // players the lines stand at 16, 31 and 46.
            const double field = static_cast<double>(length * p / players + 1);
            f.line(a.x(field), a.top, a.x(field), a.bottom(), 0xaaaaaa, 1, true);
        }
        // Two bars side by side take 76 % of a field's width and leave a gap to the next field. On
        // a long ring each is still at least 1 wide, so that it does not vanish.
        const double bar = std::max(1.0, a.width / static_cast<double>(length) * 0.38);
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const double x = a.x(static_cast<double>(i + 1));
            // Draws one bar and its whisker. A shift of -bar puts the hits made to the left of the
            // field's position and a shift of 0 puts the hits taken to its right. The tip has to
            // be set before the whisker, which becomes the last mark.
            const auto draw = [&](double c, double shift, std::int64_t colour, const char* what) {
                const double v = perHundred(c);
                f.box(x + shift, a.y(v), bar, a.y(0) - a.y(v), colour);
                f.marks.back().tip = "field " + std::to_string(i + 1) + ", " + what + ": " +
                                     number(v, 2) + " per 100 games (" +
                                     gamesText(static_cast<std::int64_t>(c)) + ")";
                const auto [lo, hi] = interval(c);
                f.line(x + shift + bar / 2, a.y(lo), x + shift + bar / 2, a.y(hi), 0x000000, 1);
            };
            draw(hits[i].get<double>(), -bar, kBlue, "hits made");
            draw(wasHit[i].get<double>(), 0, kOrange, "was hit");
        }
        drawLegend(f, a.right() - 420, a.top - 8,
                   {{kBlue, "hits it made, where it landed"}, {kOrange, "hits it took"}});
    }
    f.caption = runSummary(in) +
                " For each strategy, the bars over ring field k count the hits per 100 games "
                "on the field k steps into the ring from that player's own entry field (1): blue "
                "where its figure landed on an opponent, orange where its own figure was hit "
                "(counted at the progress that figure had reached). Summed over every seat the "
                "strategy sat in. The dashed grey lines mark the other seats' entry fields, where "
                "figures come in on a six. Black whiskers: 95 % Poisson intervals of each count." +
                partialNote(in);
    return item;
}

// Figure: luck and skill of every strategy, and the share of the results' spread each
// carries, measured with a model as the yardstick.
PageItem luckAndSkill(const JsonInput& in, const std::string& id) {
    const Json& ls = objectAt(in, in.doc, "luck_skill");
    std::vector<ForestRow> parts, shares;
    // The text is at once the key in the result, both for the means and inside "share", and the
    // end of the row's label.
    const std::pair<const char*, std::int64_t> kinds[] = {
        {"luck", kOrange}, {"skill", kBlue}, {"remainder", 0x777777}};
    for (const Json& s : arrayAt(in, ls, "strategies")) {
        const std::string who =
            std::to_string(integerAt(in, s, "strategy")) + "  " + textAt(in, s, "spec");
        const Json& share = objectAt(in, s, "share");
        // Both lists are filled in step, so row i of the upper panel and row i of the lower one
        // speak of the same strategy and part.
        for (const auto& [kind, colour] : kinds) {
            parts.push_back(row(who + "  " + kind, estimateAt(in, s, kind), colour));
            shares.push_back(row(who + "  " + kind, estimateAt(in, share, kind), colour));
        }
    }
    PageItem item;
    item.figure = forests(
        id, "Luck and skill: " + baseName(in.path),
        "Luck, skill and remainder per game, and the share of the results' spread each carries",
        parts, "points per game (95 % intervals over blocks)", 0, "nothing", shares,
        "share of the variance of result - start (95 % jackknife intervals)", NAN, "");
    item.figure.caption =
        runSummary(in) + " Measured with " + textAt(in, ls, "yardstick") +
        " as the yardstick: every step of every game is taken apart into luck (what the throw "
        "gave beyond the mean of the throws), skill (what the moves made gained or lost "
        "against the model's best move, one's own and the others') and the remainder the "
        "model's values leave unexplained; the three add up to the result minus the start "
        "value exactly. Top: their means per game, 0 meaning none. Bottom: the share of the "
        "variance of result - start that each part carries (their covariance over the "
        "variance; the three add up to 1), so the skill row says how much of the spread of a "
        "strategy's results its and the others' play explains. Intervals: " +
        textAt(in, ls, "interval") + "." + partialNote(in);
    return item;
}

// The board of a game record: the ring of 15N fields as a circle (seat p enters at field
// 15(p - 1), top first, clockwise), each seat's home row turning inwards just before its
// entry, its start places outside the ring at its entry.
struct BoardLayout {
    std::int32_t players = 0, figures = 0;
    double cx = 350, cy = 380, radius = 260;
    double fields() const { return 15.0 * players; }
    // Field 0 is at -pi/2, which is the top because y grows downwards on the figure, and for the
    // same reason growing angles run clockwise. With 4 players there are 60 fields, so field 15
    // has the angle 0 and lies at the far right.
    double angle(double field) const {
        return -std::numbers::pi / 2 + 2 * std::numbers::pi * field / fields();
    }
    // The distance between the fields of a home row. Dividing by figures + 1 keeps the whole row
    // in the outer half of the circle: 4 figures get 130 / 5 = 26.
    double step() const { return std::min(28.0, radius * 0.5 / (figures + 1)); }
    // A dot's radius is 36 % of the distance between neighbouring fields, so dots do not touch.
    // With 4 players the distance is about 27.2 and the radius 9.8. The lower bound of 3 takes
    // over on large boards, where the bare figure would be too small to see.
    double dotRadius() const {
        return std::clamp(2 * std::numbers::pi * radius / fields() * 0.36, 3.0, 11.0);
    }
    std::pair<double, double> at(double field, double r) const {
        return {cx + r * std::cos(angle(field)), cy + r * std::sin(angle(field))};
    }
    // Seats and figures count from 1, while a ring field counts from 0 in the same numbering as
    // at(). The figure's number matters only outside the ring, where it sets the figures of a seat
    // side by side.
    std::pair<double, double> place(std::int32_t seat, std::int32_t figure,
                                    const experiment::FigurePlace& p) const {
        const double entry = 15.0 * (seat - 1);
        // Centres the waiting figures on the entry: with 4 figures the offsets are -1.65, -0.55,
        // 0.55 and 1.65 fields.
        const double spread = 1.1 * (figure - (figures + 1) / 2.0);
        switch (p.area) {
            case experiment::FigurePlace::Area::Track:
                return at(p.field, radius);
            case experiment::FigurePlace::Area::Home:
                // Half a field before the entry, so the row runs inwards between the last ring
                // field and the entry. Home fields count from 1, and field 1 lies one step inside
                // the ring.
                return at(entry - 0.5, radius - step() * p.field);
            case experiment::FigurePlace::Area::Finished:
            // A finished figure passed in directly would be put with the waiting ones; piecesAt()
            // therefore turns it into a home field first.
            case experiment::FigurePlace::Area::Start:
                break;
        }
        return at(entry + spread, radius + 2.6 * dotRadius() + 8);
    }
};

// Reads a figure's progress along its own path and not its place on the shared ring. With a track
// of 60 and 4 figures, 0 is the start, 60 is "field 60", 61 is "home 1", 64 is "home 4" and 65 is
// "finished".
std::string placeName(std::int64_t progress, std::int64_t length, std::int64_t figures) {
    if (progress <= 0) return "the start";
    if (progress <= length) return "field " + std::to_string(progress);
    if (progress <= length + figures) return "home " + std::to_string(progress - length);
    return "finished";
}

std::string signedNumber(double v) { return (v >= 0 ? "+" : "") + number(v, 3); }

std::string jsonString(const std::string& s) {
    // Inside the page's script element a "</" would end it.
    std::string text = Json(s).dump();
    // JSON allows a slash to be written with a backslash before it, so the text reads back
    // unchanged. Two characters become three, and moving on by three continues after the
    // replacement.
    for (std::size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3)
        text.replace(at, 2, "<\\/");
    return text;
}

// Figure: one game told move by move, the board after each step.
PageItem gameStory(const JsonInput& in, const std::string& id) {
    const Json& g = objectAt(in, in.doc, "game");
    const std::int64_t players = integerAt(in, g, "players");
    const std::int64_t length = integerAt(in, g, "track_length");
    const Json& strategies = arrayAt(in, g, "strategies");
    const Json& steps = arrayAt(in, g, "steps");
    // Every position in the record goes through here, so a bad one is reported with the file and
    // the step it came from. The number of players must match because the board and the order of
    // the pieces are laid out for that number.
    const auto parsed = [&](const std::string& text, const std::string& where) {
        experiment::ParsedPosition p = experiment::parsePosition(text);
        if (!p.position) throw BadInput(in.path + ": " + where + ": " + p.error);
        if (p.position->players != players)
            throw BadInput(in.path + ": " + where + ": a position of " +
                           std::to_string(p.position->players) + " players in a game of " +
                           std::to_string(players));
        return *p.position;
    };
    // Also secures the later access to strategies[p - 1], which needs one entry for each seat.
    if (players < 2 || players > 32 || strategies.size() != static_cast<std::size_t>(players))
        throw BadInput(in.path + ": the game's players and strategies do not agree");
    const experiment::Position start = parsed(textAt(in, g, "start"), "the start position");
    BoardLayout board;
    board.players = start.players;
    board.figures = start.figures;

    PageItem item;
    Figure& f = item.figure;
    f.id = id;
    f.heading = "One game, move by move: " + baseName(in.path);
    f.width = 1000, f.height = 830;
    f.text(f.width / 2.0, 26, "The board after each step (the last one shown first)",
           Anchor::Middle, 16, true);
    // The fields, the seats' entries, home rows and start places.
    const double dot = board.dotRadius();
    for (std::int32_t t = 0; t < 15 * board.players; ++t) {
        const auto [x, y] = board.at(t, board.radius);
        const bool entry = t % 15 == 0;
        // Every 15th field is an entry and takes its seat's colour; the others stay near white.
        // The entry is then made faint, so that a piece of the same colour standing on it can
        // still be seen.
        f.dot(x, y, dot, entry ? seriesColour(static_cast<std::size_t>(t / 15)) : 0xf4f4f4,
              0x888888);
        if (entry) f.marks.back().opacity = 0.35;
    }
    for (std::int32_t p = 1; p <= board.players; ++p) {
        const std::int64_t colour = seriesColour(static_cast<std::size_t>(p - 1));
        for (std::int32_t k = 1; k <= board.figures; ++k) {
            // The figure argument is a filler here, since place() ignores it for home fields.
            const auto [x, y] = board.place(p, 1, {experiment::FigurePlace::Area::Home, k});
            f.dot(x, y, dot, 0xffffff, colour);
        }
        const auto [lx, ly] = board.at(15.0 * (p - 1), board.radius + 5.2 * dot + 22);
        f.text(lx, ly + 4.5, std::to_string(p), Anchor::Middle, 14, true);
    }
    // Gives the coordinates seat by seat and figure by figure, so figure k of seat p is at index
    // (p - 1) * figures + k - 1. The mover's index, the pieces' colours and the step data all
    // count on this order.
    const auto piecesAt = [&](const experiment::Position& pos) {
        std::vector<std::pair<double, double>> xy;
        for (std::int32_t p = 1; p <= board.players; ++p) {
            // Finished figures fill the home row from its innermost field outwards.
            std::int32_t innermost = board.figures;
            for (std::int32_t k = 1; k <= board.figures; ++k) {
                experiment::FigurePlace place = pos.places[p][k - 1];
                // With 4 figures the first finished one found is put on home field 4 and the next
                // on 3. Which figure gets which field follows their numbers, not the order in
                // which they finished.
                if (place.area == experiment::FigurePlace::Area::Finished)
                    place = {experiment::FigurePlace::Area::Home, innermost--};
                xy.push_back(board.place(p, k, place));
            }
        }
        return xy;
    };
    // The steps as the script shows them, and the move list.
    std::string data = "[";
    std::string list;
    // One entry of the step data: the three lines of text, the index of the piece that moved or
    // -1, and the coordinates as one flat list x, y, x, y in the order of piecesAt(). Coordinates
    // are rounded to whole units, which keeps a long game's data short.
    const auto info = [&](const std::string& a, const std::string& b, const std::string& c,
                          const std::vector<std::pair<double, double>>& xy, long mover) {
        std::string coordinates;
        for (const auto& [x, y] : xy)
            coordinates += (coordinates.empty() ? "" : ",") + number(x, 0) + "," + number(y, 0);
        return "{\"t\":[" + jsonString(a) + "," + jsonString(b) + "," + jsonString(c) +
               "],\"m\":" + std::to_string(mover) + ",\"xy\":[" + coordinates + "]}";
    };
    // The start is entry 0, so entry i is the board after step i and there is one entry more than
    // there are steps.
    data += info("Start of the game", "every figure waits at its start", "", piecesAt(start), -1);
    // The last* variables are overwritten by every step and describe the still figure after the
    // loop. With no steps they keep these values, and the figure shows the start.
    std::vector<std::pair<double, double>> last = piecesAt(start);
    std::string lastLines[3] = {"Start of the game", "every figure waits at its start", ""};
    long lastMover = -1;
    bool anyLuck = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Json& s = steps[i];
        const std::string where = "step " + std::to_string(i + 1);
        const std::int64_t player = integerAt(in, s, "player");
        // Has to precede the use of `player`, which indexes the strategies and goes into the
        // mover's index.
        if (player < 1 || player > players)
            throw BadInput(in.path + ": " + where + ": player " + std::to_string(player) +
                           " is no seat of the game");
        // The last throw of the step, and all of them when a player with nothing in play
        // threw more than once for a six; none when the step threw nothing.
        std::string thrown = "-";
        if (!member(in, s, "throw").is_null()) thrown = std::to_string(integerAt(in, s, "throw"));
        // When present, the full list replaces the single throw set above, so the text is cleared
        // first.
        if (s.contains("throws")) {
            thrown.clear();
            for (const Json& t : arrayAt(in, s, "throws")) {
                if (!t.is_number_integer())
                    throw BadInput(in.path + ": " + where + ": a throw is no whole number");
                thrown += (thrown.empty() ? "" : ", ") + std::to_string(t.get<std::int64_t>());
            }
        }
        const Json& moves = arrayAt(in, s, "moves");
        const Json& chosen = member(in, s, "chosen");
        std::string moved = "no move possible";
        long mover = -1;
        // An index equal to the number of moves stands for "none chosen" and skips the description
        // below. Only a number given in the record can then trip the check for a move that does
        // not exist.
        std::size_t pick = moves.size();
        if (chosen.is_number_integer()) pick = chosen.get<std::size_t>();
        if (chosen.is_number_integer() && pick >= moves.size())
            throw BadInput(in.path + ": " + where + ": the chosen move is not among its moves");
        if (pick < moves.size()) {
            const Json& m = moves[pick];
            const std::int64_t figure = integerAt(in, m, "figure");
            // Keeps the mover's index within the pieces of this seat; a figure number too large
            // would point at another seat's piece.
            if (figure < 1 || figure > board.figures)
                throw BadInput(in.path + ": " + where + ": figure " + std::to_string(figure) +
                               " is none of the seat's");
            moved = "figure " + std::to_string(figure) + " from " +
                    placeName(integerAt(in, m, "from"), length, board.figures) + " to " +
                    placeName(integerAt(in, m, "to"), length, board.figures) +
                    (moves.size() > 1 ? " (of " + std::to_string(moves.size()) + " moves)"
                                      : " (the only move)");
            // The index into piecesAt()'s list: seat 2's figure 3 with 4 figures is 1 * 4 + 3 - 1
            // = 6.
            mover = static_cast<long>((player - 1) * board.figures + figure - 1);
        }
        const Json& hit = member(in, s, "hit");
        if (hit.is_object())
            moved += "; hits seat " + std::to_string(integerAt(in, hit, "player")) + "'s figure " +
                     std::to_string(integerAt(in, hit, "figure"));
        // Luck and skill are each optional. A step with neither leaves the text empty, and
        // `anyLuck` records whether the caption has to explain them at all.
        std::string judged;
        if (s.contains("luck")) judged += "luck " + signedNumber(numberAt(in, s, "luck"));
        if (s.contains("skill"))
            judged += std::string(judged.empty() ? "" : ", ") + "skill " +
                      signedNumber(numberAt(in, s, "skill"));
        if (!judged.empty()) anyLuck = true, judged += " points";
        const experiment::Position after = parsed(textAt(in, s, "position"), where);
        last = piecesAt(after);
        const std::string strategy = strategies[player - 1].is_string()
                                         ? strategies[player - 1].get<std::string>()
                                         : std::string("?");
        lastLines[0] = "Step " + std::to_string(i + 1) + " of " + std::to_string(steps.size()) +
                       ", round " + std::to_string(integerAt(in, s, "round")) + ": seat " +
                       std::to_string(player) + " (" + strategy + ") " +
                       (thrown == "-" ? std::string("throws nothing") : "throws " + thrown);
        lastLines[1] = moved;
        lastLines[2] = judged;
        lastMover = mover;
        // The comma can stand in front without a test because the start's entry already opened the
        // list.
        data += "," + info(lastLines[0], lastLines[1], lastLines[2], last, mover);
        // data-step carries the same number as the entry in the step data. The texts that may hold
        // arbitrary characters go through markupText, while the throw is a dash or digits and
        // commas built above.
        list += "<tr data-step=\"" + std::to_string(i + 1) + "\"><td>" + std::to_string(i + 1) +
                "</td><td>" + std::to_string(integerAt(in, s, "round")) + "</td><td>" +
                std::to_string(player) + "</td><td>" + thrown + "</td><td>" + markupText(moved) +
                "</td><td>" + markupText(judged) + "</td></tr>\n";
    }
    data += "]";
    // The pieces at the last step, and the ring round the one that moved.
    Mark ring;
    ring.kind = Mark::Kind::Dot;
    ring.radius = dot + 4;
    ring.stroke = 0x000000, ring.width = 2.5, ring.fill = -1;
    ring.cls = "mover";
    // When the last step moved nothing the ring is made invisible but not left out, so the figure
    // holds a mark of the class "mover" in either case.
    if (lastMover >= 0)
        ring.x = last[lastMover].first, ring.y = last[lastMover].second;
    else
        ring.opacity = 0;
    f.marks.push_back(ring);
    for (std::size_t k = 0; k < last.size(); ++k) {
        // Dividing the index by the number of figures gives the seat from 0, the same colour index
        // as for its entry field. The pieces are slightly smaller than the fields, so the field's
        // edge stays visible.
        f.dot(last[k].first, last[k].second, dot * 0.82,
              seriesColour(k / static_cast<std::size_t>(board.figures)), 0x222222);
        f.marks.back().cls = "piece";
    }
    // The three lines match the three texts in each entry of the step data, in the same order, and
    // the class marks them as the lines that belong to a step.
    for (int k = 0; k < 3; ++k) {
        f.text(30, 762 + 24.0 * k, lastLines[k], Anchor::Start, 15, k == 0);
        f.marks.back().cls = "info";
    }
    const double x = 730;
    const auto seatStrategy = [&](std::int64_t p) {
        return strategies[p - 1].is_string() ? strategies[p - 1].get<std::string>()
                                             : std::string("?");
    };
    std::string seats;
    for (std::int64_t p = 1; p <= players; ++p)
        seats += (p == 1 ? "" : "; ") + std::to_string(p) + " " + seatStrategy(p);
    f.text(x, 100, "Seats and strategies", Anchor::Start, 14, true);
    const Json& points = member(in, g, "points");
    // Stops after 16 seats, whose last line stands at 128 + 24 * 15 = 488, so the list has a fixed
    // greatest length. The caption names all the seats' strategies in full, including those beyond
    // 16.
    for (std::int64_t p = 1; p <= players && p <= 16; ++p) {
        const double y = 128 + 24.0 * static_cast<double>(p - 1);
        f.dot(x + 8, y - 5, 7, seriesColour(static_cast<std::size_t>(p - 1)), 0x222222);
        // The points first, so that a long strategy text cannot push them off the figure.
        std::string line = std::to_string(p) + "  ";
        // The points are shown only if there is exactly one value per seat and this one is a
        // number; otherwise the line goes without them.
        if (points.is_array() && points.size() == static_cast<std::size_t>(players) &&
            points[p - 1].is_number())
            line += number(points[p - 1].get<double>(), 1) + " pts  ";
        line += legendText(seatStrategy(p), 30);
        f.text(x + 22, y, line, Anchor::Start, 13);
    }
    f.caption =
        std::to_string(players) + " players, " + scoringOf(in) + ", game " +
        std::to_string(integerAt(in, g, "game_index")) + " of the run with seed " + seedOf(in) +
        " (this game's seed " + std::to_string(member(in, g, "seed").get<std::uint64_t>()) + "), " +
        std::to_string(steps.size()) + " steps; " +
        "the points of each seat at the end are listed beside the board; the strategies: " + seats +
        ". From " + baseName(in.path) +
        ". The ring is the track, each seat entering on its coloured field (numbered outside) "
        "and turning into its home row (the open dots pointing inwards) just before it; "
        "figures waiting at the start stand outside their entry, finished ones fill the home row "
        "from its innermost field. The "
        "black ring marks the figure that moved. Step through the game with the buttons, the "
        "slider or the arrow keys; the list below tells every step: the round, the seat, its "
        "throw and the move" +
        (anyLuck
             ? ", and the luck and skill of the step for the seat that moved, in points "
               "(luck: what the throw gave beyond the expected; skill: the value after the move "
               "made minus that after the model's best move, 0 for the best)"
             : "") +
        "." + partialNote(in);
    // The finished JSON list of entries; the still figure drawn above equals its last entry.
    item.steps = data;
    // The slider runs from 0, the start, to the number of steps, and begins at the last one
    // because that is what the figure shows before anyone moves it.
    item.html =
        "<div class=\"stepper\"><button type=\"button\" data-go=\"first\">&#x25C0;&#x25C0; first"
        "</button> <button type=\"button\" data-go=\"prev\">&#x25C0; back</button> "
        "<input type=\"range\" min=\"0\" max=\"" +
        std::to_string(steps.size()) + "\" value=\"" + std::to_string(steps.size()) +
        "\" aria-label=\"step\"> <button type=\"button\" data-go=\"next\">on &#x25B6;"
        "</button> <button type=\"button\" data-go=\"last\">last &#x25B6;&#x25B6;</button> "
        "<span class=\"at\">step " +
        std::to_string(steps.size()) + " of " + std::to_string(steps.size()) +
        "</span></div>\n<div class=\"moves\"><table><thead><tr><th>step</th>"
        "<th>round</th><th>seat</th><th>throw</th><th>move</th><th>luck, skill</th>"
        "</tr></thead><tbody>\n" +
        list + "</tbody></table></div>\n";
    return item;
}

}  // namespace

// Loops once per kind of figure and not once per input, so the page is grouped by kind: two runs
// give both point figures first, and their seat figures only after the tunings. Within a kind the
// order of the inputs is kept. The first BadInput ends the whole build, so no partial list is
// returned.
std::vector<PageItem> buildFigures(const Inputs& inputs) {
    std::vector<PageItem> items;
    int next = 1;
    // Uses up a number on each call, so it should be called only for a figure that is really
    // added; the numbers then follow the order on the page without gaps.
    const auto id = [&](const std::string& what) {
        return "figure-" + std::to_string(next++) + "-" + what;
    };
    for (const JsonInput& in : inputs.json)
        if (in.command == "run") items.push_back(runPoints(in, id("points")));
    for (const JsonInput& in : inputs.json)
        if (in.command == "tune") {
            // Stops the report and does not skip the tune, with a message that names the option
            // needed.
            if (!in.doc.contains("validation"))
                throw BadInput(in.path + ": a tune without its validation (run with --validate)");
            items.push_back(tuneValidation(in, id("tuning")));
        }
    for (const JsonInput& in : inputs.json)
        if (in.command == "run" && flagAt(in, objectAt(in, in.doc, "config"), "rotate"))
            items.push_back(runSeats(in, id("seats")));
    if (!inputs.perGame.empty()) {
        // Fewer players first.
        std::vector<PerGameInput> files = inputs.perGame;
        std::stable_sort(files.begin(), files.end(),
                         [](const auto& a, const auto& b) { return a.players < b.players; });
        items.push_back(gameLengths(files, id("game-length")));
    }
    for (const JsonInput& in : inputs.json)
        if (in.command == "tournament") {
            items.push_back(tournamentRatings(in, id("ratings")));
            items.push_back(superiority(in, id("superiority")));
        }
    for (const JsonInput& in : inputs.json)
        if (in.command == "match") items.push_back(matchCourse(in, id("match")));
    for (const JsonInput& in : inputs.json)
        if (in.command == "train") {
            // Wraps the training's own curve in the type used for curve files, so learningCurves()
            // can draw both.
            CurveInput curve;
            curve.path = in.path;
            for (const Json& p : arrayAt(in, in.doc, "curve"))
                curve.points.emplace_back(static_cast<double>(integerAt(in, p, "games")),
                                          estimateAt(in, p, "points_per_game"));
            // A training stopped before its first measurement has nothing to draw. Leaving here,
            // before id() is called, keeps the numbering unbroken.
            if (curve.points.empty()) continue;
            const Json& c = objectAt(in, in.doc, "config");
            const std::int64_t players = integerAt(in, c, "players");
            // The reference passed is (players - 1) / 2, the even share when points go by
            // placement: 1.5 for 4 players.
            items.push_back(learningCurves(
                {{baseName(in.path), curve}}, (static_cast<double>(players) - 1) / 2,
                std::to_string(players) + " players, " +
                    gamesText(integerAt(in, in.doc, "games_done")) + " games trained, seed " +
                    seedOf(in) + ", measured every " + gamesText(integerAt(in, c, "curve_every")) +
                    " games on " + gamesText(integerAt(in, c, "curve_games")) + " games against " +
                    textAt(in, c, "curve_field") + ". From " + baseName(in.path) + "." +
                    partialNote(in),
                id("learning")));
        }
    // All curve files go into one figure, each as a line with its base name in the legend, whereas
    // each training above gets its own. NAN is passed since the number of players, and with it the
    // even share, is not known here.
    if (!inputs.curves.empty()) {
        std::vector<std::pair<std::string, CurveInput>> curves;
        std::string names;
        for (const CurveInput& c : inputs.curves) {
            curves.emplace_back(baseName(c.path), c);
            names += (names.empty() ? "" : ", ") + baseName(c.path);
        }
        items.push_back(learningCurves(curves, NAN,
                                       "Learning curves from " + names +
                                           " (the curve files say neither the table nor the "
                                           "field; the training's JSON does).",
                                       id("curves")));
    }
    for (const JsonInput& in : inputs.json)
        if (in.command == "run" && in.doc.contains("luck_skill"))
            items.push_back(luckAndSkill(in, id("luck-skill")));
    for (const JsonInput& in : inputs.json)
        if (in.command == "run" && in.doc.contains("hit_map"))
            items.push_back(hitMap(in, id("hits")));
    for (const JsonInput& in : inputs.json)
        if (in.command == "game") items.push_back(gameStory(in, id("game")));
    return items;
}

}  // namespace cli::report
