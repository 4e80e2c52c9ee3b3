#include "experiment/model/position_features.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

using Shares = std::array<float, kMaxFigures>;

// A player's race: the mean of its figures' shares, summed in figure order.
float pips(const Shares& shares) noexcept {
    float sum = 0;
    for (const float s : shares) sum += s;
    return sum / kMaxFigures;
}

Shares shares(const Figures& figures, int trackLength) noexcept {
    Shares out;
#ifdef __SSE2__
    // The four quotients of share() in one division, lane by lane the same.
    const __m128i x = _mm_setr_epi32(figures[0], figures[1], figures[2], figures[3]);
    const __m128 quotient = _mm_div_ps(
        _mm_cvtepi32_ps(x), _mm_set1_ps(static_cast<float>(trackLength + kMaxFigures + 1)));
    const __m128 finished = _mm_castsi128_ps(_mm_cmpeq_epi32(x, _mm_set1_epi32(kFinishedProgress)));
    _mm_storeu_ps(out.data(), _mm_or_ps(_mm_and_ps(finished, _mm_set1_ps(1.0f)),
                                        _mm_andnot_ps(finished, quotient)));
#else
    for (int i = 0; i < kMaxFigures; ++i) out[i] = share(figures[i], trackLength);
#endif
    return out;
}

float pips(const Figures& figures, int trackLength) noexcept {
    return pips(shares(figures, trackLength));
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

using Faces = CandidateFeatures::Faces;
using Tally = CandidateFeatures::Tally;

// The features of p's own side (its figures' progress and shares in figure order, the
// faces of each): the first 18 and the threats among the others'; returns p's race.
// With writeOthers the one place that turns the counts into features, so that every
// way to the counts gives the same values to the last bit.
float writeOwn(const Figures& mine, const Shares& shares,
               const std::array<Faces, kMaxFigures>& faces, int length, Features& out) noexcept {
    // By progress, the figure furthest on first; figures of equal progress have equal
    // features, so the order among them does not matter. A sorting network of keys
    // (progress, figure): no branch on where the figures stand.
    std::array<int, kMaxFigures> key;
    for (int i = 0; i < kMaxFigures; ++i) key[i] = mine[i] * 8 + i;
    const auto order2 = [&key](int a, int b) {
        const int high = std::max(key[a], key[b]), low = std::min(key[a], key[b]);
        key[a] = high;
        key[b] = low;
    };
    order2(0, 1);
    order2(2, 3);
    order2(0, 2);
    order2(1, 3);
    order2(1, 2);
    int finished = 0, waiting = 0, onEntry = 0;
    for (const std::int16_t x : mine) {
        finished += x == kFinishedProgress;
        waiting += x == 0;
        onEntry += x == 1;
    }

    // A figure off the ring has no faces (all zero), so it needs no branch either.
    unsigned nextThreat = 0;
    int atRisk = 0;
    int homeRow = 0, homeGap = 0;
    for (int i = 0; i < kMaxFigures; ++i) {
        const int figure = key[i] & 7;
        const int x = mine[figure];
        out[i] = shares[figure];
        const bool home = x > length && x != kFinishedProgress;
        homeRow += home;
        homeGap += home ? kMaxFigures - finished - (x - length) : 0;
        const Faces& f = faces[figure];
        out[4 + i] = faceShare(f.risk);
        out[8 + i] = faceShare(f.chance);
        nextThreat |= f.next;
        atRisk += f.risk != 0;
    }
    out[12] = static_cast<float>(waiting) / kMaxFigures;
    out[13] = static_cast<float>(finished) / kMaxFigures;
    out[14] = static_cast<float>(homeRow) / kMaxFigures;
    out[15] = static_cast<float>(homeGap) / (kMaxFigures * (kMaxFigures - 1));
    out[16] = static_cast<float>(waiting > 0 && onEntry > 0);
    const float own = pips(shares);
    out[17] = own;
    out[24] = faceShare(nextThreat);
    out[25] = static_cast<float>(atRisk) / kMaxFigures;
    return own;
}

// The features of the others that p's own figures leave alone.
void writeOthersShared(const Tally& t, Features& out) noexcept {
    const float others = static_cast<float>(t.players - 1);
    out[19] = static_cast<float>(t.gone) / others;
    out[20] = 0.0f;
    out[22] = 0.0f;
    if (t.inGame > 0) {
        out[20] = static_cast<float>(t.theirWaiting) / (kMaxFigures * t.inGame);
        out[22] = t.total / static_cast<float>(t.inGame);
    }
    out[21] = t.best;
    out[23] = t.second;
    out[27] = static_cast<float>(t.again);
    out[28] = 2.0f / static_cast<float>(t.players);
}

// And those that depend on p's race and figures too.
void writeOthersOwn(const Tally& t, float own, Features& out) noexcept {
    out[18] = static_cast<float>(t.ahead) / static_cast<float>(t.players - 1);
    out[26] = std::min(1.0f, static_cast<float>(t.huntable) / kMaxFigures);
    out[29] = own - t.best;
}

// The best, second best and total race of the others in the game, `theirs` in turn
// order from p, so that the sum rounds the same way for every seat.
void addRaces(const float* theirs, Tally& t) noexcept {
    t.best = t.second = t.total = 0;
    for (int k = 0; k < t.inGame; ++k) {
        const float race = theirs[k];
        t.total += race;
        if (race > t.best) {
            t.second = t.best;
            t.best = race;
        } else if (race > t.second) {
            t.second = race;
        }
    }
}

// The others' part of the tally in turn order from p; `ahead` and `huntable` are left
// to the caller. theirs gets the race of each one in the game, in that order, and
// slot[q] where q's race stands there.
Tally othersTally(const NetPosition& pos, int p, float* theirs,
                  engine::PerPlayer<std::int8_t>* slot = nullptr) noexcept {
    Tally t;
    t.players = pos.players;
    t.again = pos.again;
    for (int k = 1; k < pos.players; ++k) {
        const int q = (p - 1 + k) % pos.players + 1;
        if (finishedAll(pos, q)) {
            ++t.gone;
            continue;
        }
        if (slot != nullptr) (*slot)[q] = static_cast<std::int8_t>(t.inGame);
        theirs[t.inGame++] = pips(pos, q);
        t.theirWaiting += startCount(pos, q);
    }
    addRaces(theirs, t);
    return t;
}

}  // namespace

