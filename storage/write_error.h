#pragma once
// The one error type of the persistence layer: a file that could not be written.

#include <stdexcept>
#include <string>

namespace storage {

// Raised when the system refuses a write. what() is the German text the window shows;
// the command-line program, which speaks English, says english() instead. Both name the
// file; english() also the cause when it is known.
class WriteError : public std::runtime_error {
public:
    // `cause` in English ("No space left on device"), empty when unknown.
    WriteError(const std::string& german, std::string path, std::string cause)
        : std::runtime_error(german), path_(std::move(path)), cause_(std::move(cause)) {}

    const std::string& path() const noexcept { return path_; }
    const std::string& cause() const noexcept { return cause_; }
    // "cannot write <path>: <cause>", or `doing` in place of "write" ("append to").
    std::string english(const std::string& doing = "write") const {
        return "cannot " + doing + " " + path_ + (cause_.empty() ? "" : ": " + cause_);
    }

private:
    std::string path_, cause_;
};

// "nach <path> kann nicht geschrieben werden": a refused write of an INI file.
WriteError iniWriteError(const std::string& path, const std::string& cause);

}  // namespace storage
