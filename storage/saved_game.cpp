#include "storage/saved_game.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "engine/date_time.h"
#include "engine/invariants.h"
#include "engine/position.h"
#include "engine/system_clock.h"
#include "storage/atomic_file.h"
#include "storage/ini_file.h"
#include "storage/number_forms.h"
#include "storage/text_codec.h"

namespace storage {

namespace {

using engine::TFigureRec;

constexpr const char* kGeneral = "General";
constexpr const char* kResult = "Result";
constexpr const char* kResults = "Results";
constexpr std::array<const char*, 4> kRecordBytes = {"FldArea", "FldNo", "Player", "FigureNo"};

constexpr int kResultDecimals = 12;

// Date-times of the years 1 to 9999; a StartTime beyond them could not be shown as
// a date in the results log. The log shows whole milliseconds, so a time within
// half a millisecond of the end would show as the year 10000.
constexpr double kFirstDateTime = -693593.0;
constexpr double kEndOfDateTimes = 2958466.0;

bool printableDateTime(double t) {
    return t >= kFirstDateTime && t * engine::kMsPerDay < kEndOfDateTimes * engine::kMsPerDay - 0.5;
}

// More rounds than any series plays: at a hundred million rounds a second this
// many take almost three years. Below it, adding a game's rounds to the series'
// total can never overflow, and every count converts to a double exactly.
constexpr std::int64_t kMaxRounds = std::int64_t{1} << 53;

// The most points a player holds in a running game: one for finishing and one for
// each of at most 31 players who finish after it. A finished game gives at most 31;
// 32 a game leaves room for a player count changed by "Neu" during the series.
constexpr double kMaxPointsPerGame = engine::kMaxPlayers;

// A real as the message shows it: short, whatever its size.
std::string shortReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string playerSection(int p) { return "Player" + std::to_string(p); }

std::string figureKey(int f, const char* byte) { return "Figure" + std::to_string(f) + byte; }

// The typed sets of the writer on a document.
struct Sets {
    IniDocument& doc;
    void setString(std::string_view section, std::string_view key, std::string_view value) {
        doc.set(section, key, value);
    }
    void setInteger(std::string_view section, std::string_view key, long long value) {
        doc.set(section, key, std::to_string(value));
    }
    void setBool(std::string_view section, std::string_view key, bool value) {
        doc.set(section, key, value ? "1" : "0");
    }
};

// Reads the keys in the order the writer puts them; "stop" ends the load. A stop
// without a message is a silent one: the file holds no series for this board (no
// file, a counter missing or below zero, a result missing, or fewer players saved),
// which is no fault of the user's, so the fresh board stands without an error box.
class Loader {
public:
    Loader(const IniReader& ini, const std::string& path, engine::GameState& g,
           const engine::Clock& clock)
        : ini_(ini), path_(path), g_(g), clock_(clock) {}

    // True when every key was read; otherwise message() may say why not.
    bool read() {
        const int players = g_.PlayerCount;
        const int figures = g_.FigureCount;
        if (players < 2 || players > engine::kMaxPlayers || figures < 1 ||
            figures > engine::kMaxFigures)
            return reject("Die Spielerzahl " + std::to_string(players) + " oder die Figurenzahl " +
                          std::to_string(figures) + " ist ungültig.");

        const std::string startText = ini_.readString(kGeneral, "StartTime", "");
        g_.StartTime = clock_.now();
        if (!startText.empty()) {
            const auto start = real(kGeneral, "StartTime", startText, true);
            if (!start) return false;
            if (printableDateTime(*start)) g_.StartTime = *start;
        }
        g_.AllMoves = ini_.readInteger64(kGeneral, "AllMoves", g_.AllMoves);
        g_.PlayerNo = ini_.readInteger(kGeneral, "PlayerNo", -1);
        if (g_.PlayerNo < 0) return false;
        g_.MoveNo = ini_.readInteger64(kGeneral, "MoveNo", -1);
        if (g_.MoveNo < 0) return false;
        g_.GameNo = ini_.readInteger(kGeneral, "GameNo", -1);
        if (g_.GameNo < 0) return false;

        for (int p = 1; p <= players; ++p) {
            const std::string section = playerSection(p);
            for (int f = 1; f <= figures; ++f) {
                std::array<std::uint8_t, 4> bytes{};
                for (std::size_t b = 0; b < bytes.size(); ++b)
                    bytes[b] = static_cast<std::uint8_t>(
                        ini_.readInteger(section, figureKey(f, kRecordBytes[b]), -1) & 0xFF);
                g_.Figures[p][f] = {bytes[0], bytes[1], bytes[2], bytes[3]};
            }
        }
        for (int p = 1; p <= players; ++p)
            if (!requiredReal(kResult, "Player" + std::to_string(p), g_.Result[p])) return false;
        for (int p = 1; p <= players; ++p)
            g_.ThisRound[p] = ini_.readBool(kResult, "ThisRound" + std::to_string(p), false);
        for (int p = 1; p <= players; ++p)
            if (!requiredReal(kResults, "AllResult" + std::to_string(p), g_.AllResult[p]))
                return false;
        return true;
    }

