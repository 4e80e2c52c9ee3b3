#pragma once
// The one progress display of every subcommand, on standard error: games played of the
// games planned, games per second, the time left, and the subcommand's running figure
// (the log-likelihood ratio of a match, the best estimate of a search). Rewritten in
// place on a terminal; with --progress and no terminal (a job's output passed on by
// mpirun through a pipe), one line every few seconds.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

class ProgressDisplay {
public:
    // Off: every call does nothing.
    ProgressDisplay(bool on, bool terminal);

    // Games planned (for the time left); 0 when not known.
    void plan(std::int64_t total) { total_ = total; }
    // For a run that may end before its plan (a sequential test): the games it is expected
    // to play in all, which the time left is counted to; nothing while not yet known.
    void expect(std::optional<std::int64_t> total) {
        early_ = true;
        expected_ = total;
    }
    // Seconds of work after the last game (a final fit), counted in the time left.
    void planAfter(double seconds) { after_ = seconds; }
    // Games played so far in this run, and the figure to show after them.
    void show(std::int64_t done, const std::string& figure = {});
    // Sets the figure shown with the next games.
    void figure(const std::string& text) { figure_ = text; }
    // Clears the line before other output.
    void clear();
    bool on() const noexcept { return on_; }
    // The line shown after `done` games in `seconds`.
    std::string lineAt(std::int64_t done, double seconds) const;

private:
    using Clock = std::chrono::steady_clock;
    bool on_, terminal_;
    std::int64_t total_ = 0;
    bool early_ = false;
    std::optional<std::int64_t> expected_;
    double after_ = 0;
    std::string figure_;
    Clock::time_point start_ = Clock::now(), lastLine_{};
    bool shown_ = false;
};

// "2:03", "1:02:03", "12 days" from four days on, "594 years" from two years on.
std::string clockText(double seconds);

}  // namespace cli
