#include "cli/context/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>

#include "cli/context/option_values.h"
#include "experiment/core/number_text.h"
#include "storage/atomic_file.h"
#include "storage/posix_file.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Why the folder would refuse the file that a write makes there (empty when it takes
// it): a probe of that name, the temporary beside the file for a whole write (the
// longest name the write uses), the file itself for one that appends or streams, made
// and removed at once. The one test that also answers for names too long for the file
// system and for file systems that refuse files though permission bits allow them (/proc,
// a read-only mount).
std::string folderRefusal(const fs::path& folder, const fs::path& name, OutputKind kind) {
    static std::atomic<unsigned> counter{0};
    const std::string probeName = kind == OutputKind::Whole
                                      ? name.string() + ".~" + std::to_string(::getpid()) + "-" +
                                            std::to_string(4'000'000'000u + counter.fetch_add(1)) +
                                            ".tmp"
                                      : name.string();
    const fs::path probe = folder / probeName;
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ENAMETOOLONG) return "the name is too long for the file system";
        return "the folder " + folder.string() + " takes no new file (" +
               storage::systemReason(errno) + ")";
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// Where `path` leads: every symbolic link followed, a dangling one too (writing through
// it would create its target), then made absolute and normal. Two options whose paths
// lead to one place name one file, though neither exists yet.
fs::path destination(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    for (int hops = 0; hops < 40; ++hops) {
        const fs::file_status link = fs::symlink_status(p, ec);
        if (ec || !fs::is_symlink(link)) break;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return fs::weakly_canonical(p, ec).lexically_normal();
}

std::string kindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder of that name is in the way";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a regular file";
    return {};
}

}  // namespace

struct OutputFiles::Entry {
    std::string option, path;
    fs::path normal;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

OutputFiles::OutputFiles() = default;
OutputFiles::~OutputFiles() = default;

std::string unwritableReason(const std::string& path, OutputKind kind) {
    if (path.empty()) return "an empty path";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (std::string what = kindOf(st); !what.empty()) return what;
        if (::access(path.c_str(), W_OK) != 0) return "the file is not writable";
    }
    std::error_code ec;
    const fs::path p(path);
    const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(fs::status(parent, ec))) return "no such folder " + parent.string();
    if (kind != OutputKind::Whole && ::stat(path.c_str(), &st) == 0) {
        // Appending or streaming keeps the file where it is: it must open for writing.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return "the file cannot be opened for writing";
        ::close(fd);
        return {};
    }
    if (kind == OutputKind::Whole) return folderRefusal(parent, p.filename(), kind);
    // Opening a dangling link for writing makes the file it leads to.
    const fs::path target = destination(path);
    return folderRefusal(target.parent_path(), target.filename(), kind);
}

std::string unreadableReason(const std::string& path) {
    if (path.empty()) return "an empty path";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "no such file" : "it cannot be reached";
    if (std::string what = kindOf(st); !what.empty()) return what;
    if (::access(path.c_str(), R_OK) != 0) return "it is not readable";
    return {};
}

namespace {

// "-" often means standard output or input; the program writes and reads files only, so
// a file named "-" is never made or read by surprise.
void refuseStandardStream(const std::string& option, const std::string& path) {
    if (path == "-")
        throw BadInput(option + ": '-' is no file; allowed: a file name (./- for a file named -)");
}

}  // namespace

void OutputFiles::claim(const std::string& option, const std::string& path) {
    auto entry = std::make_unique<Entry>();
    entry->option = option;
    entry->path = path;
    entry->normal = destination(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        entry->exists = true;
        entry->device = st.st_dev;
        entry->inode = st.st_ino;
    }
    for (const auto& other : entries_) {
        const bool same = (entry->exists && other->exists && entry->device == other->device &&
                           entry->inode == other->inode) ||
                          (!entry->normal.empty() && entry->normal == other->normal);
        if (same)
            throw BadInput(option + ": " + path + " is the file of " + other->option +
                           " too; allowed: a file of its own");
    }
    entries_.push_back(std::move(entry));
}

void OutputFiles::addOutput(const std::string& option, const std::string& path, OutputKind kind) {
    refuseStandardStream(option, path);
    if (const std::string reason = unwritableReason(path, kind); !reason.empty())
        throw BadInput(option + ": cannot write " + (path.empty() ? "''" : path) + ": " + reason);
    claim(option, path);
}

