/*
 * Builds real TMoveValuesForm dialogs over a GameState and checks both directions: what the
 * widgets show of MoveValues, and what clicks and typing write back into it. The tests reach
 * widgets by object name, act on them, and then compare whole TMoveValues records, so a write to
 * the wrong field or player shows up too. The form works on the GameState it is given, so a test
 * sets up the state first, then creates the form, and can read a change from the state straight
 * after the event. The last test instead runs the dialog through showMoveValuesDialog, which
 * blocks until the dialog is closed.
 */
#include "ui/move_values_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "find_child.h"
#include "ui/spin_edit.h"

namespace ui {

namespace {

using testing_support::child;

using Field = std::int32_t engine::TMoveValues::*;

// Ties an edit's object name to the record member it must show and write, so one loop can check
// all six pairings.
struct WeightEditCase {
    const char* name;
    Field field;
};

// The order counts: the label test matches its rows to this table by index, and the tab test
// expects the focus to move in this order.
constexpr WeightEditCase kWeightEdits[] = {
    {"PositionEdit", &engine::TMoveValues::Position},
    {"GetHomeEdit", &engine::TMoveValues::GetHome},
    {"EnemyPosEdit", &engine::TMoveValues::EnemyPos},
    {"HitEdit", &engine::TMoveValues::Hit},
    {"HitDistEdit", &engine::TMoveValues::HitDist},
    {"EnemyDistEdit", &engine::TMoveValues::EnemyDist},
};

// Fills the record by position, so the numbers follow the declaration order of TMoveValues. The
// fourth one, d, lands in Hit, which the out-of-range test relies on.
engine::TMoveValues weights(bool random, int a, int b, int c, int d, int e, int f) {
    return engine::TMoveValues{random, a, b, c, d, e, f};
}

class MoveValuesFormTest : public testing::Test {
protected:
    // Players are counted from 1. The first three get different weights, so showing or writing the
    // wrong player's record fails a comparison. Player 2 is the one with Random set, and player 3
    // holds both limits, 0 and 1000.
    void SetUp() override {
        state.PlayerCount = 7;
        state.PlayerNames[3] = "Jörg";
        // Three different channel values, so swapped red and blue would not pass.
        state.Colors[7] = engine::makeColour(1, 2, 3);
        state.MoveValues[1] = weights(false, 10, 20, 30, 40, 50, 60);
        state.MoveValues[2] = weights(true, 1, 2, 3, 4, 5, 6);
        state.MoveValues[3] = weights(false, 1000, 0, 999, 1, 500, 7);
    }

    static SpinEdit* edit(const QWidget& form, const char* name) {
        return child<SpinEdit>(form, QString::fromLatin1(name));
    }

    static QRadioButton* playerBtn(const QWidget& form, int p) {
        return child<QRadioButton>(form, QStringLiteral("PlayerBtn%1").arg(p));
    }

    // The weights the six edits show, as a record with the box's Random.
    static engine::TMoveValues shown(const QWidget& form) {
        // A weight without a row in kWeightEdits would keep its default here instead of what the
        // form shows.
        engine::TMoveValues mv;
        mv.Random = child<QCheckBox>(form, "RandomCheckBox")->isChecked();
        for (const WeightEditCase& e : kWeightEdits) mv.*e.field = edit(form, e.name)->value();
        return mv;
    }

