#pragma once
// Hands weights to the window: player P's strategy in the window's settings file, through
// the project's settings code, so the window's next start plays them.

#include <string>

#include "engine/types.h"

namespace cli {

// Why the settings file cannot take the weights (it exists but cannot be read, or cannot
// be written), or empty when it can; checked before a run.
std::string settingsFileProblem(const std::string& path);

// Sets player `slot`'s six weights and clears its random flag, in one atomic rewrite
// that keeps every other line of the file byte for byte (a missing file is created).
// Throws storage::WriteError when refused; the file is then unchanged.
void writePlayerWeights(const std::string& path, int slot, engine::TMoveValues values);

}  // namespace cli
