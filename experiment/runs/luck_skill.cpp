/*
 * Plays the games of a run again and splits each step's change of equity into luck, skill and
 * remainder. LuckSkillReplay drives the board and hands the position before and after each step,
 * with the last throw, to the yardstick, which plays the possible throws out on its scratch
 * boards. The equity after one step is carried over as the equity before the next, so the parts of
 * a game add up without gaps. replayGames spreads games over threads, LuckSkillSums adds them up
 * by block and strategy, and luckSkillOf turns those sums into means, variances and shares.
 */
#include "experiment/runs/luck_skill.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "experiment/core/decision_key.h"
#include "experiment/model/position_features.h"
#include "experiment/players/net_strategy.h"

namespace experiment {

namespace {

constexpr std::int32_t kSix = 6;
// The chances of a step's outcomes, in 216ths: each face 36; for a player with nothing in
// play a six within three throws 216 - 125 = 91, none 5 x 5 x 5 = 125.
constexpr std::int64_t kChanceUnit = 216;
constexpr std::int64_t kFaceChance = 36;
constexpr std::int64_t kSixWithinThree = 91;
constexpr std::int64_t kNoSixInThree = 125;

MicroPoints micro(double points) noexcept {
    return std::llround(points * static_cast<double>(kMicroPointsPerPoint));
}

// The nearest whole number to a / 216 (halves up), for any sign.
MicroPoints nearestChanceMean(std::int64_t a) noexcept {
    // Adding half the unit turns rounding into taking the floor. Division in C++ cuts towards
    // zero, so a negative number with a remainder needs one less: a = -325 gives -217, quotient
    // -1, corrected to -2, while a = -324 gives exactly -1.
    const std::int64_t shifted = a + kChanceUnit / 2;
    std::int64_t q = shifted / kChanceUnit;
    if (shifted % kChanceUnit != 0 && shifted < 0) --q;
    return q;
}

bool nothingInPlay(const engine::GameState& s, int p) noexcept {
    // True when the figures not yet finished are all at the start: of 4 figures, 1 finished and 3
    // at the start.
    return s.FigureCount - s.FinishedCount[p] == s.StartCount[p];
}

}  // namespace

std::uint32_t LuckSkillYardstick::ScriptedDie::below(std::uint32_t n) {
    // Only the die is drawn between a step's start and its move: a choice is offered, not
    // scored.
    if (n != kSix || next >= count) return 0;
    // Faces run from 1 to 6 but a draw from 0 to 5, so a scripted 6 is returned as 5.
    return static_cast<std::uint32_t>(faces[static_cast<std::size_t>(next++)] - 1);
}

LuckSkillYardstick::Scratch::Scratch() {
    state.Shown = false;
    view.display = false;
    view.games = 1;  // the step that ends the game ends the series: MoveNo 0, Results final
}

// Returns this scratch board's own state, which the next call overwrites. The position passed in
// must therefore belong to another board, which is why the yardstick keeps two of them.
const engine::GameState& LuckSkillYardstick::Scratch::play(const ValueModel& model,
                                                           const engine::GameState& position,
                                                           std::int32_t o) {
    copyPosition(position, state);
    const int p = position.PlayerNo;
    if (nothingInPlay(position, p)) {
        // With nothing in play there are two outcomes: 0 is a six, scripted as the first throw,
        // and 1 is no six, scripted as three ones. Which throw brings the six makes no difference
        // to the chance, as 91/216 already covers all three.
        die.faces =
            o == 0 ? std::array<std::int32_t, 3>{kSix, 0, 0} : std::array<std::int32_t, 3>{1, 1, 1};
        die.count = o == 0 ? 1 : 3;
    } else {
        // Otherwise the outcome is the face less one: o = 3 scripts a 4.
        die.faces = {o + 1, 0, 0};
        die.count = 1;
    }
    die.next = 0;
    const engine::Game::Choice choice = game.BeginChoice();
    // With no choice to end, BeginChoice has finished the step by itself. A single move needs no
    // valuing.
    if (choice.count > 0)
        game.EndChoice(choice, choice.count == 1 ? 0 : bestByValue(model.network, state, choice));
    return state;
}

LuckSkillYardstick::LuckSkillYardstick(std::shared_ptr<const ValueModel> model)
    : model_(std::move(model)) {}

// Values q in one of three ways: by the Results once the game has ended, by the points of its
// place once q has finished, and by the network otherwise. Only the last needs the position's
// features, so pos is filled on first use and shared by the calls for the other players.
MicroPoints LuckSkillYardstick::direct(const engine::GameState& s, int q,
                                       std::optional<NetPosition>& pos) {
    const int n = s.PlayerCount;
    if (s.MoveNo == 0) return micro(s.Result[q]);
    if (s.Result[q] > 0) {
        // A finished player gains a point for each player still playing but the last, and
        // those finishing in this round (not yet scored) share their places.
        int thisRound = 0, playing = 0;
        for (int r = 1; r <= n; ++r) {
            if (s.Result[r] == 0)
                ++playing;
            else if (s.ThisRound[r])
                ++thisRound;
        }
        // Sharing places costs half a point for each other player finishing in the same round. If
        // q and one more finish now while two play on, q gets 1 x 0.5 for the tie and 1 for the
        // players still in, 1.5 on top of its Result. A player finished in an earlier round gets
        // the full point for each of this round's.
        const MicroPoints still = s.ThisRound[q]
                                      ? (thisRound - 1) * (kMicroPointsPerPoint / 2)
                                      : static_cast<MicroPoints>(thisRound) * kMicroPointsPerPoint;
        return micro(s.Result[q]) + still +
               static_cast<MicroPoints>(playing - 1) * kMicroPointsPerPoint;
    }
    if (!pos) pos = netPosition(s);
    // After a six the player throws again, and the model knows it so.
    pos->again = q == s.PlayerNo;
    Features x;
    positionFeatures(*pos, q, x);
    // The network gives a share of the N - 1 points: 0.5 among four players is 1.5 points, or
    // 1,500,000 micro-points.
    return micro(static_cast<double>(model_->network.value(x)) * (n - 1));
}

// The model values positions after a player's own move, which is all it learned. So the
// player to throw is valued by its throw: the mean over what it can throw of its value
// after the model's best move; everyone else directly, as after a move of its own.
void LuckSkillYardstick::equity(const engine::GameState& s, engine::PerPlayer<MicroPoints>& out) {
    const int n = s.PlayerCount;
    const int p = s.PlayerNo;
    std::optional<NetPosition> pos;
    for (int q = 1; q <= n; ++q) out[q] = q == p ? 0 : direct(s, q, pos);
    // No throw of p's is left to average over when the game has ended or p has finished, so p is
    // valued directly too.
    if (s.MoveNo == 0 || s.Result[p] > 0) {
        out[p] = direct(s, p, pos);
        return;
    }
    const bool once = nothingInPlay(s, p);
    // The weights add up to 216 in both cases, 91 + 125 or 6 x 36. If a six is worth 1 point and
    // no six 0.4, the sum is 91,000,000 + 50,000,000, and a 216th of it rounds to 652,778
    // micro-points.
    std::int64_t weighted = 0;
    for (std::int32_t o = 0; o < (once ? 2 : kSix); ++o) {
        // Each outcome is a position of its own, so the features of the one before must not be
        // reused.
        std::optional<NetPosition> after;
        weighted += (once ? (o == 0 ? kSixWithinThree : kNoSixInThree) : kFaceChance) *
                    direct(ahead_.play(*model_, s, o), p, after);
    }
    out[p] = nearestChanceMean(weighted);
}

// For a single step with nothing known yet: values the position before it, then does the same as
// the longer overload.
StepParts LuckSkillYardstick::step(const engine::GameState& before, std::int32_t die,
                                   const engine::GameState& after) {
    engine::PerPlayer<MicroPoints> was{}, now{};
    equity(before, was);
    return step(before, die, after, was, now);
}

StepParts LuckSkillYardstick::step(const engine::GameState& before, std::int32_t die,
                                   const engine::GameState& after,
                                   const engine::PerPlayer<MicroPoints>& was,
                                   engine::PerPlayer<MicroPoints>& now) {
    const int n = before.PlayerCount;
    const bool once = nothingInPlay(before, before.PlayerNo);
    const std::int32_t outcomes = once ? 2 : kSix;
    // Turns the throw into the outcome number that Scratch::play uses: a 4 is outcome 3, or with
    // nothing in play a 6 is outcome 0 and any other face 1.
    const std::int32_t actual = once ? (die == kSix ? 0 : 1) : die - 1;

    engine::PerPlayer<MicroPoints> best{}, seen{};
    engine::PerPlayer<std::int64_t> weighted{};
    equity(after, now);
    for (std::int32_t o = 0; o < outcomes; ++o) {
        // The outcomes are played on outcome_, while equity plays the next throw on ahead_. One
        // board for both would overwrite the position being valued.
        equity(outcome_.play(*model_, before, o), seen);
        const std::int64_t chance = once ? (o == 0 ? kSixWithinThree : kNoSixInThree) : kFaceChance;
        for (int q = 1; q <= n; ++q) weighted[q] += chance * seen[q];
        // The actual throw with the model's best move: the dividing point between luck and skill.
        if (o == actual) best = seen;
    }
    StepParts parts;
    parts.player = before.PlayerNo;
    for (int q = 1; q <= n; ++q) {
        const MicroPoints mean = nearestChanceMean(weighted[q]);
        // The three differences telescope to now - was. In points, with was 1.50, mean 1.48, best
        // 1.70 and now 1.65, luck is 0.22, skill -0.05 and remainder -0.02, together 0.15.
        parts.luck[q] = best[q] - mean;
        parts.skill[q] = now[q] - best[q];
        parts.remainder[q] = mean - was[q];
    }
    return parts;
}

namespace {

// The run's keyed dice behind the interface, telling the last throw of each step.
class WatchedDice final : public engine::RandomSource {
public:
    explicit WatchedDice(const engine::GameState& state) : dice(state) {}
    std::uint32_t below(std::uint32_t n) override {
        const std::uint32_t v = dice.below(n);
        // Later throws of a step replace earlier ones, so for a player with nothing in play this
        // ends as 6 exactly when a six came. Draws of another size leave it alone.
        if (n == kSix) lastThrow = static_cast<std::int32_t>(v) + 1;
        return v;
    }
    void reseedFromClock() override {}