    // Outlives the form, which is a local of the test body, and is fresh for each test.
    engine::GameState state;
};

TEST_F(MoveValuesFormTest, PlayerListHoldsOneButtonPerPlayerInItsNameAndColour) {
    struct Row {
        const char* name;
        QColor colour;  // the colour word's low byte is red
        QRect place;
    };
    // Only player 3 has a name set; the others fall back to "Spieler" and their number. Tops step
    // by 14 from 13, so player 7 sits at 13 + 6 * 14 = 97.
    const Row rows[] = {
        {"Spieler 1", QColor(255, 0, 0), QRect(7, 13, 85, 14)},
        {"Spieler 2", QColor(255, 255, 0), QRect(7, 27, 85, 14)},
        {"Jörg", QColor(0, 128, 0), QRect(7, 41, 85, 14)},
        {"Spieler 4", QColor(0, 0, 255), QRect(7, 55, 85, 14)},
        {"Spieler 5", QColor(0, 0, 0), QRect(7, 69, 85, 14)},
        {"Spieler 6", QColor(128, 128, 128), QRect(7, 83, 85, 14)},
        {"Spieler 7", QColor(1, 2, 3), QRect(7, 97, 85, 14)},
    };
    for (int n : {2, 7}) {
        state.PlayerCount = n;
        TMoveValuesForm form(nullptr, state);
        auto* group = child<QGroupBox>(form, "PlayerGroup");
        EXPECT_EQ(group->findChildren<QRadioButton*>().size(), n);
        // Searches the whole form, so a surplus button outside the group is found as well.
        EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("PlayerBtn%1").arg(n + 1)), nullptr);
        for (int p = 1; p <= n; ++p) {
            const Row& row = rows[p - 1];
            QRadioButton* btn = playerBtn(form, p);
            EXPECT_EQ(btn->parentWidget(), group);
            EXPECT_EQ(btn->text(), QString::fromUtf8(row.name));
            EXPECT_EQ(btn->palette().color(QPalette::WindowText), row.colour) << "player " << p;
            EXPECT_EQ(btn->property("tag").toInt(), p);
            EXPECT_EQ(btn->geometry(), row.place) << "player " << p;
        }
    }
}

TEST_F(MoveValuesFormTest, OpensOnPlayerOneWithItsValuesLabelsAndHints) {
    TMoveValuesForm form(nullptr, state);
    EXPECT_EQ(form.windowTitle(), "Spielereinstellungen");
    EXPECT_EQ(form.font().pixelSize(), 13);
    EXPECT_EQ(child<QGroupBox>(form, "PlayerGroup")->title(), "Spieler");
    EXPECT_EQ(child<QGroupBox>(form, "PlayerGroup")->font().pixelSize(), 11);
    EXPECT_EQ(child(form, "PlayerGroup")->property("tag").toInt(), 1);
    EXPECT_EQ(form.currentPlayer(), 1);
    EXPECT_TRUE(playerBtn(form, 1)->isChecked());
    EXPECT_EQ(shown(form), state.MoveValues[1]);
    EXPECT_TRUE(child(form, "OptionPanel")->isEnabled());
    EXPECT_EQ(child<QCheckBox>(form, "RandomCheckBox")->text(), "Zufälliges Spiel");
    EXPECT_EQ(child<QPushButton>(form, "CloseBtn")->text(), "&Schließen");
    EXPECT_FALSE(child<QPushButton>(form, "CloseBtn")->icon().isNull());

    struct Row {
        const char* label;
        const char* hint;
        QRect place;
        QPoint labelAt;  // left of the edit, its text level with the edit's
    };
    // In the order of kWeightEdits. Edits step by 26 and each label sits 3 below its edit's top:
    // the fourth edit is at 13 + 3 * 26 = 91, its label at 94. Hints are compared exactly,
    // including the trailing space in the second.
    const Row rows[] = {
        {"Position", "Position auf dem Weg zum Häuschen", {111, 13, 72, 26}, {20, 16}},
        {"Häuschen", "Möglichkeit ins Häuschen zu ziehen ", {111, 39, 72, 26}, {20, 42}},
        {"Feindposition", "Möglichkeit zum Schlagen", {111, 65, 72, 26}, {20, 68}},
        {"Schlagen", "Möglichkeit zum Schlagen", {111, 91, 72, 26}, {20, 94}},
        {"Schlagdistanz", "", {111, 117, 72, 26}, {20, 120}},
        {"Feinddistanz", "", {111, 143, 72, 26}, {20, 146}},
    };
    const auto texts = child(form, "OptionPanel")->findChildren<QLabel*>();
    for (std::size_t i = 0; i < std::size(kWeightEdits); ++i) {
        const Row& row = rows[i];
        SpinEdit* e = edit(form, kWeightEdits[i].name);
        EXPECT_EQ(e->parentWidget()->objectName(), "OptionPanel");
        EXPECT_EQ(e->geometry(), row.place) << row.label;
        EXPECT_EQ(e->minimum(), 0);
        EXPECT_EQ(e->maximum(), 1000);
        EXPECT_EQ(e->toolTip(), QString::fromUtf8(row.hint));
        const auto label = std::find_if(texts.begin(), texts.end(), [&](QLabel* l) {
            return l->text() == QString::fromUtf8(row.label);
        });
        // Must stop the test here, as the next line dereferences the iterator.
        ASSERT_NE(label, texts.end()) << row.label;
        EXPECT_EQ((*label)->pos(), row.labelAt) << row.label;
    }
}

