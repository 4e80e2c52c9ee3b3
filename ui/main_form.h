#pragma once
// The main window: holds the game state, shows the board and the control panel,
// and carries out what its controls ask through the engine, the play loop and the
// files. Every handler runs through one guard that shows an error in a message box
// and leaves the state reached so far.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/default_random.h"
#include "engine/game.h"
#include "engine/game_state.h"
#include "engine/game_view.h"
#include "engine/play_loop.h"
#include "engine/system_clock.h"
#include "ui/board_layout.h"
#include "ui/file_names.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QFrame;

namespace support {
class TGauge;
}

namespace ui {

class BoardView;
class SpinEdit;
class TResultForm;

class TMainForm : public QWidget, private engine::GameView {
    Q_OBJECT

public:
    // The answers to the save question at the close.
    enum class SaveAnswer { Yes, No, Cancel };

    // What a test or a benchmark may put in place of the running program's parts.
    struct Seams {
        // The files lie next to this path; empty: the running executable.
        QString executablePath;
        // Paces the play; null: the toolkit's timer, posted event and event pass.
        engine::PlayPump* pump = nullptr;
        // Shows an error to the user; null: the toolkit's error box.
        std::function<void(const QString&)> showError;
        // Asks whether the state is to be saved at the close; null: the toolkit's
        // question box.
        std::function<SaveAnswer()> askSave;
        // Throws the dice and draws the colours the settings leave open, also when the
        // settings reader reseeds it; null: the window's own generator, seeded from the
        // time of day. A generator from a fixed seed makes the window play the same
        // games on every run.
        engine::RandomSource* random = nullptr;
        // Dates the series and the results log; null: the system's clock.
        const engine::Clock* clock = nullptr;
    };

    explicit TMainForm(QWidget* parent = nullptr);
    TMainForm(Seams seams, QWidget* parent = nullptr);
    ~TMainForm() override;

    engine::GameState State;

    const FileNames& fileNames() const noexcept { return files_; }
    engine::PlayLoop& playLoop() noexcept { return loop_; }
    BoardView& board() const noexcept { return *GamePanel; }
    // Turn steps played since the window was made; what the benchmark counts.
    std::int64_t turnSteps() const noexcept { return turnSteps_; }
    // The results window while there is one.
    TResultForm* resultForm() const;

    // Handlers bound to the controls (by name) and to the window's own events.
    void NewBtnClick();
    void StartBtnClick();
    void StopBtnClick();
    void IntervallEditChange();
    void GameCounterEditChange();
    void GameCounterEditDblClick();
    void ShowResultBtnClick();
    void ShowBoxClick();
    void ValueBtnClick();
    void InfoBtnClick();
    void CloseBtnClick();
    void AutoPlay();
    void TurnStep();

    // Places the board's shapes for the panel's current side; nothing while the
    // panel has no area (the window is minimised).
    void LayoutBoard(int players, int figures);
    // Paints a freshly built board from the figure records just loaded, setting the
    // tags, start counts and finished counts from them. Throws std::runtime_error
    // for records that make no position on the board.
    void ShowPosition();
    // The last game of the series has ended: stop, show the results, append the log.
    void EndSeries();
    // The lines of TitleMemo; a line break at the very end starts no further line.
    std::vector<std::string> titleLines() const;
    // Shows what the engine reported since the last refresh: the changed fields and
    // labels of the board, the dice and move labels, the gauge and the results
    // window's redraw. Runs by itself at most once a frame (kRefreshMilliseconds):
    // the fast loop may report thousands of steps between two passes of the event
    // loop, and no one can see more than the last of them.
    void refreshDisplay();
    static constexpr int kRefreshMilliseconds = 16;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // engine::GameView
    void showDice(std::int32_t number) override;
    void fillTrackField(std::int32_t index, std::int32_t colourIndex) override;
    void fillHomeField(std::int32_t player, std::int32_t member, std::int32_t colourIndex) override;
    void showStartCount(std::int32_t player, std::int32_t count) override;
    void showMoveNo(std::int64_t moveNo) override;
    void boardBuilt(std::int32_t players, std::int32_t figures) override;
    void layoutBoard() override;
    std::int64_t gamesToPlay() const override;
    bool placementChecked() const override;
    bool displayChecked() const override;
    void seriesBegun() override;
    void deleteSavedGame() override;
    void gameFinished() override;
    void gaugeProgress(std::int32_t games) override;
    void seriesEnded() override;

