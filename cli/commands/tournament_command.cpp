// tessarix-batch tournament: many strategies at tables of N seats, one rating list with
// 95 % intervals, shown as it grows. Parses, calls the runner of the experiment library,
// prints and writes.

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "cli/context/checkpoint_options.h"
#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/field_options.h"
#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "cli/reports/chart.h"
#include "cli/reports/tournament_report.h"
#include "experiment/players/strategy_text.h"
#include "experiment/stats/ratings.h"
#include "experiment/tournament/tournament_checkpoint.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

// Runs a rating tournament from the command line. Options land as text in raw_; prepare() turns
// them into a checked configuration and perhaps a resumed state, and execute() plays, prints and
// writes from these. During play, afterVisit hands copies of the state to a SideWork thread, which
// fits interim ratings and writes checkpoints, and their outcomes come back to the playing thread
// to be printed. The last checkpoint is written once the earlier jobs are done, and the final list
// is fitted after it. prepare() must come before plan() and execute(), since both read what it
// sets.
constexpr std::int64_t kDefaultGames = 200'000;
// The refusal in prepare() spells this limit out as 1..32, so the two must change together.
constexpr std::size_t kMaxNameLength = 32;
// A checkpoint costs a few bytes a game to write: often enough to lose little, seldom
// enough not to slow the play.
constexpr std::chrono::seconds kCheckpointEvery{30};

const char* const kExamples =
    R"(Every table plays blocks of N games on shared dice, the entries one seat further in each
game: the seats always rotate. The ratings come from the placements by the Plackett-Luce model on the Elo scale
(400 points: ten times the odds of placing first of a pair), the anchor at 0; intervals
are 95 % over blocks, LoS is the likelihood that one entry is stronger than another. A
tie (players home in the same round) leaves their order open and says nothing else.

Examples:
  Four strategies at tables of 4, 100 000 games:
    tessarix-batch tournament --entry random=random \
        --entry hand=500,1000,200,800,60,600 --entry pos=100,0,0,0,0,0 \
        --entry tuned4=248,681,553,546,418,571 --games 100000 --seed 1
  One candidate against a pool, resumable:
    tessarix-batch tournament --gauntlet new \
        --entry new=340,316,557,132,474,860 --entry random=random \
        --entry hand=500,1000,200,800,60,600 --checkpoint t.ckpt
    tessarix-batch tournament ...the same options... --resume t.ckpt)";

// Accepts 1 to 32 characters, so a name can hold no space, comma or '='. The empty name of
// '=random' is refused.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (const char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '.' &&
            ch != '+')
            return false;
    return true;
}

// Turns a name into its index in c.entries, so it can be called only once the entries are read. An
// unknown name throws BadInput quoting the option it came from.
std::int32_t entryNamed(const experiment::TournamentConfig& c, const std::string& option,
                        const std::string& name) {
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].name == name) return static_cast<std::int32_t>(i);
    throw BadInput(option + ": no entry is named '" + name + "'");
}

// Work the play need not wait for, done in order on a thread of its own: the fits of the
// interim lists and the writing of checkpoints, each from a copy of the state. What a job
// gives back is taken up on the calling thread between visits, which prints it.
class SideWork {
public:
    // A negative fitSeconds or keptVisits means the job did no such work; takeUp() in execute()
    // tests for >= 0 and skips empty texts.
    struct Outcome {
        std::string text;     // to print
        std::string warning;  // to warn of
        double fitSeconds = -1;
        std::int64_t keptVisits = -1;  // a checkpoint of so many visits was written
    };
    using Job = std::function<Outcome()>;

    // The thread may enter run() at once, which is why thread_ is the last member: the mutex, the
    // conditions and the queue are built before it.
    SideWork() : thread_([this] { run(); }) {}
    // Lets the queue run dry before joining: run() returns only when jobs_ is empty, so posted
    // work is still done, also when an exception unwinds execute(). Outcomes not taken by then are
    // dropped.
    ~SideWork() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        posted_.notify_all();
        thread_.join();
    }
    SideWork(const SideWork&) = delete;
    SideWork& operator=(const SideWork&) = delete;

    // Returns without waiting for the job. One thread runs the jobs in the order posted, so an
    // older checkpoint cannot overwrite a newer one.
    void post(Job job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            // Counts a job from its posting until its outcome is stored. An empty jobs_ would not
            // show that, as the worker takes a job off the queue before running it.
            ++pending_;
        }
        posted_.notify_all();
    }
    // The outcomes of the jobs finished so far, in their order; with `all`, of every job.
    std::vector<Outcome> take(bool all) {
        std::unique_lock lock(mutex_);
        if (all) finished_.wait(lock, [&] { return pending_ == 0; });
        return std::exchange(done_, {});
    }

