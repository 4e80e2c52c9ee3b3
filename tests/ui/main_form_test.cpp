#include "ui/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <set>

#include "find_child.h"
#include "qt_print.h"
#include "replayable_seams.h"
#include "support/widgets/gauge.h"
#include "testing/fake_pump.h"
#include "ui/board_layout.h"
#include "ui/board_view.h"
#include "ui/move_values_form.h"
#include "ui/panel_places.h"
#include "ui/qt_play_pump.h"
#include "ui/result_form.h"
#include "ui/spin_edit.h"

namespace ui {

namespace {

using testing_support::child;
using testing_support::FakePump;
using testing_support::kWindowNow;
using testing_support::kWindowSeed;
using testing_support::ReplayableSeams;

// The text a label or a button shows.
QString shownText(const QWidget& w) {
    if (const auto* l = qobject_cast<const QLabel*>(&w)) return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) return b->text();
    return {};
}

// A main window whose files lie in a fresh folder, paced by a fake pump, with errors
// collected instead of shown.
struct MainFormFixture : ::testing::Test {
    QTemporaryDir dir;
    FakePump pump;
    ReplayableSeams replay;
    QStringList errors;
    std::unique_ptr<TMainForm> form;

    MainFormFixture() { make(dir.filePath(QStringLiteral("tessarix"))); }

    void make(const QString& executable) {
        TMainForm::Seams seams;
        seams.executablePath = executable;
        seams.pump = &pump;
        seams.showError = [this](const QString& text) { errors << text; };
        form = std::make_unique<TMainForm>(std::move(replay.into(seams)));
        pump.autoPlay = [this] { form->AutoPlay(); };
        pump.tick = [this] { form->playLoop().timerTick(); };
        // Long series, so that no test's play runs into the end of one by chance.
        child<SpinEdit>(*form, "GameCounterEdit")->setValue(1'000'000);
    }

    void click(const char* button) {
        QTest::mouseClick(child<QPushButton>(*form, button), Qt::LeftButton);
    }
    SpinEdit& edit(const char* name) { return *child<SpinEdit>(*form, name); }
    QString caption(const char* name) { return child<QAbstractButton>(*form, name)->text(); }
    engine::GameState& state() { return form->State; }
    const BoardView& board() { return form->board(); }

    // Shows the window as the one the user works in, so that the program is active.
    void showActive() {
        form->show();
        form->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), form.get());
    }

    // Plays fast until the pump has made `passes` passes, then stops.
    void playPasses(int passes) {
        pump.passes = 0;
        pump.onPass = [this, passes] {
            if (pump.passes >= passes) click("StopBtn");
        };
        pump.deliverPosted();
        pump.onPass = nullptr;
    }
};

}  // namespace

TEST(MainFormControls, EveryPanelControlStandsAtItsPlaceWithItsTextAndFont) {
    TMainForm form;
    EXPECT_EQ(form.windowTitle(), "Tessarix");
    EXPECT_EQ(form.font().family(), "Times New Roman");
    EXPECT_EQ(form.font().pixelSize(), 13);
    const QWidget* panel = child(form, "MainOptionsPanel");
    for (const ControlPlace& at : kPanelPlaces) {
        const QWidget* w = child(form, at.name);
        EXPECT_EQ(w->parentWidget(), panel) << at.name;
        if (at.width > 0)
            EXPECT_EQ(w->geometry(), QRect(at.x, at.y, at.width, at.height)) << at.name;
        else
            EXPECT_EQ(w->pos(), QPoint(at.x, at.y)) << at.name;
        EXPECT_EQ(w->font().family(), "Arial") << at.name;
        EXPECT_EQ(w->font().pixelSize(), 12) << at.name;
    }
    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption captions[] = {
        {"NewBtn", "Neu"},
        {"StartBtn", "Start"},
        {"StopBtn", "Stop"},
        {"Label1", "Zug: "},
        {"ZugNo", "0"},
        {"NumberLabel", "Gewürfelt:"},
        {"CubeNoLabel", "0"},
        {"TimerLabel", "Timer"},
        {"ShowResultBtn", "^"},
        {"ShowBox", "Anzeige"},
        {"ValueBtn", "&Zugbewertung..."},
        {"PlaceCheckBox", "Plazierung"},
        {"Label2", "Spiele"},
        {"InfoBtn", "Info..."},
        {"CloseBtn", "&Schließen"},
    };
    for (const Caption& c : captions)
        EXPECT_EQ(shownText(*child(form, c.name)), QString::fromUtf8(c.text)) << c.name;
    EXPECT_TRUE(child<QCheckBox>(form, "ShowBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "PlaceCheckBox")->isChecked());
    EXPECT_FALSE(child<QPushButton>(form, "CloseBtn")->icon().isNull());
}

namespace {

// What the table of places cannot show: that the places fit together. Every control
// lies inside the panel's frame and above the gauge, the panel inside the window, and
// no pixel is painted by two controls (each is painted alone on the bare panel): a
// label counts by the pixels its text inks, not by its box, which may end in a blank
// or a descender's row.
void expectPanelControlsApart(TMainForm& form) {
    QWidget* panel = child(form, "MainOptionsPanel");
    EXPECT_TRUE(form.rect().contains(panel->geometry()));
    QRect room = panel->contentsRect();
    room.setBottom(child(form, "GamesGauge")->geometry().top() - 1);
    for (const ControlPlace& at : kPanelPlaces)
        EXPECT_TRUE(room.contains(child(form, at.name)->geometry())) << at.name;

    const auto controls = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controls) c->hide();
    const QImage bare = panel->grab().toImage();
    std::vector<QString> paintedBy(static_cast<std::size_t>(bare.width() * bare.height()));
    std::set<std::pair<QString, QString>> overlaps;
    for (QWidget* c : controls) {
        c->show();
        const QImage alone = panel->grab().toImage();
        c->hide();
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x) {
                if (alone.pixel(x, y) == bare.pixel(x, y)) continue;
                QString& owner = paintedBy[static_cast<std::size_t>(y * bare.width() + x)];
                if (!owner.isEmpty()) overlaps.emplace(owner, c->objectName());
                owner = c->objectName();
            }
    }
    for (const auto& [first, second] : overlaps)
        ADD_FAILURE() << first.toStdString() << " and " << second.toStdString()
                      << " paint the same pixels";
}

}  // namespace

