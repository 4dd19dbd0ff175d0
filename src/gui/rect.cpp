// Plain rectangles, optionally with a draw callback for page graphics inside.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

// Sets up a rectangle in a record supplied by the caller and draws it in layers: background or
// fill, then the outline, then the callback, whose graphics therefore land on top. GUI_CreateRect
// takes the same path with no callback.
guiObject_t *GUI_CreateRectCB(guiRect_t *rect, u16 x, u16 y, u16 width, u16 height,
                              const struct LabelDesc *desc, rect_cb CallBack, const void *data) {
    GUI_ClearRecord(&rect->header, sizeof(*rect));
    guiObject_t *obj = &rect->header;
    obj->box = {x, y, width, height};
    obj->Type = Rect;
    if (desc) rect->desc = *desc;
    rect->CallBack = CallBack;
    rect->cbData = data;
    connect_object(obj);
    return obj;
}

guiObject_t *GUI_CreateRect(guiRect_t *rect, u16 x, u16 y, u16 width, u16 height,
                            const struct LabelDesc *desc) {
    return GUI_CreateRectCB(rect, x, y, width, height, desc, nullptr, nullptr);
}

void GUI_DrawRect(guiObject_t *obj) {
    guiRect_t *rect = (guiRect_t *)obj;
    const guiBox &box = obj->box;
    const LabelDesc &desc = rect->desc;
    if (desc.style == LABEL_TRANSPARENT)
        GUI_DrawBackground(box.x, box.y, box.width, box.height);
    else
        LCD_FillRect(box.x, box.y, box.width, box.height, desc.fill_color);
    // An outline in the fill colour would not show, so it is left out; a transparent rectangle
    // gets its outline regardless, because its fill_color was not painted.
    if (desc.style == LABEL_TRANSPARENT || desc.fill_color != desc.outline_color)
        LCD_DrawRect(box.x, box.y, box.width, box.height, desc.outline_color);
    if (rect->CallBack) rect->CallBack(obj, rect->cbData);
}
