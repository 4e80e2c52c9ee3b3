#include "support/core/executable_path.h"

#include <filesystem>
#include <system_error>

namespace support {

std::string runningExecutablePath() {
    std::error_code error;
    // The kernel's link to the process image names the file even when the program was
    // started through a relative path or a symbolic link.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return path.string();
}

}  // namespace support