// So in the window of its designed size and in the smallest window there is.
TEST(MainFormControls, PanelControlsStayInsideThePanelAndPaintNoPixelOfEachOther) {
    for (const QSize asked : {QSize(645, 453), QSize(1, 1)}) {
        TMainForm form;
        form.show();
        form.resize(asked);
        QCoreApplication::processEvents();
        SCOPED_TRACE(::testing::PrintToString(form.size()));
        expectPanelControlsApart(form);
    }
}

// Every caption within the room its control's style leaves it, and the widest number
// an edit or a label is made to show within its box: nothing is cut off.
TEST(MainFormControls, EveryTextFitsItsControl) {
    TMainForm form;
    form.show();  // the edits place their text parts when shown
    const QWidget* panel = child(form, "MainOptionsPanel");
    for (const QPushButton* b : panel->findChildren<QPushButton*>()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        const int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        // An icon stands left of the text, 4 pixels apart.
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        EXPECT_LE(b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + icon, room)
            << b->objectName().toStdString();
    }
    for (const QCheckBox* c : panel->findChildren<QCheckBox*>()) {
        QStyleOptionButton opt;
        opt.initFrom(c);
        const int room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
        EXPECT_LE(c->fontMetrics().horizontalAdvance(c->text()), room)
            << c->objectName().toStdString();
    }
    struct Widest {
        const char* name;
        const char* text;
    };
    const Widest numbers[] = {
        {"PlayerNoEdit", "32"},         {"IntervallEdit", "-1000"}, {"IntervallEdit", "10000"},
        {"GameCounterEdit", "1000000"}, {"ZugNo", "999999"},        {"CubeNoLabel", "6"},
    };
    for (const Widest& n : numbers) {
        const QWidget* w = child(form, n.name);
        // An edit's text part keeps 2 pixels free on either side.
        const int room = qobject_cast<const SpinEdit*>(w)
                             ? w->findChild<QLineEdit*>()->contentsRect().width() - 4
                             : w->width();
        EXPECT_LE(w->fontMetrics().horizontalAdvance(QString::fromLatin1(n.text)), room)
            << n.name << " " << n.text;
    }
}

TEST(MainFormControls, AreasFillTheWindowAndTheBoardStaysSquare) {
    TMainForm form;
    // 653 x 480 outside, on the frame the window was designed for.
    EXPECT_EQ(form.size(), QSize(645, 453));
    EXPECT_EQ(child(form, "TitleMemo")->geometry(), QRect(0, 0, 645, 33));
    EXPECT_EQ(child(form, "MainOptionsPanel")->geometry(), QRect(544, 33, 101, 420));
    EXPECT_EQ(child(form, "GamePanel")->geometry(), QRect(0, 33, 420, 420));
    const QWidget* gauge = child(form, "GamesGauge");
    EXPECT_EQ(gauge->height(), 16);
    EXPECT_EQ(gauge->geometry().bottom(), 420 - 2);

    form.show();  // a hidden window hears of its new size only when shown
    form.resize(800, 633);
    QCoreApplication::processEvents();
    EXPECT_EQ(child(form, "GamePanel")->geometry(), QRect(0, 33, 600, 600));
    EXPECT_EQ(child(form, "MainOptionsPanel")->geometry(), QRect(699, 33, 101, 600));
}

// The window shrinks no further than its controls allow: as low as the panel's lowest
// control ("&Schließen", ending 361 pixels down the panel) with the gauge 2 pixels below
// it, which gives 33 + 361 + 2 + 16 + the panel's edge of 1 = 413 pixels, and as narrow
// as the panel. A window asked to be smaller keeps that much; the memo, the panel and
// the board fill it as they fill a window of any size.
TEST(MainFormControls, WindowShrinksNoFurtherThanItsControlsAllow) {
    TMainForm form;
    form.show();
    struct Case {
        QSize asked, got;
    };
    const Case cases[] = {
        {{300, 200}, {300, 413}},  // the window whose fields were a single pixel
        {{50, 600}, {101, 600}},
        {{1, 1}, {101, 413}},
        {{645, 414}, {645, 414}},
    };
    for (const Case& c : cases) {
        form.resize(c.asked);
        QCoreApplication::processEvents();
        ASSERT_EQ(form.size(), c.got) << ::testing::PrintToString(c.asked);
        const int w = c.got.width(), h = c.got.height();
        EXPECT_EQ(child(form, "TitleMemo")->geometry(), QRect(0, 0, w, 33));
        EXPECT_EQ(child(form, "MainOptionsPanel")->geometry(), QRect(w - 101, 33, 101, h - 33));
        EXPECT_EQ(child(form, "GamePanel")->geometry(), QRect(0, 33, h - 33, h - 33));
        EXPECT_EQ(child(form, "GamesGauge")->geometry(), QRect(1, h - 33 - 17, 99, 16));
    }
}

