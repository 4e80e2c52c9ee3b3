/*
 * Improves a base strategy by racing its move against the alternatives in paired playouts. A spec
 * is parsed into a SearchKind, which holds the settings, the base and the value used for positions
 * where playouts are cut; each SearchChooser shares that kind and owns a playout board and its
 * tallies. A decision first asks for the base move, then plays batches of playouts, dropping weak
 * moves between batches, and finally leaves the base move only for one whose lead is significant.
 * The random draws of a decision derive from its key, so the playouts need no generator state kept
 * between decisions.
 */
#include "experiment/players/search_player.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "experiment/core/number_text.h"
#include "experiment/core/strategy_registry.h"
#include "experiment/players/race_value.h"
#include "experiment/players/strategy_text.h"

namespace experiment {

namespace {

// A key's draw for the base move of a random base, apart from those of the playouts.
constexpr std::uint64_t kBaseDraw = ~std::uint64_t{0};
// A playout to the game's end stops here all the same: games of many players can last for
// millions of rounds.
constexpr std::int64_t kPlayoutRoundLimit = 100'000;

// Running sums of one move's differences from the base move, enough for mean and error without
// storing samples. For the differences 1, 0, 1, 0 the mean is 0.5, the variance (2 - 2 * 2 / 4) /
// 3 = 1/3 and the standard error sqrt(1/12), about 0.29. mean() needs n above zero.
struct Running {
    double n = 0, sum = 0, squares = 0;
    bool alive = true;
    double mean() const noexcept { return sum / n; }
    double standardError() const noexcept {
        // One sample says nothing about spread; an infinite error keeps such a move from counting
        // as ahead or behind, and avoids dividing by zero below.
        if (n < 2) return INFINITY;
        // Rounding can push the difference slightly below zero when the samples are nearly equal,
        // and the root would then be NaN.
        const double variance = std::max(0.0, (squares - sum * sum / n) / (n - 1));
        return std::sqrt(variance / n);
    }
};

// A whole number option in [low, high]; false if it is not one.
bool readInteger(std::string_view text, std::int32_t low, std::int32_t high, std::int32_t& out) {
    return experiment::readNumber(text, out) == NumberRead::Read && out >= low && out <= high;
}

// The call inside must be qualified: unqualified, this overload would hide the two-argument one.
bool readNumber(std::string_view text, double low, double high, double& out) {
    return experiment::readNumber(text, out) == NumberRead::Read && std::isfinite(out) &&
           out >= low && out <= high;
}

// to_chars writes the shortest text that reads back as the same double, so 2.5 gives "2.5" and a
// strategy's text loses no precision.
std::string numberText(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, ec == std::errc{} ? end : buffer);
}

}  // namespace

// Pearson's correlation from plain sums. Covariance and variances are all left undivided by the
// count, which cancels in the quotient. The result is NAN below two pairs, or when either side
// shows no variation.
double SearchStats::correlation() const noexcept {
    if (pairs < 2) return NAN;
    const double cov = bo - b * o / pairs;
    const double vb = bb - b * b / pairs, vo = oo - o * o / pairs;
    return vb > 0 && vo > 0 ? cov / std::sqrt(vb * vo) : NAN;
}

SearchKind::SearchKind(SearchSettings settings, Strategy base)
    : settings_(settings), base_(std::move(base)) {
    // Reads base_, since the parameter has been moved from. The fallback below means leaf_ is set
    // whatever the base offers.
    if (base_.kind) leaf_ = base_.kind->positionValue();
    if (!leaf_) leaf_ = std::make_shared<RaceValue>();
}

std::string SearchKind::text() const { return settingsText() + strategyText(base_); }

// Differs from text() only in the base's part, where a base with a kind gives its own identity.
std::string SearchKind::identity() const {
    return settingsText() + (base_.kind ? base_.kind->identity() : strategyText(base_));
}

// Settings are written in a fixed order and defaults are left out, so equal settings give equal
// text however the spec spelled them: playouts=256 written out yields the same text as leaving it
// away.
std::string SearchKind::settingsText() const {
    const SearchSettings d;
    std::string t = "search:";
    if (settings_.playouts != d.playouts)
        t += "playouts=" + std::to_string(settings_.playouts) + ":";
    if (settings_.batch != d.batch) t += "batch=" + std::to_string(settings_.batch) + ":";
    if (settings_.rounds != d.rounds) t += "rounds=" + std::to_string(settings_.rounds) + ":";
    if (settings_.z != d.z) t += "z=" + numberText(settings_.z) + ":";
    if (settings_.drop != d.drop) t += "drop=" + numberText(settings_.drop) + ":";
    if (settings_.informed != d.informed) t += "others=real:";
    return t;
}

