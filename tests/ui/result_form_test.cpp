/*
 * Checks the result window on two levels. The chart layout, the number format and the label plan
 * run first as plain functions on pixel numbers and a made-up text measure, so their expected
 * values can be worked out by hand. The window is then built from a game state whose player arrays
 * start at index 1, and its labels and bars are compared with what those functions return.
 * Creating the window takes names and colours; results, game number and caption come in with
 * ShowResults, which has to run before a chart exists.
 */
#include "ui/result_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <vector>

#include "find_child.h"

namespace ui {

namespace {

using testing_support::child;

// One panel with its expected layout. `tops` needs one entry per result, because the test indexes
// it by the result's position.
struct ChartCase {
    // Doubles as the suffix of the generated test name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* what;
    int panelW, panelH, labelH;
    std::vector<double> results;
    double maxResult;
    int columnWidth, baseLine;
    std::vector<int> tops;  // bar heights follow as baseLine - top
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure; without it the
// raw bytes of the struct would appear.
void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.what; }

class ResultChart : public testing::TestWithParam<ChartCase> {};

TEST_P(ResultChart, BarsStandOnLabelsAndScaleToTheBestResult) {
    const ChartCase& c = GetParam();
    const ResultChartLayout chart = layoutResultBars(c.panelW, c.panelH, c.labelH, c.results);
    EXPECT_EQ(chart.MaxResult, c.maxResult);
    EXPECT_EQ(chart.columnWidth, c.columnWidth);
    EXPECT_EQ(chart.baseLine, c.baseLine);
    // The sizes are asserted, not just expected, because the loop below indexes both lists and
    // would read past their end if one were short.
    ASSERT_EQ(chart.bars.size(), c.results.size());
    ASSERT_EQ(chart.labelOrigins.size(), c.results.size());
    for (std::size_t i = 0; i < c.results.size(); ++i) {
        const int left = c.columnWidth * static_cast<int>(i);
        // The height is the distance from top to base line, so a bar's foot meets its label. A
        // zero result has its top on the base line and a height of 0, like the third bar of
        // "example" at 259.
        EXPECT_EQ(chart.bars[i], QRect(left, c.tops[i], c.columnWidth, c.baseLine - c.tops[i]))
            << "bar " << i;
        EXPECT_EQ(chart.labelOrigins[i], QPoint(left, c.baseLine)) << "label " << i;
    }
}

// The base line is panel height minus label height, 272 - 13 = 259 in "example", and a column is
// the width divided by the number of results, rounded down. In "narrowColumns" 10 / 4 gives
// columns of 2, and the bars are 1/8, 2/8, 4/8 and 8/8 of 50: 6.25 becomes 6, 12.5 the even 12,
// then 25 and 50, which puts the tops at 44, 38, 25 and 0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ResultChart,
    testing::Values(
        // 3 / 6 * 259 = 129.5 rounds to the even 130; 427 = 3 * 142 + 1 leaves a strip.
        ChartCase{"example", 427, 272, 13, {6, 3, 0}, 6, 142, 259, {0, 129, 259}},
        // 1 / 2 * 5 = 2.5 rounds down to the even 2, where rounding away from zero gives 3.
        ChartCase{"halfDown", 100, 18, 13, {2, 1}, 2, 50, 5, {0, 3}},
        ChartCase{"equalBest", 300, 113, 13, {5, 5, 2}, 5, 100, 100, {0, 0, 60}},
        ChartCase{"narrowColumns", 10, 63, 13, {1, 2, 4, 8}, 8, 2, 50, {44, 38, 25, 0}},
        ChartCase{"fractions", 64, 113, 13, {0.25, 1.0 / 3}, 1.0 / 3, 32, 100, {25, 0}}),
    [](const testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.what); });

