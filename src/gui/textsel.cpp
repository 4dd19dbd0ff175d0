// The value editor: a value picture between two arrows; the value callback
// steps the value and returns its text.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {
// Draws a value between two arrows and turns touches and buttons into calls that step or select
// it. ValueCB is called with 0 to fetch the text, with -1 or 1 for a short press and with -2 or 2
// for a long one. GUI_PressTextSelect translates a button into a touch point, so both kinds of
// input share the states in GUI_TouchTextSelect: a press leaves idle, a long press steps at once,
// and the release acts if needed and returns to idle. The enable bits switch the arrows and the
// middle press separately.
enum { ARROWS_ENABLED = 1, PRESS_ENABLED = 2 };
// ST_LONG is added to an arrow's bit rather than replacing it, so the arrow is still drawn as held
// while the release can tell that the value was already stepped.
enum { ST_IDLE = 0, ST_LEFT = 1, ST_RIGHT = 2, ST_MIDDLE = 4, ST_LONG = 0x80 };
constexpr u16 ARROW = 16;
constexpr u16 PLATE_MARGIN = 4;

// The press picture is used while the middle press is enabled, the plain one otherwise; types with
// the same picture twice look alike in both cases.
struct SelectLook {
    ImageNames plain;
    ImageNames press;
};
// Value pictures by type. The small-screen type has no picture here and
// falls back to the 128-wide look.
constexpr SelectLook look[] = {
    {FILE_SPIN192, FILE_SPIN192},     // TEXTSELECT_224
    {FILE_SPIN96, FILE_SPINPRESS96},  // TEXTSELECT_128
    {FILE_SPIN32, FILE_SPINPRESS32},  // TEXTSELECT_64
    {FILE_SPIN64, FILE_SPINPRESS64},  // TEXTSELECT_96
    {FILE_SPIN96, FILE_SPINPRESS96},  // TEXTSELECT_SMALLSCREEN
    {FILE_SPIN32, FILE_SPIN32},       // TEXTSELECT_VERT_64
};

const SelectLook &look_of(enum TextSelectType type) {
    unsigned t = (unsigned)type;
    // The table is indexed by type, so its order must follow the enum. The unsigned cast turns a
    // negative type into a large number, which takes the fallback too.
    return look[t < ARRAY_COUNT(look) ? t : (unsigned)TEXTSELECT_128];
}

u8 is_vertical(const guiTextSelect_t *select) {
    return select->type == TEXTSELECT_VERT_64;
}

// Boxes of the "minus" (left or down) and "plus" (right or up) arrows.
guiBox minus_box(const guiTextSelect_t *select) {
    const guiBox &b = select->header.box;
    // In the vertical layout the arrow is centred: in a box 64 wide it starts 24 pixels in. Side
    // by side, the touch area covers the full height of the box.
    if (is_vertical(select))
        return {(u16)(b.x + (b.width - ARROW) / 2), (u16)(b.y + b.height - ARROW), ARROW, ARROW};
    return {b.x, b.y, ARROW, b.height};
}
guiBox plus_box(const guiTextSelect_t *select) {
    const guiBox &b = select->header.box;
    if (is_vertical(select)) return {(u16)(b.x + (b.width - ARROW) / 2), b.y, ARROW, ARROW};
    return {(u16)(b.x + b.width - ARROW), b.y, ARROW, b.height};
}

u8 arrow_touch(guiTextSelect_t *select, s8 press_type, u8 state, int step) {
    guiObject_t *obj = &select->header;
    if (press_type == 0) {
        // A press while another is still in progress does not change which arrow is held, but
        // still counts as handled.
        if (select->state == ST_IDLE) {
            select->state = state;
            OBJ_SET_DIRTY(obj, 1);
        }
    } else if (select->ValueCB) {
        OBJ_SET_DIRTY(obj, 1);
        select->ValueCB(obj, step, select->cb_data);
        // Set only when a value callback ran; without one, the release ends the press by the
        // ordinary path.
        select->state |= ST_LONG;
    }
    return 1;
}