// shared_from_this needs this object to be owned by a shared_ptr already, as parseSearchStrategy
// arranges; the chooser then keeps the kind alive.
std::unique_ptr<MoveChooser> SearchKind::makeChooser() const {
    return std::make_unique<SearchChooser>(shared_from_this());
}

SearchChooser::SearchChooser(std::shared_ptr<const SearchKind> kind) : kind_(std::move(kind)) {
    // Stays null for a base of weights or a random one, which baseChoice handles itself.
    if (kind_->base().kind) baseChooser_ = kind_->base().kind->makeChooser();
}

// A base with a chooser decides through it; otherwise the move is drawn at random or scored by the
// weights. The random draw needs at least one move, as it takes the remainder by choice.count.
std::int32_t SearchChooser::baseChoice(const engine::GameState& state,
                                       const engine::Game::Choice& choice, std::uint64_t key,
                                       const std::atomic<bool>* stop) {
    if (baseChooser_) return baseChooser_->choose(state, choice, key, stop);
    const engine::TMoveValues& base = kind_->base().values;
    if (base.Random)
        return static_cast<std::int32_t>(mixSeed(key, kBaseDraw) %
                                         static_cast<std::uint64_t>(choice.count));
    // The weights' choice as the turn step makes it, on the playouts' board.
    engine::GameState& scored = playout_.board().state();
    // Overwriting the playouts' board is fine here, because each playout starts by setting the
    // board up from its root again.
    copyPosition(state, scored);
    // Set after the copy, so that nothing copied can replace the base's weights.
    scored.MoveValues[state.PlayerNo] = base;
    return playout_.board().game().ScoredChoice(choice);
}

// Races are indexed by move, so choice.count must not exceed kMaxFigures.
std::int32_t SearchChooser::choose(const engine::GameState& state,
                                   const engine::Game::Choice& choice, std::uint64_t key,
                                   const std::atomic<bool>* stop) {
    const SearchSettings& s = kind_->settings();
    const std::int32_t base = baseChoice(state, choice, key, stop);
    const int p = state.PlayerNo;
    ++stats_.decisions;
    std::array<Running, engine::kMaxFigures> race{};
    // The base move is the yardstick and gets no race of its own; its n stays 0.
    race[base].alive = false;
    // The limit is a round number of the game, not a count from here, hence the addition of
    // MoveNo.
    const Playout::Horizon horizon{s.rounds, state.MoveNo + kPlayoutRoundLimit};
    engine::PerPlayer<double> values{};
    // With a single legal move nothing is left to race and the loop below is skipped.
    std::int32_t alive = choice.count - 1;
    for (std::int32_t k = 0; k < s.playouts && alive > 0; k += s.batch) {
        // A stop wants an answer now; the game it ends is not counted.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return base;
        // The last batch may be shorter: 20 playouts in batches of 16 run as 16 and then 4.
        const std::int32_t end = std::min(k + s.batch, s.playouts);
        for (std::int32_t j = k; j < end; ++j) {
            // The k-th playout of every move on the same dice.
            const std::uint64_t seed = mixSeed(key, static_cast<std::uint64_t>(j));
            // One base playout per seed serves all moves still alive, so three live rivals cost
            // four playouts per seed, not six.
            playout_.run(state, choice, base, kind_->base().values, !s.informed, baseChooser_.get(),
                         seed, horizon, kind_->leaf(), values, stop);
            // Taken out now, because the runs below write into the same values.
            const double b = values[p];
            ++stats_.playouts;
            for (std::int32_t m = 0; m < choice.count; ++m) {
                if (!race[m].alive) continue;
                playout_.run(state, choice, m, kind_->base().values, !s.informed,
                             baseChooser_.get(), seed, horizon, kind_->leaf(), values, stop);
                const double o = values[p];
                ++stats_.playouts;
                race[m].n += 1;
                race[m].sum += o - b;
                race[m].squares += (o - b) * (o - b);
                stats_.pairs += 1;
                stats_.b += b;
                stats_.o += o;
                stats_.bb += b * b;
                stats_.oo += o * o;
                stats_.bo += b * o;
            }
        }
        // Moves that fall behind the base move are dropped; the race ends early once
        // only one is left and it is ahead with significance.
        std::int32_t ahead = 0;
        alive = 0;
        for (std::int32_t m = 0; m < choice.count; ++m) {
            Running& r = race[m];
            if (!r.alive) continue;
            const double se = r.standardError();
            // With drop at 1, a mean of -0.3 and an error of 0.2 give -0.1 and the move goes; an
            // error of 0.4 gives 0.1 and it stays. A dropped move has a mean below zero, so the
            // final choice cannot pick it either.
            if (r.mean() + s.drop * se < 0) r.alive = false;
            alive += r.alive;
            ahead += r.alive && r.mean() - s.z * se > 0;
        }
        // Two or more live moves race on even if one is clearly ahead, as the better of them is
        // still to be found.
        if (alive == 1 && ahead == 1) break;
    }
    // Among moves that beat the base by z errors the highest mean wins, the lower index on a tie.
    // With z at 2.5, a mean of 0.3 passes with an error of 0.1 (0.05 left) but not with 0.15
    // (-0.075).
    std::int32_t chosen = base;
    double bestMean = 0;
    for (std::int32_t m = 0; m < choice.count; ++m) {
        const Running& r = race[m];
        // Guards mean() against dividing by zero for a move without samples.
        if (m == base || r.n < 2) continue;
        if (r.mean() - s.z * r.standardError() > 0 && r.mean() > bestMean)
            bestMean = r.mean(), chosen = m;
    }
    stats_.leftBase += chosen != base;
    return chosen;
}

