#pragma once
// The one error type of the persistence layer: a file that could not be written.

#include <stdexcept>
#include <string>

namespace storage {

// Raised when the system refuses a write; what() is the German text for the user.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "nach <path> kann nicht geschrieben werden": a refused write of an INI file.
WriteError iniWriteError(const std::string& path);

}  // namespace storage
