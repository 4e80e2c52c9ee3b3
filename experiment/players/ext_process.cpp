#include "experiment/players/ext_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "experiment/players/ext_protocol.h"

namespace experiment {

namespace {

// The descriptors the guard and the player have, by number.
constexpr int kInput = 0, kOutput = 1, kErrors = 2, kExecStatus = 3, kLifeline = 4;
constexpr int kGraceMs = static_cast<int>(PlayerProcess::kGrace.count());
// Of the player's last line, what a failure message shows.
constexpr std::size_t kLastOutputKept = 200;

// The file `name` names: itself when it holds a '/', else the first executable of that
// name in PATH; "" when there is none.
std::string resolve(const std::string& name) {
    const auto runnable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               ::access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        const std::string candidate = (dir.empty() ? "." : std::string(dir)) + "/" + name;
        if (runnable(candidate)) return candidate;
        if (colon == std::string_view::npos) return "";
        dirs.remove_prefix(colon + 1);
    }
}

// What follows runs in the guard and in the player between fork and exec, in a copy of
// a program with many threads: only calls that are safe there (no allocation, no locks).

void setSignal(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void sleepMs(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Waits up to `ms` (-1: for ever) for the player to exit, leaving it unreaped so that its
// process group cannot be taken by a new process meanwhile; true once it has exited.
bool waitExit(pid_t player, int pidfd, int ms) {
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int r = 0;
        while ((r = poll(&p, 1, ms)) < 0 && errno == EINTR) {
        }
        return r > 0;
    }
    for (int waited = 0;; waited += 10) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(player), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == player)
            return true;
        if (ms >= 0 && waited >= ms) return false;
        sleepMs(10);
    }
}

// The player has exited: whatever is left of its group goes with it, then it is reaped
// and the guard exits with its status.
[[noreturn]] void finish(pid_t player) {
    kill(-player, SIGKILL);
    int status = 0;
    while (waitpid(player, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

[[noreturn]] void runGuard(const char* path, char* const* argv) {
    // A Ctrl-C reaches the whole foreground group; the guard must outlive it to end the
    // player in order.
    setSignal(SIGINT, SIG_IGN);
    setSignal(SIGTERM, SIG_IGN);
    setSignal(SIGHUP, SIG_IGN);
    setSignal(SIGPIPE, SIG_IGN);
    const pid_t guard = getpid();
    const pid_t player = fork();
    if (player < 0) {
        const int e = errno;
        [[maybe_unused]] const ssize_t w = write(kExecStatus, &e, sizeof e);
        _exit(127);
    }
    if (player == 0) {
        close(kLifeline);
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != guard) _exit(127);  // the guard died before the line above
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) setSignal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        fcntl(kExecStatus, F_SETFD, FD_CLOEXEC);
        execv(path, argv);
        const int e = errno;
        [[maybe_unused]] const ssize_t w = write(kExecStatus, &e, sizeof e);
        _exit(127);
    }
    setpgid(player, player);  // whichever of the two comes first
    for (const int fd : {kInput, kOutput, kErrors, kExecStatus}) close(fd);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, player, 0));
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{kLifeline, POLLIN, 0}, pollfd{pidfd, POLLIN, 0}};
        const int r = poll(fds.data(), pidfd >= 0 ? 2 : 1, pidfd >= 0 ? -1 : 10);
        if (r < 0 && errno != EINTR) break;
        if (waitExit(player, pidfd, 0)) finish(player);
        if (r > 0 && fds[0].revents != 0) break;  // the lifeline closed: end the player
    }
    if (!waitExit(player, pidfd, kGraceMs)) {
        kill(-player, SIGTERM);
        if (!waitExit(player, pidfd, kGraceMs)) {
            kill(-player, SIGKILL);
            waitExit(player, pidfd, -1);
        }
    }
    finish(player);
}

// Moves `fds` to the numbers 0.. in order and closes every other descriptor.
void arrange(std::array<int, 5> fds) {
    for (int& fd : fds) fd = fcntl(fd, F_DUPFD, 16);  // above every target number first
    for (int i = 0; i < static_cast<int>(fds.size()); ++i) dup2(fds[i], i);
    if (syscall(SYS_close_range, fds.size(), ~0U, 0) != 0) {
        for (int fd = static_cast<int>(fds.size()); fd < 65536; ++fd) close(fd);
    }
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

int remainingMs(PlayerProcess::Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - PlayerProcess::Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
}

}  // namespace

