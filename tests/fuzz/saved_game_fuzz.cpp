// The saved-game reader with its fit check: any bytes, on a board of any size, load
// only a series that play can go on with. A loaded series saves and loads back as
// it was, and plays on without breaking the board's invariants.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/clock.h"
#include "engine/date_time.h"
#include "engine/default_random.h"
#include "engine/game.h"
#include "engine/game_view.h"
#include "engine/invariants.h"
#include "storage/ini_document.h"
#include "storage/saved_game.h"
#include "testing/state_difference.h"

using namespace storage;

namespace {

class FixedClock final : public engine::Clock {
public:
    double now() const override { return 45500.75; }
};

// The state right after BuildBoard, as the window loads onto it; built once per size.
const engine::GameState& freshBoard(int players) {
    static const auto boards = [] {
        auto all = std::make_unique<std::array<engine::GameState, engine::kMaxPlayers + 1>>();
        engine::NullView view;
        engine::DefaultRandom random(1);
        const FixedClock clock;
        for (int n = 2; n <= engine::kMaxPlayers; ++n)
            engine::Game((*all)[n], view, random, clock).BuildBoard(n, engine::kMaxFigures);
        return all;
    }();
    return (*boards)[players];
}

void checkLoaded(const engine::GameState& g) {
    if (!engine::checkInvariants(g).empty()) std::abort();
    if (g.PlayerNo < 1 || g.PlayerNo > g.PlayerCount) std::abort();
    if (g.MoveNo < 1 || g.MoveNo > (std::int64_t{1} << 53)) std::abort();
    if (g.AllMoves < 0 || g.AllMoves > (std::int64_t{1} << 53)) std::abort();
    if (g.GameNo < 1) std::abort();
    for (int p = 1; p <= g.PlayerCount; ++p)
        if (!std::isfinite(g.Result[p]) || g.Result[p] < 0 || !std::isfinite(g.AllResult[p]) ||
            g.AllResult[p] < 0)
            std::abort();
    const engine::DateTimeParts t = engine::fromDateTime(g.StartTime);
    if (t.year < 1 || t.year > 9999) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int players = 2 + data[0] % (engine::kMaxPlayers - 1);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const FixedClock clock;
    const engine::GameState& fresh = freshBoard(players);

    const LoadResult r = parseSavedGame(bytes, "fuzz.cfg", fresh, clock);
    if (!r.loaded) return 0;
    checkLoaded(r.state);

    IniDocument doc = IniDocument::parse(bytes);
    storeSavedGame(doc, r.state);
    const LoadResult again = parseSavedGame(doc.serialize(), "fuzz.cfg", fresh, clock);
    if (!again.loaded ||
        !testing_support::stateDifference(r.state, again.state, testing_support::Exactness::AsSaved)
             .empty())
        std::abort();

    // Play on: two hundred steps from the loaded position keep the board whole.
    engine::GameState s = r.state;
    engine::NullView view;
    view.games = s.GameNo + 1;
    engine::DefaultRandom random(size);
    engine::Game game(s, view, random, clock);
    for (int step = 1; step <= 200 && s.MoveNo > 0; ++step) {
        game.TurnStep();
        if (step % 20 == 0 && !engine::checkInvariants(s).empty()) std::abort();
    }
    if (!engine::checkInvariants(s).empty()) std::abort();
    return 0;
}
