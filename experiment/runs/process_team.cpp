/*
 * Hands out numbered items to threads and keeps the table of named team tasks. Sharing out goes
 * through three layers: shareOut owns a counter, playItems turns a counter into a source of items,
 * and playTaken runs the threads over any such source.
 */
#include "experiment/runs/process_team.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace experiment {

namespace {

// Built on first use: tasks register while the program's statics are initialised.
std::map<std::string, TeamTask, std::less<>>& registry() {
    static std::map<std::string, TeamTask, std::less<>> tasks;
    return tasks;
}

}  // namespace

std::exception_ptr ProcessTeam::shareOut(
    std::int64_t count, std::int32_t threads, const std::atomic<bool>* stop,
    const std::function<bool(std::int64_t, std::int32_t)>& play) {
    std::atomic<std::int64_t> next{0};
    return playItems(next, count, threads, stop, play);
}

std::exception_ptr playItems(std::atomic<std::int64_t>& next, std::int64_t last,
                             std::int32_t threads, const std::atomic<bool>* stop,
                             const std::function<bool(std::int64_t, std::int32_t)>& play) {
    return playTaken(
        [&](std::int64_t& item) {
            // The atomic step gives each item to one thread only. Threads that find nothing left
            // still advance the counter, so 10 items on 4 threads may leave it at 14.
            item = next.fetch_add(1);
            return item < last;
        },
        threads, stop, play);
}

std::exception_ptr playTaken(const std::function<bool(std::int64_t&)>& take, std::int32_t threads,
                             const std::atomic<bool>* stop,
                             const std::function<bool(std::int64_t, std::int32_t)>& play) {
    // One slot per thread, so failures are stored without a lock.
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
    const auto work = [&](std::int32_t t) {
        try {
            // The stop is looked at before taking, so no item is taken and then left unplayed
            // because of it.
            for (std::int64_t item = 0; stop == nullptr || !stop->load();)
                if (!take(item) || !play(item, t)) return;
        } catch (...) {
            // An exception leaving a std::thread would end the program. It is kept here while the
            // other threads play on.
            errors[static_cast<std::size_t>(t)] = std::current_exception();
        }
    };
    if (threads == 1) {
        work(0);
    } else {
        std::vector<std::thread> workers;
        for (std::int32_t t = 0; t < threads; ++t) workers.emplace_back(work, t);
        for (std::thread& w : workers) w.join();
    }
    // Goes by thread number, not by time, when several threads failed.
    for (const std::exception_ptr& e : errors)
        if (e) return e;
    return nullptr;
}

bool registerTeamTask(std::string name, TeamTask task) {
    // The name is copied into the map and not moved, as the message still needs it. A name already
    // present keeps its first task.
    if (name.empty() || !task || !registry().emplace(name, std::move(task)).second) {
        std::fprintf(stderr, "team task '%s' registered twice or incomplete\n", name.c_str());
        std::abort();
    }
    return true;
}

// The pointer stays good when more tasks are added, since a std::map does not move its entries.
const TeamTask* findTeamTask(std::string_view name) {
    const auto at = registry().find(name);
    return at == registry().end() ? nullptr : &at->second;
}

}  // namespace experiment
