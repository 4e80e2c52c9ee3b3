#include "cli/context/command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace cli {

namespace {

using Maker = std::unique_ptr<Command> (*)();

// Filled while the program's files are initialised, before main: a function's own static
// is made on first use, whichever file registers first.
std::vector<std::pair<int, Maker>>& entries() {
    static std::vector<std::pair<int, Maker>> all;
    return all;
}

}  // namespace

bool registerCommand(int place, Maker make) {
    auto& all = entries();
    for (const auto& [other, otherMake] : all) {
        if (other == place || otherMake()->name() == make()->name()) {
            std::fprintf(stderr, "tessarix-batch: two commands registered as '%s' (place %d)\n",
                         make()->name().c_str(), place);
            std::abort();
        }
    }
    all.emplace_back(place, make);
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

std::vector<std::unique_ptr<Command>> registeredCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    for (const auto& entry : entries()) commands.push_back(entry.second());
    return commands;
}

}  // namespace cli
