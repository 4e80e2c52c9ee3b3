/*
 * Drives one external player over line-based text: a handshake first, then game notices, pings and
 * decision requests. Each request takes the next number, is written by send() and, where a reply
 * is due, awaited by await(), which reads lines until one settles that number. Both work against a
 * single absolute deadline, so writing and waiting share the same time. Trouble on the way ends in
 * fail(), which stops the process before it throws, so a later request needs a new start() first.
 */
#include "experiment/players/ext_player.h"

#include <atomic>

namespace experiment {

namespace {

// Shared by all ExtPlayer objects; atomic, so that starts on different threads draw different
// numbers.
std::atomic<std::int64_t> processesStarted{0};

using Clock = PlayerProcess::Clock;
using std::chrono::milliseconds;

}  // namespace

std::int64_t playersStarted() noexcept { return processesStarted.load(); }

std::string failureLine(std::string_view spec, const PlayerInfo& info, const PlayerFailure& f) {
    std::string line = "player " + std::string(spec);
    if (!info.name.empty()) line += " (" + info.name + ")";
    line += " failed: " + std::string(failureName(f.kind())) + ": " + f.what();
    if (!f.lastOutput().empty()) {
        std::string last = f.lastOutput();
        for (char& c : last)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                c = '?';
        line += "; it printed last: '" + last + "'";
    } else {
        line += "; it printed nothing";
    }
    return line;
}

// Stopping comes before throwing because stop() tells how the process ended, which is added in
// brackets, as in "no answer to request 7 after 1150 ms (killed by signal 15)". Without such a
// report the message stays as it is.
void ExtPlayer::fail(FailureKind kind, const std::string& what) {
    std::string last = process_.lastOutput();
    const std::string how = process_.stop();
    throw PlayerFailure(kind, how.empty() ? what : what + " (" + how + ")", std::move(last));
}

// A write fails both when the player has closed its input and when it leaves it unread until the
// deadline; either way it counts as a disconnect.
void ExtPlayer::send(const std::string& line, Clock::time_point deadline) {
    if (!process_.writeLine(line, deadline))
        fail(FailureKind::Disconnect, "does not read its input any more");
}

bool ExtPlayer::start(const std::atomic<bool>* stop) {
    process_.stop();
    // Must be cleared: a `ready` left from the process before would skip the handshake loop below.
    info_ = PlayerInfo{};
    nextId_ = 1;
    const std::int64_t k = ++processesStarted;
    // With the log "run.log" the third start writes to "run.log.3"; "" and "-" are no file names
    // and pass unchanged.
    const std::string log = settings_.log.empty() || settings_.log == "-"
                                ? settings_.log
                                : settings_.log + "." + std::to_string(k);
    if (const std::string why = process_.start(settings_.command, log); !why.empty())
        throw PlayerFailure(FailureKind::Start, why, "");

    const milliseconds limit(settings_.startMs);
    // One deadline for the handshake, the options and the first ping together, without the margin
    // that later requests get.
    const Clock::time_point deadline = Clock::now() + limit;
    send("tessarix " + std::to_string(kProtocolVersion), deadline);
    while (!info_.ready) {
        switch (process_.readLine(deadline, answer_, stop)) {
            case PlayerProcess::Read::Line:
                break;
            case PlayerProcess::Read::Stopped:
                process_.stop();
                return false;
            case PlayerProcess::Read::TimedOut:
                fail(FailureKind::Start,
                     "no 'ready 1' within " + std::to_string(limit.count()) + " ms of starting");
            case PlayerProcess::Read::Closed:
                fail(FailureKind::Start, "ended in the handshake");
            case PlayerProcess::Read::TooLong:
                fail(FailureKind::Start, "a line of more than " + std::to_string(kMaxPlayerLine) +
                                             " bytes in the handshake");
        }
        if (const std::string why = readHandshakeLine(answer_, info_); !why.empty())
            fail(FailureKind::Start, "handshake: " + why);
    }
    for (const auto& [name, value] : settings_.options) {
        const PlayerOption* declared = nullptr;
        // Collected only for the message, to show which options could have been set.
        std::string names;
        for (const PlayerOption& o : info_.options) {
            if (o.name == name) declared = &o;
            names += (names.empty() ? "" : ", ") + o.name;
        }
        if (declared == nullptr)
            fail(FailureKind::Start, "the spec sets option '" + name +
                                         "', which the player does not declare (it declares " +
                                         (names.empty() ? "none" : names) + ")");
        if (const std::string why = optionValueError(*declared, value); !why.empty())
            fail(FailureKind::Start, why);
        send("set " + name + " " + value, deadline);
    }
    const std::uint64_t id = nextId_++;
    send("ping " + std::to_string(id), deadline);
    // The set lines get no reply of their own, so this pong is the first sign of life after them.
    // A failure while waiting is rethrown as Start, whatever its kind; fail() has already ended
    // the process and its text is kept.
    try {
        await(id, {}, {}, deadline, "the first ping");
    } catch (const PlayerFailure& f) {
        throw PlayerFailure(FailureKind::Start, f.what(), f.lastOutput());
    }
    return true;
}

// No reply is awaited; the time limit covers only the writing of the line.
void ExtPlayer::newGame(std::int32_t board, bool placement) {
    send("newgame " + std::to_string(board) + (placement ? " placement" : " win"),
         Clock::now() + milliseconds(settings_.decisionMs));
}

void ExtPlayer::ping(milliseconds limit) {
    const std::uint64_t id = nextId_++;
    const Clock::time_point deadline = Clock::now() + withMargin(limit);
    send("ping " + std::to_string(id), deadline);
    await(id, {}, {}, deadline, "ping");
}

void ExtPlayer::decide(std::span<const Decision> decisions, std::span<std::int32_t> indexes,
                       const std::atomic<bool>* stop) {
    const std::uint64_t id = nextId_++;
    const auto count = static_cast<std::int32_t>(decisions.size());
    line_ = decideHead(id, count);
    // The number of moves of each decision, in request order, against which the answer is read.
    std::vector<std::int32_t> counts;
    counts.reserve(decisions.size());
    for (const Decision& d : decisions) {
        appendDecision(line_, d.board, d.key, d.position);
        counts.push_back(d.position.moveCount);
    }
    // The limit grows with the number of decisions: 32 at 1000 ms give 32000 ms, and the margin of
    // 50 + 3200 makes it 35250 ms.
    const Clock::time_point deadline =
        Clock::now() + withMargin(milliseconds(settings_.decisionMs) * count);
    send(line_, deadline);
    await(id, counts, indexes, deadline, "request", stop);
}

// Pings pass empty spans, having no moves to choose. The deadline is absolute, so lines skipped on
// the way do not prolong the wait.
void ExtPlayer::await(std::uint64_t id, std::span<const std::int32_t> moveCounts,
                      std::span<std::int32_t> indexes, Clock::time_point deadline, const char* what,
                      const std::atomic<bool>* stop) {
    const auto asked = Clock::now();
    for (;;) {
        switch (process_.readLine(deadline, answer_, stop)) {
            case PlayerProcess::Read::Line:
                break;
            case PlayerProcess::Read::Stopped:
                // The process keeps running and its answer may still come; a later await() then
                // meets it under an old number and reads past it.
                return;
            case PlayerProcess::Read::TimedOut: {
                const auto waited =
                    std::chrono::duration_cast<milliseconds>(Clock::now() - asked).count();
                fail(FailureKind::Stall, "no answer to " + std::string(what) + " " +
                                             std::to_string(id) + " after " +
                                             std::to_string(waited) + " ms");
            }
            case PlayerProcess::Read::Closed:
                fail(FailureKind::Disconnect,
                     "closed its output awaiting " + std::string(what) + " " + std::to_string(id));
            case PlayerProcess::Read::TooLong:
                fail(FailureKind::Garbage,
                     "a line of more than " + std::to_string(kMaxPlayerLine) + " bytes");
        }
        const AnswerVerdict v = readAnswer(answer_, id, moveCounts, indexes);
        switch (v.kind) {
            case AnswerVerdict::Kind::Answer:
                return;
            case AnswerVerdict::Kind::Stale:
            case AnswerVerdict::Kind::Info:
                // Goes on with the outer loop, to the next line.
                continue;
            case AnswerVerdict::Kind::Failed:
                fail(v.failure, v.error);
        }
    }
}

}  // namespace experiment
