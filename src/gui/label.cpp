// Text labels and the text box drawing that other text widgets share.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

guiObject_t *GUI_CreateLabelBox(guiLabel_t *label, u16 x, u16 y, u16 width, u16 height,
                                const struct LabelDesc *desc, label_str_cb strCallback,
                                label_press_cb pressCallback, const void *data) {
    GUI_ClearRecord(&label->header, sizeof(*label));
    guiObject_t *obj = &label->header;
    obj->box = {x, y, width, height};
    obj->Type = Label;
    if (desc) label->desc = *desc;
    // A box without a size cannot be filled or outlined.
    if (width == 0 || height == 0) label->desc.style = LABEL_NO_BOX;
    if (label->desc.font == 0) label->desc.font = Display.font[DEFAULT_FONT].font;
    if (pressCallback) obj->flags |= OBJ_SELECTABLE;
    label->strCallback = strCallback;
    label->pressCallback = pressCallback;
    label->cb_data = data;
    connect_object(obj);
    return obj;
}

void GUI_SetLabelDesc(guiLabel_t *label, const struct LabelDesc *desc) {
    if (memcmp(&label->desc, desc, sizeof(*desc)) == 0) return;
    label->desc = *desc;
    OBJ_SET_DIRTY(&label->header, 1);
}

void GUI_DrawLabel(guiObject_t *obj) {
    guiLabel_t *label = (guiLabel_t *)obj;
    u8 old_font = LCD_SetFont(label->desc.font);
    const char *txt =
        label->strCallback ? label->strCallback(obj, label->cb_data) : (const char *)label->cb_data;
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, obj->box.width, obj->box.height, txt ? txt : "", &label->desc,
                        obj == GUI_GetSelected());
    LCD_SetFont(old_font);
}

u8 GUI_TouchLabel(guiObject_t *obj, struct touch *coords, s8 press_type) {
    (void)coords;
    guiLabel_t *label = (guiLabel_t *)obj;
    if (label->pressCallback) label->pressCallback(obj, press_type, label->cb_data);
    return 1;
}

namespace {
// Width of `n` bytes of `s` in the current face.
u16 width_of(const char *s, unsigned n) {
    char buf[LABEL_CUT_SIZE];
    if (n >= sizeof(buf)) n = sizeof(buf) - 1;
    memcpy(buf, s, n);
    buf[n] = 0;
    u16 w = 0, h = 0;
    LCD_GetStringDimensions((const u8 *)buf, &w, &h);
    return w;
}

// Bytes of the longest start of the line s[0..n) that, followed by "..",
// is at most `room` wide; never splits a UTF-8 sequence.
unsigned fitting_start(const char *s, unsigned n, u16 room) {
    u16 dots = width_of("..", 2);
    unsigned best = 0;
    for (unsigned i = 1; i <= n; i++) {
        if (i < n && ((u8)s[i] & 0xC0) == 0x80) continue;  // inside a character
        if (width_of(s, i) + dots > room) break;
        best = i;
    }
    return best;
}
}  // namespace

// Each line of `txt` wider than `room` in the current face is cut and ends
// in "..". The result lives in a buffer of the toolkit's own until the next call.
const char *GUI_CutToWidth(const char *txt, u16 room) {
    static char out[LABEL_CUT_SIZE];
    unsigned o = 0;
    while (*txt && o + 1 < sizeof(out)) {
        const char *end = strchr(txt, '\n');
        unsigned n = end ? (unsigned)(end - txt) : (unsigned)strlen(txt);
        unsigned keep = n;
        if (width_of(txt, n) > room) keep = fitting_start(txt, n, room);
        const bool cut = keep < n;
        if (o + keep + (cut ? 2 : 0) + 1 >= sizeof(out)) break;
        memcpy(out + o, txt, keep);
        o += keep;
        if (cut) {
            GUI_FitNote.cut = 1;
            memcpy(out + o, "..", 2);
            o += 2;
        }
        if (!end) break;
        out[o++] = '\n';
        txt = end + 1;
    }
    out[o] = 0;
    return out;
}

