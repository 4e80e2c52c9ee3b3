#pragma once
// The results log: one block of text appended for every finished series, in
// Windows-1252 with CR LF line ends, never read back.

#include <string>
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

// Appends the block to the log, creating the file when it is missing. Throws
// WriteError ("Die Ergebnisdatei <path> kann nicht geschrieben werden") when the
// file can be neither opened nor written; what was written before stays.
void appendResultsLog(const std::string& path, const std::string& block);

}  // namespace storage