std::string PlayerProcess::start(const std::vector<std::string>& words,
                                 const std::string& errorLog) {
    stop();
    if (words.empty() || words[0].empty()) return "no command";
    const std::string path = resolve(words[0]);
    if (path.empty())
        return "'" + words[0] + "' is " +
               (words[0].find('/') != std::string::npos ? "not an executable file"
                                                        : "not found in PATH");
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    int input[2], output[2], status[2], life[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        return std::string("no socket: ") + std::strerror(errno);
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0 ||
        pipe2(life, O_CLOEXEC) != 0)
        return std::string("no pipe: ") + std::strerror(errno);
    const int errors =
        errorLog.empty()  ? open("/dev/null", O_WRONLY | O_CLOEXEC)
        : errorLog == "-" ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)
                          : open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const auto closeAll = [&] {
        for (const int fd : {input[0], input[1], output[0], output[1], status[0], status[1],
                             life[0], life[1], errors})
            if (fd >= 0) close(fd);
    };
    if (errors < 0) {
        const std::string why = std::strerror(errno);
        closeAll();
        return "cannot open the log " + errorLog + ": " + why;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        const std::string why = std::strerror(errno);
        closeAll();
        return "cannot fork: " + why;
    }
    if (pid == 0) {
        arrange({input[1], output[1], errors, status[1], life[0]});
        runGuard(path.c_str(), argv.data());
    }
    for (const int fd : {input[1], output[1], status[1], life[0], errors}) close(fd);
    // The status pipe closes on a successful exec, or brings the exec's error.
    int execError = 0;
    ssize_t got = 0;
    while ((got = read(status[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    close(status[0]);
    guard_ = pid;
    input_ = input[0];
    output_ = output[0];
    lifeline_ = life[1];
    if (got > 0) {
        stop();
        return "cannot start " + path + ": " + std::strerror(execError);
    }
    fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    buffer_.clear();
    lastOutput_.clear();
    return "";
}

bool PlayerProcess::writeLine(std::string_view line, Clock::time_point deadline) {
    if (input_ < 0) return false;
    std::string text(line);
    text += '\n';
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n =
            send(input_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{input_, POLLOUT, 0};
        const int r = poll(&p, 1, remainingMs(deadline));
        if (r == 0) return false;
        if (r < 0 && errno != EINTR) return false;
    }
    return true;
}

PlayerProcess::Read PlayerProcess::readLine(Clock::time_point deadline, std::string& line,
                                            const std::atomic<bool>* stop) {
    // How often a wait looks at the stop flag.
    constexpr int kStopLookMs = 20;
    for (;;) {
        const std::size_t newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            line.assign(buffer_, 0, newline);
            buffer_.erase(0, newline + 1);
            lastOutput_ = line.substr(0, kLastOutputKept);
            return Read::Line;
        }
        if (buffer_.size() > kMaxPlayerLine) {
            lastOutput_ = buffer_.substr(0, kLastOutputKept);
            return Read::TooLong;
        }
        if (output_ < 0) return Read::Closed;
        std::array<char, 65536> chunk;
        const ssize_t n = read(output_, chunk.data(), chunk.size());
        if (n > 0) {
            buffer_.append(chunk.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            // A last line without its newline is still what the player said last.
            if (!buffer_.empty()) lastOutput_ = buffer_.substr(0, kLastOutputKept);
            closeFd(output_);
            return Read::Closed;
        }
        if (errno == EINTR) continue;
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return Read::Stopped;
        pollfd p{output_, POLLIN, 0};
        const int wait = remainingMs(deadline);
        const int r = poll(&p, 1, stop != nullptr ? std::min(wait, kStopLookMs) : wait);
        if (r == 0 && wait > kStopLookMs && stop != nullptr) continue;
        if (r == 0) {
            // What it has written of a line so far is what it said last.
            if (!buffer_.empty()) lastOutput_ = buffer_.substr(0, kLastOutputKept);
            return Read::TimedOut;
        }
    }
}

std::string PlayerProcess::stop() {
    if (guard_ <= 0) return "";
    if (input_ >= 0) {
        [[maybe_unused]] const ssize_t n = send(input_, "quit\n", 5, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    closeFd(input_);
    closeFd(output_);
    closeFd(lifeline_);
    int status = 0;
    while (waitpid(guard_, &status, 0) < 0 && errno == EINTR) {
    }
    guard_ = -1;
    buffer_.clear();
    if (!WIFEXITED(status)) return "";
    const int code = WEXITSTATUS(status);
    return code > 128 ? "killed by signal " + std::to_string(code - 128)
                      : "exited with status " + std::to_string(code);
}

}  // namespace experiment
