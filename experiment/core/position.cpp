/*
 * Carries a game's board between three forms: the engine's state, a Position, and one line of
 * text. positionOf and positionText lead outwards from the engine; parsePosition and placePosition
 * lead back. Reading is the strict direction: the fields are checked in order because the early
 * ones bound the later ones, then the board as a whole, and last the moves, which are worked out
 * again from the board and the throw. In a Position seats count from 1, but a seat's places are
 * indexed from 0, so figure f stands at f - 1.
 */
#include "experiment/core/position.h"

#include <algorithm>

#include "engine/position.h"
#include "experiment/core/number_text.h"

namespace experiment {

namespace {

using Area = FigurePlace::Area;

constexpr std::string_view kTag = "pos";

// The parts of `text` between the separators, empty ones included, as many as there is
// room for; `count` says how many there are (more than the room when they did not fit).
// Without allocation: an external player's every decision is read this way.
template <std::size_t N>
struct Parts {
    // These are views into the text that was split, so that text must outlive them.
    std::array<std::string_view, N> part{};
    std::size_t count = 0;
    std::size_t size() const noexcept { return count; }
    // The index is not checked. Since count can exceed N, callers compare size() with the number
    // they expect before reading past the first part.
    std::string_view operator[](std::size_t i) const noexcept { return part[i]; }
};

// An empty text gives one empty part, so part 0 exists whatever the input. Parts beyond N are
// counted but not stored, which lets a refusal give the true number.
template <std::size_t N>
Parts<N> split(std::string_view text, char separator) {
    Parts<N> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        if (parts.count < N) parts.part[parts.count] = text.substr(0, at);
        ++parts.count;
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A whole number in [low, high]; nothing otherwise.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t low,
                                        std::int64_t high) {
    // Read at 64 bits and then bounded, so the callers' casts to 32 bits cannot cut a large number
    // down to one that looks valid.
    const std::optional<std::int64_t> v = numberOf<std::int64_t>(text);
    if (!v || *v < low || *v > high) return std::nullopt;
    return v;
}

std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;  // a refusal stays one readable line
    std::string shown(text.substr(0, kShown));
    // Control characters and bytes outside ASCII become '?', so foreign input cannot break the
    // line or garble a terminal.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return "'" + shown + (text.size() > kShown ? "...'" : "'");
}

// A place as the text writes it: s, f, hK, or a track index.
std::optional<FigurePlace> placeOf(std::string_view text, std::int32_t figures,
                                   std::int32_t trackLength) {
    if (text == "s") return FigurePlace{Area::Start, 0};
    if (text == "f") return FigurePlace{Area::Finished, 0};
    if (!text.empty() && text.front() == 'h') {
        // Home fields count from 1 at the entrance to `figures` at the innermost, while track
        // fields count from 0.
        const auto k = wholeNumber(text.substr(1), 1, figures);
        if (!k) return std::nullopt;
        return FigurePlace{Area::Home, static_cast<std::int32_t>(*k)};
    }
    const auto t = wholeNumber(text, 0, trackLength - 1);
    if (!t) return std::nullopt;
    return FigurePlace{Area::Track, static_cast<std::int32_t>(*t)};
}

void appendPlace(std::string& out, FigurePlace place) {
    switch (place.area) {
        case Area::Start:
            out += 's';
            break;
        case Area::Finished:
            out += 'f';
            break;
        case Area::Home:
            out += 'h' + std::to_string(place.field);
            break;
        case Area::Track:
            out += std::to_string(place.field);
            break;
    }
}

std::int32_t finishedOf(const Position& p, std::int32_t seat) {
    std::int32_t n = 0;
    for (std::int32_t f = 0; f < p.figures; ++f) n += p.places[seat][f].area == Area::Finished;
    return n;
}

// Where figure `figure` of the mover goes with the throw, by the rules' way round the
// track and into the home row; nothing when the throw takes it past the innermost free
// home field. (Whether another figure blocks the way is the referee's to know.)
std::optional<FigurePlace> reachedBy(const Position& p, std::int32_t figure) {
    const std::int32_t seat = p.mover;
    const std::int32_t trackLength = engine::kSectionLength * p.players;
    const FigurePlace from = p.places[seat][figure - 1];
    // A figure at the start or already finished has no move by this reckoning, so a text that
    // lists one for it is refused.
    if (from.area != Area::Track && from.area != Area::Home) return std::nullopt;
    const std::int32_t reached = progressOf(p, seat, from) + p.thrown;
    // Turns progress back into a track field, the inverse of progressOf. With 4 players and
    // sections of 15, seat 2 at progress 60 is on (15 + 60 - 1) % 60 = field 14, its last before
    // the home row.
    if (reached <= trackLength)
        return FigurePlace{Area::Track,
                           (engine::kSectionLength * (seat - 1) + reached - 1) % trackLength};
    const std::int32_t home = reached - trackLength;
    // With 4 figures of which 1 has finished, the innermost free field is 3: a move may end on
    // home field 3, but 4 is too far.
    if (home > p.figures - finishedOf(p, seat)) return std::nullopt;
    return FigurePlace{Area::Home, home};
}

// Why the board of `p` (its places read) is not one of the game; "" when it is.
std::string boardError(const Position& p) {
    // seat * 8 + figure on each field of the track (15N of them)
    std::array<std::int32_t, engine::kMaxTrack> trackOwner;
    // Only the fields in play are cleared. That is enough because placeOf has already kept every
    // track field below this length.
    std::fill_n(trackOwner.begin(), engine::kSectionLength * p.players, 0);
    for (std::int32_t seat = 1; seat <= p.players; ++seat) {
        // Finished figures take up the inner end of the row. With 4 figures and 1 finished this is
        // 3, so an unfinished figure can stand only on home fields 1 and 2.
        const std::int32_t innermostFree = p.figures - finishedOf(p, seat);
        // Declared inside the loop because each seat has its own home row, so figures of different
        // seats never clash there. The extra element is for fields counted from 1.
        std::array<std::int32_t, engine::kMaxFigures + 1> homeOwner{};
        for (std::int32_t f = 1; f <= p.figures; ++f) {
            const FigurePlace at = p.places[seat][f - 1];
            const std::string who =
                "figure " + std::to_string(f) + " of seat " + std::to_string(seat);
            if (at.area == Area::Track) {
                std::int32_t& owner = trackOwner[at.field];
                if (owner != 0)
                    return who + " stands on track field " + std::to_string(at.field) +
                           " with figure " + std::to_string(owner % 8) + " of seat " +
                           std::to_string(owner / 8);
                // Figure numbers stay below 8 and seats start at 1, so the code can be taken apart
                // again and is never 0, the mark of an empty field: figure 3 of seat 2 is 19, and
                // 19 / 8 = 2, 19 % 8 = 3.
                owner = seat * 8 + f;
            } else if (at.area == Area::Home) {
                if (homeOwner[at.field] != 0)
                    return who + " stands on home field " + std::to_string(at.field) +
                           " with figure " + std::to_string(homeOwner[at.field]);
                homeOwner[at.field] = f;
                // Finished figures fill the row from the innermost field outwards, and a
                // figure reaching the innermost free one finishes there.
                if (at.field >= innermostFree)
                    return who + " stands on home field " + std::to_string(at.field) +
                           ", where it would have finished (" +
                           std::to_string(p.figures - innermostFree) + " finished)";
            }
        }
    }
    // Mover 0 means nobody is to move, and there is no seat 0 whose figures could be counted.
    if (p.mover != 0 && finishedOf(p, p.mover) == p.figures)
        return "seat " + std::to_string(p.mover) + " is to move but has finished";
    return "";
}

}  // namespace

