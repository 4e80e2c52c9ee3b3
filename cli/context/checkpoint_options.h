#pragma once
// --checkpoint and --resume, the same for every command that keeps its state, and the one
// writer of every command's checkpoints.
//
// A checkpoint of this very run found at --checkpoint is continued, anything else there
// is refused and left as it is; --resume continues from a checkpoint that must exist and
// writes on into it (or into --checkpoint when both are given). Without --seed the seed
// is the checkpoint's, so the same options continue whatever seed the first run drew.
// While a run uses its checkpoint file, a lock beside it (FILE.lock) keeps every other
// run from using the same file.
//
// Each checkpoint replaces the one before in one step (a temporary renamed over it), or
// for one that grows is appended to (and synced at most once a second), so a stop or a
// crash at any moment leaves the last checkpoint whole. A write that fails is told and undone, and
// the next one is tried all the same.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "experiment/core/checkpoint_format.h"

namespace cli {

class Context;

struct CheckpointOptions {
    std::string checkpoint, resume;
};

// `what` names the state in the help ("the run's exact sums").
void declareCheckpointOptions(CLI::App& app, CheckpointOptions& o, const std::string& what);

class CheckpointFile {
public:
    CheckpointFile();
    ~CheckpointFile();
    CheckpointFile(const CheckpointFile&) = delete;
    CheckpointFile& operator=(const CheckpointFile&) = delete;

    // The bytes of the checkpoint to continue from and whether to keep the state they hold;
    // returns why they are refused, or empty.
    using Reader = std::function<std::string(std::string_view bytes, bool keep)>;
    // Sets the seed of the run's configuration.
    using SeedSetter = std::function<void(std::uint64_t)>;

    // For prepare(): reads the checkpoint to continue from (taking its seed when none was
    // given), locks the file the checkpoints go to and registers it as an output. Throws
    // BadInput naming the option.
    void plan(Context& context, const CheckpointOptions& options,
              const experiment::CheckpointKind& kind, const SeedSetter& takeSeed,
              const Reader& read);

    const std::string& path() const noexcept { return path_; }                // empty: none
    const std::string& resumedFrom() const noexcept { return resumedFrom_; }  // empty: fresh
    // Whether the seed is the checkpoint's (none was given).
    bool seedTaken() const noexcept { return seedTaken_; }

    // Writes a checkpoint whole, replacing the last one in one step. One larger than any
    // reader takes (16 MiB) is not written: the last one stays. What there is to tell goes
    // to `told` when given (for a writer on another thread), else to standard error.
    void write(std::string_view text, std::string* told = nullptr);
    // The same for a checkpoint that only grows: `text` begins with what the last write
    // wrote, and only the rest is appended to the file.
    void grow(std::string_view text);
    // Whether the last write failed: the file then holds an earlier checkpoint, or none.
    bool failed() const noexcept { return failed_; }

    // The line to print after a stop: how to continue, or why nothing can be; `subject`
    // begins the sentence without a checkpoint ("A run"), `seed` is the run's, `kept` what
    // the checkpoint holds ("12 whole visits kept"), when worth saying.
    std::string advice(std::string_view subject, std::uint64_t seed,
                       std::string_view kept = {}) const;

private:
    struct Lock;
    bool append(std::string_view text);
    void wrote(bool ok, const std::string& why, std::string* told = nullptr);

    std::function<void(const std::string&)> warn_;
    std::string path_, resumedFrom_;
    bool seedGiven_ = true, seedTaken_ = false;
    std::unique_ptr<Lock> lock_;
    std::size_t onDisk_ = 0;  // bytes of a growing checkpoint known to be in the file
    std::chrono::steady_clock::time_point synced_{};  // its last sync
    bool unsynced_ = false;                           // appended to since
    bool written_ = false;                            // a checkpoint of this run is at path_
    bool failed_ = false;
};

}  // namespace cli
