// The BMP picture reader: its three pixel forms, windows, transparency, odd
// widths and every refusal message.
#include <gtest/gtest.h>

#include <string>

#include "support/bmp_builder.h"
#include "support/screen.h"

namespace {
// Background for the picture tests. It differs from the 0 that a missing picture paints, so a
// black box and an untouched screen are told apart.
constexpr u16 SCREEN = 0x4208;

// A distinct colour for every picture pixel.
u16 pattern(int x, int y) {
    // Red depends on x alone and blue on x + y, so within any 32 by 32 area no two pixels share a
    // colour and a shifted row or column shows. Pixel (1, 0) has red 7, green 1 and blue 1, which
    // gives 0x3821.
    return (u16)(((x * 7) & 0x1F) << 11 | ((y * 5 + x) & 0x3F) << 5 | ((x + y) & 0x1F));
}

// Each test writes its pictures through dir, draws them by bare file name and then checks three
// things: the pixels of the picture, the screen around it and the console text. Capturing starts
// before the test body, so a message from any draw call is seen.
class LcdImage : public ::testing::Test {
   protected:
    void SetUp() override {
        screen::reset(SCREEN);
        CONSOLE_CaptureBegin();
    }
    void TearDown() override { CONSOLE_CaptureEnd(); }
    std::string console() const { return CONSOLE_Captured(); }
    // The pixel function is asked in picture coordinates with y = 0 as the top row, whatever order
    // the rows have in the file.
    void add(const char *name, const bmp::Layout &s, const std::function<uint16_t(int, int)> &px) {
        dir.write(name, bmp::build(s, px));
    }
    // The screen area (x, y, w, h) shows picture pixels from (ox, oy) on.
    void expect_window(int x, int y, int w, int h, int ox, int oy) {
        // A failed ASSERT leaves only this helper, after the first wrong pixel. The calling test
        // goes on.
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                ASSERT_EQ(screen::at(x + i, y + j), pattern(ox + i, oy + j)) << "at " << i << "," << j;
            }
    }
    // A width and height of 0 leave nothing inside, so the whole screen is checked. The tests for
    // refused pictures use it that way.
    void expect_untouched_outside(int x, int y, int w, int h) {
        for (int sy = 0; sy < LCD_HEIGHT; sy++)
            for (int sx = 0; sx < LCD_WIDTH; sx++) {
                bool inside = sx >= x && sx < x + w && sy >= y && sy < y + h;
                if (!inside) {
                    ASSERT_EQ(screen::at(sx, sy), SCREEN) << sx << "," << sy;
                }
            }
    }
    screen::ScratchDir dir;
};

TEST_F(LcdImage, OpaqueFormsDrawWholePictureTopRowFirst) {
    for (bmp::Form form : {bmp::RGB565, bmp::PLAIN}) {
        screen::reset(SCREEN);
        bmp::Layout s;
        s.w = 12, s.h = 7, s.form = form;
        add("p.bmp", s, pattern);
        LCD_DrawImageFromFile(30, 40, "p.bmp");
        expect_window(30, 40, 12, 7, 0, 0);
        expect_untouched_outside(30, 40, 12, 7);
    }
    EXPECT_EQ(console(), "");
}

TEST_F(LcdImage, WindowsOfOddAndEvenWidths) {
    struct Case {
        int w, h, x_off, y_off, ww, wh;
    };
    const Case cases[] = {
        {31, 9, 0, 0, -1, -1},  // odd width: 2 bytes of padding per row
        {31, 9, 0, 0, 31, 5},   // window not touching the bottom row
        {31, 9, 10, 3, 21, 6},  // x_off + w = width is allowed
        {20, 10, 4, 2, 8, 5},  {1, 1, 0, 0, -1, -1},
    };
    for (const Case &c : cases) {
        screen::reset(SCREEN);
        bmp::Layout s;
        s.w = c.w, s.h = c.h;
        add("p.bmp", s, pattern);
        LCD_DrawWindowedImageFromFile(100, 50, "p.bmp", (s16)c.ww, (s16)c.wh, (u16)c.x_off, (u16)c.y_off);
        // A negative size asks for the picture's own size. The cases use it with zero offsets
        // only.
        int w = c.ww < 0 ? c.w : c.ww, h = c.wh < 0 ? c.h : c.wh;
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " window " << c.x_off << "," << c.y_off);
        expect_window(100, 50, w, h, c.x_off, c.y_off);
        expect_untouched_outside(100, 50, w, h);
    }
    EXPECT_EQ(console(), "");
}