// A tall window: the square board is wider than the room left of the panel.
TEST(MainFormControls, BoardNeverShowsThroughThePanel) {
    TMainForm form;
    form.show();
    form.resize(500, 700);
    QCoreApplication::processEvents();
    QWidget* board = child(form, "GamePanel");
    const QRect panel = child(form, "MainOptionsPanel")->geometry();
    ASSERT_GT(board->geometry().right(), panel.left());
    const QImage withBoard = form.grab(panel).toImage();
    board->hide();
    EXPECT_EQ(form.grab(panel).toImage(), withBoard);
}

TEST(MainFormControls, OnlyHintsThatPopUpAreToolTips) {
    TMainForm form;
    struct Case {
        const char* name;
        const char* hint;
        bool popsUp;
    };
    const Case cases[] = {
        {"NewBtn", "Neues Spiel", true},
        {"StartBtn", "Spiel beginnen / fortsetzen", true},
        {"StopBtn", "Spiel unterbrechen", true},
        {"Label1", "Zugnummer", false},
        {"ZugNo", "Zugnummer", false},
        {"NumberLabel", "Zuletzt gewürfelte Zahl", true},
        {"IntervallEdit", "Würfelintervall einstellen", true},
        {"ShowBox", "Anzeige ein/ausschalten", true},
        {"ValueBtn", "Spielerstärke einstellen", true},
        {"PlaceCheckBox", "Plazierung oder nur Sieg", true},
        {"GameCounterEdit", "Anzahl der zu spielenden Spiele", true},
        {"GamesGauge", "Bereits durchgeführte Spiele", false},
        {"InfoBtn", "", false},
    };
    for (const Case& c : cases) {
        const QWidget* w = child(form, c.name);
        const QString hint = QString::fromUtf8(c.hint);
        EXPECT_EQ(w->property("hint").toString(), hint) << c.name;
        EXPECT_EQ(w->toolTip(), c.popsUp ? hint : QString()) << c.name;
    }
}

TEST(MainFormControls, SpinEditsHaveTheirRangesAfterStartUp) {
    QTemporaryDir dir;  // no settings file: the values are the file's defaults
    TMainForm::Seams seams;
    seams.executablePath = dir.filePath(QStringLiteral("tessarix"));
    TMainForm form(std::move(seams));
    struct Case {
        const char* name;
        int min, max, maxLength, value;
    };
    const Case cases[] = {
        {"PlayerNoEdit", 2, 32, 2, 2},
        {"IntervallEdit", -1000, 10000, 4, 1},
        {"GameCounterEdit", 0, 0, 0, 1},  // equal bounds: no range
    };
    for (const Case& c : cases) {
        const auto* e = child<SpinEdit>(form, c.name);
        EXPECT_EQ(e->minimum(), c.min) << c.name;
        EXPECT_EQ(e->maximum(), c.max) << c.name;
        EXPECT_EQ(e->maxLength(), c.maxLength) << c.name;
        EXPECT_EQ(e->value(), c.value) << c.name;
    }
    EXPECT_FALSE(child<SpinEdit>(form, "GameCounterEdit")->hasRange());
}

