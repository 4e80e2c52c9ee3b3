#pragma once
// The results window: one bar per player over the accumulated results of the
// series, the best player's bar reaching the top, the exact value under each bar.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/game_state.h"

class QLabel;

namespace ui {

// Where the chart puts its bars and labels for given results.
struct ResultChartLayout {
    double MaxResult = 0;              // the largest positive result; 0 when none is positive
    int columnWidth = 0;               // panel width div player count
    int baseLine = 0;                  // panel height minus label height: bottom of every bar
    std::vector<QRect> bars;           // one per result; empty when MaxResult is 0
    std::vector<QPoint> labelOrigins;  // top-left corner of each label; likewise
};

// Returns the chart for `results` (one per player) on a panel of panelW x panelH
// with labels labelH high in `labelRows` rows (player i + 1 in row i mod labelRows).
// Bars stand side by side on the base line, above the rows of labels, each as high
// as its result's share of the best result, rounded half to even; nothing is laid
// out when no result is positive.
ResultChartLayout layoutResultBars(int panelW, int panelH, int labelH,
                                   std::span<const double> results, int labelRows = 1);

// The text of a result under its bar: fixed point, 8 decimals, a point as the
// decimal separator whatever the locale.
QString formatResult(double value);

// What the labels under the bars read, so that no label runs into its neighbour.
struct ResultLabelPlan {
    int decimals = 8;        // the same for every label
    int rows = 1;            // 2: every other label on a second row
    bool shortened = false;  // a text is not the full value of formatResult
    std::vector<QString> texts;
};

// Pixels left free between a label and the next one in its row.
inline constexpr int kResultLabelGap = 3;

// Returns the texts of `results` for columns columnWidth wide, measured by
// `textWidth`: the full texts when every one fits its column; otherwise the most
// decimals with which all fit; otherwise the same on two rows, where a label may
// take two columns; and when not even whole numbers fit there, whole numbers cut
// short with an ellipsis, or nothing where not even the ellipsis fits.
ResultLabelPlan planResultLabels(std::span<const double> results, int columnWidth,
                                 const std::function<int(const QString&)>& textWidth);

// A rectangle in a player's colour with a black one-pixel outline.
class ResultBar : public QWidget {
    Q_OBJECT

public:
    ResultBar(QWidget* parent, const QColor& fill);
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

// A top-level, non-modal window owned by the main window. It deletes itself when
// closed, so the owner keeps it in a QPointer that clears by itself.
class TResultForm : public QWidget {
    Q_OBJECT

public:
    // Takes the player count, names and colours of `state` now; the results and
    // the game number are read from `state` at every ShowResults, so `state` must
    // outlive the window.
    TResultForm(QWidget* owner, const engine::GameState& state);

    // Sets the caption and the label texts and, when a result is positive, lays
    // out the bars and labels for the panel's current size. The caption counts the
    // state's GameNo games, or `games` where the caller knows better (a redraw that
    // comes after the next game has already been counted).
    void ShowResults() { ShowResults(state_.GameNo); }
    void ShowResults(std::int32_t games);
    // Shows the window and, with `toFront`, puts it in front of the other windows;
    // the keyboard focus stays where it is, so that play can be watched without
    // interrupting the user. Without `toFront` a window already shown keeps its place
    // in the stack, and one that appears now goes to the bottom of it.
    void bringUp(bool toFront);

    double MaxResult() const { return maxResult_; }
    int playerCount() const { return static_cast<int>(ResultLabels.size()); }
    // Geometry and text of player p's label and bar (p from 1), relative to the panel.
    QRect labelGeometry(int p) const;
    QString labelText(int p) const;
    QRect barGeometry(int p) const;
    QWidget* panel() const { return panel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;  // FormResize

private:
    const engine::GameState& state_;
    QWidget* panel_;
    std::vector<QString> names_;        // taken at creation, the hints
    std::vector<QLabel*> ResultLabels;  // player p at p - 1; children of the panel
    std::vector<ResultBar*> ResultBars;
    double maxResult_ = 0;
};

}  // namespace ui