    void createControls();
    void connectHandlers();
    void FormCreate();
    void paintBoard(bool shown);
    // The settings file onto the controls and the state, each value through its
    // control's change handler.
    void applySettings();
    // The series saved at the last close, playing on by itself when it loads; a saved
    // game that does not load is reported and leaves the fresh board.
    void resumeSavedSeries();
    // Asks whether to save and writes or removes the files; returns whether the
    // window may close. Throws when a file of "Ja" cannot be written; a refused write
    // of "Nein" is reported and the window closes all the same.
    bool FormCloseQuery();
    SaveAnswer askSave();
    void reportError(const QString& text);
    void FormResize();
    // Runs `handler`, showing any exception it throws in the error box.
    void guarded(const std::function<void()>& handler);
    // The results window, made (hidden) if there is none.
    TResultForm& resultWindow();
    // Shows and redraws the results window, made if need be; in front with `toFront`.
    void showResultWindow(bool toFront);
    engine::Colour colour(int index) const;
    void scheduleRefresh();

    Seams seams_;
    FileNames files_;
    engine::DefaultRandom ownRandom_;
    engine::SystemClock ownClock_;
    engine::RandomSource& random_;
    const engine::Clock& clock_;
    engine::Game game_;
    std::unique_ptr<engine::PlayPump> ownPump_;
    engine::PlayPump& pump_;
    engine::PlayLoop loop_;
    std::int64_t turnSteps_ = 0;
    bool autoPlaying_ = false;  // a fast loop runs; further requests join it
    QPointer<TResultForm> ResultForm;

    std::optional<std::int32_t> pendingDice_;
    std::optional<std::int64_t> pendingMoveNo_;
    std::optional<std::int32_t> pendingGauge_;
    bool resultsPending_ = false;
    bool resultsBringUp_ = false;  // with the pending redraw, unless minimised at the game's end
    // The game whose end the pending redraw shows.
    std::int32_t resultsGameNo_ = 0;
    QTimer* refreshTimer_ = nullptr;
    QElapsedTimer sinceRefresh_;
    // The last layout and what it was made for: a new game of the same board reuses it.
    struct LayoutKey {
        int side, players, figures, labelHeight;
        bool operator==(const LayoutKey&) const = default;
    };
    std::optional<LayoutKey> layoutKey_;
    BoardLayout layout_;

    // Controls, named as their object names.
    QPlainTextEdit* TitleMemo = nullptr;
    BoardView* GamePanel = nullptr;
    QFrame* MainOptionsPanel = nullptr;
    QPushButton* NewBtn = nullptr;
    SpinEdit* PlayerNoEdit = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* StopBtn = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* ZugNo = nullptr;
    QLabel* NumberLabel = nullptr;
    QLabel* CubeNoLabel = nullptr;
    QLabel* TimerLabel = nullptr;
    SpinEdit* IntervallEdit = nullptr;
    QPushButton* ShowResultBtn = nullptr;
    QCheckBox* ShowBox = nullptr;
    QPushButton* ValueBtn = nullptr;
    QCheckBox* PlaceCheckBox = nullptr;
    QLabel* Label2 = nullptr;
    SpinEdit* GameCounterEdit = nullptr;
    QPushButton* InfoBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    support::TGauge* GamesGauge = nullptr;
};

}  // namespace ui
