#pragma once
// Every file a command writes or reads, checked before the first game: a path that is
// empty, names a folder, a FIFO, a device or a socket, lies in a folder that does not
// exist or cannot take a new file, or names a file already named by another option is
// refused with one line naming the option, before anything is played or written. Files
// are compared, not names: one file under two names (a hard or symbolic link), and a
// dangling link to where another option writes, are one file. Every file option of
// every command goes through addOutput or addInput. The checks never leave anything
// behind.
//
// Outputs are written whole (a temporary renamed over the path), appended (the results
// log), or streamed as the games come (the per-game file: its lines survive any stop).

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class OutputKind { Whole, Append, Stream };

class OutputFiles {
public:
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Checks an output now; throws BadInput naming `option`. An empty `path` is refused:
    // callers pass only the options that were given.
    void addOutput(const std::string& option, const std::string& path, OutputKind kind);
    // Checks an input: a readable regular file (never a FIFO, which would block). Another
    // option may not write it.
    void addInput(const std::string& option, const std::string& path);

    // Writes a whole output; tells on standard error and returns false when it fails.
    bool writeWhole(const std::string& path, std::string_view bytes) const;

private:
    struct Entry;
    void claim(const std::string& option, const std::string& path);
    std::vector<std::unique_ptr<Entry>> entries_;
};

// Why `path` cannot be written as `kind` (empty when it can); nothing is left behind.
std::string unwritableReason(const std::string& path, OutputKind kind = OutputKind::Whole);
// Why `path` cannot be read as a file (empty when it can).
std::string unreadableReason(const std::string& path);

// A file written line by line as the games come, flushed at every line batch, so that
// whatever ends the program leaves every line written before it whole.
class StreamFile {
public:
    // Creates or empties the file; false when it cannot be opened.
    bool open(const std::string& path);
    ~StreamFile();
    bool write(std::string_view text);
    bool flush();
    bool close();
    bool failed() const noexcept { return failed_; }
    const std::string& path() const noexcept { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

}  // namespace cli