private:
    // Waits, takes one job, runs it and stores the outcome. The mutex is free while the job runs,
    // so post() and take(false) do not wait for a fit or a disk write.
    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                posted_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                // With stop_ set but jobs left, the loop goes on until the queue is empty.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            Outcome outcome;
            // An exception leaving the thread's function would end the program, so its message
            // becomes a warning. The assignment did not happen, so fitSeconds and keptVisits stay
            // -1.
            try {
                outcome = job();
            } catch (const std::exception& e) {
                outcome.warning = e.what();
            }
            {
                const std::lock_guard lock(mutex_);
                // Stored under the same lock that lowers pending_, so take(true), on seeing 0,
                // also finds this outcome in done_.
                done_.push_back(std::move(outcome));
                --pending_;
            }
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable posted_, finished_;
    std::deque<Job> jobs_;
    std::vector<Outcome> done_;
    std::int64_t pending_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// Carries one run from options to exit code: declare() binds raw_, prepare() fills the other
// fields, plan() and execute() read them. After prepare() config_ stays unchanged, which lets jobs
// on the side thread read it by reference without a lock.
class TournamentCommand final : public Command {
public:
    std::string name() const override { return "tournament"; }
    std::string summary() const override {
        return "many strategies at tables of N seats, one rating list\n"
               "with 95 % intervals, the likelihood of superiority of every pair and\n"
               "how often each placed before each other.";
    }
    SharedDefaults sharedDefaults() const override {
        SharedDefaults d;
        // The seats always rotate: --no-rotate is refused with the reason, not listed.
        d.rotationInHelp = false;
        return d;
    }
    // Options are bound to strings, not numbers, so prepare() can tell one left out (empty) from
    // one given, and can name the option when it refuses a value.
    void declare(CLI::App& app) override {
        app.add_option("--entry", raw_.entries,
                       "An entry: a name and a strategy of any kind (see\n"
                       "below); repeat, at least 2\n"
                       "  e.g. --entry tuned4=248,681,553,546,418,571")
            ->type_name("NAME=SPEC")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_option("--games", raw_.games,
                       "Games to play (default 200000), rounded up to whole\n"
                       "rounds of the schedule so every entry plays as often\n"
                       "  e.g. --games 100000")
            ->type_name("G");
        app.add_option("--gauntlet", raw_.gauntlet,
                       "This entry sits at every table, the others fill the\n"
                       "rest of the seats\n  e.g. --gauntlet tuned4")
            ->type_name("NAME");
        app.add_option("--anchor", raw_.anchor,
                       "The entry rated 0 (default: the first playing at\n"
                       "random, else the first)\n  e.g. --anchor random")
            ->type_name("NAME");
        app.add_option("--table-blocks", raw_.tableBlocks,
                       "Blocks a table plays on each visit, 1..4096\n(default: " +
                           std::to_string(experiment::kVisitGames) +
                           " games worth)\n  e.g. --table-blocks 64")
            ->type_name("B");
        app.add_option("--interim", raw_.interim,
                       "Print the standings every G games (default: a tenth\n"
                       "of the games; 0 never)\n  e.g. --interim 0")
            ->type_name("G");
        app.add_option("--csv", raw_.csv, "Write the rating list as CSV\n  e.g. --csv ratings.csv")
            ->type_name("FILE");
        app.add_option("--plot", raw_.plot,
                       "Draw the ratings with their intervals (PNG)\n  e.g. --plot ratings.png")
            ->type_name("FILE");
        declareCheckpointOptions(app, raw_.state, "the placements of the whole table visits");
        app.footer(std::string(kExamples) + "\n\n" + experiment::strategyForms());
    }
    void prepare(Context& context) override;
    // The entries and the schedule, as the tournament prints them at its start.
    std::string plan(const Context& context) const override {
        const experiment::TournamentConfig& c = config_;
        const experiment::TournamentSchedule schedule(c.shape());
        // The real length in whole rounds. If a round held 48 games, 100 asked would become 3
        // rounds or 144 games, and the text would add (100 asked).
        const std::int64_t planned = c.rounds * c.gamesPerRound();
        std::string entries;
        for (const auto& e : c.entries)
            entries += "  " + e.name + " = " + experiment::strategyText(e) + "\n";
        char head[256];
        std::snprintf(head, sizeof head, "%zu entries at tables of %d, %s scoring, seed %llu%s\n",
                      c.entries.size(), c.players, c.placement ? "placement" : "win",
                      static_cast<unsigned long long>(c.seed),
                      checkpoint_.seedTaken()      ? " (the checkpoint's)"
                      : context.shared().seedDrawn ? " (drawn)"
                                                   : "");
        char text[1024];
        // The temporaries behind the c_str() calls live to the end of this statement, so the
        // pointers hold while snprintf reads them.
        std::snprintf(
            text, sizeof text,
            "Schedule: %s%s a round (%s), %s of %d games a visit; %s = "
            "%s games%s\n",
            c.candidate >= 0 ? ("gauntlet of " + c.entries[c.candidate].name + ", ").c_str() : "",
            counted(schedule.tablesPerRound(), "table", "tables").c_str(),
            schedule.complete() ? "every combination" : "a cyclic design on a new order each round",
            counted(c.blocksPerVisit(), "block", "blocks").c_str(), c.players,
            counted(c.rounds, "round", "rounds").c_str(), grouped(planned).c_str(),
            planned != gamesAsked_ ? (" (" + grouped(gamesAsked_) + " asked)").c_str() : "");
        return head + entries + text;
    }
    int execute(Context& context) override;
    bool drawsCharts() const override { return !raw_.plot.empty(); }

private:
    struct Raw {
        std::vector<std::string> entries;
        std::string games, gauntlet, anchor, tableBlocks, interim, csv, plot;
        CheckpointOptions state;
    } raw_;
    experiment::TournamentConfig config_;
    std::int32_t anchor_ = 0;
    // gamesAsked_ is the number before rounding to whole rounds, kept for the reports; an interim_
    // of 0 means no interim lists.
    std::int64_t gamesAsked_ = 0, interim_ = 0;
    std::optional<experiment::TournamentState> from_;
    CheckpointFile checkpoint_;

