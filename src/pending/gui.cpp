// Neutral stand-ins for operations of other areas that the toolkit calls;
// the real definitions replace them at link time. The straight-line
// primitives draw, so widget geometry can be seen on the screen image.
#include "gui/gui.h"

namespace {
// Draws filled boxes, outlines and lines from two pixel calls, and gives fixed answers for fonts
// and images. Horizontal and vertical lines and filled rectangles go through span, which opens a
// window with both corners included and writes one pixel for each position in it. Slanted lines
// set their pixels one by one.
void span(unsigned x0, unsigned y0, unsigned x1, unsigned y1, unsigned color) {
    LCD_DrawStart(x0, y0, x1, y1, DRAW_NWSE);
    for (unsigned n = (x1 - x0 + 1) * (y1 - y0 + 1); n; n--) LCD_DrawPixel(color);
    LCD_DrawStop();
}
}  // namespace

// The far corner is x + w - 1, so a zero size would put it before the near one; such calls draw
// nothing.
[[gnu::weak]] void LCD_FillRect(u16 x, u16 y, u16 w, u16 h, u16 color) {
    if (w && h) span(x, y, x + w - 1u, y + h - 1u, color);
}
[[gnu::weak]] void LCD_DrawFastHLine(u16 x, u16 y, u16 w, u16 color) {
    if (w) span(x, y, x + w - 1u, y, color);
}
[[gnu::weak]] void LCD_DrawFastVLine(int16_t x, int16_t y, int16_t h, uint16_t color) {
    if (h > 0) span((u16)x, (u16)y, (u16)x, (u16)(y + h - 1), color);
}
// The four corner pixels are written twice, by a horizontal and a vertical line.
[[gnu::weak]] void LCD_DrawRect(u16 x, u16 y, u16 w, u16 h, u16 color) {
    if (!w || !h) return;
    LCD_DrawFastHLine(x, y, w, color);
    LCD_DrawFastHLine(x, (u16)(y + h - 1), w, color);
    LCD_DrawFastVLine((int16_t)x, (int16_t)y, (int16_t)h, color);
    LCD_DrawFastVLine((int16_t)(x + w - 1), (int16_t)y, (int16_t)h, color);
}
[[gnu::weak]] void LCD_DrawLine(u16 x0, u16 y0, u16 x1, u16 y1, u16 color) {
    int ax = x0, ay = y0, bx = x1, by = y1;
    int steep = (by > ay ? by - ay : ay - by) > (bx > ax ? bx - ax : ax - bx);
    // Steep lines swap x and y, so the loop can step along the longer axis and leave no gaps; the
    // swap is undone when plotting.
    if (steep) {
        int t = ax;
        ax = ay, ay = t, t = bx, bx = by, by = t;
    }
    if (ax > bx) {
        int t = ax;
        ax = bx, bx = t, t = ay, ay = by, by = t;
    }
    // The error term starts at half of dx and moves y when it drops below zero. From (0,0) to
    // (4,2), dx is 4, dy is 2 and err starts at 2, which plots (0,0), (1,0), (2,1), (3,1), (4,2).
    int dx = bx - ax, dy = by > ay ? by - ay : ay - by, err = dx / 2, ystep = ay < by ? 1 : -1;
    for (int x = ax, y = ay; x <= bx; x++) {
        if (steep)
            LCD_DrawPixelXY((unsigned)y, (unsigned)x, color);
        else
            LCD_DrawPixelXY((unsigned)x, (unsigned)y, color);
        err -= dy;
        if (err < 0) y += ystep, err += dx;
    }
}
// The radius is ignored, so corners come out square.
[[gnu::weak]] void LCD_DrawRoundRect(u16 x, u16 y, u16 w, u16 h, u16, u16 color) {
    LCD_DrawRect(x, y, w, h, color);
}
[[gnu::weak]] void LCD_FillRoundRect(u16 x, u16 y, u16 w, u16 h, u16, u16 color) {
    LCD_FillRect(x, y, w, h, color);
}
[[gnu::weak]] u8 LCD_ImageIsTransparent(const char *) {
    return 0;
}
[[gnu::weak]] u8 LCD_ImageDimensions(const char *, u16 *, u16 *) {
    return 0;
}
[[gnu::weak]] void LCD_DrawWindowedImageFromFile(u16, u16, const char *, s16, s16, u16, u16) {}
[[gnu::weak]] u8 LCD_SetFont(unsigned int) {
    return 0;
}
[[gnu::weak]] u8 LCD_GetFont() {
    return 0;
}
[[gnu::weak]] void LCD_SetFontColor(u16) {}
[[gnu::weak]] void LCD_PrintStringXY(unsigned int, unsigned int, const char *) {}
[[gnu::weak]] void LCD_GetCharDimensions(u32, u16 *width, u16 *height) {
    *width = *height = 0;
}
[[gnu::weak]] void LCD_GetStringDimensions(const u8 *, u16 *width, u16 *height) {
    *width = *height = 0;
}