guiObject_t *create(guiTextSelect_t *select, u16 x, u16 y, enum TextSelectType type,
                    textsel_select_cb select_cb, textsel_value_cb value_cb, textsel_input_cb input_cb,
                    void *cb_data) {
    GUI_ClearRecord(&select->header, sizeof(*select));
    guiObject_t *obj = &select->header;
    obj->Type = TextSelect;
    select->type = type;
    select->SelectCB = select_cb;
    select->ValueCB = value_cb;
    select->InputValueCB = input_cb;
    select->cb_data = cb_data;
    select->fontColor = Display.font[TEXTSEL_FONT].font_color;
    // The type and the picture have to be set before the box, which is sized from the picture plus
    // 16 pixels for each arrow: a picture 96 wide makes a box 128 wide.
    select->button = image_map[look_of(type).plain];
    GUI_TextSelectEnablePress(select, select_cb != nullptr);
    const ImageMap &pic = select->button;
    if (is_vertical(select))
        obj->box = {x, y, pic.width, (u16)(pic.height + 2 * ARROW)};
    else
        obj->box = {x, y, (u16)(pic.width + 2 * ARROW), pic.height};
    obj->flags = OBJ_TRANSPARENT | OBJ_SELECTABLE;
    // Added with an OR, because GUI_TextSelectEnablePress has already stored the press bit.
    select->enable |= ARROWS_ENABLED;
    connect_object(obj);
    return obj;
}
}  // namespace

guiObject_t *GUI_CreateTextSelect(guiTextSelect_t *select, u16 x, u16 y, enum TextSelectType type,
                                  textsel_select_cb select_cb, textsel_value_cb value_cb, void *cb_data) {
    return create(select, x, y, type, select_cb, value_cb, nullptr, cb_data);
}

guiObject_t *GUI_CreateTextSource(guiTextSelect_t *select, u16 x, u16 y, enum TextSelectType type,
                                  textsel_select_cb select_cb, textsel_value_cb value_cb,
                                  textsel_input_cb input_value_cb, void *cb_data) {
    return create(select, x, y, type, select_cb, value_cb, input_value_cb, cb_data);
}

void GUI_TextSelectEnable(guiTextSelect_t *select, u8 enable) {
    u8 bits = enable ? (u8)(select->enable | ARROWS_ENABLED) : (u8)(select->enable & ~ARROWS_ENABLED);
    if (bits == select->enable) return;
    select->enable = bits;
    OBJ_SET_DIRTY(&select->header, 1);
}

u8 GUI_IsTextSelectEnabled(guiObject_t *obj) {
    return ((guiTextSelect_t *)obj)->enable & ARROWS_ENABLED;
}

void GUI_TextSelectEnablePress(guiTextSelect_t *select, u8 enable) {
    select->enable = enable ? (u8)(select->enable | PRESS_ENABLED) : (u8)(select->enable & ~PRESS_ENABLED);
    const SelectLook &l = look_of(select->type);
    const ImageMap &pic = image_map[enable ? l.press : l.plain];
    // The enable bit is stored by now; if both looks share one picture, nothing visible changed
    // and no redraw is needed.
    if (select->button.file == pic.file && select->button.x_off == pic.x_off) return;
    select->button = pic;
    OBJ_SET_DIRTY(&select->header, 1);
}

// Steps value by dir (beyond 1 or -1 uses longstep), limits it to min and max, then rounds to
// shortstep. With 7, a range of 0 to 100 and a shortstep of 5, dir 1 gives 12, rounded to 10. With
// dir 0 the value is still limited and rounded.
s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep, u8 *_changed) {
    s32 result = value;
    if (dir > 0) {
        if (value < max) result = (s32)((s64)value + (dir > 1 ? longstep : shortstep));
    } else if (dir < 0) {
        if (value > min) result = (s32)((s64)value - (dir < -1 ? longstep : shortstep));
    }
    if (result > max) {
        result = max;
    } else if (result < min) {
        // A result cut to a bound skips the rounding, so the bounds can be reached even when they
        // are not multiples of the step.
        result = min;
    } else if (shortstep > 1) {
        // Round to the nearest multiple of the short step, halves upward.
        s64 step = shortstep;
        s64 r = (s64)result + step / 2;
        // Division in C++ cuts toward zero, so negative numbers are rounded down by hand: -13 with
        // step 5 gives r = -11 and q = -3, so -15, where plain division would give -10.
        s64 q = r >= 0 ? r / step : -((-r + step - 1) / step);
        result = (s32)(q * step);
        // Rounding must not leave the range when a bound is not a multiple of the step.
        if (result > max) result = max;
        if (result < min) result = min;
    }
    // Compares with the value passed in, so a change made by limiting or rounding alone is
    // reported as well.
    if (_changed) *_changed = result != value;
    return result;
}

