/*
 * Finds the checkpoint a run continues from, locks the file it will write to, and then puts each
 * new state there whole or as an appended tail. plan() has to run first, since it sets the path,
 * the lock and the warning channel that the later calls use. write() replaces the file and notes
 * its size in onDisk_; grow() relies on that size to append only what is new and turns to write()
 * when append() declines. Outcomes pass through wrote(), whose flags decide what is told and which
 * file advice() names after a stop.
 */
#include "cli/context/checkpoint_options.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "cli/context/context.h"
#include "cli/context/option_values.h"
#include "experiment/core/number_text.h"
#include "storage/atomic_file.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// The file a path stands for, links followed even when the last one dangles: two names
// of one checkpoint share one lock.
std::string resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    // At most 40 hops, so a ring of links ends. A relative target counts from the link's own
    // folder: /w/state.ckpt pointing to run/a.ckpt becomes /w/run/a.ckpt.
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    // weakly_canonical accepts a tail that does not exist yet, as with a checkpoint still to be
    // written.
    const fs::path normal = fs::weakly_canonical(p, ec);
    return ec ? p.string() : normal.string();
}

std::string tooLargeReason() {
    return "it is larger than " + std::to_string(storage::kMaxFileSize >> 20) +
           " MiB, more than any checkpoint this program writes";
}

}  // namespace

// An advisory lock (flock) on FILE.lock, held while the run lasts; the file holds the
// process id for the refusal of another run. A lock file left by a killed run holds no
// lock and is taken over.
struct CheckpointFile::Lock {
    std::string path;
    // -1 while no lock is held. The destructor then touches nothing, so a refused run does not
    // remove the lock file of the run that refused it.
    int fd = -1;

    ~Lock() {
        // The name goes while the lock is still held. Closed first, the file could be locked by
        // another run, and this unlink would then take the name from under that run.
        if (fd < 0) return;
        ::unlink(path.c_str());
        ::close(fd);
    }

    // Empty when taken; else why not.
    std::string take(const std::string& lockPath) {
        path = lockPath;
        for (int attempt = 0; attempt < 8; ++attempt) {
            // There is no O_TRUNC, because the file may hold the process id of a run still using
            // it. O_CLOEXEC keeps a program started by exec from inheriting the descriptor and
            // with it the lock.
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd < 0) return "its lock " + path + " cannot be made: " + std::strerror(errno);
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                // Saved at once, since pread and close may overwrite errno.
                const int error = errno;
                char pid[32] = {};
                const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
                ::close(fd);
                fd = -1;
                if (error != EWOULDBLOCK)
                    return "its lock " + path + " cannot be taken: " + std::strerror(error);
                std::string holder = n > 0 ? std::string(pid, static_cast<std::size_t>(n)) : "";
                while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
                    holder.pop_back();
                return "another run uses it" +
                       (holder.empty() ? std::string() : " (process " + holder + ")") +
                       "; wait for that run to end, or give another file";
            }
            // The holder before may have removed the file between our open and lock.
            struct stat held {
            }, there{};
            // The same device and inode mean the name still leads to the file locked here.
            // Otherwise the lock sits on a removed file and would not stop a run that creates a
            // new one, so the loop opens the path again.
            if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &there) == 0 &&
                held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
                const std::string pid = std::to_string(::getpid()) + "\n";
                // Cut to nothing before writing, so a short id leaves no digits of a longer one:
                // 98 written over 123456 would leave 456 on a second line.
                if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
                    // The process id only helps a refusal; the lock holds without it.
                }
                return {};
            }
            ::close(fd);
            fd = -1;
        }
        return "its lock " + path + " keeps changing";
    }
};

// CLI11 fills o's strings while parsing, so o must outlive the parse.
void declareCheckpointOptions(CLI::App& app, CheckpointOptions& o, const std::string& what) {
    app.add_option("--checkpoint", o.checkpoint,
                   "Keep " + what +
                       " in FILE as it goes; a checkpoint\n"
                       "of this same run found there is continued\n"
                       "  e.g. --checkpoint state.ckpt")
        ->type_name("FILE");
    app.add_option("--resume", o.resume,
                   "Continue from this checkpoint (the same options as the\n"
                   "run that wrote it; without --seed its seed); ends\n"
                   "exactly as the uninterrupted run would\n  e.g. --resume state.ckpt")
        ->type_name("FILE");
}

