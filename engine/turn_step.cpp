// The die and one turn step of Game.

#include <array>
#include <bit>
#include <cassert>
#include <type_traits>

#include "engine/game.h"

namespace engine {

namespace {

constexpr std::int32_t kSix = 6;
constexpr std::uint32_t kAddressMask = 0xFFFF;  // FldArea and FldNo of a tag word

constexpr std::uint32_t withOccupant(std::uint32_t tag, int player, int figure) noexcept {
    return (tag & kAddressMask) | static_cast<std::uint32_t>(player) << 16 |
           static_cast<std::uint32_t>(figure) << 24;
}

// Whether a move scoring `score` displaces the best one so far (scoring `best`, -1 before
// the first), which it then replaces: the turn step's rule for every way of scoring. A
// move must score more than none, and strictly more than the best, so among equal scores
// the lowest figure moves. Without a branch, which random scores would mispredict every
// other time.
constexpr bool displaces(std::int32_t score, std::int32_t& best) noexcept {
    const bool better = score > best;
    best = better ? score : best;
    return better;
}

// The track index of a figure standing on the track.
constexpr int trackIndex(TFigureRec r) noexcept {
    return kSectionLength * (r.FldArea - 1) + r.FldNo - 1;
}

}  // namespace

// The parts below are functions of their own for the reader and one function for the
// compiler: flattened, the step keeps the best move and its fields in registers instead
// of passing them through memory between the parts, which measured 10 to 15 % faster.
[[gnu::flatten]] void Game::TurnStep() {
    const int p = s_.PlayerNo;
    if (p == 0) return;  // the series has ended; nobody is to move
    assert(p >= 1 && p <= s_.PlayerCount);
    const int d = openStep(p);
    if (d == 0) return;
    const Move best = bestMove(p, d);
    if (best.figure == 0) {
        // After a six the same player throws again although it had no move.
        if (d != kSix) s_.PlayerNo = NextPlayer();
        return;
    }
    closeStep(d, carryOut(p, best));
}

std::int32_t Game::openStep(int p) {
    // Every draw of a step is made for p in this round: it ends where the turn passes.
    int d = rollDie<true>();
    if (s_.FigureCount - s_.FinishedCount[p] == s_.StartCount[p]) {
        // Nothing in play: up to three throws to get a six.
        for (int extra = 0; extra < 2 && d != kSix; ++extra) d = rollDie();
        if (d != kSix) {
            s_.PlayerNo = NextPlayer();
            return 0;
        }
    }
    // One branch on the three conditions rather than three, the first of which, a six,
    // is as random as the die.
    const bool bringsOut = (d == kSix) & (s_.StartCount[p] > 0) &
                           (tagPlayer(s_.TrackTags[kSectionLength * (p - 1)]) != p);
    if (bringsOut) {
        // Bringing a figure out is compulsory; with p's own figure on the entry field
        // the move away from it scores above every other move instead.
        closeStep(d, bringOut(p));
        return 0;
    }
    return d;
}

void Game::closeStep(int d, std::uint32_t victim) {
    if (tagPlayer(victim) != 0) sendHome(victim);
    if (d != kSix) s_.PlayerNo = NextPlayer();
}

Game::Choice Game::BeginChoice() {
    Choice choice;
    const int p = s_.PlayerNo;
    if (p == 0) return choice;
    assert(p >= 1 && p <= s_.PlayerCount);
    const int d = openStep(p);
    if (d == 0) return choice;
    bool clearsEntry = false;
    forEachMove(p, d, [&](Move move, auto clears) {
        choice.moves[choice.count++] = move;
        clearsEntry = clears;
    });
    if (choice.count == 0) {
        if (d != kSix) s_.PlayerNo = NextPlayer();
        return choice;
    }
    if (clearsEntry) {
        choice.moves[0] = choice.moves[choice.count - 1];
        choice.count = 1;
    }
    choice.die = d;
    return choice;
}

void Game::EndChoice(const Choice& choice, std::int32_t index) {
    assert(index >= 0 && index < choice.count);
    closeStep(choice.die, carryOut(s_.PlayerNo, choice.moves[index]));
}

std::uint32_t Game::bringOut(int p) {
    const int entry = kSectionLength * (p - 1);
    std::uint32_t& entryTag = s_.TrackTags[entry];
    int f = 1;
    while (s_.Figures[p][f].FldNo != 0) ++f;
    const std::uint32_t found = entryTag;
    entryTag = withOccupant(found, p, f);
    s_.Figures[p][f] = unpackTag(entryTag);
    if (s_.Shown) view_.fillTrackField(entry, p);
    s_.StartCount[p] -= 1;
    if (s_.Shown) view_.showStartCount(p, s_.StartCount[p]);
    return found;
}

// The figures in play are found first and then looked at one by one: a loop over the
// figures testing each would branch on where every one of them stands, which is as
// random as the dice. The figure blocking the entry field, if any, comes last; its
// score is known without drawing, and `visit` is told so at compile time.
template <class Visit>
void Game::forEachMove(int p, int d, Visit visit) {
    const auto& figures = s_.Figures[p];
    unsigned inPlay = 0;  // neither at the start (field 0) nor finished (255)
#pragma GCC unroll 4
    for (int f = 1; f <= kMaxFigures; ++f) {
        const auto fldNo = static_cast<std::uint8_t>(figures[f].FldNo - 1);
        inPlay |= unsigned{fldNo < kFinishedFldNo - 1} << (f - 1);
    }
    inPlay &= (1u << s_.FigureCount) - 1;
    // The entry field's tag names the figure on it (tags and records name each other).
    const std::uint32_t entryTag = s_.TrackTags[kSectionLength * (p - 1)];
    const bool entryBlocked = (tagPlayer(entryTag) == p) & (s_.StartCount[p] > 0);
    const int entryFigure = entryBlocked ? tagFigureNo(entryTag) : 0;
    inPlay &= ~(1u << entryFigure >> 1);  // figure 0, none, has no bit

    const int trackLength = s_.TrackLength;
    const int lastSection = p - 1 + (p == 1) * s_.PlayerCount;  // p turns home from there
    const int freeHomeFields = s_.FigureCount - s_.FinishedCount[p];
    const auto& row = s_.HomeTags[p];
    const auto tryFigure = [&](int f, auto clearsEntry) {
        const TFigureRec r = figures[f];
        const int pos = r.FldNo - 1 + d;
        // Into or within the home row: from the last section or the home row itself,
        // past field 15.
        const bool toHome =
            ((r.FldArea == lastSection) | (r.FldArea == 0)) & (pos >= kSectionLength);
        // Laid out apart: about one figure in ten turns into the home row.
        if (toHome) [[unlikely]] {
            const int last = pos - kSectionLength;
            if (last >= freeHomeFields) return;  // beyond the innermost free home field
            // Home-row figures are never jumped nor hit: none may stand on the fields from
            // the first one ahead up to the target. All four are looked at, masked, rather
            // than a loop as long as the figure's way, whose end would be mispredicted.
            const int first = r.FldNo > kSectionLength ? r.FldNo - kSectionLength : 0;
            bool blocked = false;
#pragma GCC unroll 4
            for (int k = 0; k < kHomeLength; ++k)
                blocked |= (k >= first) & (k <= last) & (tagPlayer(row[k]) != 0);
            if (blocked) return;
            visit(Move{f, {last, true}}, clearsEntry);
        } else {
            int t = trackIndex(r) + d;
            if (t >= trackLength) t -= trackLength;
            if (tagPlayer(s_.TrackTags[t]) == p) return;
            visit(Move{f, {t, false}}, clearsEntry);
        }
    };
    // Unrolled, each of the up to four figures has a branch of its own that ends the
    // search, so that the branch predictor tells "a second figure in play" from "a
    // third" instead of guessing the end of one loop: 2 to 6 % faster.
    unsigned left = inPlay;
#pragma GCC unroll 4
    for (int k = 0; k < kMaxFigures; ++k) {
        if (left == 0) break;
        tryFigure(std::countr_zero(left) + 1, std::false_type{});
        left &= left - 1;
    }
    if (entryFigure != 0) tryFigure(entryFigure, std::true_type{});
}

Game::Move Game::bestMove(int p, int d) {
    std::int32_t bestScore = -1;  // a move must score more than none
    int bestFigure = 0;
    Field bestTarget;
    const auto consider = [&](Move move, auto clearsEntry) {
        std::int32_t score = kEntryFieldScore;
        if constexpr (!clearsEntry) score = ordinaryScore(tagOf(p, move.target), move.target.index);
        // Figure and target apart, which the compiler keeps in registers.
        const bool better = displaces(score, bestScore);
        bestFigure = better ? move.figure : bestFigure;
        bestTarget = better ? move.target : bestTarget;
    };
    const TMoveValues& values = s_.MoveValues[p];
    if (values.Random || !WeightedTerms::scoresNeverNegative(values)) {
        // A random score is drawn even for the only possible move, for the draws after it.
        forEachMove(p, d, consider);
        return {bestFigure, bestTarget};
    }
    // A weighted score draws nothing, and here cannot fall below that of no move: the
    // only possible move needs no score.
    std::array<Move, kMaxFigures> moves;
    int count = 0;
    bool lastClearsEntry = false;
    forEachMove(p, d, [&](Move move, auto clearsEntry) {
        moves[count++] = move;
        lastClearsEntry = clearsEntry;
    });
    // Nor does a move clearing the entry field, which scores above every other one.
    if (count == 1 || lastClearsEntry) return moves[count - 1];
        // Unrolled for the same reason as the search.
#pragma GCC unroll 4
    for (int m = 0; m < kMaxFigures; ++m) {
        if (m == count) break;
        consider(moves[m], std::false_type{});
    }
    return {bestFigure, bestTarget};
}

std::int32_t Game::ScoredChoice(const Choice& choice) {
    std::int32_t bestScore = -1, best = -1;
    for (std::int32_t m = 0; m < choice.count; ++m) {
        const Move& move = choice.moves[m];
        if (displaces(EvaluateMove(move.figure, tagOf(s_.PlayerNo, move.target), move.target.index),
                      bestScore))
            best = m;
    }
    return best;
}

std::uint32_t Game::carryOut(int p, Move move) {
    TFigureRec& record = s_.Figures[p][move.figure];
    const Field source = record.FldNo <= kSectionLength
                             ? Field{trackIndex(record), false}
                             : Field{record.FldNo - kSectionLength - 1, true};
    std::uint32_t& targetTag = tagOf(p, move.target);
    const std::uint32_t found = targetTag;
    TFigureRec moved = unpackTag(withOccupant(found, p, move.figure));
    const int innermostFree = s_.FigureCount - s_.FinishedCount[p] - 1;  // member index
    if (move.target.home && move.target.index == innermostFree) {
        moved.FldNo = kFinishedFldNo;
        s_.FinishedCount[p] += 1;
    }
    targetTag = packTag(moved);
    if (s_.Shown) {
        fill(p, move.target, p);
        fill(p, source, 0);
    }
    tagOf(p, source) &= kAddressMask;
    record = moved;
    return found;
}

void Game::sendHome(std::uint32_t victim) {
    TFigureRec sentHome = unpackTag(victim);
    sentHome.FldNo = 0;  // it keeps the section where it was hit
    s_.Figures[sentHome.Player][sentHome.FigureNo] = sentHome;
    s_.StartCount[sentHome.Player] += 1;
    if (s_.Shown) view_.showStartCount(sentHome.Player, s_.StartCount[sentHome.Player]);
}

void Game::fill(int p, Field field, std::int32_t colourIndex) {
    if (field.home) {
        view_.fillHomeField(p, field.index, colourIndex);
    } else {
        view_.fillTrackField(field.index, colourIndex);
    }
}

}  // namespace engine
