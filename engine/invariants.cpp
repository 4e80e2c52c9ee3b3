#include "engine/invariants.h"

#include <cstdio>

namespace engine {

namespace {

std::string describe(TFigureRec r) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", r.FldArea, r.FldNo, r.Player, r.FigureNo);
    return text;
}

std::string figureName(int p, int f) {
    return "figure " + std::to_string(f) + " of player " + std::to_string(p);
}

// The occupant a tag names must be a figure in play whose record is the tag itself.
std::string checkOccupant(const GameState& s, std::uint32_t tag, const std::string& field) {
    const TFigureRec t = unpackTag(tag);
    if (t.Player == 0) {
        if (t.FigureNo != 0)
            return field + " names figure " + std::to_string(t.FigureNo) + " but no player";
        return "";
    }
    if (t.Player > s.PlayerCount || t.FigureNo < 1 || t.FigureNo > s.FigureCount)
        return field + " names " + figureName(t.Player, t.FigureNo) + ", which is not in the game";
    if (s.Figures[t.Player][t.FigureNo] != t)
        return field + " names " + figureName(t.Player, t.FigureNo) + ", whose record " +
               describe(s.Figures[t.Player][t.FigureNo]) + " places it elsewhere";
    return "";
}

std::string checkGeometry(const GameState& s) {
    if (s.PlayerCount < 2 || s.PlayerCount > kMaxPlayers)
        return "the player count " + std::to_string(s.PlayerCount) + " is outside 2..32";
    if (s.FigureCount < 0 || s.FigureCount > kMaxFigures)
        return "the figure count " + std::to_string(s.FigureCount) + " is outside 0..4";
    if (s.TrackLength != kSectionLength * s.PlayerCount)
        return "the track length " + std::to_string(s.TrackLength) + " is not 15 fields per player";
    if (s.PlayerNo < 0 || s.PlayerNo > s.PlayerCount)
        return "the player to move, " + std::to_string(s.PlayerNo) + ", is not in the game";
    return "";
}

// Each track field carries its own address and names at most a figure whose record
// names that field.
std::string checkTrack(const GameState& s) {
    for (int i = 0; i < s.TrackLength; ++i) {
        const std::uint32_t tag = s.TrackTags[i];
        const std::string field = "track field " + std::to_string(i);
        if ((tag & 0xFFFF) != (emptyTrackTag(i) & 0xFFFF))
            return field + " has the address " + describe(unpackTag(tag));
        if (auto broken = checkOccupant(s, tag, field); !broken.empty()) return broken;
    }
    return "";
}

// The home row of p holds only p's figures: finished ones on its innermost fields,
// unfinished ones further out, each tag matching its figure's record.
std::string checkHomeRow(const GameState& s, int p) {
    const int f = s.FigureCount;
    const int firstFinished = f - s.FinishedCount[p];  // member index
    unsigned finishedSeen = 0;  // a finished record does not say which field it is on
    for (int m = 0; m < f; ++m) {
        const std::uint32_t tag = s.HomeTags[p][m];
        const TFigureRec t = unpackTag(tag);
        const std::string field =
            "home field " + std::to_string(m + 1) + " of player " + std::to_string(p);
        const bool finished = t.FldNo == kFinishedFldNo && t.Player != 0;
        if (t.FldArea != 0 || (t.FldNo != kSectionLength + 1 + m && !finished))
            return field + " has the address " + describe(t);
        if (t.Player != 0 && t.Player != p)
            return field + " holds a figure of player " + std::to_string(t.Player);
        if (auto broken = checkOccupant(s, tag, field); !broken.empty()) return broken;
        if (m >= firstFinished && !finished)
            return field + " should hold a finished figure, as " +
                   std::to_string(s.FinishedCount[p]) + " have finished";
        if (m < firstFinished && finished)
            return field + " holds a finished figure outside the innermost " +
                   std::to_string(s.FinishedCount[p]) + " fields";
        if (finished) {
            const unsigned bit = 1u << t.FigureNo;
            if (finishedSeen & bit)
                return field + " names " + figureName(p, t.FigureNo) + " a second time";
            finishedSeen |= bit;
        }
    }
    return "";
}

// Every figure's record names a field whose tag names the figure, and the counts
// agree with the records.
std::string checkFigures(const GameState& s, int p) {
    int waiting = 0;
    int finished = 0;
    for (int f = 1; f <= s.FigureCount; ++f) {
        const TFigureRec r = s.Figures[p][f];
        const std::string name = figureName(p, f);
        if (r.Player != p || r.FigureNo != f) return "the record of " + name + " is " + describe(r);
        if (r.FldNo == 0) {
            ++waiting;
        } else if (r.FldNo == kFinishedFldNo) {
            ++finished;
            if (r.FldArea != 0)
                return "the finished " + name + " has the area " + std::to_string(r.FldArea);
        } else if (r.FldNo <= kSectionLength) {
            if (r.FldArea < 1 || r.FldArea > s.PlayerCount)
                return name + " stands in section " + std::to_string(r.FldArea) +
                       ", which does not exist";
            const int i = kSectionLength * (r.FldArea - 1) + r.FldNo - 1;
            if (s.TrackTags[i] != packTag(r))
                return name + " stands on track field " + std::to_string(i) + ", whose tag " +
                       describe(unpackTag(s.TrackTags[i])) + " does not name it";
        } else {
            const int m = r.FldNo - kSectionLength - 1;
            if (r.FldArea != 0 || m >= s.FigureCount)
                return name + " has the impossible place " + describe(r);
            if (s.HomeTags[p][m] != packTag(r))
                return name + " stands on home field " + std::to_string(m + 1) + ", whose tag " +
                       describe(unpackTag(s.HomeTags[p][m])) + " does not name it";
        }
    }
    if (s.StartCount[p] != waiting)
        return "player " + std::to_string(p) + " has " + std::to_string(waiting) +
               " figures at the start but a start count of " + std::to_string(s.StartCount[p]);
    if (s.FinishedCount[p] != finished)
        return "player " + std::to_string(p) + " has " + std::to_string(finished) +
               " finished figures but a finished count of " + std::to_string(s.FinishedCount[p]);
    return "";
}

}  // namespace

std::string checkInvariants(const GameState& s) {
    if (auto broken = checkGeometry(s); !broken.empty()) return broken;
    for (int p = 1; p <= s.PlayerCount; ++p) {
        if (auto broken = checkFigures(s, p); !broken.empty()) return broken;
    }
    if (auto broken = checkTrack(s); !broken.empty()) return broken;
    for (int p = 1; p <= s.PlayerCount; ++p) {
        if (auto broken = checkHomeRow(s, p); !broken.empty()) return broken;
    }
    return "";
}

}  // namespace engine
