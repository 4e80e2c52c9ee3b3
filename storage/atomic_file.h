#pragma once
// Whole-file reads, and whole-file writes that replace the old file in one step,
// so that an interrupted save leaves either the old or the new file on disk.

#include <optional>
#include <string>
#include <string_view>

namespace storage {

enum class ReadStatus { Read, Missing, Failed };

struct FileContent {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;  // the whole file when status is Read
};

// The whole file; Missing when there is no such file, Failed when it exists (or
// its folder cannot be searched) but cannot be read, e.g. a folder in its place.
FileContent readWholeFile(const std::string& path);

// Writes the bytes to a fresh temporary file beside path, flushes it to the disk
// and renames it over path (over the file a symbolic link at path leads to, so the
// link stays); an existing file keeps its permission bits. Returns
// false, with nothing changed at path and no temporary left, when any step fails
// or when the file exists but is not writable for this user.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// For tests only: called with the temporary's path after it has been flushed and
// before it is renamed over the target. A hook that throws makes the write fail;
// one that ends the process shows what a crash at that moment leaves behind.
using BeforeRenameHook = void (*)(const std::string& temporaryPath);
void setBeforeRenameHookForTesting(BeforeRenameHook hook) noexcept;

}  // namespace storage
