/*
 * Turns the sums of a luck and skill measurement into a text table, a JSON object and further
 * columns for the per-game file. Table and JSON both derive their figures from the same sums,
 * strategy by strategy, so they agree up to rounding. The per-game columns bypass those estimates
 * and print each game's integer parts. Their head and their lines are built by separate functions,
 * which must keep the same column order.
 */
#include "cli/reports/luck_skill_report.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "cli/context/wording.h"
#include "cli/reports/csv_text.h"
#include "experiment/players/strategy_text.h"

namespace cli {

namespace {

using experiment::Interval;
using experiment::MicroPoints;

// Fills with blanks up to `width` bytes, in front when `left` is set, which aligns the text to the
// right. Longer text is returned uncut and pushes the rest of its line along.
std::string padded(std::string text, std::size_t width, bool left) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return left ? fill + text : text + fill;
}

// Micro-points as points with six decimals, digit for digit: the columns of a game then
// add up exactly as the integers do.
std::string microText(MicroPoints v) {
    const bool negative = v < 0;
    // The magnitude is taken in unsigned arithmetic because the most negative value has no
    // positive counterpart in the signed type.
    const std::uint64_t a =
        negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const auto unit = static_cast<std::uint64_t>(experiment::kMicroPointsPerPoint);
    char text[32];
    // The sign is printed apart from the whole part, which is 0 for amounts under one point: with
    // a million micro-points to the point, -250000 gives "-0.250000".
    std::snprintf(text, sizeof text, "%s%llu.%06llu", negative ? "-" : "",
                  static_cast<unsigned long long>(a / unit),
                  static_cast<unsigned long long>(a % unit));
    return text;
}

}  // namespace

std::string luckSkillTable(const experiment::RunConfig& c, const std::string& yardstick,
                           const experiment::LuckSkillSums& sums) {
    std::string out = "\nLuck and skill by " + yardstick + " over " +
                      std::to_string(static_cast<std::int64_t>(sums.total(0).games)) +
                      " games, points a game (skill: own moves and the others';\n"
                      "share: of the variance of result - start, 95% CI by the jackknife over "
                      "blocks)\n";
    // Eight is the length of the heading "Strategy", so the column is never narrower than its own
    // title.
    std::size_t width = 8;
    for (const experiment::Strategy& s : c.strategies)
        width = std::max(width, experiment::strategyText(s).size());
    // The extra 4 covers the two-digit strategy number and the two blanks before each name. The
    // widths in the fixed heading match the padding of the rows below, so a change to one needs
    // the same change in the other.
    out += padded("Strategy", 4 + width, false) +
           "   start     luck    skill      own   remain   sd luck  sd skill  sd rem  "
           "skill share  95% CI\n";
    for (std::int32_t i = 0; i < c.players; ++i) {
        const experiment::StrategyLuckSkill r = experiment::luckSkillOf(sums, i);
        const Interval& share = r.skillShare;
        // The standard deviations are roots of the variances. A share whose lower bound is NaN has
        // no interval and shows "[n/a]" instead.
        out += padded(std::to_string(i + 1), 2, true) + "  " +
               padded(experiment::strategyText(c.strategies[i]), width, false) +
               padded(fixedText(r.start, 4), 8, true) +
               padded(fixedText(r.luck.estimate, 4, true), 9, true) +
               padded(fixedText(r.skill.estimate, 4, true), 9, true) +
               padded(fixedText(r.skillOwn.estimate, 4, true), 9, true) +
               padded(fixedText(r.remainder.estimate, 4, true), 9, true) +
               padded(fixedText(std::sqrt(r.varLuck), 4), 10, true) +
               padded(fixedText(std::sqrt(r.varSkill), 4), 10, true) +
               padded(fixedText(std::sqrt(r.varRemainder), 4), 8, true) +
               padded(fixedText(share.estimate, 3), 13, true) + "  " +
               (std::isnan(share.low)
                    ? std::string("[n/a]")
                    : "[" + fixedText(share.low, 3) + ", " + fixedText(share.high, 3) + "]") +
               "\n";
    }
    return out;
}

