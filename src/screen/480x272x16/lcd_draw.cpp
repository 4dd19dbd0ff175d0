// Lines, rectangles, circles and triangles. Runs and fills open one window and
// let the cursor advance, so a fill costs one window set-up plus a write per pixel.
#include "screen/480x272x16/lcd.h"

namespace {
// State of the midpoint circle walk.
struct circle {
    // Sign of the midpoint test: at zero or above, the point between the two candidate pixels lies
    // on or outside the circle and y must drop.
    int f;
    // Kept at 2 * x + 1, the amount f grows when x advances.
    int ddF_x;
    // Kept at -2 * y, the amount f changes when y drops.
    int ddF_y;
    int x;
    int y;
};

void _initCircle(struct circle *c, int r) {
    c->f = 1 - r;
    c->ddF_x = 1;
    c->ddF_y = -2 * r;
    c->x = 0;
    c->y = r;
}

// Advances one column through an eighth of the circle; callers loop while x < y and mirror the
// point for the rest. Each ddF term is updated before it is added to f, because f needs the
// increment for the new x or y. With r = 3 the walk gives (1,3) and then (2,2), where it ends.
void _calcCircleHelper(struct circle *c) {
    if (c->f >= 0) {
        c->y--;
        c->ddF_y += 2;
        c->f += c->ddF_y;
    }
    c->x++;
    c->ddF_x += 2;
    c->f += c->ddF_x;
}

// Pixel at signed coordinates; anything left of or above the screen is dropped
// here rather than wrapped into range by the unsigned window interface.
void plot(int x, int y, u16 color) {
    // The right and bottom limits are tested too, so shape code can pass mirrored points without
    // clipping them itself.
    if (x < 0 || y < 0 || x >= LCD_WIDTH || y >= LCD_HEIGHT) return;
    LCD_DrawPixelXY((unsigned)x, (unsigned)y, color);
}

// Filled box, cut to the screen first: the window interface takes unsigned
// coordinates, and a box hanging off the left or top edge must not wrap round.
void fill_run(int x, int y, int w, int h, u16 color) {
    if (x < 0) {
        // w is negative-adjusted before x is reset: x = -3 with w = 10 leaves 7 columns starting
        // at 0.
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > LCD_WIDTH) w = LCD_WIDTH - x;
    if (y + h > LCD_HEIGHT) h = LCD_HEIGHT - y;
    // A box wholly off the screen ends up with a zero or negative size here. It must leave before
    // the window is opened, since the inclusive end x + w - 1 would fall before x.
    if (w <= 0 || h <= 0) return;
    LCD_DrawStart((unsigned)x, (unsigned)y, (unsigned)(x + w - 1), (unsigned)(y + h - 1), DRAW_NWSE);
    for (long i = (long)w * h; i > 0; i--) LCD_DrawPixel(color);
    LCD_DrawStop();
}

// Draws the quarter arcs picked by the bits of cornername: 1 upper left, 2 upper right, 4 lower
// right, 8 lower left. The walk steps before it plots, so the points straight above, below and
// beside the centre are left to the caller's straight edges.
void drawCircleHelper(int x0, int y0, int r, u8 cornername, u16 color) {
    struct circle c;
    _initCircle(&c, r);
    LCD_DrawStart(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1, DRAW_NWSE);
    while (c.x < c.y) {
        _calcCircleHelper(&c);
        if (cornername & 0x1) {
            plot(x0 - c.y, y0 - c.x, color);
            plot(x0 - c.x, y0 - c.y, color);
        }
        if (cornername & 0x2) {
            plot(x0 + c.x, y0 - c.y, color);
            plot(x0 + c.y, y0 - c.x, color);
        }
        if (cornername & 0x4) {
            plot(x0 + c.x, y0 + c.y, color);
            plot(x0 + c.y, y0 + c.x, color);
        }
        if (cornername & 0x8) {
            plot(x0 - c.y, y0 + c.x, color);
            plot(x0 - c.x, y0 + c.y, color);
        }
    }
    LCD_DrawStop();
}

void vrun(int x, int y, int h, u16 color) {
    fill_run(x, y, 1, h, color);
}

// Fills the right half (bit 1) and left half (bit 2) with vertical runs, leaving out the centre
// column, which the caller draws. delta lengthens each run downwards, so one call can cover an
// upper and a lower corner with the straight side between them.
void fillCircleHelper(int x0, int y0, int r, u8 cornername, int delta, u16 color) {
    struct circle c;
    _initCircle(&c, r);
    while (c.x < c.y) {
        _calcCircleHelper(&c);
        if (cornername & 0x1) {
            vrun(x0 + c.x, y0 - c.y, 2 * c.y + 1 + delta, color);
            vrun(x0 + c.y, y0 - c.x, 2 * c.x + 1 + delta, color);
        }
        if (cornername & 0x2) {
            vrun(x0 - c.x, y0 - c.y, 2 * c.y + 1 + delta, color);
            vrun(x0 - c.y, y0 - c.x, 2 * c.x + 1 + delta, color);
        }
    }
}

void hrun(int xa, int xb, int y, u16 color) {
    if (xa > xb) {
        int t = xa;
        xa = xb;
        xb = t;
    }
    fill_run(xa, y, xb - xa + 1, 1, color);
}

// A corner radius larger than half the box would make the straight parts
// negative; the box then becomes as round as it can be.
int clamp_radius(int w, int h, int r) {
    // The division rounds down: a 10 x 7 box allows a radius of at most 3.
    int m = (w < h ? w : h) / 2;
    return r > m ? m : r;
}

void swap_int(int &a, int &b) {
    int t = a;
    a = b;
    b = t;
}
}  // namespace

