// Bitmap fonts kept in "media/NAME.fon", one open at a time and read glyph by
// glyph from the file: only the height and the range table stay in memory.
//
// File layout (little-endian): height byte; range table of (first, last) 16-bit
// pairs ending with (0, 0); one 24-bit file offset per code point of every range
// plus one closing offset; then the glyph bitmaps, column by column, each column
// (height - 1) / 8 + 1 bytes with row 0 in bit 0 of its first byte.
#include <cstring>
#include <strings.h>

#include "screen/480x272x16/lcd.h"

namespace {
enum { GLYPH_BYTES = 80, MAX_RANGES = 20 };

struct font_def {
    u8 idx;
    FILE *fh;
    u8 font[GLYPH_BYTES];
    u8 height;
    u16 range[2 * (MAX_RANGES + 1)];
};

struct {
    struct font_def font;
    unsigned int x_start;
    unsigned int x;
    unsigned int y;
    u16 color;
} cur_str;

char FontNames[FONT_SLOTS][FONT_NAME_LEN + 1];

int column_bytes() {
    return (cur_str.font.height - 1) / 8 + 1;
}

void close_font() {
    if (cur_str.font.fh) fclose(cur_str.font.fh);
    cur_str.font.fh = nullptr;
    cur_str.font.idx = 0;
    cur_str.font.height = 0;
}

bool read_u16(FILE *fh, u16 *v) {
    u8 b[2];
    if (fread(b, 1, 2, fh) != 2) return false;
    *v = (u16)(b[0] | (b[1] << 8));
    return true;
}

// The range table ends with (0, 0); a file with more ranges than the table holds
// is refused rather than written past the table.
bool read_ranges(FILE *fh) {
    u16 *r = cur_str.font.range;
    for (int i = 0; i <= MAX_RANGES; i++) {
        if (!read_u16(fh, &r[2 * i]) || !read_u16(fh, &r[2 * i + 1])) return false;
        if (r[2 * i] == 0 && r[2 * i + 1] == 0) return true;
    }
    return false;
}

u8 open_font(unsigned int idx) {
    close_font();
    if (idx == 0) return 1;
    char path[24];
    const char *name = idx <= FONT_SLOTS ? FontNames[idx - 1] : "";
    if (!*name) {
        // Fonts get their numbers from the names the display style gives;
        // without a style (or a name for this number) there is no file.
        tfp_printf("Couldn't open font %u: the display style names no font file for it\n", idx);
        return 0;
    }
    tfp_snprintf(path, sizeof(path), "media/%s.fon", name);
    FILE *fh = FS_OpenRead(path, "rb");
    if (!fh) {
        tfp_printf("Couldn't open font file: %s\n", path);
        return 0;
    }
    setvbuf(fh, nullptr, _IONBF, 0);
    u8 h;
    if (fread(&h, 1, 1, fh) != 1) {
        tfp_printf("Failed to read height from font\n");
        fclose(fh);
        return 0;
    }
    cur_str.font.fh = fh;
    cur_str.font.height = h;
    cur_str.font.idx = (u8)idx;
    if (!read_ranges(fh)) {
        tfp_printf("Failed to parse font range table\n");
        close_font();
        return 0;
    }
    return 1;
}

u32 le24(const u8 *p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16);
}

// Byte range of a glyph in the file. A code point in no range gets the first
// glyph. Both are 0 when the table cannot be read.
void get_char_range(u32 c, u32 *begin, u32 *end) {
    *begin = *end = 0;
    if (!cur_str.font.fh) return;
    long pos = 5;
    u32 skipped = 0;
    const u16 *r = cur_str.font.range;
    for (; r[0] != 0 || r[1] != 0; r += 2) {
        if (c >= r[0] && c <= r[1])
            pos += 3 * (long)(c - r[0] + skipped);
        else
            skipped += (u32)(r[1] - r[0] + 1);
        pos += 4;
    }
    u8 b[6];
    if (fseek(cur_str.font.fh, pos, SEEK_SET) != 0 || fread(b, 1, 6, cur_str.font.fh) != 6) return;
    *begin = le24(b);
    *end = le24(b + 3);
}

u32 glyph_size(u32 begin, u32 end) {
    return end > begin ? end - begin : 0;
}

// Reads glyph c into the buffer. Returns the columns that fit the buffer, and
// the glyph's full width through *full (the cursor advances by that).
u8 char_offset(u32 c, u16 *full) {
    u32 begin, end;
    get_char_range(c, &begin, &end);
    int b = column_bytes();
    u32 size = glyph_size(begin, end);
    *full = (u16)(size / (u32)b);
    if (size > GLYPH_BYTES) {
        tfp_printf("Character '%04d' is larger than allowed size\n", (int)c);
        size = (u32)(GLYPH_BYTES / b * b);
    }
    memset(cur_str.font.font, 0, sizeof(cur_str.font.font));
    if (size && fseek(cur_str.font.fh, (long)begin, SEEK_SET) == 0)
        if (fread(cur_str.font.font, 1, size, cur_str.font.fh) != size) {
            // A truncated glyph shows what was read; the rest stays blank.
        }
    return (u8)(size / (u32)b);
}