void OutputFiles::addInput(const std::string& option, const std::string& path) {
    refuseStandardStream(option, path);
    if (const std::string reason = unreadableReason(path); !reason.empty())
        throw BadInput(option + ": cannot read " + (path.empty() ? "''" : path) + ": " + reason);
    claim(option, path);
}

bool OutputFiles::writeWhole(const std::string& path, std::string_view bytes) const {
    const storage::WriteOutcome outcome = storage::writeFileAtomically(path, bytes);
    if (outcome) return true;
    std::fprintf(stderr, "tessarix-batch: cannot write %s: %s\n", path.c_str(),
                 outcome.failure.c_str());
    return false;
}

StreamFile::~StreamFile() { close(); }

bool StreamFile::fail(int errorNumber) {
    failed_ = true;
    failure_ = storage::systemReason(errorNumber);
    return false;
}

bool StreamFile::open(const std::string& path, std::string_view head) {
    path_ = path;
    storage::ignoreFileSizeSignal();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return fail(errno);
    return write(head);
}

bool StreamFile::reopen(const std::string& path, std::string_view head, std::int64_t keep) {
    if (keep < 0) return open(path, head);
    path_ = path;
    storage::ignoreFileSizeSignal();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    if (::ftruncate(fd_, keep) != 0 || ::lseek(fd_, 0, SEEK_END) < 0) return fail(errno);
    return true;
}

bool StreamFile::write(std::string_view text) {
    if (fd_ < 0 || failed_) return false;
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    if (before < 0) return fail(errno);
    if (storage::writeAll(fd_, text)) return true;
    const int cause = errno;
    // Whatever part went out ends in mid-line: the file goes back to its last whole line.
    const bool cut = ::ftruncate(fd_, before) != 0;
    fail(cause);
    if (cut) failure_ += "; the file may end in a cut line";
    return false;
}

bool StreamFile::close() {
    if (fd_ < 0) return !failed_;
    if (::close(fd_) != 0 && !failed_) fail(errno);
    fd_ = -1;
    return !failed_;
}

namespace {

// The number that opens a line, or -1 when it opens with none.
std::int64_t leadingNumber(std::string_view line) {
    const std::string_view digits =
        line.substr(0, std::min<std::size_t>(18, line.find_first_not_of("0123456789")));
    return experiment::numberOf<std::int64_t>(digits).value_or(-1);
}

}  // namespace

ContinuePoint continuePoint(const std::string& path, std::string_view head, std::int64_t lastKept,
                            const std::function<bool(std::string_view line)>& belongs) {
    const storage::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return errno == ENOENT
                   ? ContinuePoint{}
                   : ContinuePoint{-1, "it cannot be read: " + storage::systemReason(errno)};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {-1, "it is no regular file"};
    const auto size = static_cast<std::int64_t>(st.st_size);
    const auto headSize = static_cast<std::int64_t>(head.size());
    const auto readAt = [&](std::int64_t from, std::int64_t to, std::string& into) {
        into.assign(static_cast<std::size_t>(to - from), '\0');
        std::size_t got = 0;
        while (got < into.size()) {
            const ssize_t n = ::pread(fd.get(), into.data() + got, into.size() - got,
                                      static_cast<off_t>(from) + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    };
    std::string data;
    if (size < headSize || !readAt(0, headSize, data) || data != head)
        return {-1, "it is no per-game file of this run (its first line differs)"};
    // From the end backwards: only the lines after the checkpoint (about a segment of
    // games) are read, however long the file.
    constexpr std::int64_t kChunk = 1 << 20;
    std::int64_t start = size;
    data.clear();
    for (;;) {
        std::size_t end = data.rfind('\n');
        while (end != std::string::npos) {
            const std::size_t before = end == 0 ? std::string::npos : data.rfind('\n', end - 1);
            if (before == std::string::npos && start > headSize) break;  // read further back
            const std::size_t from = before == std::string::npos ? 0 : before + 1;
            const std::string_view line(data.data() + from, end - from);
            const std::int64_t number = leadingNumber(line);
            if (number >= 0 && number <= lastKept) {
                if (belongs && !belongs(line)) return {-1, "it holds the games of another run"};
                return {start + static_cast<std::int64_t>(end) + 1, {}};
            }
            if (before == std::string::npos) return {headSize, {}};
            end = before;
        }
        if (start <= headSize) return {headSize, {}};
        const std::int64_t from = std::max(headSize, start - kChunk);
        std::string chunk;
        if (!readAt(from, start, chunk)) return {-1, "it cannot be read"};
        data = chunk + data;
        start = from;
    }
}

}  // namespace cli