TEST_F(LcdImage, WindowOutOfBoundsIsRefused) {
    bmp::Layout s;
    s.w = 31, s.h = 9;
    add("p.bmp", s, pattern);
    // The message gives offset plus size as the bounds: 10 + 22 = 32 is one more than the width of
    // 31. In the second call 5 + 5 = 10 is one more than the height of 9.
    LCD_DrawWindowedImageFromFile(0, 0, "p.bmp", 22, 4, 10, 0);
    EXPECT_EQ(console(),
              "DEBUG: LCD_DrawWindowedImageFromFile (p.bmp): Dimensions asked for are out of bounds\n"
              "size: (31 x 9) bounds(32 x 4)\n");
    // Starting the capture again drops the first message, so the next comparison sees the second
    // one alone.
    CONSOLE_CaptureBegin();
    LCD_DrawWindowedImageFromFile(0, 0, "p.bmp", 5, 5, 0, 5);
    EXPECT_EQ(console(),
              "DEBUG: LCD_DrawWindowedImageFromFile (p.bmp): Dimensions asked for are out of bounds\n"
              "size: (31 x 9) bounds(5 x 10)\n");
    expect_untouched_outside(0, 0, 0, 0);
}

TEST_F(LcdImage, ZeroSizeOpensNothingAndMissingFileLeavesBlackBox) {
    // A window with no area returns before the file is looked up: the name does not exist, yet no
    // message appears.
    LCD_DrawWindowedImageFromFile(10, 10, "media/none.bmp", 0, 10, 0, 0);
    LCD_DrawWindowedImageFromFile(10, 10, "media/none.bmp", 10, 0, 0, 0);
    EXPECT_EQ(console(), "");
    LCD_DrawWindowedImageFromFile(10, 10, "media/none.bmp", 20, 10, 0, 0);
    EXPECT_EQ(console(), "DEBUG: LCD_DrawWindowedImageFromFile: Image not found: media/none.bmp\n");
    for (int y = 10; y < 20; y++)
        for (int x = 10; x < 30; x++) ASSERT_EQ(screen::at(x, y), 0);
    // The box of 20 by 10 is all that was painted. The call below gives no size, so there is no
    // box to paint and the count must stay at 200.
    EXPECT_EQ(screen::count(0), 200);
    CONSOLE_CaptureBegin();
    LCD_DrawImageFromFile(50, 50, "media/none.bmp");
    EXPECT_EQ(console(), "DEBUG: LCD_DrawWindowedImageFromFile: Image not found: media/none.bmp\n");
    EXPECT_EQ(screen::count(0), 200);
}

TEST_F(LcdImage, UnsupportedFilesPrintTheirReasonAndDrawNothing) {
    const std::string fmt = "DEBUG: LCD_DrawWindowedImageFromFile: BMP Format not correct\n";
    const std::string second = "DEBUG: LCD_DrawWindowedImageFromFile: BMP Format not correct second check\n";
    const std::string header = "DEBUG: LCD_DrawWindowedImageFromFile: Buffer read issue?\n";
    // A case can alter the picture in two ways: change sets fields before the file is built,
    // damage edits the finished bytes. The second way makes files the builder would not produce,
    // such as one cut to 40 bytes, shorter than the 54 bytes of the two basic BMP headers.
    struct Case {
        const char *what;
        std::function<void(bmp::Layout &)> change;
        std::function<void(std::vector<u8> &)> damage;
        std::string message;
    };
    auto none = [](bmp::Layout &) {};
    auto keep = [](std::vector<u8> &) {};
    const Case cases[] = {
        {"8-bit", [](bmp::Layout &s) { s.bpp = 8; }, keep, fmt},
        {"24-bit", [](bmp::Layout &s) { s.bpp = 24; }, keep, fmt},
        {"two planes", [](bmp::Layout &s) { s.planes = 2; }, keep, fmt},
        {"top-down", [](bmp::Layout &s) { s.top_down = true; }, keep, fmt},
        {"run-length compressed", none, [](std::vector<u8> &b) { b[30] = 1; }, fmt},
        {"5-5-5 without alpha", [](bmp::Layout &s) { s.form = bmp::RGB555_NO_ALPHA; }, keep, second},
        {"wrong signature", none, [](std::vector<u8> &b) { b[0] = 'X'; }, header},
        {"truncated header", none, [](std::vector<u8> &b) { b.resize(40); }, header},
        {"empty file", none, [](std::vector<u8> &b) { b.clear(); }, header},
    };
    for (const Case &c : cases) {
        bmp::Layout s;
        c.change(s);
        std::vector<u8> bytes = bmp::build(s, pattern);
        c.damage(bytes);
        dir.write("bad.bmp", bytes);
        // Restarted for each case, so that a message is compared on its own and not joined to
        // those before it.
        CONSOLE_CaptureBegin();
        LCD_DrawWindowedImageFromFile(5, 5, "bad.bmp", 4, 4, 0, 0);
        EXPECT_EQ(console(), c.message) << c.what;
    }
    // Checked once after all cases, since nothing resets the screen between them. Unlike a missing
    // file, a refused one leaves no black box even though a window size was given.
    expect_untouched_outside(0, 0, 0, 0);
}