// Constructor and destructor are defined here because unique_ptr needs the complete Lock, which
// the header only declares.
CheckpointFile::CheckpointFile() = default;
CheckpointFile::~CheckpointFile() {
    // Runs before the members are destroyed, so the last appended bytes are synced while the lock
    // is still held.
    if (!unsynced_) return;
    if (const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC); fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

void CheckpointFile::plan(Context& context, const CheckpointOptions& o,
                          const experiment::CheckpointKind& kind, const SeedSetter& takeSeed,
                          const Reader& read) {
    // Holds the context by reference: it must outlive the writes that may warn.
    warn_ = [&context](const std::string& line) { context.warn(line); };
    seedGiven_ = !context.shared().seedDrawn;
    // Whether a checkpoint was found and taken.
    const auto take = [&](const std::string& option, const std::string& path, bool mustExist,
                          bool keep) {
        const std::string refused = option + ": " + path + " is not used and left as it is: ";
        const std::string unreadable = unreadableReason(path);
        // Only --resume insists on an existing file; for --checkpoint a missing one means a fresh
        // start. The test compares the wording of unreadableReason(), so the two must change
        // together.
        if (unreadable == "no such file" && !mustExist) return false;
        if (!unreadable.empty()) throw BadInput(refused + unreadable);
        const storage::FileContent file = storage::readWholeFile(path);
        if (file.status == storage::ReadStatus::TooLarge)
            throw BadInput(refused + tooLargeReason());
        if (file.status != storage::ReadStatus::Read)
            throw BadInput(refused + "it cannot be read as a file");
        // Set before read(), so the reader meets a configuration that already has the checkpoint's
        // seed. Only the first seed found counts: a second checkpoint does not replace it.
        if (!seedGiven_ && !seedTaken_ && takeSeed) {
            const auto text = experiment::checkpointSetting(file.bytes, kind, "seed");
            if (const auto seed =
                    text ? experiment::numberOf<std::uint64_t>(*text) : std::nullopt) {
                takeSeed(*seed);
                seedTaken_ = true;
            }
        }
        if (const std::string error = read(file.bytes, keep); !error.empty())
            throw BadInput(refused + error);
        return true;
    };
    if (!o.resume.empty()) {
        take("--resume", o.resume, true, true);
        resumedFrom_ = o.resume;
        path_ = o.checkpoint.empty() ? o.resume : o.checkpoint;
        // With --resume a --checkpoint b the state comes from a and later writes go to b. An
        // existing b is still read, with keep false, so a file the reader refuses is not
        // overwritten.
        if (!o.checkpoint.empty() && o.checkpoint != o.resume)
            take("--checkpoint", o.checkpoint, false, false);
        // The checkpoint resumed from stays as it is when another one is kept: no other
        // option may write over it.
        if (resolved(o.resume) != resolved(path_)) context.outputs().addInput("--resume", o.resume);
    } else if (!o.checkpoint.empty()) {
        if (take("--checkpoint", o.checkpoint, false, true)) resumedFrom_ = o.checkpoint;
        path_ = o.checkpoint;
    }
    // Without either option path_ stays empty, which turns write() and grow() into no-ops.
    if (path_.empty()) return;
    const std::string option = o.checkpoint.empty() ? "--resume" : "--checkpoint";
    context.outputs().addOutput(option, path_, OutputKind::Whole);
    auto lock = std::make_unique<Lock>();
    if (const std::string why = lock->take(resolved(path_) + ".lock"); !why.empty())
        throw BadInput(option + ": " + path_ + " is not used: " + why);
    lock_ = std::move(lock);
    // True at once when continuing in the same file. When resuming from a into b it stays false
    // until b is first written, and until then advice() names a.
    written_ = resumedFrom_ == path_;
}

// Tells only a change of state: for the outcomes failed, failed, written, written it speaks at the
// first and the third. written_ never goes back to false here, because a failed write leaves the
// earlier checkpoint usable.
void CheckpointFile::wrote(bool ok, const std::string& why, std::string* told) {
    const auto tell = [&](const std::string& line) {
        if (told != nullptr)
            *told = line;
        else if (warn_)
            warn_(line);
    };
    if (!ok && !failed_)
        tell("cannot write the checkpoint " + path_ + (why.empty() ? "" : ": " + why) +
             "; the one before is kept, and the next is tried all the same");
    if (ok && failed_) tell("the checkpoint " + path_ + " is written again");
    failed_ = !ok;
    written_ = written_ || ok;
}

void CheckpointFile::write(std::string_view text, std::string* told) {
    if (path_.empty()) return;
    if (text.size() > storage::kMaxFileSize) {
        wrote(false,
              "it would be " + std::to_string(text.size() >> 20) + " MiB, more than the " +
                  std::to_string(storage::kMaxFileSize >> 20) + " MiB a checkpoint may have",
              told);
        return;
    }
    const storage::WriteOutcome outcome = storage::writeFileAtomically(path_, text);
    // Zero after a failure makes the next grow() write the file whole instead of appending.
    onDisk_ = outcome ? text.size() : 0;
    wrote(static_cast<bool>(outcome), outcome.failure, told);
}

// False means nothing was changed and the caller should write the whole text. True means the
// attempt was dealt with here, even if it failed and was reported.
bool CheckpointFile::append(std::string_view text) {
    // A file-size limit fails the write instead of ending the process.
    static const bool ignored = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)ignored;
    // Without O_CREAT a file that has vanished fails to open, and grow() then writes it anew.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only onto the very bytes written last; anything else is written whole.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) != onDisk_) {
        ::close(fd);
        return false;
    }
    std::size_t done = 0;
    int error = 0;
    // pwrite may take only part. With 1000 bytes on disk and 300 to add, a first call that takes
    // 200 is followed by one for 100 bytes at offset 1200.
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done,
                                   static_cast<off_t>(onDisk_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Synced at most once a second: what a power cut takes after the last sync is at most
    // a second of answers, which a resume plays again (the reader drops an unsealed end).
    const auto now = std::chrono::steady_clock::now();
    // After a sync at 10.0 s, an append at 10.4 s is left unsynced; one at 11.0 s syncs both, as
    // fdatasync covers the whole file.
    const bool sync = now - synced_ >= std::chrono::seconds(1);
    if (error == 0 && sync && ::fdatasync(fd) != 0) error = errno;
    // onDisk_ is not advanced, so the next grow() offers the lost tail again together with what
    // has come since.
    if (error != 0) {
        // Back to the last whole checkpoint; when even that fails, the next is written whole.
        if (::ftruncate(fd, static_cast<off_t>(onDisk_)) != 0) onDisk_ = 0;
        ::close(fd);
        wrote(false, std::strerror(error));
        return true;
    }
    ::close(fd);
    onDisk_ += text.size();
    unsynced_ = !sync;
    if (sync) synced_ = now;
    wrote(true, {});
    return true;
}

