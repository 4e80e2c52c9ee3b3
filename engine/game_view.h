#pragma once
// The engine's only way to the window: what it shows, what it asks, when a game
// or a series begins and ends. Paint calls come only while GameState::Shown is
// true, in the order in which a turn step changes the board (the die, the field
// entered, the field left, the start labels, the move number), and only for what
// changed, so a view may paint each call as it comes; a headless caller passes NullView.

#include <cstdint>

namespace engine {

class GameView {
public:
    virtual ~GameView() = default;

    // Painting (only while Shown). Colour indices are into GameState::Colors.
    virtual void showDice(std::int32_t number) = 0;
    virtual void fillTrackField(std::int32_t index, std::int32_t colourIndex) = 0;
    virtual void fillHomeField(std::int32_t player, std::int32_t member,
                               std::int32_t colourIndex) = 0;
    virtual void showStartCount(std::int32_t player, std::int32_t count) = 0;
    virtual void showMoveNo(std::int64_t moveNo) = 0;  // once per round

    // The board was built anew for N players with F figures: the view discards its
    // shapes and labels and makes fresh, unplaced ones (white fields, labels showing F).
    virtual void boardBuilt(std::int32_t players, std::int32_t figures) = 0;
    // Place the shapes for the current panel size (after a rebuild in NewGame).
    virtual void layoutBoard() = 0;

    // Controls the engine reads, each time it needs them.
    virtual std::int64_t gamesToPlay() const = 0;  // GameCounterEdit
    virtual bool placementChecked() const = 0;     // PlaceCheckBox
    virtual bool displayChecked() const = 0;       // ShowBox

    // Series and games.
    virtual void seriesBegun() = 0;      // NewSeries: make the results window if none
    virtual void deleteSavedGame() = 0;  // NewSeries: the saved series is obsolete
    virtual void gameFinished() = 0;     // a game ended and another follows: show results
    virtual void gaugeProgress(std::int32_t games) = 0;
    // The last game ended: stop play, show results, append the log. The engine sets
    // MoveNo to 0 afterwards, also when this throws.
    virtual void seriesEnded() = 0;
};

// A view that shows nothing; the controls it reports are plain fields.
class NullView : public GameView {
public:
    std::int64_t games = 1;
    bool placement = true;
    bool display = false;

    void showDice(std::int32_t) override {}
    void fillTrackField(std::int32_t, std::int32_t) override {}
    void fillHomeField(std::int32_t, std::int32_t, std::int32_t) override {}
    void showStartCount(std::int32_t, std::int32_t) override {}
    void showMoveNo(std::int64_t) override {}
    void boardBuilt(std::int32_t, std::int32_t) override {}
    void layoutBoard() override {}
    std::int64_t gamesToPlay() const override { return games; }
    bool placementChecked() const override { return placement; }
    bool displayChecked() const override { return display; }
    void seriesBegun() override {}
    void deleteSavedGame() override {}
    void gameFinished() override {}
    void gaugeProgress(std::int32_t) override {}
    void seriesEnded() override {}
};

}  // namespace engine
