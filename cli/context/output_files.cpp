#include "cli/context/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "cli/context/option_values.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Whether the folder takes a new file: the one test that also answers for file systems
// that refuse files though permission bits allow them (/proc, a read-only mount).
bool folderTakesFiles(const fs::path& folder) {
    static std::atomic<unsigned> counter{0};
    const fs::path probe = folder / (".tessarix-probe-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter.fetch_add(1)));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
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
    if (kind == OutputKind::Append && ::stat(path.c_str(), &st) == 0) {
        // Appending keeps the file where it is: it must open for writing.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return "the file cannot be opened for writing";
        ::close(fd);
        return {};
    }
    if (!folderTakesFiles(parent)) return "the folder " + parent.string() + " takes no new file";
    return {};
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
    if (const std::string reason = unwritableReason(path, kind); !reason.empty())
        throw BadInput(option + ": cannot write " + (path.empty() ? "''" : path) + ": " + reason);
    claim(option, path);
}

void OutputFiles::addInput(const std::string& option, const std::string& path) {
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

bool StreamFile::open(const std::string& path) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    failed_ = file_ == nullptr;
    return !failed_;
}

StreamFile::~StreamFile() { close(); }

bool StreamFile::write(std::string_view text) {
    if (file_ == nullptr || failed_) return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
    return !failed_;
}

bool StreamFile::flush() {
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

bool StreamFile::close() {
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace cli
