/*
 * Compares two strategies by playing both on the same blocks and studying the difference.
 * matchMain declares the options, lets buildRequest check them into a MatchRequest, then plays
 * chunk after chunk through the given player. Each chunk is added both to a running total, which
 * gives the final intervals, and to the sequential test, which may end the loop early. In fixed
 * mode the test object is still fed, but only its mean is shown and it stops nothing. Results go
 * to standard output, progress to standard error.
 */
#include "cli/match_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/field_options.h"
#include "cli/option_values.h"
#include "experiment/paired_blocks.h"
#include "experiment/sprt.h"
#include "experiment/strategy_text.h"

namespace cli {

namespace {

constexpr std::int64_t kDefaultMaxGames = 2'000'000;
// Games (of each side) between two looks of the sequential test: a fixed number, so the
// point where the test stops does not depend on the threads.
constexpr std::int64_t kChunkGames = 4000;
// The ceiling, 2^40, also keeps the rounding up to whole blocks in buildRequest far from
// overflowing 64 bits.
constexpr std::int64_t kMaxGames = std::int64_t{1} << 40;

// The option texts as typed; an empty string means the option was not given.
struct RawMatch {
    FieldOptions field;
    std::string candidate, baseline, sprt, games;
};

// The checked form of RawMatch, filled by buildRequest. The strategies compared are kept apart
// from config, whose first strategy is only a placeholder; the opponents follow it there.
struct MatchRequest {
    experiment::RunConfig config;  // blocks: the most to play
    experiment::Strategy candidate, baseline;
    bool sequential = true;
    experiment::SprtParameters sprt;
    std::int32_t threads = 1;
    bool quiet = false, seedDrawn = false;
};

const char* const kExamples = R"(
The sample is the difference of the two strategies' points in a block: both play the
same block seeds against the same field, so the dice's luck largely cancels. The test
stops when the log-likelihood ratio leaves its bounds; it is looked at every 4000 games.

Examples:
  Is the tuned set at least 0.01 points per game better than a hand-set one?
    tessarix-batch match --candidate 340,316,557,132,474,860 \
        --baseline 500,1000,200,800,60,600 --sprt 0,0.01,0.05,0.05 --seed 1
  A fixed number of games with a 95 % interval instead:
    tessarix-batch match --candidate 340,316,557,132,474,860 \
        --baseline 100,0,0,0,0,0 --games 200000 --seed 1

Exit status: 0 done, 2 bad input.)";

// Splits the text at its commas into exactly four numbers and leaves the rules about their values
// to experiment::validate. Each failure repeats the allowed form, so the message is enough to
// correct the option.
experiment::SprtParameters sprtOption(const std::string& text) {
    experiment::SprtParameters p;
    double values[4];
    int count = 0;
    std::size_t start = 0;
    const std::string allowed =
        "; allowed: d0,d1,alpha,beta with d0 < d1 (points per game) "
        "and alpha, beta in (0, 0.5), e.g. 0,0.01,0.05,0.05";
    while (count < 4) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count passed is npos, which takes the rest of the text.
        const std::string part =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        char* end = nullptr;
        values[count] = std::strtod(part.c_str(), &end);
        // The end pointer must reach the end of the part, so "0.01x" is refused. An empty part
        // needs its own test, because strtod reads nothing there and its end pointer would match.
        if (part.empty() || end != part.c_str() + part.size())
            throw BadInput("--sprt: '" + text + "' is not four numbers" + allowed);
        ++count;
        // Leaves with fewer than four values for a text such as "0,0.01"; the count is checked
        // after the loop.
        if (comma == std::string::npos) break;
        start = comma + 1;
        // A comma after the fourth number means more text follows, so "0,0.01,0.05,0.05," is
        // refused as well.
        if (count == 4) throw BadInput("--sprt: '" + text + "' is not four numbers" + allowed);
    }
    if (count != 4) throw BadInput("--sprt: '" + text + "' is not four numbers" + allowed);
    p = {values[0], values[1], values[2], values[3]};
    if (const auto error = experiment::validate(p))
        throw BadInput("--sprt: " + text + ": " + *error + allowed);
    return p;
}

