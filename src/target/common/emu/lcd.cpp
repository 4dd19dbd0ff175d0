// The 480 x 272 screen as an RGB image: the firmware opens a write window and
// streams RGB565 pixels into it row by row.
#include <cstring>

#include "target.h"
#include "target/zadu12/backend.h"

struct Gui gui;

namespace {
int changed;
}

void LCD_Init() {
    memset(&gui, 0, sizeof(gui));
    changed = 0;
    emu_backend->open();
    gui.last_redraw = CLOCK_getms();
    gui.init = 1;
}

// Sets the window, whose end column is inclusive, and puts the cursor at its first pixel.
// DRAW_SWNE starts at the bottom row, and dir = -1 moves it up after each full row.
void LCD_DrawStart(unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1,
                   enum DrawDirection dir) {
    gui.xstart = (u16)x0;
    gui.xend = (u16)x1;
    gui.ystart = (u16)y0;
    gui.yend = (u16)y1;
    gui.x = (u16)x0;
    if (dir == DRAW_SWNE) {
        gui.y = (u16)y1;
        gui.dir = -1;
    } else {
        gui.y = (u16)y0;
        gui.dir = 1;
    }
    emu_backend->check();
}

void LCD_DrawPixel(unsigned int color) {
    // Pixels outside the screen are not stored, but the cursor still moves on, so the rest of the
    // stream keeps its place.
    if (gui.x < LCD_WIDTH && gui.y < LCD_HEIGHT) {
        u8 *p = gui.image + ((unsigned)gui.y * LCD_WIDTH + gui.x) * 3;
        // The low bits stay 0: white 0xFFFF becomes 248, 252, 248.
        p[0] = (u8)((color >> 8) & 0xF8);
        p[1] = (u8)((color >> 3) & 0xFC);
        p[2] = (u8)((color << 3) & 0xF8);
    }
    gui.x++;
    if (gui.x > gui.xend) {
        gui.x = gui.xstart;
        gui.y = (u16)(gui.y + gui.dir);
    }
}

void LCD_DrawPixels(const u16 *colors, unsigned n) {
    while (n) {
        // The part that stays in the current row of the window, written
        // straight into the image; the row step is LCD_DrawPixel's.
        unsigned run = gui.x <= gui.xend ? (unsigned)(gui.xend - gui.x) + 1 : 1;
        if (run > n) run = n;
        if (gui.y < LCD_HEIGHT && gui.x < LCD_WIDTH && run > 1) {
            unsigned on_screen = run - 1;  // the last one goes through LCD_DrawPixel
            if (on_screen > (unsigned)LCD_WIDTH - gui.x) on_screen = (unsigned)LCD_WIDTH - gui.x;
            u8 *p = gui.image + ((unsigned)gui.y * LCD_WIDTH + gui.x) * 3;
            for (unsigned i = 0; i < on_screen; i++, p += 3) {
                const unsigned color = colors[i];
                p[0] = (u8)((color >> 8) & 0xF8);
                p[1] = (u8)((color >> 3) & 0xFC);
                p[2] = (u8)((color << 3) & 0xF8);
            }
            gui.x = (u16)(gui.x + on_screen);
            colors += on_screen;
            n -= on_screen;
            run -= on_screen;
        }
        for (; run; run--, n--) LCD_DrawPixel(*colors++);
    }
}

void LCD_DrawPixelXY(unsigned int x, unsigned int y, unsigned int color) {
    gui.xstart = (u16)x;
    gui.x = (u16)x;
    gui.y = (u16)y;
    LCD_DrawPixel(color);
}

void LCD_DrawStop() {
    changed = 1;
}

void LCD_ForceUpdate() {
    // Only LCD_DrawStop sets changed, so pixels drawn without it wait for the next stop.
    if (!changed) return;
    changed = 0;
    emu_backend->redraw();
    emu_backend->check();
}