void CheckpointFile::grow(std::string_view text) {
    if (path_.empty()) return;
    // With 1000 bytes on disk and a text of 1300, only the last 300 are appended. The shared
    // beginning is not compared, so the caller must keep it unchanged. onDisk_ starts at 0, which
    // makes a run's first call write everything, even after a resume.
    if (onDisk_ > 0 && text.size() >= onDisk_ && append(text.substr(onDisk_))) return;
    write(text);
}

std::string CheckpointFile::advice(std::string_view subject, std::uint64_t seed,
                                   std::string_view kept) const {
    if (path_.empty())
        return std::string(subject) + " with --checkpoint FILE can be continued after a stop.\n";
    const std::string& from = written_ ? path_ : resumedFrom_;
    if (from.empty())
        return "Stopped before the first checkpoint was written: nothing to continue from; the "
               "same options start afresh.\n";
    // With "12 whole visits kept" and a drawn seed of 7 the bracket reads "12 whole visits kept;
    // it holds the seed, 7".
    std::string notes(kept);
    if (!seedGiven_)
        notes +=
            (notes.empty() ? "" : "; ") + std::string("it holds the seed, ") + std::to_string(seed);
    return "To continue: the same options with --resume " + from +
           (notes.empty() ? std::string() : " (" + notes + ")") + "\n";
}

}  // namespace cli
