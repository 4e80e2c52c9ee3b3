#pragma once
// The board panel: every track and home field as a circle and every start label,
// painted by this one widget from shape records kept in three owning lists.

#include <QFrame>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/game_state.h"
#include "support/core/xlists.h"

namespace ui {

struct BoardLayout;

// A track or home field: where it is drawn and with which fill. The tag word it
// stands for lives in the game state; `tag` points at it.
struct FieldShape : support::XObject {
    QRect rect;
    engine::Colour fill = engine::kWhite;
    const std::uint32_t* tag = nullptr;
    bool dirty = false;  // waiting for the next repaint
};

// A player's start label: the count of waiting figures (or "#"), in the player's
// colour on white, as wide as its text.
struct StartLabel : support::XObject {
    QString text;
    engine::Colour colour = 0;
    QRect rect;
};

class BoardView : public QFrame {
    Q_OBJECT

public:
    // `state` holds the tag words the shapes point at and must outlive the view.
    BoardView(QWidget* parent, const engine::GameState& state);
    ~BoardView() override;

    // Discards every shape and label and makes fresh, unplaced ones for N players
    // with F figures: white fields, labels showing F in the players' colours. The
    // whole board is repainted with the next flush, as it stands then.
    void rebuild(int players, int figures);
    // Moves and sizes the shapes; colours, texts and tags stay. Repainted like rebuild.
    void applyLayout(const BoardLayout& layout);

    FieldShape& track(int index) const;
    FieldShape& home(int player, int memberIndex) const;
    StartLabel& label(int player) const;
    // Track fields, players (one label each) and player p's home fields; 0 before the
    // first rebuild.
    int trackCount() const noexcept { return FieldShapes.Count(); }
    int playerCount() const noexcept { return StartLabels.Count(); }
    int homeCount(int player) const;

    // Each repaints only the area of what it changed, and nothing when nothing changed.
    // Changes are gathered and handed to the toolkit once per pass of the event loop:
    // thousands of turn steps may run between two passes, and the toolkit's dirty
    // region grows slower with one update per changed shape than with one per change.
    void fillTrack(int index, engine::Colour fill);
    void fillHome(int player, int memberIndex, engine::Colour fill);
    void setLabelText(int player, const QString& text);

    // The height of a start label, which enters the layout.
    int labelHeight() const;

    // Hands the gathered changes to the toolkit now.
    void flushChanges();
    // Called once when changes start to gather, so the owner can flush them when it
    // next refreshes the display. Without it the view flushes on a posted event.
    void setFlushRequest(std::function<void()> request) { flushRequest_ = std::move(request); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(FieldShape& shape, engine::Colour colour);
    void changed(const QRect& area);
    void clearLists();
    int textWidth(const QString& text) const;

    // The shapes, owned here and made only by rebuild(). Member i: track index i
    // (FieldShape).
    support::TCollection FieldShapes;
    // Member p - 1: player p's label (StartLabel).
    support::TCollection StartLabels;
    // Member p - 1: a TCollection of player p's home fields, member k - 1 for field k.
    support::TCollection HomeRows;

    const engine::GameState& state_;
    std::vector<FieldShape*> dirtyShapes_;
    std::vector<QRect> dirtyAreas_;
    bool flushRequested_ = false;
    std::function<void()> flushRequest_;
    // Widths of one-character texts (the start counts and "#"), measured once.
    mutable std::array<int, 128> charWidths_{};
};

}  // namespace ui
