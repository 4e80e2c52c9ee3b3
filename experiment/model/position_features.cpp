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

using Figures = std::array<std::int16_t, kMaxFigures>;

float pips(const Figures& figures, int trackLength) noexcept {
    float sum = 0;
    for (const std::int16_t x : figures) sum += share(x, trackLength);
    return sum / kMaxFigures;
}

float pips(const NetPosition& pos, int q) noexcept {
    return pips(pos.progress[q], pos.trackLength);
}

int startCount(const Figures& figures) noexcept {
    return static_cast<int>(std::count(figures.begin(), figures.end(), 0));
}

int startCount(const NetPosition& pos, int q) noexcept { return startCount(pos.progress[q]); }

// The die faces (bit d - 1 for a throw d) with which a figure of `hunter` can land on
// ring field `target`: from d fields behind it on the ring, unless that throw turns it
// into its home row first; and a six from the start when `target` is the hunter's entry
// field and a figure of it waits there. Its own figures in the way are not looked at.
// The throw (1..6) with which a figure of `hunter` at progress y lands on ring field
// `target`, 0 if none does.
int throwTo(int hunter, int y, int target, int length) noexcept {
    if (!onRing(y, length)) return 0;
    int d = target - ringIndex(hunter, y, length);
    if (d < 0) d += length;
    return d >= 1 && d <= kDieFaces && y + d <= length ? d : 0;
}

