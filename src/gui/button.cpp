// Picture buttons, with or without a text: the action runs on release.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

const struct ImageMap image_map[FILE_LAST] = {
    {"media/btn_menu.bmp", 440, 24, 0, 0},  // FILE_BTN_MENUITEM
    {"media/btn96_24.bmp", 96, 24, 0, 0},   // FILE_BTN96_24
    {"media/btn48_24.bmp", 48, 24, 0, 0},   // FILE_BTN48_24
    {"media/btn96_16.bmp", 96, 16, 0, 0},   // FILE_BTN96_16
    {"media/btn64_16.bmp", 64, 16, 0, 0},   // FILE_BTN64_16
    {"media/btn48_16.bmp", 48, 16, 0, 0},   // FILE_BTN48_16
    {"media/btn32_16.bmp", 32, 16, 0, 0},   // FILE_BTN32_16
    {"media/spin192.bmp", 192, 16, 0, 0},   // FILE_SPIN192
    {"media/spin96.bmp", 96, 16, 0, 0},     // FILE_SPIN96
    {"media/spin64.bmp", 64, 16, 0, 0},     // FILE_SPIN64
    {"media/spin32.bmp", 32, 16, 0, 0},     // FILE_SPIN32
    {"media/spinp96.bmp", 96, 16, 0, 0},    // FILE_SPINPRESS96
    {"media/spinp64.bmp", 64, 16, 0, 0},    // FILE_SPINPRESS64
    {"media/spinp32.bmp", 32, 16, 0, 0},    // FILE_SPINPRESS32
    {"media/arrows16.bmp", 16, 16, 0, 0},   // FILE_ARROW_16_UP
    {"media/arrows16.bmp", 16, 16, 16, 0},  // FILE_ARROW_16_DOWN
    {"media/arrows16.bmp", 16, 16, 32, 0},  // FILE_ARROW_16_RIGHT
    {"media/arrows16.bmp", 16, 16, 48, 0},  // FILE_ARROW_16_LEFT
};

namespace {
// The picture of each button type. There is no small-screen picture on this
// screen size; such a button takes the 96 x 24 look so it stays usable.
constexpr ImageNames button_image[] = {
    FILE_BTN_MENUITEM,  // BUTTON_MENUITEM
    FILE_BTN96_24,      // BUTTON_SMALLSCREEN
    FILE_BTN96_24,      // BUTTON_96
    FILE_BTN48_24,      // BUTTON_48
    FILE_BTN96_16,      // BUTTON_96x16
    FILE_BTN64_16,      // BUTTON_64x16
    FILE_BTN48_16,      // BUTTON_48x16
    FILE_BTN32_16,      // BUTTON_32x16
};

const ImageMap &map_of(enum ButtonType type) {
    unsigned t = (unsigned)type;
    if (t >= ARRAY_COUNT(button_image)) t = BUTTON_96;
    return image_map[button_image[t]];
}

guiObject_t *create_button(guiButton_t *button, u16 x, u16 y, const ImageMap &image, but_str_cb strCallback,
                           u16 fontColor, but_cb CallBack, const void *cb_data) {
    GUI_ClearRecord(&button->header, sizeof(*button));
    guiObject_t *obj = &button->header;
    obj->box = {x, y, image.width, image.height};
    obj->Type = Button;
    obj->flags = OBJ_TRANSPARENT | OBJ_SELECTABLE;
    button->image = image;
    button->desc.font = Display.font[DEFAULT_FONT].font;
    button->strCallback = strCallback;
    button->CallBack = CallBack;
    button->cb_data = cb_data;
    button->fontColor = fontColor;
    button->flags = FLAG_ENABLE;
    connect_object(obj);
    return obj;
}
}  // namespace

guiObject_t *GUI_CreateButton(guiButton_t *button, u16 x, u16 y, enum ButtonType type, but_str_cb strCallback,
                              u16 fontColor, but_cb CallBack, const void *cb_data) {
    return create_button(button, x, y, map_of(type), strCallback, fontColor, CallBack, cb_data);
}

guiObject_t *GUI_CreateIcon(guiButton_t *button, u16 x, u16 y, const struct ImageMap *image, but_cb CallBack,
                            const void *cb_data) {
    return create_button(button, x, y, *image, nullptr, 0, CallBack, cb_data);
}

u16 GUI_ButtonWidth(enum ButtonType type) {
    return map_of(type).width;
}
u16 GUI_ButtonHeight(enum ButtonType type) {
    return map_of(type).height;
}

u8 GUI_IsButtonLongPress(guiObject_t *obj) {
    return (((guiButton_t *)obj)->flags & FLAG_LONGPRESS) ? 1 : 0;
}

void GUI_ButtonEnable(guiObject_t *obj, u8 enable) {
    guiButton_t *button = (guiButton_t *)obj;
    u8 flags = enable ? (u8)(button->flags | FLAG_ENABLE) : (u8)(button->flags & ~FLAG_ENABLE);
    if (flags == button->flags) return;
    button->flags = flags;
    OBJ_SET_DIRTY(obj, 1);
}

void GUI_DrawButton(guiObject_t *obj) {
    guiButton_t *button = (guiButton_t *)obj;
    const guiBox &box = obj->box;
    GUI_DrawImageHelper(box.x, box.y, &button->image, GUI_GetTouched() == obj ? 1 : 0);
    if (!button->strCallback) return;
    const LabelDesc &style = Display.font[BUTTON_FONT];
    u8 old_font = LCD_SetFont(style.font);
    const char *txt = button->strCallback(obj, button->cb_data);
    if (txt) {
        // A text too long for the button is drawn in a narrower face; one that
        // still does not fit starts at the left edge rather than off screen.
        u16 w = 0, h = 0;
        GUI_SetFittingFont(txt, style.font, box.width, &w, &h);
        GUI_DrawTextCentered(&box, txt, style.font_color);
    }
    LCD_SetFont(old_font);
}

u8 GUI_TouchButton(guiObject_t *obj, int press_type) {
    guiButton_t *button = (guiButton_t *)obj;
    if (press_type == 0) {
        button->flags &= (u8)~FLAG_LONGPRESS;
        OBJ_SET_DIRTY(obj, 1);
        return 1;
    }
    if (press_type > 0) {
        button->flags |= FLAG_LONGPRESS;
        return 0;
    }
    OBJ_SET_DIRTY(obj, 1);
    if (button->CallBack) button->CallBack(obj, button->cb_data);
    return 1;
}
