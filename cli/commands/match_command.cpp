// tessarix-batch match: a candidate strategy against a baseline in the same chair against
// the same field, on the same block seeds, until a sequential test decides or for a fixed
// number of games.

#include <chrono>
#include <cmath>
#include <cstdio>

#include "cli/context/checkpoint_options.h"
#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/field_options.h"
#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "cli/reports/report_json.h"
#include "experiment/core/number_text.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/match_checkpoint.h"
#include "experiment/runs/match_runner.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

// Plays two strategies in turn against one field and reports the difference in points per game,
// judged by a sequential test or over a fixed number of games. The options arrive as raw text,
// which prepare() checks and turns into one match configuration plus the state to resume from.
// plan() and execute() read both, so prepare() has to run before either. execute() hands them to
// playMatch, whose step hook drives the progress line and the checkpoint, then prints the result
// and, if asked, writes it as JSON.
constexpr std::int64_t kDefaultMaxGames = 2'000'000;

// Printed as the footer of the command's help. The 4000 games between looks and the defaults
// quoted in the option texts are typed in by hand, so a change to the step, to kDefaultMaxGames or
// to the default test has to be repeated there.
const char* const kExamples =
    R"(The sample is the difference of the two strategies' points in a block: both play the
same block seeds against the same field, so the dice's luck largely cancels. The test
stops when the log-likelihood ratio leaves its bounds; it is looked at every 4000 games.
"H1 accepted" means: the data favour a difference of at least d1 over one of at most d0,
with error rates alpha and beta; it says nothing more about how large the difference is
(the interval printed with it does).

Examples:
  Is the tuned set at least 0.01 points per game better than a hand-set one?
    tessarix-batch match --candidate 340,316,557,132,474,860 \
        --baseline 500,1000,200,800,60,600 --sprt 0,0.01,0.05,0.05 --seed 1
  A fixed number of games with a 95 % interval instead:
    tessarix-batch match --candidate 340,316,557,132,474,860 \
        --baseline 100,0,0,0,0,0 --games 200000 --seed 1)";

// Four finite numbers; the test's own checks follow.
experiment::SprtParameters sprtOption(const std::string& text, double maxDifference) {
    // Appended to both errors below, so that either one shows the full rule. With 5 players
    // maxDifference is 4 and the text says "within +-4".
    const std::string allowed =
        "; allowed: d0,d1,alpha,beta with d0 < d1 (points per game, within +-" +
        std::to_string(static_cast<int>(maxDifference)) +
        ") and alpha, beta in (0, 0.5), e.g. 0,0.01,0.05,0.05";
    const std::optional<std::vector<double>> values = experiment::numbersOf<double>(text, ',');
    // Unreadable text and a wrong count end in the same message: 0,0.01,0.05 reads well but has
    // three values, so it is rejected too.
    if (!values || values->size() != 4)
        throw BadInput("--sprt: '" + text + "' is not four numbers" + allowed);
    const std::vector<double>& v = *values;
    const experiment::SprtParameters p{v[0], v[1], v[2], v[3]};
    if (const auto error = experiment::validate(p, maxDifference))
        throw BadInput("--sprt: " + text + ": " + *error + allowed);
    return p;
}

// Spells infinities itself because C leaves printf free to write either "inf" or "infinity".
// Finite values keep their sign, so 1.5 becomes "+1.500".
std::string llrText(double llr) {
    if (std::isinf(llr)) return llr > 0 ? "+inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%+.3f", llr);
    return text;
}

// Holds one match from option parsing to exit code. The configuration is settled in prepare() and
// only read afterwards, which keeps the plan, the checkpoint, the printed report and the JSON
// describing the same match.
class MatchCommand final : public Command {
public:
    std::string name() const override { return "match"; }
    std::string summary() const override {
        return "a candidate strategy against a baseline, each in the\n"
               "same chair against the same field on the same seeds, until a\n"
               "sequential probability ratio test decides, or for a fixed number of games.";
    }
    SharedDefaults sharedDefaults() const override { return {4, true, ""}; }

