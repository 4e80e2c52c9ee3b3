#pragma once
// Where the running program's own image lies.

#include <string>

namespace support {

// The absolute path of the running program's executable, or an empty text when the
// system does not tell it.
std::string runningExecutablePath();

}  // namespace support
