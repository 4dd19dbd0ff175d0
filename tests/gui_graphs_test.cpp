// Bar graphs, trim bars and the XY graph, checked on the screen image.
#include <vector>

#include "gui_harness.h"

using namespace guitest;

namespace {

// Every bar in these tests reads its value from here through get_value, so a test sets it before
// the refresh that draws the bar.
s32 bar_value;
s32 get_value(void *) {
    return bar_value;
}

class GuiGraphs : public GuiTest {};

// Values are placed linearly in the range and held at its ends: -5000 is 5000 above the minimum of
// a 20000 span, which fills 25 of 100 rows, while 30000 fills no more than 10000 does.
TEST_F(GuiGraphs, VerticalBarFillsFromTheBottomInTheSignColour) {
    struct Case {
        s32 value;
        int filled;  // rows of the 100 inner rows
        u16 color;
    } cases[] = {{0, 50, BAR_ZERO},
                 {10000, 100, BAR_POS},
                 {-5000, 25, BAR_NEG},
                 {30000, 100, BAR_POS},
                 {-10000, 0, BAR_NEG}};
    for (const Case &c : cases) {
        guiBarGraph_t g;
        bar_value = c.value;
        // One outline row at top and bottom leaves 100 of the 102 rows, the first at y = 11.
        GUI_CreateBarGraph(&g, 10, 10, 20, 102, -10000, 10000, BAR_VERTICAL, get_value, nullptr);
        GUI_RefreshScreen();
        EXPECT_EQ(pixel(10, 50), BAR_OUTLINE);
        for (int row = 0; row < 100; row++) {
            // Rows count from the top, so a fill of 25 covers rows 75 to 99.
            u16 expect = row >= 100 - c.filled ? c.color : (u16)BAR_BG;
            ASSERT_EQ(pixel(20, 11 + row), expect) << "value " << c.value << " row " << row;
        }
        // g ends with this pass of the loop, so it has to leave the object list first.
        GUI_RemoveAllObjects();
    }
}

TEST_F(GuiGraphs, HorizontalBarFillsFromTheLeft) {
    guiBarGraph_t g;
    // 50 is the middle of the range 0 to 100, and the expected colour is BAR_ZERO although the
    // value is positive. Of the inner columns 1 to 100, the first 50 are filled.
    bar_value = 50;
    GUI_CreateBarGraph(&g, 0, 100, 102, 10, 0, 100, BAR_HORIZONTAL, get_value, nullptr);
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(1, 105), BAR_ZERO);
    EXPECT_EQ(pixel(50, 105), BAR_ZERO);
    EXPECT_EQ(pixel(51, 105), BAR_BG);
    EXPECT_EQ(pixel(100, 105), BAR_BG);
}

// The seven-column marker has 123 - 7 = 116 steps of travel, so value 0 lies at step 58. The
// inverted bar counts from the other end, 1 + 123 - 58 - 7 = 59, hence the shift by one column.
TEST_F(GuiGraphs, TrimMarkerPositions) {
    struct Case {
        u8 direction;
        int first, last;  // marker columns
    } cases[] = {{TRIM_HORIZONTAL, 58, 64}, {TRIM_INVHORIZONTAL, 59, 65}};
    for (const Case &c : cases) {
        // Clears the previous direction's pixels so that they cannot satisfy this pass.
        memset(gui.image, 0, sizeof(gui.image));
        guiBarGraph_t g;
        bar_value = 0;
        GUI_CreateBarGraph(&g, 0, 0, 125, 10, -10000, 10000, c.direction, get_value, nullptr);
        GUI_RefreshScreen();
        for (int x = 1; x < 124; x++) {
            // Ticks at x = 1 + 123 (k + 1) / 8 cover the marker where they cross it.
            bool tick = false;
            // Integer division puts the ticks at 16, 31, 47, 62, 77, 93 and 108; the one at 62
            // crosses both markers.
            for (int k = 0; k < 7; k++) tick |= x == 1 + 123 * (k + 1) / 8;
            if (tick) continue;
            u16 expect = x >= c.first && x <= c.last ? (u16)TRIM_MARK : (u16)TRIM_BG;
            EXPECT_EQ(pixel(x, 5), expect) << "direction " << (int)c.direction << " x " << x;
        }
        EXPECT_EQ(pixel(c.first, 1), TRIM_BG);  // one row inside top and bottom
        EXPECT_EQ(pixel(c.first, 2), TRIM_MARK);
        EXPECT_EQ(pixel(62, 1), TRIM_TICK);  // middle tick: full height
        EXPECT_EQ(pixel(16, 2), TRIM_BG);    // short tick: half height, centred
        EXPECT_EQ(pixel(16, 3), TRIM_TICK);
        EXPECT_EQ(pixel(16, 6), TRIM_TICK);
        EXPECT_EQ(pixel(16, 7), TRIM_BG);
        GUI_RemoveAllObjects();
    }
}