// The engine keeps one field number per figure: 0 is the start, a special value means finished, 1
// up to the section length is a track field within a section, and anything above is the home row.
// The finished value is tested before the ranges so that it is not taken for a field.
Position positionOf(const engine::GameState& state, const engine::Game::Choice& choice) {
    Position p;
    p.players = state.PlayerCount;
    p.figures = state.FigureCount;
    p.round = state.MoveNo;
    p.mover = state.PlayerNo;
    for (std::int32_t seat = 1; seat <= p.players; ++seat) {
        for (std::int32_t f = 1; f <= p.figures; ++f) {
            const engine::TFigureRec r = state.Figures[seat][f];
            FigurePlace& at = p.places[seat][f - 1];
            if (r.FldNo == 0) {
                at = {Area::Start, 0};
            } else if (r.FldNo == engine::kFinishedFldNo) {
                at = {Area::Finished, 0};
            } else if (r.FldNo <= engine::kSectionLength) {
                // Section and field both count from 1 in the engine. With sections of 15, field 1
                // of section 2 becomes 15 * 1 + 1 - 1 = 15.
                at = {Area::Track, engine::kSectionLength * (r.FldArea - 1) + r.FldNo - 1};
            } else {
                at = {Area::Home, r.FldNo - engine::kSectionLength};
            }
        }
    }
    // Without a choice the throw and the moves keep the values a new Position has.
    if (choice.count > 0) {
        p.thrown = choice.die;
        p.moveCount = choice.count;
        for (std::int32_t m = 0; m < choice.count; ++m) {
            const engine::Game::Move& move = choice.moves[m];
            p.moves[m].figure = move.figure;
            // The engine's home index counts from 0, the home fields here from 1.
            p.moves[m].target = move.target.home ? FigurePlace{Area::Home, move.target.index + 1}
                                                 : FigurePlace{Area::Track, move.target.index};
        }
    }
    return p;
}

