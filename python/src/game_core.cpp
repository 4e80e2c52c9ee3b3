/*
 * Steps one engine game from stop to stop for a caller who makes the choices. Everything turns on
 * pending_: with a count of 2 or more a figure is to be chosen, with 0 a throw is due unless the
 * game is over or cut. apply() takes one action, a face or a figure, and hands on to advance(),
 * which plays forced moves and passing turns until the next stop. With explicit chance the named
 * faces collect in throws_, and a step that runs out of them is begun again once another is named.
 * Text and observations are read from state_ and pending_ as they stand.
 */
#include "game_core.h"

#include <algorithm>

#include "experiment/core/decision_key.h"
#include "experiment/core/position.h"

namespace tessarix_python {

namespace {

void checkPlayers(int players) {
    if (players < 2 || players > engine::kMaxPlayers)
        throw Refusal("players must be 2..32, not " + std::to_string(players));
}

}  // namespace

// The engine wants numbers from 0, so a named 6 is handed over as 5. A throw of the die is told
// from other draws by n alone; the rest go to the keyed dice.
std::uint32_t NamedThrows::below(std::uint32_t n) {
    if (n != kFaces) return others_.below(n);
    if (next == faces.size()) throw Wanted{};
    return static_cast<std::uint32_t>(faces[next++] - 1);
}

GameCore::GameCore(const GameOptions& options) : options_(options) {
    checkPlayers(options.players);
    if (options.maxRounds < 0)
        throw Refusal("max_rounds must be 1 or more (or None), not " +
                      std::to_string(options.maxRounds));
    state_.Shown = false;
    view_.display = false;
    view_.placement = options.placement;
    view_.games = 1;  // a series of one game: its end leaves PlayerNo 0
    game_.BuildBoard(options.players, engine::kMaxFigures);
    keyed_.start(options.seed);
    game_.NewSeries();
    advance();
}

// keyed_, throws_ and game_ are bound to their neighbours in the same object, so the header's
// initializers build them anew and only values are carried over; a memberwise copy would tie the
// new game to the source's state. options_ has to be set first, as chance() reads it while game_
// is built. throws_.next needs no copy, for advance() rewinds it before each step.
GameCore::GameCore(const GameCore& other) : options_(other.options_) {
    state_ = other.state_;
    view_ = other.view_;
    keyed_.continueFrom(other.keyed_);
    throws_.faces = other.throws_.faces;
    pending_ = other.pending_;
    over_ = other.over_;
    cut_ = other.cut_;
    decisions_ = other.decisions_;
}

engine::RandomSource& GameCore::chance() noexcept {
    if (options_.autoChance) return keyed_;
    return throws_;
}

std::unique_ptr<GameCore> GameCore::fromText(std::string_view text, GameOptions options) {
    using Area = experiment::FigurePlace::Area;
    const experiment::ParsedPosition parsed = experiment::parsePosition(text);
    if (!parsed.position) throw Refusal(parsed.error);
    const experiment::Position& p = *parsed.position;
    if (p.figures != engine::kMaxFigures)
        throw Refusal("the game is played with 4 figures a player, the text has " +
                      std::to_string(p.figures));
    if (p.mover == 0) throw Refusal("the text has nobody to move: the game is over");
    // What the throw led to when it gave no move (another throw, or the turn passing)
    // depends on the throws before it, which the text does not hold.
    if (p.thrown != 0 && p.moveCount == 0)
        throw Refusal("the text has a throw but no legal move: nothing is to be decided");
    // The finished seats share the first places further down: two of them get 1 + (2 - 1) / 2 =
    // 1.5 each, the mean of places 1 and 2, and three get 2.0.
    std::vector<int> finished;
    for (int seat = 1; seat <= p.players; ++seat) {
        const auto& places = p.places[seat];
        if (std::all_of(places.begin(), places.begin() + p.figures,
                        [](const auto& at) { return at.area == Area::Finished; }))
            finished.push_back(seat);
    }
    if (!finished.empty() && !options.placement)
        throw Refusal("seat " + std::to_string(finished.front()) +
                      " has finished, which ends a game of win-only scoring");
    if (p.players - static_cast<int>(finished.size()) < 2)
        throw Refusal("fewer than two seats are still playing: the game is over");
    options.players = p.players;
    auto game = std::make_unique<GameCore>(options);
    // A fresh game stands at its first throw or, with the keyed dice, at its first
    // decision: start again from the text's board.
    game->pending_ = {};
    game->throws_.faces.clear();
    if (const std::string refusal = experiment::placePosition(p, game->state_); !refusal.empty())
        throw Refusal(refusal);
    // The text does not say in which order finished seats came home: they are taken as
    // having come home together, sharing the first places as the engine shares a round's.
    for (const int seat : finished)
        game->state_.Result[seat] = 1.0 + (static_cast<double>(finished.size()) - 1.0) / 2.0;
    if (p.thrown == 0) {
        game->advance();
        return game;
    }
    // The text's throw has already been made, so the choice is rebuilt from the listed moves;
    // BeginChoice() would ask for a new throw.
    engine::Game::Choice& choice = game->pending_;
    choice.die = p.thrown;
    choice.count = p.moveCount;
    for (int m = 0; m < p.moveCount; ++m) {
        const experiment::PositionMove& move = p.moves[m];
        const bool home = move.target.area == Area::Home;
        // Home fields count from 1 in the text and from 0 in the engine, so home field 1 becomes
        // 0; other fields pass unchanged.
        choice.moves[m] = {move.figure, {home ? move.target.field - 1 : move.target.field, home}};
    }
    if (choice.count == 1) game->apply(choice.moves[0].figure - 1);
    return game;
}

void GameCore::advance() {
    for (;;) {
        // Tested before the round limit, so a game that ends in its last allowed round counts as
        // over and not as cut.
        if (state_.PlayerNo == 0) {
            over_ = true;
            return;
        }
        // With maxRounds 10, round 10 is played out and the cut comes when round 11 would open.
        if (options_.maxRounds > 0 && state_.MoveNo > options_.maxRounds) {
            cut_ = true;
            return;
        }
        // Every turn step opens with a throw: without one named, it is due.
        if (!options_.autoChance && throws_.faces.empty()) {
            pending_.count = 0;
            return;
        }
        // The step starts over with every face named so far. If a 3 asked for another throw and 6
        // is named next, faces is {3, 6} and the engine is given 2, then 5.
        throws_.next = 0;
        try {
            pending_ = game_.BeginChoice();
        } catch (const NamedThrows::Wanted&) {
            pending_.count = 0;
            return;  // a throw is due
        }
        throws_.faces.clear();
        if (pending_.count >= 2) return;
        // A forced move is no decision.
        if (pending_.count == 1) game_.EndChoice(pending_, 0);
        pending_.count = 0;
    }
}

int GameCore::currentPlayer() const noexcept {
    if (terminal()) return kTerminalPlayer;
    if (pending_.count == 0) return kChancePlayer;
    return state_.PlayerNo - 1;
}

int GameCore::mover() const noexcept { return terminal() ? -1 : state_.PlayerNo - 1; }

std::vector<int> GameCore::legalActions() const {
    std::vector<int> actions;
    if (terminal()) return actions;
    if (pending_.count == 0) {
        for (int face = 1; face <= kFaces; ++face) actions.push_back(face);
        return actions;
    }
    for (int m = 0; m < pending_.count; ++m) actions.push_back(pending_.moves[m].figure - 1);
    return actions;  // the engine offers moves by figure number
}

std::array<bool, kActions> GameCore::mask() const noexcept {
    std::array<bool, kActions> m{};
    for (int i = 0; i < pending_.count; ++i) m[pending_.moves[i].figure - 1] = true;
    return m;
}

void GameCore::apply(int action) {
    if (terminal()) throw Refusal("the game is over: no action is legal");
    if (pending_.count == 0) {
        if (action < 1 || action > kFaces)
            throw Refusal("a throw of the die is due: the action is a face 1..6, not " +
                          std::to_string(action));
        throws_.faces.push_back(action);
        advance();
        return;
    }
    for (int m = 0; m < pending_.count; ++m) {
        // The move is found by its figure, as m is not the action: with moves for figures 2 and 4,
        // action 3 is m = 1.
        if (pending_.moves[m].figure - 1 != action) continue;
        game_.EndChoice(pending_, m);
        pending_.count = 0;
        // Only choices made through apply() are counted; moves forced in advance() leave the
        // number alone. strategyAction() derives its key from it.
        ++decisions_;
        advance();
        return;
    }
    std::string legal;
    for (const int a : legalActions()) legal += (legal.empty() ? "" : ", ") + std::to_string(a);
    throw Refusal("action " + std::to_string(action) + " is not legal here; legal: " + legal);
}

std::vector<double> GameCore::returns() const {
    std::vector<double> r(static_cast<std::size_t>(players()), 0.0);
    if (!over_) return r;
    for (int p = 1; p <= players(); ++p) r[p - 1] = state_.Result[p];
    return r;
}

std::string GameCore::text() const {
    return experiment::positionText(experiment::positionOf(state_, pending_));
}

int GameCore::checkedPlayer(int player) const {
    if (player < 0 || player >= players())
        throw Refusal("player must be 0.." + std::to_string(players() - 1) + ", not " +
                      std::to_string(player));
    return player + 1;
}

void GameCore::features(int player, float* out) const {
    writeFeatures(state_, checkedPlayer(player), out);
}

int GameCore::boardSize() const noexcept { return boardEncodingSize(players()); }

void GameCore::board(int player, float* out) const {
    writeBoardEncoding(state_, pending_, checkedPlayer(player), out);
}

void GameCore::afterstates(float* out) const { writeAfterstates(state_, pending_, out); }

int GameCore::strategyAction(const experiment::Strategy& strategy,
                             experiment::MoveChooser* chooser) {
    if (pending_.count == 0) throw Refusal("no player is to decide here");
    int index = 0;
    if (chooser != nullptr) {
        // The key depends on the seed and the decision number alone, so asking twice at one
        // decision hands the chooser the same key.
        index = chooser->choose(state_, pending_,
                                experiment::decisionKey(options_.seed, decisions_), nullptr);
    } else {
        const int p = state_.PlayerNo;
        // The strategy's weights take the place of the mover's own for the scoring only; without
        // putting the old ones back, asking for advice would change the game.
        const engine::TMoveValues kept = state_.MoveValues[p];
        state_.MoveValues[p] = strategy.values;
        index = game_.ScoredChoice(pending_);
        state_.MoveValues[p] = kept;
    }
    // A negative index falls back to the first move.
    return pending_.moves[std::max(index, 0)].figure - 1;
}

}  // namespace tessarix_python