    // After a complete read: whether the series can go on on this board.
    bool fits() {
        if (g_.PlayerNo < 1 || g_.PlayerNo > g_.PlayerCount)
            return reject("Der Spieler am Zug (" + std::to_string(g_.PlayerNo) +
                          ") gehört nicht zu den " + std::to_string(g_.PlayerCount) + " Spielern.");
        if (g_.MoveNo == 0) return reject("Die Zugnummer ist 0, es läuft also keine Serie.");
        if (g_.MoveNo > kMaxRounds)
            return reject("Die Zugnummer " + std::to_string(g_.MoveNo) + " erreicht keine Serie.");
        if (g_.AllMoves < 0 || g_.AllMoves > kMaxRounds)
            return reject("Die Zahl der Züge " + std::to_string(g_.AllMoves) +
                          " (AllMoves) erreicht " + "keine Serie.");
        if (g_.GameNo == 0) return reject("Die Spielnummer ist 0.");
        // Results are never negative: the one subtraction takes a point from players
        // who each got more than one.
        const double seriesPoints = kMaxPointsPerGame * (g_.GameNo - 1.0);
        for (int p = 1; p <= g_.PlayerCount; ++p) {
            if (!(g_.Result[p] >= 0 && g_.Result[p] <= kMaxPointsPerGame))
                return reject("Spieler " + std::to_string(p) + " hat im laufenden Spiel " +
                              shortReal(g_.Result[p]) + " Punkte; ein Spiel gibt 0 bis " +
                              shortReal(kMaxPointsPerGame) + ".");
            if (!(g_.AllResult[p] >= 0 && g_.AllResult[p] <= seriesPoints))
                return reject("Spieler " + std::to_string(p) + " hat in der Serie " +
                              shortReal(g_.AllResult[p]) + " Punkte; " +
                              std::to_string(g_.GameNo - 1) + " beendete Spiele geben 0 bis " +
                              shortReal(seriesPoints) + ".");
        }
        if (const std::string fault = engine::placeFigures(g_); !fault.empty())
            return reject(fault);
        // The engine's own check, as a last guard for whatever the above has missed.
        if (const std::string fault = engine::checkInvariants(g_); !fault.empty())
            return reject("Die Stellung der Figuren ist widersprüchlich (" + fault + ").");
        return true;
    }

    const std::string& message() const noexcept { return message_; }

private:
    bool reject(const std::string& why) {
        message_ =
            "Die gespeicherte Spielserie in " + path_ + " kann nicht fortgesetzt werden: " + why;
        return false;
    }

    // The number a real-valued key holds; nothing (with a message) when its text is
    // not a number, or overflows unless that is allowed.
    std::optional<double> real(const char* section, const std::string& key, const std::string& text,
                               bool overflowAllowed) {
        const ParsedReal parsed = parseReal(text);
        if (parsed.status == RealStatus::Ok) return parsed.value;
        if (parsed.status == RealStatus::Overflow && overflowAllowed)
            return std::numeric_limits<double>::infinity();
        constexpr std::size_t kShown = 40;  // characters
        std::string shown = firstCharacters(text, kShown);
        if (shown.size() < text.size()) shown += "...";
        reject("Der Wert \"" + shown + "\" von " + key + " im Abschnitt [" + section + "] ist " +
               (parsed.status == RealStatus::Overflow ? "zu groß." : "keine Zahl."));
        return std::nullopt;
    }