u16 get_width(u32 c) {
    u32 begin, end;
    get_char_range(c, &begin, &end);
    return (u16)(glyph_size(begin, end) / (u32)column_bytes());
}

// Draws glyph c at (x, y); returns its full width.
u16 draw_glyph(unsigned int x, unsigned int y, u32 c) {
    if (!cur_str.font.fh) return 0;
    u16 full;
    u8 width = char_offset(c, &full);
    if (width == 0) {
        tfp_printf("Could not locate character U-%04x\n", (unsigned)c);
        return full;
    }
    // A glyph that starts past the screen shows nothing; skipping it also keeps
    // the 16-bit window coordinates of a very long line from wrapping round
    // onto the left of the screen.
    if (x >= LCD_WIDTH || y >= LCD_HEIGHT) return full;
    int h = cur_str.font.height;
    int b = column_bytes();
    LCD_DrawStart(x, y, x + width - 1, y + h - 1, DRAW_NWSE);
    const u8 *col = cur_str.font.font;
    for (int cx = 0; cx < width; cx++, col += b) {
        for (int row = 0; row < h; row++) {
            if (col[row / 8] & (1 << (row % 8))) LCD_DrawPixelXY(x + cx, y + row, cur_str.color);
        }
    }
    LCD_DrawStop();
    return full;
}

// Bytes that cannot start a UTF-8 sequence (and sequences cut short) are
// skipped one byte at a time, so the rest of the text still shows.
const char *next_code(const char *s, u32 *c) {
    const char *n = utf8_to_u32(s, c);
    if (n) return n;
    *c = 0xFFFFFFFFu;
    return s + 1;
}
}  // namespace

u8 FONT_GetFromString(const char *value) {
    if (!value) return 0;
    char name[FONT_NAME_LEN + 1];
    strlcpy(name, value, sizeof(name));
    for (int i = 0; i < FONT_SLOTS; i++) {
        if (FontNames[i][0] == 0) {
            strlcpy(FontNames[i], name, sizeof(FontNames[i]));
            return (u8)(i + 1);
        }
        if (strcasecmp(FontNames[i], name) == 0) return (u8)(i + 1);
    }
    tfp_printf("Unknown font: %s\n", value);
    return 0;
}

u8 LCD_SetFont(unsigned int idx) {
    u8 old = cur_str.font.idx;
    if (idx == old) return old;
    if (!open_font(idx)) open_font(old);
    return old;
}

u8 LCD_GetFont() {
    return cur_str.font.idx;
}

void LCD_SetFontColor(u16 color) {
    cur_str.color = color;
}

void LCD_SetXY(unsigned int x, unsigned int y) {
    cur_str.x_start = x;
    cur_str.x = x;
    cur_str.y = y;
}

void LCD_PrintCharXY(unsigned int x, unsigned int y, u32 c) {
    draw_glyph(x, y, c);
}

void LCD_PrintChar(u32 c) {
    if (c == '\n') {
        cur_str.x = cur_str.x_start;
        cur_str.y += cur_str.font.height + 2;
        return;
    }
    if (!cur_str.font.fh) return;
    cur_str.x += draw_glyph(cur_str.x, cur_str.y, c) + 1u;
}

void LCD_PrintString(const char *str) {
    u32 c;
    while (str && *str) {
        str = next_code(str, &c);
        if (c != 0xFFFFFFFFu) LCD_PrintChar(c);
    }
}

void LCD_PrintStringXY(unsigned int x, unsigned int y, const char *str) {
    LCD_SetXY(x, y);
    LCD_PrintString(str);
}

void LCD_GetCharDimensions(u32 c, u16 *width, u16 *height) {
    *height = cur_str.font.height;
    *width = get_width(c);
}

void LCD_GetStringDimensions(const u8 *ustr, u16 *width, u16 *height) {
    const char *str = reinterpret_cast<const char *>(ustr);
    int h = cur_str.font.height;
    u32 total_h = (u32)h, w = 0, line = 0;
    u32 c;
    while (str && *str) {
        str = next_code(str, &c);
        if (c == 0xFFFFFFFFu) continue;
        if (c == '\n') {
            total_h += (u32)h + 2;
            if (line > w) w = line;
            line = 0;
        } else if (cur_str.font.fh) {
            line += get_width(c) + 1u;
        }
    }
    if (line > w) w = line;
    *width = (u16)(w > 0xFFFF ? 0xFFFF : w);
    *height = (u16)(total_h > 0xFFFF ? 0xFFFF : total_h);
}

void FONT_Reset() {
    close_font();
    memset(FontNames, 0, sizeof(FontNames));
    memset(&cur_str, 0, sizeof(cur_str));
}