TEST(ResultChartLayout, NothingIsLaidOutWithoutAPositiveResult) {
    // Scaling divides by the best result, so zeros, a best of zero beside a negative value, and an
    // empty list must all end before any bar is made. The vector type is spelled out since nested
    // bare braces give the loop nothing to deduce.
    for (const std::vector<double>& results :
         {std::vector<double>{0, 0, 0}, std::vector<double>{-1, 0}, std::vector<double>{}}) {
        const ResultChartLayout chart = layoutResultBars(427, 272, 13, results);
        EXPECT_EQ(chart.MaxResult, 0);
        EXPECT_TRUE(chart.bars.empty());
        EXPECT_TRUE(chart.labelOrigins.empty());
    }
}

TEST(ResultChartLayout, RemainderOfThePanelWidthStaysEmptyAtTheRight) {
    const ResultChartLayout chart = layoutResultBars(100, 100, 10, std::vector<double>{1, 1, 1});
    // QRect::right() is the last column covered, left + width - 1: the third bar gives 66 + 33 - 1
    // = 98.
    EXPECT_EQ(chart.bars.back().right(), 98);  // columns of 33 end at 99, panel at 100
}

TEST(FormatResult, FixedPointWithEightDecimalsAndAPointInAnyLocale) {
    // German writes a decimal comma, so a formatter that followed the default locale would give
    // "3,00000000" here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatResult(3), "3.00000000");
    EXPECT_EQ(formatResult(12.5), "12.50000000");
    EXPECT_EQ(formatResult(0), "0.00000000");
    EXPECT_EQ(formatResult(1.0 / 3), "0.33333333");
    EXPECT_EQ(formatResult(123456.789), "123456.78900000");
    // The default locale belongs to the whole process; left German, it would carry over into tests
    // that run later.
    QLocale::setDefault(QLocale::c());
}

// Results and a column width with the expected plan. `decimals` and `rows` hold for the whole
// chart, while `texts` has one UTF-8 entry per result.
struct LabelCase {
    const char* what;
    std::vector<double> results;
    int columnWidth;
    int decimals, rows;
    bool shortened;
    std::vector<const char*> texts;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.what; }

class ResultLabels : public testing::TestWithParam<LabelCase> {};

// Six pixels for every character, the ellipsis included.
TEST_P(ResultLabels, NeighboursStayApartWithTheMostDigitsThatFit) {
    const LabelCase& c = GetParam();
    // A fixed measure in place of a font makes the limits exact on any machine. The ellipsis is a
    // single QChar and so counts 6 like a digit.
    const auto width = [](const QString& text) { return 6 * static_cast<int>(text.size()); };
    const ResultLabelPlan plan = planResultLabels(c.results, c.columnWidth, width);
    EXPECT_EQ(plan.decimals, c.decimals);
    EXPECT_EQ(plan.rows, c.rows);
    EXPECT_EQ(plan.shortened, c.shortened);
    ASSERT_EQ(plan.texts.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        EXPECT_EQ(plan.texts[i], QString::fromUtf8(c.texts[i])) << i;
        // Labels sharing a row are `rows` columns apart, so with two rows a text may be nearly two
        // columns wide, less the gap.
        EXPECT_LE(width(plan.texts[i]), plan.rows * c.columnWidth - kResultLabelGap) << i;
    }
}