void LCD_DrawFastVLine(int16_t x, int16_t y, int16_t h, uint16_t color) {
    fill_run(x, y, 1, h, color);
}

void LCD_DrawFastHLine(u16 x, u16 y, u16 w, u16 color) {
    fill_run(x, y, w, 1, color);
}

// Draws the odd-numbered stretches, so the line begins with a gap: w = 12 and space = 4 colour
// only pixels 4 to 7. Each pixel is placed by its coordinates because the cursor does not move
// over gaps.
void LCD_DrawDashedHLine(int16_t x, int16_t y, int16_t w, int16_t space, uint16_t color) {
    if (w <= 0) return;
    LCD_DrawStart((unsigned)x, (unsigned)y, (unsigned)(x + w - 1), (unsigned)y, DRAW_NWSE);
    for (int i = 0; i < w; i++) {
        // A spacing of 0 (or less) cannot divide the line; it is drawn solid.
        if (space <= 0 || (i / space) & 1) plot(x + i, y, color);
    }
    LCD_DrawStop();
}

void LCD_DrawDashedVLine(int16_t x, int16_t y, int16_t h, int16_t space, uint16_t color) {
    if (h <= 0) return;
    LCD_DrawStart((unsigned)x, (unsigned)y, (unsigned)x, (unsigned)(y + h - 1), DRAW_NWSE);
    for (int i = 0; i < h; i++) {
        if (space <= 0 || (i / space) & 1) plot(x, y + i, color);
    }
    LCD_DrawStop();
}

void LCD_DrawLine(u16 ux0, u16 uy0, u16 ux1, u16 uy1, u16 color) {
    int x0 = ux0, y0 = uy0, x1 = ux1, y1 = uy1;
    // A line taller than it is wide has its axes swapped, so the loop below always follows the
    // longer axis and leaves no gaps.
    int steep = (y1 > y0 ? y1 - y0 : y0 - y1) > (x1 > x0 ? x1 - x0 : x0 - x1);
    if (steep) {
        swap_int(x0, y0);
        swap_int(x1, y1);
    }
    if (x0 > x1) {
        swap_int(x0, x1);
        swap_int(y0, y1);
    }
    int dx = x1 - x0;
    int dy = y1 > y0 ? y1 - y0 : y0 - y1;
    // Starting at half of dx centres the steps. From (0,0) to (4,2), err starts at 2 and y rises
    // after x = 1 and x = 3, giving rows 0, 0, 1, 1, 2.
    int err = dx / 2;
    int ystep = y0 < y1 ? 1 : -1;
    LCD_DrawStart(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1, DRAW_NWSE);
    for (; x0 <= x1; x0++) {
        if (steep)
            plot(y0, x0, color);
        else
            plot(x0, y0, color);
        err -= dy;
        if (err < 0) {
            y0 += ystep;
            err += dx;
        }
    }
    LCD_DrawStop();
}