TEST_F(LcdImage, TruncatedPixelDataDrawsTheRowsThatArePresent) {
    bmp::Layout s;
    s.w = 8, s.h = 6;
    std::vector<u8> bytes = bmp::build(s, pattern);
    // BMP rows are stored bottom row first, so the end of the file is the top of the picture. A
    // row takes 8 * 2 = 16 bytes; cutting 37 removes rows 0 and 1 and the last 5 bytes of row 2.
    bytes.resize(bytes.size() - 16 * 2 - 5);  // the top two rows and a bit are gone
    dir.write("cut.bmp", bytes);
    LCD_DrawImageFromFile(10, 10, "cut.bmp");
    expect_window(10, 13, 8, 3, 0, 3);  // bottom rows intact
    for (int x = 10; x < 18; x++) EXPECT_EQ(screen::at(x, 10), SCREEN);
    EXPECT_EQ(console(), "");
}

// Pictures read in pieces of many rows: a tall one cut inside a later piece,
// a window out of a tall one, and rows too long for a piece (read one by one).
TEST_F(LcdImage, TallAndVeryWidePicturesDrawEveryRowInPlace) {
    struct Case {
        const char *what;
        int w, h, cut_rows;  // rows missing at the top of the file
        int x_off, y_off, ww, wh;
    };
    const Case cases[] = {
        {"tall, whole", 480, 272, 0, 0, 0, -1, -1},
        {"tall, cut in a later piece", 480, 272, 200, 0, 0, -1, -1},
        {"window of a tall one", 300, 250, 0, 17, 31, 101, 190},
        {"rows longer than a piece", 20000, 5, 0, 19000, 1, 400, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        screen::reset(SCREEN);
        bmp::Layout s;
        s.w = c.w, s.h = c.h;
        std::vector<u8> bytes = bmp::build(s, [](int x, int y) { return pattern(x % 251, y); });
        const size_t stride = ((size_t)c.w * 2 + 3) / 4 * 4;
        bytes.resize(bytes.size() - stride * (size_t)c.cut_rows - (c.cut_rows ? 7 : 0));
        dir.write("big.bmp", bytes);
        LCD_DrawWindowedImageFromFile(0, 0, "big.bmp", (s16)c.ww, (s16)c.wh, (u16)c.x_off, (u16)c.y_off);
        const int w = c.ww < 0 ? c.w : c.ww, h = c.wh < 0 ? c.h : c.wh;
        const int drawn_w = w < LCD_WIDTH ? w : LCD_WIDTH;
        const int missing = c.cut_rows ? c.cut_rows + 1 : 0;  // the cut also takes part of one more row
        for (int y = 0; y < h && y < LCD_HEIGHT; y++)
            for (int x = 0; x < drawn_w; x++) {
                const u16 want = y < missing ? SCREEN : pattern((c.x_off + x) % 251, c.y_off + y);
                ASSERT_EQ(screen::at(x, y), want) << x << "," << y;
            }
        expect_untouched_outside(0, 0, drawn_w, h < LCD_HEIGHT ? h : LCD_HEIGHT);
        EXPECT_EQ(console(), "");
    }
}

TEST_F(LcdImage, PictureWiderThanTheScreenKeepsItsRowsAligned) {
    bmp::Layout s;
    // Only 480 of the 600 pixels in a row fit. The other 120 must still be passed over in the
    // file, or the next row would start in the middle of this one.
    s.w = 600, s.h = 3;
    add("wide.bmp", s, [](int x, int y) { return pattern(x % 97, y); });
    LCD_DrawImageFromFile(0, 0, "wide.bmp");
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < LCD_WIDTH; x++) ASSERT_EQ(screen::at(x, y), pattern(x % 97, y)) << x << "," << y;
    expect_untouched_outside(0, 0, LCD_WIDTH, 3);
}

// 1-5-5-5 with alpha: holes keep the screen; the rest lands at its place.
u16 argb(int x, int y, bool opaque) {
    u16 p = pattern(x, y);
    // Red and blue keep their five bits, green loses its lowest one. Pixel (1, 0) goes from 0x3821
    // to 0x1C01.
    u16 c555 = (u16)(((p >> 11) << 10) | (((p >> 6) & 0x1F) << 5) | (p & 0x1F));
    // A transparent pixel keeps its colour bits and differs only in bit 15, so a reader that
    // ignored the flag would draw a visible colour.
    return opaque ? (u16)(0x8000 | c555) : c555;
}
u16 as565(u16 p) {
    // Red and green move up one bit and green's new lowest bit is 0; the mask drops the alpha bit.
    // 0x9C01 becomes 0x3801, not the 0x3821 it was made from, so expected colours must go through
    // argb and as565.
    return (u16)(((p & 0x7FE0) << 1) | (p & 0x1F));
}