TEST(MainFormControls, FocusMovesInTheOrderOfThePanel) {
    TMainForm form;
    const QStringList expected = {"PlayerNoEdit",  "NewBtn",          "StartBtn",      "StopBtn",
                                  "IntervallEdit", "ShowBox",         "ShowResultBtn", "ValueBtn",
                                  "PlaceCheckBox", "GameCounterEdit", "InfoBtn",       "CloseBtn"};
    const std::set<QString> named(expected.begin(), expected.end());
    QStringList seen;
    QWidget* w = child(form, "PlayerNoEdit");
    for (int guard = 0; guard < 200 && seen.size() < expected.size(); ++guard) {
        if (named.count(w->objectName()) && !seen.contains(w->objectName()))
            seen << w->objectName();
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(MainFormFixture, StartUpBuildsALaidOutBoardForTwoPlayers) {
    EXPECT_EQ(state().PlayerCount, 2);
    EXPECT_EQ(state().FigureCount, 4);
    EXPECT_EQ(state().MoveNo, 0);
    EXPECT_TRUE(form->playLoop().Stopped);
    EXPECT_EQ(board().trackCount(), 30);
    EXPECT_EQ(board().playerCount(), 2);
    EXPECT_EQ(board().homeCount(2), 4);
    EXPECT_EQ(board().track(0).rect, QRect(226, 344, 32, 32));
    EXPECT_EQ(board().label(1).text, "4");
    EXPECT_EQ(board().label(2).colour, state().Colors[2]);
    EXPECT_EQ(engine::tagFldNo(*board().home(2, 3).tag), 19);
    EXPECT_EQ(*board().track(29).tag, engine::emptyTrackTag(29));
    const std::string base = dir.filePath(QStringLiteral("tessarix")).toStdString();
    EXPECT_EQ(form->fileNames().resultsLog, base + ".log");
}

TEST_F(MainFormFixture, PlayGoesFromNoSeriesToPlayingToPausedAndBack) {
    // No series.
    EXPECT_EQ(caption("StartBtn"), "Start");
    edit("IntervallEdit").setValue(-5);
    EXPECT_EQ(pump.posted, 0) << "nothing plays before Start";

    click("StartBtn");  // playing
    EXPECT_EQ(state().MoveNo, 1);
    EXPECT_EQ(state().GameNo, 1);
    EXPECT_FALSE(form->playLoop().Stopped);
    EXPECT_EQ(caption("StartBtn"), "Weiter");
    EXPECT_EQ(pump.posted, 1);
    EXPECT_NE(form->resultForm(), nullptr) << "a series makes its results window";
    EXPECT_FALSE(form->resultForm()->isVisible());

    playPasses(3);  // paused by "Stop" during the third pass
    EXPECT_EQ(form->turnSteps(), 15);
    EXPECT_TRUE(form->playLoop().Stopped);
    EXPECT_EQ(caption("StartBtn"), "Weiter");
    const auto moveNo = state().MoveNo;
    EXPECT_GE(moveNo, 1);

    edit("PlayerNoEdit").setValue(7);
    click("StartBtn");  // "Weiter": the same game goes on
    EXPECT_EQ(state().MoveNo, moveNo);
    EXPECT_EQ(state().GameNo, 1);
    EXPECT_EQ(edit("PlayerNoEdit").value(), 2) << "back to the players of the board";
    playPasses(1);
    EXPECT_EQ(form->turnSteps(), 20);
}

TEST_F(MainFormFixture, TimerPacesPlayWithAPositiveInterval) {
    edit("IntervallEdit").setValue(250);
    click("StartBtn");
    EXPECT_EQ(pump.posted, 0);
    EXPECT_TRUE(pump.ticking());
    EXPECT_EQ(pump.interval, 250);
    pump.elapse(1000);
    EXPECT_EQ(form->turnSteps(), 4);
    edit("IntervallEdit").setValue(-50);  // to fast play at once
    EXPECT_FALSE(pump.ticking());
    EXPECT_EQ(pump.posted, 1);
    playPasses(2);
    EXPECT_EQ(form->turnSteps(), 104);
}

TEST_F(MainFormFixture, SeriesEndsAfterTheGamesAskedForAndStartBeginsANewOne) {
    edit("GameCounterEdit").setValue(3);
    edit("IntervallEdit").setValue(-1000);
    const auto* gauge = child<support::TGauge>(*form, "GamesGauge");
    EXPECT_EQ(gauge->maxValue(), 3);
    click("StartBtn");
    pump.deliverPosted();  // plays until the series ends
    EXPECT_EQ(state().MoveNo, 0);
    EXPECT_EQ(state().GameNo, 3);
    EXPECT_TRUE(form->playLoop().Stopped);
    EXPECT_FALSE(pump.timerEnabled);
    EXPECT_EQ(caption("StartBtn"), "Start");
    EXPECT_EQ(gauge->progress(), 3);
    EXPECT_EQ(gauge->text(), "100%");
    ASSERT_NE(form->resultForm(), nullptr);
    EXPECT_TRUE(form->resultForm()->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    click("StartBtn");  // a new series
    EXPECT_EQ(state().GameNo, 1);
    EXPECT_EQ(state().MoveNo, 1);
    form->refreshDisplay();  // the next frame
    EXPECT_EQ(gauge->progress(), 0);
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(state().AllResult[p], 0);
}

// "Neu" pressed while the fast loop pumps the events, as a user's click arrives, and
// while the timer paces the play: either way play stops with it, and "Start" then
// begins a new series on the new board.
TEST_F(MainFormFixture, NewStopsPlayAndRebuildsTheBoardForTheEditedPlayers) {
    for (const int interval : {-5, 250}) {
        SCOPED_TRACE(interval);
        pump = FakePump{};
        make(dir.filePath(QStringLiteral("tessarix")));
        edit("IntervallEdit").setValue(interval);
        click("StartBtn");
        ASSERT_NE(form->resultForm(), nullptr);
        QPointer<TResultForm> results = form->resultForm();
        std::int64_t stepsAtNew = -1;
        const auto pressNew = [&] {
            edit("PlayerNoEdit").setValue(4);
            click("NewBtn");
            stepsAtNew = form->turnSteps();
        };
        if (interval < 0) {
            pump.onPass = [&] {
                if (pump.passes == 2) pressNew();
                // A loop that played on regardless would play the whole long series.
                if (pump.passes > 2) click("StopBtn");
            };
            pump.deliverPosted();
            pump.onPass = nullptr;
            EXPECT_EQ(pump.passes, 2) << "the loop returned after the pass with the click";
        } else {
            pump.elapse(1000);
            pressNew();
            pump.elapse(1000);
        }
        EXPECT_EQ(form->turnSteps(), stepsAtNew) << "not a step on the new board";
        EXPECT_TRUE(form->playLoop().Stopped);
        EXPECT_FALSE(pump.timerEnabled);
        EXPECT_EQ(state().PlayerCount, 4);
        EXPECT_EQ(state().MoveNo, 0);
        EXPECT_EQ(state().PlayerNo, 1);
        EXPECT_EQ(board().trackCount(), 60);
        EXPECT_EQ(board().playerCount(), 4);
        EXPECT_EQ(board().homeCount(4), 4);
        EXPECT_EQ(board().track(0).rect.size(), QSize(16, 16)) << "laid out";
        EXPECT_EQ(caption("StartBtn"), "Start");
        EXPECT_EQ(form->resultForm(), nullptr);
        EXPECT_TRUE(!results || !results->isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        click("StartBtn");
        EXPECT_EQ(state().GameNo, 1) << "a new series";
        EXPECT_EQ(state().MoveNo, 1);
        EXPECT_FALSE(form->playLoop().Stopped);
        if (interval < 0) {
            playPasses(1);
        } else {
            pump.elapse(250);
        }
        EXPECT_GT(form->turnSteps(), stepsAtNew);
    }
}

namespace {

// The sum of the "Ergebnis:" figures of a results log and how many player lines hold
// them.
std::pair<double, int> loggedResults(const QString& log) {
    static const QRegularExpression line(
        QStringLiteral("\\n(\\d+)\\. [^\\t]*:\\tErgebnis:\\t([0-9.]+)"));
    double sum = 0;
    int players = 0;
    for (auto it = line.globalMatch(log); it.hasNext();) {
        sum += it.next().captured(2).toDouble();
        ++players;
    }
    return {sum, players};
}

}  // namespace

// A series of 4 players is under way when 8 are set and "Neu" is pressed: the series
// on the old board ends there, unlogged, and the block that "Start" brings holds the
// 8 players' own games only, their placings adding up to 28 points a game.
TEST_F(MainFormFixture, LogBlockAfterNewAndStartHoldsOneBoardsPlayersOnly) {
    edit("PlayerNoEdit").setValue(4);
    click("NewBtn");
    edit("GameCounterEdit").setValue(2);
    edit("IntervallEdit").setValue(0);
    click("StartBtn");
    pump.onPass = [this] {
        // The first game of four is over: its points stand in the series.
        if (state().GameNo == 2 && state().PlayerCount == 4) {
            edit("PlayerNoEdit").setValue(8);
            click("NewBtn");
        }
    };
    pump.deliverPosted();
    pump.onPass = nullptr;
    ASSERT_EQ(state().PlayerCount, 8);
    const QString logPath = QString::fromStdString(form->fileNames().resultsLog);
    EXPECT_FALSE(QFile::exists(logPath)) << "the old series was not played on to its end";

    click("StartBtn");
    pump.deliverPosted();  // to the end of the new series
    ASSERT_EQ(state().MoveNo, 0);
    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(file.readAll());
    EXPECT_EQ(log.count(QStringLiteral(">>> ")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral(">>> 8\t Spieler"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Spiele insgesamt:\t2\r\n"))) << log.toStdString();
    const auto [sum, players] = loggedResults(log);
    EXPECT_EQ(players, 8);
    EXPECT_NEAR(sum, 2 * 28, 1e-9) << log.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainFormFixture, DisplaySwitchBlanksAndRestoresTheCurrentPosition) {
    edit("IntervallEdit").setValue(-200);
    click("StartBtn");
    playPasses(1);
    auto* showBox = child<QCheckBox>(*form, "ShowBox");
    showBox->setChecked(false);
    EXPECT_FALSE(state().Shown);
    const auto allFields = [this](auto&& check) {
        for (int i = 0; i < board().trackCount(); ++i) check(board().track(i));
        for (int p = 1; p <= board().playerCount(); ++p)
            for (int k = 0; k < 4; ++k) check(board().home(p, k));
    };
    allFields([](const FieldShape& s) { EXPECT_EQ(s.fill, engine::kWhite); });
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(board().label(p).text, "#");

    click("StartBtn");
    playPasses(2);  // the position moves on unseen
    allFields([](const FieldShape& s) { EXPECT_EQ(s.fill, engine::kWhite); });

    showBox->setChecked(true);
    int occupied = 0;
    allFields([&](const FieldShape& s) {
        const int player = engine::tagPlayer(*s.tag);
        occupied += player != 0;
        EXPECT_EQ(s.fill, state().Colors[player]);
    });
    EXPECT_GT(occupied, 0);
    for (int p = 1; p <= 2; ++p)
        EXPECT_EQ(board().label(p).text, QString::number(state().StartCount[p]));
}

TEST_F(MainFormFixture, GaugeFollowsTheGamesToPlayAndDoubleClickShowsResults) {
    auto& counter = edit("GameCounterEdit");
    const auto* gauge = child<support::TGauge>(*form, "GamesGauge");
    counter.setValue(40);
    EXPECT_EQ(gauge->maxValue(), 40);
    counter.setValue(0);
    EXPECT_EQ(gauge->maxValue(), 0);
    EXPECT_EQ(gauge->text(), "0%");

    EXPECT_EQ(form->resultForm(), nullptr);
    QTest::mouseDClick(counter.findChild<QLineEdit*>(), Qt::LeftButton);
    ASSERT_NE(form->resultForm(), nullptr);
    EXPECT_TRUE(form->resultForm()->isVisible());
    form->resultForm()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->resultForm(), nullptr);
    click("ShowResultBtn");
    EXPECT_NE(form->resultForm(), nullptr);
}

TEST_F(MainFormFixture, ShowPositionPaintsLoadedFiguresAndRejectsFieldsOffTheBoard) {
    auto& s = state();
    s.Figures[1][1] = {1, 3, 1, 1};    // track field 3 of section 1
    s.Figures[1][2] = {0, 255, 1, 2};  // finished: innermost home field
    s.Figures[2][1] = {0, 16, 2, 1};   // home field 1, outside the innermost free one
    s.Figures[2][2] = {0, 255, 2, 2};
    s.Figures[2][3] = {0, 255, 2, 3};  // second finished figure: one field further out
    form->ShowPosition();
    EXPECT_EQ(s.StartCount[1], 2);
    EXPECT_EQ(s.StartCount[2], 1);
    EXPECT_EQ(s.FinishedCount[2], 2);
    EXPECT_EQ(board().track(2).fill, s.Colors[1]);
    EXPECT_EQ(engine::unpackTag(*board().track(2).tag), s.Figures[1][1]);
    EXPECT_EQ(board().home(1, 3).fill, s.Colors[1]);
    EXPECT_EQ(board().home(2, 0).fill, s.Colors[2]);
    EXPECT_EQ(board().home(2, 3).fill, s.Colors[2]);
    EXPECT_EQ(board().home(2, 2).fill, s.Colors[2]);
    EXPECT_EQ(board().home(2, 1).fill, engine::kWhite);
    EXPECT_EQ(board().label(1).text, "2");

    s.Figures[2][4] = {3, 5, 2, 4};  // section 3 of a two-player board
    EXPECT_THROW(form->ShowPosition(), std::runtime_error);
}

TEST(QtPlayPump, TimerRunsOnlyWhileEnabledWithAPositiveInterval) {
    QObject window;
    int ticks = 0;
    QtPlayPump pump(&window, [&ticks] { ++ticks; });
    struct Case {
        bool enabled;
        int interval;
        bool running;
    };
    for (const Case c : {Case{true, 0, false}, Case{true, 250, true}, Case{false, 250, false},
                         Case{false, 0, false}, Case{true, 10000, true}}) {
        pump.setTimerInterval(c.interval);
        pump.setTimerEnabled(c.enabled);
        EXPECT_EQ(pump.timerRunning(), c.running) << c.enabled << " " << c.interval;
    }
    pump.setTimerEnabled(true);
    pump.setTimerInterval(0);
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
}

TEST_F(MainFormFixture, EverySeriesAppendsOneBlockToTheLog) {
    edit("GameCounterEdit").setValue(1);
    edit("IntervallEdit").setValue(-1000);
    for (int series = 0; series < 2; ++series) {
        click("StartBtn");
        pump.deliverPosted();
        EXPECT_EQ(state().MoveNo, 0);
    }
    QFile log(QString::fromStdString(form->fileNames().resultsLog));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count(">>> "), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormFixture, UnwritableLogIsReportedAndTheSeriesEndsAllTheSame) {
    make(dir.filePath(QStringLiteral("missing/folder/tessarix")));
    edit("GameCounterEdit").setValue(1);
    edit("IntervallEdit").setValue(-1000);
    click("StartBtn");
    // The fast loop's message runs under the window's guard, as the event loop would.
    pump.autoPlay = [this] {
        QEvent e(QtPlayPump::AutoPlayEvent);
        QCoreApplication::sendEvent(form.get(), &e);
    };
    pump.deliverPosted();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("missing/folder/tessarix.log")))
        << errors[0].toStdString();
    EXPECT_EQ(state().MoveNo, 0);
    EXPECT_TRUE(form->playLoop().Stopped);
    EXPECT_EQ(caption("StartBtn"), "Start");
    ASSERT_NE(form->resultForm(), nullptr);
    EXPECT_TRUE(form->resultForm()->isVisible());
}

TEST_F(MainFormFixture, ResizingMovesTheShapesAndKeepsTheirColoursTagsAndTexts) {
    edit("IntervallEdit").setValue(-100);
    click("StartBtn");
    playPasses(1);
    form->refreshDisplay();
    std::vector<engine::Colour> fills;
    for (int i = 0; i < board().trackCount(); ++i) fills.push_back(board().track(i).fill);
    const QString label1 = board().label(1).text;

    form->show();
    form->resize(745, 553);
    QCoreApplication::processEvents();
    EXPECT_EQ(child(*form, "GamePanel")->size(), QSize(520, 520));
    EXPECT_EQ(board().track(0).rect, computeBoardLayout(520, 2, 4, board().labelHeight()).track[0]);
    for (int i = 0; i < board().trackCount(); ++i) EXPECT_EQ(board().track(i).fill, fills[i]);
    EXPECT_EQ(board().label(1).text, label1);

    // A window too low for a board leaves the shapes where they were: a platform may
    // report a minimised window as one without a client area, whatever its minimum size.
    const QRect before = board().track(0).rect;
    form->setMinimumSize(0, 0);
    form->resize(745, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(board().track(0).rect, before);
}

namespace {

// Counts the times a window is put in front of the others, and to the back of them.
// The offscreen platform keeps no stack of windows: it tells of a raise or a lower
// only in its message that it does not carry it out, and the window's z-order event
// that follows at once tells whose it was.
class StackingSpy : public QObject {
public:
    int raised = 0;
    int lowered = 0;

    explicit StackingSpy(QWidget& window) : window_(window) {
        current_ = this;
        previous_ = qInstallMessageHandler(&StackingSpy::message);
        window_.installEventFilter(this);
    }
    ~StackingSpy() override {
        window_.removeEventFilter(this);
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    StackingSpy(const StackingSpy&) = delete;
    StackingSpy& operator=(const StackingSpy&) = delete;

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ZOrderChange) {
            raised += request_ == Request::Raise;
            lowered += request_ == Request::Lower;
            EXPECT_NE(request_, Request::None) << "the platform heard of no raise or lower";
            request_ = Request::None;
        }
        return false;
    }

private:
    enum class Request { None, Raise, Lower };

    static void message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains(QLatin1String("support raise()")))
            current_->request_ = Request::Raise;
        else if (text.contains(QLatin1String("support lower()")))
            current_->request_ = Request::Lower;
        else if (current_->previous_)
            current_->previous_(type, context, text);
    }

    QWidget& window_;
    Request request_ = Request::None;
    QtMessageHandler previous_ = nullptr;
    static inline StackingSpy* current_ = nullptr;
};

// Runs `meanwhile` while the modal box that `open` opens waits for its answer, then
// closes the box as Escape does ("Abbrechen" at the close question).
void whileModalBoxWaits(const std::function<void()>& open, const std::function<void()>& meanwhile) {
    QString box;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        box = QString::fromLatin1(modal->metaObject()->className());
        meanwhile();
        modal->close();
    });
    open();
    EXPECT_FALSE(box.isEmpty()) << "no modal box came up";
}

}  // namespace

