// Fonts and text: the name registry, glyph lookup through the range table,
// drawing, the text cursor, measuring and every failure message.
#include <gtest/gtest.h>

#include <string>

#include "support/font_builder.h"
#include "support/screen.h"

namespace {
constexpr u16 INK = 0xFFE0;

// A solid glyph of `cols` columns for a font of height h.
std::vector<u8> solid(int cols, int h) {
    int b = (h - 1) / 8 + 1;
    std::vector<u8> g;
    for (int c = 0; c < cols; c++)
        for (int k = 0; k < b; k++) {
            int rows = h - 8 * k;
            g.push_back(rows >= 8 ? 0xFF : (u8)((1 << rows) - 1));
        }
    return g;
}

// ASCII 32..126 (and 160..255 when wanted), glyph c being (c % 5) + 1 columns
// wide and solid, so positions and widths show on the screen.
fontfile::Font ascii_font(int h, bool latin1 = false) {
    fontfile::Font f;
    f.height = h;
    f.ranges.push_back({32, 126});
    if (latin1) f.ranges.push_back({160, 255});
    for (auto [first, last] : f.ranges)
        for (unsigned c = first; c <= last; c++) f.glyphs[c] = solid((int)(c % 5) + 1, h);
    return f;
}

class LcdString : public ::testing::Test {
   protected:
    void SetUp() override {
        FONT_Reset();
        screen::reset(0);
        LCD_SetFontColor(INK);
        CONSOLE_CaptureBegin();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        FONT_Reset();
    }
    std::string console() const { return CONSOLE_Captured(); }
    u8 install(const char *name, const fontfile::Font &f) {
        dir.write(std::string("media/") + name + ".fon", fontfile::build(f));
        return FONT_GetFromString(name);
    }
    // Columns of row y that hold ink, as a string of '#' and '.' from x0 on.
    static std::string row(int y, int x0, int n) {
        std::string s;
        for (int x = x0; x < x0 + n; x++) s += screen::at(x, y) == INK ? '#' : '.';
        return s;
    }
    screen::ScratchDir dir;
};

TEST_F(LcdString, RegistryNumbersNamesInOrderIgnoringCase) {
    EXPECT_EQ(FONT_GetFromString("default"), 1);
    EXPECT_EQ(FONT_GetFromString("bigbox"), 2);
    EXPECT_EQ(FONT_GetFromString("DEFAULT"), 1);
    EXPECT_EQ(FONT_GetFromString("BigBox"), 2);
    // Long names are cut to 8 characters and still find their slot again.
    EXPECT_EQ(FONT_GetFromString("verylongname"), 3);
    EXPECT_EQ(FONT_GetFromString("verylongname"), 3);
    EXPECT_EQ(FONT_GetFromString("verylong"), 3);
    for (int i = 4; i <= 10; i++) EXPECT_EQ(FONT_GetFromString(("f" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(console(), "");
    EXPECT_EQ(FONT_GetFromString("eleventh"), 0);
    EXPECT_EQ(console(), "Unknown font: eleventh\n");
    EXPECT_EQ(FONT_GetFromString("f7"), 7);
}

TEST_F(LcdString, GlyphColumnsAreStoredLeastSignificantBitFirst) {
    fontfile::Font f;
    f.height = 16;
    f.ranges = {{'A', 'A'}};
    // 14 bytes at 2 bytes a column: 7 columns. Column 0: rows 0 and 8;
    // column 6: rows 7 and 15; others empty but present.
    f.glyphs['A'] = {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80};
    u8 n = install("f16", f);
    LCD_SetFont(n);
    u16 w, h;
    LCD_GetCharDimensions('A', &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 16);
    LCD_PrintCharXY(20, 30, 'A');
    EXPECT_EQ(screen::pixels_of(INK),
              (std::vector<std::pair<int, int>>{{20, 30}, {26, 37}, {20, 38}, {26, 45}}));
    EXPECT_EQ(console(), "");
}

TEST_F(LcdString, RangeTableFindsGlyphsAcrossRanges) {
    fontfile::Font f = ascii_font(8, true);
    std::vector<u8> bytes = fontfile::build(f);
    // Code point 161 is entry 95 + 1 = 96 of the glyph table, at 1 + 4 * 3 + 3 * 96 = 301.
    size_t entry = 301;
    u32 begin = bytes[entry] | bytes[entry + 1] << 8 | bytes[entry + 2] << 16;
    u32 end = bytes[entry + 3] | bytes[entry + 4] << 8 | bytes[entry + 5] << 16;
    EXPECT_EQ(end - begin, 161u % 5 + 1);
    u8 n = install("lat", f);
    LCD_SetFont(n);
    struct Case {
        u32 code;
        u16 width;
    };
    const Case cases[] = {{' ', 32 % 5 + 1},
                          {'~', 126 % 5 + 1},
                          {160, 1},
                          {161, 2},
                          {255, 1},
                          // outside every range: the font's first glyph (space)
                          {127, 32 % 5 + 1},
                          {300, 32 % 5 + 1},
                          {0x10000 + 'A', 32 % 5 + 1}};
    for (const Case &c : cases) {
        u16 w, h;
        LCD_GetCharDimensions(c.code, &w, &h);
        EXPECT_EQ(w, c.width) << c.code;
    }
    LCD_SetXY(10, 10);
    LCD_PrintChar(0x2603);  // outside: draws the first glyph and advances by it
    LCD_PrintChar('A');     // 65 % 5 + 1 = 1 column
    EXPECT_EQ(row(10, 10, 8), "###.#...");
    EXPECT_EQ(console(), "");
}

TEST_F(LcdString, NewLinesAndMeasuring) {
    fontfile::Font f = ascii_font(8);
    u8 n = install("a8", f);
    LCD_SetFont(n);
    LCD_PrintStringXY(50, 20, "AB\nC");  // A 1 column, B 2, C 3
    EXPECT_EQ(row(20, 50, 6), "#.##..");
    EXPECT_EQ(row(30, 50, 6), "###...");  // next line: 8 + 2 rows down, back at x 50
    for (int x = 50; x < 56; x++) EXPECT_EQ(screen::at(x, 28), 0);
    struct Case {
        const char *text;
        u16 w, h;
    };
    const Case cases[] = {
        {"", 0, 8},          {"A", 2, 8},
        {"AB", 5, 8},        {"A\nB", 3, 18},  // the wider line plus its blank column
        {"ABC\nA\n", 9, 28}, {"\n", 0, 18},
    };
    for (const Case &c : cases) {
        u16 w, h;
        LCD_GetStringDimensions(reinterpret_cast<const u8 *>(c.text), &w, &h);
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
    // Consecutive prints continue on the same line.
    screen::reset(0);
    LCD_SetXY(0, 100);
    LCD_PrintString("A");
    LCD_PrintString("A");
    EXPECT_EQ(row(100, 0, 5), "#.#..");
}

TEST_F(LcdString, Utf8TextAndBytesThatStartNoSequence) {
    fontfile::Font f = ascii_font(8, true);
    u8 n = install("u8", f);
    LCD_SetFont(n);
    u16 w1, w2, h;
    LCD_GetStringDimensions(reinterpret_cast<const u8 *>("\xC3\xA9"), &w1, &h);  // U+00E9
    EXPECT_EQ(w1, 233 % 5 + 1 + 1);
    // A stray continuation byte and a cut sequence are skipped.
    LCD_GetStringDimensions(reinterpret_cast<const u8 *>("A\x80"
                                                         "B\xC3"),
                            &w2, &h);
    EXPECT_EQ(w2, 2 + 3);
    LCD_PrintStringXY(0, 0,
                      "\xFF"
                      "A\xBF"
                      "A");
    EXPECT_EQ(row(0, 0, 5), "#.#..");
}

TEST_F(LcdString, SetFontKeepsTheCurrentFontWhenAnotherCannotBeOpened) {
    u8 good = install("good", ascii_font(8));
    u8 missing = FONT_GetFromString("missing");
    dir.write("media/empty.fon", {});
    u8 empty = FONT_GetFromString("empty");
    fontfile::Font cut = ascii_font(8);
    std::vector<u8> cut_bytes = fontfile::build(cut);
    cut_bytes.resize(1 + 4 + 2);  // ends inside the range table
    dir.write("media/cut.fon", cut_bytes);
    u8 truncated = FONT_GetFromString("cut");
    fontfile::Font many;
    for (unsigned i = 0; i < 21; i++) many.ranges.push_back({40 + 2 * i, 40 + 2 * i});
    u8 too_many = install("many", many);
    EXPECT_EQ(LCD_SetFont(good), 0);
    struct Case {
        u8 idx;
        std::string message;
    };
    const Case cases[] = {
        {missing, "Couldn't open font file: media/missing.fon\n"},
        {empty, "Failed to read height from font\n"},
        {truncated, "Failed to parse font range table\n"},
        {too_many, "Failed to parse font range table\n"},  // 21 ranges do not fit the table
        // Numbers no display style gave a name: the message names the number.
        {9, "Couldn't open font 9: the display style names no font file for it\n"},
        {42, "Couldn't open font 42: the display style names no font file for it\n"},
    };
    for (const Case &c : cases) {
        CONSOLE_CaptureBegin();
        EXPECT_EQ(LCD_SetFont(c.idx), good);
        EXPECT_EQ(console(), c.message);
        EXPECT_EQ(LCD_GetFont(), good);
        u16 w, h;
        LCD_GetCharDimensions('A', &w, &h);
        EXPECT_EQ(h, 8);  // still reading the good font
        EXPECT_EQ(w, 1);
    }
    CONSOLE_CaptureBegin();
    EXPECT_EQ(LCD_SetFont(good), good);  // the current one again: nothing happens
    EXPECT_EQ(LCD_SetFont(0), good);
    EXPECT_EQ(LCD_GetFont(), 0);
    EXPECT_EQ(console(), "");
}

TEST_F(LcdString, OversizedAndEmptyGlyphs) {
    fontfile::Font f;
    f.height = 8;
    f.ranges = {{'A', 'C'}};
    f.glyphs['A'] = solid(90, 8);  // 90 bytes: more than the 80-byte glyph buffer
    f.glyphs['C'] = solid(2, 8);   // 'B' has no bytes
    u8 n = install("odd", f);
    LCD_SetFont(n);
    LCD_SetXY(0, 50);
    LCD_PrintChar('A');
    EXPECT_EQ(console(), "Character '0065' is larger than allowed size\n");
    EXPECT_EQ(row(50, 0, 82), std::string(80, '#') + "..");
    LCD_PrintChar('C');  // the cursor moved by the full 90 columns plus one
    EXPECT_EQ(row(50, 90, 4), ".##.");
    CONSOLE_CaptureBegin();
    LCD_SetXY(200, 100);
    LCD_PrintChar('B');
    LCD_PrintChar('C');
    EXPECT_EQ(console(), "Could not locate character U-0042\n");
    EXPECT_EQ(row(100, 200, 4), ".##.");  // the empty glyph still advanced one column
    u16 w, h;
    LCD_GetCharDimensions('A', &w, &h);
    EXPECT_EQ(w, 90);  // measuring has no buffer limit
}

TEST_F(LcdString, NoFontSelectedDrawsNothing) {
    LCD_PrintStringXY(10, 10, "Hello");
    u16 w, h;
    LCD_GetStringDimensions(reinterpret_cast<const u8 *>("Hello"), &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(screen::count(INK), 0);
    EXPECT_EQ(console(), "");
}

TEST_F(LcdString, TallFontUsesSeveralBytesPerColumn) {
    fontfile::Font f;
    f.height = 20;  // 3 bytes a column, rows 16..19 in the third byte
    f.ranges = {{'0', '9'}};
    for (unsigned c = '0'; c <= '9'; c++) f.glyphs[c] = solid(3, 20);
    f.glyphs['1'] = {0, 0, 0x08, 0xFF, 0xFF, 0x0F};  // column 0: row 19 only; column 1: all
    u8 n = install("tall", f);
    LCD_SetFont(n);
    LCD_PrintStringXY(0, 0, "1");
    int c0 = 0, c1 = 0;
    for (int y = 0; y < 22; y++) {
        c0 += screen::at(0, y) == INK;
        c1 += screen::at(1, y) == INK;
    }
    EXPECT_EQ(c0, 1);
    EXPECT_EQ(screen::at(0, 19), INK);
    EXPECT_EQ(c1, 20);
}

}  // namespace
