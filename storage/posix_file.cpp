/*
 * Thin wrappers over POSIX calls that report failure as a bool and leave the message to the
 * caller.
 */
#include "storage/posix_file.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <mutex>

namespace storage {

bool FileDescriptor::close() noexcept {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    // Forgotten even when the close failed, so the destructor cannot close a number the system has
    // since handed out again.
    fd_ = -1;
    return rc == 0;
}

bool writeAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ignoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

}  // namespace storage
