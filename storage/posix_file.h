#pragma once
// Descriptor-level file access shared by the atomic writer and the results log: a
// descriptor that is closed on every way out of a scope, and a write that goes on
// until every byte is out.

#include <string_view>

namespace storage {

// Owns an open descriptor (or -1) and closes it when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const noexcept { return fd_; }
    bool isOpen() const noexcept { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded: it can report a deferred
    // write error, so a writer must ask rather than leave it to the destructor.
    bool close() noexcept;

private:
    int fd_;
};

// Writes all of `bytes`, going on after partial writes and interruptions; false when
// the system refuses a write.
bool writeAll(int fd, std::string_view bytes) noexcept;

// A process over its file-size limit (or a full quota) gets SIGXFSZ, which ends it
// with the unsaved series; ignored, the write fails with EFBIG like any refused one.
// Every writer calls it before its first write.
void ignoreFileSizeSignal();

}  // namespace storage
