// The main window between runs: what start-up makes of the settings and the saved
// series, and what the close question writes, removes or leaves alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "engine/types.h"
#include "find_child.h"
#include "qt_print.h"
#include "replayable_seams.h"
#include "support/widgets/gauge.h"
#include "testing/fake_pump.h"
#include "ui/board_view.h"
#include "ui/main_form.h"
#include "ui/spin_edit.h"

namespace ui {

namespace {

using testing_support::child;
using testing_support::FakePump;
using testing_support::ReplayableSeams;
using Answer = TMainForm::SaveAnswer;

// Windows made one after another on the same folder, as the program is started
// again and again next to the same files; paced by a fake pump, errors collected,
// the save question answered by the test.
struct StartupFixture : ::testing::Test {
    // Declared first and so destroyed last: the window is gone before its folder is removed.
    // `executable` below is built from it and relies on this order too.
    QTemporaryDir dir;
    // Declared ahead of `form`, which holds a pointer to it and must be destroyed earlier.
    FakePump pump;
    QStringList errors;
    // Cancel as the starting value means that a close nobody prepared an answer for leaves the
    // window open.
    Answer answer = Answer::Cancel;
    // Counts the questions over the whole test; start() does not set it back.
    int asked = 0;
    ReplayableSeams replay;
    std::unique_ptr<TMainForm> form;
    // Where the window believes its program lies. A test may point it elsewhere before start();
    // path() keeps looking in the test's folder.
    QString executable = dir.filePath(QStringLiteral("tessarix"));

    StartupFixture() { start(); }

    // A new window in place of the last, which is dropped without a close.
    void start(engine::PlayPump* ownPump = nullptr) {
        // The old window goes first, while the pump it uses is still intact, and two windows never
        // share the files at once.
        form.reset();
        TMainForm::Seams seams;
        seams.executablePath = executable;
        seams.pump = ownPump ? ownPump : &pump;
        seams.showError = [this](const QString& text) { errors << text; };
        seams.askSave = [this] {
            ++asked;
            return answer;
        };
        // Clears counters, hooks and interval while the address handed to the window stays the
        // same. This has to precede the window's creation, because start-up already sets the
        // interval and may post a message that tests look at.
        pump = FakePump{};
        form = std::make_unique<TMainForm>(std::move(replay.into(seams)));
        // Both callbacks go through `form`, which is empty until the constructor has returned, so
        // they are connected afterwards.
        pump.autoPlay = [this] { form->AutoPlay(); };
        pump.tick = [this] { form->playLoop().timerTick(); };
    }
    // Asks the window to close with `a` as the answer; returns whether it closed.
    bool closeWith(Answer a) {
        // Set before close(), which asks its question and uses the answer before it returns.
        answer = a;
        return form->close();
    }

