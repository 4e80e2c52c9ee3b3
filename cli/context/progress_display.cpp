/*
 * Builds the progress line from the games done, the time since the display was constructed and the
 * figure last set, and writes it to standard error. On a terminal each line overwrites the one
 * before; elsewhere lines are spaced out by a minimum interval. The time left assumes that the
 * average rate so far holds.
 */
#include "cli/context/progress_display.h"

#include <algorithm>
#include <cstdio>

#include "cli/context/wording.h"

namespace cli {

namespace {
// Lines into a pipe or a log: often enough to see a job move, rarely enough to read.
constexpr std::chrono::seconds kPipeInterval{5};
}  // namespace

std::string clockText(double seconds) {
    constexpr double kDay = 86'400, kYear = 365.25 * kDay;
    char text[48];
    // Beyond four days a clock is hard to read and says more than is known.
    if (!(seconds < 1e6 * kYear)) return "more than a million years";
    if (seconds >= 2 * kYear) {
        std::snprintf(text, sizeof text, "%.0f years", seconds / kYear);
        return text;
    }
    if (seconds >= 4 * kDay) {
        std::snprintf(text, sizeof text, "%.0f days", seconds / kDay);
        return text;
    }
    // Rounds to the nearest second before splitting, so 59.5 becomes 1:00 and not 0:60. 3723 gives
    // 1:02:03.
    const auto s = static_cast<long long>(seconds + 0.5);
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

ProgressDisplay::ProgressDisplay(bool on, bool terminal) : on_(on), terminal_(terminal) {}

void ProgressDisplay::show(std::int64_t done, const std::string& figure) {
    if (!on_) return;
    if (!figure.empty()) figure_ = figure;
    const auto now = Clock::now();
    // The first line goes out at once because shown_ is still false. A call dropped here has
    // already stored its figure, which the next printed line carries.
    if (!terminal_ && shown_ && now - lastLine_ < kPipeInterval) return;
    lastLine_ = now;
    const std::string line = lineAt(done, std::chrono::duration<double>(now - start_).count());
    if (terminal_)
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    shown_ = true;
}

std::string ProgressDisplay::lineAt(std::int64_t done, double seconds) const {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = std::to_string(done);
    if (total_ > 0) line += " / " + std::to_string(total_);
    line += " games  " + cli::rateText(rate) + " games/s";
    // An expectation above the plan is held to the plan. With 2000 games done in 10 s, 10000
    // planned, 6000 expected and 5 s of work after, the rate is 200 and the line says about 0:25
    // left. Past the target the time is left out, as it would come out negative.
    const std::int64_t target = early_ && expected_ ? std::min(*expected_, total_) : total_;
    if (total_ > 0 && (!early_ || expected_) && rate > 0 && done <= target)
        line += std::string(early_ ? "  about " : "  ") +
                clockText(static_cast<double>(target - done) / rate + after_) + " left";
    if (!figure_.empty()) line += "  " + figure_;
    return line;
}

void ProgressDisplay::clear() {
    if (on_ && terminal_ && shown_) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    // Makes the next show() print without waiting for the interval.
    shown_ = false;
}

}  // namespace cli
