// Bar graphs (channel and stick bars) and trim indicators.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {
// Draws a value as a filled bar or as a trim marker with seven ticks, inside a one-pixel outline.
// GUI_CreateBarGraph stores the range, direction and callback; GUI_DrawBarGraph asks the callback
// for the value, clamps it, picks the colour by its side of the middle and passes it to draw_bar
// or draw_trim. Those two divide by the range and rely on the caller having ruled out an empty
// one. Inner is the area left within the outline.
struct Inner {
    int x, y, w, h;
};

// Empty sizes must stop here: a width of -1 cast to u16 would become 65535.
void clear_area(const Inner &a, u8 transparent, u16 bg) {
    if (a.w <= 0 || a.h <= 0) return;
    if (transparent)
        GUI_DrawBackground((u16)a.x, (u16)a.y, (u16)a.w, (u16)a.h);
    else
        LCD_FillRect((u16)a.x, (u16)a.y, (u16)a.w, (u16)a.h, bg);
}

void fill(int x, int y, int w, int h, u16 color) {
    if (w > 0 && h > 0) LCD_FillRect((u16)x, (u16)y, (u16)w, (u16)h, color);
}

// Tick lengths in eighths of the bar's cross size, at 1/8 .. 7/8 along it.
constexpr int tick_len[7][2] = {{1, 2}, {3, 4}, {1, 2}, {1, 1}, {1, 2}, {3, 4}, {1, 2}};

void draw_bar(const guiBarGraph_t *g, const Inner &a, s32 value, u16 color) {
    const disp_bargraph &c = Display.bargraph;
    u8 transparent = Display.flags & BAR_TRANSPARENT;
    s32 range = g->max - g->min;
    if (g->direction == BAR_HORIZONTAL) {
        // The product is 64 bits wide so that it cannot overflow. For -100 to 100, a value of 50
        // and a width of 98 this gives 150 * 98 / 200 = 73 filled pixels, and the other 25 are
        // cleared.
        int len = (int)((s64)(value - g->min) * a.w / range);
        fill(a.x, a.y, len, a.h, color);
        clear_area({a.x + len, a.y, a.w - len, a.h}, transparent, c.bg_color);
    } else {
        int len = (int)((s64)(value - g->min) * a.h / range);
        fill(a.x, a.y + a.h - len, a.w, len, color);
        clear_area({a.x, a.y, a.w, a.h - len}, transparent, c.bg_color);
    }
}

void draw_trim(const guiBarGraph_t *g, const Inner &a, s32 value, u16 color) {
    const disp_bargraph &c = Display.trim;
    clear_area(a, Display.flags & TRIM_TRANSPARENT, c.bg_color);
    s32 range = g->max - g->min;
    if (g->direction == TRIM_VERTICAL) {
        // The marker is 7 pixels high, so p runs from 0 at the minimum to a.h - 7 at the maximum,
        // which puts its top edge at a.y.
        int p = (int)((s64)(a.h - 7) * (value - g->min) / range);
        fill(a.x + 1, a.y + a.h - p - 7, a.w - 2, 7, color);
        for (int k = 0; k < 7; k++) {
            int len = a.w * tick_len[k][0] / tick_len[k][1];
            if (len > 0)
                LCD_DrawFastHLine((u16)(a.x + (a.w - len) / 2), (u16)(a.y + a.h * (k + 1) / 8), (u16)len,
                                  c.outline_color);
        }
        return;
    }
    int p = (int)((s64)(a.w - 7) * (value - g->min) / range) + 3;
    // The other horizontal direction measures p from the right end, so larger values move the
    // marker left.
    int pos = g->direction == TRIM_HORIZONTAL ? a.x + p : a.x + a.w - p;
    fill(pos - 4, a.y + 1, 7, a.h - 2, color);
    for (int k = 0; k < 7; k++) {
        int len = a.h * tick_len[k][0] / tick_len[k][1];
        if (len > 0)
            LCD_DrawFastVLine((int16_t)(a.x + a.w * (k + 1) / 8), (int16_t)(a.y + (a.h - len) / 2),
                              (int16_t)len, c.outline_color);
    }
}
}  // namespace

guiObject_t *GUI_CreateBarGraph(guiBarGraph_t *graph, u16 x, u16 y, u16 width, u16 height, s16 min, s16 max,
                                u8 direction, bar_cb Callback, void *cb_data) {
    GUI_ClearRecord(&graph->header, sizeof(*graph));
    guiObject_t *obj = &graph->header;
    obj->box = {x, y, width, height};
    obj->Type = BarGraph;
    graph->min = min;
    graph->max = max;
    graph->direction = direction;
    graph->CallBack = Callback;
    graph->cb_data = cb_data;
    connect_object(obj);
    return obj;
}

void GUI_DrawBarGraph(guiObject_t *obj) {
    guiBarGraph_t *g = (guiBarGraph_t *)obj;
    const guiBox &box = obj->box;
    // Relies on the trim directions being numbered after the bar directions.
    u8 is_trim = g->direction >= TRIM_HORIZONTAL;
    const disp_bargraph &c = is_trim ? Display.trim : Display.bargraph;
    LCD_DrawRect(box.x, box.y, box.width, box.height, c.outline_color);
    Inner a = {box.x + 1, box.y + 1, box.width - 2, box.height - 2};
    if (a.w <= 0 || a.h <= 0) return;
    if (g->max <= g->min) {
        // No usable range: show an empty bar rather than divide by zero.
        clear_area(a, Display.flags & (is_trim ? TRIM_TRANSPARENT : BAR_TRANSPARENT), c.bg_color);
        return;
    }
    // Without a callback the value is 0, which the clamp then moves into the range: for 10 to 20
    // it becomes 10.
    s32 value = g->CallBack ? g->CallBack(g->cb_data) : 0;
    if (value > g->max) value = g->max;
    if (value < g->min) value = g->min;
    s32 mid = (g->max + g->min) / 2;
    u16 color = value > mid ? c.fg_color_pos : value < mid ? c.fg_color_neg : c.fg_color_zero;
    if (is_trim)
        draw_trim(g, a, value, color);
    else
        draw_bar(g, a, value, color);
}