// While the user works in the program and no box waits for an answer: shown, and
// brought to the front also when it was visible already (behind the main window, say),
// with the frame that redraws it. That the keyboard focus stays with the main window
// is the window manager's part, which the offscreen platform does not play.
TEST_F(MainFormFixture, ResultsWindowComesUpAfterEachGameUnlessTheMainWindowIsMinimised) {
    edit("GameCounterEdit").setValue(5);
    edit("IntervallEdit").setValue(-1);
    showActive();
    click("StartBtn");
    ASSERT_NE(form->resultForm(), nullptr);
    StackingSpy stacking(*form->resultForm());
    const auto playUntilGame = [this](int game) {
        pump.onPass = [this, game] {
            if (state().GameNo >= game) click("StopBtn");
        };
        pump.deliverPosted();
        form->refreshDisplay();  // the next frame
        click("StartBtn");
    };
    form->setWindowState(Qt::WindowMinimized);
    playUntilGame(2);
    EXPECT_FALSE(form->resultForm()->isVisible());
    EXPECT_EQ(stacking.raised, 0);
    form->setWindowState(Qt::WindowNoState);
    playUntilGame(3);
    EXPECT_TRUE(form->resultForm()->isVisible());
    EXPECT_EQ(stacking.raised, 1);
    // Visible already: raised all the same, once for the two games ended in one frame.
    playUntilGame(5);
    EXPECT_EQ(stacking.raised, 2);
    pump.onPass = nullptr;
    pump.deliverPosted();  // to the end of the series
    EXPECT_EQ(state().MoveNo, 0);
    EXPECT_EQ(stacking.raised, 3);
}

