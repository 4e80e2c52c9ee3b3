// The tournament checkpoint reader: any bytes are refused with a reason or give a state
// that writes back to a checkpoint read again alike.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "experiment/tournament/tournament_checkpoint.h"

namespace {

experiment::TournamentConfig tournament() {
    experiment::TournamentConfig c;
    c.entries = {{"random", {}},
                 {"a", {false, 500, 1000, 200, 800, 60, 600}},
                 {"b", {false, 100, 50, 0, 300, 0, 200}}};
    c.players = 2;
    c.seed = 5;
    c.rounds = 3;
    c.tableBlocks = 2;
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const experiment::TournamentConfig c = tournament();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = experiment::parseTournamentCheckpoint(bytes, c);
    if (!parsed.state) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    const std::string again = experiment::checkpointText(c, *parsed.state);
    const auto reread = experiment::parseTournamentCheckpoint(again, c);
    if (!reread.state || reread.state->visitsDone != parsed.state->visitsDone ||
        experiment::checkpointText(c, *reread.state) != again)
        std::abort();
    return 0;
}
