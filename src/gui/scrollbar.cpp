// The 16-pixel scroll bar: arrows at both ends and a position mark.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {
// Turns arrow touches and long presses of the Up and Down buttons into steps for the owner's
// callback, and draws the resulting position. A touch passes through state: the press marks an
// arrow as held, a long press steps by 2 at once and sets LONG_STEP, and the release steps by 1
// unless that flag is set. The callback's answer goes through adopt, which redraws on a real
// change and ignores negative values, so an owner may place the bar itself with GUI_SetScrollbar.
enum { UP_HELD = 1, UP_DONE = 2, DOWN_HELD = 4, DOWN_DONE = 8, LONG_STEP = 0x80 };
constexpr u16 ARROW = 16;
constexpr u16 MARK_H = 10;

u8 adopt(guiScrollbar_t *bar, int pos) {
    if (pos < 0 || pos == bar->cur_pos) return 0;
    bar->cur_pos = (u8)pos;
    OBJ_SET_DIRTY(&bar->header, 1);
    return 1;
}

int ask(guiScrollbar_t *bar, s8 direction) {
    return bar->callback ? bar->callback(bar->parent, bar->cur_pos, direction, bar->cb_data) : -1;
}

unsigned scroll_buttons(u32 button, unsigned flags, void *data) {
    (void)flags;
    guiScrollbar_t *bar = (guiScrollbar_t *)data;
    // The handler is registered for Up and Down alone, so whatever is not Down is Up.
    s8 dir = (button & CHAN_ButtonMask(BUT_DOWN)) ? 2 : -2;
    adopt(bar, ask(bar, dir));
    return 1;
}
}  // namespace

guiObject_t *GUI_CreateScrollbar(guiScrollbar_t *scrollbar, u16 x, u16 y, u16 height, u8 num_items,
                                 guiObject_t *parent, scrollbar_cb press_cb, void *data) {
    GUI_ClearRecord(&scrollbar->header, sizeof(*scrollbar));
    guiObject_t *obj = &scrollbar->header;
    obj->box = {x, y, ARROW, height};
    obj->Type = Scrollbar;
    scrollbar->state = UP_DONE | DOWN_DONE;
    scrollbar->num_items = num_items;
    scrollbar->parent = parent;
    scrollbar->callback = press_cb;
    scrollbar->cb_data = data;
    connect_object(obj);
    BUTTON_RegisterCallback(&scrollbar->action, CHAN_ButtonMask(BUT_UP) | CHAN_ButtonMask(BUT_DOWN),
                            BUTTON_LONGPRESS, scroll_buttons, scrollbar);
    return obj;
}

// The registered action lies inside the bar's record, so it has to be unregistered before that
// memory is reused.
void GUI_RemoveScrollbar(guiObject_t *obj) {
    BUTTON_UnregisterCallback(&((guiScrollbar_t *)obj)->action);
}

void GUI_SetScrollbar(guiScrollbar_t *scrollbar, u8 pos) {
    if (pos == scrollbar->cur_pos) return;
    scrollbar->cur_pos = pos;
    OBJ_SET_DIRTY(&scrollbar->header, 1);
}

u8 GUI_GetScrollbarNumItems(guiScrollbar_t *scrollbar) {
    return scrollbar->num_items;
}

void GUI_DrawScrollbar(guiObject_t *obj) {
    guiScrollbar_t *bar = (guiScrollbar_t *)obj;
    const guiBox &box = obj->box;
    // Fewer than two items would divide by zero below, and a box shorter than both arrows would
    // give a negative track height.
    if (bar->num_items < 2 || box.height < 2 * ARROW) return;
    GUI_DrawImageHelper(box.x, box.y, &image_map[FILE_ARROW_16_UP], (bar->state & UP_HELD) ? 1 : 0);
    GUI_DrawImageHelper(box.x, (u16)(box.y + box.height - ARROW), &image_map[FILE_ARROW_16_DOWN],
                        (bar->state & DOWN_HELD) ? 1 : 0);
    LCD_FillRect(box.x, (u16)(box.y + ARROW), ARROW, (u16)(box.height - 2 * ARROW),
                 Display.scrollbar.bg_color);
    // The mark's own height is taken off, so the last item ends at the lower arrow: a height of
    // 200 leaves 158 to travel, and 16 + 158 + 10 is 184, where that arrow begins.
    int travel = (int)box.height - 2 * ARROW - MARK_H;
    if (travel < 0) travel = 0;
    u8 pos = bar->cur_pos < bar->num_items ? bar->cur_pos : (u8)(bar->num_items - 1);
    int y = box.y + ARROW + pos * travel / (bar->num_items - 1);
    LCD_FillRect(box.x, (u16)y, ARROW, MARK_H, Display.scrollbar.fg_color);
}

u8 GUI_TouchScrollbar(guiObject_t *obj, struct touch *coords, s8 press_type) {
    guiScrollbar_t *bar = (guiScrollbar_t *)obj;
    const guiBox &box = obj->box;
    if (press_type >= 0) {
        if (!coords) return 0;
        guiBox up = {box.x, box.y, ARROW, ARROW};
        guiBox down = {box.x, (u16)(box.y + box.height - ARROW), ARROW, ARROW};
        u8 is_up = coords_in_box(&up, coords);
        if (!is_up && !coords_in_box(&down, coords)) return 0;  // the track does nothing
        if (press_type == 0) {
            bar->state = is_up ? UP_HELD : DOWN_HELD;
            OBJ_SET_DIRTY(obj, 1);
            return 1;
        }
        bar->state = (u8)((is_up ? UP_HELD : DOWN_HELD) | LONG_STEP);
        return adopt(bar, ask(bar, is_up ? -2 : 2));
    }
    u8 from_up = (bar->state & UP_HELD) ? 1 : 0;
    if (bar->state & LONG_STEP) {
        bar->state = from_up ? UP_DONE : DOWN_DONE;
        OBJ_SET_DIRTY(obj, 1);
        return 1;
    }
    // A release without a press finds neither arrow held, as in the state set at creation, and is
    // ignored.
    if (bar->state != UP_HELD && bar->state != DOWN_HELD) return 0;
    adopt(bar, ask(bar, from_up ? -1 : 1));
    bar->state = from_up ? UP_DONE : DOWN_DONE;
    OBJ_SET_DIRTY(obj, 1);
    return 1;
}
