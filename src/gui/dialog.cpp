// The modal dialog: a titled box with a message and Ok / Cancel buttons.
#include <cstring>

#include "gui/gui.h"
#include "config/language.h"
#include "screen/480x272x16/lcd.h"

namespace {
constexpr u16 TITLE_HEIGHT = 24;
constexpr u16 BUTTON_W = 96;
constexpr u16 BUTTON_H = 24;

const char *ok_text(guiObject_t *, const void *) {
    return _tr("Ok");
}
const char *cancel_text(guiObject_t *, const void *) {
    return _tr("Cancel");
}
// The button's data is the dialog object itself, handed over when the button was created, so the
// press can close the dialog it belongs to. State 1 reports Ok; the Cancel button and the Exit key
// report 0.
void ok_pressed(guiObject_t *, const void *data) {
    DialogClose((guiObject_t *)data, 1);
}
void cancel_pressed(guiObject_t *, const void *data) {
    DialogClose((guiObject_t *)data, 0);
}

// Paints from back to front: a border and title band in the title colour, then the body inside
// them. For a 300 by 100 box the body is 298 by 75, which leaves a one-pixel border at the left,
// right and bottom.
void draw_frame(guiDialog_t *dialog) {
    const guiBox &box = dialog->header.box;
    u16 title_color = Display.font[DIALOGTITLE_FONT].fill_color;
    LCD_DrawRect(box.x, box.y, box.width, box.height, title_color);
    LCD_FillRect(box.x, box.y, box.width, TITLE_HEIGHT, title_color);
    // The sizes are unsigned, so in a tiny box the subtractions below would wrap to huge values.
    if (box.width > 2 && box.height > TITLE_HEIGHT + 1)
        LCD_FillRect((u16)(box.x + 1), (u16)(box.y + TITLE_HEIGHT), (u16)(box.width - 2),
                     (u16)(box.height - TITLE_HEIGHT - 1), Display.font[DIALOGBODY_FONT].fill_color);
    if (dialog->title) {
        u8 old_font = LCD_SetFont(Display.font[DIALOGTITLE_FONT].font);
        LCD_SetFontColor(Display.font[DIALOGTITLE_FONT].font_color);
        LCD_PrintStringXY(box.x + 10u, box.y + 5u, dialog->title);
        LCD_SetFont(old_font);
    }
}
}  // namespace

guiObject_t *GUI_CreateDialog(guiDialog_t *dialog, u16 x, u16 y, u16 width, u16 height, const char *title,
                              dialog_str_cb string_cb, dialog_cb CallBack, enum DialogType dgType,
                              void *data) {
    // Must come before any field is set. It takes a dialog still open in this record out of the
    // list, and the zeroed txtbox makes the first draw paint the frame.
    GUI_ClearRecord(&dialog->header, sizeof(*dialog));
    guiObject_t *obj = &dialog->header;
    obj->box = {x, y, width, height};
    obj->Type = Dialog;
    obj->flags = OBJ_MODAL;
    // Linked before its buttons are created, so that they follow it in the list. Removal, drawing
    // and touch all treat whatever comes after the dialog as part of it.
    connect_object(obj);

    dialog->title = title;
    dialog->string_cb = string_cb;
    dialog->CallBack = CallBack;
    dialog->cbData = data;
    dialog->txtbox.x = (u16)(x + 10);

    u16 by = (u16)(y + height - BUTTON_H - 3);
    guiObject_t *last = nullptr;
    switch (dgType) {
        case dtOk:
            last = GUI_CreateButton(&dialog->but1, (u16)(x + (width - BUTTON_W) / 2), by, BUTTON_96, ok_text,
                                    0, ok_pressed, obj);
            break;
        case dtCancel:
            last = GUI_CreateButton(&dialog->but1, (u16)(x + (width - BUTTON_W) / 2), by, BUTTON_96,
                                    cancel_text, 0, cancel_pressed, obj);
            break;
        case dtOkCancel:
            // The pair sits around the middle with a two-pixel gap: at width 300 Ok covers 53 to
            // 148 and Cancel starts at 151.
            GUI_CreateButton(&dialog->but1, (u16)(x + (width - 2 * BUTTON_W) / 2 - 1), by, BUTTON_96, ok_text,
                             0, ok_pressed, obj);
            last = GUI_CreateButton(&dialog->but2, (u16)(x + width / 2 + 1), by, BUTTON_96, cancel_text, 0,
                                    cancel_pressed, obj);
            break;
        default:
            break;
    }
    GUI_SetDialog(obj);
    GUI_HandleModalButtons(1);
    // Saved before the selection moves to a button, so that DialogClose can give it back.
    dialog->prev_selected = GUI_GetSelected();
    // Straight to the last button, without telling the page: it is not in charge now.
    if (last) GUI_SelectQuiet(last);
    return obj;
}