MatchRequest buildRequest(const RawMatch& o) {
    MatchRequest r;
    // Both strategies are required, and this is tested before the field is built. When both are
    // missing the message names --candidate.
    if (o.candidate.empty() || o.baseline.empty())
        throw BadInput(std::string(o.candidate.empty() ? "--candidate" : "--baseline") +
                       ": missing; allowed: 'random' or six weights, e.g. 500,1000,200,800,60,600");
    Field field = buildField(o.field);
    r.config = field.config;
    r.threads = field.threads;
    r.seedDrawn = field.seedDrawn;
    r.quiet = o.field.quiet;
    r.candidate = strategyOption("--candidate", o.candidate);
    r.baseline = strategyOption("--baseline", o.baseline);
    // Neither option or --sprt alone runs the test up to the default number of games; both
    // together run it up to --games; --games alone plays a fixed number.
    r.sequential = !o.sprt.empty() || o.games.empty();
    // Without --sprt the parameters keep the defaults of SprtParameters.
    if (!o.sprt.empty()) r.sprt = sprtOption(o.sprt);
    const std::int64_t games =
        o.games.empty() ? kDefaultMaxGames : integerOption("--games", o.games, 1, kMaxGames);
    // Rounds up to whole blocks, because a block is the unit of comparison. With blocks of 6
    // games, 200000 becomes 33334 blocks, or 200004 games.
    r.config.blocks = (games + r.config.blockSize() - 1) / r.config.blockSize();
    return r;
}

}  // namespace

