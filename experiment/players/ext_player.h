#pragma once
// An external player as the referee speaks to it (docs/protocol.md): started, shaken
// hands with, its options set and a ping answered; then asked for decisions, each request
// with its time limit. Any failure ends the process at once and is thrown as a
// PlayerFailure naming what went wrong and what the player printed last; the next start()
// begins a fresh process.

#include <chrono>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "experiment/core/position.h"
#include "experiment/players/ext_process.h"
#include "experiment/players/ext_protocol.h"

namespace experiment {

struct ExtSettings {
    std::vector<std::string> command;  // the program and its arguments
    std::int32_t decisionMs = 1000;    // the limit per decision
    std::int32_t startMs = 5000;       // to `ready` and the first `pong`
    std::int32_t boards = 32;          // a thread's boards, asked for together
    std::string log;  // standard error to LOG.K; "" discards it, "-" is this program's
    std::vector<std::pair<std::string, std::string>> options;  // set NAME VALUE, in order
    friend bool operator==(const ExtSettings&, const ExtSettings&) = default;
};

class PlayerFailure : public std::runtime_error {
public:
    PlayerFailure(FailureKind kind, const std::string& what, std::string lastOutput)
        : std::runtime_error(what), kind_(kind), lastOutput_(std::move(lastOutput)) {}
    FailureKind kind() const noexcept { return kind_; }
    const std::string& lastOutput() const noexcept { return lastOutput_; }

private:
    FailureKind kind_;
    std::string lastOutput_;
};

// The one line that reports a failure: the player by its spec and declared name, the
// failure's name, what happened and the last line the player printed.
std::string failureLine(std::string_view spec, const PlayerInfo& info, const PlayerFailure& f);

// One board's pending decision.
struct Decision {
    std::int32_t board = 0;
    std::uint64_t key = 0;
    Position position;  // with its throw and at least two moves
};

class ExtPlayer {
public:
    explicit ExtPlayer(ExtSettings settings) : settings_(std::move(settings)) {}

    // Starts the program and runs the handshake; throws PlayerFailure (Start). False when
    // `stop` (null: never) was set meanwhile: the process has been ended again.
    bool start(const std::atomic<bool>* stop = nullptr);
    bool started() const noexcept { return process_.running(); }
    const PlayerInfo& info() const noexcept { return info_; }

    void newGame(std::int32_t board, bool placement);
    // Asks for all of `decisions` in one request and writes the indexes answered. Once
    // `stop` (null: never) is set it stops waiting and leaves the indexes as they are; a
    // late answer is then dropped by its request number.
    void decide(std::span<const Decision> decisions, std::span<std::int32_t> indexes,
                const std::atomic<bool>* stop = nullptr);
    // Pings and waits for the pong within `limit`.
    void ping(std::chrono::milliseconds limit);

    // Ends the process (see PlayerProcess::stop); how it ended.
    std::string stop() { return process_.stop(); }
    // The margin added to a request's limit: 50 ms and a tenth of the limit.
    static std::chrono::milliseconds withMargin(std::chrono::milliseconds limit) noexcept {
        return limit + std::chrono::milliseconds(50) + limit / 10;
    }

private:
    [[noreturn]] void fail(FailureKind kind, const std::string& what);
    void send(const std::string& line, PlayerProcess::Clock::time_point deadline);
    // Reads until the answer to request `id`; the indexes go to `indexes`.
    void await(std::uint64_t id, std::span<const std::int32_t> moveCounts,
               std::span<std::int32_t> indexes, PlayerProcess::Clock::time_point deadline,
               const char* what, const std::atomic<bool>* stop = nullptr);

    ExtSettings settings_;
    PlayerProcess process_;
    PlayerInfo info_;
    std::uint64_t nextId_ = 1;
    std::string line_;    // the request being written, kept to save its allocation
    std::string answer_;  // the line read
};

// The number of player processes started so far by this program (names the log files).
std::int64_t playersStarted() noexcept;

}  // namespace experiment
