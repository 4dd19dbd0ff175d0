// The pixel writer: colour packing, the write window and its wrap, the
// drawing direction and the off-screen rule.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "target.h"

namespace {
std::array<u8, 3> pixel(unsigned x, unsigned y) {
    const u8 *p = gui.image + (y * LCD_WIDTH + x) * 3;
    return {p[0], p[1], p[2]};
}

struct Lcd : ::testing::Test {
    void SetUp() override { memset(gui.image, 0, sizeof(gui.image)); }
};
}  // namespace

TEST_F(Lcd, ColourPacking) {
    struct Case {
        unsigned color;
        std::array<u8, 3> rgb;
    };
    const Case cases[] = {
        {0xFFFF, {248, 252, 248}}, {0xF800, {248, 0, 0}}, {0x07E0, {0, 252, 0}},
        {0x001F, {0, 0, 248}},     {0x0821, {8, 4, 8}},   {0x0000, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        LCD_DrawPixelXY(10, 10, c.color);
        EXPECT_EQ(pixel(10, 10), c.rgb) << std::hex << c.color;
    }
}

TEST_F(Lcd, WindowWrapsRowsInBothDirections) {
    struct Case {
        DrawDirection dir;
        std::vector<std::array<unsigned, 2>> order;
    };
    const Case cases[] = {
        {DRAW_NWSE, {{478, 270}, {479, 270}, {478, 271}, {479, 271}}},
        {DRAW_SWNE, {{478, 271}, {479, 271}, {478, 270}, {479, 270}}},
    };
    for (const Case &c : cases) {
        memset(gui.image, 0, sizeof(gui.image));
        LCD_DrawStart(478, 270, 479, 271, c.dir);
        // Each pixel gets its own colour so the order shows.
        const unsigned colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
        for (unsigned col : colors) LCD_DrawPixel(col);
        LCD_DrawStop();
        const std::array<u8, 3> expect[4] = {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {248, 252, 248}};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(pixel(c.order[i][0], c.order[i][1]), expect[i]) << "dir " << c.dir << " pixel " << i;
    }
}

TEST_F(Lcd, OffScreenPixelIsSkippedButAdvancesTheCursor) {
    // A window from x 479 to 481 on row 5, then row 6.
    LCD_DrawStart(479, 5, 481, 6, DRAW_NWSE);
    for (int i = 0; i < 4; i++) LCD_DrawPixel(0xFFFF);
    EXPECT_EQ(pixel(479, 5), (std::array<u8, 3>{248, 252, 248}));
    // The two off-screen pixels of row 5 moved the cursor: the fourth pixel
    // starts row 6, the third did not wrap onto the next row's left edge.
    EXPECT_EQ(pixel(479, 6), (std::array<u8, 3>{248, 252, 248}));
    EXPECT_EQ(pixel(0, 6), (std::array<u8, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(0, 5), (std::array<u8, 3>{0, 0, 0}));
    // Below the last row nothing is written anywhere.
    LCD_DrawPixelXY(3, 272, 0xFFFF);
    EXPECT_EQ(gui.x, 4);
    for (unsigned x = 0; x < 8; x++) EXPECT_EQ(pixel(x, 0), (std::array<u8, 3>{0, 0, 0}));
}
