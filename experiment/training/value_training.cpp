#include "experiment/training/value_training.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "engine/game.h"
#include "experiment/core/board.h"
#include "experiment/core/decision_key.h"
#include "experiment/core/number_text.h"
#include "experiment/core/player_failures.h"
#include "experiment/players/ext_player.h"
#include "experiment/players/net_strategy.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"
#include "experiment/stats/sums_counts.h"

namespace experiment {

namespace {

// A position the network chose for a player, and the value it gave it then.
struct Sample {
    Features features;
    float value = 0;
};

// The board of a training thread, with a chooser of each opponent that has one.
class TrainingTable {
public:
    explicit TrainingTable(const TrainConfig& config)
        : board_(config.players, true), maxRounds_(config.maxRounds) {
        for (const Strategy& s : config.opponents)
            choosers_.push_back(s.kind ? s.kind->makeChooser() : nullptr);
    }

    // Plays game `seed` with the network in the seats marked in `learner` and opponent
    // `opponent` (-1: none, in self-play) in the rest; returns false when it was cut,
    // cancelled or an opponent's program failed. samples[p] gets the positions chosen for
    // a learner p, forced moves too; points[p] every seat's result.
    bool play(std::uint64_t seed, const ValueNetwork& net, const engine::PerPlayer<bool>& learner,
              std::int32_t opponent, const engine::TMoveValues& others,
              std::vector<std::vector<Sample>>& samples, engine::PerPlayer<double>& points,
              const std::atomic<bool>* cancel) {
        for (auto& s : samples) s.clear();
        engine::PerPlayer<engine::TMoveValues> values;
        values.fill(others);
        board_.newGame(seed, values, maxRounds_);
        MoveChooser* chooser =
            opponent < 0 ? nullptr : choosers_[static_cast<std::size_t>(opponent)].get();
        if (chooser != nullptr) chooser->newGame(0, board_.state());
        try {
            return playOn(seed, net, learner, chooser, samples, points, cancel);
        } catch (const PlayerFailure& f) {
            // Nothing is learned from the game; the program starts afresh at its next
            // decision.
            countFailure(f.what());
            return false;
        }
    }

private:
    bool playOn(std::uint64_t seed, const ValueNetwork& net, const engine::PerPlayer<bool>& learner,
                MoveChooser* chooser, std::vector<std::vector<Sample>>& samples,
                engine::PerPlayer<double>& points, const std::atomic<bool>* cancel) {
        const int n = board_.state().PlayerCount;
        Board::Seats learners = 0;
        for (int p = 1; p <= n; ++p)
            if (learner[p]) learners |= Board::seat(p);
        const Board::Seats deciders =
            chooser == nullptr ? learners : learners | ((Board::seat(n) << 1) - 2);
        const engine::GameState& state = board_.state();
        float moveValues[engine::kMaxFigures];
        for (;;) {
            switch (board_.advance(deciders, 1, cancel)) {
                case Board::Event::Decision: {
                    const int p = state.PlayerNo;
                    const Board::Decision& d = board_.decision();
                    const engine::Game::Choice& choice = d.choice;
                    if (!learner[p]) {
                        // A forced move needs no chooser; a hurried one spoils the game.
                        board_.decide(choice.count < 2
                                          ? 0
                                          : chooser->choose(state, choice,
                                                            decisionKey(seed, d.number), cancel));
                        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                            return false;
                        break;
                    }
                    Sample sample;
                    const std::int32_t best =
                        bestByValue(net, state, choice, moveValues, &sample.features);
                    sample.value = moveValues[best];
                    samples[p].push_back(sample);
                    board_.decide(best);
                    break;
                }
                case Board::Event::Over:
                    for (int p = 1; p <= n; ++p) points[p] = state.AllResult[p];
                    return true;
                case Board::Event::Cut:
                case Board::Event::Stopped:
                    return false;
            }
        }
    }