    storage::WriteOutcome writePlot(const TournamentReport& report) const;
};

// The order matters: entries come first because --gauntlet and --anchor are looked up among them,
// then the shared settings, then the game counts, which need gamesPerRound() of the filled
// configuration. Outputs and the checkpoint follow once the whole has passed validate(). A bad
// option throws BadInput before any game is played.
void TournamentCommand::prepare(Context& context) {
    const Shared& shared = context.shared();
    experiment::TournamentConfig& c = config_;
    if (raw_.entries.size() < 2)
        throw BadInput("--entry: " +
                       counted(static_cast<std::int64_t>(raw_.entries.size()), "entry", "entries") +
                       "; a tournament needs at least 2, e.g. --entry random=random "
                       "--entry hand=500,1000,200,800,60,600");
    if (!shared.rotate)
        throw BadInput("--no-rotate: a tournament always rotates the seats of a table");
    std::set<std::string> names;
    for (const std::string& text : raw_.entries) {
        // Splits at the first '=', so the strategy text may hold more of them: 'new=ext:a=b' gives
        // the name new and the text ext:a=b.
        const std::size_t eq = text.find('=');
        const std::string name = text.substr(0, eq);
        // Without a '=' substr() returned the whole text, which can look like a valid name, so
        // npos is tested on its own.
        if (eq == std::string::npos || !validName(name))
            throw BadInput("--entry: '" + text +
                           "' is not NAME=SPEC; allowed: a name of 1..32 letters, digits, "
                           "- _ . + and a strategy, e.g. tuned4=248,681,553,546,418,571");
        // entryNamed() returns the first match, so --gauntlet and --anchor could not reach a
        // second entry of the same name.
        if (!names.insert(name).second)
            throw BadInput("--entry: the name '" + name + "' is given twice");
        experiment::Strategy entry = strategyOption("--entry " + name, text.substr(eq + 1));
        entry.name = name;
        c.entries.push_back(std::move(entry));
    }
    if (c.entries.size() > 255)
        throw BadInput("--entry: " + std::to_string(c.entries.size()) +
                       " entries; allowed at most 255");
    c.players = shared.players.value_or(4);
    c.placement = shared.placement.value_or(true);
    c.maxRounds = shared.maxRounds.value_or(experiment::kDefaultMaxRounds);
    c.seed = shared.seed;
    if (!raw_.gauntlet.empty()) c.candidate = entryNamed(c, "--gauntlet", raw_.gauntlet);
    anchor_ = raw_.anchor.empty() ? experiment::defaultAnchor(c.entries)
                                  : entryNamed(c, "--anchor", raw_.anchor);
    if (!raw_.tableBlocks.empty())
        c.tableBlocks =
            static_cast<std::int32_t>(integerOption("--table-blocks", raw_.tableBlocks, 1, 4096));
    gamesAsked_ =
        raw_.games.empty() ? kDefaultGames : integerOption("--games", raw_.games, 1, kMaxGames);
    c.rounds = c.roundsFor(gamesAsked_);
    // Divides instead of multiplying, so the test itself cannot overflow. Past it, rounds times
    // games a round is at most kMaxGames, which keeps the later products in range.
    if (c.rounds > kMaxGames / c.gamesPerRound())
        throw BadInput("--games: " + std::to_string(gamesAsked_) + " games need more than " +
                       std::to_string(kMaxGames) + " in whole rounds of the schedule");
    // A tenth of the planned games: 200 000 give a list every 20 000. Below 10 games the division
    // gives 0, which would mean never, so the default is at least 1.
    interim_ = raw_.interim.empty() ? std::max<std::int64_t>(1, c.rounds * c.gamesPerRound() / 10)
                                    : integerOption("--interim", raw_.interim, 0, kMaxGames);
    if (const auto error = experiment::validate(c)) throw BadInput(*error);
    if (!raw_.csv.empty()) context.outputs().addOutput("--csv", raw_.csv, OutputKind::Whole);
    if (!raw_.plot.empty()) {
        if (!chartsAvailable())
            throw BadInput("--plot: this build draws no charts (TESSARIX_CHARTS=OFF)");
        context.outputs().addOutput("--plot", raw_.plot, OutputKind::Whole);
    }
    // Comes last because the parser compares against nothing but c and needs it complete. The
    // first callback replaces the seed; the second parses the bytes and returns the error, if
    // there is one. The state moves into from_ only when keep is set; otherwise the parse serves
    // as a check.
    checkpoint_.plan(
        context, raw_.state, experiment::kTournamentCheckpoint,
        [&](std::uint64_t seed) { c.seed = seed; },
        [&](std::string_view bytes, bool keep) {
            experiment::ParsedTournament parsed = experiment::parseTournamentCheckpoint(bytes, c);
            if (parsed.state && keep) from_ = std::move(parsed.state);
            return parsed.error;
        });
}