// Puts every place on one scale that grows along a seat's way. With 4 players, 4 figures and
// sections of 15, the start is 0, the track 1..60, the home row 61..64 and finished 65. reachedBy
// adds the throw on this scale.
std::int32_t progressOf(const Position& p, std::int32_t seat, FigurePlace place) noexcept {
    const std::int32_t trackLength = engine::kSectionLength * p.players;
    switch (place.area) {
        case Area::Start:
            return 0;
        case Area::Finished:
            return trackLength + p.figures + 1;
        case Area::Home:
            return trackLength + place.field;
        case Area::Track:
            break;
    }
    std::int32_t d = place.field - engine::kSectionLength * (seat - 1);
    // A field before the seat's own first one is reached only after going round. For seat 2 of 4,
    // field 15 gives 0 and so progress 1, while field 14 gives -1, wraps to 59 and is progress 60.
    if (d < 0) d += trackLength;
    return d + 1;
}

std::string positionText(const Position& p) {
    std::string out = std::string(kTag) + std::to_string(kPositionTextVersion) + ';' +
                      std::to_string(p.players) + ';' + std::to_string(p.figures) + ';' +
                      std::to_string(p.round) + ';' + std::to_string(p.mover) + ';' +
                      std::to_string(p.thrown) + ';';
    for (std::int32_t seat = 1; seat <= p.players; ++seat) {
        if (seat > 1) out += '/';
        for (std::int32_t f = 0; f < p.figures; ++f) {
            if (f > 0) out += ',';
            appendPlace(out, p.places[seat][f]);
        }
    }
    // Written even when there are no moves, since the reader insists on eight fields and takes an
    // empty last one as no moves.
    out += ';';
    for (std::int32_t m = 0; m < p.moveCount; ++m) {
        if (m > 0) out += ',';
        out += std::to_string(p.moves[m].figure) + ':';
        appendPlace(out, p.moves[m].target);
    }
    return out;
}