    QString path(const char* extension) const {
        return dir.filePath(QStringLiteral("tessarix.") + QLatin1String(extension));
    }
    // A missing file and an empty one both read as empty here, so tests that care ask
    // QFile::exists as well.
    QByteArray bytes(const char* extension) const {
        QFile f(path(extension));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file is closed, and so flushed, when the helper returns; a start() right after it reads
    // the full content. A failed assertion leaves this helper but not the calling test.
    void write(const char* extension, const QByteArray& content) const {
        QFile f(path(extension));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    SpinEdit& edit(const char* name) const { return *child<SpinEdit>(*form, name); }
    bool ticked(const char* name) const { return child<QCheckBox>(*form, name)->isChecked(); }
    QString caption(const char* name) const { return child<QAbstractButton>(*form, name)->text(); }
    // Refers into the current window. A test that wants to compare across start() has to copy the
    // state first.
    engine::GameState& state() const { return form->State; }

    // A series under way at `interval`, some rounds into its first game and playing.
    void playSomeRounds(int interval) {
        // A million games keep the series from ending while a test is still watching it.
        edit("GameCounterEdit").setValue(1'000'000);
        edit("IntervallEdit").setValue(interval);
        clickStart();
        if (interval > 0) {
            // Fifty intervals of simulated time: 200 ms becomes 10,000 ms, without any real
            // waiting.
            pump.elapse(interval * 50);
        } else {
            // An interval of zero or less plays in the fast loop, which runs inside deliverPosted.
            // The hook presses stop at the hundredth pass so that the call returns.
            pump.onPass = [this] {
                if (pump.passes == 100) form->StopBtnClick();
            };
            pump.deliverPosted();
            // Hook and counter are cleared, so a test's own hook counts its passes from 1.
            pump.onPass = nullptr;
            pump.passes = 0;
            clickStart();  // "Weiter": the loop's message waits in the pump
        }
        // Guards against a test that would pass on a board where nothing has moved yet.
        ASSERT_GT(state().MoveNo, 0);
        ASSERT_GT(form->turnSteps(), 0);
    }
    void clickStart() { QTest::mouseClick(child<QPushButton>(*form, "StartBtn"), Qt::LeftButton); }
    // The window shows a fresh board that nothing plays on.
    void expectFreshAndIdle() const {
        EXPECT_FALSE(state().InPlaying);
        EXPECT_EQ(state().MoveNo, 0);
        EXPECT_EQ(state().GameNo, 0);
        EXPECT_EQ(caption("StartBtn"), "Start");
        EXPECT_TRUE(form->playLoop().Stopped);
        EXPECT_FALSE(pump.timerEnabled);
        // The total starts at zero with each start(), so this says that the window has posted
        // nothing since it was made.
        EXPECT_EQ(pump.postedTotal, 0);
        for (int p = 1; p <= state().PlayerCount; ++p) EXPECT_EQ(state().StartCount[p], 4);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "hourglass put back";
    }
};

// The figures, turn, counters and results of a series.
void expectSamePosition(const engine::GameState& a, const engine::GameState& b) {
    // Counts and tags must match exactly. The floating-point values have been through the saved
    // file and get a small tolerance. Per-player data is compared up to the first state's player
    // count, so entries beyond it are not covered.
    EXPECT_EQ(a.PlayerCount, b.PlayerCount);
    EXPECT_EQ(a.PlayerNo, b.PlayerNo);
    EXPECT_EQ(a.MoveNo, b.MoveNo);
    EXPECT_EQ(a.GameNo, b.GameNo);
    EXPECT_EQ(a.AllMoves, b.AllMoves);
    EXPECT_NEAR(a.StartTime, b.StartTime, 1e-9);
    EXPECT_EQ(a.TrackTags, b.TrackTags);
    for (int p = 1; p <= a.PlayerCount; ++p) {
        EXPECT_EQ(a.Figures[p], b.Figures[p]) << p;
        EXPECT_EQ(a.HomeTags[p], b.HomeTags[p]) << p;
        EXPECT_EQ(a.StartCount[p], b.StartCount[p]) << p;
        EXPECT_EQ(a.FinishedCount[p], b.FinishedCount[p]) << p;
        EXPECT_NEAR(a.Result[p], b.Result[p], 1e-12) << p;
        EXPECT_EQ(a.ThisRound[p], b.ThisRound[p]) << p;
        EXPECT_NEAR(a.AllResult[p], b.AllResult[p], 1e-12) << p;
    }
}

}  // namespace

TEST_F(StartupFixture, StartWithoutFilesShowsTheDefaults) {
    EXPECT_EQ(edit("IntervallEdit").value(), 1);
    EXPECT_EQ(pump.interval, 1) << "the interval's change handler ran";
    EXPECT_EQ(edit("GameCounterEdit").value(), 1);
    EXPECT_EQ(child<support::TGauge>(*form, "GamesGauge")->maxValue(), 1);
    EXPECT_TRUE(ticked("PlaceCheckBox"));
    EXPECT_TRUE(ticked("ShowBox"));
    EXPECT_TRUE(state().Placed);
    EXPECT_TRUE(state().Shown);
    EXPECT_EQ(child<QPlainTextEdit>(*form, "TitleMemo")->toPlainText(), "");
    EXPECT_EQ(edit("PlayerNoEdit").value(), 2);
    EXPECT_EQ(state().PlayerCount, 2);
    EXPECT_EQ(state().PlayerNames[1], "Spieler 1");
    EXPECT_EQ(state().PlayerNames[2], "Spieler 2");
    EXPECT_EQ(state().Colors[0], engine::kWhite);
    EXPECT_EQ(state().Colors[1], engine::kDefaultColors[1]);
    EXPECT_EQ(state().Colors[2], engine::kDefaultColors[2]);
    EXPECT_TRUE(state().MoveValues[1].Random);
    // The board has 15 track fields per player, hence 30 for two.
    EXPECT_EQ(form->board().trackCount(), 30);
    expectFreshAndIdle();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(QFile::exists(path("ini"))) << "start-up writes nothing";
}

TEST_F(StartupFixture, SettingsFileFillsTheControlsAndTheState) {
    // The fixture has already started one window without files. The settings are written after
    // that and take effect with the next start().
    write("ini",
          "[Timer]\nIntervall=200\n"
          "[Games]\nPlaced=0\nShown=0\nNo=25\n"
          "[Title]\nLineCount=2\nLine1=Turnier der Größen\nLine2=Runde 2\n"
          "[Player]\nNo=4\nName3=Anna\nColor3=255\nRandom3=0\nPosition3=7\nHit3=40\n");
    start();
    EXPECT_EQ(edit("IntervallEdit").value(), 200);
    EXPECT_EQ(pump.interval, 200);
    EXPECT_FALSE(pump.timerEnabled) << "nothing plays before Start";
    EXPECT_FALSE(ticked("PlaceCheckBox"));
    EXPECT_FALSE(state().Placed);
    EXPECT_FALSE(ticked("ShowBox"));
    EXPECT_FALSE(state().Shown);
    EXPECT_EQ(edit("GameCounterEdit").value(), 25);
    EXPECT_EQ(child<support::TGauge>(*form, "GamesGauge")->maxValue(), 25);
    EXPECT_EQ(child<QPlainTextEdit>(*form, "TitleMemo")->toPlainText(),
              QString::fromUtf8("Turnier der Größen\nRunde 2"));
    EXPECT_EQ(form->titleLines(), (std::vector<std::string>{"Turnier der Größen", "Runde 2"}));
    EXPECT_EQ(edit("PlayerNoEdit").value(), 4);
    EXPECT_EQ(state().PlayerCount, 4);
    EXPECT_EQ(form->board().trackCount(), 60);
    EXPECT_EQ(state().PlayerNames[3], "Anna");
    EXPECT_EQ(state().Colors[3], 255u);
    EXPECT_FALSE(state().MoveValues[3].Random);
    EXPECT_EQ(state().MoveValues[3].Position, 7);
    EXPECT_EQ(state().MoveValues[3].Hit, 40);
    expectFreshAndIdle();
}

// Limits are tried from both sides, 32 and 33 as well as 1, 0 and -3, with 15 as a value that
// passes unchanged. State, edit field and board must agree: a stored 40 gives 32 players and 15 *
// 32 = 480 fields.
TEST_F(StartupFixture, StoredPlayerCountIsBroughtIntoTwoToThirtyTwo) {
    struct Case {
        const char* stored;
        int players;
    };
    for (const Case c : {Case{"40", 32}, Case{"33", 32}, Case{"32", 32}, Case{"1", 2}, Case{"0", 2},
                         Case{"-3", 2}, Case{"15", 15}}) {
        write("ini", QByteArray("[Player]\nNo=") + c.stored + "\n");
        start();
        EXPECT_EQ(state().PlayerCount, c.players) << c.stored;
        EXPECT_EQ(edit("PlayerNoEdit").value(), c.players) << c.stored;
        EXPECT_EQ(form->board().trackCount(), 15 * c.players) << c.stored;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(StartupFixture, SeriesSavedWithYesResumesByItselfAtTheSamePosition) {
    playSomeRounds(200);
    // A copy, because start() destroys the window that owns the state.
    const engine::GameState saved = state();
    EXPECT_TRUE(closeWith(Answer::Yes));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(path("cfg")));

    start();
    expectSamePosition(state(), saved);
    EXPECT_TRUE(state().InPlaying);
    EXPECT_EQ(caption("StartBtn"), "Weiter");
    EXPECT_EQ(child<QLabel>(*form, "ZugNo")->text(), QString::number(saved.MoveNo));
    // The gauge shows finished games, so the one in progress is left out: during game 1 it stands
    // at 0.
    EXPECT_EQ(child<support::TGauge>(*form, "GamesGauge")->progress(), saved.GameNo - 1);
    EXPECT_FALSE(form->playLoop().Stopped);
    EXPECT_FALSE(form->playLoop().FastMode);
    EXPECT_TRUE(pump.ticking());
    EXPECT_EQ(pump.interval, 200);
    EXPECT_EQ(pump.postedTotal, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The board shows the loaded position.
    const BoardView& b = form->board();
    // Checks each field's colour against the loaded tags, which shows that the board was redrawn
    // and not just the state filled.
    for (int i = 0; i < b.trackCount(); ++i)
        EXPECT_EQ(b.track(i).fill, state().Colors[engine::tagPlayer(state().TrackTags[i])]) << i;
    for (int p = 1; p <= 2; ++p)
        EXPECT_EQ(b.label(p).text, QString::number(saved.StartCount[p])) << p;

    pump.elapse(1000);  // plays on without a click
    // 1000 ms at an interval of 200 are five ticks. The exact 5 also shows that the step counter
    // begins at zero in the new window.
    EXPECT_EQ(form->turnSteps(), 5);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(StartupFixture, SeriesResumesInFastModeWithTheStoredStepsPerYield) {
    playSomeRounds(10);
    // Switches the running series to the fast mode, five steps between yields, then stops it. It
    // is still under way, so "Yes" saves it along with the new interval.
    edit("IntervallEdit").setValue(-5);
    form->StopBtnClick();
    EXPECT_TRUE(closeWith(Answer::Yes));

    start();
    EXPECT_FALSE(form->playLoop().Stopped);
    EXPECT_TRUE(form->playLoop().FastMode);
    EXPECT_EQ(form->playLoop().StepsPerYield, 5);
    // The resumed loop waits as one posted message; no step is played until the pump delivers it.
    EXPECT_EQ(pump.posted, 1);
    EXPECT_FALSE(pump.ticking());
    pump.onPass = [this] {
        if (pump.passes == 2) form->StopBtnClick();
    };
    pump.deliverPosted();
    // Two passes of five steps each, then the stop takes hold: 2 * 5 = 10.
    EXPECT_EQ(form->turnSteps(), 10);
}

TEST_F(StartupFixture, YesWritesEveryControlAndTheNextStartShowsIt) {
    edit("IntervallEdit").setValue(-5);
    edit("GameCounterEdit").setValue(12);
    child<QCheckBox>(*form, "PlaceCheckBox")->setChecked(false);
    child<QCheckBox>(*form, "ShowBox")->setChecked(false);
    child<QPlainTextEdit>(*form, "TitleMemo")->setPlainText(QStringLiteral("Oben\nUnten"));
    edit("PlayerNoEdit").setValue(6);  // for the next "Neu"; the board keeps 2
    // Player 5 is not on the present board of two. The name must be stored all the same, because
    // the edit asks for six at the next start.
    state().PlayerNames[5] = "Eva";
    state().MoveValues[2].Random = false;
    state().MoveValues[2].GetHome = 300;
    EXPECT_TRUE(closeWith(Answer::Yes));
    EXPECT_FALSE(QFile::exists(path("cfg"))) << "no series under way";

    start();
    EXPECT_EQ(edit("IntervallEdit").value(), -5);
    EXPECT_EQ(edit("GameCounterEdit").value(), 12);
    EXPECT_FALSE(ticked("PlaceCheckBox"));
    EXPECT_FALSE(ticked("ShowBox"));
    EXPECT_EQ(form->titleLines(), (std::vector<std::string>{"Oben", "Unten"}));
    EXPECT_EQ(state().PlayerCount, 6) << "the edit's count, not the board's";
    EXPECT_EQ(state().PlayerNames[5], "Eva");
    EXPECT_FALSE(state().MoveValues[2].Random);
    EXPECT_EQ(state().MoveValues[2].GetHome, 300);
    expectFreshAndIdle();  // a stored fast interval alone plays nothing
}

TEST_F(StartupFixture, NoDeletesTheSavedGameAndChangesOnlyInPlaying) {
    playSomeRounds(100);
    ASSERT_TRUE(closeWith(Answer::Yes));
    const QByteArray before = bytes("ini");
    // Makes sure the replacement further down has something to replace; otherwise the comparison
    // would show no change of the flag.
    ASSERT_TRUE(before.contains("InPlaying=1"));

    start();
    // Three edits that "No" has to discard; none may turn up in the settings file.
    edit("IntervallEdit").setValue(777);
    edit("PlayerNoEdit").setValue(9);
    child<QPlainTextEdit>(*form, "TitleMemo")->setPlainText(QStringLiteral("verworfen"));
    EXPECT_TRUE(closeWith(Answer::No));
    EXPECT_FALSE(QFile::exists(path("cfg")));
    QByteArray expected = before;
    expected.replace("InPlaying=1", "InPlaying=0");
    // Compared byte for byte: the single flag changes from 1 to 0, and everything else stays as
    // the earlier "Yes" left it.
    EXPECT_EQ(bytes("ini"), expected);

    start();
    expectFreshAndIdle();
    EXPECT_EQ(edit("IntervallEdit").value(), 100);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(StartupFixture, CancelKeepsTheWindowOpenAndTheSeriesRunning) {
    form->show();
    // Leaves the fast loop's message waiting in the pump with the pass counter at 0, so the passes
    // further down count from here.
    playSomeRounds(-5);
    EXPECT_FALSE(closeWith(Answer::Cancel));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->playLoop().Stopped);
    EXPECT_TRUE(form->playLoop().FastMode);
    EXPECT_FALSE(QFile::exists(path("ini")));
    EXPECT_FALSE(QFile::exists(path("cfg")));

    // Asked while the fast loop runs: it goes on after "Abbrechen", and returns after "Ja".
    pump.onPass = [this] {
        // The question comes up from inside the running loop. Cancel at pass 1 must let it go on
        // to a third pass.
        if (pump.passes == 1) {
            EXPECT_FALSE(closeWith(Answer::Cancel));
        }
        if (pump.passes == 3) {
            EXPECT_TRUE(closeWith(Answer::Yes));
        }
    };
    pump.deliverPosted();
    // A loop that missed the close would go on to a fourth pass.
    EXPECT_EQ(pump.passes, 3) << "the loop returned after the confirmed close";
    EXPECT_FALSE(form->playLoop().FastMode);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(path("cfg")));
}

TEST_F(StartupFixture, InPlayingWithoutASavedGameStartsFreshWithoutAMessage) {
    // The flag claims a running series, but there is no saved game beside it. The fast interval is
    // there to show that it does not set anything playing either.
    write("ini", "[Timer]\nIntervall=-5\n[Games]\nInPlaying=1\n");
    start();
    expectFreshAndIdle();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(StartupFixture, DamagedSavedGameIsReportedOnceAndLeftAsItIs) {
    write("ini", "[Player]\nNo=4\n");
    start();
    playSomeRounds(50);
    ASSERT_TRUE(closeWith(Answer::Yes));
    // Latin-1 maps each byte to one character and back, so the bytes outside the replaced number
    // survive the detour through text.
    QString text = QString::fromLatin1(bytes("cfg"));
    text.replace(QRegularExpression(QStringLiteral("PlayerNo=[0-9]+")),
                 QStringLiteral("PlayerNo=9"));
    const QByteArray cfg = text.toLatin1();
    // Confirms that the damage is in place: player 9 cannot be to move in a game of four.
    ASSERT_TRUE(cfg.contains("\nPlayerNo=9"));
    write("cfg", cfg);

    start();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].isEmpty());
    // The settings are read apart from the saved game, so their four players still apply when that
    // game is refused.
    EXPECT_EQ(state().PlayerCount, 4);
    expectFreshAndIdle();
    // The damaged file stays byte for byte; start-up neither repairs nor removes it.
    EXPECT_EQ(bytes("cfg"), cfg);
}

TEST_F(StartupFixture, SettingsFileThatIsAFifoGivesTheDefaultsAndABoardWithoutWaiting) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a start that simply
    // opened its settings would hang here. It has to notice the file's kind first.
    ASSERT_EQ(::mkfifo(path("ini").toLocal8Bit().constData(), 0644), 0);
    start();
    // One message, although the settings supply many values.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("keine gewöhnliche Datei")))
        << errors[0].toStdString();
    EXPECT_EQ(state().PlayerCount, 2);
    EXPECT_EQ(form->board().trackCount(), 30);
    EXPECT_EQ(edit("IntervallEdit").value(), 1);
    expectFreshAndIdle();
}

// Everything beneath a folder, for seeing that nothing was written there.
QStringList entriesBelow(const QString& folder) {
    // Hidden entries are included so that a leftover dot file would show up. The iterator promises
    // no order, hence the sort before two lists are compared. Names are compared, not contents.
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    found.sort();
    return found;
}

// Folders the program cannot write, as even root meets them: the settings file's place
// taken by a folder, the executable in a folder that is gone, and (for anyone but root)
// a folder without write permission. "Ja" reports the refusal and keeps the window
// open, so that the user can make room and try again; "Nein" asked to keep nothing,
// so it reports the refusal and closes all the same.
TEST_F(StartupFixture, RefusedWriteKeepsTheWindowOpenOnYesAndClosesOnNo) {
    struct Case {
        const char* name;
        const char* executable;  // within the test's folder
        const char* folderAtSettings;
        bool readOnlyFolder;
    };
    // Each case has a folder of its own, so one refusal cannot affect the next. "b/gone" is
    // deliberately left uncreated.
    const Case cases[] = {
        {"folder in the settings file's place", "a/tessarix", "a/tessarix.ini", false},
        {"folder that is gone", "b/gone/tessarix", nullptr, false},
        {"folder without write permission", "c/tessarix", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString exe = dir.filePath(QLatin1String(c.executable));
        const QString folder = QFileInfo(exe).path();
        // Writable again afterwards, so that the test's folder can be removed.
        const auto writable = qScopeGuard([&] {
            // Runs at the end of every round, also after `continue` or a failed assertion.
            if (c.readOnlyFolder) ::chmod(folder.toLocal8Bit().constData(), 0755);
        });
        if (c.readOnlyFolder) {
            // Root writes whatever the permissions say.
            if (::geteuid() == 0) continue;
            ASSERT_TRUE(QDir().mkpath(folder));
            // 0555 still allows reading and entering the folder, just not creating files in it.
            ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0555), 0);
        }
        if (c.folderAtSettings != nullptr) {
            // Creates "a" along the way, so the program's folder exists and the settings path
            // alone is blocked.
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QLatin1String(c.folderAtSettings))));
        }
        executable = exe;
        start();
        form->show();
        playSomeRounds(100);
        // Taken once before both closes and compared after the second, so it covers the "Yes" and
        // the "No" attempt together.
        const QStringList before = entriesBelow(dir.path());
        const std::int64_t steps = form->turnSteps();