    // A result key that must be there: false when it is missing or empty (a silent
    // stop) or holds no number.
    bool requiredReal(const char* section, const std::string& key, double& into) {
        const std::string text = ini_.readString(section, key, "");
        if (text.empty()) return false;
        const auto value = real(section, key, text, false);
        if (!value) return false;
        into = *value;
        return true;
    }

    const IniReader& ini_;
    const std::string& path_;
    engine::GameState& g_;
    const engine::Clock& clock_;
    std::string message_;
};

}  // namespace

void storeSavedGame(IniDocument& doc, const engine::GameState& s) {
    const int players = std::clamp(s.PlayerCount, 0, engine::kMaxPlayers);
    const int figures = std::clamp(s.FigureCount, 0, engine::kMaxFigures);
    Sets editor{doc};
    // A time that has no number form is left empty: the load then takes its own time.
    editor.setString(kGeneral, "StartTime",
                     std::isfinite(s.StartTime) ? formatScientific(s.StartTime) : "");
    editor.setInteger(kGeneral, "AllMoves", s.AllMoves);
    editor.setInteger(kGeneral, "PlayerNo", s.PlayerNo);
    editor.setInteger(kGeneral, "MoveNo", s.MoveNo);
    editor.setInteger(kGeneral, "GameNo", s.GameNo);
    for (int p = 1; p <= players; ++p) {
        const std::string section = playerSection(p);
        for (int f = 1; f <= figures; ++f) {
            const TFigureRec& r = s.Figures[p][f];
            const std::array<std::uint8_t, 4> bytes = {r.FldArea, r.FldNo, r.Player, r.FigureNo};
            for (std::size_t b = 0; b < bytes.size(); ++b)
                editor.setInteger(section, figureKey(f, kRecordBytes[b]), bytes[b]);
        }
    }
    for (int p = 1; p <= players; ++p)
        editor.setString(kResult, "Player" + std::to_string(p),
                         formatFixed(s.Result[p], kResultDecimals));
    for (int p = 1; p <= players; ++p)
        editor.setBool(kResult, "ThisRound" + std::to_string(p), s.ThisRound[p]);
    for (int p = 1; p <= players; ++p)
        editor.setString(kResults, "AllResult" + std::to_string(p),
                         formatFixed(s.AllResult[p], kResultDecimals));
}

void writeSavedGame(const std::string& path, const engine::GameState& s) {
    IniFile::Editor editor(path);
    storeSavedGame(editor.document(), s);
    editor.commit();
}

namespace {

LoadResult load(const IniReader& ini, const std::string& path, const engine::GameState& fresh,
                const engine::Clock& clock, const std::string& refusal) {
    LoadResult result;
    result.state = fresh;
    result.state.InPlaying = false;
    if (!refusal.empty()) {
        result.message = "Die gespeicherte Spielserie in " + path +
                         " kann nicht fortgesetzt werden: " + refusal + ".";
        return result;
    }

    engine::GameState g = result.state;
    Loader loader(ini, path, g, clock);
    if (loader.read() && loader.fits()) {
        g.InPlaying = true;
        result.state = g;
        result.loaded = true;
    } else {
        result.message = loader.message();
    }
    return result;
}

}  // namespace

LoadResult parseSavedGame(std::string_view bytes, const std::string& path,
                          const engine::GameState& fresh, const engine::Clock& clock) {
    return load(IniReader(bytes), path, fresh, clock, "");
}

LoadResult loadSavedGame(const std::string& path, const engine::GameState& fresh,
                         const engine::Clock& clock) {
    const FileContent file = readWholeFile(path);
    if (file.status == ReadStatus::Read) return load(IniReader(file.bytes), path, fresh, clock, "");
    return load(IniReader(), path, fresh, clock, refusalReason(file.status));
}

LoadResult loadSavedGame(const std::string& path, const engine::GameState& fresh) {
    const engine::SystemClock clock;
    return loadSavedGame(path, fresh, clock);
}

bool deleteSavedGame(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace storage