    engine::KeyedDice dice;
    std::int32_t lastThrow = 0;
};

}  // namespace

// A board as the run's (experiment::Board) plays it, but with its dice watched and every
// step taken apart.
struct LuckSkillReplay::Impl {
    Impl(const RunConfig& c, std::shared_ptr<const ValueModel> model)
        : config(c), yardstick(std::move(model)) {
        state.Shown = false;
        view.display = false;
        view.games = 1;
        view.placement = config.placement;
        game.BuildBoard(config.players, engine::kMaxFigures);
        // A strategy without a kind gets a null chooser; its seats are played by the engine from
        // their MoveValues.
        for (const Strategy& s : config.strategies)
            choosers.push_back(s.kind ? s.kind->makeChooser() : nullptr);
    }

    RunConfig config;
    engine::GameState state;
    engine::NullView view;
    WatchedDice dice{state};
    StillClock clock;
    engine::Game game{state, view, dice, clock};
    engine::GameState before;
    LuckSkillYardstick yardstick;
    // Made once and kept from game to game, hence the newGame call at the start of each.
    std::vector<std::unique_ptr<MoveChooser>> choosers;  // by strategy
};

LuckSkillReplay::LuckSkillReplay(const RunConfig& config, std::shared_ptr<const ValueModel> model)
    : impl_(std::make_unique<Impl>(config, std::move(model))) {}

LuckSkillReplay::~LuckSkillReplay() = default;

GameLuck LuckSkillReplay::play(std::int64_t gameIndex, std::vector<StepParts>* steps) {
    Impl& m = *impl_;
    const RunConfig& c = m.config;
    const std::int32_t n = c.players;
    const auto k = static_cast<std::int32_t>(gameIndex % c.blockSize());
    const std::uint64_t seed = gameSeed(c, gameIndex);
    engine::PerPlayer<MoveChooser*> chooser{};
    for (std::int32_t s = 1; s <= n; ++s) {
        // The game's place in its block decides the seating, so values and chooser are set afresh
        // for each game.
        const std::int32_t i = strategyAt(s, k, n);
        m.state.MoveValues[s] = c.strategies[i].values;
        chooser[s] = m.choosers[i].get();
    }
    // The dice take the game's seed before the series begins, and the choosers are told of the
    // game only when the state is already the new one.
    m.dice.dice.start(seed);
    m.game.NewSeries();
    for (std::int32_t s = 1; s <= n; ++s)
        if (chooser[s] != nullptr) chooser[s]->newGame(0, m.state);

    GameLuck g;
    m.yardstick.equity(m.state, g.start);
    engine::PerPlayer<MicroPoints> was = g.start, now{};
    std::int64_t decisions = 0;
    const auto last = static_cast<std::uint64_t>(c.maxRounds);
    // One comparison covers both endings. A finished game has MoveNo 0, and 0 - 1 wraps to a huge
    // unsigned number; a game at its limit of, say, 500 rounds stops when MoveNo reaches 501.
    while (static_cast<std::uint64_t>(m.state.MoveNo - 1) < last) {
        copyPosition(m.state, m.before);
        // Read before the step, since PlayerNo may have moved on by the time the skill is booked.
        const int p = m.state.PlayerNo;
        if (chooser[p] == nullptr) {
            m.game.TurnStep();
        } else {
            const engine::Game::Choice choice = m.game.BeginChoice();
            // Only real choices use up a decision number. Counting forced moves as well would
            // shift the keys of all later decisions, and a chooser that draws on its key could
            // then play differently from the run.
            if (choice.count >= 2)
                m.game.EndChoice(
                    choice,
                    chooser[p]->choose(m.state, choice, decisionKey(seed, decisions++), nullptr));
            else if (choice.count == 1)
                m.game.EndChoice(choice, 0);
        }
        const StepParts parts = m.yardstick.step(m.before, m.dice.lastThrow, m.state, was, now);
        // Saves valuing the same position twice and makes the steps' parts join up exactly.
        was = now;
        if (steps != nullptr) steps->push_back(parts);
        for (int q = 1; q <= n; ++q) {
            // A step's skill goes to skillOwn for the player who moved and to skillOthers for the
            // rest; luck and remainder are not split.
            g.luck[q] += parts.luck[q];
            (q == p ? g.skillOwn : g.skillOthers)[q] += parts.skill[q];
            g.remainder[q] += parts.remainder[q];
        }
    }
    g.whole = m.state.MoveNo == 0;
    g.rounds = g.whole ? m.state.AllMoves : c.maxRounds;
    // A game stopped by the round limit has no final Results, so result stays zero and whole stays
    // false.
    if (g.whole)
        for (int q = 1; q <= n; ++q) g.result[q] = micro(m.state.Result[q]);
    return g;
}

std::vector<GameLuck> replayGames(const RunConfig& config, std::shared_ptr<const ValueModel> model,
                                  const std::vector<GameRecord>& played, std::int64_t firstGame,
                                  std::int32_t threads) {
    const auto count = static_cast<std::int64_t>(played.size());
    std::vector<GameLuck> out(static_cast<std::size_t>(count));
    std::atomic<std::int64_t> next{0};
    // One slot per worker, and at least one, so that each thread writes only its own error.
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(std::max(threads, 1)));
    const auto work = [&](std::size_t t) {
        try {
            // Each thread has its own board, dice and choosers. Building them inside the try block
            // lets a failure here reach the caller as well.
            LuckSkillReplay replay(config, model);
            // The shared counter gives each index to one thread, so no two write the same entry of
            // out, and the order does not depend on timing.
            for (std::int64_t i; (i = next.fetch_add(1)) < count;) {
                const GameRecord& r = played[static_cast<std::size_t>(i)];
                // The entry keeps its default, whole = false, by which addBlocks later knows to
                // leave its block out.
                if (r.rounds < 0 || r.cut || r.failed) continue;
                GameLuck g = replay.play(firstGame + i);
                bool same = g.whole && g.rounds == r.rounds;
                // Both sides are whole numbers, so the test is exact: 3 half points must equal
                // 1,500,000 micro-points. halfPoints counts seats from 0, result from 1.
                for (std::int32_t s = 1; s <= config.players && same; ++s)
                    same = g.result[s] == r.halfPoints[s - 1] * (kMicroPointsPerPoint / 2);
                if (!same)
                    throw std::runtime_error(
                        "luck and skill: game " + std::to_string(firstGame + i + 1) +
                        " played again did not end as it was played; a player that does not "
                        "play alike on the same seed cannot be measured");
                out[static_cast<std::size_t>(i)] = g;
            }
        } catch (...) {
            errors[t] = std::current_exception();
            // Leaves no games to hand out, so the other threads stop after the one they are on.
            next = count;
        }
    };
    std::vector<std::thread> workers;
    // The calling thread works as number 0: four threads means three started here.
    for (std::size_t t = 1; t < errors.size(); ++t) workers.emplace_back(work, t);
    work(0);
    for (std::thread& w : workers) w.join();
    // Errors are rethrown only after all threads are joined, as destroying a running std::thread
    // ends the program.
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return out;
}