void LCD_DrawRect(u16 x, u16 y, u16 w, u16 h, u16 color) {
    // With a zero size the far edge, at x + w - 1 or y + h - 1, would land before the near one.
    if (w == 0 || h == 0) return;
    LCD_DrawFastHLine(x, y, w, color);
    LCD_DrawFastHLine(x, (u16)(y + h - 1), w, color);
    LCD_DrawFastVLine((int16_t)x, (int16_t)y, (int16_t)h, color);
    LCD_DrawFastVLine((int16_t)(x + w - 1), (int16_t)y, (int16_t)h, color);
}

void LCD_FillRect(u16 x, u16 y, u16 w, u16 h, u16 color) {
    fill_run(x, y, w, h, color);
}

void LCD_DrawRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r0, u16 color) {
    if (w == 0 || h == 0) return;
    int r = clamp_radius(w, h, r0);
    // The straight edges cover what lies between the corner centres; the arcs begin one pixel
    // beyond their ends. With r = 0 the arcs draw nothing and the edges form the full rectangle.
    fill_run(x + r, y, w - 2 * r, 1, color);
    fill_run(x + r, y + h - 1, w - 2 * r, 1, color);
    fill_run(x, y + r, 1, h - 2 * r, color);
    fill_run(x + w - 1, y + r, 1, h - 2 * r, color);
    drawCircleHelper(x + r, y + r, r, 1, color);
    drawCircleHelper(x + w - r - 1, y + r, r, 2, color);
    drawCircleHelper(x + w - r - 1, y + h - r - 1, r, 4, color);
    drawCircleHelper(x + r, y + h - r - 1, r, 8, color);
}

void LCD_FillRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r0, u16 color) {
    if (w == 0 || h == 0) return;
    int r = clamp_radius(w, h, r0);
    fill_run(x + r, y, w - 2 * r, h, color);
    // The run length 2 * c.y + 1 + delta comes to h - 2 * (r - c.y). For h = 20 and r = 5, delta
    // is 9 and a column with c.y = 5 gets all 20 rows.
    fillCircleHelper(x + w - r - 1, y + r, r, 1, h - 2 * r - 1, color);
    fillCircleHelper(x + r, y + r, r, 2, h - 2 * r - 1, color);
}

void LCD_DrawCircle(u16 ux0, u16 uy0, u16 r, u16 color) {
    int x0 = ux0, y0 = uy0;
    struct circle c;
    _initCircle(&c, r);
    LCD_DrawStart(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1, DRAW_NWSE);
    // The loop never yields x = 0, so the four points on the axes are drawn first.
    plot(x0, y0 + r, color);
    plot(x0, y0 - r, color);
    plot(x0 + r, y0, color);
    plot(x0 - r, y0, color);
    while (c.x < c.y) {
        _calcCircleHelper(&c);
        plot(x0 + c.x, y0 + c.y, color);
        plot(x0 - c.x, y0 + c.y, color);
        plot(x0 + c.x, y0 - c.y, color);
        plot(x0 - c.x, y0 - c.y, color);
        plot(x0 + c.y, y0 + c.x, color);
        plot(x0 - c.y, y0 + c.x, color);
        plot(x0 + c.y, y0 - c.x, color);
        plot(x0 - c.y, y0 - c.x, color);
    }
    LCD_DrawStop();
}

void LCD_FillCircle(u16 x0, u16 y0, u16 r, u16 color) {
    vrun(x0, y0 - r, 2 * r + 1, color);
    fillCircleHelper(x0, y0, r, 3, 0, color);
}

void LCD_DrawTriangle(u16 x0, u16 y0, u16 x1, u16 y1, u16 x2, u16 y2, u16 color) {
    LCD_DrawLine(x0, y0, x1, y1, color);
    LCD_DrawLine(x1, y1, x2, y2, color);
    LCD_DrawLine(x2, y2, x0, y0, color);
}