ParsedPosition parsePosition(std::string_view text) {
    const auto refuse = [](std::string why) {
        return ParsedPosition{std::nullopt, "position text: " + std::move(why)};
    };
    if (!text.starts_with(kTag))
        return refuse(quoted(text) + " does not begin with pos" +
                      std::to_string(kPositionTextVersion));
    const auto fields = split<9>(text, ';');
    // The version is checked before the number of fields, so a text of another version with a
    // different layout is refused for its version and not for its shape.
    if (fields[0] != std::string(kTag) + std::to_string(kPositionTextVersion))
        return refuse("version " + quoted(fields[0].substr(kTag.size())) +
                      " is not known; this program reads version " +
                      std::to_string(kPositionTextVersion));
    if (fields.size() != 8)
        return refuse("has " + std::to_string(fields.size()) +
                      " fields separated by ';', not 8 (pos1;N;F;ROUND;MOVER;THROW;FIGURES;MOVES)");

    Position p;
    const auto players = wholeNumber(fields[1], 2, engine::kMaxPlayers);
    if (!players) return refuse("players " + quoted(fields[1]) + " is not 2..32");
    p.players = static_cast<std::int32_t>(*players);
    const auto figures = wholeNumber(fields[2], 1, engine::kMaxFigures);
    if (!figures) return refuse("figures " + quoted(fields[2]) + " is not 1..4");
    p.figures = static_cast<std::int32_t>(*figures);
    const auto round = wholeNumber(fields[3], 0, std::int64_t{1} << 62);
    if (!round) return refuse("round " + quoted(fields[3]) + " is not a round number");
    p.round = *round;
    const auto mover = wholeNumber(fields[4], 0, p.players);
    if (!mover)
        return refuse("mover " + quoted(fields[4]) + " is not 0..N (" + std::to_string(p.players) +
                      ")");
    p.mover = static_cast<std::int32_t>(*mover);
    const auto thrown = wholeNumber(fields[5], 0, 6);
    if (!thrown) return refuse("throw " + quoted(fields[5]) + " is not 0..6");
    p.thrown = static_cast<std::int32_t>(*thrown);
    // This also covers the moves: they need a throw, and a throw needs a mover, so reachedBy below
    // never works with seat 0.
    if (p.mover == 0 && p.thrown != 0) return refuse("a throw but nobody to move");

    const std::int32_t trackLength = engine::kSectionLength * p.players;
    const auto seats = split<engine::kMaxPlayers + 1>(fields[6], '/');
    if (seats.size() != static_cast<std::size_t>(p.players))
        return refuse(std::to_string(seats.size()) + " seats of figures for " +
                      std::to_string(p.players) + " players");
    for (std::int32_t seat = 1; seat <= p.players; ++seat) {
        const auto places = split<engine::kMaxFigures + 1>(seats[seat - 1], ',');
        if (places.size() != static_cast<std::size_t>(p.figures))
            return refuse("seat " + std::to_string(seat) + " has " + std::to_string(places.size()) +
                          " figures, not " + std::to_string(p.figures));
        for (std::int32_t f = 1; f <= p.figures; ++f) {
            const auto place = placeOf(places[f - 1], p.figures, trackLength);
            if (!place)
                return refuse("figure " + std::to_string(f) + " of seat " + std::to_string(seat) +
                              ": " + quoted(places[f - 1]) + " is not s, f, h1..h" +
                              std::to_string(p.figures) + " or a track field 0.." +
                              std::to_string(trackLength - 1));
            p.places[seat][f - 1] = *place;
        }
    }
    // The board must hold before the moves are read, because their targets are computed from the
    // places and from the number of finished figures.
    if (std::string why = boardError(p); !why.empty()) return refuse(why);

    // Tested here because splitting an empty text would give one empty move, not none.
    if (!fields[7].empty()) {
        const auto moves = split<engine::kMaxFigures + 1>(fields[7], ',');
        if (p.thrown == 0) return refuse("moves but no throw");
        if (moves.size() > static_cast<std::size_t>(p.figures))
            return refuse(std::to_string(moves.size()) + " moves for " + std::to_string(p.figures) +
                          " figures");
        for (std::size_t m = 0; m < moves.size(); ++m) {
            const std::string_view text = moves[m];
            const std::size_t colon = text.find(':');
            const auto figure = wholeNumber(text.substr(0, colon), 1, p.figures);
            // Without the test for a missing colon, npos + 1 would wrap to 0 and "3" would be read
            // as figure 3 going to field 3.
            const auto target = colon == std::string_view::npos
                                    ? std::nullopt
                                    : placeOf(text.substr(colon + 1), p.figures, trackLength);
            if (!figure || !target || target->area == Area::Start || target->area == Area::Finished)
                return refuse("move " + quoted(text) + " is not FIGURE:TARGET");
            const std::int32_t f = static_cast<std::int32_t>(*figure);
            // Strictly rising numbers also rule out two moves for one figure, such as "2:17,2:17".
            if (p.moveCount > 0 && f <= p.moves[p.moveCount - 1].figure)
                return refuse("moves are not in the order of their figures");
            const auto reached = reachedBy(p, f);
            // The throw leaves a figure just one possible target, so the text must name exactly
            // that one.
            if (!reached || *reached != *target)
                return refuse("move " + quoted(text) + " is not where a throw of " +
                              std::to_string(p.thrown) + " takes figure " + std::to_string(f));
            if (target->area == Area::Track) {
                // Only the mover's own figures are compared; a track field held by another seat is
                // accepted as a target.
                for (std::int32_t g = 0; g < p.figures; ++g)
                    if (p.places[p.mover][g] == *target)
                        return refuse("move " + quoted(text) + " lands on the mover's own figure " +
                                      std::to_string(g + 1));
            }
            p.moves[p.moveCount++] = {f, *target};
        }
    }
    return {p, {}};
}

// The way back from positionOf, for the board, the round and the mover; the throw and the moves
// are not carried over.
std::string placePosition(const Position& p, engine::GameState& state) {
    state.PlayerCount = p.players;
    state.FigureCount = p.figures;
    state.PlayerNo = p.mover;
    state.MoveNo = p.round;
    for (std::int32_t seat = 1; seat <= p.players; ++seat) {
        const auto player = static_cast<std::uint8_t>(seat);
        for (std::int32_t f = 1; f <= p.figures; ++f) {
            const FigurePlace at = p.places[seat][f - 1];
            engine::TFigureRec& r = state.Figures[seat][f];
            // Both field values start at zero, which is already the start area, so that case below
            // has nothing to add.
            r = {0, 0, player, static_cast<std::uint8_t>(f)};
            switch (at.area) {
                case Area::Start:
                    break;
                case Area::Finished:
                    r.FldNo = engine::kFinishedFldNo;
                    break;
                case Area::Home:
                    r.FldNo = static_cast<std::uint8_t>(engine::kSectionLength + at.field);
                    break;
                case Area::Track:
                    // Undoes the sum in positionOf: with sections of 15, track field 17 is section
                    // 17 / 15 + 1 = 2, field 17 % 15 + 1 = 3.
                    r.FldArea = static_cast<std::uint8_t>(at.field / engine::kSectionLength + 1);
                    r.FldNo = static_cast<std::uint8_t>(at.field % engine::kSectionLength + 1);
                    break;
            }
        }
    }
    // Comes last, when every figure's record is filled in; the engine's answer is handed on
    // unchanged.
    return engine::placeFigures(state);
}

}  // namespace experiment
