// Drawing primitives on the memory screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "support/golden.h"
#include "support/screen.h"

namespace {
using Pixels = std::vector<std::pair<int, int>>;
constexpr u16 INK = 0xFFFF;

// Every test starts on a screen filled with 0 and reads the result back pixel by pixel. Pixel
// lists are compared as ordered vectors, so an expected list has to be built row by row, left to
// right within a row. Where a shape is checked on its own after another, the screen is reset
// first, or the earlier pixels would turn up in its list.
class LcdDraw : public ::testing::Test {
   protected:
    void SetUp() override { screen::reset(0); }
};

// Pixel i of a dashed line is drawn when i / space is odd. With length 7 and space 3, pixels 0 to
// 2 are the gap, 3 to 5 are drawn and 6 opens the next gap.
TEST_F(LcdDraw, DashedLinesStartWithAGap) {
    struct Case {
        int len, space;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {8, 2, {2, 3, 6, 7}},
        {6, 1, {1, 3, 5}},
        {7, 3, {3, 4, 5}},
        {5, 0, {0, 1, 2, 3, 4}},  // no spacing: solid rather than a division by zero
    };
    for (const Case &c : cases) {
        screen::reset(0);
        LCD_DrawDashedHLine(10, 20, (int16_t)c.len, (int16_t)c.space, INK);
        Pixels want;
        for (int i : c.drawn) want.push_back({10 + i, 20});
        EXPECT_EQ(screen::pixels_of(INK), want) << "horizontal, space " << c.space;
        screen::reset(0);
        LCD_DrawDashedVLine(30, 40, (int16_t)c.len, (int16_t)c.space, INK);
        want.clear();
        for (int i : c.drawn) want.push_back({30, 40 + i});
        EXPECT_EQ(screen::pixels_of(INK), want) << "vertical, space " << c.space;
    }
}

TEST_F(LcdDraw, LineIsBresenhamWithBothEnds) {
    // Equal ends must still give one pixel, not none.
    LCD_DrawLine(5, 5, 5, 5, INK);
    EXPECT_EQ(screen::pixels_of(INK), (Pixels{{5, 5}}));
    screen::reset(0);
    // err starts at dx / 2 = 3; y steps when it drops below 0.
    LCD_DrawLine(0, 0, 6, 2, INK);
    // Each step in x takes dy = 2 off err and each step in y gives dx = 6 back. So err runs 3, 1,
    // then -1 becomes 5 at x = 2, then 3, 1, and -1 becomes 5 again at x = 5.
    EXPECT_EQ(screen::pixels_of(INK), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}));
    screen::reset(0);
    LCD_DrawLine(10, 10, 12, 16, INK);  // steep: walks along y
    EXPECT_EQ(screen::pixels_of(INK),
              (Pixels{{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}, {12, 15}, {12, 16}}));
}

TEST_F(LcdDraw, LineCoversTheSamePixelsFromEitherEnd) {
    // One horizontal, one vertical and two 45 degree lines. None of them needs rounding on the
    // way, so the direction of travel cannot shift a pixel.
    const int ends[][4] = {{3, 7, 40, 7}, {9, 2, 9, 30}, {4, 4, 24, 24}, {30, 4, 10, 24}};
    for (const auto &e : ends) {
        screen::reset(0);
        LCD_DrawLine((u16)e[0], (u16)e[1], (u16)e[2], (u16)e[3], INK);
        Pixels forward = screen::pixels_of(INK);
        screen::reset(0);
        LCD_DrawLine((u16)e[2], (u16)e[3], (u16)e[0], (u16)e[1], INK);
        EXPECT_EQ(screen::pixels_of(INK), forward) << e[0] << "," << e[1] << " - " << e[2] << "," << e[3];
        int dx = std::abs(e[2] - e[0]), dy = std::abs(e[3] - e[1]);
        // One pixel for each step along the longer axis plus the starting one: x from 3 to 40
        // gives 38.
        EXPECT_EQ((int)forward.size(), std::max(dx, dy) + 1);
    }
}

TEST_F(LcdDraw, RectanglesOutlineAndFill) {
    // The last two numbers are a size, not a second corner: 6 by 4 at (10, 20) ends at column 15
    // and row 23.
    LCD_DrawRect(10, 20, 6, 4, INK);
    Pixels want;
    for (int y = 20; y < 24; y++)
        for (int x = 10; x < 16; x++)
            if (y == 20 || y == 23 || x == 10 || x == 15) want.push_back({x, y});
    EXPECT_EQ(screen::pixels_of(INK), want);
    screen::reset(0);
    LCD_FillRect(470, 265, 20, 20, INK);  // runs off the corner: only the visible part
    EXPECT_EQ(screen::count(INK), 10 * 7);
    EXPECT_EQ(screen::at(470, 265), INK);
    EXPECT_EQ(screen::at(0, 0), 0);  // nothing wrapped round
    screen::reset(0);
    // A zero width or height draws nothing, in the filled and in the outlined form. One count
    // covers both calls.
    LCD_FillRect(5, 5, 0, 9, INK);
    LCD_DrawRect(5, 5, 9, 0, INK);
    EXPECT_EQ(screen::count(INK), 0);
}