namespace {

// What follows "search:" in a spec.
ParsedStrategy parseSearchStrategy(std::string_view rest) {
    SearchSettings s;
    // Kept whole for the error messages, since the loop eats `rest` setting by setting.
    const std::string spec = "search:" + std::string(rest);
    while (const std::optional<SpecSetting> setting = specSetting(rest)) {
        const std::string_view part = setting->part, name = setting->name, value = setting->value;
        bool ok = false;
        if (name == "playouts") {
            ok = readInteger(value, 1, 1 << 24, s.playouts);
        } else if (name == "batch") {
            // At least two, because a standard error needs two samples.
            ok = readInteger(value, 2, 1 << 16, s.batch);
        } else if (name == "rounds") {
            ok = readInteger(value, 0, 1 << 20, s.rounds);
        } else if (name == "z") {
            ok = readNumber(value, 0, 100, s.z);
        } else if (name == "drop") {
            ok = readNumber(value, 0, 100, s.drop);
        } else if (name == "others") {
            ok = value == "base" || value == "real";
            s.informed = value == "real";
            if (!ok)
                return {std::nullopt, "'" + spec + "': '" + std::string(part) +
                                          "': the other seats are played as the 'base' or by "
                                          "their 'real' strategies"};
        } else {
            return {std::nullopt, "'" + spec + "': no search option '" + std::string(name) +
                                      "'; allowed: playouts, batch, rounds, z, drop, others"};
        }
        if (!ok)
            return {std::nullopt, "'" + spec + "': '" + std::string(part) +
                                      "' is out of range or not a number; allowed: playouts "
                                      "1..16777216, batch 2..65536, rounds 0..1048576, z and "
                                      "drop 0..100"};
        // Moves on only after a valid setting; a setting given twice keeps its last value. What
        // remains after the loop is the base.
        rest = setting->rest;
    }
    // Checked before parseStrategy, which would otherwise be handed the nested search spec.
    if (rest.starts_with("search:"))
        return {std::nullopt, "'" + spec + "': a search cannot build on a search"};
    ParsedStrategy base = parseStrategy(rest);
    if (!base.strategy) return {std::nullopt, "'" + spec + "': its base: " + base.error};
    Strategy st;
    st.values = base.strategy->values;
    st.kind = std::make_shared<const SearchKind>(s, *base.strategy);
    return {st, {}};
}

std::string searchStrategyForm() {
    // The defaults shown in the help come from the struct itself, so changing them there changes
    // the text too.
    const SearchSettings d;
    return "  search:[OPTION=VALUE:]...BASE\n"
           "                       playouts improving the strategy BASE; it keeps BASE's\n"
           "                       move unless another is significantly better. Options:\n"
           "                       playouts=K most playouts per move (" +
           std::to_string(d.playouts) +
           ")\n"
           "                       rounds=R   rounds before a playout is cut and valued\n"
           "                                  (" +
           std::to_string(d.rounds) +
           "; 0: to the game's end)\n"
           "                       z=Z        standard errors by which a move must beat\n"
           "                                  BASE's (" +
           numberText(d.z) +
           ")\n"
           "                       drop=D, batch=B  when a move falling behind is dropped,\n"
           "                                  playouts between two looks\n"
           "                       others=real  the other seats play their real strategies\n"
           "                                  in the playouts (default others=base: as\n"
           "                                  BASE, knowing nothing of them)\n"
           "                       e.g. search:248,681,553,546,418,571\n"
           "                            search:playouts=2048:rounds=12:random\n";
}

// Registration is a side effect of initializing this constant, before any spec can be parsed from
// main.
const bool registered = registerStrategyKind({"search", parseSearchStrategy, searchStrategyForm});

}  // namespace

}  // namespace experiment
