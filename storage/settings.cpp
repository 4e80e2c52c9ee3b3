/*
 * One table of keys drives the defaults, the reading and the writing: each entry pairs a section
 * and a name with the member that holds the value, and std::visit picks the conversion by that
 * member's type. The constructor lays down the defaults, readValues overwrites them from an
 * IniReader, and storeSettings puts them into an IniDocument in the same order. Order counts while
 * reading, because colour defaults are drawn from the generator between the keys.
 */
#include "storage/settings.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <variant>

#include "engine/game_state.h"
#include "storage/atomic_file.h"
#include "storage/ini_file.h"

namespace storage {

namespace {

using engine::TMoveValues;

// Keys whose value is not a plain field: the title lines with their count, and the
// name and colour of a player slot, whose defaults depend on the slot.
struct LineCountKey {};
struct PlayerName {};
struct PlayerColour {};

// Where a key's value goes: a field of Settings, or (for the player keys, which
// stand once per slot with the slot number after the name) a field of the slot.
using Target = std::variant<std::int32_t Settings::*, bool Settings::*, std::int32_t TMoveValues::*,
                            bool TMoveValues::*, LineCountKey, PlayerName, PlayerColour>;

// The type of target decides how def and the file's text are converted, so a further key of a
// known kind needs its field and a table entry, but no new code for reading or writing.
struct Key {
    const char* section;
    const char* name;
    std::int32_t def;  // booleans: 1 true, 0 false; names and colours: see below
    Target target;
};

// Every key of the file with its default, in the file's order, which is also the
// order of reading. The name of slot n defaults to "Spieler n"; its colour to the
// colour table for n <= 15 and to a random colour above.
const std::array kKeys = {
    Key{"Timer", "Intervall", 1, &Settings::Intervall},
    Key{"Games", "InPlaying", 0, &Settings::InPlaying},
    Key{"Games", "Placed", 1, &Settings::Placed},
    Key{"Games", "Shown", 1, &Settings::Shown},
    Key{"Games", "No", 1, &Settings::GamesNo},
    Key{"Title", "LineCount", 0, LineCountKey{}},  // then "Line" + k for k = 1..count
    Key{"Player", "No", 2, &Settings::PlayerNo},
    Key{"Player", "Name", 0, PlayerName{}},
    Key{"Player", "Color", 0, PlayerColour{}},
    Key{"Player", "Random", 1, &TMoveValues::Random},
    Key{"Player", "Position", 0, &TMoveValues::Position},
    Key{"Player", "GetHome", 0, &TMoveValues::GetHome},
    Key{"Player", "EnemyPos", 0, &TMoveValues::EnemyPos},
    Key{"Player", "Hit", 0, &TMoveValues::Hit},
    Key{"Player", "HitDist", 0, &TMoveValues::HitDist},
    Key{"Player", "EnemyDist", 0, &TMoveValues::EnemyDist},
};

// The range the player settings dialog keeps every weight in.
constexpr std::int32_t kMinWeight = 0;
constexpr std::int32_t kMaxWeight = 1000;

// These two must spell the table's InPlaying entry, or clearInPlaying would write a key that
// readValues does not look at.
constexpr const char* kGames = "Games";
constexpr const char* kInPlaying = "InPlaying";

// Told from the target's type alone: members of TMoveValues and the name and colour tags stand
// once per slot, so "Position" is stored as "Position1" to "Position32".
bool isPlayerKey(const Key& key) {
    return std::holds_alternative<std::int32_t TMoveValues::*>(key.target) ||
           std::holds_alternative<bool TMoveValues::*>(key.target) ||
           std::holds_alternative<PlayerName>(key.target) ||
           std::holds_alternative<PlayerColour>(key.target);
}

// Joins several lambdas into one callable, from which std::visit picks the one matching the
// alternative held. An alternative without a lambda fails to compile, so a new kind of target
// cannot be forgotten in a visit.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;  // clang 14 deduces no aggregate without it

// The number follows without a separator: "Line" and 3 give "Line3".
std::string numbered(const char* name, int n) { return name + std::to_string(n); }

}  // namespace

Settings::Settings() {
    for (const Key& key : kKeys) {
        // A plain key passes once and ignores n; a player key passes once for every slot.
        for (int n = 1; n <= (isPlayerKey(key) ? engine::kMaxPlayers : 1); ++n) {
            std::visit(Overloaded{
                           [&](std::int32_t Settings::*m) { this->*m = key.def; },
                           [&](bool Settings::*m) { this->*m = key.def != 0; },
                           [&](std::int32_t TMoveValues::*m) { MoveValues[n].*m = key.def; },
                           [&](bool TMoveValues::*m) { MoveValues[n].*m = key.def != 0; },
                           [&](LineCountKey) { TitleLines.clear(); },
                           [&](PlayerName) { PlayerNames[n] = engine::defaultPlayerName(n); },
                           [&](PlayerColour) {
                               // Slots past the end of the colour table stay 0 here, so that
                               // constructing Settings needs no generator; readValues draws their
                               // defaults.
                               Colors[n] = n < static_cast<int>(engine::kDefaultColors.size())
                                               ? engine::kDefaultColors[n]
                                               : 0;
                           },
                       },
                       key.target);
        }
    }
    // The slot loop starts at 1 and no key covers index 0, so its colour and move values are set
    // by hand.
    Colors[0] = engine::kWhite;
    MoveValues[0] = {};
}

namespace {

// Starts from a constructed Settings, so the slot names and the table colours are already in place
// as the defaults to fall back on.
Settings readValues(const IniReader& ini, engine::RandomSource& rng) {
    Settings s;
    auto read = [&](const Key& key, int n) {
        // Slot 0 marks a key without a number, here and in storeSettings.
        const std::string name = n == 0 ? key.name : numbered(key.name, n);
        std::visit(
            Overloaded{
                [&](std::int32_t Settings::*m) {
                    s.*m = ini.readInteger(key.section, name, key.def);
                },
                [&](bool Settings::*m) { s.*m = ini.readBool(key.section, name, key.def != 0); },
                [&](std::int32_t TMoveValues::*m) {
                    // A weight outside the dialog's range could leave no move scoring
                    // above "no move", and a player that never moves ends no game.
                    s.MoveValues[n].*m = std::clamp(ini.readInteger(key.section, name, key.def),
                                                    kMinWeight, kMaxWeight);
                },
                [&](bool TMoveValues::*m) {
                    s.MoveValues[n].*m = ini.readBool(key.section, name, key.def != 0);
                },
                [&](LineCountKey) {
                    const std::int32_t count = ini.readInteger(key.section, name, key.def);
                    // A count of zero or less reads no line at all.
                    for (std::int32_t k = 1; k <= count; ++k) {
                        std::string line = ini.readString(key.section, numbered("Line", k), "");
                        // A missing line reads as empty too, so a LineCount far above the real
                        // number of lines ends at the first gap. With LineCount 5, Line1 and Line2
                        // filled and Line3 missing, two titles result, even if Line4 is there.
                        if (line.empty()) break;
                        s.TitleLines.push_back(std::move(line));
                    }
                },
                [&](PlayerName) {
                    s.PlayerNames[n] = ini.readString(key.section, name, s.PlayerNames[n]);
                },
                [&](PlayerColour) {
                    engine::Colour def = s.Colors[n];
                    // The draws are made before the key is looked up and whether or not it exists,
                    // so the colours drawn for later slots do not depend on which keys the file
                    // holds.
                    if (n >= static_cast<int>(engine::kDefaultColors.size())) {
                        // Three separate statements fix the order of the draws; as arguments of
                        // one call they could be evaluated in any order.
                        const auto blue = static_cast<int>(rng.below(256));
                        const auto green = static_cast<int>(rng.below(256));
                        const auto red = static_cast<int>(rng.below(256));
                        def = engine::makeColour(red, green, blue);
                    }
                    // The default passes through the signed type that readInteger takes, and the
                    // result is cast back to Colour, the counterpart of the signed text written by
                    // storeSettings.
                    s.Colors[n] = static_cast<engine::Colour>(
                        ini.readInteger(key.section, name, static_cast<std::int32_t>(def)));
                },
            },
            key.target);
    };

    // Two passes: first the plain keys, then slot by slot, so that all keys of slot 1 are read
    // before the first key of slot 2.
    for (const Key& key : kKeys)
        if (!isPlayerKey(key)) read(key, 0);
    s.Colors[0] = engine::kWhite;
    // Must come before the slot loop, which makes the first draws. Whatever sequence the caller
    // had set up in rng is lost.
    rng.reseedFromClock();
    for (int n = 1; n <= engine::kMaxPlayers; ++n)
        for (const Key& key : kKeys)
            if (isPlayerKey(key)) read(key, n);
    return s;
}

std::string boolText(bool value) { return value ? "1" : "0"; }

}  // namespace

// Shares readValues with readSettings, so rng is reseeded and drawn from here as well.
Settings parseSettings(std::string_view bytes, engine::RandomSource& rng) {
    return readValues(IniReader(bytes), rng);
}

Settings readSettings(const std::string& path, engine::RandomSource& rng, std::string* refusal) {
    const FileContent file = readWholeFile(path);
    // Cleared before the status is looked at, so a message from an earlier call does not survive a
    // successful read.
    if (refusal != nullptr) refusal->clear();
    // A missing file is left out on purpose: it is the normal first start and gives the defaults
    // without a message.
    if (file.status != ReadStatus::Read && file.status != ReadStatus::Missing && refusal != nullptr)
        *refusal = "Die Einstellungen in " + path + " wurden nicht gelesen, " +
                   refusalReason(file.status) + "; es gelten die Voreinstellungen.";
    // Without content an empty reader is used instead of returning Settings() directly, so that
    // the high slots still get their random colours.
    return readValues(file.status == ReadStatus::Read ? IniReader(file.bytes) : IniReader(), rng);
}

void storeSettings(IniDocument& doc, const Settings& s) {
    auto write = [&](const Key& key, int n) {
        const std::string name = n == 0 ? key.name : numbered(key.name, n);
        std::visit(Overloaded{
                       [&](std::int32_t Settings::*m) {
                           doc.set(key.section, name, std::to_string(s.*m));
                       },
                       [&](bool Settings::*m) { doc.set(key.section, name, boolText(s.*m)); },
                       [&](std::int32_t TMoveValues::*m) {
                           doc.set(key.section, name, std::to_string(s.MoveValues[n].*m));
                       },
                       [&](bool TMoveValues::*m) {
                           doc.set(key.section, name, boolText(s.MoveValues[n].*m));
                       },
                       [&](LineCountKey) {
                           // Line keys above the new count stay in the document from earlier
                           // saves, and LineCount hides them: after three titles, saving one
                           // leaves Line2 and Line3 behind, but reading stops at Line1.
                           doc.set(key.section, name, std::to_string(s.TitleLines.size()));
                           for (std::size_t k = 0; k < s.TitleLines.size(); ++k)
                               doc.set(key.section, numbered("Line", static_cast<int>(k + 1)),
                                       s.TitleLines[k]);
                       },
                       [&](PlayerName) { doc.set(key.section, name, s.PlayerNames[n]); },
                       [&](PlayerColour) {
                           // As a signed word, so that any value read comes back as it was.
                           doc.set(key.section, name,
                                   std::to_string(static_cast<std::int32_t>(s.Colors[n])));
                       },
                   },
                   key.target);
    };

    // The same two passes as in readValues, which gives new keys the order in which they are read.
    for (const Key& key : kKeys)
        if (!isPlayerKey(key)) write(key, 0);
    for (int n = 1; n <= engine::kMaxPlayers; ++n)
        for (const Key& key : kKeys)
            if (isPlayerKey(key)) write(key, n);
}

// All sets are gathered in the editor's document first; the file is written by commit(), once,
// after storeSettings has finished.
void writeSettings(const std::string& path, const Settings& s) {
    IniFile::Editor editor(path);
    storeSettings(editor.document(), s);
    editor.commit();
}

void clearInPlaying(const std::string& path) { IniFile(path).writeBool(kGames, kInPlaying, false); }

void writePlayerMoveValues(const std::string& path, int slot, const TMoveValues& values) {
    // The slot becomes part of the key names. With NDEBUG defined the check is gone, so callers
    // have to keep the range themselves.
    assert(slot >= 1 && slot <= engine::kMaxPlayers);
    IniFile::Editor editor(path);
    for (const Key& key : kKeys) {
        const std::string name = numbered(key.name, slot);
        // get_if gives null for every other kind of target, so names, colours and plain keys are
        // passed over. The first * of "**" belongs to the .* operator, the second fetches the
        // member pointer out of the variant.
        if (const auto* weight = std::get_if<std::int32_t TMoveValues::*>(&key.target))
            editor.setInteger(key.section, name, values.**weight);
        else if (const auto* flag = std::get_if<bool TMoveValues::*>(&key.target))
            editor.setBool(key.section, name, values.**flag);
    }
    editor.commit();
}

}  // namespace storage