void LCD_FillTriangle(u16 ux0, u16 uy0, u16 ux1, u16 uy1, u16 ux2, u16 uy2, u16 color) {
    int x0 = ux0, y0 = uy0, x1 = ux1, y1 = uy1, x2 = ux2, y2 = uy2;
    // Three compare-and-swap steps sort the corners by y, moving each x along with its y; the edge
    // arithmetic below relies on y0 <= y1 <= y2.
    if (y0 > y1) {
        swap_int(y0, y1);
        swap_int(x0, x1);
    }
    if (y1 > y2) {
        swap_int(y2, y1);
        swap_int(x2, x1);
    }
    if (y0 > y1) {
        swap_int(y0, y1);
        swap_int(x0, x1);
    }
    // All corners on one row: a single run from the smallest to the largest x, which also keeps
    // dy02 from being a zero divisor below.
    if (y0 == y2) {
        int a = x0, b = x0;
        if (x1 < a) a = x1;
        if (x1 > b) b = x1;
        if (x2 < a) a = x2;
        if (x2 > b) b = x2;
        hrun(a, b, y0, color);
        return;
    }
    int dx01 = x1 - x0, dy01 = y1 - y0, dx02 = x2 - x0, dy02 = y2 - y0, dx12 = x2 - x1, dy12 = y2 - y1;
    long sa = 0, sb = 0;
    // Row y1 goes to the upper loop only when the bottom edge is flat. The lower loop then has no
    // rows and never divides by dy12 = 0; with a flat top the upper loop is the empty one, so dy01
    // = 0 is never used.
    int last = (y1 == y2) ? y1 : y1 - 1;
    int y;
    for (y = y0; y <= last; y++) {
        // Dividing the running sum afresh on each row keeps rounding errors from adding up. For
        // corners (0,0), (10,5) and (0,10), row 3 has sa = 30, so a = 6 and b = 0; hrun accepts
        // the ends in either order.
        int a = x0 + (int)(sa / dy01);
        int b = x0 + (int)(sb / dy02);
        sa += dx01;
        sb += dx02;
        hrun(a, b, y, color);
    }
    // Restarts the short side from the middle corner, while sb carries on along the long side from
    // the top corner.
    sa = (long)dx12 * (y - y1);
    sb = (long)dx02 * (y - y0);
    for (; y <= y2; y++) {
        int a = x1 + (int)(sa / dy12);
        int b = x0 + (int)(sb / dy02);
        sa += dx12;
        sb += dx02;
        hrun(a, b, y, color);
    }
}

void LCD_Clear(unsigned int color) {
    fill_run(0, 0, LCD_WIDTH, LCD_HEIGHT, (u16)color);
}

// Writes at the cursor of a window the caller has already opened. The top bit of a byte selects
// color or black and the low seven bits give the run length: 0x85 is five coloured pixels, 0x05
// five black ones. len counts bytes, not pixels.
void LCD_DrawRLE(const u8 *data, int len, u32 color) {
    for (int i = 0; i < len; i++) {
        u16 c = (data[i] & 0x80) ? (u16)color : 0;
        for (int n = data[i] & 0x7F; n > 0; n--) LCD_DrawPixel(c);
    }
}

void LCD_DrawUSBLogo(int lcd_width, int lcd_height) {
    // The data starts with three big-endian 16-bit values: width, height and the number of run
    // bytes that follow. The runs carry no row breaks, so the window must be exactly width pixels
    // wide for rows to line up.
    int width = (usb_logo[0] << 8) | usb_logo[1];
    int height = (usb_logo[2] << 8) | usb_logo[3];
    int runs = (usb_logo[4] << 8) | usb_logo[5];
    int x = (lcd_width - width) / 2;
    int y = (lcd_height - height) / 2;
    LCD_DrawStart((unsigned)x, (unsigned)y, (unsigned)(x + width - 1), (unsigned)(y + height - 1), DRAW_NWSE);
    LCD_DrawRLE(usb_logo + 6, runs, 0xFFFF);
    LCD_DrawStop();
}
