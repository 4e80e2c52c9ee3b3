// What a tournament shows of its standings: a rating chart with a row for every entry,
// readable at 40 entries, that leaves an anchor far below the field off its scale, and a
// list that says when the rating fit ran to its cap.

#include "cli/reports/tournament_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

struct Field {
    experiment::TournamentConfig config;
    cli::TournamentReport report;
};

// `entries` entries rated `first`, `first + step`, ... (entry 0 the anchor at 0 when
// `anchorAtZero`), each +-5.
Field field(int entries, double first, double step, bool anchorAtZero) {
    Field f;
    for (int i = 0; i < entries; ++i)
        f.config.entries.push_back({"entry-" + std::to_string(i), engine::TMoveValues{}});
    experiment::Standings& s = f.report.standings;
    s.entries = entries;
    s.anchor = 0;
    s.converged = true;
    s.table.resize(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const double r = (anchorAtZero && i == 0) ? 0 : first + step * i;
        s.table[i].rating = {r, r - 5, r + 5};
        s.table[i].games = 100;
    }
    s.superiority.assign(static_cast<std::size_t>(entries * entries), 0.5);
    s.before.assign(static_cast<std::size_t>(entries * entries), 0);
    s.tied.assign(static_cast<std::size_t>(entries * entries), 0);
    f.report.config = &f.config;
    return f;
}

TEST(TournamentReport, RatingChartHasARowPerEntryAndLeavesAFarAnchorOffItsScale) {
    struct Case {
        int entries;
        double first, step;
        bool anchorOff;
    };
    const Case cases[] = {
        {40, 400, 1, true},   // the anchor at 0, the field at 400..440
        {40, -20, 1, false},  // the anchor within the field
        {2, 300, 0, true},    // one entry beside the anchor
        {12, -340, 1, true},  // a field far below the anchor
    };
    for (const Case& k : cases) {
        Field f = field(k.entries, k.first, k.step, true);
        f.report.config = &f.config;
        const cli::Chart chart = cli::ratingChart(f.report);
        ASSERT_EQ(chart.yTicks.size(), static_cast<std::size_t>(k.entries));
        std::set<double> rows;
        std::set<std::string> names;
        for (const auto& [y, name] : chart.yTicks) rows.insert(y), names.insert(name);
        EXPECT_EQ(rows.size(), chart.yTicks.size()) << "one row each";
        EXPECT_EQ(names.size(), chart.yTicks.size());
        // Rows of at least 18 pixels in the plot area.
        EXPECT_GE((chart.height - 130) / k.entries, 18) << k.entries;
        const auto& points = chart.series.at(0).points;
        EXPECT_TRUE(chart.series[0].barsAlongX);
        EXPECT_EQ(points.size(), static_cast<std::size_t>(k.entries - (k.anchorOff ? 1 : 0)));
        if (k.anchorOff) {
            EXPECT_FALSE(chart.xFrom <= 0 && 0 <= chart.xTo) << k.first;
            EXPECT_NE(chart.note.find("entry-0 (the anchor, 0) lies off the scale"),
                      std::string::npos);
            for (const auto& p : points) EXPECT_NE(p.x, 0);
        } else {
            EXPECT_TRUE(std::isnan(chart.xFrom));
            EXPECT_TRUE(chart.note.empty());
        }
        // Best at the top.
        EXPECT_EQ(chart.yTicks.front().second, k.first > 0 || !k.anchorOff
                                                   ? "entry-" + std::to_string(k.entries - 1)
                                                   : "entry-0");
    }
}

TEST(TournamentReport, TheListSaysWhenTheFitRanToItsCap) {
    Field f = field(3, 10, 10, true);
    f.report.config = &f.config;
    const std::string note = "stopped at its cap of";
    EXPECT_EQ(cli::standingsText(f.report, false).find(note), std::string::npos);
    f.report.standings.converged = false;
    f.report.standings.iterations = experiment::kMaxFitIterations;
    EXPECT_NE(cli::standingsText(f.report, false).find(note), std::string::npos);
    const std::string json = cli::standingsJson(f.report, {});
    EXPECT_NE(json.find("\"converged\": false"), std::string::npos) << json;
}

}  // namespace
