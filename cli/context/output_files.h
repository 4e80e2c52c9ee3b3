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

#include <cstdint>
#include <functional>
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

// A file written line by line as the games come. Every write hands the system whole
// lines in one call, and a write the system refuses part way (a full disk) is cut back
// to where it began, so the file always ends with a whole line.
class StreamFile {
public:
    StreamFile() = default;
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;
    ~StreamFile();

    // Creates or empties the file and writes `head`; false when it cannot.
    bool open(const std::string& path, std::string_view head);
    // Goes on with a file a stopped run wrote: keeps its first `keep` bytes (see
    // continuePoint), drops the rest, appends after them. A file that is missing is
    // opened as open() does.
    bool reopen(const std::string& path, std::string_view head, std::int64_t keep);
    bool write(std::string_view text);
    bool close();
    bool failed() const noexcept { return failed_; }
    // Why the last write or open failed ("No space left on device").
    const std::string& failure() const noexcept { return failure_; }
    const std::string& path() const noexcept { return path_; }

private:
    bool fail(int errorNumber);
    int fd_ = -1;
    std::string path_, failure_;
    bool failed_ = false;
};

// Where a stopped run's line file ends that is to be continued after `lastKept`
// records: the file opens with `head`, then holds lines whose first field is a record
// number, in order. The answer is the length of the file up to and with the last whole
// line numbered lastKept or less (a cut last line and the lines after the checkpoint are
// dropped), -1 when the file is missing, or an error text when it is no such file or
// when `belongs` refuses its last kept line (it is another run's).
struct ContinuePoint {
    std::int64_t keep = -1;
    std::string error;
};
ContinuePoint continuePoint(const std::string& path, std::string_view head, std::int64_t lastKept,
                            const std::function<bool(std::string_view line)>& belongs);

}  // namespace cli
