// 16-bit BMP pictures from the data directory, drawn row by row straight from
// the file: one 480-pixel row buffer on the stack, the file unbuffered, unwanted
// bytes skipped with seeks. Three pixel forms: plain (compression 0), RGB565 bit
// fields, and 1-5-5-5 bit fields whose top bit marks an opaque pixel.
#include <cstring>

#include "screen/480x272x16/lcd.h"

namespace {
enum { BMP_HEADER = 70, ROW_PIXELS = 480 };

enum PixelForm { FORM_NONE, FORM_565, FORM_1555 };

u32 le16(const u8 *p) {
    return (u32)p[0] | ((u32)p[1] << 8);
}
u32 le32(const u8 *p) {
    return le16(p) | (le16(p + 2) << 16);
}

bool is_bmp(const u8 *h) {
    return h[0] == 'B' && h[1] == 'M';
}

bool masks_1555(const u8 *h) {
    return (le32(h + 54) & 0xFFFF) == 0x7C00 && (le32(h + 58) & 0xFFFF) == 0x03E0 &&
           (le32(h + 62) & 0xFFFF) == 0x001F && (le32(h + 66) & 0xFFFF) == 0x8000;
}

bool masks_565(const u8 *h) {
    return (le32(h + 54) & 0xFFFF) == 0xF800 && (le32(h + 58) & 0xFFFF) == 0x07E0 &&
           (le32(h + 62) & 0xFFFF) == 0x001F;
}

// Reads the 70-byte header; 0 on a short read.
bool read_header(FILE *fh, u8 *h) {
    return fread(h, 1, BMP_HEADER, fh) == BMP_HEADER;
}

FILE *open_unbuffered(const char *file) {
    FILE *fh = file ? FS_OpenRead(file, "rb") : nullptr;
    if (fh) setvbuf(fh, nullptr, _IONBF, 0);
    return fh;
}

// Which of the three forms the header describes, printing why when it is none.
PixelForm pixel_form(const u8 *h) {
    u32 compression = le32(h + 30);
    s32 height = (s32)le32(h + 22);
    // Top-down pictures (negative height) and sizes no 16-bit coordinate can
    // address are refused like any other unsupported layout.
    if (le16(h + 26) != 1 || le16(h + 28) != 16 || (compression != 0 && compression != 3) || height < 0 ||
        le32(h + 18) > 0xFFFF || le32(h + 22) > 0xFFFF) {
        tfp_printf("DEBUG: LCD_DrawWindowedImageFromFile: BMP Format not correct\n");
        return FORM_NONE;
    }
    if (compression == 0) return FORM_565;
    if (masks_565(h)) return FORM_565;
    if (masks_1555(h)) return FORM_1555;
    tfp_printf("DEBUG: LCD_DrawWindowedImageFromFile: BMP Format not correct second check\n");
    return FORM_NONE;
}

inline u16 rgb1555_to_565(u16 p) {
    return (u16)(((p & 0x7FE0) << 1) | (p & 0x001F));
}

// Holes leave the screen as it was; the pixel after a hole is placed by its
// coordinates because the cursor did not move over the hole.
void draw_row_1555(const u8 *row, int w, int x, int y, bool *prev_row_holes) {
    bool last_transparent = *prev_row_holes;
    bool holes = false;
    for (int i = 0; i < w; i++) {
        u16 p = (u16)le16(row + 2 * i);
        if (!(p & 0x8000)) {
            last_transparent = true;
            holes = true;
            continue;
        }
        if (last_transparent)
            LCD_DrawPixelXY((unsigned)(x + i), (unsigned)y, rgb1555_to_565(p));
        else
            LCD_DrawPixel(rgb1555_to_565(p));
        last_transparent = false;
    }
    *prev_row_holes = holes;
}

void draw_rows(FILE *fh, PixelForm form, int x, int y, int w, int h, long skip) {
    u8 row[ROW_PIXELS * 2];
    bool prev_row_holes = false;
    LCD_DrawStart((unsigned)x, (unsigned)y, (unsigned)(x + w - 1), (unsigned)(y + h - 1), DRAW_SWNE);
    for (int j = 0; j < h; j++) {
        if (fread(row, 2, (size_t)w, fh) != (size_t)w) break;
        if (form == FORM_1555) {
            draw_row_1555(row, w, x, y + h - 1 - j, &prev_row_holes);
        } else {
            for (int i = 0; i < w; i++) LCD_DrawPixel(le16(row + 2 * i));
        }
        if (skip && fseek(fh, skip, SEEK_CUR) != 0) break;
    }
    LCD_DrawStop();
}
}  // namespace

