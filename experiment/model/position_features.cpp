#include "experiment/model/position_features.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <functional>

namespace experiment {

namespace {

using engine::kMaxFigures;
using engine::kSectionLength;

constexpr int kDieFaces = 6;

bool onRing(int x, int trackLength) noexcept { return x >= 1 && x <= trackLength; }

bool finishedAll(const NetPosition& pos, int q) noexcept {
    for (const std::int16_t x : pos.progress[q])
        if (x != kFinishedProgress) return false;
    return true;
}

// A figure's way done, 0 at the start, 1 once finished; the home fields just below 1.
float share(int x, int trackLength) noexcept {
    if (x == kFinishedProgress) return 1.0f;
    return static_cast<float>(x) / static_cast<float>(trackLength + kMaxFigures + 1);
}

float pips(const NetPosition& pos, int q) noexcept {
    float sum = 0;
    for (const std::int16_t x : pos.progress[q]) sum += share(x, pos.trackLength);
    return sum / kMaxFigures;
}

int startCount(const NetPosition& pos, int q) noexcept {
    return static_cast<int>(std::count(pos.progress[q].begin(), pos.progress[q].end(), 0));
}

// The die faces (bit d - 1 for a throw d) with which a figure of `hunter` can land on
// ring field `target`: from d fields behind it on the ring, unless that throw turns it
// into its home row first; and a six from the start when `target` is the hunter's entry
// field and a figure of it waits there. Its own figures in the way are not looked at.
unsigned facesHitting(const NetPosition& pos, int hunter, int target) noexcept {
    const int length = pos.trackLength;
    unsigned faces = 0;
    bool waiting = false;
    for (const std::int16_t y : pos.progress[hunter]) {
        waiting |= y == 0;
        if (!onRing(y, length)) continue;
        int d = target - ringIndex(hunter, y, length);
        if (d < 0) d += length;
        if (d >= 1 && d <= kDieFaces && y + d <= length) faces |= 1u << (d - 1);
    }
    if (waiting && target == kSectionLength * (hunter - 1)) faces |= 1u << (kDieFaces - 1);
    return faces;
}

// The next player after p in turn order who is still in the game (p itself if none).
int nextInGame(const NetPosition& pos, int p) noexcept {
    for (int k = 1; k < pos.players; ++k) {
        const int q = (p - 1 + k) % pos.players + 1;
        if (!finishedAll(pos, q)) return q;
    }
    return p;
}

float faceShare(unsigned faces) noexcept {
    return static_cast<float>(std::popcount(faces)) / kDieFaces;
}

}  // namespace

NetPosition netPosition(const engine::GameState& state) {
    assert(state.FigureCount == kMaxFigures);
    NetPosition pos;
    pos.players = state.PlayerCount;
    pos.trackLength = kSectionLength * state.PlayerCount;
    for (int q = 1; q <= pos.players; ++q) {
        for (int f = 1; f <= kMaxFigures; ++f) {
            const engine::TFigureRec r = state.Figures[q][f];
            std::int16_t x = 0;
            if (r.FldNo == engine::kFinishedFldNo) {
                x = kFinishedProgress;
            } else if (r.FldNo == 0) {
                x = 0;
            } else if (r.FldArea == 0) {
                x = static_cast<std::int16_t>(pos.trackLength + r.FldNo - kSectionLength);
            } else {
                x = static_cast<std::int16_t>(
                    engine::trackProgress(r.FldArea, q, r.FldNo, pos.players));
            }
            pos.progress[q][f - 1] = x;
        }
    }
    return pos;
}

NetPosition afterMove(const NetPosition& before, int p, int f, int to, bool again) {
    NetPosition pos = before;
    pos.again = again;
    const int length = pos.trackLength;
    auto& mine = pos.progress[p];
    if (onRing(to, length)) {
        const int target = ringIndex(p, to, length);
        for (int q = 1; q <= pos.players; ++q) {
            if (q == p) continue;
            for (std::int16_t& y : pos.progress[q])
                if (onRing(y, length) && ringIndex(q, y, length) == target) y = 0;
        }
    } else {
        const int finished =
            static_cast<int>(std::count(mine.begin(), mine.end(), kFinishedProgress));
        // Home field k is reached at L + k; the innermost free one is field 4 - finished.
        if (to - length == kMaxFigures - finished) to = kFinishedProgress;
    }
    mine[f - 1] = static_cast<std::int16_t>(to);
    return pos;
}

void positionFeatures(const NetPosition& pos, int p, Features& out) noexcept {
    const int n = pos.players;
    const int length = pos.trackLength;
    out.fill(0.0f);

    std::array<std::int16_t, kMaxFigures> mine = pos.progress[p];
    std::sort(mine.begin(), mine.end(), std::greater<>());
    const int finished = static_cast<int>(std::count(mine.begin(), mine.end(), kFinishedProgress));
    const int next = nextInGame(pos, p);

    unsigned nextThreat = 0;
    int atRisk = 0;
    int homeRow = 0, homeGap = 0;
    for (int i = 0; i < kMaxFigures; ++i) {
        const int x = mine[i];
        out[i] = share(x, length);
        if (x > length && x != kFinishedProgress) {
            ++homeRow;
            homeGap += kMaxFigures - finished - (x - length);
        }
        if (!onRing(x, length)) continue;
        const int at = ringIndex(p, x, length);
        unsigned risk = 0, chance = 0;
        for (int q = 1; q <= n; ++q) {
            if (q == p) continue;
            const unsigned faces = facesHitting(pos, q, at);
            risk |= faces;
            if (q == next) nextThreat |= faces;
            for (const std::int16_t y : pos.progress[q]) {
                if (!onRing(y, length)) continue;
                int d = ringIndex(q, y, length) - at;
                if (d < 0) d += length;
                if (d >= 1 && d <= kDieFaces && x + d <= length) chance |= 1u << (d - 1);
            }
        }
        out[4 + i] = faceShare(risk);
        out[8 + i] = faceShare(chance);
        atRisk += risk != 0;
    }
    const int waiting = startCount(pos, p);
    out[12] = static_cast<float>(waiting) / kMaxFigures;
    out[13] = static_cast<float>(finished) / kMaxFigures;
    out[14] = static_cast<float>(homeRow) / kMaxFigures;
    out[15] = static_cast<float>(homeGap) / (kMaxFigures * (kMaxFigures - 1));
    out[16] = static_cast<float>(waiting > 0 &&
                                 std::count(mine.begin(), mine.end(), std::int16_t{1}) > 0);
    const float own = pips(pos, p);
    out[17] = own;

    // The others: how many are ahead, how many have finished (their points are gone),
    // and the race of those still in the game. Taken in turn order from p, so that sums
    // round the same way for every seat.
    int ahead = 0, gone = 0, inGame = 0, theirWaiting = 0, huntable = 0;
    float best = 0, second = 0, total = 0;
    for (int k = 1; k < n; ++k) {
        const int q = (p - 1 + k) % n + 1;
        if (finishedAll(pos, q)) {
            ++gone;
            continue;
        }
        ++inGame;
        const float theirs = pips(pos, q);
        ahead += theirs > own;
        total += theirs;
        if (theirs > best) {
            second = best;
            best = theirs;
        } else if (theirs > second) {
            second = theirs;
        }
        theirWaiting += startCount(pos, q);
        for (const std::int16_t y : pos.progress[q])
            if (onRing(y, length) && facesHitting(pos, p, ringIndex(q, y, length)) != 0) ++huntable;
    }
    const float others = static_cast<float>(n - 1);
    out[18] = static_cast<float>(ahead) / others;
    out[19] = static_cast<float>(gone) / others;
    if (inGame > 0) {
        out[20] = static_cast<float>(theirWaiting) / (kMaxFigures * inGame);
        out[22] = total / static_cast<float>(inGame);
    }
    out[21] = best;
    out[23] = second;
    out[24] = faceShare(nextThreat);
    out[25] = static_cast<float>(atRisk) / kMaxFigures;
    out[26] = std::min(1.0f, static_cast<float>(huntable) / kMaxFigures);
    out[27] = static_cast<float>(pos.again);
    out[28] = 2.0f / static_cast<float>(n);
    out[29] = own - best;
}

}  // namespace experiment
