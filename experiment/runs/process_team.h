#pragma once
// The processes of a job doing together a piece of work that is no run of blocks
// (training): every process runs the same code on the same inputs and does its share (its
// games of a batch, its blocks of a measurement), and they exchange exactly what each
// worked out, so that all go on from the same numbers, bit for bit, however many there
// are. One process alone is a team of one, whose exchanges change nothing.
//
// Every exchange is collective: each process of the team makes the same calls in the same
// order, with as many elements.
//
// Such work is named, so that the other processes of a job, told the name and an order
// (text from the first process), can do their part: a task registers itself with a
// constant at namespace scope, as the commands and strategy kinds do.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace experiment {

class ProcessTeam {
public:
    virtual ~ProcessTeam() = default;
    virtual std::int32_t rank() const noexcept { return 0; }
    virtual std::int32_t size() const noexcept { return 1; }
    // Adds the counts up over the processes, element by element. Returns whether a stop
    // was asked on any process before the exchange, the same answer on every one (a stop
    // that reached another process is then noted here as if it had come to this one); a
    // team of one answers false, its own stop being its caller's to see.
    virtual bool sum(std::span<std::int64_t> counts) {
        (void)counts;
        return false;
    }
    // Combines the words by a bitwise or over the processes: a word that one process alone
    // wrote (the others leaving it 0) reaches every process as it was. Returns as sum().
    virtual bool merge(std::span<std::uint32_t> words) {
        (void)words;
        return false;
    }
    // The items 0..count-1 played on `threads` threads of every process, each item once,
    // by whichever thread of whichever process asks for it first (who plays which must
    // not matter); a thread takes none once `stop` (null: never) is set, and none after
    // play(item, thread) returned false. Returns the first exception that play threw
    // here; the thread that threw takes no more.
    virtual std::exception_ptr shareOut(
        std::int64_t count, std::int32_t threads, const std::atomic<bool>* stop,
        const std::function<bool(std::int64_t item, std::int32_t thread)>& play);
};

// The items of [next, last) to threads of this process as shareOut() plays them; `next`
// is taken from by every thread (and on the first process of a team for the others too).
std::exception_ptr playItems(std::atomic<std::int64_t>& next, std::int64_t last,
                             std::int32_t threads, const std::atomic<bool>* stop,
                             const std::function<bool(std::int64_t, std::int32_t)>& play);
// The same with the items from take(item), which returns false once there are no more
// (it may wait for them); it is called from every thread at once.
std::exception_ptr playTaken(const std::function<bool(std::int64_t&)>& take, std::int32_t threads,
                             const std::atomic<bool>* stop,
                             const std::function<bool(std::int64_t, std::int32_t)>& play);

// Thrown on every process of a team once an exchange showed that one of them failed in
// its share, so that all leave the work together.
class TeamFailure : public std::runtime_error {
public:
    // `reason`: this process's own failure; empty when another process failed.
    explicit TeamFailure(std::string reason)
        : std::runtime_error(reason.empty() ? "another process of the job failed" : reason),
          reason_(std::move(reason)) {}
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// The part of one process in a named piece of work: `order` as the first process gave
// it, `stop` this process's stop request. Throws std::runtime_error for an order it
// cannot read.
using TeamTask =
    std::function<void(std::string_view order, ProcessTeam& team, const std::atomic<bool>* stop)>;

// Adds a task; returns true for the registering constant. A second task of one name is a
// mistake of the program, reported and ended at start-up.
bool registerTeamTask(std::string name, TeamTask task);
// The task of that name, or null.
const TeamTask* findTeamTask(std::string_view name);

}  // namespace experiment
