#pragma once
// The strategy kinds beyond the window's two, by the name before the first colon of their
// spec text (`search:...`, `net:...`). Each kind registers itself from its own file with a
// constant at namespace scope, so a new kind is one new file: nothing else names it.
//
//   namespace { const bool registered = experiment::registerStrategyKind(
//       {"search", parseSearchStrategy, searchStrategyForm}); }
//
// The players room is linked whole into every program (see experiment/CMakeLists.txt),
// since a linker takes from a static library only the files something refers to, and
// nothing refers to a kind's file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/core/run_config.h"

namespace experiment {

struct ParsedStrategy {
    std::optional<Strategy> strategy;  // unnamed
    std::string error;                 // why not, when strategy is empty
};

struct StrategyKindEntry {
    std::string_view name;  // before the colon: letters, digits and '-'
    // What follows the first colon of a spec, read into a strategy or refused with the reason.
    ParsedStrategy (*parse)(std::string_view rest) = nullptr;
    // Its lines of a command's --help, each indented as the other forms are.
    std::string (*form)() = nullptr;
};

// Adds a kind; returns true for the registering constant. A second kind of one name is a
// mistake of the program, reported and ended at start-up rather than one kind hiding the
// other.
bool registerStrategyKind(const StrategyKindEntry& entry);

// Every registered kind, ordered by name (the order of files at start-up is the linker's).
std::vector<StrategyKindEntry> strategyKinds();

// The kind of that name, or null.
const StrategyKindEntry* findStrategyKind(std::string_view name);

// A setting at the front of a kind's spec text, as settings stand before its base or its
// command: NAME=VALUE and a colon. `rest` is the text after that colon.
struct SpecSetting {
    std::string_view part, name, value, rest;
};
// The setting `text` begins with; none when it begins with no NAME=VALUE and a colon.
std::optional<SpecSetting> specSetting(std::string_view text);

}  // namespace experiment