std::vector<StepParts> stepLuckSkill(const RunConfig& config,
                                     std::shared_ptr<const ValueModel> model, std::int64_t game) {
    std::vector<StepParts> steps;
    LuckSkillReplay(config, std::move(model)).play(game, &steps);
    return steps;
}

// This and subtract must cover the same fields: the jackknife takes blocks away from a total made
// here, and a field missing in one would spoil its shares.
void LuckSkillSums::Moments::add(const Moments& m) noexcept {
    games += m.games;
    start += m.start;
    result += m.result;
    luck += m.luck;
    skill += m.skill;
    skillOwn += m.skillOwn;
    remainder += m.remainder;
    yy += m.yy;
    ll += m.ll;
    ss += m.ss;
    rr += m.rr;
    ly += m.ly;
    sy += m.sy;
    ry += m.ry;
}

void LuckSkillSums::Moments::subtract(const Moments& m) noexcept {
    games -= m.games;
    start -= m.start;
    result -= m.result;
    luck -= m.luck;
    skill -= m.skill;
    skillOwn -= m.skillOwn;
    remainder -= m.remainder;
    yy -= m.yy;
    ll -= m.ll;
    ss -= m.ss;
    rr -= m.rr;
    ly -= m.ly;
    sy -= m.sy;
    ry -= m.ry;
}

