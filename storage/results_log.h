#pragma once
// The results log: one block of text appended for every finished series, in
// Windows-1252 with CR LF line ends, never read back.

#include <string>
#include <string_view>
#include <vector>

#include "engine/game_state.h"

namespace storage {

// The block for the series of `state` that ended at the date-time endTime: the
// title lines, the header with start and end stamps, the move counts, the
// duration, one line per player and an empty line. Names and title lines are
// UTF-8 and go out as Windows-1252 ("?" for a character it lacks). The duration's
// days are those of the whole milliseconds of endTime - StartTime, so both of its
// forms in the line agree.
std::string resultsLogBlock(const engine::GameState& state,
                            const std::vector<std::string>& titleLines, double endTime);

// Appends the block to the log, creating the file when it is missing, whole or not at
// all: a refused write (a full disk) cuts the file back to its old size, and removes it
// when this append created it. Throws WriteError ("Die Ergebnisdatei <path> kann nicht
// geschrieben werden"; english() with the cause) when the file can be neither opened
// nor written, or is no regular file.
void appendResultsLog(const std::string& path, const std::string& block);

// Why the file `head` opens (its first bytes, up to a few kilobytes) is no results log,
// as the end of "it is no results log: ..."; empty for a results log and for an empty
// file. A results log is text with CR LF line ends whose first lines hold a series'
// header ">>> N\t Spieler\t...", after the title lines if any.
std::string notResultsLogReason(std::string_view head);
// The same for the file at `path`, read up to its first 64 KB; empty when it is missing.
std::string notResultsLogFileReason(const std::string& path);

}  // namespace storage
