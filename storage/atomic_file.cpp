#include "storage/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "storage/posix_file.h"

namespace storage {

namespace {

BeforeRenameHook beforeRenameHook = nullptr;

// The temporaries being written, where a signal handler can read them without locks: a
// slot is claimed (1), its path copied, then marked ready (2); only ready slots are
// removed. Writes beyond the slots' number go unlisted, as writes did before.
struct TemporarySlot {
    std::atomic<int> state{0};
    char path[4096];
};
TemporarySlot temporaries[16];
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

class ListedTemporary {
public:
    explicit ListedTemporary(const std::string& path) {
        if (path.size() >= sizeof(TemporarySlot::path)) return;
        for (TemporarySlot& slot : temporaries) {
            int free = 0;
            if (!slot.state.compare_exchange_strong(free, 1)) continue;
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(2);
            slot_ = &slot;
            return;
        }
    }
    ListedTemporary(const ListedTemporary&) = delete;
    ListedTemporary& operator=(const ListedTemporary&) = delete;
    ~ListedTemporary() {
        if (slot_ != nullptr) slot_->state.store(0);
    }

private:
    TemporarySlot* slot_ = nullptr;
};

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<name>.~<pid>-<n>.tmp": the temporaries of this program's writes to <name>.
std::string temporaryName(const std::string& path, long pid, unsigned n) {
    return path + ".~" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

bool allDigits(std::string_view s) {
    if (s.empty() || s.size() > 18) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The writer's process id when `entry` is a temporary of a write to `name`, else 0.
long temporaryOwner(std::string_view entry, std::string_view name) {
    if (!entry.starts_with(name)) return 0;
    entry.remove_prefix(name.size());
    if (!entry.starts_with(".~") || !entry.ends_with(".tmp")) return 0;
    entry = entry.substr(2, entry.size() - 2 - 4);
    const auto dash = entry.find('-');
    if (dash == std::string_view::npos || !allDigits(entry.substr(0, dash)) ||
        !allDigits(entry.substr(dash + 1)))
        return 0;
    return std::atol(std::string(entry.substr(0, dash)).c_str());
}

// Removes the temporaries that killed writes to path left behind: those of our
// naming whose writer no longer runs. A live writer's file is left alone, and so is
// every other file of the folder, links and folders included.
void removeStaleTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = ::readdir(dir)) {
        const long pid = temporaryOwner(e->d_name, name);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string stale = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(stale.c_str());
    }
    ::closedir(dir);
}

// Creates a temporary file next to path that no other writer uses; the new file's
// mode is 0666 less the umask, as any new file would get.
int createTemporary(const std::string& path, std::string& temporaryPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = temporaryName(path, ::getpid(), counter.fetch_add(1));
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The file that path names: where a symbolic link leads, so that the rename
// replaces the linked file rather than the link. A link that leads nowhere is
// replaced itself, as there is no file behind it to keep.
std::string resolvedTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

FileContent readWholeFile(const std::string& path) {
    FileContent content;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (raw < 0) {
        content.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return content;
    }
    FileDescriptor fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        content.status = ReadStatus::Failed;
        return content;
    }
    if (!S_ISREG(st.st_mode)) {
        content.status = ReadStatus::NotRegular;
        return content;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize) {
        content.status = ReadStatus::TooLarge;
        return content;
    }
    content.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            content.status = ReadStatus::Failed;
            content.bytes.clear();
            return content;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (content.bytes.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
            content.status = ReadStatus::TooLarge;
            content.bytes.clear();
            return content;
        }
        content.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    content.status = ReadStatus::Read;
    return content;
}

std::string refusalReason(ReadStatus status) {
    switch (status) {
        case ReadStatus::Read:
        case ReadStatus::Missing:
            break;
        case ReadStatus::Failed:
            return "die Datei kann nicht gelesen werden";
        case ReadStatus::NotRegular:
            return "sie ist keine gewöhnliche Datei";
        case ReadStatus::TooLarge:
            return "sie ist größer als " + std::to_string(kMaxFileSize >> 20) + " MB";
    }
    return "";
}

std::string systemReason(int errorNumber) {
    // strerror_r's messages follow the C locale, which this program never changes; the
    // GNU form may return a static text instead of filling the buffer.
    char buffer[256] = {};
    const char* text = ::strerror_r(errorNumber, buffer, sizeof buffer);
    return text != nullptr && *text != '\0' ? text : "error " + std::to_string(errorNumber);
}

WriteOutcome writeFileAtomically(const std::string& linkOrPath, std::string_view bytes) {
    ignoreFileSizeSignal();
    const std::string path = resolvedTarget(linkOrPath);
    struct stat target {};
    if (::lstat(path.c_str(), &target) == 0) {
        // Replacing a device node or a FIFO with a regular file would destroy it; a
        // link left here leads nowhere (resolvedTarget follows the others) and goes.
        if (S_ISDIR(target.st_mode)) return {"a folder of that name is in the way"};
        if (!S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) return {"it is no regular file"};
        // A file the user made read-only stays as it is, as an in-place write would.
        if (S_ISREG(target.st_mode) && ::access(path.c_str(), W_OK) != 0)
            return {"the file is not writable"};
    } else if (errno != ENOENT) {
        return {systemReason(errno)};
    }
    removeStaleTemporaries(path);
    std::string temporaryPath;
    FileDescriptor fd(createTemporary(path, temporaryPath));
    if (!fd.isOpen()) return {systemReason(errno)};
    // Listed until it is renamed or removed. Only a signal in the instant between its
    // creation and its listing can leave it behind, and the next write of this file
    // removes it as a stale one.
    const ListedTemporary listed(temporaryPath);

    int cause = 0;
    const auto step = [&cause](bool done) {
        if (!done && cause == 0) cause = errno != 0 ? errno : EIO;
        return done;
    };
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        step(::fchmod(fd.get(), old.st_mode & 07777) == 0);
    if (cause == 0) step(writeAll(fd.get(), bytes)) && step(::fsync(fd.get()) == 0);
    step(fd.close());
    std::string failure = cause != 0 ? systemReason(cause) : std::string();
    if (failure.empty() && beforeRenameHook != nullptr) {
        try {
            beforeRenameHook(temporaryPath);
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "the write was refused";
        }
    }
    if (failure.empty() && ::rename(temporaryPath.c_str(), path.c_str()) != 0)
        failure = systemReason(errno);
    if (!failure.empty()) {
        ::unlink(temporaryPath.c_str());
        return {failure};
    }
    // Make the rename itself durable; a folder that cannot be synced still holds
    // a whole file, so this step cannot fail the write.
    const FileDescriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen()) ::fsync(folder.get());
    return {};
}

void removeTemporariesInFlight() noexcept {
    for (TemporarySlot& slot : temporaries)
        if (slot.state.load() == 2) ::unlink(slot.path);
}

void setBeforeRenameHookForTesting(BeforeRenameHook hook) noexcept { beforeRenameHook = hook; }

}  // namespace storage