// Timer play goes on under a modal box and while the user works in another program,
// and every game's end still shows the results window and redraws it; but the window
// does not put itself in front of the box, whose question it would cover while the box
// keeps the user from clicking it away, nor in front of the other program. Once the box
// is answered, or the program is active again, the next game's end brings it up.
TEST_F(MainFormFixture, ResultsWindowStaysBehindAModalBoxAndAnotherProgram) {
    using During = std::function<void(const std::function<void()>& meanwhile)>;
    const auto underModalBox = [](std::function<void()> open) -> During {
        return
            [open](const std::function<void()>& meanwhile) { whileModalBoxWaits(open, meanwhile); };
    };
    struct Case {
        const char* what;
        During during;
    };
    const Case cases[] = {
        {"Zustand abspeichern ?", underModalBox([this] { form->close(); })},
        {"Info...", underModalBox([this] { click("InfoBtn"); })},
        {"Zugbewertung...", underModalBox([this] { click("ValueBtn"); })},
        {"another program",
         [this](const std::function<void()>& meanwhile) {
             QApplication::setActiveWindow(nullptr);  // the focus went to another program
             meanwhile();
             form->activateWindow();
             QCoreApplication::processEvents();
         }},
    };
    const auto playUntilGame = [this](int game) {
        for (int ticks = 0; state().GameNo < game && ticks < 1'000'000; ++ticks)
            pump.elapse(pump.interval);
        ASSERT_EQ(state().GameNo, game);
        form->refreshDisplay();  // the next frame
    };
    edit("IntervallEdit").setValue(1);
    showActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click("NewBtn");  // no results window; "Start" makes a hidden one
        click("StartBtn");
        ASSERT_TRUE(pump.ticking());
        QPointer<TResultForm> results = form->resultForm();
        ASSERT_FALSE(results.isNull());
        ASSERT_FALSE(results->isVisible());
        const StackingSpy stacking(*results);
        c.during([&] {
            playUntilGame(2);
            // Shown, and sent back at once behind the windows that the window
            // manager may have mapped it over.
            EXPECT_TRUE(results->isVisible());
            EXPECT_EQ(stacking.lowered, 1);
            playUntilGame(3);
            EXPECT_EQ(results->windowTitle(), "Ergebnisse von 2 Spielen");
        });
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(stacking.raised, 0);
        EXPECT_EQ(stacking.lowered, 1) << "a window already shown keeps its place";
        playUntilGame(4);
        EXPECT_EQ(stacking.raised, 1);
    }
}