TEST_F(GuiGraphs, VerticalTrimMarker) {
    guiBarGraph_t g;
    bar_value = 10000;  // top
    GUI_CreateBarGraph(&g, 200, 0, 10, 125, -10000, 10000, TRIM_VERTICAL, get_value, nullptr);
    GUI_RefreshScreen();
    // p = 116; marker rows from 1 + 123 - 116 - 7 = 1, seven rows.
    EXPECT_EQ(pixel(202, 1), TRIM_MARK);
    EXPECT_EQ(pixel(202, 7), TRIM_MARK);
    EXPECT_EQ(pixel(202, 8), TRIM_BG);
    EXPECT_EQ(pixel(201, 4), TRIM_BG);  // one column inside
}

// With minimum and maximum both 7 there is no span to scale a value over, and the second bar also
// has no value callback.
TEST_F(GuiGraphs, EmptyRangeDrawsAnEmptyBar) {
    guiBarGraph_t g;
    bar_value = 5;
    GUI_CreateBarGraph(&g, 0, 0, 20, 20, 7, 7, BAR_VERTICAL, get_value, nullptr);
    GUI_CreateBarGraph(&g, 0, 0, 20, 20, 7, 7, TRIM_HORIZONTAL, nullptr, nullptr);
    GUI_RefreshScreen();
    // Both bars share one box and the trim's background is expected on top. Column 10 is where its
    // middle tick would fall, 1 + 18 * 4 / 8, so neither tick nor marker may be there.
    EXPECT_EQ(pixel(10, 10), TRIM_BG);
}

// ---------------------------------------------------------------- XY graph
s32 curve_value;
// The same value for any x makes the curve a horizontal line.
s32 curve(s32, void *) {
    return curve_value;
}
// Points are in graph units. SetUp does not reset this list, so a test that changes it puts the
// single point back.
std::vector<std::pair<s16, s16>> points = {{50, 50}};
// The graph asks for points by index, and 0 tells it that there are no more.
u8 point(s16 *x, s16 *y, u8 pos, void *) {
    if (pos >= points.size()) return 0;
    *x = points[pos].first;
    *y = points[pos].second;
    return 1;
}
std::vector<std::pair<s16, s16>> touched;
// What on_touch reports back: 1 makes the graph ask for a redraw, 0 leaves it as it is.
u8 touch_answer;
u8 on_touch(s16 x, s16 y, void *) {
    touched.push_back({x, y});
    return touch_answer;
}

class GuiXYGraph : public GuiTest {
   protected:
    guiXYGraph_t g;
    void SetUp() override {
        // The base class empties the object list, so the graph can only be created after it.
        GuiTest::SetUp();
        touched.clear();
        curve_value = 0;
        // 201 pixels for -100 to 100 give one pixel per unit: x is at column 200 + x, and the
        // curve's y at row 150 - y.
        GUI_CreateXYGraph(&g, 100, 50, 201, 201, -100, -100, 100, 100, 50, 50, curve, point, on_touch,
                          nullptr);
    }
};

TEST_F(GuiXYGraph, GridSkipsZeroWhereTheAxesAre) {
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(150, 60), XY_GRID);   // x = -50
    EXPECT_EQ(pixel(250, 60), XY_GRID);   // x = 50
    EXPECT_EQ(pixel(200, 60), XY_AXIS);   // x = 0
    EXPECT_EQ(pixel(120, 201), XY_GRID);  // y = -50
    EXPECT_EQ(pixel(120, 101), XY_GRID);  // y = 50
    EXPECT_EQ(pixel(120, 151), XY_AXIS);  // y = 0
    // x = -25, halfway between two grid lines.
    EXPECT_EQ(pixel(175, 60), XY_BG);
    EXPECT_EQ(pixel(100, 60), XY_OUTLINE);
    EXPECT_EQ(pixel(300, 60), XY_OUTLINE);
}

