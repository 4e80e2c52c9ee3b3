/*
 * Builds the JSON text of one recorded game. It first gathers per-seat arrays, then one object per
 * recorded step, and last puts both into a game object under the common head with the run's
 * configuration and time. Values that do not apply become null, while some step fields are left
 * out altogether.
 */
#include "cli/reports/game_record_json.h"

#include "experiment/players/strategy_text.h"

namespace cli {

std::string gameRecordJson(const BatchRequest& request, const experiment::RecordedGame& g,
                           double seconds) {
    const experiment::RunConfig& c = request.config;
    const std::int32_t n = c.players;
    Json strategies = Json::array(), numbers = Json::array(), points = Json::array();
    // A game that was cut, or in which a strategy failed, has no result: its points are written as
    // null for every seat, so that the array keeps n entries.
    const bool scored = !g.outcome.cut && g.outcome.failedStrategy < 0;
    for (std::int32_t s = 1; s <= n; ++s) {
        // Seats count from 1 and strategies from 0. The seating depends on the game's place in its
        // block, so all three arrays are filled in seat order through this index.
        const std::int32_t i = experiment::strategyAt(s, g.gameInBlock, n);
        strategies.push_back(experiment::strategyText(c.strategies[i]));
        numbers.push_back(i + 1);
        points.push_back(scored ? Json(g.outcome.points[s]) : Json(nullptr));
    }
    Json steps = Json::array();
    for (const experiment::RecordedStep& step : g.steps) {
        Json moves = Json::array();
        for (const experiment::RecordedMove& m : step.moves)
            moves.push_back({{"figure", m.figure}, {"from", m.from}, {"to", m.to}});
        Json out{{"round", step.round},
                 {"player", step.player},
                 {"throw", step.throws.empty() ? Json(nullptr) : Json(step.throws.back())}};
        // "throw" holds just the last throw of the step; the full list is added when there was
        // more than one, so its absence means one throw or none.
        if (step.throws.size() > 1) out["throws"] = step.throws;
        out["moves"] = moves;
        out["chosen"] = step.chosen < 0 ? Json(nullptr) : Json(step.chosen);
        out["hit"] = step.hitPlayer == 0
                         ? Json(nullptr)
                         : Json{{"player", step.hitPlayer}, {"figure", step.hitFigure}};
        out["position"] = step.position;
        if (step.luck) out["luck"] = *step.luck;
        if (step.skill) out["skill"] = *step.skill;
        steps.push_back(std::move(out));
    }
    Json game{{"players", n},
              {"seed", g.seed},
              {"game_index", g.game + 1},
              {"track_length", engine::kSectionLength * n},
              {"figures", engine::kMaxFigures},
              {"strategies", strategies},
              {"strategy_numbers", numbers},
              {"start", g.start},
              {"steps", steps},
              {"rounds", g.outcome.rounds},
              {"cut", g.outcome.cut},
              {"failed", g.outcome.failedStrategy >= 0},
              {"points", points}};
    JsonHead head{"run", request.commandLine, 1, 1};
    head.config = runConfigJson(request);
    head.seconds = seconds;
    return jsonText(jsonDocument(head, {{"game", game}}));
}

}  // namespace cli
