#pragma once
// What every subcommand shares while it runs: the shared options' values, the player of
// the games (this process or a job), the stop flag and the signal behind it, the
// threads, the one progress display, the output files, and the notes on standard error
// that -q silences. Exit statuses: 0 done, 1 an output failed, 2 bad input, 128 + the
// signal after a stop (130 Ctrl-C, 143 a termination request).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/context/output_files.h"
#include "cli/context/progress_display.h"
#include "cli/context/shared_options.h"
#include "experiment/runs/block_player.h"

namespace cli {

class Context {
public:
    Context(const Shared& shared, std::vector<std::string> arguments);

    const Shared& shared() const noexcept { return shared_; }
    // The program's arguments as given, argv[0] first (the JSON head's command line).
    const std::vector<std::string>& arguments() const noexcept { return arguments_; }
    OutputFiles& outputs() noexcept { return outputs_; }

    // Only for execute(): who plays.
    void attach(experiment::BlockPlayer& player) { player_ = &player; }
    experiment::BlockPlayer& player() { return *player_; }
    std::int32_t processes() const { return player_ ? player_->processes() : 1; }

    // The stop flag for the runners, and whether a stop came.
    const std::atomic<bool>* stop() const;
    bool stopped() const;
    // Threads and stop flag for experiment::PlayOptions.
    experiment::PlayOptions playOptions() const;
    // "2 threads", "3 processes of 2 threads each", "each process on its own cores".
    std::string workers() const;
    // Threads of each process: the ones asked for, or this machine's cores.
    std::int32_t threads() const;

    ProgressDisplay& progress() noexcept { return progress_; }
    // A note on standard error (not with -q); the progress line is cleared first.
    void note(const std::string& line);
    // A warning on standard error, -q or not.
    void warn(const std::string& line);

    // The exit status: 128 + the signal of a stop that left the result partial, else 1 when
    // an output failed, else 0. A stop that came once the result was whole changes nothing:
    // the status never says stopped where the files say whole.
    int finish(bool outputsWritten, bool partial) const;

private:
    Shared shared_;
    std::vector<std::string> arguments_;
    OutputFiles outputs_;
    ProgressDisplay progress_;
    experiment::BlockPlayer* player_ = nullptr;
};

}  // namespace cli
