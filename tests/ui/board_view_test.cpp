#include "ui/board_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <random>

#include "engine/game_view.h"
#include "replayable_seams.h"
#include "testing/seeded_series.h"
#include "ui/board_layout.h"

namespace ui {

namespace {

using testing_support::kWindowSeed;
using testing_support::SeededSeries;

// A board view on the screen, wired to the engine as the main window wires them:
// fills and start counts go to the view, every new game rebuilds and lays out the
// board. The view asks for its flushes; the test decides when a frame comes.
class BoardOnScreen : public engine::NullView {
public:
    const engine::GameState& state;
    BoardView view{nullptr, state};
    int flushRequests = 0;

    explicit BoardOnScreen(const engine::GameState& played) : state(played) {
        view.setFlushRequest([this] { ++flushRequests; });
        view.resize(420, 420);
    }

    // What the screen shows of the board: the window's backing store.
    QImage painted() const { return view.screen()->grabWindow(view.winId()).toImage(); }
    // The board painted afresh from the state as it stands.
    QImage fresh() { return view.grab().toImage(); }

    // A frame: the gathered changes go to the toolkit, which paints them.
    void frame() {
        view.flushChanges();
        QCoreApplication::processEvents();
    }

    void fillTrackField(std::int32_t index, std::int32_t colourIndex) override {
        view.fillTrack(index, state.Colors[static_cast<std::size_t>(colourIndex)]);
    }
    void fillHomeField(std::int32_t player, std::int32_t member,
                       std::int32_t colourIndex) override {
        view.fillHome(player, member, state.Colors[static_cast<std::size_t>(colourIndex)]);
    }
    void showStartCount(std::int32_t player, std::int32_t count) override {
        view.setLabelText(player, QString::number(count));
    }
    void boardBuilt(std::int32_t players, std::int32_t figures) override {
        view.rebuild(players, figures);
    }
    void layoutBoard() override {
        view.applyLayout(computeBoardLayout(view.height(), state.PlayerCount, state.FigureCount,
                                            view.labelHeight()));
    }
};

}  // namespace

// Fast play: turn steps and new games (each rebuilding the board) come far more often
// than frames, with passes of the event loop in between. Between two frames the
// screen keeps what the last frame painted, and every frame paints the position as it
// stands then, never a board rebuilt since and still empty.
TEST(BoardViewOnScreen, EveryFrameShowsTheCurrentPositionWhateverCameBetween) {
    for (const int players : {2, 4}) {
        SeededSeries<BoardOnScreen> series(
            {.players = players, .seed = kWindowSeed, .games = 1'000'000, .display = true});
        BoardOnScreen& board = series.view;
        board.view.show();
        QCoreApplication::processEvents();
        board.frame();
        QImage lastFrame = board.fresh();
        ASSERT_EQ(board.painted(), lastFrame);

        std::mt19937 pick(static_cast<unsigned>(players));
        int frames = 0, rebuilds = 0;
        for (int op = 0; op < 1500; ++op) {
            const unsigned what = pick() % 20;
            if (what < 16) {
                series.game.TurnStep();
            } else if (what < 19) {
                series.game.NewGame();
                ++rebuilds;
            } else {
                board.frame();
                lastFrame = board.fresh();
                ++frames;
            }
            QCoreApplication::processEvents();  // the fast loop's pass after every step
            ASSERT_EQ(board.painted(), lastFrame) << players << " players, operation " << op;
        }
        EXPECT_GT(frames, 20);
        EXPECT_GT(rebuilds, 100);
        EXPECT_GT(board.flushRequests, 0);
    }
}

}  // namespace ui