TEST_F(LcdImage, TransparentColumnAndScatteredHoles) {
    struct Case {
        const char *what;
        int w, h;
        std::function<bool(int, int)> opaque;
    };
    // The holes sit where a run of opaque pixels is broken or cut short: in mid row, at the first
    // or last column, and irregularly. After a hole the next pixel must land in its own column.
    const Case cases[] = {
        {"column 5 transparent", 11, 8, [](int x, int) { return x != 5; }},
        {"holes at row starts", 9, 9, [](int x, int y) { return !(x == 0 && y % 3 == 1); }},
        {"holes at row ends", 9, 7, [](int x, int y) { return !(x == 8 && y % 2 == 0); }},
        {"scattered", 13, 11, [](int x, int y) { return ((x * 31 + y * 17) % 7) > 1; }},
        {"odd width with holes", 15, 6, [](int x, int y) { return (x + y) % 4 != 0; }},
    };
    for (const Case &c : cases) {
        screen::reset(SCREEN);
        bmp::Layout s;
        s.w = c.w, s.h = c.h, s.form = bmp::ARGB1555;
        add("t.bmp", s, [&](int x, int y) { return argb(x, y, c.opaque(x, y)); });
        EXPECT_EQ(LCD_ImageIsTransparent("t.bmp"), 1);
        LCD_DrawImageFromFile(40, 30, "t.bmp");
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                u16 want = c.opaque(x, y) ? as565(argb(x, y, true)) : SCREEN;
                ASSERT_EQ(screen::at(40 + x, 30 + y), want) << c.what << " at " << x << "," << y;
            }
        expect_untouched_outside(40, 30, c.w, c.h);
    }
    // A window into a transparent picture.
    screen::reset(SCREEN);
    // Uses the file the last case left behind, 15 by 6 with holes where (x + y) % 4 is 0, so that
    // case has to stay last. The window starts at (3, 2) and reaches the bottom row, as 2 + 4 = 6.
    LCD_DrawWindowedImageFromFile(0, 0, "t.bmp", 6, 4, 3, 2);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            bool op = (x + 3 + y + 2) % 4 != 0;
            ASSERT_EQ(screen::at(x, y), op ? as565(argb(x + 3, y + 2, true)) : SCREEN) << x << "," << y;
        }
    EXPECT_EQ(console(), "");
}

TEST_F(LcdImage, TransparencyAndDimensionQueries) {
    bmp::Layout s;
    s.w = 37, s.h = 5;
    add("opaque.bmp", s, pattern);
    s.form = bmp::ARGB1555;
    // The same pixel function as for the opaque file: the answer follows the file's form, not a
    // search for transparent pixels.
    add("alpha.bmp", s, pattern);
    s.form = bmp::RGB555_NO_ALPHA;
    add("noalpha.bmp", s, pattern);
    EXPECT_EQ(LCD_ImageIsTransparent("opaque.bmp"), 0);
    EXPECT_EQ(LCD_ImageIsTransparent("alpha.bmp"), 1);
    EXPECT_EQ(LCD_ImageIsTransparent("noalpha.bmp"), 0);
    EXPECT_EQ(LCD_ImageIsTransparent("missing.bmp"), 0);
    EXPECT_EQ(console(), "");
    // Starting values that no file here has, so a call that leaves them alone can be told from one
    // that writes.
    u16 w = 1, h = 2;
    EXPECT_EQ(LCD_ImageDimensions("alpha.bmp", &w, &h), 1);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 5);
    std::vector<u8> big = bmp::build(s, pattern);
    // The width is a little-endian field in bytes 18 to 21, so byte 20 adds 0x10000 to the 37
    // already there.
    big[20] = 0x01;  // width 0x10025: only the low 16 bits are reported
    dir.write("big.bmp", big);
    EXPECT_EQ(LCD_ImageDimensions("big.bmp", &w, &h), 1);
    EXPECT_EQ(w, 37);
    w = 1, h = 2;
    EXPECT_EQ(LCD_ImageDimensions("missing.bmp", &w, &h), 0);
    EXPECT_EQ(console(), "");
    // The signature is right but the header is incomplete. This is reported on the console,
    // whereas a missing file is answered with 0 and no message.
    dir.write("short.bmp", {'B', 'M', 0, 0});
    EXPECT_EQ(LCD_ImageDimensions("short.bmp", &w, &h), 0);
    EXPECT_EQ(LCD_ImageIsTransparent("short.bmp"), 0);
    EXPECT_EQ(console(),
              "DEBUG: LCD_ImageDimensions: Buffer read issue?\nDEBUG: LCD_ImageIsTransparent: Buffer read "
              "issue?\n");
    // Neither the missing nor the short file may have touched the caller's variables.
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
}

}  // namespace
