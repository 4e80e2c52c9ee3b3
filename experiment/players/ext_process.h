#pragma once
// An external player's process: started without a shell in a process group of its own,
// spoken to line by line with a deadline on every wait, and ended so that nothing of it is
// left, however this program ends.
//
// Between this program and the player stands a guard: a forked copy of this program that
// does nothing but watch. It holds the read end of a lifeline pipe whose write end only
// this program holds, so the guard learns at once when this program closes it or dies (kill
// -9 included). It then gives the player its grace (end of input has already been sent),
// sends SIGTERM to the player's process group, then SIGKILL, and kills whatever is left
// in the group before reaping the player, so neither zombies nor orphans remain. When the
// player exits by itself the guard ends its group the same way and exits with the
// player's status. The player dies with the guard (PR_SET_PDEATHSIG), should the guard be
// killed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace experiment {

class PlayerProcess {
public:
    using Clock = std::chrono::steady_clock;
    // The grace a player gets after end of input before SIGTERM, and after SIGTERM before
    // SIGKILL.
    static constexpr std::chrono::milliseconds kGrace{500};

    PlayerProcess() = default;
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;
    ~PlayerProcess() { stop(); }

    // Starts the program `words` (words[0] looked for in PATH unless it holds a '/'), its
    // standard error appended to the file `errorLog` (discarded when empty, this program's
    // own for "-"). Returns why it
    // could not be started; "" once it runs.
    std::string start(const std::vector<std::string>& words, const std::string& errorLog);
    bool running() const noexcept { return guard_ > 0; }

    // Writes `line` and a newline; false when the player does not take it by the deadline
    // or no longer reads.
    bool writeLine(std::string_view line, Clock::time_point deadline);

    enum class Read { Line, TimedOut, Closed, TooLong, Stopped };
    // The next line (without its newline) into `line`; TimedOut at the deadline, Closed at
    // the end of the player's output, TooLong for a line beyond kMaxPlayerLine bytes,
    // Stopped soon after `stop` (null: never) is set.
    Read readLine(Clock::time_point deadline, std::string& line,
                  const std::atomic<bool>* stop = nullptr);

    // The last line the player wrote, or the start of one it left unfinished.
    const std::string& lastOutput() const noexcept { return lastOutput_; }

    // Sends `quit`, ends its input and has the guard end it (see above); returns once the
    // player and everything of its group is gone. Then how it ended: "exited with status
    // N", "killed by signal N" or "" when it was not running.
    std::string stop();

private:
    int guard_ = -1;     // the guard's process id
    int input_ = -1;     // our end of the player's standard input (a socket)
    int output_ = -1;    // the read end of its standard output
    int lifeline_ = -1;  // the write end the guard watches
    std::string buffer_;
    std::string lastOutput_;
};

}  // namespace experiment
