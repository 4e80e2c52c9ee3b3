/*
 * Chooses a move by looking ahead over the coming throws, weighting each by its exact chance, and
 * valuing the positions reached with the base strategy's network or a position model. ChanceKind
 * holds the settings and the base, and makes ChanceChooser objects; choose() searches every move
 * to growing depths within a budget and plays the highest valued one of the last depth it
 * finished. The recursion in node() passes positions through a stack of Level objects: it reads
 * level l's moved position and writes into level l + 1. prepare() has to run before each search,
 * because it sets the player whose points are counted. The parser at the end builds such a
 * strategy from its text and registers it under "chance".
 */
#include "experiment/players/chance_player.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "experiment/core/number_text.h"
#include "experiment/core/strategy_registry.h"
#include "experiment/players/net_strategy.h"
#include "experiment/players/playout.h"
#include "experiment/players/race_value.h"
#include "experiment/players/strategy_text.h"

namespace experiment {

namespace {

constexpr int kSix = 6;
// A player with nothing in play throws up to three times for a six.
constexpr double kSixInThree = 91.0 / 216.0;
// Deeper than this the tree of a decision would not fit in any budget worth waiting for.
constexpr std::int32_t kMostDepth = 12;

// The die the search sets: every throw shows `face`.
class SetDie final : public engine::RandomSource {
public:
    // A draw out of six gives the set face counted from 0, so face 6 gives 5. A draw of any other
    // size gives 0, which keeps the tree repeatable.
    std::uint32_t below(std::uint32_t n) override {
        return n == kSix ? static_cast<std::uint32_t>(face - 1) : 0;
    }
    void reseedFromClock() override {}
    int face = 1;
};

// True when every figure not yet finished is still at the start: with 4 figures and 1 finished, 3
// must be there.
bool nothingInPlay(const engine::GameState& s, int p) noexcept {
    return s.FigureCount - s.FinishedCount[p] == s.StartCount[p];
}

bool allHome(const engine::GameState& s, int p) noexcept {
    return s.FinishedCount[p] == s.FigureCount;
}

}  // namespace

// A level of the tree: the position after a throw, and after the move made on it.
struct ChanceChooser::Level {
    // Kept apart because several moves are tried on one throw: each begins with a fresh copy of
    // thrown, and moved is what the next level reads. Both games share one die, so setting its
    // face once serves either.
    engine::GameState thrown, moved;
    engine::NullView view;
    StillClock clock;
    SetDie die;
    engine::Game throwGame{thrown, view, die, clock};
    engine::Game moveGame{moved, view, die, clock};
};

ChanceChooser::ChanceChooser(std::shared_ptr<const ChanceKind> kind) : kind_(std::move(kind)) {}
// Defined here because destroying the levels needs the complete Level type, which this file alone
// defines.
ChanceChooser::~ChanceChooser() = default;

// Levels are made on first use and kept for later decisions. Each has its own allocation, so a
// Level reference held further up the recursion stays valid when the vector grows.
ChanceChooser::Level& ChanceChooser::level(std::size_t l) {
    while (levels_.size() <= l) {
        levels_.push_back(std::make_unique<Level>());
        levels_.back()->thrown.Shown = levels_.back()->moved.Shown = false;
    }
    return *levels_[l];
}

// Returns points for me_, not a share of them, so that finished and unfinished positions can be
// averaged together. Every call costs one unit of the budget, also where the result is already
// known.
double ChanceChooser::leaf(const engine::GameState& s) {
    ++stats_.evaluations;
    --left_;
    if (s.PlayerNo == 0) return s.Result[me_];  // the game is over
    if (s.Result[me_] > 0 || allHome(s, me_)) return finishedPoints(s, me_);
    if (const ValueNetwork* net = kind_->network()) {
        NetPosition pos = netPosition(s);
        // The network is told whether the player being valued is the one to move next.
        pos.again = s.PlayerNo == me_;
        Features x;
        positionFeatures(pos, me_, x);
        // Turns the network's share back into points: with four players a share of 0.5 is worth
        // 0.5 * 3 = 1.5 points.
        return net->value(x) * (s.PlayerCount - 1);
    }
    engine::PerPlayer<double> values{};
    kind_->leaf().values(s, values);
    return values[me_];
}

// Values all moves of the last throw in one call instead of one leaf at a time. Minus infinity
// means that it has no answer, either for want of a network or because a move could finish the
// player; no real value can be mistaken for it.
double ChanceChooser::bestLeaf(Level& at, const engine::Game::Choice& choice) {
    const ValueNetwork* net = kind_->network();
    const engine::GameState& s = at.thrown;
    // A move that brings the last figure home ends with points the model does not know.
    if (net == nullptr || s.FinishedCount[me_] + 1 == s.FigureCount) return -INFINITY;
    // The model's values of the positions after each move, as the base chooses by them.
    float values[engine::kMaxFigures];
    bestByValue(*net, s, choice, values);
    // Charged per move, as separate leaves would be, so the budget means the same on either path.
    stats_.evaluations += choice.count;
    left_ -= choice.count;
    return *std::max_element(values, values + choice.count) * (s.PlayerCount - 1);
}

// Returns the index of the move another seat makes, or -1 when it moves at random and each move is
// equally likely. The cost is one evaluation however many moves there are.
std::int32_t ChanceChooser::otherChoice(Level& at, const engine::Game::Choice& choice) {
    ++stats_.evaluations;
    --left_;
    const int q = at.thrown.PlayerNo;
    const engine::TMoveValues& values = at.thrown.MoveValues[q];
    const bool byModel = kind_->network() != nullptr && !kind_->settings().informed;
    if (byModel) return bestByValue(*kind_->network(), at.thrown, choice);
    if (values.Random) return -1;
    return std::max(0, at.throwGame.ScoredChoice(choice));
}

// Returns the value for me_ of the position in level l's moved, looking the given number of throws
// further. The caller must have filled that position; everything deeper is overwritten.
double ChanceChooser::node(std::size_t l, std::int32_t throws) {
    // The position reached: the last level's position after its move (or its throw).
    Level& parent = level(l);
    const engine::GameState& s = parent.moved;
    if (s.PlayerNo == 0 || s.Result[me_] > 0 || allHome(s, me_) || throws == 0 || outOfBudget_)
        return leaf(s);
    // The budget is tested here and not in the leaves, so left_ can drop a little below zero
    // before the search notices. The 0 returned is no value: once outOfBudget_ is set, choose()
    // discards the whole depth.
    if (left_ <= 0 || (stop_ != nullptr && stop_->load(std::memory_order_relaxed))) {
        outOfBudget_ = true;
        return 0;
    }
    const int q = s.PlayerNo;
    Level& at = level(l + 1);
    if (allHome(s, q) && s.Result[q] == 0) {
        // Home with a six: whatever it throws now, its turn passes and its place is written.
        copyPosition(s, at.moved);
        // Passing the turn is not a throw, so the remaining depth is handed on unchanged.
        at.moved.PlayerNo = at.moveGame.NextPlayer();
        return node(l + 1, throws);
    }
    const bool thrice = nothingInPlay(s, q);
    double sum = 0;
    for (int face = 1; face <= kSix; ++face) {
        // With nothing in play only "no six in three" (shown as ones) and a six matter.
        if (thrice && face != 1 && face != kSix) continue;
        // A six within three throws has the chance 1 - (5/6)^3 = 91/216, about 0.42, and the face
        // 1 stands for the other 125/216. In the usual case each face has 1/6, so the chances add
        // up to 1 in both.
        const double chance = !thrice ? 1.0 / 6 : face == kSix ? kSixInThree : 1 - kSixInThree;
        copyPosition(s, at.thrown);
        at.die.face = face;
        const engine::Game::Choice choice = at.throwGame.BeginChoice();
        double v = 0;
        // BeginChoice has already changed the thrown position in this case, so it is copied as it
        // stands. The throw still counts against the depth.
        if (choice.count == 0) {
            // Nothing to choose: the step is over (the turn passed, or a figure came out).
            copyPosition(at.thrown, at.moved);
            v = node(l + 1, throws - 1);
        } else if (q == me_) {
            v = throws == 1 ? bestLeaf(at, choice) : -INFINITY;
            for (std::int32_t m = 0; m < choice.count && std::isinf(v); ++m) {
                copyPosition(at.thrown, at.moved);
                at.moveGame.EndChoice(choice, m);
                v = std::max(v, node(l + 1, throws - 1));
            }
        } else {
            // A single move needs no choosing and costs no evaluation.
            const std::int32_t m = choice.count == 1 ? 0 : otherChoice(at, choice);
            // A random seat gives the range of all moves and any other seat a range of one, so the
            // division below averages the first and leaves the second as it is. With three moves
            // worth 1, 2 and 3 a random seat yields 2.
            const std::int32_t first = m < 0 ? 0 : m, last = m < 0 ? choice.count - 1 : m;
            for (std::int32_t k = first; k <= last; ++k) {
                copyPosition(at.thrown, at.moved);
                at.moveGame.EndChoice(choice, k);
                v += node(l + 1, throws - 1);
            }
            v /= last - first + 1;
        }
        sum += chance * v;
    }
    return sum;
}

// Works on a copy, so the caller's position is never changed by the search. The player to move at
// the root becomes me_, and stays so at every depth although the turn passes on.
void ChanceChooser::prepare(const engine::GameState& root) {
    me_ = root.PlayerNo;
    Level& top = level(0);
    copyPosition(root, top.thrown);
    const ChanceSettings& settings = kind_->settings();
    // The other seats choose as the base would, knowing nothing of their strategies,
    // unless told to look at their move values.
    if (!settings.informed)
        for (int p = 1; p <= root.PlayerCount; ++p) top.thrown.MoveValues[p] = kind_->base().values;
}

// Writes one value per move, choice.count in all, each searched to the same depth. With depth 0
// every move is valued by the position right after it.
void ChanceChooser::moveValues(const engine::GameState& state, const engine::Game::Choice& choice,
                               std::int32_t depth, double* values) {
    prepare(state);
    Level& top = level(0);
    for (std::int32_t m = 0; m < choice.count; ++m) {
        copyPosition(top.thrown, top.moved);
        top.moveGame.EndChoice(choice, m);
        values[m] = node(0, depth);
    }
}

// Deepens one throw at a time under a budget, and otherwise searches the full depth at once. The
// base's move is the answer until a depth has been completed, so a stop at any moment still leaves
// a legal move.
std::int32_t ChanceChooser::choose(const engine::GameState& state,
                                   const engine::Game::Choice& choice, std::uint64_t,
                                   const std::atomic<bool>* stop) {
    const ChanceSettings& settings = kind_->settings();
    ++stats_.decisions;
    stop_ = stop;
    prepare(state);
    Level& top = level(0);
    // The base's own move: what a search that ends at once plays.
    std::int32_t base = 0;
    if (kind_->network() != nullptr) {
        base = bestByValue(*kind_->network(), state, choice);
    } else if (!kind_->base().values.Random) {
        // ScoredChoice reads the move values in the position, and with informed set prepare() has
        // left the player's real ones there.
        top.thrown.MoveValues[me_] = kind_->base().values;
        base = std::max(0, top.throwGame.ScoredChoice(choice));
    }
    std::array<double, engine::kMaxFigures> value{};
    std::array<std::int32_t, engine::kMaxFigures> order{};
    std::iota(order.begin(), order.begin() + choice.count, 0);
    std::int32_t searched = choice.count;
    std::int32_t chosen = base, deepest = 0;
    // Without a budget the counter starts so high that it does not run out, but the stop flag can
    // still end the search.
    left_ = settings.budget > 0 ? settings.budget : INT64_MAX;
    outOfBudget_ = false;
    const std::int32_t first = settings.budget > 0 ? 1 : settings.depth;
    // The evaluations of the last two depths searched, whose ratio foretells the next.
    double last = 0, beforeLast = 0;
    for (std::int32_t depth = first; depth <= settings.depth; ++depth) {
        // Suppose a budget of 40000 and three moves. Depth 1 takes 120 evaluations, so depth 2 is
        // expected to take 120 * 18 = 2160 and is tried. If it takes 2400, growth is 20 and depth
        // 3 is put at 48000, more than the 37480 left, so the answer of depth 2 is played.
        if (settings.budget > 0 && last > 0) {
            // A search the budget cannot finish would only be thrown away.
            const double growth = beforeLast > 0 ? last / beforeLast : 6.0 * choice.count;
            if (last * growth > static_cast<double>(left_)) break;
        }
        const std::int64_t leftBefore = left_;
        // Moves that the width has dropped keep 0 here. They are not compared again, as the sort
        // covers just the first `searched` entries of order.
        std::array<double, engine::kMaxFigures> next{};
        for (std::int32_t i = 0; i < searched && !outOfBudget_; ++i) {
            const std::int32_t m = order[i];
            copyPosition(top.thrown, top.moved);
            top.moveGame.EndChoice(choice, m);
            next[m] = node(0, depth);
        }
        if (outOfBudget_) break;  // the deeper search is not whole: keep the last answer
        value = next;
        deepest = depth;
        beforeLast = last;
        last = static_cast<double>(leftBefore - left_);
        // The best first; among equal values the lower move.
        std::stable_sort(order.begin(), order.begin() + searched,
                         [&](std::int32_t a, std::int32_t b) { return value[a] > value[b]; });
        chosen = order[0];
        // Narrowing comes after the sort, so the moves kept are the best of this depth. With width
        // 2 and four moves, the first depth searches four and the later ones two.
        if (settings.width > 0) searched = std::min(searched, settings.width);
        // With one candidate left, a deeper search could not change the choice.
        if (searched == 1) break;
    }
    // Adds 0 when no depth was completed, so the sum divided by the decisions is the mean depth
    // really reached.
    stats_.depthSum += deepest;
    stats_.leftBase += chosen != base;
    return chosen;
}

ChanceKind::ChanceKind(ChanceSettings settings, Strategy base)
    : settings_(settings), base_(std::move(base)) {
    if (base_.kind) leaf_ = base_.kind->positionValue();
    // network_ points into the model that base_.kind keeps alive, so it must not be used beyond
    // the life of base_. Where it is set, leaf() prefers it to leaf_.
    if (const auto* net = dynamic_cast<const NetKind*>(base_.kind.get()))
        network_ = &net->model().network;
    // Guarantees a model to value positions with, for bases without a kind as well as for kinds
    // that supply none.
    if (!leaf_) leaf_ = std::make_shared<RaceValue>();
}

std::string ChanceKind::text() const { return settingsText() + strategyText(base_); }

// Differs from text() in asking the base's kind for its identity rather than its text.
std::string ChanceKind::identity() const {
    return settingsText() + (base_.kind ? base_.kind->identity() : strategyText(base_));
}

// Writes just the options that differ from the defaults, in a fixed order, so equal settings give
// equal text however they were typed. Changing a default therefore changes what texts already
// stored mean.
std::string ChanceKind::settingsText() const {
    const ChanceSettings d;
    std::string t = "chance:";
    if (settings_.depth != d.depth) t += "depth=" + std::to_string(settings_.depth) + ":";
    if (settings_.budget != d.budget) t += "budget=" + std::to_string(settings_.budget) + ":";
    if (settings_.width != d.width) t += "width=" + std::to_string(settings_.width) + ":";
    if (settings_.informed != d.informed) t += "others=real:";
    return t;
}

// Requires that a shared_ptr owns this object, otherwise shared_from_this throws. The chooser
// shares that ownership and may outlive the strategy it came from.
std::unique_ptr<MoveChooser> ChanceKind::makeChooser() const {
    return std::make_unique<ChanceChooser>(shared_from_this());
}

namespace {

// Both limits are allowed values. On failure out may already hold the rejected number, so the
// caller must not use it.
template <class Int>
bool readWhole(std::string_view text, Int low, Int high, Int& out) {
    return readNumber(text, out) == NumberRead::Read && out >= low && out <= high;
}

// What follows "chance:" in a spec.
ParsedStrategy parseChanceStrategy(std::string_view rest) {
    ChanceSettings s;
    const std::string spec = "chance:" + std::string(rest);
    // Takes settings off the front until the next part is not one; what remains is the base.
    // Options may come in any order, and a repeated one overrides the earlier.
    while (const std::optional<SpecSetting> setting = specSetting(rest)) {
        const std::string_view part = setting->part, name = setting->name, value = setting->value;
        bool ok = false;
        if (name == "depth") {
            ok = readWhole<std::int32_t>(value, 1, kMostDepth, s.depth);
        } else if (name == "budget") {
            ok = readWhole<std::int64_t>(value, 0, std::int64_t{1} << 40, s.budget);
        } else if (name == "width") {
            ok = readWhole<std::int32_t>(value, 0, engine::kMaxFigures, s.width);
        } else if (name == "others") {
            ok = value == "base" || value == "real";
            s.informed = value == "real";
        } else {
            return {std::nullopt, "'" + spec + "': no chance option '" + std::string(name) +
                                      "'; allowed: depth, budget, width, others"};
        }
        if (!ok)
            return {std::nullopt, "'" + spec + "': '" + std::string(part) +
                                      "' is out of range; allowed: depth 1.." +
                                      std::to_string(kMostDepth) +
                                      ", budget 0..1099511627776, width 0..4, others base or real"};
        rest = setting->rest;
    }
    // The base goes through the general parser, but its result is then limited to strategies
    // without a kind and to networks, so a chance strategy cannot be the base of another.
    ParsedStrategy base = parseStrategy(rest);
    if (!base.strategy) return {std::nullopt, "'" + spec + "': its base: " + base.error};
    if (base.strategy->kind && !dynamic_cast<const NetKind*>(base.strategy->kind.get()))
        return {std::nullopt, "'" + spec + "': its base is random, six weights or net:FILE"};
    Strategy st;
    st.values = base.strategy->values;
    st.kind = std::make_shared<const ChanceKind>(s, *base.strategy);
    return {st, {}};
}

std::string chanceStrategyForm() {
    // The defaults and the greatest depth in the text come from the code, so the help follows when
    // they change; the other limits are written out by hand.
    const ChanceSettings d;
    return "  chance:[OPTION=VALUE:]...BASE\n"
           "                       looks ahead over the next throws by their exact odds,\n"
           "                       the other seats choosing as BASE (random, six weights\n"
           "                       or net:FILE) would, and values what it reaches by\n"
           "                       BASE's model (as a race without one). Options:\n"
           "                       depth=D    throws looked ahead over (" +
           std::to_string(d.depth) + "; 1.." + std::to_string(kMostDepth) +
           ")\n"
           "                       budget=E   most evaluations a decision: deepens from 1\n"
           "                                  throw up to D while the next depth looks\n"
           "                                  like fitting, and plays the deepest answer\n"
           "                                  found within E (0: none, depth D at once)\n"
           "                       width=W    moves searched a throw deeper: the W best\n"
           "                                  of the shallower search (0: all)\n"
           "                       others=real  the other seats choose by their own move\n"
           "                                  values (default others=base: as BASE)\n"
           "                       e.g. chance:net:models/four-players.net\n"
           "                            chance:depth=4:budget=40000:248,681,553,546,418,571\n";
}

// Registration is a side effect of initialising this constant at program start; nothing here reads
// it.
const bool registered = registerStrategyKind({"chance", parseChanceStrategy, chanceStrategyForm});

}  // namespace

}  // namespace experiment