LuckSkillSums::LuckSkillSums(const RunConfig& config)
    : players_(config.players), size_(config.blockSize()) {}

void LuckSkillSums::addBlocks(std::int64_t firstGame, const std::vector<GameLuck>& games) {
    const auto points = [](MicroPoints v) {
        return static_cast<double>(v) / static_cast<double>(kMicroPointsPerPoint);
    };
    const auto count = static_cast<std::int64_t>(games.size());
    // Only full blocks are taken: with blocks of 4, ten games give two blocks and the last two
    // games are left out.
    for (std::int64_t b = 0; b + size_ <= count; b += size_) {
        bool whole = true;
        for (std::int32_t k = 0; k < size_; ++k) whole = whole && games[b + k].whole;
        if (!whole) continue;
        std::vector<Moments> block(static_cast<std::size_t>(players_));
        for (std::int32_t k = 0; k < size_; ++k) {
            const GameLuck& g = games[b + k];
            const auto inBlock = static_cast<std::int32_t>((firstGame + b + k) % size_);
            for (std::int32_t s = 1; s <= players_; ++s) {
                // Sums are kept by strategy, not by seat, since the seating changes from game to
                // game within a block.
                Moments& m = block[strategyAt(s, inBlock, players_)];
                const double start = points(g.start[s]), result = points(g.result[s]);
                const double luck = points(g.luck[s]), own = points(g.skillOwn[s]);
                const double skill = points(g.skillOwn[s] + g.skillOthers[s]);
                const double rest = points(g.remainder[s]);
                // Subtracted as whole micro-points and converted once, which keeps rounding out of
                // the difference.
                const double y = points(g.result[s] - g.start[s]);
                m.games += 1;
                m.start += start;
                m.result += result;
                m.luck += luck;
                m.skill += skill;
                m.skillOwn += own;
                m.remainder += rest;
                m.yy += y * y;
                m.ll += luck * luck;
                m.ss += skill * skill;
                m.rr += rest * rest;
                m.ly += luck * y;
                m.sy += skill * y;
                m.ry += rest * y;
            }
        }
        blocks_.push_back(std::move(block));
    }
}