    // CLI11 keeps references to the variables bound here and fills them when it parses, so they
    // are members and not locals. The values stay text: an empty string tells prepare() that an
    // option was not given, which is how it picks the mode.
    void declare(CLI::App& app) override {
        app.add_option("--candidate", raw_.candidate,
                       "The strategy tested\n  e.g. --candidate 340,316,557,132,474,860")
            ->type_name("SPEC");
        app.add_option("--baseline", raw_.baseline,
                       "The strategy it is measured against\n"
                       "  e.g. --baseline 500,1000,200,800,60,600")
            ->type_name("SPEC");
        declareOpponents(app, raw_.opponents);
        app.add_option("--sprt", raw_.sprt,
                       "Sequential test: H0 'the candidate is at most d0\n"
                       "points per game better', H1 'at least d1', error\n"
                       "rates alpha and beta (default 0,0.01,0.05,0.05);\n"
                       "the default mode unless --games alone is given\n"
                       "  e.g. --sprt 0,0.02,0.05,0.05")
            ->type_name("d0,d1,a,b");
        app.add_option("--games", raw_.games,
                       "Alone: play this many games each and give the\n"
                       "difference with its 95 % interval; with --sprt: the\n"
                       "most to play before stopping undecided (default\n"
                       "2000000)\n  e.g. --games 200000")
            ->type_name("G");
        declareCheckpointOptions(app, raw_.state, "the match's exact sums");
        app.footer(std::string(kExamples) + "\n" + experiment::strategyForms());
    }

    void prepare(Context& context) override;
    // Describes the match without playing it. Game counts are "each", that is per strategy, so the
    // games really played are twice as many.
    std::string plan(const Context& context) const override {
        const experiment::MatchConfig& c = config_;
        const experiment::RunConfig& f = c.field;
        std::string field;
        // Starts at 1 because entry 0 is the chair being compared; the strategies that sit there
        // are named separately as candidate and baseline.
        for (std::size_t i = 1; i < f.strategies.size(); ++i)
            field += (i > 1 ? " " : "") + experiment::strategyText(f.strategies[i]);
        // Stays empty for a fixed number of games, so the sentence then begins directly with the
        // count; otherwise it ends in "at most " and the same count reads as a cap.
        char sprt[160] = "";
        if (c.sequential)
            std::snprintf(sprt, sizeof sprt,
                          "a sequential test (d0 %g, d1 %g, alpha %g, beta %g; LLR bounds "
                          "[%.3f, %.3f]) looked at every %lld games each, at most ",
                          c.sprt.d0, c.sprt.d1, c.sprt.alpha, c.sprt.beta,
                          experiment::sprtLowerBound(c.sprt), experiment::sprtUpperBound(c.sprt),
                          static_cast<long long>(c.stepBlocks() * f.blockSize()));
        return "candidate " + experiment::strategyText(c.candidate) + " against baseline " +
               experiment::strategyText(c.baseline) + "\n" + std::to_string(f.players) +
               " players (opponents: " + field + "), " + (f.placement ? "placement" : "win") +
               " scoring, " + (f.rotate ? "seats rotated" : "seats fixed") + ", " +
               seedText(context.shared(), f.seed) + "\n" + sprt +
               counted(f.games(), "game", "games") + " each in " +
               counted(f.blocks, "block", "blocks") + " of " + std::to_string(f.blockSize()) +
               (from_.nextBlock > 0
                    ? ", continuing after " +
                          counted(from_.nextBlock * f.blockSize(), "game", "games") + " each"
                    : "") +
               "\n";
    }
    int execute(Context& context) override;

private:
    struct Raw {
        std::vector<std::string> opponents;
        std::string candidate, baseline, sprt, games;
        CheckpointOptions state;
    } raw_;
    experiment::MatchConfig config_;
    // Where play begins. nextBlock is 0 for a fresh match; prepare() replaces the whole state when
    // a checkpoint is taken up.
    experiment::MatchState from_;
    CheckpointFile checkpoint_;

    std::string json(const Context& context, const experiment::MatchOutcome& out,
                     double seconds) const;
};