// The end of a series shows the results too, and under the close question as well.
TEST_F(MainFormFixture, SeriesEndingUnderAModalBoxShowsItsResultsBehindTheBox) {
    edit("GameCounterEdit").setValue(2);
    edit("IntervallEdit").setValue(1);
    showActive();
    click("StartBtn");
    const StackingSpy stacking(*form->resultForm());
    whileModalBoxWaits([this] { form->close(); },
                       [this] {
                           for (int ticks = 0; pump.ticking() && ticks < 1'000'000; ++ticks)
                               pump.elapse(pump.interval);
                       });
    EXPECT_EQ(state().MoveNo, 0) << "the series has ended";
    ASSERT_NE(form->resultForm(), nullptr);
    EXPECT_TRUE(form->resultForm()->isVisible());
    EXPECT_EQ(form->resultForm()->windowTitle(), "Ergebnisse von 2 Spielen");
    EXPECT_EQ(stacking.raised, 0);
}

// The redraw at a game's end comes before the next game is counted: after the
// first game the window speaks of one game, not of the one just begun.
TEST_F(MainFormFixture, ResultsWindowAfterAGameCountsTheGamesPlayed) {
    edit("GameCounterEdit").setValue(3);
    edit("IntervallEdit").setValue(-1);
    click("StartBtn");
    pump.onPass = [this] {
        if (state().GameNo >= 2) click("StopBtn");
    };
    pump.deliverPosted();
    ASSERT_EQ(state().GameNo, 2);
    form->refreshDisplay();
    ASSERT_NE(form->resultForm(), nullptr);
    EXPECT_EQ(form->resultForm()->windowTitle(), "Ergebnisse von 1 Spielen");
}

