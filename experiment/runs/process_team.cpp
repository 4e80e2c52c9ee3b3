#include "experiment/runs/process_team.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace experiment {

namespace {

// Built on first use: tasks register while the program's statics are initialised.
std::map<std::string, TeamTask, std::less<>>& registry() {
    static std::map<std::string, TeamTask, std::less<>> tasks;
    return tasks;
}

}  // namespace

bool registerTeamTask(std::string name, TeamTask task) {
    if (name.empty() || !task || !registry().emplace(name, std::move(task)).second) {
        std::fprintf(stderr, "team task '%s' registered twice or incomplete\n", name.c_str());
        std::abort();
    }
    return true;
}

const TeamTask* findTeamTask(std::string_view name) {
    const auto at = registry().find(name);
    return at == registry().end() ? nullptr : &at->second;
}

}  // namespace experiment
