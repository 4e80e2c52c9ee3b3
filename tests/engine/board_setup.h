#pragma once
// A game on a table of fakes, and ways to put figures where a test needs them while
// keeping tags, records and counts in agreement.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/game.h"
#include "engine/invariants.h"
#include "testing/fake_clock.h"
#include "testing/recording_view.h"
#include "testing/scripted_random.h"
#include "testing/state_difference.h"

namespace testing_support {

inline engine::TFigureRec rec(int area, int fldNo, int player, int figure) {
    return engine::TFigureRec{static_cast<std::uint8_t>(area), static_cast<std::uint8_t>(fldNo),
                              static_cast<std::uint8_t>(player), static_cast<std::uint8_t>(figure)};
}

// Takes figure f of player p off the board (back to its start area).
inline void lift(engine::GameState& s, int p, int f) {
    engine::TFigureRec& r = s.Figures[p][f];
    if (r.FldNo == 0) {
        s.StartCount[p] -= 1;
    } else if (r.FldNo <= engine::kSectionLength) {
        s.TrackTags[engine::kSectionLength * (r.FldArea - 1) + r.FldNo - 1] &= 0xFFFF;
    } else if (r.FldNo == engine::kFinishedFldNo) {
        for (int m = 0; m < s.FigureCount; ++m)
            if (s.HomeTags[p][m] == engine::packTag(r))
                s.HomeTags[p][m] = engine::emptyHomeTag(m + 1);
        s.FinishedCount[p] -= 1;
    } else {
        s.HomeTags[p][r.FldNo - engine::kSectionLength - 1] &= 0xFFFF;
    }
    r.FldNo = 0;
}

// Figure f of player p onto track index i.
inline void putOnTrack(engine::GameState& s, int p, int f, int i) {
    lift(s, p, f);
    const auto tag = engine::emptyTrackTag(i) | std::uint32_t(p) << 16 | std::uint32_t(f) << 24;
    s.TrackTags[i] = tag;
    s.Figures[p][f] = engine::unpackTag(tag);
}

// Figure f of player p onto home field k (1..4), finished or still able to move.
inline void putHome(engine::GameState& s, int p, int f, int k, bool finished = false) {
    lift(s, p, f);
    const engine::TFigureRec r =
        rec(0, finished ? engine::kFinishedFldNo : engine::kSectionLength + k, p, f);
    s.HomeTags[p][k - 1] = engine::packTag(r);
    s.Figures[p][f] = r;
    if (finished) s.FinishedCount[p] += 1;
}

// Figure f of player p back to its start area.
inline void putAtStart(engine::GameState& s, int p, int f) {
    lift(s, p, f);
    s.StartCount[p] += 1;
}

inline engine::TMoveValues weights(int position, int getHome, int enemyPos, int hit, int hitDist,
                                   int enemyDist) {
    return {false, position, getHome, enemyPos, hit, hitDist, enemyDist};
}

// A board of N players, the display on, dice and random scores from a script.
struct Table {
    engine::GameState s;
    testing_support::RecordingView view;
    testing_support::ScriptedRandom random;
    testing_support::FakeClock clock{36000.5};
    engine::Game game{s, view, random, clock};

    explicit Table(int players, bool shown = true) {
        s.Shown = shown;
        game.BuildBoard(players, engine::kMaxFigures);
        s.MoveNo = 1;
        view.calls.clear();
    }
    // All players choose by the same values.
    void everyone(engine::TMoveValues v) {
        for (int p = 1; p <= s.PlayerCount; ++p) s.MoveValues[p] = v;
    }
    std::uint32_t home(int p, int k) const { return s.HomeTags[p][k - 1]; }
};

// The tag of a track field named by section and field number, empty or not.
inline std::uint32_t trackTag(const engine::GameState& s, int section, int fldNo) {
    return s.TrackTags[engine::kSectionLength * (section - 1) + fldNo - 1];
}

}  // namespace testing_support