// Returns 0 after a finished match whatever the verdict, so a script has to read the verdict from
// the output. Help and bad input return before anything is played.
int matchMain(int argc, const char* const* argv, experiment::BlockPlayer& player) {
    CLI::App app{
        "tessarix-batch match: a candidate strategy against a baseline, each in\n"
        "the same chair against the same field on the same seeds, until a\n"
        "sequential probability ratio test decides, or for a fixed number of games.",
        "tessarix-batch match"};
    app.get_formatter()->column_width(34);
    app.footer(std::string(kExamples) + "\n" + experiment::strategyForms());
    RawMatch raw;
    app.add_option("--candidate", raw.candidate,
                   "The strategy tested\n  e.g. --candidate 340,316,557,132,474,860")
        ->type_name("SPEC");
    app.add_option("--baseline", raw.baseline,
                   "The strategy it is measured against\n  e.g. --baseline 500,1000,200,800,60,600")
        ->type_name("SPEC");
    addFieldOptions(app, raw.field, "candidate or baseline");
    app.add_option("--sprt", raw.sprt,
                   "Sequential test: H0 'the candidate is at most d0\n"
                   "points per game better', H1 'at least d1', error\n"
                   "rates alpha and beta (default 0,0.01,0.05,0.05);\n"
                   "the default mode unless --games alone is given\n"
                   "  e.g. --sprt 0,0.02,0.05,0.05")
        ->type_name("d0,d1,a,b");
    app.add_option("--games", raw.games,
                   "Alone: play this many games each and give the\n"
                   "difference with its 95 % interval; with --sprt: the\n"
                   "most to play before stopping undecided (default\n"
                   "2000000)\n  e.g. --games 200000")
        ->type_name("G");

    MatchRequest request;
    // The test asks whether a status is present, so the 0 after --help also ends the function
    // here.
    if (const auto status = parseSubcommand(app, argc, argv, [&] { request = buildRequest(raw); }))
        return *status;

    const experiment::RunConfig& c = request.config;
    const std::int32_t size = c.blockSize();
    std::string field;
    // Starts at 1 to leave out the placeholder for the strategy under test.
    for (std::size_t i = 1; i < c.strategies.size(); ++i)
        field += (i > 1 ? " " : "") + experiment::strategyText(c.strategies[i]);
    std::printf(
        "tessarix-batch match: candidate %s against baseline %s\n"
        "%d players (opponents: %s), %s scoring, %s, seed %llu%s\n",
        experiment::strategyText(request.candidate).c_str(),
        experiment::strategyText(request.baseline).c_str(), c.players, field.c_str(),
        c.placement ? "placement" : "win", c.rotate ? "seats rotated" : "seats fixed",
        static_cast<unsigned long long>(c.seed), request.seedDrawn ? " (drawn)" : "");
    const experiment::SprtParameters& sp = request.sprt;
    // Built in fixed mode too, since the progress line takes its mean from it.
    experiment::Sprt sprt(sp);
    if (request.sequential)
        std::printf(
            "SPRT: H0 difference <= %g, H1 difference >= %g points per game, alpha %g, "
            "beta %g; bounds of the LLR [%.3f, %.3f]\n",
            sp.d0, sp.d1, sp.alpha, sp.beta, sprt.lowerBound(), sprt.upperBound());
    // Puts the heading out before the long play begins, even when standard output is a pipe or a
    // file.
    std::fflush(stdout);

    experiment::PlayOptions options;
    options.threads = request.threads;
    const bool tty = ::isatty(STDERR_FILENO);
    // The step is counted in blocks: blocks of 4 games give 1000, blocks of 6 give 666, or 3996
    // games. The lower limit of 1 keeps the loop moving should a block hold more than 4000 games.
    const std::int64_t chunk = std::max<std::int64_t>(1, kChunkGames / size);
    // Turns a block's sum, kept in half points, into points per game. With blocks of 4 the factor
    // is 0.125, so a sum of 8 is a lead of 1 point per game.
    const double scale = 0.5 / size;
    experiment::PairedBlocks total;
    experiment::SprtDecision decision = experiment::SprtDecision::Continue;
    for (std::int64_t first = 0; first < c.blocks; first += chunk) {
        // The range excludes last, where the next chunk begins; the minimum shortens the final
        // chunk so that no more than c.blocks are played.
        const std::int64_t last = std::min(first + chunk, c.blocks);
        const experiment::PairedBlocks part = experiment::playPaired(
            player, c, request.candidate, request.baseline, first, last, options);
        total.merge(part);
        // The sum of squares takes the factor twice, because each squared term carries the unit
        // twice.
        sprt.add(static_cast<double>(part.diffHalf) * scale,
                 static_cast<double>(part.diffSquares) * scale * scale, part.blocks);
        if (!request.quiet) {
            // On a terminal the carriage return rewrites one line; otherwise each look gets a line
            // of its own.
            std::fprintf(stderr, "%sgames %lld each  difference %+.4f", tty ? "\r" : "",
                         static_cast<long long>(last * size), sprt.mean());
            if (request.sequential)
                std::fprintf(stderr, "  LLR %+.3f  bounds [%.3f, %.3f]", sprt.llr(),
                             sprt.lowerBound(), sprt.upperBound());
            std::fputs(tty ? "   " : "\n", stderr);
            std::fflush(stderr);
        }
        // The decision is assigned only in sequential mode. It stays Continue when the blocks run
        // out first, and that is reported below as no decision.
        if (request.sequential &&
            (decision = sprt.decision()) != experiment::SprtDecision::Continue)
            break;
    }
    // Ends the rewritten progress line so that the results start on a fresh one.
    if (!request.quiet && tty) std::fputs("\n", stderr);

    // Counts the blocks in the total, not the number asked for, since the test may have stopped
    // early.
    const std::int64_t games = total.blocks * size;
    if (request.sequential) {
        const char* verdict = decision == experiment::SprtDecision::AcceptH1
                                  ? "H1 accepted: the candidate is better by at least d1"
                              : decision == experiment::SprtDecision::AcceptH0
                                  ? "H0 accepted: the candidate is better by at most d0"
                                  : "no decision within the games allowed";
        std::printf("%s after %lld games each (%lld blocks): LLR %.3f, bounds [%.3f, %.3f]\n",
                    verdict, static_cast<long long>(games), static_cast<long long>(total.blocks),
                    sprt.llr(), sprt.lowerBound(), sprt.upperBound());
    } else {
        std::printf("%lld games each (%lld blocks of %d)\n", static_cast<long long>(games),
                    static_cast<long long>(total.blocks), size);
    }
    if (total.cutBlocks > 0)
        std::printf("%lld blocks with a game cut at the round limit left out\n",
                    static_cast<long long>(total.cutBlocks));
    // The difference gets its own interval from the paired blocks. It cannot be worked out from
    // the two intervals above it, which do not show how the sides vary together.
    std::printf(
        "Points per game, 95%% CI over blocks:\n  candidate   %s\n  baseline    %s\n"
        "  candidate - baseline   %s   (paired by block)\n",
        intervalText(experiment::meanOfA(total, size), false).c_str(),
        intervalText(experiment::meanOfB(total, size), false).c_str(),
        intervalText(experiment::meanDifference(total, size), true).c_str());
    return 0;
}

}  // namespace cli