// The gap is 3 pixels. At 69 the 66 pixels of "12.40000000" fit exactly; at 40 there are 37,
// enough for "12.400" with 36 but not for a fourth decimal with 42. The widest text sets the
// decimals for its neighbours too, hence "3.000". At 8 two rows leave 13, room for one digit and
// the ellipsis; at 4 they leave 5, less than a single character, so the texts are empty.
INSTANTIATE_TEST_SUITE_P(
    Columns, ResultLabels,
    testing::Values(
        // 11 characters, 66 pixels, leave 4 to the next column of 70.
        LabelCase{"fullText", {12.4, 3}, 70, 8, 1, false, {"12.40000000", "3.00000000"}},
        LabelCase{"fullTextJustFits", {12.4, 3}, 69, 8, 1, false, {"12.40000000", "3.00000000"}},
        LabelCase{"fewerDecimals", {12.4, 3}, 40, 3, 1, true, {"12.400", "3.000"}},
        LabelCase{"wholeNumbers", {12.4, 100.0 / 3}, 16, 0, 1, true, {"12", "33"}},
        // "12" does not fit 14 - 3; on two rows "12.4" takes 24 of 2 * 14 - 3.
        LabelCase{"twoRows", {12.4, 3, 7}, 14, 1, 2, true, {"12.4", "3.0", "7.0"}},
        LabelCase{"cutShort", {12345.6, 3}, 8, 0, 2, true, {"1…", "3"}},
        LabelCase{"blank", {12345.6, 3}, 4, 0, 2, true, {"", ""}}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.what); });

TEST(ResultChartLayout, TwoRowsOfLabelsLiftTheBaseLine) {
    const ResultChartLayout chart = layoutResultBars(100, 100, 10, std::vector<double>{2, 1, 2}, 2);
    // Two rows of 10 come off the panel: 100 - 2 * 10 = 80. The second label drops to the lower
    // row at 90, and its neighbours stay at 80.
    EXPECT_EQ(chart.baseLine, 80);
    EXPECT_EQ(chart.labelOrigins, (std::vector<QPoint>{{0, 80}, {33, 90}, {66, 80}}));
    // Bars are scaled to the lifted base line: 1 / 2 * 80 = 40, standing between 40 and 80 even
    // though this bar's label is in the lower row.
    EXPECT_EQ(chart.bars[1], QRect(33, 40, 33, 40));
}

class ResultFormTest : public testing::Test {
protected:
    // Entries start at 1 for the first player. The results repeat the "example" chart, so its
    // numbers apply to the window as well.
    void SetUp() override {
        state.PlayerCount = 3;
        state.GameNo = 12;
        state.PlayerNames[1] = "Anna";
        state.PlayerNames[2] = "Jörg";
        state.PlayerNames[3] = "Spieler 3";
        state.AllResult[1] = 6;
        state.AllResult[2] = 3;
        state.AllResult[3] = 0;
    }

    engine::GameState state;
};

TEST_F(ResultFormTest, NewWindowShowsItsTitleSizeAndOnePairPerPlayer) {
    TResultForm form(nullptr, state);
    EXPECT_EQ(form.windowTitle(), "Ergebnisse");
    EXPECT_EQ(form.size(), QSize(427, 272));
    EXPECT_EQ(form.pos(), QPoint(358, 226));
    EXPECT_EQ(form.font().family(), "Arial");
    EXPECT_EQ(form.font().pixelSize(), 10);
    EXPECT_TRUE(form.isWindow());
    // The attribute makes close() schedule a delete, so a form on the stack, as here, must go out
    // of scope without being closed.
    EXPECT_TRUE(form.testAttribute(Qt::WA_DeleteOnClose));
    // The state already holds a best result of 6, but it is not looked at until ShowResults runs.
    EXPECT_EQ(form.MaxResult(), 0);
    ASSERT_EQ(form.playerCount(), 3);

    const char* names[] = {"Anna", "Jörg", "Spieler 3"};
    for (int p = 1; p <= 3; ++p) {
        const auto* label = child(form, QStringLiteral("ResultLabel%1").arg(p));
        const auto* bar = child<ResultBar>(form, QStringLiteral("ResultBar%1").arg(p));
        EXPECT_EQ(label->toolTip(), QString::fromUtf8(names[p - 1]));
        EXPECT_EQ(bar->toolTip(), QString::fromUtf8(names[p - 1]));
        EXPECT_EQ(label->parentWidget(), form.panel());
        EXPECT_EQ(bar->parentWidget(), form.panel());
    }
    auto* bar1 = child<ResultBar>(form, "ResultBar1");
    auto* bar3 = child<ResultBar>(form, "ResultBar3");
    // Red sits in the low byte of a colour word and green in the next: 255 is full red, and 32768
    // = 128 * 256 is green 128.
    EXPECT_EQ(bar1->fill(), QColor(255, 0, 0));  // colour word 255
    EXPECT_EQ(bar3->fill(), QColor(0, 128, 0));  // colour word 32768
}