storage::WriteOutcome TournamentCommand::writePlot(const TournamentReport& report) const {
    // The title takes its game count from the standings, not from the plan, so a stopped run shows
    // what was rated.
    Chart chart = ratingChart(report);
    chart.title = std::to_string(config_.entries.size()) + " entries at tables of " +
                  std::to_string(config_.players) + ", " + grouped(report.standings.games) +
                  " games" + (report.partial ? " (PARTIAL)" : "");
    return writeChartPng(raw_.plot, chart);
}

int TournamentCommand::execute(Context& context) {
    const experiment::TournamentConfig& c = config_;
    warnAboutModels(context, c.entries, c.players);
    const std::int64_t planned = c.rounds * c.gamesPerRound();
    std::fputs(("tessarix-batch tournament: " + plan(context)).c_str(), stdout);
    experiment::TournamentState state = from_ ? *from_ : experiment::startTournament(c);
    if (from_)
        std::printf("Resumed from %s: %lld visits, %s games\n", checkpoint_.resumedFrom().c_str(),
                    static_cast<long long>(state.visitsDone),
                    grouped(state.placements.games()).c_str());
    std::fflush(stdout);
    context.note("tournament on " + context.workers());

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Adds the games of cut blocks, c.players to a block: 1 000 games and 3 cut blocks at tables
    // of 4 make 1 012. Progress on resuming and the interim lists go by this figure.
    const auto playedGames = [&](const experiment::Placements& p) {
        return p.games() + p.cutBlocks() * c.players;
    };
    const std::int64_t resumedGames = playedGames(state.placements);

    // Starts at the resumed visits, so the advice after a stop can name them even if no checkpoint
    // has been written since.
    std::int64_t keptVisits = state.visitsDone;  // those of the checkpoint last written
    // The checkpoint of `s`, as a job: only this thread writes it, and its warning is told
    // by the thread that plays.
    const auto checkpointJob = [&](experiment::TournamentState s) {
        // The job owns its state, so play can go on changing the original. The visits are reported
        // as kept only if the file has not failed.
        return [&c, &file = checkpoint_, s = std::move(s)] {
            SideWork::Outcome o;
            file.write(experiment::checkpointText(c, s), &o.warning);
            if (!file.failed()) o.keptVisits = s.visitsDone;
            return o;
        };
    };
    ProgressDisplay& progress = context.progress();
    // Runs on the playing thread, so progress and keptVisits need no lock. In quiet mode the lists
    // are dropped but warnings are still told.
    const auto takeUp = [&](const std::vector<SideWork::Outcome>& outcomes) {
        for (const SideWork::Outcome& o : outcomes) {
            if (!o.text.empty() && !context.shared().quiet) {
                progress.clear();
                std::printf("\n%s", o.text.c_str());
                std::fflush(stdout);
            }
            if (!o.warning.empty()) {
                progress.clear();
                context.warn(o.warning);
            }
            if (o.fitSeconds >= 0) progress.planAfter(o.fitSeconds);
            if (o.keptVisits >= 0) keptVisits = o.keptVisits;
        }
    };

    progress.plan(planned - resumedGames);
    experiment::TournamentCallbacks callbacks;
    if (progress.on()) callbacks.progress = [&](std::int64_t games) { progress.show(games); };
    // The first multiple of interim_ beyond the games already played: with 20 000 and 50 000
    // resumed it is 60 000. INT64_MAX means never, and keeps afterVisit from reaching its division
    // by interim_ when that is 0.
    std::int64_t nextInterim = interim_ > 0 ? (resumedGames / interim_ + 1) * interim_ : INT64_MAX;
    auto lastCheckpoint = std::chrono::steady_clock::now();
    // Jobs hold copies, or references to config_ and checkpoint_, which are members and outlive
    // this thread. A job must not refer to a local declared below this line, since that is
    // destroyed first.
    SideWork side;
    callbacks.afterVisit = [&](const experiment::TournamentState& s) {
        takeUp(side.take(false));
        const std::int64_t games = playedGames(s.placements);
        // Tested before the returns below, which would otherwise skip it between interim lists.
        // The interval runs from one posting to the next, not from the end of a write.
        if (!checkpoint_.path().empty() &&
            std::chrono::steady_clock::now() - lastCheckpoint >= kCheckpointEvery) {
            side.post(checkpointJob(s));
            lastCheckpoint = std::chrono::steady_clock::now();
        }
        if (games < nextInterim || games >= planned) return;
        // Computed from games instead of adding interim_, so a visit that passes several multiples
        // gives one list: due at 40 000 and reached at 65 000, the next is 80 000.
        nextInterim = (games / interim_ + 1) * interim_;
        if (context.shared().quiet) return;
        // elapsed() is read at posting, so the list shows the time of the state it rates, not that
        // of the end of the fit.
        side.post([&c, anchor = anchor_, planned, seconds = elapsed(), p = s.placements] {
            const auto begin = std::chrono::steady_clock::now();
            const TournamentReport interim{&c, experiment::rate(p, anchor), planned, seconds,
                                           false};
            SideWork::Outcome o;
            o.text = standingsText(interim, false);
            o.fitSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            return o;
        });
    };

    const experiment::TournamentResult result = experiment::playTournament(
        context.player(), c, std::move(state), context.playOptions(), callbacks);
    takeUp(side.take(true));
    progress.clear();
    if (!checkpoint_.path().empty()) {
        // Written after a complete run too. Waiting for it settles keptVisits and
        // checkpoint_.failed() before they are read below.
        side.post(checkpointJob(result.state));
        takeUp(side.take(true));
    }

    const TournamentReport report{&c,
                                  experiment::rate(result.completed, anchor_),
                                  planned,
                                  elapsed(),
                                  result.cancelled,
                                  gamesAsked_,
                                  context.shared().seedDrawn && !checkpoint_.seedTaken()};
    std::printf("\n%s", standingsText(report, true).c_str());
    if (result.cancelled)
        std::fputs(
            checkpoint_
                .advice("A tournament", c.seed, std::to_string(keptVisits) + " whole visits kept")
                .c_str(),
            stdout);
    std::fflush(stdout);

    OutputFiles& outputs = context.outputs();
    bool written = true;
    if (!context.shared().jsonPath.empty())
        written =
            outputs.writeWhole(context.shared().jsonPath,
                               standingsJson(report, {"tournament", context.arguments(),
                                                      context.threads(), context.processes()}));
    // The write stands left of &&, so it is done even if an earlier output failed, while written
    // keeps that failure.
    if (!raw_.csv.empty()) written = outputs.writeWhole(raw_.csv, standingsCsv(report)) && written;
    if (!raw_.plot.empty())
        if (const storage::WriteOutcome plot = writePlot(report); !plot) {
            context.warn("cannot write " + raw_.plot + ": " + plot.failure);
            written = false;
        }
    return context.finish(written && !checkpoint_.failed(), result.cancelled);
}

// The initializer adds the command at program start; the bool exists just to make that call
// happen.
const bool registered =
    registerCommand(40, [] { return std::unique_ptr<Command>(new TournamentCommand); });

}  // namespace

}  // namespace cli