void positionFeatures(const NetPosition& pos, int p, Features& out) noexcept {
    const int n = pos.players;
    const int length = pos.trackLength;
    const Figures& mine = pos.progress[p];
    const int next = nextInGame(pos, p);

    std::array<Faces, kMaxFigures> faces{};
    for (int i = 0; i < kMaxFigures; ++i) {
        const int x = mine[i];
        if (!onRing(x, length)) continue;
        const int at = ringIndex(p, x, length);
        Faces& f = faces[i];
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
    std::array<float, engine::kMaxPlayers> theirs;
    Tally t = othersTally(pos, p, theirs.data());
    const float own = writeOwn(mine, shares(mine, length), faces, length, out);
    for (int k = 0; k < t.inGame; ++k) t.ahead += theirs[k] > own;
    for (int q = 1; q <= n; ++q) {
        if (q == p) continue;
        for (const std::int16_t y : pos.progress[q])
            if (onRing(y, length) && facesHitting(pos, p, ringIndex(q, y, length)) != 0)
                ++t.huntable;
    }
    writeOthersShared(t, out);
    writeOthersOwn(t, own, out);
}

CandidateFeatures::CandidateFeatures(const NetPosition& before, int p, bool again) noexcept
    : before_(before), p_(p), again_(again) {
    const int n = before.players;
    const int length = before.trackLength;
    // In locals while the byte tables are written: a byte store may alias any member.
    std::uint8_t* owner = owner_.data();
    std::uint8_t* reach = reach_.data();
    std::fill_n(owner, length, std::uint8_t{0});
    std::fill_n(reach, length, std::uint8_t{0});
    int targets = 0;
    bool mixed = false;
    for (int q = 1; q <= n; ++q) {
        if (q == p) continue;
        bool waiting = false;
        for (const std::int16_t y : before.progress[q]) {
            waiting |= y == 0;
            if (!onRing(y, length)) continue;
            const int at = ringIndex(q, y, length);
            // Play never puts two players on one field; the tables hold one of them.
            mixed |= owner[at] != 0 && owner[at] != q;
            owner[at] = static_cast<std::uint8_t>(q);
            reach[at] = static_cast<std::uint8_t>(std::min(length - y, kDieFaces));
            targetField_[static_cast<std::size_t>(targets++)] = static_cast<std::int16_t>(at);
        }
        waiting_[q] = waiting;
    }
    targets_ = targets;
    full_ = mixed;
    if (full_) return;
    // The ring twice over, so that a field up to six ahead or behind needs no wrap.
    std::copy_n(owner_.begin(), length, owner_.begin() + length);
    std::copy_n(reach_.begin(), length, reach_.begin() + length);
    next_ = nextInGame(before, p);
    const Figures& mine = before.progress[p];
    finished_ = static_cast<int>(std::count(mine.begin(), mine.end(), kFinishedProgress));
    shares_ = shares(mine, length);
    for (int i = 0; i < kMaxFigures; ++i) faces_[i] = facesAt(mine[i]);
    // Which of p's figures reach each of the others' figures: p's figures' throws, marked
    // on the fields they land on.
    std::array<std::uint8_t, 2 * engine::kMaxTrack> landing;
    std::fill_n(landing.begin(), 2 * length, std::uint8_t{0});
    for (int i = 0; i < kMaxFigures; ++i) {
        const int x = mine[i];
        if (!onRing(x, length)) continue;
        const int at = ringIndex(p, x, length);
        for (int d = 1; d <= std::min(kDieFaces, length - x); ++d)
            landing[at + d] |= static_cast<std::uint8_t>(1u << i);
    }
    for (int j = 0; j < targets; ++j) {
        const int field = targetField_[static_cast<std::size_t>(j)];
        hunters_[static_cast<std::size_t>(j)] = landing[field] | landing[field + length];
    }
    others_ = othersTally(before, p, theirs_.data(), &slot_);
    others_.again = again;
    othersFeatures_.fill(0.0f);
    writeOthersShared(others_, othersFeatures_);
}

CandidateFeatures::Faces CandidateFeatures::facesAt(int x) const noexcept {
    const int length = before_.trackLength;
    Faces faces;
    if (!onRing(x, length)) return faces;
    const int at = ringIndex(p_, x, length);
    const std::uint8_t* reach = reach_.data() + at + length;  // fields behind
    const std::uint8_t* owner = owner_.data() + at;           // fields ahead
    const std::uint8_t* behind = owner_.data() + at + length;
    const int ahead = length - x;  // the throws that stay on p's ring
    for (int d = 1; d <= kDieFaces; ++d) {
        const bool hits = *(reach - d) >= d;
        faces.risk |= unsigned{hits} << (d - 1);
        faces.next |= static_cast<unsigned>(hits & (*(behind - d) == next_)) << (d - 1);
        faces.chance |= static_cast<unsigned>((d <= ahead) & (owner[d] != 0)) << (d - 1);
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

CandidateFeatures::Faces CandidateFeatures::withoutField(Faces faces, int x, int field,
                                                         int owner) const noexcept {
    const int length = before_.trackLength;
    if (!onRing(x, length)) return faces;
    const int at = ringIndex(p_, x, length);
    int behind = at - field;  // the throw that brought the others from there
    if (behind < 0) behind += length;
    if (behind >= 1 && behind <= kDieFaces) {
        faces.risk &= ~(1u << (behind - 1));
        faces.next &= ~(1u << (behind - 1));
    }
    int ahead = field - at;  // the throw that hit them there
    if (ahead < 0) ahead += length;
    if (ahead >= 1 && ahead <= kDieFaces) faces.chance &= ~(1u << (ahead - 1));
    // A six may still come from the start, and now from the owner's too.
    if (at % kSectionLength == 0) {
        const int q = at / kSectionLength + 1;
        if (waiting_[q] || q == owner) {
            faces.risk |= 1u << (kDieFaces - 1);
            if (q == next_) faces.next |= 1u << (kDieFaces - 1);
        }
    }
    return faces;
}

void CandidateFeatures::features(int f, int to, Features& out) const noexcept {
    const int length = before_.trackLength;
    const int field = onRing(to, length) ? ringIndex(p_, to, length) : -1;
    const int hit = field >= 0 ? owner_[field] : 0;  // whose figures go back to the start
    if (full_) {
        positionFeatures(afterMove(before_, p_, f, to, again_), p_, out);
        return;
    }
    // As afterMove: a figure on the innermost free home field has finished.
    if (field < 0 && to - length == kMaxFigures - finished_) to = kFinishedProgress;
    Figures mine = before_.progress[p_];
    mine[f - 1] = static_cast<std::int16_t>(to);
    Shares shares = shares_;
    shares[f - 1] = share(to, length);
    std::array<Faces, kMaxFigures> faces = faces_;
    faces[f - 1] = facesAt(to);

    Tally t = others_;
    t.again = again_;
    std::array<float, engine::kMaxPlayers> hitTheirs;
    const float* theirs = theirs_.data();
    if (hit != 0) {
        // The figures of `hit` on the field go back to its start: its race, its figures
        // waiting, the faces around the field and the figures p can reach change.
        Figures back = before_.progress[hit];
        for (std::int16_t& y : back)
            if (onRing(y, length) && ringIndex(hit, y, length) == field) {
                y = 0;
                ++t.theirWaiting;
            }
        std::copy_n(theirs_.begin(), t.inGame, hitTheirs.begin());
        hitTheirs[static_cast<std::size_t>(slot_[hit])] = pips(back, length);
        addRaces(hitTheirs.data(), t);
        theirs = hitTheirs.data();
        for (int i = 0; i < kMaxFigures; ++i)
            faces[i] = withoutField(faces[i], mine[i], field, hit);
    }
    const float own = writeOwn(mine, shares, faces, length, out);
    for (int k = 0; k < t.inGame; ++k) t.ahead += theirs[k] > own;

    const unsigned moved = 1u << (f - 1);
    const bool waiting = mine[0] == 0 || mine[1] == 0 || mine[2] == 0 || mine[3] == 0;
    const int entry = kSectionLength * (p_ - 1);
    const int reach = field >= 0 ? std::min(kDieFaces, length - to) : 0;
    for (int j = 0; j < targets_; ++j) {
        const int target = targetField_[j];
        int d = target - field;
        d += d < 0 ? length : 0;
        const bool reached = ((hunters_[j] & ~moved) != 0) |
                             (static_cast<unsigned>(d - 1) < static_cast<unsigned>(reach)) |
                             (waiting & (target == entry));
        t.huntable += reached & (target != field);
    }
    if (hit != 0) {
        writeOthersShared(t, out);
    } else {
        std::copy_n(othersFeatures_.begin() + 19, 5, out.begin() + 19);
        out[27] = othersFeatures_[27];
        out[28] = othersFeatures_[28];
    }
    writeOthersOwn(t, own, out);
}

}  // namespace experiment
