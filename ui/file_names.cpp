/*
 * Derives three sibling paths by string work alone, swapping the extension of one executable path
 * three times.
 */
#include "ui/file_names.h"

namespace ui {

std::string replaceExtension(std::string_view path, std::string_view extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // In "/a.b/run" the last dot, at 2, precedes nameStart, 5, so nothing is cut.
    const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
    std::string result(hasExtension ? path.substr(0, dot) : path);
    result += extension;
    return result;
}

FileNames deriveFileNames(std::string_view executablePath) {
    return {replaceExtension(executablePath, ".ini"), replaceExtension(executablePath, ".cfg"),
            replaceExtension(executablePath, ".log")};
}

}  // namespace ui
