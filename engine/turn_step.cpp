// The die and one turn step of Game.

#include <cassert>

#include "engine/game.h"

namespace engine {

namespace {

constexpr std::int32_t kSix = 6;
constexpr std::uint32_t kAddressMask = 0xFFFF;  // FldArea and FldNo of a tag word

constexpr std::uint32_t withOccupant(std::uint32_t tag, int player, int figure) noexcept {
    return (tag & kAddressMask) | static_cast<std::uint32_t>(player) << 16 |
           static_cast<std::uint32_t>(figure) << 24;
}

// A board field as the turn step names it: a track index, or a member of p's home row.
struct FieldRef {
    std::uint32_t* tag = nullptr;
    std::int32_t index = 0;
    bool home = false;
};

}  // namespace

std::int32_t Game::RollDice() {
    const auto d = static_cast<std::int32_t>(draw(kSix)) + 1;
    if (s_.Shown) view_.showDice(d);
    return d;
}

void Game::TurnStep() {
    const int p = s_.PlayerNo;
    if (p == 0) return;  // the series has ended; nobody is to move
    assert(p >= 1 && p <= s_.PlayerCount);
    const int n = s_.PlayerCount;
    const int figures = s_.FigureCount;
    const int trackLength = s_.TrackLength;

    int d = RollDice();
    if (figures - s_.FinishedCount[p] == s_.StartCount[p]) {
        // Nothing in play: up to three throws to get a six.
        for (int extra = 0; extra < 2 && d != kSix; ++extra) d = RollDice();
        if (d != kSix) {
            s_.PlayerNo = NextPlayer();
            return;
        }
    }

    std::uint32_t victim = 0;  // the old tag of the field the mover lands on
    bool broughtOut = false;
    if (d == kSix && s_.StartCount[p] > 0) {
        const int entry = kSectionLength * (p - 1);
        std::uint32_t& entryTag = s_.TrackTags[entry];
        if (tagPlayer(entryTag) != p) {
            int f = 1;
            while (s_.Figures[p][f].FldNo != 0) ++f;
            victim = entryTag;
            entryTag = withOccupant(entryTag, p, f);
            s_.Figures[p][f] = unpackTag(entryTag);
            if (s_.Shown) view_.fillTrackField(entry, p);
            s_.StartCount[p] -= 1;
            if (s_.Shown) view_.showStartCount(p, s_.StartCount[p]);
            broughtOut = true;
        }
    }

    if (!broughtOut) {
        const auto fill = [this, p](const FieldRef& field, std::int32_t colourIndex) {
            if (field.home) {
                view_.fillHomeField(p, field.index, colourIndex);
            } else {
                view_.fillTrackField(field.index, colourIndex);
            }
        };
        const int lastSection = p == 1 ? n : p - 1;
        const int innermostFree = figures - s_.FinishedCount[p];  // member index + 1
        std::int32_t bestScore = -1;
        int bestFigure = 0;
        FieldRef best, bestSource;
        std::uint32_t bestOldTag = 0;
        for (int f = 1; f <= figures; ++f) {
            const TFigureRec r = s_.Figures[p][f];
            if (r.FldNo == 0 || r.FldNo == kFinishedFldNo) continue;
            const int pos = r.FldNo - 1 + d;
            FieldRef target;
            if ((r.FldArea == lastSection || r.FldArea == 0) && pos >= kSectionLength) {
                if (pos >= innermostFree + kSectionLength) continue;  // beyond the free home fields
                auto& row = s_.HomeTags[p];
                const int last = pos - kSectionLength;
                bool blocked = false;
                for (int k = r.FldNo > kSectionLength ? r.FldNo - kSectionLength : 0; k <= last;
                     ++k)
                    blocked |= tagPlayer(row[k]) != 0;
                if (blocked) continue;  // home-row figures are never jumped nor hit
                target = {&row[last], last, true};
            } else {
                int t = kSectionLength * (r.FldArea - 1) + r.FldNo - 1 + d;
                if (t >= trackLength) t -= trackLength;
                if (tagPlayer(s_.TrackTags[t]) == p) continue;
                target = {&s_.TrackTags[t], t, false};
            }
            const std::int32_t score = EvaluateMove(f, *target.tag, target.index);
            if (score > bestScore) {
                bestScore = score;
                bestFigure = f;
                best = target;
                bestOldTag = *target.tag;
                if (r.FldNo <= kSectionLength) {
                    const int i = kSectionLength * (r.FldArea - 1) + r.FldNo - 1;
                    bestSource = {&s_.TrackTags[i], i, false};
                } else {
                    const int k = r.FldNo - kSectionLength - 1;
                    bestSource = {&s_.HomeTags[p][k], k, true};
                }
            }
        }
        if (bestFigure == 0) {
            if (d != kSix) s_.PlayerNo = NextPlayer();
            return;
        }

        TFigureRec moved = unpackTag(withOccupant(bestOldTag, p, bestFigure));
        if (best.home && best.index == innermostFree - 1) {
            moved.FldNo = kFinishedFldNo;
            s_.FinishedCount[p] += 1;
        }
        *best.tag = packTag(moved);
        if (s_.Shown) {
            fill(best, p);
            fill(bestSource, 0);
        }
        *bestSource.tag &= kAddressMask;
        s_.Figures[p][bestFigure] = moved;
        victim = bestOldTag;
    }

    if (const int hitPlayer = tagPlayer(victim); hitPlayer != 0) {
        TFigureRec sentHome = unpackTag(victim);
        sentHome.FldNo = 0;  // it keeps the section where it was hit
        s_.Figures[hitPlayer][sentHome.FigureNo] = sentHome;
        s_.StartCount[hitPlayer] += 1;
        if (s_.Shown) view_.showStartCount(hitPlayer, s_.StartCount[hitPlayer]);
    }

    if (d != kSix) s_.PlayerNo = NextPlayer();
}

}  // namespace engine
