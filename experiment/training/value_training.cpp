#include "experiment/training/value_training.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>

#include "engine/game.h"
#include "experiment/core/board.h"
#include "experiment/players/net_strategy.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace experiment {

namespace {

constexpr std::string_view kCheckpointHead = "tessarix-batch train checkpoint 1";

// A position the network chose for a player, and the value it gave it then.
struct Sample {
    Features features;
    float value = 0;
};

// The board of a training thread.
class TrainingTable {
public:
    explicit TrainingTable(const TrainConfig& config)
        : board_(config.players, true), maxRounds_(config.maxRounds) {}

    // Plays game `seed` with the network in the seats marked in `learner` and
    // `others` in the rest; returns false when it was cut (or cancelled). samples[p]
    // gets the positions chosen for a learner p, forced moves too; points[p] every
    // seat's result.
    bool play(std::uint64_t seed, const ValueNetwork& net, const engine::PerPlayer<bool>& learner,
              const engine::TMoveValues& others, std::vector<std::vector<Sample>>& samples,
              engine::PerPlayer<double>& points, const std::atomic<bool>* cancel) {
        const int n = board_.state().PlayerCount;
        for (auto& s : samples) s.clear();
        engine::PerPlayer<engine::TMoveValues> values;
        values.fill(others);
        board_.newGame(seed, values, maxRounds_);
        Board::Seats learners = 0;
        for (int p = 1; p <= n; ++p)
            if (learner[p]) learners |= Board::seat(p);
        const engine::GameState& state = board_.state();
        float moveValues[engine::kMaxFigures];
        for (;;) {
            switch (board_.advance(learners, 1, cancel)) {
                case Board::Event::Decision: {
                    const int p = state.PlayerNo;
                    const engine::Game::Choice& choice = board_.decision().choice;
                    const std::int32_t best = bestByValue(net, state, choice, moveValues);
                    Sample sample;
                    sample.value = moveValues[best];
                    const engine::Game::Move& m = choice.moves[best];
                    positionFeatures(afterMove(netPosition(state), p, m.figure,
                                               targetProgress(state, p, m), choice.die == 6),
                                     p, sample.features);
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

private:
    Board board_;
    std::int64_t maxRounds_;
};

// Which seats the network plays in training game g, and who plays the others: two games
// in self-play, then one against each field, round and round; against a field the
// network takes the seats in turn.
struct Seating {
    engine::PerPlayer<bool> learner{};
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
        s.others = c.opponents[static_cast<std::size_t>(kind - 2)].values;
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
    for (const Strategy& s : c.opponents)
        if (s.kind) return "a training opponent must be random or six weights";
    if (c.curveField.kind) return "the curve's field must be random or six weights";
    if (c.curveBlocks < 0 || c.curveEvery < 0) return "negative curve settings";
    if (c.maxRounds < 1) return "max rounds below 1";
    return std::nullopt;
}

std::string trainConfigKey(const TrainConfig& c) {
    std::string key = "players=" + std::to_string(c.players) + "\n";
    key += "hidden=" + std::to_string(c.hidden) + "\n";
    key += "games=" + std::to_string(c.games) + "\n";
    key += "batch=" + std::to_string(c.batchGames) + "\n";
    char number[64];
    std::snprintf(number, sizeof number, "%a", static_cast<double>(c.learningRate));
    key += "rate=" + std::string(number) + "\n";
    std::snprintf(number, sizeof number, "%a", static_cast<double>(c.lambda));
    key += "lambda=" + std::string(number) + "\n";
    key += "seed=" + std::to_string(c.seed) + "\n";
    key += "opponents=";
    for (const Strategy& s : c.opponents) key += strategyText(s.values) + ";";
    key += "\ncurve=" + strategyText(c.curveField.values) + " every " +
           std::to_string(c.curveEvery) + " blocks " + std::to_string(c.curveBlocks) + "\n";
    key += "max-rounds=" + std::to_string(c.maxRounds) + "\n";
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

std::string trainCheckpointBytes(const TrainConfig& c, const TrainState& s) {
    std::string text = std::string(kCheckpointHead) + "\n" + trainConfigKey(c);
    text += "games-done=" + std::to_string(s.gamesDone) + "\n";
    text += "curve=" + std::to_string(s.curve.size()) + "\n";
    char line[160];
    for (const CurvePoint& p : s.curve) {
        std::snprintf(line, sizeof line, "%lld %a %a %a\n", static_cast<long long>(p.games),
                      p.points.estimate, p.points.low, p.points.high);
        text += line;
    }
    std::vector<float> floats(s.network.parameterCount());
    s.network.copyParameters(floats.data());
    const std::vector<float> adam = s.fitter.state();
    floats.insert(floats.end(), adam.begin(), adam.end());
    const std::string payload = floatBytes(floats);
    std::snprintf(line, sizeof line, "floats=%zu %016llx\n", floats.size(),
                  static_cast<unsigned long long>(contentChecksum(text + payload)));
    return text + line + payload;
}

ParsedTrainCheckpoint parseTrainCheckpoint(std::string_view bytes, const TrainConfig& c) {
    const auto refused = [](std::string why) { return ParsedTrainCheckpoint{{}, std::move(why)}; };
    std::size_t at = 0;
    const auto nextLine = [&](std::string_view& line) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) return false;
        line = bytes.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kCheckpointHead) return refused("it is no training checkpoint");
    const std::string key = trainConfigKey(c);
    for (std::size_t from = 0; from < key.size();) {
        const std::size_t end = key.find('\n', from);
        const std::string_view want = std::string_view(key).substr(from, end - from);
        from = end + 1;
        if (!nextLine(line)) return refused("it is truncated");
        const std::string_view name = want.substr(0, want.find('='));
        if (!line.starts_with(std::string(name) + "="))
            return refused("it is damaged (no " + std::string(name) + ")");
        if (line != want)
            return refused("it was written for another run: " + std::string(line) + " there, " +
                           std::string(want) + " here");
    }
    TrainState s = initialTrainState(c);
    long long games = -1;
    std::size_t points = 0;
    if (!nextLine(line) || std::sscanf(std::string(line).c_str(), "games-done=%lld", &games) != 1 ||
        games < 0 || games > c.games || !nextLine(line) ||
        std::sscanf(std::string(line).c_str(), "curve=%zu", &points) != 1 || points > 1000000)
        return refused("it is damaged (no count of games or curve points)");
    s.gamesDone = games;
    for (std::size_t i = 0; i < points; ++i) {
        CurvePoint p;
        long long g = 0;
        if (!nextLine(line) || std::sscanf(std::string(line).c_str(), "%lld %la %la %la", &g,
                                           &p.points.estimate, &p.points.low, &p.points.high) != 4)
            return refused("it is damaged (curve point " + std::to_string(i + 1) + ")");
        p.games = g;
        s.curve.push_back(p);
    }
    const std::size_t covered = at;
    std::size_t count = 0;
    unsigned long long checksum = 0;
    if (!nextLine(line) ||
        std::sscanf(std::string(line).c_str(), "floats=%zu %llx", &count, &checksum) != 2)
        return refused("it is damaged (no parameter count)");
    const std::size_t want = s.network.parameterCount() + s.fitter.stateSize();
    if (count != want) return refused("it is damaged (parameter count)");
    const std::string_view payload = bytes.substr(at);
    if (payload.size() != count * 4) return refused("it is truncated or damaged (its size)");
    if (contentChecksum(std::string(bytes.substr(0, covered)) + std::string(payload)) != checksum)
        return refused("it is damaged (checksum)");
    const std::vector<float> floats = floatsOf(payload);
    s.network.setParameters(floats.data());
    s.fitter.setState(std::vector<float>(
        floats.begin() + static_cast<std::ptrdiff_t>(s.network.parameterCount()), floats.end()));
    return {std::move(s), {}};
}

std::optional<Interval> measureStrength(const TrainConfig& c, const ValueNetwork& network,
                                        std::int32_t threads, const std::atomic<bool>* cancel) {
    RunConfig run;
    run.players = c.players;
    auto model = std::make_shared<const ValueModel>(ValueModel{{{c.players}, c.seed, 0}, network});
    run.strategies.push_back(
        Strategy{"net", engine::TMoveValues{}, std::make_shared<NetKind>("(training)", model)});
    for (int k = 1; k < c.players; ++k) run.strategies.push_back(c.curveField);
    run.rotate = true;
    run.blocks = c.curveBlocks;
    run.seed = curveSeed(c.seed);
    run.maxRounds = c.maxRounds;
    PlayOptions options;
    options.threads = threads;
    options.cancel = cancel;
    const RangeResult result = playBlocks(run, 0, run.blocks, options);
    if (result.cancelled) return std::nullopt;
    return pointsPerGame(result.sums.strategies[0], run);
}

TrainResult train(const TrainConfig& c, TrainState state, const TrainHooks& hooks) {
    TrainResult result;
    const std::size_t parameters = state.network.parameterCount();
    const auto cancelled = [&] { return hooks.cancel != nullptr && hooks.cancel->load(); };
    const auto curvePoint = [&]() -> bool {
        if (c.curveBlocks == 0) return true;
        const std::optional<Interval> points =
            measureStrength(c, state.network, hooks.threads, hooks.cancel);
        if (!points) return false;
        state.curve.push_back({state.gamesDone, *points});
        if (hooks.onCurvePoint) hooks.onCurvePoint(state.curve.back());
        return true;
    };
    if (state.curve.empty() && !curvePoint()) {
        result.cancelled = true;
        result.state = std::move(state);
        return result;
    }

    std::vector<std::vector<float>> gradients;
    std::vector<std::int64_t> counts;
    while (state.gamesDone < c.games) {
        const std::int64_t batch = std::min(c.batchGames, c.games - state.gamesDone);
        gradients.assign(static_cast<std::size_t>(batch), std::vector<float>(parameters, 0.0f));
        counts.assign(static_cast<std::size_t>(batch), -1);
        std::atomic<std::int64_t> next{0};
        std::vector<std::exception_ptr> errors(static_cast<std::size_t>(hooks.threads));
        const auto work = [&](int t) {
            try {
                TrainingTable table(c);
                std::vector<std::vector<Sample>> samples(engine::kMaxPlayers + 1);
                engine::PerPlayer<double> points{};
                for (std::int64_t i; (i = next.fetch_add(1)) < batch;) {
                    if (cancelled()) return;
                    const std::int64_t g = state.gamesDone + i;
                    const Seating seating = seatingOf(c, g);
                    if (!table.play(mixSeed(c.seed, static_cast<std::uint64_t>(g)), state.network,
                                    seating.learner, seating.others, samples, points,
                                    hooks.cancel)) {
                        if (cancelled()) return;
                        counts[i] = 0;  // cut: nothing learned from it
                        continue;
                    }
                    counts[i] =
                        addGameGradient(c, state.network, samples, points, gradients[i].data());
                }
            } catch (...) {
                errors[t] = std::current_exception();
            }
        };
        std::vector<std::thread> workers;
        for (int t = 0; t < hooks.threads; ++t) workers.emplace_back(work, t);
        for (std::thread& w : workers) w.join();
        for (const std::exception_ptr& e : errors)
            if (e) std::rethrow_exception(e);
        if (std::find(counts.begin(), counts.end(), -1) != counts.end()) {
            result.cancelled = true;  // the batch is dropped whole
            break;
        }
        std::vector<float> sum(parameters, 0.0f);
        std::int64_t total = 0;
        for (std::int64_t i = 0; i < batch; ++i) {
            for (std::size_t k = 0; k < parameters; ++k) sum[k] += gradients[i][k];
            total += counts[i];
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
        if ((curveDue || state.gamesDone == c.games) && !curvePoint()) {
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
