// The XY graph: a curve from a function over a grid and axes, with marked
// points; touches inside are turned into values for curve editing.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {
// Markers may reach this far over the outline, so that the points at the
// ends of the range show whole instead of cut in half by the border.
constexpr int MARKER_OVERHANG = 2;

void fill_clipped(const guiBox &b, int x0, int y0, int x1, int y1, u16 color) {
    const int left = b.x - MARKER_OVERHANG, top = b.y - MARKER_OVERHANG;
    const int right = b.x + b.width - 1 + MARKER_OVERHANG, bottom = b.y + b.height - 1 + MARKER_OVERHANG;
    if (x0 < left) x0 = left;
    if (y0 < top) y0 = top;
    if (x1 > right) x1 = right;
    if (y1 > bottom) y1 = bottom;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > LCD_WIDTH - 1) x1 = LCD_WIDTH - 1;
    if (y1 > LCD_HEIGHT - 1) y1 = LCD_HEIGHT - 1;
    if (x1 >= x0 && y1 >= y0) LCD_FillRect((u16)x0, (u16)y0, (u16)(x1 - x0 + 1), (u16)(y1 - y0 + 1), color);
}

// Drawn after the outline. A point is a 5 x 5 square; the marked one is a
// ring in the curve's colour around a square of the point colour.
void draw_points(const guiXYGraph_t *g) {
    if (!g->point_cb) return;
    const guiBox &b = g->header.box;
    const int w = b.width, h = b.height;
    const int xr = g->max_x - g->min_x + 1, yr = g->max_y - g->min_y + 1;
    s16 px, py;
    for (unsigned pos = 0; pos < 256 && g->point_cb(&px, &py, (u8)pos, g->cb_data); pos++) {
        int cx = b.x + (px - g->min_x) * w / xr;
        int cy = b.y + h - (py - g->min_y) * h / yr;
        if ((int)pos == g->marked) {
            fill_clipped(b, cx - 4, cy - 4, cx + 4, cy + 4, Display.xygraph.fg_color);
            fill_clipped(b, cx - 3, cy - 3, cx + 3, cy + 3, Display.xygraph.bg_color);
        }
        fill_clipped(b, cx - 2, cy - 2, cx + 2, cy + 2, Display.xygraph.point_color);
    }
}
}  // namespace

void GUI_XYGraphMarkPoint(guiXYGraph_t *graph, int pos) {
    if (graph->marked == pos) return;
    graph->marked = (s16)pos;
    OBJ_SET_DIRTY(&graph->header, 1);
}

guiObject_t *GUI_CreateXYGraph(guiXYGraph_t *graph, u16 x, u16 y, u16 width, u16 height, s16 min_x, s16 min_y,
                               s16 max_x, s16 max_y, u16 gridx, u16 gridy, xy_cb Callback,
                               xy_point_cb point_cb, xy_touch_cb touch_cb, void *cb_data) {
    GUI_ClearRecord(&graph->header, sizeof(*graph));
    guiObject_t *obj = &graph->header;
    obj->box = {x, y, width, height};
    obj->Type = XYGraph;
    graph->min_x = min_x;
    graph->min_y = min_y;
    graph->max_x = max_x;
    graph->max_y = max_y;
    graph->grid_x = gridx;
    graph->grid_y = gridy;
    graph->CallBack = Callback;
    graph->point_cb = point_cb;
    graph->touch_cb = touch_cb;
    graph->cb_data = cb_data;
    graph->marked = -1;
    connect_object(obj);
    return obj;
}

void GUI_DrawXYGraph(guiObject_t *obj) {
    guiXYGraph_t *g = (guiXYGraph_t *)obj;
    const guiBox &b = obj->box;
    const int w = b.width, h = b.height;
    const disp_xygraph &c = Display.xygraph;
    if (w == 0 || h == 0) return;
    const int xr = g->max_x - g->min_x + 1, yr = g->max_y - g->min_y + 1;
    if (xr <= 0 || yr <= 0) return;  // no usable range
    if (g->point_cb) {
        // The strip the markers may reach over: what they left there last time goes.
        const int m = MARKER_OVERHANG;
        const int x0 = b.x >= m ? b.x - m : 0, y0 = b.y >= m ? b.y - m : 0;
        const int ow = b.x + w + m - x0, oh = b.y + h + m - y0;
        GUI_DrawBackground((u16)x0, (u16)y0, (u16)ow, (u16)(b.y - y0));
        GUI_DrawBackground((u16)x0, (u16)(b.y + h), (u16)ow, (u16)m);
        GUI_DrawBackground((u16)x0, (u16)y0, (u16)(b.x - x0), (u16)oh);
        GUI_DrawBackground((u16)(b.x + w), (u16)y0, (u16)m, (u16)oh);
    }
    LCD_FillRect(b.x, b.y, b.width, b.height, c.bg_color);
    if (g->grid_x) {
        for (int x = g->min_x + g->grid_x; x < g->max_x; x += g->grid_x) {
            if (x == 0) continue;
            LCD_DrawFastVLine((int16_t)(b.x + (x - g->min_x) * w / xr), (int16_t)b.y, (int16_t)h,
                              c.grid_color);
        }
    }
    if (g->grid_y) {
        for (int y = g->min_y + g->grid_y; y < g->max_y; y += g->grid_y) {
            if (y == 0) continue;
            LCD_DrawFastHLine(b.x, (u16)(b.y + h - (y - g->min_y) * h / yr), b.width, c.grid_color);
        }
    }
    if (g->min_x < 0 && g->max_x > 0)
        LCD_DrawFastVLine((int16_t)(b.x + w * (-g->min_x) / (g->max_x - g->min_x)), (int16_t)b.y, (int16_t)h,
                          c.axis_color);
    if (g->min_y < 0 && g->max_y > 0)
        LCD_DrawFastHLine(b.x, (u16)(b.y + h - h * (-g->min_y) / (g->max_y - g->min_y)), b.width,
                          c.axis_color);
    if (g->CallBack) {
        int last_x = b.x, last_y = b.y + h - 1;
        for (int i = 0; i < w; i++) {
            s32 xval = g->min_x + xr * i / w;
            s32 yval = g->CallBack(xval, g->cb_data);
            int row = (int)((s64)(yval - g->min_y) * h / yr);
            int px = b.x + i, py = b.y + h - row - 1;
            // Values outside the range draw beyond the box, but stay on the screen's rows
            // (the line takes unsigned coordinates).
            if (py < 0) py = 0;
            if (py > LCD_HEIGHT) py = LCD_HEIGHT;
            if (i > 0) LCD_DrawLine((u16)last_x, (u16)last_y, (u16)px, (u16)py, c.fg_color);
            last_x = px;
            last_y = py;
        }
    }
    if (c.outline_color != c.bg_color) LCD_DrawRect(b.x, b.y, b.width, b.height, c.outline_color);
    draw_points(g);
}

u8 GUI_TouchXYGraph(guiObject_t *obj, struct touch *coords, u8 long_press) {
    (void)long_press;
    guiXYGraph_t *g = (guiXYGraph_t *)obj;
    const guiBox &b = obj->box;
    if (!g->touch_cb || !coords || b.width == 0 || b.height == 0) return 0;
    s32 x = g->min_x + (s32)(coords->x - b.x) * (g->max_x - g->min_x + 1) / b.width;
    s32 y = (s32)(b.y + b.height - coords->y - 1) * (g->max_y - g->min_y + 1) / b.height + g->min_y;
    if (!g->touch_cb((s16)x, (s16)y, g->cb_data)) return 0;
    OBJ_SET_DIRTY(obj, 1);
    return 1;
}