TEST_F(ResultFormTest, ShowResultsLaysOutTheExampleChart) {
    TResultForm form(nullptr, state);
    // The expected layout below is computed for exactly this panel, so another size would make the
    // comparisons meaningless.
    ASSERT_EQ(form.panel()->size(), QSize(427, 272));
    form.ShowResults();

    EXPECT_EQ(form.windowTitle(), "Ergebnisse von 12 Spielen");
    EXPECT_EQ(form.MaxResult(), 6);
    // Label height depends on the font the machine provides, so it is taken from the form and fed
    // into the expected layout.
    const int labelH = form.labelGeometry(1).height();
    EXPECT_GT(labelH, 0);
    const ResultChartLayout expected =
        layoutResultBars(427, 272, labelH, std::vector<double>{6, 3, 0});
    const char* texts[] = {"6.00000000", "3.00000000", "0.00000000"};
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(form.labelText(p), texts[p - 1]);
        EXPECT_EQ(form.labelGeometry(p).topLeft(), expected.labelOrigins[p - 1]);
        EXPECT_EQ(form.barGeometry(p), expected.bars[p - 1]);
    }
}

TEST_F(ResultFormTest, CaptionCountsTheGamesTheCallerGivesAndLeavesTheStateAlone) {
    TResultForm form(nullptr, state);
    // The argument replaces the game number in the caption alone; results still come from the
    // state.
    form.ShowResults(11);
    EXPECT_EQ(form.windowTitle(), "Ergebnisse von 11 Spielen");
    EXPECT_EQ(state.GameNo, 12);
    EXPECT_EQ(form.MaxResult(), 6);
}

TEST_F(ResultFormTest, AllZeroResultsSetTextsButLayOutNothingEvenOnResize) {
    state.AllResult = {};
    state.GameNo = 1;
    TResultForm form(nullptr, state);
    form.show();  // a hidden window gets its resize events only when shown
    std::vector<QRect> before;
    for (int p = 1; p <= 3; ++p) before.push_back(form.barGeometry(p));
    const QRect labelBefore = form.labelGeometry(2);

    form.ShowResults();
    EXPECT_EQ(form.windowTitle(), "Ergebnisse von 1 Spielen");
    EXPECT_EQ(form.labelText(2), "0.00000000");
    form.resize(600, 400);
    // Drawing again after the resize would move the bars if a layout existed. With no positive
    // result there is none, so they keep their places from before.
    form.ShowResults();
    EXPECT_EQ(form.MaxResult(), 0);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(form.barGeometry(p), before[p - 1]);
    EXPECT_EQ(form.labelGeometry(2).topLeft(), labelBefore.topLeft());
}

TEST_F(ResultFormTest, ResizingFollowsWithTheChartOnceDrawn) {
    TResultForm form(nullptr, state);
    form.show();
    form.ShowResults();
    // No ShowResults follows: after a first drawing the resize event alone has to lay the chart
    // out again. Three columns of 600 are 200 wide, and the best result fills the height from 0 to
    // the new base line.
    form.resize(600, 400);
    EXPECT_EQ(form.panel()->size(), QSize(600, 400));
    const int b = 400 - form.labelGeometry(1).height();
    EXPECT_EQ(form.barGeometry(1), QRect(0, 0, 200, b));
    EXPECT_EQ(form.barGeometry(3).left(), 400);
    EXPECT_EQ(form.labelGeometry(2).topLeft(), QPoint(200, b));
}

