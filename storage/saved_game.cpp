#include "storage/saved_game.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/invariants.h"
#include "engine/position.h"
#include "engine/system_clock.h"
#include "storage/ini_file.h"
#include "storage/number_forms.h"

namespace storage {

namespace {

using engine::TFigureRec;

constexpr const char* kGeneral = "General";
constexpr const char* kResult = "Result";
constexpr const char* kResults = "Results";
constexpr std::array<const char*, 4> kRecordBytes = {"FldArea", "FldNo", "Player", "FigureNo"};

constexpr int kResultDecimals = 12;

// Date-times of the years 1 to 9999; a StartTime beyond them could not be shown as
// a date in the results log.
constexpr double kFirstDateTime = -693593.0;
constexpr double kEndOfDateTimes = 2958466.0;

std::string playerSection(int p) { return "Player" + std::to_string(p); }

std::string figureKey(int f, const char* byte) { return "Figure" + std::to_string(f) + byte; }

std::string decimal(long long value) { return std::to_string(value); }

// Reads the keys in the documented order; "stop" ends the load. A stop without a
// message is one of the documented silent ones.
class Loader {
public:
    Loader(const std::string& path, engine::GameState& g, const engine::Clock& clock)
        : ini_(path), g_(g), clock_(clock) {}

    // True when every key was read; otherwise message() may say why not.
    bool read() {
        const int players = g_.PlayerCount;
        const int figures = g_.FigureCount;
        if (players < 2 || players > engine::kMaxPlayers || figures < 1 ||
            figures > engine::kMaxFigures)
            return reject("Die Spielerzahl " + decimal(players) + " oder die Figurenzahl " +
                          decimal(figures) + " ist ungültig.");

        const std::string startText = ini_.readString(kGeneral, "StartTime", "");
        g_.StartTime = clock_.now();
        if (!startText.empty()) {
            const auto start = real(kGeneral, "StartTime", startText, true);
            if (!start) return false;
            if (*start >= kFirstDateTime && *start < kEndOfDateTimes) g_.StartTime = *start;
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
            if (!requiredReal(kResult, "Player" + decimal(p), g_.Result[p])) return false;
        for (int p = 1; p <= players; ++p)
            g_.ThisRound[p] = ini_.readBool(kResult, "ThisRound" + decimal(p), false);
        for (int p = 1; p <= players; ++p)
            if (!requiredReal(kResults, "AllResult" + decimal(p), g_.AllResult[p])) return false;
        return true;
    }

    // After a complete read: whether the series can go on on this board.
    bool fits() {
        if (g_.PlayerNo < 1 || g_.PlayerNo > g_.PlayerCount)
            return reject("Der Spieler am Zug (" + decimal(g_.PlayerNo) + ") gehört nicht zu den " +
                          decimal(g_.PlayerCount) + " Spielern.");
        if (g_.MoveNo == 0) return reject("Die Zugnummer ist 0, es läuft also keine Serie.");
        if (g_.GameNo == 0) return reject("Die Spielnummer ist 0.");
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
        message_ = "Die gespeicherte Spielserie in " + ini_.path() +
                   " kann nicht fortgesetzt werden: " + why;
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
        const std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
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

    IniFile ini_;
    engine::GameState& g_;
    const engine::Clock& clock_;
    std::string message_;
};

}  // namespace

void writeSavedGame(const std::string& path, const engine::GameState& s) {
    const int players = std::clamp(s.PlayerCount, 0, engine::kMaxPlayers);
    const int figures = std::clamp(s.FigureCount, 0, engine::kMaxFigures);
    IniFile::Editor editor(path);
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
        editor.setString(kResult, "Player" + decimal(p), formatFixed(s.Result[p], kResultDecimals));
    for (int p = 1; p <= players; ++p)
        editor.setBool(kResult, "ThisRound" + decimal(p), s.ThisRound[p]);
    for (int p = 1; p <= players; ++p)
        editor.setString(kResults, "AllResult" + decimal(p),
                         formatFixed(s.AllResult[p], kResultDecimals));
    editor.commit();
}

LoadResult loadSavedGame(const std::string& path, const engine::GameState& fresh,
                         const engine::Clock& clock) {
    LoadResult result;
    result.state = fresh;
    result.state.InPlaying = false;

    engine::GameState g = result.state;
    Loader loader(path, g, clock);
    if (loader.read() && loader.fits()) {
        g.InPlaying = true;
        result.state = g;
        result.loaded = true;
    } else {
        result.message = loader.message();
    }
    return result;
}

LoadResult loadSavedGame(const std::string& path, const engine::GameState& fresh) {
    const engine::SystemClock clock;
    return loadSavedGame(path, fresh, clock);
}

bool deleteSavedGame(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace storage