unsigned facesHitting(const NetPosition& pos, int hunter, int target) noexcept {
    const int length = pos.trackLength;
    unsigned faces = 0;
    bool waiting = false;
    for (const std::int16_t y : pos.progress[hunter]) {
        waiting |= y == 0;
        if (const int d = throwTo(hunter, y, target, length)) faces |= 1u << (d - 1);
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

// By table: the build targets the baseline instruction set, where a population count
// is a library call.
constexpr auto kFaceShares = [] {
    std::array<float, 1u << kDieFaces> shares{};
    for (unsigned faces = 0; faces < shares.size(); ++faces)
        shares[faces] = static_cast<float>(std::popcount(faces)) / kDieFaces;
    return shares;
}();

float faceShare(unsigned faces) noexcept { return kFaceShares[faces]; }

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

namespace {

using Tally = CandidateFeatures::Tally;

// The features of p's own figures (progress `mine` in figure order, `faces` of each),
// and then the others' from the tally: the one place that turns the counts into
// features, so that every way to the counts gives the same values to the last bit.
void writeFeatures(const Figures& mine,
                   const std::array<CandidateFeatures::Faces, kMaxFigures>& faces, int length,
                   const Tally& t, Features& out) noexcept {
    out.fill(0.0f);
    // By progress, the figure furthest on first; figures of equal progress have equal
    // features, so the order among them does not matter.
    std::array<int, kMaxFigures> order{0, 1, 2, 3};
    for (int i = 1; i < kMaxFigures; ++i)
        for (int j = i; j > 0 && mine[order[j]] > mine[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    const int finished = static_cast<int>(std::count(mine.begin(), mine.end(), kFinishedProgress));

    unsigned nextThreat = 0;
    int atRisk = 0;
    int homeRow = 0, homeGap = 0;
    for (int i = 0; i < kMaxFigures; ++i) {
        const int x = mine[order[i]];
        out[i] = share(x, length);
        if (x > length && x != kFinishedProgress) {
            ++homeRow;
            homeGap += kMaxFigures - finished - (x - length);
        }
        if (!onRing(x, length)) continue;
        const CandidateFeatures::Faces& f = faces[order[i]];
        out[4 + i] = faceShare(f.risk);
        out[8 + i] = faceShare(f.chance);
        nextThreat |= f.next;
        atRisk += f.risk != 0;
    }
    const int waiting = startCount(mine);
    out[12] = static_cast<float>(waiting) / kMaxFigures;
    out[13] = static_cast<float>(finished) / kMaxFigures;
    out[14] = static_cast<float>(homeRow) / kMaxFigures;
    out[15] = static_cast<float>(homeGap) / (kMaxFigures * (kMaxFigures - 1));
    out[16] = static_cast<float>(waiting > 0 &&
                                 std::count(mine.begin(), mine.end(), std::int16_t{1}) > 0);
    const float own = pips(mine, length);
    out[17] = own;

    const float others = static_cast<float>(t.players - 1);
    out[18] = static_cast<float>(t.ahead) / others;
    out[19] = static_cast<float>(t.gone) / others;
    if (t.inGame > 0) {
        out[20] = static_cast<float>(t.theirWaiting) / (kMaxFigures * t.inGame);
        out[22] = t.total / static_cast<float>(t.inGame);
    }
    out[21] = t.best;
    out[23] = t.second;
    out[24] = faceShare(nextThreat);
    out[25] = static_cast<float>(atRisk) / kMaxFigures;
    out[26] = std::min(1.0f, static_cast<float>(t.huntable) / kMaxFigures);
    out[27] = static_cast<float>(t.again);
    out[28] = 2.0f / static_cast<float>(t.players);
    out[29] = own - t.best;
}

// The race of the others still in the game, in turn order from p, so that sums round
// the same way for every seat; `ahead` and `huntable` are left to the caller. `theirs`,
// when given, gets the race of each of them in that order.
Tally othersTally(const NetPosition& pos, int p, float* theirs = nullptr) noexcept {
    Tally t;
    t.players = pos.players;
    t.again = pos.again;
    for (int k = 1; k < pos.players; ++k) {
        const int q = (p - 1 + k) % pos.players + 1;
        if (finishedAll(pos, q)) {
            ++t.gone;
            continue;
        }
        ++t.inGame;
        const float race = pips(pos, q);
        if (theirs != nullptr) theirs[t.inGame - 1] = race;
        t.total += race;
        if (race > t.best) {
            t.second = t.best;
            t.best = race;
        } else if (race > t.second) {
            t.second = race;
        }
        t.theirWaiting += startCount(pos, q);
    }
    return t;
}

}  // namespace

void positionFeatures(const NetPosition& pos, int p, Features& out) noexcept {
    const int n = pos.players;
    const int length = pos.trackLength;
    const Figures& mine = pos.progress[p];
    const int next = nextInGame(pos, p);

    std::array<CandidateFeatures::Faces, kMaxFigures> faces{};
    for (int i = 0; i < kMaxFigures; ++i) {
        const int x = mine[i];
        if (!onRing(x, length)) continue;
        const int at = ringIndex(p, x, length);
        CandidateFeatures::Faces& f = faces[i];
        for (int q = 1; q <= n; ++q) {
            if (q == p) continue;
            const unsigned hitting = facesHitting(pos, q, at);
            f.risk |= hitting;
            if (q == next) f.next |= hitting;
            for (const std::int16_t y : pos.progress[q]) {
                if (!onRing(y, length)) continue;
                int d = ringIndex(q, y, length) - at;
                if (d < 0) d += length;
                if (d >= 1 && d <= kDieFaces && x + d <= length) f.chance |= 1u << (d - 1);
            }
        }
    }

    // The others: how many are ahead, how many have finished (their points are gone),
    // and the race of those still in the game.
    Tally t = othersTally(pos, p);
    const float own = pips(pos, p);
    for (int k = 1; k < n; ++k) {
        const int q = (p - 1 + k) % n + 1;
        if (finishedAll(pos, q)) continue;
        t.ahead += pips(pos, q) > own;
        for (const std::int16_t y : pos.progress[q])
            if (onRing(y, length) && facesHitting(pos, p, ringIndex(q, y, length)) != 0)
                ++t.huntable;
    }
    writeFeatures(mine, faces, length, t, out);
}

CandidateFeatures::CandidateFeatures(const NetPosition& before, int p, bool again) noexcept
    : before_(before), p_(p), again_(again) {
    const int n = before.players;
    const int length = before.trackLength;
    std::fill_n(owner_.begin(), length, std::uint8_t{0});
    std::fill_n(reach_.begin(), length, std::uint8_t{0});
    for (int q = 1; q <= n; ++q) {
        if (q == p) continue;
        for (const std::int16_t y : before.progress[q]) {
            waiting_[q] = waiting_[q] || y == 0;
            if (!onRing(y, length)) continue;
            const int at = ringIndex(q, y, length);
            // Play never puts two players on one field; the tables hold one of them.
            if (owner_[at] != 0 && owner_[at] != q) full_ = true;
            owner_[at] = static_cast<std::uint8_t>(q);
            reach_[at] = static_cast<std::uint8_t>(std::min(length - y, kDieFaces));
            targetField_[targets_++] = static_cast<std::int16_t>(at);
        }
    }
    if (full_) return;
    next_ = nextInGame(before, p);
    const Figures& mine = before.progress[p];
    finished_ = static_cast<int>(std::count(mine.begin(), mine.end(), kFinishedProgress));
    for (int i = 0; i < kMaxFigures; ++i) faces_[i] = facesAt(mine[i]);
    for (int j = 0; j < targets_; ++j) {
        unsigned hunters = 0;
        for (int i = 0; i < kMaxFigures; ++i)
            if (throwTo(p, mine[i], targetField_[j], length) != 0) hunters |= 1u << i;
        hunters_[j] = static_cast<std::uint8_t>(hunters);
    }
    others_ = othersTally(before, p, theirs_.data());
}

CandidateFeatures::Faces CandidateFeatures::facesAt(int x) const noexcept {
    const int length = before_.trackLength;
    Faces faces;
    if (!onRing(x, length)) return faces;
    const int at = ringIndex(p_, x, length);
    for (int d = 1; d <= kDieFaces; ++d) {
        const unsigned face = 1u << (d - 1);
        int from = at - d;
        if (from < 0) from += length;
        if (reach_[from] >= d) {
            faces.risk |= face;
            if (owner_[from] == next_) faces.next |= face;
        }
        int to = at + d;
        if (to >= length) to -= length;
        if (x + d <= length && owner_[to] != 0) faces.chance |= face;
    }
    // A six brings a waiting figure out onto its player's entry field.
    if (at % kSectionLength == 0) {
        const int q = at / kSectionLength + 1;
        if (waiting_[q]) {
            faces.risk |= 1u << (kDieFaces - 1);
            if (q == next_) faces.next |= 1u << (kDieFaces - 1);
        }
    }
    return faces;
}

void CandidateFeatures::features(int f, int to, Features& out) const noexcept {
    const int length = before_.trackLength;
    if (full_ || (onRing(to, length) && owner_[ringIndex(p_, to, length)] != 0)) {
        positionFeatures(afterMove(before_, p_, f, to, again_), p_, out);
        return;
    }
    // As afterMove: a figure on the innermost free home field has finished.
    if (!onRing(to, length) && to - length == kMaxFigures - finished_) to = kFinishedProgress;
    Figures mine = before_.progress[p_];
    mine[f - 1] = static_cast<std::int16_t>(to);
    std::array<Faces, kMaxFigures> faces = faces_;
    faces[f - 1] = facesAt(to);

    Tally t = others_;
    t.again = again_;
    const float own = pips(mine, length);
    for (int k = 0; k < t.inGame; ++k) t.ahead += theirs_[k] > own;
    const unsigned bit = 1u << (f - 1);
    const bool waiting = startCount(mine) > 0;
    const int entry = kSectionLength * (p_ - 1);
    for (int j = 0; j < targets_; ++j) {
        const int field = targetField_[j];
        const bool reached = (hunters_[j] & ~bit) != 0 || throwTo(p_, to, field, length) != 0 ||
                             (waiting && field == entry);
        t.huntable += reached;
    }
    writeFeatures(mine, faces, length, t, out);
}

}  // namespace experiment