// Gives more than the table: the others' part of the skill, the result less the start, the
// variances themselves and all three shares with their intervals. Strategies are numbered from 1.
Json luckSkillJson(const experiment::RunConfig& c, const std::string& yardstick,
                   const experiment::LuckSkillSums& sums) {
    Json strategies = Json::array();
    for (std::int32_t i = 0; i < c.players; ++i) {
        const experiment::StrategyLuckSkill r = experiment::luckSkillOf(sums, i);
        strategies.push_back({{"strategy", i + 1},
                              {"name", c.strategies[i].name},
                              {"spec", experiment::strategyText(c.strategies[i])},
                              {"games", static_cast<std::int64_t>(r.games)},
                              {"start", jsonNumber(r.start)},
                              {"result_minus_start", estimateJson(r.result)},
                              {"luck", estimateJson(r.luck)},
                              {"skill", estimateJson(r.skill)},
                              {"skill_own", estimateJson(r.skillOwn)},
                              {"skill_others", estimateJson(r.skillOthers)},
                              {"remainder", estimateJson(r.remainder)},
                              {"variance",
                               {{"result_minus_start", jsonNumber(r.varResult)},
                                {"luck", jsonNumber(r.varLuck)},
                                {"skill", jsonNumber(r.varSkill)},
                                {"remainder", jsonNumber(r.varRemainder)}}},
                              {"share",
                               {{"luck", estimateJson(r.luckShare)},
                                {"skill", estimateJson(r.skillShare)},
                                {"remainder", estimateJson(r.remainderShare)}}}});
    }
    return {{"yardstick", yardstick},
            {"unit", "points"},
            {"blocks", sums.blocks()},
            {"interval", "means: Student t over blocks; shares: jackknife over blocks"},
            {"strategies", strategies}};
}

// Works on the finished text, so it parses the whole document and writes it out again; a
// "luck_skill" entry already there is replaced.
std::string withLuckSkill(const std::string& runJson, const Json& luckSkill) {
    Json document = Json::parse(runJson);
    document["luck_skill"] = luckSkill;
    return jsonText(document);
}

std::string luckSkillHead(const std::string& perGameHead, std::int32_t n) {
    // Drops the last character, which must be the head's line end, so that the new names continue
    // the same line.
    std::string out = perGameHead.substr(0, perGameHead.size() - 1);
    // Columns are grouped by quantity and then by seat: two players give start_1, start_2, luck_1,
    // luck_2 and so on.
    for (const char* column : {"start_", "luck_", "skill_", "skill_own_", "remainder_"})
        for (std::int32_t s = 1; s <= n; ++s) out += "," + std::string(column) + std::to_string(s);
    return out + "\n";
}

// `games` runs parallel to `played`, skipped games included, whereas `lines` holds a line only for
// the games that were played. Hence `i` advances for every game but `at` only when a line is used
// up.
std::string withLuckSkillColumns(const std::string& lines,
                                 const std::vector<experiment::GameRecord>& played,
                                 const std::vector<experiment::GameLuck>& games, std::int32_t n) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        // Negative rounds mark a game without a line; reading one for it would shift all later
        // games onto the wrong text.
        if (played[i].rounds < 0) continue;
        const std::size_t end = lines.find('\n', at);
        out.append(lines, at, end - at);
        at = end + 1;
        const experiment::GameLuck& g = games[i];
        // skill_S is the whole skill, own moves and the others'; skill_own_S a part of it.
        engine::PerPlayer<MicroPoints> skill{};
        for (std::int32_t s = 1; s <= n; ++s) skill[s] = g.skillOwn[s] + g.skillOthers[s];
        // The order must be that of the names in luckSkillHead.
        const std::array<const engine::PerPlayer<MicroPoints>*, 5> parts = {
            &g.start, &g.luck, &skill, &g.skillOwn, &g.remainder};
        // A game not taken apart still gets its commas, 20 with four players, so every line has as
        // many fields as the head.
        for (const auto* part : parts)
            for (std::int32_t s = 1; s <= n; ++s)
                out += g.whole ? "," + microText((*part)[s]) : std::string(",");
        out += '\n';
    }
    return out;
}

}  // namespace cli