        // Drops anything start-up may have reported, so that the single message expected below
        // belongs to the close.
        errors.clear();
        EXPECT_FALSE(closeWith(Answer::Yes));
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(
            errors[0].contains(QStringLiteral("tessarix.ini kann nicht geschrieben werden")))
            << errors[0].toStdString();
        EXPECT_TRUE(pump.ticking()) << "the series goes on";
        // Ten more intervals of 100 ms: the refused save must not have stopped the series.
        pump.elapse(1000);
        EXPECT_GT(form->turnSteps(), steps);

        errors.clear();
        EXPECT_TRUE(closeWith(Answer::No));
        EXPECT_FALSE(form->isVisible());
        ASSERT_EQ(errors.size(), 1) << "reported before the window closes";
        EXPECT_TRUE(
            errors[0].contains(QStringLiteral("tessarix.ini kann nicht geschrieben werden")))
            << errors[0].toStdString();
        EXPECT_EQ(entriesBelow(dir.path()), before) << "nothing written anywhere";
    }
}

// The program as the user meets it: the toolkit's own timer and event loop, a
// series stopped by closing with "Ja" and picked up by the next start by itself.
TEST(StartupAsUser, ClosedSeriesContinuesAtTheNextStartAndNoStartsAfresh) {
    QTemporaryDir dir;
    QStringList errors;
    Answer answer = Answer::Yes;
    ReplayableSeams replay;
    // No pump is set, so the window runs on the toolkit's timers. The lambdas refer to locals
    // declared before any window, which therefore outlive it.
    const auto open = [&] {
        TMainForm::Seams seams;
        seams.executablePath = dir.filePath(QStringLiteral("tessarix"));
        seams.showError = [&errors](const QString& text) { errors << text; };
        seams.askSave = [&answer] { return answer; };
        auto form = std::make_unique<TMainForm>(std::move(replay.into(seams)));
        form->show();
        return form;
    };

    auto form = open();
    child<SpinEdit>(*form, "GameCounterEdit")->setValue(100'000);
    child<SpinEdit>(*form, "IntervallEdit")->setValue(200);
    QTest::mouseClick(child<QPushButton>(*form, "StartBtn"), Qt::LeftButton);
    // Real time, about ten intervals of 200 ms. A real timer promises no exact count, so the check
    // below asks for more than zero steps.
    QTest::qWait(2000);
    ASSERT_GT(form->turnSteps(), 0);
    EXPECT_TRUE(form->close());
    // Copied after the close, when the series has stopped, and before the reset destroys the
    // window. close() does not delete it, since the unique_ptr owns it.
    const engine::GameState saved = form->State;
    form.reset();

    form = open();
    // Compared before the event loop runs again; the resumed timer cannot have moved a figure yet.
    expectSamePosition(form->State, saved);
    EXPECT_EQ(child<QPushButton>(*form, "StartBtn")->text(), "Weiter");
    EXPECT_FALSE(form->playLoop().Stopped);
    QTest::qWait(1000);
    EXPECT_GT(form->turnSteps(), 0) << "plays on by itself";
    // Saves a picture of the resumed window when the environment variable names a file; otherwise
    // this step is skipped.
    if (const QByteArray shot = qgetenv("TESSARIX_SCREENSHOT"); !shot.isEmpty())
        form->grab().save(QString::fromLocal8Bit(shot));
    // The window already open picks this up, because its question reads the variable by reference.
    answer = Answer::No;
    EXPECT_TRUE(form->close());
    form.reset();

    form = open();
    EXPECT_EQ(form->State.MoveNo, 0);
    EXPECT_EQ(child<QPushButton>(*form, "StartBtn")->text(), "Start");
    EXPECT_TRUE(form->playLoop().Stopped);
    // Gives a timer that had wrongly been started the time to show itself before the step count is
    // checked for zero.
    QTest::qWait(500);
    EXPECT_EQ(form->turnSteps(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Without a stand-in the toolkit asks; Escape, like closing the box, cancels.
TEST(StartupQuestion, AsksInAConfirmationBoxWhoseEscapeCancels) {
    QTemporaryDir dir;
    TMainForm::Seams seams;
    seams.executablePath = dir.filePath(QStringLiteral("tessarix"));
    TMainForm form(std::move(seams));
    form.show();
    // Filled in while the box is open and checked after it has gone, when its widgets can no
    // longer be asked.
    QString title, text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // close() blocks in the modal box's own event loop. The zero timer is queued beforehand and
    // fires inside that loop, where it can read the box and press Escape; without it the test
    // would wait forever.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no message box up, the collected values stay empty and the comparisons below fail.
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (const QAbstractButton* b : box->buttons()) buttons << b->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.close());
    EXPECT_EQ(title, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(text, "Zustand abspeichern ?");
    EXPECT_EQ(icon, QMessageBox::Question);
    // The order of buttons in a box varies with the platform's style, so they are sorted; "&"
    // comes before "A".
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tessarix.ini"))));
}

}  // namespace ui
