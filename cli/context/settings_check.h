#pragma once
// A settings file as the command line takes it: refused when it is no settings file at
// all (empty, binary, no section of one), and each value that the window would correct
// on reading (a weight outside 0..1000, a count that is no number) named in a warning,
// since on the command line nobody sees the window's corrected controls.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Why the bytes are no settings file, or empty when they may be one.
std::string notSettingsReason(std::string_view bytes);

// One line for each value the window would correct, for the first `players` players.
std::vector<std::string> settingsCorrections(std::string_view bytes, std::int32_t players);

}  // namespace cli