void GUI_DrawTextSelect(guiObject_t *obj) {
    guiTextSelect_t *select = (guiTextSelect_t *)obj;
    const guiBox &box = obj->box;
    const char *txt = select->ValueCB ? select->ValueCB(obj, 0, select->cb_data) : nullptr;
    if (is_vertical(select))
        GUI_DrawImageHelper(box.x, (u16)(box.y + ARROW), &select->button, 0);
    else
        GUI_DrawImageHelper((u16)(box.x + ARROW), box.y, &select->button, 0);
    if (select->enable & ARROWS_ENABLED) {
        guiBox minus = minus_box(select), plus = plus_box(select);
        u8 minus_held = (select->state & ST_LEFT) ? 1 : 0, plus_held = (select->state & ST_RIGHT) ? 1 : 0;
        if (is_vertical(select)) {
            GUI_DrawImageHelper(plus.x, plus.y, &image_map[FILE_ARROW_16_UP], plus_held);
            GUI_DrawImageHelper(minus.x, minus.y, &image_map[FILE_ARROW_16_DOWN], minus_held);
        } else {
            GUI_DrawImageHelper(minus.x, minus.y, &image_map[FILE_ARROW_16_LEFT], minus_held);
            GUI_DrawImageHelper(plus.x, plus.y, &image_map[FILE_ARROW_16_RIGHT], plus_held);
        }
    }
    // Leaves before the font is switched, so there is nothing to restore on this path.
    if (!txt) return;
    const LabelDesc &style = Display.font[TEXTSEL_FONT];
    u8 old_font = LCD_SetFont(style.font);
    // A value wider than its plate would run over the arrows, and one as wide
    // as the plate touches them: it keeps two pixels clear of the rim on each
    // side, in a narrower face when needed, cut with ".." when none fits.
    u16 w = 0, h = 0;
    const u16 room = select->button.width > PLATE_MARGIN ? (u16)(select->button.width - PLATE_MARGIN) : 0;
    GUI_SetFittingFont(txt, style.font, room, &w, &h);
    if (w > room) txt = GUI_CutToWidth(txt, room);
    GUI_DrawTextCentered(&box, txt, style.font_color);
    LCD_SetFont(old_font);
}

u8 GUI_TouchTextSelect(guiObject_t *obj, struct touch *coords, s8 press_type) {
    guiTextSelect_t *select = (guiTextSelect_t *)obj;
    if (press_type >= 0) {
        if (!coords) return 0;
        // With the arrows disabled, touches on their areas fall through and count as a middle
        // press.
        if (select->enable & ARROWS_ENABLED) {
            guiBox minus = minus_box(select), plus = plus_box(select);
            if (coords_in_box(&minus, coords)) return arrow_touch(select, press_type, ST_LEFT, -2);
            if (coords_in_box(&plus, coords)) return arrow_touch(select, press_type, ST_RIGHT, 2);
        }
        // A long press on the middle returns 0 and leaves ST_MIDDLE in place, so its release still
        // selects.
        if (press_type == 0 && select->state == ST_IDLE && select->SelectCB &&
            (select->enable & PRESS_ENABLED)) {
            select->state = ST_MIDDLE;
            OBJ_SET_DIRTY(obj, 1);
            return 1;
        }
        return 0;
    }
    u8 state = select->state;
    if (state == ST_IDLE) return 0;
    if (state & ST_LONG) {
        // The long press already stepped the value.
        select->state = ST_IDLE;
        OBJ_SET_DIRTY(obj, 1);
        return 1;
    }
    switch (state) {
        case ST_LEFT:
        case ST_RIGHT:
            // The state is back to idle before the callback runs, and the record is not used after
            // it.
            select->state = ST_IDLE;
            OBJ_SET_DIRTY(obj, 1);
            if (select->ValueCB) select->ValueCB(obj, state == ST_LEFT ? -1 : 1, select->cb_data);
            return 1;
        case ST_MIDDLE:
            select->state = ST_IDLE;
            OBJ_SET_DIRTY(obj, 1);
            if (select->SelectCB) select->SelectCB(obj, select->cb_data);
            return 1;
        default:
            tfp_printf("Error: Should not get here\n");
            return 0;
    }
}

u8 GUI_PressTextSelect(guiObject_t *obj, u32 button, s8 press_type) {
    const guiBox &box = obj->box;
    // One pixel below the top edge lies within the side-by-side arrows, which span the full
    // height. For a box at x = 100 and 128 wide, Right gives 213, inside the arrow that starts at
    // 212, Left gives 101 and Enter gives 164. On release the point is not looked at; the stored
    // state decides.
    struct touch coords = {0, (u16)(box.y + 1), 0, 0};
    if (button & CHAN_ButtonMask(BUT_RIGHT))
        coords.x = (u16)(box.x + box.width - 15);
    else if (button & CHAN_ButtonMask(BUT_LEFT))
        coords.x = (u16)(box.x + 1);
    else if (button & CHAN_ButtonMask(BUT_ENTER))
        coords.x = (u16)(box.x + box.width / 2);
    else
        return 0;
    return GUI_TouchTextSelect(obj, &coords, press_type);
}
