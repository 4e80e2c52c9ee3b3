#include "cli/context/progress_display.h"

#include <cstdio>

namespace cli {

namespace {
// Lines into a pipe or a log: often enough to see a job move, rarely enough to read.
constexpr std::chrono::seconds kPipeInterval{5};
}  // namespace

std::string clockText(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    char text[32];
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
    if (!terminal_ && shown_ && now - lastLine_ < kPipeInterval) return;
    lastLine_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = std::to_string(done);
    if (total_ > 0) line += " / " + std::to_string(total_);
    char rateText[48];
    std::snprintf(rateText, sizeof rateText, " games  %.0f games/s", rate);
    line += rateText;
    if (total_ > 0 && rate > 0 && done <= total_)
        line += "  " + clockText(static_cast<double>(total_ - done) / rate + after_) + " left";
    if (!figure_.empty()) line += "  " + figure_;
    if (terminal_)
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressDisplay::clear() {
    if (on_ && terminal_ && shown_) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace cli
