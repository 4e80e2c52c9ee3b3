/*
 * Pins the board geometry to exact pixels for four figures per player and a label height of 15,
 * comparing what computeBoardLayout returns with fixed numbers and using centre wherever field
 * centres are meant.
 */
#include "ui/board_layout.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace ui {

namespace {

// Centre of a field as the layout meant it: its left/top plus half its side.
QPoint centre(const BoardLayout& b, const QRect& r) {
    // QRect::center() works from the inclusive right edge: for a left of 226 and a side of 32 it
    // gives 241, not 242.
    return {r.left() + b.D / 2, r.top() + b.D / 2};
}

}  // namespace

TEST(BoardLayout, TwoPlayersOnASideOf420) {
    const BoardLayout b = computeBoardLayout(420, 2, 4, 15);
    EXPECT_EQ(b.R, 153);
    EXPECT_EQ(b.C, 210);
    EXPECT_EQ(b.D, 32);
    ASSERT_EQ(b.track.size(), 30u);
    EXPECT_EQ(centre(b, b.track[0]), QPoint(242, 360));
    EXPECT_EQ(centre(b, b.track[1]), QPoint(272, 350));
    EXPECT_EQ(centre(b, b.track[14]), QPoint(210, 57));
    EXPECT_EQ(centre(b, b.track[29]), QPoint(210, 363));
    EXPECT_EQ(b.track[0], QRect(226, 344, 32, 32));

    // Each row starts one field side inward from the track: 363 - 32 = 331 below, 57 + 32 = 89
    // above.
    const QPoint home1[] = {{210, 331}, {210, 299}, {210, 267}, {210, 235}};
    const QPoint home2[] = {{210, 89}, {210, 121}, {210, 153}, {210, 185}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(centre(b, b.homes[0][k]), home1[k]) << "home field " << k + 1;
        EXPECT_EQ(centre(b, b.homes[1][k]), home2[k]) << "home field " << k + 1;
    }
    // Label 1 sits outside the entry field at (R + h) + D / 2 from the centre,
    // shifted by half its height on both axes.
    EXPECT_EQ(b.labels[0], QPoint(241, 383));
    EXPECT_EQ(b.labels[1], QPoint(165, 23));
}

TEST(BoardLayout, FourPlayersHomeRowsStepByOneDiameter) {
    const BoardLayout b = computeBoardLayout(420, 4, 4, 15);
    EXPECT_EQ(b.R, 153);
    EXPECT_EQ(b.D, 16);
    EXPECT_EQ(centre(b, b.track[0]), QPoint(226, 362));
    // Player 2 now sits on the right: 210 + 153 - 16 = 347.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(centre(b, b.homes[1][k]), QPoint(347 - 16 * k, 210));
}

TEST(BoardLayout, ManyPlayersGiveTinyFieldsWithoutScaling) {
    struct Case {
        int H, N, R, D;
    };
    // The expected sides match the circumference shared among 15 fields per player, rounded down:
    // 2π * 128 / 225 is about 3.57, giving 3.
    for (const Case c : {Case{353, 15, 128, 3}, Case{420, 32, 153, 2}}) {
        const BoardLayout b = computeBoardLayout(c.H, c.N, 4, 15);
        EXPECT_EQ(b.R, c.R) << c.N;
        EXPECT_EQ(b.D, c.D) << c.N;
        EXPECT_EQ(b.track.size(), static_cast<std::size_t>(15 * c.N));
        EXPECT_EQ(b.homes.size(), static_cast<std::size_t>(c.N));
        for (const QRect& r : b.track) EXPECT_EQ(r.size(), QSize(c.D, c.D));
    }
}

}  // namespace ui
