#include "ui/board_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <random>

#include "engine/game_view.h"
#include "qt_print.h"
#include "replayable_seams.h"
#include "testing/seeded_series.h"
#include "ui/board_layout.h"
#include "ui/toolkit.h"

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

// A field shows its fill whatever its size, down to a single pixel, so that the figures
// of many players on a small board stay in sight; a field large enough for a pixel of
// fill inside its outline is a circle with a black outline. Each field is painted on a
// place of its own, so that no neighbour covers it.
TEST(BoardViewPainting, EveryFieldShowsItsFillDownToASinglePixel) {
    const engine::GameState state;
    const QColor background = BoardView(nullptr, state).palette().window().color();
    for (const int side : {1, 2, 3, 4, 16}) {
        SCOPED_TRACE(side);
        BoardView view(nullptr, state);
        view.resize(200, 200);
        view.rebuild(1, 4);
        BoardLayout layout;
        const auto spot = [side](int n) {
            return QRect(5 + 20 * (n % 8), 5 + 20 * (n / 8), side, side);
        };
        for (int i = 0; i < view.trackCount(); ++i) layout.track.push_back(spot(i));
        layout.labels.emplace_back(5, 180);
        layout.homes.emplace_back();
        for (int k = 0; k < view.homeCount(1); ++k) layout.homes[0].push_back(spot(16 + k));
        view.applyLayout(layout);
        const engine::Colour red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
        for (int i = 0; i < view.trackCount(); ++i) view.fillTrack(i, i % 2 ? blue : red);
        for (int k = 0; k < view.homeCount(1); ++k) view.fillHome(1, k, green);

        const QImage shown = view.grab().toImage();
        const auto check = [&](const FieldShape& field) {
            const QRect r = field.rect;
            const std::string where = ::testing::PrintToString(r);
            EXPECT_EQ(shown.pixelColor(r.center()), toQColor(field.fill)) << where;
            EXPECT_EQ(shown.pixelColor(r.left() - 1, r.center().y()), background) << where;
            EXPECT_EQ(shown.pixelColor(r.right() + 1, r.center().y()), background) << where;
            if (side >= 3)
                EXPECT_EQ(shown.pixelColor(r.center().x(), r.top()), QColor(Qt::black)) << where;
            else
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        EXPECT_EQ(shown.pixelColor(x, y), toQColor(field.fill)) << where;
        };
        for (int i = 0; i < view.trackCount(); ++i) check(view.track(i));
        for (int k = 0; k < view.homeCount(1); ++k) check(view.home(1, k));
    }
}

}  // namespace ui
