#pragma once
// Whole-file reads, and whole-file writes that replace the old file in one step,
// so that an interrupted save leaves either the old or the new file on disk.

#include <cstddef>
#include <string>
#include <string_view>

namespace storage {

// A settings file holds some ten kilobytes; anything this large is no file of ours,
// and reading it whole could run the program out of memory.
inline constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

enum class ReadStatus {
    Read,
    Missing,     // no such file
    Failed,      // it exists (or its folder cannot be searched) but cannot be read
    NotRegular,  // a folder, a FIFO, a device or a socket stands there
    TooLarge,    // more than kMaxFileSize bytes
};

struct FileContent {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;  // the whole file when status is Read
};

// The whole file, when it is a regular one (or a link to one) of at most
// kMaxFileSize bytes. Never blocks: a FIFO or a device is refused without being
// read, so an endless or never-ending source cannot hang or exhaust the program.
FileContent readWholeFile(const std::string& path);

// Why a read was refused, as the end of a German sentence ("... nicht gelesen
// werden: <reason>"); empty for Read and Missing.
std::string refusalReason(ReadStatus status);

// Writes the bytes to a fresh temporary file beside path, flushes it to the disk
// and renames it over path (over the file a symbolic link at path leads to, so the
// link stays); an existing file keeps its permission bits. Temporaries of earlier
// writes to path that a crash left behind are removed first. Returns false, with
// nothing changed at path and no temporary left, when any step fails, when the
// file exists but is not writable for this user, or when what stands at path (or
// where its link leads) is not a regular file: a device or FIFO is never replaced.
// A file-size limit makes the write fail instead of ending the process.
struct WriteOutcome {
    // Empty when the file was written, else why not, in English: the system's reason
    // ("No space left on device") or what stands at the path ("it is a device, not a
    // regular file").
    std::string failure;
    explicit operator bool() const noexcept { return failure.empty(); }
};
WriteOutcome writeFileAtomically(const std::string& path, std::string_view bytes);

// The system's reason for an error number, in English whatever the locale.
std::string systemReason(int errorNumber);

// Removes the temporaries of writes under way in this process. Safe in a signal handler
// (it only calls unlink): a process that a second Ctrl-C ends at once calls it first, so
// no half-written temporary is left beside the file it was to replace.
void removeTemporariesInFlight() noexcept;

// For tests only: called with the temporary's path after it has been flushed and
// before it is renamed over the target. A hook that throws makes the write fail;
// one that ends the process shows what a crash at that moment leaves behind.
using BeforeRenameHook = void (*)(const std::string& temporaryPath);
void setBeforeRenameHookForTesting(BeforeRenameHook hook) noexcept;

}  // namespace storage