TEST_F(ResultFormTest, ResultsAndGameNumberAreReadAtEveryDrawing) {
    TResultForm form(nullptr, state);
    form.ShowResults();
    // The form sees changes made to the state after its creation. 12.5 becomes the new best, so
    // the third bar now reaches the top of the panel.
    state.AllResult[3] = 12.5;
    state.GameNo = 13;
    state.PlayerNames[3] = "Neu";  // names are taken at creation only
    form.ShowResults();
    EXPECT_EQ(form.windowTitle(), "Ergebnisse von 13 Spielen");
    EXPECT_EQ(form.MaxResult(), 12.5);
    EXPECT_EQ(form.labelText(3), "12.50000000");
    EXPECT_EQ(form.barGeometry(3).top(), 0);
    EXPECT_EQ(child(form, "ResultBar3")->toolTip(), "Spieler 3");
}

// Fifteen players in the window's first size: columns of 28 pixels, far narrower
// than the eight decimals; widened, the window has room for them again.
TEST_F(ResultFormTest, LabelsOfManyPlayersKeepApartAndTheirHintsKeepTheValue) {
    state.PlayerCount = 15;
    for (int p = 1; p <= 15; ++p) {
        state.PlayerNames[p] = "Spieler " + std::to_string(p);
        // Gives values from 2 (p = 4) to 1007.5 (p = 15), many with endless decimals, so short and
        // long numbers stand side by side.
        state.AllResult[p] = 1000.0 / 3 * (p % 4) + 0.5 * p;
    }
    TResultForm form(nullptr, state);
    form.show();
    // Columns come out at 28, 13, 4 and 133 pixels. The wide size is last to show that shortening
    // is undone on the same window.
    for (const int width : {427, 200, 60, 2000}) {
        form.resize(width, 272);
        form.ShowResults();
        const int w = form.panel()->width() / 15;
        bool shortened = false;
        for (int p = 1; p <= 15; ++p) {
            const QString full = formatResult(state.AllResult[p]);
            const QString name = QString::fromStdString(state.PlayerNames[p]);
            const auto* label = child(form, QStringLiteral("ResultLabel%1").arg(p));
            shortened = shortened || form.labelText(p) != full;
            // The hint repeats the full number beneath the name just when the label itself cannot
            // show it.
            EXPECT_EQ(label->toolTip(), form.labelText(p) == full ? name : name + '\n' + full)
                << width << " " << p;
            EXPECT_LE(form.labelGeometry(p).bottom(), form.panel()->height() - 1);
            EXPECT_GE(form.labelGeometry(p).top(), form.barGeometry(p).bottom() + 1);
            // The next label in the same row starts after this one ends, with a gap.
            for (int q = p + 1; q <= 15; ++q) {
                // With two rows the direct neighbour lies in the other row and cannot collide, so
                // the search moves on to the next label at the same height.
                if (form.labelGeometry(q).top() != form.labelGeometry(p).top()) continue;
                EXPECT_LE(form.labelGeometry(p).right() + kResultLabelGap,
                          form.labelGeometry(q).left())
                    << width << " " << p << " " << q;
                break;
            }
        }
        // 100 lies between the three narrow columns and the 133 of the widest window, where all
        // fifteen full texts must be back.
        EXPECT_EQ(shortened, w < 100) << width;
    }
}

TEST_F(ResultFormTest, ClosingReleasesTheWindowAndClearsTheOwnersReference) {
    QWidget owner;
    // QPointer turns null when its object is destroyed, which is how the owner's reference clears
    // itself.
    QPointer<TResultForm> ResultForm = new TResultForm(&owner, state);
    EXPECT_EQ(ResultForm->parentWidget(), &owner);
    ResultForm->show();
    ResultForm->close();
    // Closing merely posts the delete. No event loop runs here to carry it out, so the deferred
    // deletes are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ResultForm.isNull());
}

}  // namespace

}  // namespace ui
