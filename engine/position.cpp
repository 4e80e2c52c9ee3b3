#include "engine/position.h"

namespace engine {

namespace {

// In German, as the user reads it in the refusal of a saved series; the invariant
// check's English figure names are for developers and stay apart.
std::string figureName(int p, int f) {
    return "Figur " + std::to_string(f) + " von Spieler " + std::to_string(p);
}

}  // namespace

std::string placeFigures(GameState& g) {
    const int players = g.PlayerCount;
    const int figures = g.FigureCount;
    g.TrackLength = kSectionLength * players;
    for (int i = 0; i < g.TrackLength; ++i) g.TrackTags[i] = emptyTrackTag(i);
    g.StartCount.fill(0);
    g.FinishedCount.fill(0);

    for (int p = 1; p <= players; ++p) {
        for (int m = 0; m < figures; ++m) g.HomeTags[p][m] = emptyHomeTag(m + 1);
        for (int f = 1; f <= figures; ++f) {
            const TFigureRec r = g.Figures[p][f];
            if (r.Player != p || r.FigureNo != f)
                return figureName(p, f) + " ist als Figur " + std::to_string(r.FigureNo) +
                       " von Spieler " + std::to_string(r.Player) + " eingetragen.";
            std::uint32_t* field = nullptr;
            if (r.FldNo == 0) {
                ++g.StartCount[p];  // the area of a waiting figure carries no meaning
                continue;
            }
            if (r.FldNo <= kSectionLength) {
                if (r.FldArea < 1 || r.FldArea > players)
                    return figureName(p, f) + " steht im Abschnitt " + std::to_string(r.FldArea) +
                           ", den es bei " + std::to_string(players) + " Spielern nicht gibt.";
                field = &g.TrackTags[kSectionLength * (r.FldArea - 1) + r.FldNo - 1];
            } else if (r.FldNo == kFinishedFldNo || r.FldNo <= kSectionLength + figures) {
                if (r.FldArea != 0)
                    return figureName(p, f) + " steht in der Zielreihe, aber im Abschnitt " +
                           std::to_string(r.FldArea) + ".";
                const int member = r.FldNo == kFinishedFldNo ? figures - ++g.FinishedCount[p]
                                                             : r.FldNo - kSectionLength - 1;
                field = &g.HomeTags[p][member];
            } else {
                return figureName(p, f) + " steht auf dem Feld " + std::to_string(r.FldNo) +
                       ", das es nicht gibt.";
            }
            const TFigureRec occupant = unpackTag(*field);
            if (occupant.Player != 0)
                return figureName(p, f) + " steht auf demselben Feld wie " +
                       figureName(occupant.Player, occupant.FigureNo) + ".";
            *field = packTag(r);
        }
        // Unfinished figures stand only outside the innermost free home field: one
        // that landed on it would have finished there.
        const int innermostFree = figures - g.FinishedCount[p] - 1;  // member index
        if (innermostFree >= 0) {
            const TFigureRec occupant = unpackTag(g.HomeTags[p][innermostFree]);
            if (occupant.Player != 0 && occupant.FldNo != kFinishedFldNo)
                return figureName(p, occupant.FigureNo) +
                       " steht unfertig auf dem innersten freien Feld der Zielreihe, von dem " +
                       "sie nie mehr ziehen könnte.";
        }
    }
    return "";
}

}  // namespace engine