TEST_F(LcdDraw, ClearFillsEveryPixel) {
    // The two bytes of the colour differ, so writing them in the wrong order would show.
    LCD_Clear(0x1234);
    EXPECT_EQ(screen::count(0x1234), LCD_WIDTH * LCD_HEIGHT);
}

TEST_F(LcdDraw, CircleIsSymmetricAndOnItsRadius) {
    const int r = 9, cx = 50, cy = 40;
    LCD_DrawCircle(cx, cy, r, INK);
    Pixels p = screen::pixels_of(INK);
    std::set<std::pair<int, int>> s(p.begin(), p.end());
    for (auto [x, y] : p) {
        int dx = x - cx, dy = y - cy;
        // Mirroring left to right, top to bottom and across the diagonal together generate all
        // eight octants, so three lookups per pixel are enough.
        EXPECT_TRUE(s.count({cx - dx, cy + dy}) && s.count({cx + dx, cy - dy}) && s.count({cx + dy, cy + dx}))
            << dx << "," << dy;
        double d = std::sqrt(dx * dx + dy * dy);
        EXPECT_NEAR(d, r, 0.75);
    }
    // The loop checks nothing if no pixel was drawn, so two points at exactly the radius are asked
    // for by name.
    EXPECT_TRUE(s.count({cx, cy + r}) && s.count({cx - r, cy}));
}

TEST_F(LcdDraw, FilledCircleHasNoHolesAndStaysInside) {
    const int r = 12, cx = 100, cy = 100;
    LCD_FillCircle(cx, cy, r, INK);
    for (int y = cy - r - 2; y <= cy + r + 2; y++)
        for (int x = cx - r - 2; x <= cx + r + 2; x++) {
            double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            // Pixels up to 11.2 from the centre must be filled and those from 12.8 on must be
            // empty. The ring between is left open, as rounding may go either way there.
            if (d <= r - 0.8) {
                EXPECT_EQ(screen::at(x, y), INK) << x << "," << y;
            }
            if (d >= r + 0.8) {
                EXPECT_EQ(screen::at(x, y), 0) << x << "," << y;
            }
        }
}

TEST_F(LcdDraw, ShapesAtTheEdgeDoNotWrapRound) {
    // The first circle reaches column and row -7, the second runs past the bottom right corner and
    // the box would end at column 499. Coordinates that wrapped would show up at an opposite edge.
    LCD_FillCircle(3, 3, 10, INK);
    LCD_DrawCircle(476, 268, 10, INK);
    LCD_FillRoundRect(470, 0, 30, 12, 4, INK);
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) {
            // Pixels in these three areas are not checked. The first circle ends at column and row
            // 13, the second starts at column 466 and row 258, and the box covers rows 0 to 11.
            bool near_corner = (x < 14 && y < 14) || (x > 464 && y > 256) || (x >= 470 && y < 12);
            if (!near_corner) {
                ASSERT_EQ(screen::at(x, y), 0) << x << "," << y;
            }
        }
}

TEST_F(LcdDraw, FilledTriangleOneRunPerRow) {
    // With no height there is no edge to walk, so the single run must span the smallest to the
    // largest x, here 12 to 40, although the corners come unsorted.
    LCD_FillTriangle(40, 50, 12, 50, 25, 50, INK);  // all corners on one row
    Pixels want;
    for (int x = 12; x <= 40; x++) want.push_back({x, 50});
    EXPECT_EQ(screen::pixels_of(INK), want);
    screen::reset(0);
    LCD_FillTriangle(0, 10, 10, 0, 0, 0, INK);  // right angle at the origin
    want.clear();
    // The slanted edge is x + y = 10 and belongs to the triangle: row 0 has 11 pixels, row 10 has
    // one.
    for (int y = 0; y <= 10; y++)
        for (int x = 0; x <= 10 - y; x++) want.push_back({x, y});
    EXPECT_EQ(screen::pixels_of(INK), want);
}

TEST_F(LcdDraw, FilledTriangleAgreesWithItsOutlineCorners) {
    const u16 t[6] = {20, 30, 90, 60, 45, 110};
    LCD_FillTriangle(t[0], t[1], t[2], t[3], t[4], t[5], INK);
    Pixels fill = screen::pixels_of(INK);
    // Every filled pixel lies inside the triangle (with a pixel of slack), and
    // the corners are filled.
    auto side = [&](int ax, int ay, int bx, int by, int x, int y) {
        // Cross product of the edge and the vector to the point: its sign tells the side, its size
        // is the distance from the edge times the edge's length.
        return (double)(bx - ax) * (y - ay) - (double)(by - ay) * (x - ax);
    };
    for (auto [x, y] : fill) {
        double a = side(t[0], t[1], t[2], t[3], x, y), b = side(t[2], t[3], t[4], t[5], x, y),
               c = side(t[4], t[5], t[0], t[1], x, y);
        double slack = 90;  // about one pixel times the longest edge
        // Either all three values are positive or all are negative, depending on which way round
        // the corners are listed, so both signs are accepted.
        EXPECT_TRUE((a >= -slack && b >= -slack && c >= -slack) || (a <= slack && b <= slack && c <= slack))
            << x << "," << y;
    }
    EXPECT_EQ(screen::at(20, 30), INK);
    EXPECT_EQ(screen::at(90, 60), INK);
    EXPECT_EQ(screen::at(45, 110), INK);
    // Guards against a fill that gets the corners right but leaves much of the inside empty.
    EXPECT_GT(fill.size(), 2000u);  // area is 2275
}