TEST_F(MoveValuesFormTest, SwitchingPlayersBackAndForthLeavesEveryValueUnchanged) {
    // Copied before the form exists, so a write made while it is being built is caught too.
    const engine::GameState before = state;
    TMoveValuesForm form(nullptr, state);
    // Player 2 is entered from both 1 and 3, and its Random flag makes the panel go disabled and
    // enabled again along the way.
    for (int p : {2, 1, 3, 2, 1}) {
        playerBtn(form, p)->click();
        EXPECT_EQ(form.currentPlayer(), p);
        EXPECT_EQ(shown(form), state.MoveValues[p]) << "player " << p;
        EXPECT_EQ(child(form, "OptionPanel")->isEnabled(), !state.MoveValues[p].Random);
    }
    for (int p = 1; p <= engine::kMaxPlayers; ++p)
        EXPECT_EQ(state.MoveValues[p], before.MoveValues[p]) << "player " << p;
}

TEST_F(MoveValuesFormTest, OutOfRangeWeightIsStoredInRangeOnlyOnceItsPlayerIsShown) {
    // Player 1's Hit already reads 1000, so showing player 2 leaves that text as it
    // is: the write-back must not depend on the text changing.
    state.MoveValues[1].Hit = 1000;
    // Showing this player must clamp -7 to 0 and both 5000 and 1001 to 1000, with nothing typed.
    state.MoveValues[2] = weights(false, -7, 0, 0, 5000, 0, 1001);
    state.MoveValues[4] = weights(false, 0, 0, 0, 5000, 0, 0);
    TMoveValuesForm form(nullptr, state);
    playerBtn(form, 2)->click();

    EXPECT_EQ(edit(form, "HitEdit")->value(), 1000);
    EXPECT_EQ(state.MoveValues[2], weights(false, 0, 0, 0, 1000, 0, 1000));
    // Player 4 was never shown, so its 5000 stays.
    EXPECT_EQ(state.MoveValues[4].Hit, 5000);
    EXPECT_EQ(state.MoveValues[1].Hit, 1000);
}

TEST_F(MoveValuesFormTest, EveryEditWritesItsOwnWeightOfTheCurrentPlayerAndEmptyMeansZero) {
    TMoveValuesForm form(nullptr, state);
    playerBtn(form, 3)->click();
    for (const WeightEditCase& e : kWeightEdits) {
        // Taken anew on each pass, because earlier passes have left their own weights at 0. Only
        // the field under test may differ from it.
        engine::TMoveValues expected = state.MoveValues[3];
        QLineEdit* text = edit(form, e.name)->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        // Typing then replaces the old number; otherwise the digits would be added to it.
        text->selectAll();
        QTest::keyClicks(text, "123");
        expected.*e.field = 123;
        EXPECT_EQ(state.MoveValues[3], expected) << e.name;

        text->clear();
        expected.*e.field = 0;
        EXPECT_EQ(state.MoveValues[3], expected) << e.name;
    }
    EXPECT_EQ(state.MoveValues[1], weights(false, 10, 20, 30, 40, 50, 60));
    EXPECT_EQ(state.MoveValues[2], weights(true, 1, 2, 3, 4, 5, 6));
}