// Turns the raw options into config_ and from_, throwing BadInput on the first bad one. The order
// matters: the field comes first because the limits of --sprt depend on its number of players, and
// the checkpoint comes last because it is parsed against the finished configuration.
void MatchCommand::prepare(Context& context) {
    const Shared& shared = context.shared();
    experiment::MatchConfig& c = config_;
    // When both are missing, the candidate is the one reported.
    if (raw_.candidate.empty() || raw_.baseline.empty())
        throw BadInput(std::string(raw_.candidate.empty() ? "--candidate" : "--baseline") +
                       ": missing; allowed: a strategy of any kind (see --help), e.g. "
                       "500,1000,200,800,60,600");
    c.field = buildField(shared, raw_.opponents);
    c.candidate = strategyOption("--candidate", raw_.candidate);
    c.baseline = strategyOption("--baseline", raw_.baseline);
    // Only --games without --sprt gives a fixed-length match. Neither option means a sequential
    // test with the configuration's default parameters; both together mean a sequential test with
    // --games as its cap.
    c.sequential = !raw_.sprt.empty() || raw_.games.empty();
    if (!raw_.sprt.empty()) c.sprt = sprtOption(raw_.sprt, c.field.players - 1);
    const std::int64_t games =
        raw_.games.empty() ? kDefaultMaxGames : integerOption("--games", raw_.games, 1, kMaxGames);
    // Rounds up to whole blocks, since a block is the unit of the statistics. With blocks of 24, a
    // request for 100 games gives (100 + 23) / 24 = 5 blocks, so 120 games each.
    c.field.blocks = (games + c.field.blockSize() - 1) / c.field.blockSize();

    checkpoint_.plan(
        context, raw_.state, experiment::kMatchCheckpoint,
        [&](std::uint64_t seed) { c.field.seed = seed; },
        [&](std::string_view bytes, bool keep) {
            experiment::ParsedMatchCheckpoint parsed = experiment::parseMatchCheckpoint(bytes, c);
            if (parsed.state && keep) from_ = *parsed.state;
            return parsed.error;
        });
}

// Builds the report from o.shown, the blocks the printed figures also use, while the list of looks
// comes from o.state. It can be called for a cancelled match, which the head then marks as
// partial.
std::string MatchCommand::json(const Context& context, const experiment::MatchOutcome& o,
                               double seconds) const {
    const experiment::MatchConfig& c = config_;
    const std::int32_t size = c.field.blockSize();
    // Null stands for an undecided test and becomes a JSON null under "accepted"; the pointer must
    // not reach the string conversion in that case.
    const char* decision = o.test.decision == experiment::SprtDecision::AcceptH1   ? "H1"
                           : o.test.decision == experiment::SprtDecision::AcceptH0 ? "H0"
                                                                                   : nullptr;
    JsonHead head{name(), context.arguments(), context.threads(), context.processes()};
    head.partial = o.cancelled;
    head.config = {{"players", c.field.players},
                   {"scoring", c.field.placement ? "placement" : "win"},
                   {"rotate", c.field.rotate},
                   {"candidate", experiment::strategyText(c.candidate)},
                   {"baseline", experiment::strategyText(c.baseline)},
                   {"max_games", c.field.games()},
                   {"seed", c.field.seed},
                   {"seed_drawn", context.shared().seedDrawn && !checkpoint_.seedTaken()}};
    head.seconds = seconds;
    Json fields{{"games_each", o.shown.blocks * size},
                {"blocks", o.shown.blocks},
                {"cut_blocks", o.shown.cutBlocks},
                {"candidate", estimateJson(experiment::meanOfA(o.shown, c.field))},
                {"baseline", estimateJson(experiment::meanOfB(o.shown, c.field))},
                {"difference", estimateJson(experiment::meanDifference(o.shown, c.field))}};
    if (c.sequential)
        fields["sprt"] = {{"d0", c.sprt.d0},
                          {"d1", c.sprt.d1},
                          {"alpha", c.sprt.alpha},
                          {"beta", c.sprt.beta},
                          {"llr", jsonNumber(o.test.llr)},
                          {"zero_spread", o.test.zeroSpread},
                          {"lower_bound", experiment::sprtLowerBound(c.sprt)},
                          {"upper_bound", experiment::sprtUpperBound(c.sprt)},
                          {"accepted", decision ? Json(decision) : Json(nullptr)}};
    // The difference with its interval after every look, and after the step a stop cut
    // short; none before a resume from a checkpoint that kept no looks.
    Json course = Json::array();
    std::vector<experiment::SprtSums> looks = o.state.looks;
    // Adds the shown sums as a last point unless the final look already covers them. With looks at
    // 100 and 200 blocks and 230 shown, a third point at 230 follows; with 200 shown, nothing is
    // added. A match without looks gets a single point.
    if (looks.empty() || looks.back().n != o.shown.blocks)
        looks.push_back(experiment::sprtSums(o.shown));
    for (const experiment::SprtSums& l : looks) {
        // Only the sums of the difference are restored from a look, so p serves meanDifference but
        // not the means of the two strategies.
        experiment::PairedBlocks p;
        p.blocks = l.n, p.diffHalf = l.sum, p.diffSquares = l.sumSquares;
        course.push_back({{"games_each", l.n * size},
                          {"difference", estimateJson(experiment::meanDifference(p, c.field))}});
    }
    fields["course"] = course;
    // Compares the looks kept with the steps begun, rounded up: at nextBlock 250 and 100 blocks a
    // step, (250 + 99) / 100 = 3 looks are expected. It uses the state's own list, since the point
    // added above would distort the count.
    fields["course_complete"] =
        o.state.looks.size() ==
        static_cast<std::size_t>((o.state.nextBlock + c.stepBlocks() - 1) / c.stepBlocks());
    return jsonText(jsonDocument(head, fields));
}