LuckSkillSums::Moments LuckSkillSums::total(std::int32_t i) const {
    Moments t;
    for (const std::vector<Moments>& b : blocks_) t.add(b[i]);
    return t;
}

namespace {

using Moments = LuckSkillSums::Moments;

// A mean a game and its 95 % t interval over the blocks' means.
template <class Of>
Interval overBlocks(const LuckSkillSums& sums, std::int32_t i, Of of) {
    Interval r;
    const std::int64_t b = sums.blocks();
    if (b == 0) return r;
    double sum = 0, squares = 0;
    for (std::int64_t k = 0; k < b; ++k) {
        const Moments& m = sums.block(k, i);
        // Each block counts as one sample, its mean a game. Block means of 1 and 2 give the
        // estimate 1.5, variance (5 - 9/2) / 1 = 0.5 and standard error 0.5.
        const double x = of(m) / m.games;
        sum += x;
        squares += x * x;
    }
    r.estimate = sum / static_cast<double>(b);
    // One block gives a mean but no spread, so only the estimate is set.
    if (b < 2) return r;
    // Rounding can leave a tiny negative number when the means are nearly equal; the floor of 0
    // keeps the square root from giving NaN.
    const double variance =
        std::max(0.0, (squares - sum * sum / static_cast<double>(b)) / static_cast<double>(b - 1));
    const double half = studentT95(b - 1) * std::sqrt(variance / static_cast<double>(b));
    r.low = r.estimate - half;
    r.high = r.estimate + half;
    return r;
}

double varianceOf(double sum, double squares, double n) {
    return n < 2 ? std::nan("") : (squares - sum * sum / n) / (n - 1);
}

// The share of the variance of y = result - start that a part carries: cov(part, y) / var(y).
template <class Part>
double shareOf(const Moments& m, Part part) {
    const double y = m.result - m.start;
    const auto [sum, cross] = part(m);
    // Covariance and variance would both be divided by n - 1, which cancels in the ratio, so plain
    // sums of deviations do. With no spread in y the share is undefined and comes out as NaN.
    const double spread = m.yy - y * y / m.games;
    return spread > 0 ? (cross - sum * y / m.games) / spread : std::nan("");
}

// The share over all counted blocks and its interval by the jackknife over the blocks
// (left out one at a time): the games of a block share their dice, so the blocks are the
// independent samples, and a ratio of sums needs no distribution of its own.
template <class Part>
Interval jackknifeShare(const LuckSkillSums& sums, std::int32_t i, const Moments& total,
                        Part part) {
    Interval r;
    r.estimate = shareOf(total, part);
    const std::int64_t b = sums.blocks();
    if (b < 2 || std::isnan(r.estimate)) return r;
    std::vector<double> left(static_cast<std::size_t>(b));
    double mean = 0;
    for (std::int64_t k = 0; k < b; ++k) {
        // Taking one block from the total gives the sums without it and avoids adding up all the
        // others again.
        Moments m = total;
        m.subtract(sums.block(k, i));
        left[k] = shareOf(m, part);
        mean += left[k];
    }
    mean /= static_cast<double>(b);
    double spread = 0;
    for (const double v : left) spread += (v - mean) * (v - mean);
    // Jackknife standard error: the squared deviations of the left-out shares times (b - 1) / b.
    // The factor is near 1 because these shares, having most of their games in common, differ far
    // less than separate samples would.
    const double se = std::sqrt(spread * static_cast<double>(b - 1) / static_cast<double>(b));
    // A single undefined share makes the mean, and so the error, NaN; the estimate then stands
    // without an interval.
    if (std::isnan(se)) return r;
    const double half = studentT95(b - 1) * se;
    r.low = r.estimate - half;
    r.high = r.estimate + half;
    return r;
}

}  // namespace