TEST_F(MoveValuesFormTest, RandomBoxDisablesTheWeightsAndKeepsTheirValues) {
    TMoveValuesForm form(nullptr, state);
    auto* box = child<QCheckBox>(form, "RandomCheckBox");
    QWidget* panel = child(form, "OptionPanel");

    box->click();
    EXPECT_TRUE(state.MoveValues[1].Random);
    EXPECT_FALSE(panel->isEnabled());
    // The edit is disabled through its parent panel.
    EXPECT_FALSE(edit(form, "PositionEdit")->isEnabled());
    EXPECT_EQ(state.MoveValues[1], weights(true, 10, 20, 30, 40, 50, 60));

    box->click();
    EXPECT_FALSE(state.MoveValues[1].Random);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(shown(form), weights(false, 10, 20, 30, 40, 50, 60));
}

TEST_F(MoveValuesFormTest, ButtonsBelowTheGroupsLowerEdgeStayHiddenUntilTheDialogGrows) {
    state.PlayerCount = 30;
    TMoveValuesForm form(nullptr, state);
    // A widget that is not shown has an empty visible region, so the checks below need this.
    form.show();
    auto* group = child(form, "PlayerGroup");
    EXPECT_EQ(group->height(), form.height());
    EXPECT_EQ(child(form, "PlayerPanel")->geometry(), QRect(0, 0, 98, form.height()));
    // Button 22 starts at 13 + 21 * 14 = 307, so at its opening height the form shows at least
    // part of 21 and nothing of 22. The visible region is used because isVisible stays true for a
    // clipped child.
    for (int p = 1; p <= 30; ++p)
        EXPECT_EQ(playerBtn(form, p)->visibleRegion().isEmpty(), p >= 22) << "player " << p;

    form.resize(form.width(), 433);  // down to the lower edge of the 30th button
    EXPECT_EQ(group->height(), form.height());
    for (int p = 1; p <= 30; ++p)
        EXPECT_FALSE(playerBtn(form, p)->visibleRegion().isEmpty()) << "player " << p;
}

TEST_F(MoveValuesFormTest, TabRunsFromThePlayersOverTheWeightsToClose) {
    TMoveValuesForm form(nullptr, state);
    form.show();
    QApplication::setActiveWindow(&form);
    // Without an active window there is no focus widget to send the keys to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // One Tab must leave the whole group: the next stop is the random box, not player 2's button.
    playerBtn(form, 1)->setFocus();

    std::vector<QWidget*> expected = {child(form, "RandomCheckBox")};
    for (const WeightEditCase& e : kWeightEdits) expected.push_back(edit(form, e.name));
    expected.push_back(child(form, "CloseBtn"));
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // A spin edit hands its focus to its text part.
        EXPECT_TRUE(focus == next || focus->parentWidget() == next)
            << "expected " << next->objectName().toStdString() << ", got "
            << focus->objectName().toStdString();
    }
}

TEST(ShowMoveValuesDialog, ShowsTheDialogModallyAndReleasesItWhenClosed) {
    engine::GameState state;
    state.PlayerCount = 2;
    QWidget owner;
    // Turns null when the dialog is destroyed, which is how its release is detected after the
    // call.
    QPointer<TMoveValuesForm> seen;
    bool wasModal = false;
    // Queued beforehand because the call below does not return while the dialog is open; the timer
    // fires inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        seen = owner.findChild<TMoveValuesForm*>();
        if (seen.isNull()) return;
        wasModal = seen->isModal() && seen->isVisible();
        seen->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    // Should the dialog not be found, close whatever is modal rather than hang.
    QTimer::singleShot(5000, [] {
        // This timer may still fire after the test has returned, so it uses none of the test's
        // locals.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    showMoveValuesDialog(&owner, state);
    // Also proves that the dialog was found, since seen would be null in either case.
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(owner.findChild<TMoveValuesForm*>(), nullptr);
}

}  // namespace

}  // namespace ui
