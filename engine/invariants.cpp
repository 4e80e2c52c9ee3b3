#include "engine/invariants.h"

#include <cstdio>

// Runs after every turn step in the property tests, so nothing here allocates unless an
// invariant is broken: the sentences are made only on the way out.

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

std::string trackFieldName(int i) { return "track field " + std::to_string(i); }

std::string homeFieldName(int p, int member) {
    return "home field " + std::to_string(member + 1) + " of player " + std::to_string(p);
}

// Whether the occupant a tag names is a figure in play whose record is the tag itself.
enum class Occupant { Fits, NoPlayer, NotInGame, Elsewhere };

Occupant occupantOf(const GameState& s, std::uint32_t tag) noexcept {
    const TFigureRec t = unpackTag(tag);
    if (t.Player == 0) return t.FigureNo == 0 ? Occupant::Fits : Occupant::NoPlayer;
    if (t.Player > s.PlayerCount || t.FigureNo < 1 || t.FigureNo > s.FigureCount)
        return Occupant::NotInGame;
    return s.Figures[t.Player][t.FigureNo] == t ? Occupant::Fits : Occupant::Elsewhere;
}

std::string occupantFault(const GameState& s, std::uint32_t tag, Occupant fault) {
    const TFigureRec t = unpackTag(tag);
    switch (fault) {
        case Occupant::Fits:
            break;
        case Occupant::NoPlayer:
            return " names figure " + std::to_string(t.FigureNo) + " but no player";
        case Occupant::NotInGame:
            return " names " + figureName(t.Player, t.FigureNo) + ", which is not in the game";
        case Occupant::Elsewhere:
            return " names " + figureName(t.Player, t.FigureNo) + ", whose record " +
                   describe(s.Figures[t.Player][t.FigureNo]) + " places it elsewhere";
    }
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
    if (s.MoveNo < 0) return "the move number " + std::to_string(s.MoveNo) + " is negative";
    if (s.PlayerNo == 0 && s.MoveNo > 0)
        return "no player is to move although game round " + std::to_string(s.MoveNo) +
               " is under way";
    return "";
}

// Every figure's record names a field whose tag names the figure, and the counts
// agree with the records.
std::string checkFigures(const GameState& s, int p) {
    int waiting = 0;
    int finished = 0;
    for (int f = 1; f <= s.FigureCount; ++f) {
        const TFigureRec r = s.Figures[p][f];
        if (r.Player != p || r.FigureNo != f)
            return "the record of " + figureName(p, f) + " is " + describe(r);
        if (r.FldNo == 0) {
            ++waiting;
        } else if (r.FldNo == kFinishedFldNo) {
            ++finished;
            if (r.FldArea != 0)
                return "the finished " + figureName(p, f) + " has the area " +
                       std::to_string(r.FldArea);
        } else if (r.FldNo <= kSectionLength) {
            if (r.FldArea < 1 || r.FldArea > s.PlayerCount)
                return figureName(p, f) + " stands in section " + std::to_string(r.FldArea) +
                       ", which does not exist";
            const int i = kSectionLength * (r.FldArea - 1) + r.FldNo - 1;
            if (s.TrackTags[i] != packTag(r))
                return figureName(p, f) + " stands on " + trackFieldName(i) + ", whose tag " +
                       describe(unpackTag(s.TrackTags[i])) + " does not name it";
        } else {
            const int m = r.FldNo - kSectionLength - 1;
            if (r.FldArea != 0 || m >= s.FigureCount)
                return figureName(p, f) + " has the impossible place " + describe(r);
            if (s.HomeTags[p][m] != packTag(r))
                return figureName(p, f) + " stands on " + homeFieldName(p, m) + ", whose tag " +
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

// Each track field carries its own address and names at most a figure whose record
// names that field.
std::string checkTrack(const GameState& s) {
    for (int i = 0; i < s.TrackLength; ++i) {
        const std::uint32_t tag = s.TrackTags[i];
        if ((tag & 0xFFFF) != (emptyTrackTag(i) & 0xFFFF))
            return trackFieldName(i) + " has the address " + describe(unpackTag(tag));
        if (auto fault = occupantOf(s, tag); fault != Occupant::Fits)
            return trackFieldName(i) + occupantFault(s, tag, fault);
    }
    return "";
}

// The home row of p holds only p's figures: finished ones on its innermost fields,
// each once, unfinished ones further out, every tag matching its figure's record.
std::string checkHomeRow(const GameState& s, int p) {
    const int firstFinished = s.FigureCount - s.FinishedCount[p];  // member index
    unsigned finishedSeen = 0;  // a finished record does not say which field it is on
    for (int m = 0; m < s.FigureCount; ++m) {
        const std::uint32_t tag = s.HomeTags[p][m];
        const TFigureRec t = unpackTag(tag);
        const bool finished = t.FldNo == kFinishedFldNo && t.Player != 0;
        if (t.FldArea != 0 || (t.FldNo != kSectionLength + 1 + m && !finished))
            return homeFieldName(p, m) + " has the address " + describe(t);
        if (t.Player != 0 && t.Player != p)
            return homeFieldName(p, m) + " holds a figure of player " + std::to_string(t.Player);
        if (auto fault = occupantOf(s, tag); fault != Occupant::Fits)
            return homeFieldName(p, m) + occupantFault(s, tag, fault);
        if (m >= firstFinished && !finished)
            return homeFieldName(p, m) + " should hold a finished figure, as " +
                   std::to_string(s.FinishedCount[p]) + " have finished";
        if (m < firstFinished && finished)
            return homeFieldName(p, m) + " holds a finished figure outside the innermost " +
                   std::to_string(s.FinishedCount[p]) + " fields";
        // A figure that lands on the innermost free field finishes there, and none
        // can pass an unfinished one to fill the fields behind it.
        if (m == firstFinished - 1 && t.Player != 0 && !finished)
            return homeFieldName(p, m) + " holds an unfinished figure on the innermost free field";
        if (finished) {
            const unsigned bit = 1u << t.FigureNo;
            if (finishedSeen & bit)
                return homeFieldName(p, m) + " names " + figureName(p, t.FigureNo) +
                       " a second time";
            finishedSeen |= bit;
        }
    }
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
