#pragma once
// Where the board's shapes go on a square panel: the track as a ring of circles,
// each player's start label outside its entry field and its home row running
// from the ring towards the centre. Geometry only; no widget is touched.

#include <QPoint>
#include <QRect>
#include <vector>

namespace ui {

struct BoardLayout {
    int R = 0;                              // ring radius
    int C = 0;                              // centre, both coordinates
    int D = 0;                              // diameter of every field
    std::vector<QRect> track;               // 15 N squares holding the circles
    std::vector<QPoint> labels;             // top-left corner of player p's label at p - 1
    std::vector<std::vector<QRect>> homes;  // player p at p - 1, home field k at k - 1
};

// The layout for a panel of side H, N players with F figures each and start labels
// labelHeight high. Sines, cosines and their products are taken in extended
// precision and rounded half to even, so the same inputs give the same pixels on
// every machine. Needs N >= 1; H may be 0 or negative (everything then lands near
// the corner), the caller decides whether to use such a layout.
BoardLayout computeBoardLayout(int H, int N, int F, int labelHeight);

}  // namespace ui