// Plays the match and reports it. The hooks refer to locals of this method, which therefore have
// to outlive the call to playMatch.
int MatchCommand::execute(Context& context) {
    const experiment::MatchConfig& c = config_;
    const experiment::RunConfig& f = c.field;
    const std::int32_t size = f.blockSize();
    std::string field;
    for (std::size_t i = 1; i < f.strategies.size(); ++i)
        field += (i > 1 ? " " : "") + experiment::strategyText(f.strategies[i]);
    std::printf(
        "tessarix-batch match: candidate %s against baseline %s\n"
        "%d players (opponents: %s), %s scoring, %s, seed %llu%s\n",
        experiment::strategyText(c.candidate).c_str(), experiment::strategyText(c.baseline).c_str(),
        f.players, field.c_str(), f.placement ? "placement" : "win",
        f.rotate ? "seats rotated" : "seats fixed", static_cast<unsigned long long>(f.seed),
        checkpoint_.seedTaken()      ? " (the checkpoint's)"
        : context.shared().seedDrawn ? " (drawn)"
                                     : "");
    const experiment::SprtParameters& sp = c.sprt;
    if (c.sequential)
        std::printf(
            "SPRT: H0 difference <= %g, H1 difference >= %g points per game, alpha %g, "
            "beta %g; bounds of the LLR [%.3f, %.3f]\n",
            sp.d0, sp.d1, sp.alpha, sp.beta, experiment::sprtLowerBound(sp),
            experiment::sprtUpperBound(sp));
    // Without the flush, a header sent to a pipe or a file could sit in the buffer for the whole
    // match.
    std::fflush(stdout);
    context.note("match on " + context.workers());
    // The candidate and baseline are appended so that the model warnings cover them as well as the
    // field.
    std::vector<experiment::Strategy> players = f.strategies;
    players.push_back(c.candidate);
    players.push_back(c.baseline);
    warnAboutModels(context, players, f.players);
    if (from_.nextBlock > 0)
        context.note("continuing from " + checkpoint_.resumedFrom() + ", " +
                     std::to_string(from_.nextBlock * size) + " games each done");

    experiment::MatchHooks hooks;
    hooks.play = context.playOptions();
    ProgressDisplay& progress = context.progress();
    // Counts the games of both strategies, hence the 2, and only those still to play: 200000 games
    // each with 40000 done leaves 320000.
    progress.plan(2 * (f.games() - from_.nextBlock * size));
    // A sequential test ends when it decides: the time left counts to its expected length.
    if (c.sequential) progress.expect(std::nullopt);
    // Games played by this run up to the last finished step, both strategies together. The play
    // callback adds the current step's count to it, and onStep moves it forward.
    std::int64_t before = 0;
    if (progress.on())
        hooks.play.progress = [&](std::int64_t done) { progress.show(before + done); };
    bool toldCut = false;
    // Set even when the progress display is off, because the warning about cut blocks and the
    // checkpoint depend on it too.
    hooks.onStep = [&](const experiment::MatchState& state, const experiment::SprtState& test) {
        before = 2 * (state.nextBlock - from_.nextBlock) * size;
        char figure[96];
        std::snprintf(figure, sizeof figure, "difference %+.4f", test.mean);
        std::string text = figure;
        if (c.sequential) {
            char bounds[64];
            std::snprintf(bounds, sizeof bounds, "  bounds [%.3f, %.3f]",
                          experiment::sprtLowerBound(c.sprt), experiment::sprtUpperBound(c.sprt));
            text += "  LLR " + llrText(test.llr) + bounds;
            // The estimate is in blocks and is rounded up before it becomes games: 12.3 blocks of
            // 20 games count as 13, so 520 games for the two strategies. Without an estimate the
            // previous expectation stands.
            if (const auto left = experiment::sprtExpectedSamplesLeft(
                    c.sprt, experiment::sprtSums(state.total), c.scale()))
                progress.expect(before + 2 * size * static_cast<std::int64_t>(std::ceil(*left)));
        }
        progress.show(before, text);
        // Fires when not one block so far was usable, since the match then has no sample at all.
        // The flag keeps the warning from coming back at each later step.
        if (!toldCut && state.total.blocks == 0 && state.total.cutBlocks > 0) {
            toldCut = true;
            context.warn(allCutWarning(state.total.cutBlocks, f.maxRounds, f.players));
        }
        // Saving at every step means an interrupted match loses no more than the step under way.
        if (!checkpoint_.path().empty())
            checkpoint_.write(experiment::matchCheckpointText(c, state));
    };

    // A steady clock is unaffected by changes to the system time. The figure covers this run
    // alone, not the time spent before a resume.
    const auto start = std::chrono::steady_clock::now();
    const experiment::MatchOutcome out = experiment::playMatch(c, context.player(), from_, hooks);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.clear();

    const experiment::PairedBlocks& total = out.shown;
    // Blocks left out for a cut game are not in total.blocks, so this can be lower than the number
    // of games actually played.
    const std::int64_t games = total.blocks * size;
    if (out.cancelled)
        std::printf("PARTIAL: stopped after %lld games each%s\n", static_cast<long long>(games),
                    c.sequential ? "; the test did not decide" : "");
    if (c.sequential) {
        const experiment::SprtState& t = out.test;
        char d0[32], d1[32];
        std::snprintf(d0, sizeof d0, "%g", sp.d0);
        std::snprintf(d1, sizeof d1, "%g", sp.d1);
        std::string verdict =
            out.cancelled ? "state of the test"
            : t.decision == experiment::SprtDecision::AcceptH1
                ? std::string("H1 accepted: the data favour a difference of at least ") + d1 +
                      " over one of at most " + d0 + " (the estimate is below)"
            : t.decision == experiment::SprtDecision::AcceptH0
                ? std::string("H0 accepted: the data favour a difference of at most ") + d0 +
                      " over one of at least " + d1 + " (the estimate is below)"
                : "no decision within the games allowed";
        std::printf("%s after %lld games each (%s): LLR %s, bounds [%.3f, %.3f]\n", verdict.c_str(),
                    static_cast<long long>(games), counted(total.blocks, "block", "blocks").c_str(),
                    llrText(t.llr).c_str(), experiment::sprtLowerBound(sp),
                    experiment::sprtUpperBound(sp));
        // A single block has no spread by nature, so the remark is kept for two or more.
        if (t.zeroSpread && total.blocks > 1)
            std::printf("Every block gave the same difference: the test decided on it alone\n");
    } else {
        std::printf("%lld games each (%s of %d)\n", static_cast<long long>(games),
                    counted(total.blocks, "block", "blocks").c_str(), size);
    }
    if (total.cutBlocks > 0)
        std::printf("%s with a game cut at the round limit left out\n",
                    counted(total.cutBlocks, "block", "blocks").c_str());
    std::printf(
        "Points per game, 95%% CI over blocks:\n  candidate   %s\n  baseline    %s\n"
        "  candidate - baseline   %s   (paired by block)\n",
        intervalText(experiment::meanOfA(total, c.field), false).c_str(),
        intervalText(experiment::meanOfB(total, c.field), false).c_str(),
        intervalText(experiment::meanDifference(total, c.field), true).c_str());
    if (out.cancelled) std::fputs(checkpoint_.advice("A match", f.seed).c_str(), stdout);
    std::fflush(stdout);
    // Stays true when no JSON was asked for, so a missing path does not count as a failed write.
    bool written = true;
    if (!context.shared().jsonPath.empty())
        written =
            context.outputs().writeWhole(context.shared().jsonPath, json(context, out, seconds));
    // A failed checkpoint counts against the result just as a failed report does, even though the
    // match itself was played and printed.
    return context.finish(written && !checkpoint_.failed(), out.cancelled);
}

// The variable exists for its initialiser, which registers the command during static
// initialisation, without any call from elsewhere in the code here. Each call of the factory makes
// a fresh command, so no options or state carry over.
const bool registered =
    registerCommand(30, [] { return std::unique_ptr<Command>(new MatchCommand); });

}  // namespace

}  // namespace cli