// The dice and the clock come through the seams, the colours that the settings reader
// draws for players without a stored one too: the same seed and clock play the same
// series, down to the bytes of the results log; another seed plays other games.
TEST(ReplayableWindow, SameSeedAndClockPlayTheSameSeriesAnotherSeedOthers) {
    struct Run {
        QByteArray log;
        engine::GameState state;
    };
    const auto play = [](std::uint64_t seed) {
        QTemporaryDir dir;
        FakePump pump;
        ReplayableSeams replay(seed);
        TMainForm::Seams seams;
        seams.executablePath = dir.filePath(QStringLiteral("tessarix"));
        seams.pump = &pump;
        TMainForm form(std::move(replay.into(seams)));
        pump.autoPlay = [&form] { form.AutoPlay(); };
        child<SpinEdit>(form, "GameCounterEdit")->setValue(3);
        child<SpinEdit>(form, "IntervallEdit")->setValue(-1000);
        QTest::mouseClick(child<QPushButton>(form, "StartBtn"), Qt::LeftButton);
        pump.deliverPosted();  // to the end of the series
        QFile log(QString::fromStdString(form.fileNames().resultsLog));
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        return Run{log.readAll(), form.State};
    };
    const Run first = play(kWindowSeed);
    const Run again = play(kWindowSeed);
    const Run other = play(kWindowSeed + 1);
    ASSERT_EQ(first.state.GameNo, 3);
    EXPECT_EQ(first.state.StartTime, kWindowNow);
    EXPECT_EQ(again.log, first.log);
    EXPECT_EQ(again.state.AllResult, first.state.AllResult);
    EXPECT_EQ(again.state.Colors, first.state.Colors);
    EXPECT_NE(other.log, first.log);
    EXPECT_NE(other.state.Colors, first.state.Colors);
}

TEST_F(MainFormFixture, ValueButtonOpensTheMoveValuesDialogModally) {
    QString opened;
    QTimer::singleShot(0, [&opened] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialog->close();
    });
    click("ValueBtn");
    EXPECT_EQ(opened, "ui::TMoveValuesForm");
    EXPECT_EQ(form->findChild<TMoveValuesForm*>(), nullptr) << "released when closed";
}

TEST_F(MainFormFixture, TitleLinesAreTheMemoLinesWithoutATrailingEmptyOne) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"Turnier", {"Turnier"}},
        {"Turnier\n", {"Turnier"}},
        {"Turnier\n\nRunde 2", {"Turnier", "", "Runde 2"}},
        {"Größe\n ", {"Größe", " "}},
    };
    auto* memo = child<QPlainTextEdit>(*form, "TitleMemo");
    for (const Case& c : cases) {
        memo->setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(form->titleLines(), c.lines) << c.text;
    }
}

TEST_F(MainFormFixture, InfoButtonOpensTheInfoBoxModally) {
    QString opened;
    QTimer::singleShot(0, [&opened] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        opened = QString::fromLatin1(box->metaObject()->className());
        box->close();
    });
    click("InfoBtn");
    EXPECT_EQ(opened, "support::TAboutBox");
}

namespace {

// The toolkit's posted event and event pass, counting how deeply the passes of the
// fast loop nest. The timer is left out: these tests play fast only.
class DepthCountingPump final : public engine::PlayPump {
public:
    QObject* window = nullptr;
    int depth = 0;
    int maxDepth = 0;

    void postAutoPlay() override {
        if (window) QCoreApplication::postEvent(window, new QEvent(QtPlayPump::AutoPlayEvent));
    }
    void setTimerEnabled(bool) override {}
    void setTimerInterval(std::int32_t) override {}
    void processEvents() override {
        maxDepth = std::max(maxDepth, ++depth);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        --depth;
    }
};

}  // namespace

// A user holding Enter on "Weiter", or turning the interval between 0 and -1, during
// fast play: every request is handled while the loop pumps the events. None may
// start a loop inside the running one, and each must still take effect.
TEST(FastPlay, RequestsDuringAFastLoopJoinItInsteadOfNesting) {
    QTemporaryDir dir;
    DepthCountingPump pump;
    ReplayableSeams replay;
    TMainForm::Seams seams;
    seams.executablePath = dir.filePath(QStringLiteral("tessarix"));
    seams.pump = &pump;
    QStringList errors;
    seams.showError = [&errors](const QString& text) { errors << text; };
    TMainForm form(std::move(replay.into(seams)));
    pump.window = &form;
    auto* games = child<SpinEdit>(form, "GameCounterEdit");
    auto* interval = child<SpinEdit>(form, "IntervallEdit");
    auto* start = child<QPushButton>(form, "StartBtn");
    games->setValue(1'000'000);
    interval->setValue(0);
    start->click();

    constexpr int kRequests = 6000;
    int requests = 0;
    QTimer user;  // fires on every pass of the event loop
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (requests == kRequests) {
            QTest::mouseClick(child<QPushButton>(form, "StopBtn"), Qt::LeftButton);
            user.stop();
            return;
        }
        switch (requests++ % 3) {
            case 0:
                QTest::mouseClick(start, Qt::LeftButton);
                break;
            case 1:
                interval->setValue(-1);
                break;
            default:
                interval->setValue(0);
                break;
        }
    });
    user.start();
    const std::int64_t before = form.turnSteps();
    QCoreApplication::processEvents();  // the first request: the loop, until "Stop"
    QCoreApplication::processEvents();  // anything still posted

    EXPECT_EQ(requests, kRequests);
    EXPECT_EQ(pump.maxDepth, 1);
    EXPECT_TRUE(form.playLoop().Stopped);
    // One step per pass: play went on through every request.
    EXPECT_GT(form.turnSteps() - before, kRequests);
    EXPECT_EQ(form.playLoop().StepsPerYield, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}  // namespace ui