TEST_F(GuiXYGraph, CurveAndPoints) {
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(120, 150), XY_FG);  // y = 0: row 50 + 201 - 100 - 1
    EXPECT_EQ(pixel(280, 150), XY_FG);
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++) EXPECT_EQ(pixel(250 + dx, 101 + dy), XY_POINT);
    // The first column left of the five-pixel square, where the grid line of y = 50 shows again.
    EXPECT_EQ(pixel(247, 101), XY_GRID);
}

// A point at the corner of the range shows whole, reaching two pixels over
// the outline, and nothing further; moved away, it leaves nothing behind.
TEST_F(GuiXYGraph, PointsAtTheEdgeShowWholeOverTheOutline) {
    points = {{-100, -100}};
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(101, 249), XY_POINT);
    EXPECT_EQ(pixel(99, 250), XY_POINT);
    EXPECT_EQ(pixel(98, 251), XY_POINT);
    EXPECT_EQ(pixel(97, 250), SCREEN);
    EXPECT_EQ(pixel(98, 253), SCREEN);
    points = {{50, 50}};
    // The graph cannot notice that the list behind its callback changed, so the test requests the
    // redraw.
    OBJ_SET_DIRTY(&g.header, 1);
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(99, 250), SCREEN);
    EXPECT_EQ(pixel(98, 251), SCREEN);
}

TEST_F(GuiXYGraph, MarkedPointIsRingedInTheCurveColour) {
    points = {{-50, 0}, {50, 50}};
    GUI_XYGraphMarkPoint(&g, 1);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&g.header));
    GUI_RefreshScreen();
    // Find the centre of point 1 from its square, then look at the ring.
    int cx = -1, cy = -1;
    // Starting at column 200 passes over point 0, drawn around column 150. The first hit is the
    // top left corner of the square, two pixels from the centre each way.
    for (int y = 0; y < LCD_HEIGHT && cx < 0; y++)
        for (int x = 200; x < LCD_WIDTH; x++)
            if (pixel(x, y) == XY_POINT) {
                cx = x + 2, cy = y + 2;
                break;
            }
    ASSERT_GE(cx, 0);
    // The square reaches two pixels from the centre and the ring lies at four, which leaves a gap
    // at three.
    EXPECT_EQ(pixel(cx - 4, cy), XY_FG);
    EXPECT_EQ(pixel(cx + 4, cy + 4), XY_FG);
    EXPECT_NE(pixel(cx - 3, cy), XY_FG);
    // An index of -1 takes the mark away.
    GUI_XYGraphMarkPoint(&g, -1);
    GUI_RefreshScreen();
    EXPECT_NE(pixel(cx - 4, cy), XY_FG);
    points = {{50, 50}};
}

TEST_F(GuiXYGraph, CurveOutsideTheRangeDrawsBeyondTheBox) {
    // Row 150 - 1000 is far above the screen; the line is expected at row 0, outside the box that
    // starts at row 50.
    curve_value = 1000;
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(150, 0), XY_FG);
    EXPECT_EQ(pixel(150, 10), SCREEN);
}

TEST_F(GuiXYGraph, TouchIsTurnedIntoValues) {
    GUI_RefreshScreen();
    touch_answer = 1;
    EXPECT_EQ(touch_down(250, 101), 1);
    EXPECT_EQ(touch_down(100, 250, 1), 1);  // dragging repeats
    touch_up();
    // Touch rows convert like curve rows: 150 - 101 = 49, one less than the point drawn around
    // that row.
    EXPECT_EQ(touched, (std::vector<std::pair<s16, s16>>{{50, 49}, {-100, -100}}));
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&g.header));
    // Drawing clears the pending redraw, so the last check sees only what the refused touch did.
    GUI_RefreshScreen();
    touch_answer = 0;
    EXPECT_EQ(touch_down(200, 150), 0);
    touch_up();
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&g.header));
}
}  // namespace