void LCD_DrawWindowedImageFromFile(u16 x, u16 y, const char *file, s16 w0, s16 h0, u16 x_off, u16 y_off) {
    if (w0 == 0 || h0 == 0) return;
    FILE *fh = open_unbuffered(file);
    if (!fh) {
        tfp_printf("DEBUG: LCD_DrawWindowedImageFromFile: Image not found: %s\n", file ? file : "");
        if (w0 > 0 && h0 > 0) LCD_FillRect(x, y, (u16)w0, (u16)h0, 0);
        return;
    }
    u8 hdr[BMP_HEADER];
    if (!read_header(fh, hdr) || !is_bmp(hdr)) {
        tfp_printf("DEBUG: LCD_DrawWindowedImageFromFile: Buffer read issue?\n");
        fclose(fh);
        return;
    }
    PixelForm form = pixel_form(hdr);
    if (form == FORM_NONE) {
        fclose(fh);
        return;
    }
    long width = (long)le32(hdr + 18);
    long height = (long)le32(hdr + 22);
    long w = w0 < 0 ? width : w0;
    long h = h0 < 0 ? height : h0;
    if (w + x_off > width || h + y_off > height) {
        tfp_printf("DEBUG: LCD_DrawWindowedImageFromFile (%s): Dimensions asked for are out of bounds\n",
                   file);
        tfp_printf("size: (%d x %d) bounds(%d x %d)\n", (u16)width, (u16)height, (u16)(w + x_off),
                   (u16)(h + y_off));
        fclose(fh);
        return;
    }
    if (w == 0 || h == 0) {
        fclose(fh);
        return;
    }
    // Columns past the row buffer lie beyond the screen's right edge anyway.
    if (w > ROW_PIXELS) w = ROW_PIXELS;
    long stride = (width * 2 + 3) / 4 * 4;
    long k = height - y_off - h;
    long start = (long)le32(hdr + 10) + k * stride + 2L * x_off;
    if (fseek(fh, start, SEEK_SET) == 0) draw_rows(fh, form, x, y, (int)w, (int)h, stride - 2 * w);
    fclose(fh);
}

void LCD_DrawImageFromFile(u16 x, u16 y, const char *file) {
    LCD_DrawWindowedImageFromFile(x, y, file, -1, -1, 0, 0);
}

u8 LCD_ImageIsTransparent(const char *file) {
    FILE *fh = open_unbuffered(file);
    if (!fh) return 0;
    u8 hdr[BMP_HEADER];
    u8 result = 0;
    if (!read_header(fh, hdr) || !is_bmp(hdr))
        tfp_printf("DEBUG: LCD_ImageIsTransparent: Buffer read issue?\n");
    else
        result = le32(hdr + 30) == 3 && masks_1555(hdr);
    fclose(fh);
    return result;
}

u8 LCD_ImageDimensions(const char *file, u16 *w, u16 *h) {
    FILE *fh = open_unbuffered(file);
    if (!fh) return 0;
    u8 hdr[26];
    u8 result = 0;
    if (fread(hdr, 1, sizeof(hdr), fh) != sizeof(hdr) || !is_bmp(hdr)) {
        tfp_printf("DEBUG: LCD_ImageDimensions: Buffer read issue?\n");
    } else {
        *w = (u16)le32(hdr + 18);
        *h = (u16)le32(hdr + 22);
        result = 1;
    }
    fclose(fh);
    return result;
}