TEST_F(LcdDraw, RoundedRectangles) {
    LCD_FillRoundRect(10, 10, 40, 20, 5, INK);
    EXPECT_EQ(screen::at(10, 10), 0);  // corner cut away
    EXPECT_EQ(screen::at(49, 29), 0);
    EXPECT_EQ(screen::at(10, 20), INK);  // straight sides full
    EXPECT_EQ(screen::at(49, 20), INK);
    EXPECT_EQ(screen::at(30, 10), INK);
    EXPECT_EQ(screen::at(30, 29), INK);
    for (int y = 10; y < 30; y++) EXPECT_EQ(screen::at(51, y), 0);
    screen::reset(0);
    // A radius larger than half the box must not turn the straight parts into
    // lines across the screen.
    LCD_DrawRoundRect(100, 100, 10, 6, 9, INK);
    for (auto [x, y] : screen::pixels_of(INK))
        EXPECT_TRUE(x >= 100 && x < 110 && y >= 100 && y < 106) << x << "," << y;
    screen::reset(0);
    LCD_FillRoundRect(100, 100, 10, 6, 9, INK);
    for (auto [x, y] : screen::pixels_of(INK))
        EXPECT_TRUE(x >= 100 && x < 110 && y >= 100 && y < 106) << x << "," << y;
}

TEST_F(LcdDraw, RunLengthDataAndUsbLogo) {
    // The top bit of a byte says whether the run is drawn, the low seven bits give its length.
    // Here 3 pixels are drawn, 2 are not and 1 is, which fills the 3 by 2 window row by row: the
    // last drawn pixel lands at (12, 11).
    const u8 runs[] = {0x83, 0x02, 0x81};
    LCD_DrawStart(10, 10, 12, 11, DRAW_NWSE);
    LCD_DrawRLE(runs, 3, 0xF800);
    LCD_DrawStop();
    EXPECT_EQ(screen::pixels_of(0xF800), (Pixels{{10, 10}, {11, 10}, {12, 10}, {12, 11}}));
    // The background is neither black nor white, so the logo's own black pixels can be told from
    // untouched ones.
    screen::reset(0x1111);
    LCD_DrawUSBLogo(480, 272);
    int total = 0, white = 0;
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) {
            // The 300 by 134 logo is centred: (480 - 300) / 2 = 90 and (272 - 134) / 2 = 69.
            bool inside = x >= 90 && x < 390 && y >= 69 && y < 203;
            u16 c = screen::at(x, y);
            if (!inside) {
                ASSERT_EQ(c, 0x1111) << x << "," << y;
                continue;
            }
            total++;
            EXPECT_TRUE(c == 0 || c == 0xFFFF);
            white += c == 0xFFFF;
        }
    EXPECT_EQ(total, 300 * 134);
    EXPECT_GT(white, 3000);
    EXPECT_LT(white, total / 2);
    // Bytes 4 and 5 hold the number of runs, high byte first, and the runs start at byte 6. Their
    // lengths must add up to the whole picture, or the drawing would stop short of the window or
    // run past it.
    int runs_count = (usb_logo[4] << 8) | usb_logo[5], covered = 0;
    for (int i = 0; i < runs_count; i++) covered += usb_logo[6 + i] & 0x7F;
    EXPECT_EQ(covered, 300 * 134);
}

TEST_F(LcdDraw, PrimitivesGolden) {
    LCD_DrawCircle(40, 40, 30, 0xFFE0);
    LCD_FillCircle(110, 40, 25, 0x07E0);
    LCD_DrawRoundRect(150, 10, 80, 50, 12, 0xF81F);
    LCD_FillRoundRect(240, 10, 80, 50, 8, 0x001F);
    LCD_DrawTriangle(330, 60, 400, 10, 470, 60, 0xFFFF);
    LCD_FillTriangle(10, 260, 120, 100, 200, 230, 0xFD20);
    LCD_DrawLine(220, 100, 470, 260, 0x07FF);
    LCD_DrawLine(470, 100, 220, 260, 0xF800);
    // The four lines all pass through (345, 180), and later shapes overwrite earlier ones, so the
    // order of these calls is part of the expected picture.
    LCD_DrawDashedHLine(220, 180, 250, 4, 0xFFFF);
    LCD_DrawDashedVLine(345, 100, 160, 5, 0xFFFF);
    LCD_DrawRect(215, 95, 260, 170, 0x8410);
    EXPECT_TRUE(golden::matches("primitives"));
}

}  // namespace