// A one-line text too wide for `room`: broken at a blank into two lines
// when the box is tall enough for them and both fit, else cut with "..".
const char *GUI_FitToBox(const char *txt, u16 room, u16 box_h) {
    static char out[LABEL_CUT_SIZE];
    u16 w = 0, line_h = 0;
    LCD_GetStringDimensions((const u8 *)"X", &w, &line_h);
    const size_t n = strlen(txt);
    if (!strchr(txt, '\n') && n < sizeof(out) && box_h >= 2 * line_h) {
        for (size_t i = n; i-- > 0;) {
            if (txt[i] != ' ') continue;
            if (width_of(txt, (unsigned)i) > room) continue;
            if (width_of(txt + i + 1, (unsigned)(n - i - 1)) > room) break;
            memcpy(out, txt, n + 1);
            out[i] = '\n';
            GUI_FitNote.wrapped = 1;
            return out;
        }
    }
    return GUI_CutToWidth(txt, room);
}

void GUI_DrawLabelHelper(u16 obj_x, u16 obj_y, u16 obj_w, u16 obj_h, const char *str,
                         const struct LabelDesc *desc, u8 is_selected) {
    if (!str) str = "";
    u8 old_font = LCD_SetFont(desc->font);
    u16 tw = 0, th = 0;
    LCD_GetStringDimensions((const u8 *)str, &tw, &th);
    const bool outlined = desc->style != LABEL_LISTBOX && desc->fill_color != desc->outline_color;
    // A text too wide for its box takes a narrower face; where even the
    // narrowest is too wide it is cut, except a right-aligned name without an
    // outline, which keeps its right edge against what is beside it and grows
    // to the left.
    const int room = obj_w - (outlined ? 4 : 0) - 1;
    u8 face = desc->font;
    if (obj_w && tw > room && room > 0) {
        GUI_SetFittingFont(str, desc->font, (u16)room, &tw, &th);
        face = LCD_SetFont(face);
        LCD_SetFont(face);
        if (tw > room && !(desc->style == LABEL_RIGHT && !outlined)) {
            str = GUI_FitToBox(str, (u16)room, obj_h);
            LCD_GetStringDimensions((const u8 *)str, &tw, &th);
        }
    }
    int text_w = tw + 1;
    int x = obj_x, w = obj_w ? obj_w : text_w, h = obj_h ? obj_h : th;

    if (desc->style == LABEL_LISTBOX)
        LCD_FillRect(obj_x, obj_y, (u16)w, (u16)h,
                     is_selected ? Display.listbox.fg_color : Display.listbox.bg_color);
    else if (desc->style == LABEL_FILL)
        LCD_FillRect(obj_x, obj_y, (u16)w, (u16)h, desc->fill_color);
    else
        GUI_DrawBackground(obj_x, obj_y, (u16)w, (u16)h);

    if (desc->style != LABEL_LISTBOX && desc->fill_color != desc->outline_color) {
        LCD_DrawRect(obj_x, obj_y, (u16)w, (u16)h, desc->outline_color);
        x += 2;
        w -= 4;
    }

    int tx;
    if (desc->style == LABEL_RIGHT)
        tx = x + w - text_w;
    else if (text_w < w && desc->style != LABEL_LEFT)
        tx = x + (w - text_w + 1) / 2 + 1;
    else
        tx = x + 1;
    // An over-long text starts inside the box (and its outline), not off screen;
    // right-aligned text without an outline keeps its right edge (it is set
    // against something on its right) and grows to the left as far as the screen.
    if (desc->style == LABEL_RIGHT && !outlined) {
        if (tx < 0) tx = 0;
    } else if (tx < x) {
        tx = x;
    }
    int ty = obj_y + (h - th + 1) / 2;
    if (face == Display.font[NARROW_FONT].font) ty += 1;
    if (ty < obj_y) ty = obj_y;

    u16 color;
    if (desc->style == LABEL_LISTBOX)
        color = is_selected ? Display.listbox.fg_select : Display.listbox.bg_select;
    else if (desc->style == LABEL_FILL)
        color = desc->font_color;
    else
        color = is_selected ? (u16)~desc->font_color : desc->font_color;
    LCD_SetFontColor(color);
    LCD_PrintStringXY((unsigned)tx, (unsigned)ty, str);
    LCD_SetFont(old_font);
}
