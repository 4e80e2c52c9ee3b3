/*
 * Keeps one process-wide list of strategy kinds, sorted by name, and splits leading settings off a
 * spec text. Registration looks a name up in the list before inserting it, so names stay unique.
 */
#include "experiment/core/strategy_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace experiment {

namespace {

// Built on first use: kinds register while the program's statics are initialised, in an
// order no file can count on.
std::vector<StrategyKindEntry>& registry() {
    static std::vector<StrategyKindEntry> kinds;
    return kinds;
}

}  // namespace

bool registerStrategyKind(const StrategyKindEntry& entry) {
    std::vector<StrategyKindEntry>& kinds = registry();
    if (entry.name.empty() || entry.parse == nullptr || entry.form == nullptr ||
        findStrategyKind(entry.name) != nullptr) {
        // The name is a string_view that need not end in a null, so its length is passed along.
        std::fprintf(stderr, "strategy kind '%.*s' registered twice or incomplete\n",
                     static_cast<int>(entry.name.size()), entry.name.data());
        std::abort();
    }
    // Inserting before the first greater name keeps the list sorted whatever order registrations
    // come in.
    const auto at = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const StrategyKindEntry& k) { return k.name > entry.name; });
    kinds.insert(at, entry);
    return true;
}

std::vector<StrategyKindEntry> strategyKinds() { return registry(); }

// For "a=1:b=2:x" the part is "a=1" and the rest "b=2:x". The '=' must stand before the first
// colon, so "x:a=1" gives none.
std::optional<SpecSetting> specSetting(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string_view part = text.substr(0, colon);
    const std::size_t eq = part.find('=');
    if (colon == std::string_view::npos || eq == std::string_view::npos) return std::nullopt;
    return SpecSetting{part, part.substr(0, eq), part.substr(eq + 1), text.substr(colon + 1)};
}

// The pointer leads into the vector, so a later registration can leave it dangling.
const StrategyKindEntry* findStrategyKind(std::string_view name) {
    for (const StrategyKindEntry& kind : registry())
        if (kind.name == name) return &kind;
    return nullptr;
}

}  // namespace experiment
