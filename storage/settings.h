#pragma once
// The user's choices between runs: the settings file with its sections "Timer",
// "Games", "Title" and "Player". Every key and its default stand in one table in
// settings.cpp.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/random.h"
#include "engine/types.h"
#include "storage/ini_document.h"

namespace storage {

struct Settings {
    std::int32_t Intervall;                      // IntervallEdit, as stored (the control clamps it)
    bool InPlaying;                              // a saved series waits in the saved game file
    bool Placed;                                 // PlaceCheckBox
    bool Shown;                                  // ShowBox
    std::int32_t GamesNo;                        // GameCounterEdit ("Games"/"No")
    std::vector<std::string> TitleLines;         // TitleMemo, UTF-8
    std::int32_t PlayerNo;                       // PlayerCount as stored, possibly outside 2..32
    engine::PerPlayer<std::string> PlayerNames;  // 1..32, UTF-8
    engine::PerPlayer<engine::Colour> Colors;    // 0 is white; 1..32 the players
    engine::PerPlayer<engine::TMoveValues> MoveValues;  // 1..32

    // The defaults of a missing file, except the colours of players 16..32, which
    // have no fixed default (they are drawn when the file is read) and stay black.
    Settings();
};

// The settings as the file holds them, every missing or unreadable value taking its
// default, read in the order that the window applies them: Intervall, InPlaying,
// Placed, Shown, games, title (the lines up to the first empty one, at most
// LineCount), player count; then the generator is seeded from the clock and for each
// player slot 1..32 its name, colour and move values. Before the colour of slot
// 16..32 is read, three draws of 0..255 (blue, green, red) make its default, also
// when the key is there. The six weights are brought into 0..1000, as the dialog's
// edits keep them. A missing file is no error. A file whose read is refused (a
// FIFO, a device or a folder in its place, or one far too large for a settings
// file) is not read: every value takes its default and, when `refusal` is given,
// it receives why, as a German sentence for the user (else it is left empty).
Settings readSettings(const std::string& path, engine::RandomSource& rng,
                      std::string* refusal = nullptr);
// The same over the file's bytes.
Settings parseSettings(std::string_view bytes, engine::RandomSource& rng);

// Writes every key in the file's order (all 32 player slots, a "Line" key for every
// title line, empty ones too) in one rewrite that keeps the file's other lines.
// Throws WriteError ("nach <path> kann nicht geschrieben werden"), and then nothing
// of this write reaches the file.
void writeSettings(const std::string& path, const Settings& settings);
// The same sets on a document in memory.
void storeSettings(IniDocument& document, const Settings& settings);

// Writes only "Games"/"InPlaying" = 0. Throws WriteError when refused.
void clearInPlaying(const std::string& path);
// Writes only player `slot`'s (1..32) move values, its random flag and six weights, in
// one rewrite that keeps the file's other lines. Throws WriteError when refused, and
// then nothing of this write reaches the file.
void writePlayerMoveValues(const std::string& path, int slot, const engine::TMoveValues& values);

}  // namespace storage
