#pragma once
// The unfinished series between runs: the saved game file with its sections
// "General", "Player" + p, "Result" and "Results".

#include <string>
#include <string_view>

#include "engine/clock.h"
#include "engine/game_state.h"
#include "storage/ini_document.h"

namespace storage {

// Writes the series of `state` for its PlayerCount players and FigureCount figures in
// the file's order, in one rewrite that keeps keys of earlier saves this one does
// not touch. StartTime goes out in the 23-character scientific form, the results
// with 12 decimals, always with ".". Throws WriteError ("nach <path> kann nicht
// geschrieben werden"); then nothing of this write reaches the file.
void writeSavedGame(const std::string& path, const engine::GameState& state);
// The same sets on a document in memory.
void storeSavedGame(IniDocument& document, const engine::GameState& state);

struct LoadResult {
    // The whole series was read and its position fits the board.
    bool loaded = false;
    // Why a file that was there cannot be resumed (German, for the user); empty when
    // the load stopped without a message (no file, or a value it must have is
    // missing) and when it succeeded.
    std::string message;
    // When loaded: the fresh state with the series applied, board tags, start and
    // finish counts as the position shows them, and InPlaying true. Otherwise the
    // fresh state unchanged: nothing of a load that stops is kept.
    engine::GameState state;
};

// Reads the series saved at path onto `fresh`, the state right after BuildBoard
// for the configured players and figures; only the sections of players 1..N are
// read. A missing StartTime, or one beyond the dates of the years 1 to 9999, takes
// clock.now(); a missing AllMoves keeps fresh.AllMoves. Counters and results that
// no series can reach, and positions that play cannot reach, are refused with a
// message. A file that is no regular file, or one far too large, is refused unread.
// The file is never changed.
LoadResult loadSavedGame(const std::string& path, const engine::GameState& fresh,
                         const engine::Clock& clock);
// The same over the file's bytes; `path` only names the file in the message.
LoadResult parseSavedGame(std::string_view bytes, const std::string& path,
                          const engine::GameState& fresh, const engine::Clock& clock);
// The same with the system clock.
LoadResult loadSavedGame(const std::string& path, const engine::GameState& fresh);

// Removes the file. A missing file, or one that cannot be removed, is no error;
// returns whether the file is gone.
bool deleteSavedGame(const std::string& path);

}  // namespace storage
