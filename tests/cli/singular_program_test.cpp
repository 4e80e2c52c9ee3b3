// Counts of one read in the singular wherever a command prints them.

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

#include "program_run.h"

namespace {

using testing_support::run;

// Where "1 games" (or another of the counted words in the plural) stands as a count: the
// 1 not part of a larger number and the word not the start of a longer one. Spelled out
// rather than a regular expression, which the optimiser of the sanitizer build warns of.
bool saysOnePlural(const std::string& text) {
    static constexpr std::string_view kWords[] = {"games",       "blocks", "threads",    "entries",
                                                  "evaluations", "rounds", "iterations", "tables"};
    for (std::size_t at = text.find("1 "); at != std::string::npos; at = text.find("1 ", at + 1)) {
        if (at > 0 && (std::isdigit(static_cast<unsigned char>(text[at - 1])) ||
                       text[at - 1] == '.' || text[at - 1] == ','))
            continue;
        for (std::string_view word : kWords) {
            const std::size_t end = at + 2 + word.size();
            if (text.compare(at + 2, word.size(), word) == 0 &&
                (end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end]))))
                return true;
        }
    }
    return false;
}
using testing_support::TempFolder;

TEST(SingularProgram, CountsOfOneAreSingular) {
    TempFolder io;
    const std::vector<std::vector<std::string>> lines = {
        {"-n", "2", "--games", "1"},
        {"-n", "2", "--rotate", "--games", "2"},
        {"match", "-n", "2", "--candidate", "random", "--baseline", "random", "--games", "2"},
        {"tune", "-n", "2", "--method", "spsa", "--budget", "4", "--eval-games", "2", "--validate",
         "2"},
        {"tournament", "-n", "2", "--entry", "a=random", "--entry", "b=random", "--games", "2",
         "--interim", "0"},
        {"tournament", "--entry", "a=random"},
    };
    for (std::vector<std::string> args : lines) {
        args.insert(args.end(), {"--seed", "1", "-j", "1"});
        const auto r = run(io, args);
        EXPECT_FALSE(saysOnePlural(r.out + r.err)) << args[0] << ":\n" << r.out << r.err;
    }
}

}  // namespace
