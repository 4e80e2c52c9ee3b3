#pragma once
// The three files of the program lie next to its executable and share its name.

#include <string>
#include <string_view>

namespace ui {

struct FileNames {
    std::string settings;    // ".ini"
    std::string savedGame;   // ".cfg"
    std::string resultsLog;  // ".log"
};

// `path` with the extension of its file name replaced by `extension` (which
// includes the dot), or with `extension` appended when the file name has none.
// The extension is the part from the last dot of the file name on; a dot in a
// folder name is not one, and neither is the leading dot of a hidden file
// (".tessarix" gets ".tessarix.ini", not ".ini").
std::string replaceExtension(std::string_view path, std::string_view extension);

// The settings, saved game and results log files of the executable at
// `executablePath` (absolute, '/' separating folders).
FileNames deriveFileNames(std::string_view executablePath);

}  // namespace ui