StrategyLuckSkill luckSkillOf(const LuckSkillSums& sums, std::int32_t i) {
    StrategyLuckSkill out;
    const Moments t = sums.total(i);
    out.games = t.games;
    // Returns before anything is divided by the number of games.
    if (t.games == 0) return out;
    out.start = t.start / t.games;
    // Measured from the equity at the start, so that the means of luck, skill and remainder add up
    // to it.
    out.result = overBlocks(sums, i, [](const Moments& m) { return m.result - m.start; });
    out.luck = overBlocks(sums, i, [](const Moments& m) { return m.luck; });
    out.skill = overBlocks(sums, i, [](const Moments& m) { return m.skill; });
    out.skillOwn = overBlocks(sums, i, [](const Moments& m) { return m.skillOwn; });
    out.skillOthers = overBlocks(sums, i, [](const Moments& m) { return m.skill - m.skillOwn; });
    out.remainder = overBlocks(sums, i, [](const Moments& m) { return m.remainder; });
    // The variances are taken over single games, unlike the intervals above, which rest on block
    // means.
    out.varResult = varianceOf(t.result - t.start, t.yy, t.games);
    out.varLuck = varianceOf(t.luck, t.ll, t.games);
    out.varSkill = varianceOf(t.skill, t.ss, t.games);
    out.varRemainder = varianceOf(t.remainder, t.rr, t.games);
    out.luckShare = jackknifeShare(sums, i, t, [](const Moments& m) {
        return std::pair{m.luck, m.ly};
    });
    out.skillShare = jackknifeShare(sums, i, t, [](const Moments& m) {
        return std::pair{m.skill, m.sy};
    });
    out.remainderShare = jackknifeShare(sums, i, t, [](const Moments& m) {
        return std::pair{m.remainder, m.ry};
    });
    return out;
}

}  // namespace experiment
