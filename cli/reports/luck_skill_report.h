#pragma once
// What a run measured with --luck-skill shows and writes: a short table after the summary,
// the "luck_skill" object of the JSON file and the per-game file's further columns.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/reports/report_json.h"
#include "experiment/core/run_config.h"
#include "experiment/runs/luck_skill.h"

namespace cli {

// `yardstick` names the model, e.g. net:models/four-players.net.
std::string luckSkillTable(const experiment::RunConfig& config, const std::string& yardstick,
                           const experiment::LuckSkillSums& sums);
Json luckSkillJson(const experiment::RunConfig& config, const std::string& yardstick,
                   const experiment::LuckSkillSums& sums);
// The run's JSON text with the "luck_skill" object added after its own fields.
std::string withLuckSkill(const std::string& runJson, const Json& luckSkill);

// The per-game file's head line with the further columns (start_S, luck_S, skill_S,
// skill_own_S, remainder_S for every seat S), and `lines` (as perGameLines wrote them for
// `played`, one line for each game played) with them: empty for a game not taken apart.
std::string luckSkillHead(const std::string& perGameHead, std::int32_t players);
std::string withLuckSkillColumns(const std::string& lines,
                                 const std::vector<experiment::GameRecord>& played,
                                 const std::vector<experiment::GameLuck>& games,
                                 std::int32_t players);

}  // namespace cli