    Board board_;
    std::int64_t maxRounds_;
    std::vector<std::unique_ptr<MoveChooser>> choosers_;  // by opponent
};

// Which seats the network plays in training game g, and who plays the others: two games
// in self-play, then one against each field, round and round; against a field the
// network takes the seats in turn.
struct Seating {
    engine::PerPlayer<bool> learner{};
    std::int32_t opponent = -1;  // in c.opponents; -1 in self-play
    engine::TMoveValues others;
};

Seating seatingOf(const TrainConfig& c, std::int64_t g) {
    Seating s;
    const auto kinds = static_cast<std::int64_t>(2 + c.opponents.size());
    const std::int64_t kind = g % kinds;
    if (kind < 2) {
        for (int p = 1; p <= c.players; ++p) s.learner[p] = true;
    } else {
        s.learner[static_cast<int>((g / kinds) % c.players) + 1] = true;
        s.opponent = static_cast<std::int32_t>(kind - 2);
        s.others = c.opponents[static_cast<std::size_t>(s.opponent)].values;
    }
    return s;
}

// The gradient of one game's positions against their TD(lambda) returns, summed, and
// how many positions there were.
std::int64_t addGameGradient(const TrainConfig& c, const ValueNetwork& net,
                             const std::vector<std::vector<Sample>>& samples,
                             const engine::PerPlayer<double>& points, float* gradient) {
    std::int64_t count = 0;
    const float share = 1.0f / static_cast<float>(c.players - 1);
    for (int p = 1; p <= c.players; ++p) {
        const std::vector<Sample>& seq = samples[p];
        float ret = static_cast<float>(points[p]) * share;
        for (std::size_t t = seq.size(); t-- > 0;) {
            if (t + 1 < seq.size()) ret = (1.0f - c.lambda) * seq[t + 1].value + c.lambda * ret;
            addGradient(net, seq[t].features, ret, gradient);
            ++count;
        }
    }
    return count;
}

std::uint64_t curveSeed(std::uint64_t seed) noexcept { return mixSeed(~seed, 0x6375727665); }

}  // namespace

std::optional<std::string> validate(const TrainConfig& c) {
    if (c.players < 2 || c.players > engine::kMaxPlayers) return "players outside 2..32";
    if (c.hidden < 1 || c.hidden > kMaxHidden)
        return "hidden units outside 1.." + std::to_string(kMaxHidden);
    if (c.games < 1) return "no games to train";
    if (c.batchGames < 1) return "a batch of no games";
    if (!(c.learningRate > 0.0f && c.learningRate <= 1.0f)) return "learning rate outside (0, 1]";
    if (!(c.lambda >= 0.0f && c.lambda <= 1.0f)) return "lambda outside 0..1";
    if (c.curveBlocks < 0 || c.curveEvery < 0) return "negative curve settings";
    if (c.maxRounds < 1) return "max rounds below 1";
    return std::nullopt;
}

bool curveDueAt(const TrainConfig& c, std::int64_t g) {
    if (g == 0 || g == c.games) return true;
    return c.curveEvery > 0 && g % c.batchGames == 0 &&
           g / c.curveEvery != (g - c.batchGames) / c.curveEvery;
}

CheckpointKey trainCheckpointKey(const TrainConfig& c) {
    char rate[64], lambda[64];
    std::snprintf(rate, sizeof rate, "%a", static_cast<double>(c.learningRate));
    std::snprintf(lambda, sizeof lambda, "%a", static_cast<double>(c.lambda));
    std::string opponents;
    for (const Strategy& s : c.opponents) opponents += strategyText(s) + ";";
    CheckpointKey key;
    key.add("players", std::to_string(c.players))
        .add("hidden", std::to_string(c.hidden))
        .add("games", std::to_string(c.games))
        .add("batch", std::to_string(c.batchGames))
        .add("rate", rate)
        .add("lambda", lambda)
        .add("seed", std::to_string(c.seed))
        .add("opponents", opponents)
        .add("curve", strategyText(c.curveField) + " every " + std::to_string(c.curveEvery) +
                          " blocks " + std::to_string(c.curveBlocks))
        .add("max-rounds", std::to_string(c.maxRounds))
        .addContentOf(c.opponents)
        .addContentOf(c.curveField);
    return key;
}

TrainState initialTrainState(const TrainConfig& c) {
    TrainState s;
    s.network = initialNetwork(c.hidden, mixSeed(c.seed, 0x6e6574));
    s.fitter = AdamFitter(s.network.parameterCount(), c.learningRate);
    return s;
}

ValueModel modelOf(const TrainConfig& c, const TrainState& s) {
    return ValueModel{{{c.players}, c.seed, s.gamesDone}, s.network};
}

// The floats of the network and of Adam's moments as the hex digits of their bits, eight
// to a line: exact, and text like the rest of the checkpoint.
constexpr std::size_t kFloatsPerLine = 8;

std::string trainCheckpointText(const TrainConfig& c, const TrainState& s) {
    std::vector<std::string> lines{"games-done=" + std::to_string(s.gamesDone),
                                   "curve=" + std::to_string(s.curve.size())};
    char line[160];
    const auto real = [](double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::isnan(v) ? std::string("nan") : std::string(text);
    };
    for (const CurvePoint& p : s.curve)
        lines.push_back(std::to_string(p.games) + " " + real(p.points.estimate) + " " +
                        real(p.points.low) + " " + real(p.points.high));
    std::vector<float> floats(s.network.parameterCount());
    s.network.copyParameters(floats.data());
    const std::vector<float> adam = s.fitter.state();
    floats.insert(floats.end(), adam.begin(), adam.end());
    lines.push_back("floats=" + std::to_string(floats.size()));
    for (std::size_t i = 0; i < floats.size(); i += kFloatsPerLine) {
        std::string words;
        for (std::size_t k = i; k < std::min(floats.size(), i + kFloatsPerLine); ++k) {
            std::snprintf(line, sizeof line, "%s%08x", k > i ? " " : "",
                          std::bit_cast<std::uint32_t>(floats[k]));
            words += line;
        }
        lines.push_back(std::move(words));
    }
    return checkpointText(kTrainCheckpoint, trainCheckpointKey(c), lines);
}

ParsedTrainCheckpoint parseTrainCheckpoint(std::string_view bytes, const TrainConfig& c) {
    const auto refused = [](std::string why) { return ParsedTrainCheckpoint{{}, std::move(why)}; };
    const CheckpointBody body = readCheckpoint(bytes, kTrainCheckpoint, trainCheckpointKey(c));
    if (!body.state) return refused(body.error);
    const std::vector<std::string>& lines = *body.state;
    const auto damaged = [&](const std::string& what) {
        return refused("it is damaged (" + what + ")");
    };
    const auto count = [&](std::size_t at, std::string_view name) -> std::optional<std::int64_t> {
        const auto text = at < lines.size() ? checkpointValue(lines[at], name) : std::nullopt;
        const auto n = text ? numberOf<std::int64_t>(*text) : std::nullopt;
        return n && *n >= 0 ? n : std::nullopt;
    };
    const auto games = count(0, "games-done");
    const auto points = count(1, "curve");
    // The counts, the curve points and the count of floats at least.
    if (!games || !points || static_cast<std::size_t>(*points) + 3 > lines.size())
        return damaged("no count of games or curve points");
    TrainState s = initialTrainState(c);
    s.gamesDone = *games;
    // Games come in whole batches (the last may be short), and a curve point is measured
    // at the start, at every --curve-every games crossed and at the end.
    if (s.gamesDone > c.games || (s.gamesDone % c.batchGames != 0 && s.gamesDone != c.games))
        return damaged("games that are not whole batches of this run");
    std::size_t at = 2;
    for (std::int64_t i = 0; i < *points; ++i, ++at) {
        const std::string_view line = lines[at];
        const auto g = numberOf<std::int64_t>(line.substr(0, line.find(' ')));
        const auto parts = numbersOf<double>(line, ' ');
        if (!g || !parts || parts->size() != 4)
            return damaged("curve point " + std::to_string(i + 1));
        const double e = (*parts)[1], low = (*parts)[2], high = (*parts)[3];
        // An interval lies around its estimate; it is no number at all from one block, and
        // neither is the estimate when every curve game was cut.
        const bool ordered =
            std::isnan(low) && std::isnan(high)
                ? !std::isinf(e)
                : std::isfinite(low) && std::isfinite(high) && low <= e && e <= high;
        const std::int64_t before = s.curve.empty() ? -1 : s.curve.back().games;
        if (*g <= before || *g > s.gamesDone || !curveDueAt(c, *g) || c.curveBlocks == 0 ||
            !ordered)
            return damaged("curve point " + std::to_string(i + 1));
        s.curve.push_back({*g, {e, low, high}});
    }
    const std::size_t want = s.network.parameterCount() + s.fitter.stateSize();
    const auto floatCount = count(at, "floats");
    if (!floatCount || static_cast<std::size_t>(*floatCount) != want ||
        lines.size() - at - 1 != (want + kFloatsPerLine - 1) / kFloatsPerLine)
        return damaged("not the parameters of this network");
    std::vector<float> floats;
    floats.reserve(want);
    for (++at; at < lines.size(); ++at) {
        const std::size_t words = std::min(kFloatsPerLine, want - floats.size());
        const std::string_view line = lines[at];
        if (line.size() != words * 9 - 1)
            return damaged("parameter line " + std::to_string(at - *points - 2));
        for (std::size_t k = 0; k < words; ++k) {
            std::uint32_t bits = 0;
            if ((k > 0 && line[9 * k - 1] != ' ') ||
                readNumber(line.substr(9 * k, 8), bits, 16) != NumberRead::Read)
                return damaged("parameter line " + std::to_string(at - *points - 2));
            const float f = std::bit_cast<float>(bits);
            if (!std::isfinite(f)) return damaged("a parameter that is no number");
            floats.push_back(f);
        }
    }
    s.network.setParameters(floats.data());
    s.fitter.setState(std::vector<float>(
        floats.begin() + static_cast<std::ptrdiff_t>(s.network.parameterCount()), floats.end()));
    return {std::move(s), {}};
}

namespace {

// The share of n items (games of a batch, blocks of a curve point) that process `rank`
// of the team plays, in proportion to every process's threads: a range of its own.
struct Share {
    std::int64_t first = 0, last = 0;
};
Share shareOf(std::int64_t n, const std::vector<std::int64_t>& threads, std::int32_t rank) {
    std::int64_t before = 0, total = 0;
    for (std::size_t r = 0; r < threads.size(); ++r) {
        if (static_cast<std::int32_t>(r) < rank) before += threads[r];
        total += threads[r];
    }
    const std::int64_t mine = threads[static_cast<std::size_t>(rank)];
    return {n * before / total, n * (before + mine) / total};
}

// Every process's threads, for the shares.
std::vector<std::int64_t> teamThreads(ProcessTeam& team, std::int32_t threads) {
    std::vector<std::int64_t> all(static_cast<std::size_t>(team.size()), 0);
    all[static_cast<std::size_t>(team.rank())] = threads;
    team.sum(all);
    return all;
}

// After an exchange that showed a process failed in its share, on every process.
[[noreturn]] void failTogether(const std::exception_ptr& failure) {
    std::string reason;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason = "an unknown error";
        }
    }
    throw TeamFailure(std::move(reason));
}