void DialogClose(guiObject_t *obj, u8 state) {
    guiDialog_t *dialog = (guiDialog_t *)obj;
    if (!GUI_IsInList(obj)) return;  // already closed
    void *data = dialog->string_cb ? dialog->cbData : nullptr;
    guiObject_t *prev = dialog->prev_selected;
    dialog_cb callback = dialog->CallBack;
    GUI_RemoveObj(obj);
    if (callback) callback(state, data);
    // A dialog the callback opened in this one's place returns to where this
    // one came from.
    if (GUI_GetDialog()) {
        ((guiDialog_t *)GUI_GetDialog())->prev_selected = prev;
        return;
    }
    // The callback may have rebuilt the page; only a survivor is selected again.
    if (prev && GUI_IsInList(prev)) GUI_SetSelected(prev);
}

void GUI_DialogDrawBackground(u16 x, u16 y, u16 w, u16 h) {
    LCD_FillRect(x, y, w, h, Display.font[DIALOGBODY_FONT].fill_color);
}

void GUI_DrawDialog(guiObject_t *obj) {
    guiDialog_t *dialog = (guiDialog_t *)obj;
    const guiBox &box = obj->box;
    // The frame is drawn on the first draw and again whenever the whole screen
    // is repainted under the dialog; otherwise only the old text is erased.
    if (dialog->txtbox.width == 0 || dialog->txtbox.height == 0 || GUI_FullRedrawPending())
        draw_frame(dialog);
    else
        GUI_DialogDrawBackground(dialog->txtbox.x, dialog->txtbox.y, dialog->txtbox.width,
                                 dialog->txtbox.height);
    const char *txt =
        dialog->string_cb ? dialog->string_cb(obj, dialog->cbData) : (const char *)dialog->cbData;
    if (!txt) txt = "";
    const LabelDesc &style = Display.font[DIALOGBODY_FONT];
    u8 old_font = LCD_SetFont(style.font);
    // A message line longer than the body (a long translation, say) is drawn in
    // a narrower face rather than across the dialog's frame.
    u16 w = 0, h = 0;
    // The left margin is kept on the right too: a 300 wide box with 10-pixel margins leaves 280. A
    // box narrower than its margins gives 0, not a wrapped number.
    u16 room =
        (u16)(box.width > 2 * (dialog->txtbox.x - box.x) ? box.width - 2 * (dialog->txtbox.x - box.x) : 0);
    GUI_SetFittingFont(txt, style.font, room, &w, &h);
    // The size is kept so the next draw can erase exactly this text, even if the new message is
    // shorter.
    dialog->txtbox.width = w;
    dialog->txtbox.height = h;
    // Centres the text between title band and buttons. With height 100 and text 20 high it starts
    // at (100 - 20 - 24 - 24) / 2 + 24 = 40, with 16 pixels free on both sides.
    int ty = box.y + ((int)box.height - h - TITLE_HEIGHT - BUTTON_H) / 2 + TITLE_HEIGHT;
    dialog->txtbox.y = (u16)(ty < box.y ? box.y : ty);
    LCD_SetFontColor(style.font_color);
    LCD_PrintStringXY(dialog->txtbox.x, dialog->txtbox.y, txt);
    LCD_SetFont(old_font);
}