// One game's record in a batch's exchange: its count of positions plus one in two words
// (0: not played, or played no further than a stop), then the gradient's floats as bits.
constexpr std::size_t kCountWords = 2;

std::optional<Interval> strengthOf(const TrainConfig& c, const ValueNetwork& network,
                                   std::int32_t threads, const std::atomic<bool>* cancel,
                                   ProcessTeam& team, const std::vector<std::int64_t>& shares) {
    RunConfig run;
    run.players = c.players;
    auto model = std::make_shared<ValueModel>();
    model->info.playerCounts = {c.players};
    model->info.seed = c.seed;
    model->network = network;
    run.strategies.push_back(Strategy{"net", engine::TMoveValues{},
                                      std::make_shared<NetKind>("(training)", std::move(model))});
    for (int k = 1; k < c.players; ++k) run.strategies.push_back(c.curveField);
    run.rotate = true;
    run.blocks = c.curveBlocks;
    run.seed = curveSeed(c.seed);
    run.maxRounds = c.maxRounds;
    PlayOptions options;
    options.threads = threads;
    options.cancel = cancel;
    if (team.size() == 1) {
        const RangeResult result = playBlocks(run, 0, run.blocks, options);
        if (result.cancelled) return std::nullopt;
        return pointsPerGame(result.sums.strategies[0], run);
    }
    // Each process plays its share of the blocks; the sums are whole numbers, so their
    // total is the one process's, whoever played what.
    const Share mine = shareOf(run.blocks, shares, team.rank());
    RunSums sums(run.players);
    std::int64_t completed = 0;
    std::exception_ptr failure;
    try {
        if (mine.last > mine.first) {
            const RangeResult result = playBlocks(run, mine.first, mine.last, options);
            sums = result.sums;
            completed = result.blocksCompleted;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    std::vector<std::int64_t> words;
    visitCounts(sums, [&](std::int64_t& count) { words.push_back(count); });
    words.insert(words.end(), {completed, failure ? 1 : 0});
    team.sum(words);
    if (words.back() > 0) failTogether(failure);
    if (words[words.size() - 2] < run.blocks) return std::nullopt;
    std::size_t at = 0;
    visitCounts(sums, [&](std::int64_t& count) { count = words[at++]; });
    return pointsPerGame(sums.strategies[0], run);
}

}  // namespace

std::optional<Interval> measureStrength(const TrainConfig& c, const ValueNetwork& network,
                                        std::int32_t threads, const std::atomic<bool>* cancel) {
    ProcessTeam alone;
    return strengthOf(c, network, threads, cancel, alone, {threads});
}

TrainResult train(const TrainConfig& c, TrainState state, const TrainHooks& hooks) {
    TrainResult result;
    ProcessTeam alone;
    ProcessTeam& team = hooks.team != nullptr ? *hooks.team : alone;
    const bool together = team.size() > 1;
    const std::vector<std::int64_t> shares = teamThreads(team, hooks.threads);
    const std::size_t parameters = state.network.parameterCount();
    const auto cancelled = [&] { return hooks.cancel != nullptr && hooks.cancel->load(); };
    const auto curvePoint = [&]() -> bool {
        if (c.curveBlocks == 0) return true;
        const std::optional<Interval> points =
            strengthOf(c, state.network, hooks.threads, hooks.cancel, team, shares);
        if (!points) return false;
        state.curve.push_back({state.gamesDone, *points});
        if (hooks.onCurvePoint) hooks.onCurvePoint(state.curve.back());
        return true;
    };
    // The point due where the state stands, unless it is there: a stop during its
    // measurement kept the batch before it, and a resumed run measures it first.
    const bool measured = !state.curve.empty() && state.curve.back().games == state.gamesDone;
    if (curveDueAt(c, state.gamesDone) && !measured && !curvePoint()) {
        result.cancelled = true;
        result.state = std::move(state);
        return result;
    }

    // The records of a batch's games: this process fills those of its share, and the
    // exchange brings every process all of them; then a word for a failure.
    const std::size_t record = kCountWords + parameters;
    std::vector<std::uint32_t> records;
    std::vector<float> sum(parameters), gradient(parameters);
    // What each thread plays on, kept from batch to batch with the opponents' choosers (an
    // external program keeps running).
    struct Worker {
        Worker(const TrainConfig& c, std::size_t parameters) : table(c), game(parameters) {}
        TrainingTable table;
        std::vector<std::vector<Sample>> samples{engine::kMaxPlayers + 1};
        std::vector<float> game;  // one game's gradient
        engine::PerPlayer<double> points{};
    };
    std::vector<std::unique_ptr<Worker>> workers(static_cast<std::size_t>(hooks.threads));
    while (state.gamesDone < c.games) {
        const std::int64_t batch = std::min(c.batchGames, c.games - state.gamesDone);
        records.assign(static_cast<std::size_t>(batch) * record + 1, 0);
        // The self-play games, which take longest, listed first: threads that take games
        // as they come end the batch on short ones against a field, and shares taken in
        // turn (a job's) get their part of both.
        std::vector<std::int64_t> order;
        for (const bool selfPlay : {true, false})
            for (std::int64_t i = 0; i < batch; ++i)
                if ((seatingOf(c, state.gamesDone + i).opponent < 0) == selfPlay)
                    order.push_back(i);
        const std::exception_ptr failure = team.shareOut(
            batch, hooks.threads, hooks.cancel, [&](std::int64_t item, std::int32_t t) {
                auto& worker = workers[static_cast<std::size_t>(t)];
                if (!worker) worker = std::make_unique<Worker>(c, parameters);
                const std::int64_t i = order[static_cast<std::size_t>(item)];
                const std::int64_t g = state.gamesDone + i;
                const Seating seating = seatingOf(c, g);
                std::uint32_t* out = &records[static_cast<std::size_t>(i) * record];
                std::int64_t count = 0;  // a cut game: nothing learned from it
                if (worker->table.play(mixSeed(c.seed, static_cast<std::uint64_t>(g)),
                                       state.network, seating.learner, seating.opponent,
                                       seating.others, worker->samples, worker->points,
                                       hooks.cancel)) {
                    std::fill(worker->game.begin(), worker->game.end(), 0.0f);
                    count = addGameGradient(c, state.network, worker->samples, worker->points,
                                            worker->game.data());
                    std::memcpy(out + kCountWords, worker->game.data(), parameters * sizeof(float));
                } else if (cancelled()) {
                    return false;
                }
                const auto word = static_cast<std::uint64_t>(count) + 1;
                out[0] = static_cast<std::uint32_t>(word);
                out[1] = static_cast<std::uint32_t>(word >> 32);
                return true;
            });
        if (failure && !together) std::rethrow_exception(failure);
        bool stopSeen = false;
        if (together) {
            records.back() = failure ? 1 : 0;
            stopSeen = team.merge(records);
            if (records.back() != 0) failTogether(failure);
        }
        // The gradients summed in game order, whoever played which game.
        std::fill(sum.begin(), sum.end(), 0.0f);
        std::int64_t total = 0;
        bool whole = true;
        for (std::int64_t i = 0; i < batch && whole; ++i) {
            const std::uint32_t* in = &records[static_cast<std::size_t>(i) * record];
            const std::uint64_t word = in[0] | static_cast<std::uint64_t>(in[1]) << 32;
            whole = word != 0;
            total += static_cast<std::int64_t>(word) - 1;
            std::memcpy(gradient.data(), in + kCountWords, parameters * sizeof(float));
            for (std::size_t k = 0; k < parameters; ++k) sum[k] += gradient[k];
        }
        if (!whole) {
            result.cancelled = true;  // the batch is dropped whole
            break;
        }
        // The rate falls linearly to a tenth over the run: large steps while the values
        // are far off, small ones at the end so that the last batches do not throw the
        // player about (at a fixed rate the learning curve swung by 0.13 points a game
        // between neighbouring points).
        const float progress = static_cast<float>(state.gamesDone) / static_cast<float>(c.games);
        state.fitter.step(state.network, sum, total, 1.0f - 0.9f * progress);
        const std::int64_t before = state.gamesDone;
        state.gamesDone += batch;
        const bool curveDue =
            c.curveEvery > 0 && state.gamesDone / c.curveEvery != before / c.curveEvery;
        // A stop seen in the exchange keeps this batch, which every process completed.
        if (stopSeen || ((curveDue || state.gamesDone == c.games) && !curvePoint())) {
            result.cancelled = true;
            if (hooks.onBatch) hooks.onBatch(state);
            break;
        }
        if (hooks.onBatch) hooks.onBatch(state);
    }
    result.state = std::move(state);
    return result;
}

}  // namespace experiment
