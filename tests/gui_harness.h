// Shared set-up for the toolkit tests: a known display style, an empty
// object list, the toolkit's button handler registered, virtual time, and
// helpers that drive real button scans and touches and read the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "buttons.h"
#include "gui/gui.h"
#include "inputs.h"
#include "support/screen.h"
#include "target.h"

namespace guitest {

enum : u16 {
    SELECT = 0xF800,
    TITLE_FILL = 0x07E0,
    BODY_FILL = 0x001F,
    LIST_BG = 0x1111,
    LIST_FG = 0x2222,
    BAR_BG = 0x4208,
    BAR_POS = 0x07E0,
    BAR_NEG = 0xF800,
    BAR_ZERO = 0xFFE0,
    BAR_OUTLINE = 0xFFFF,
    TRIM_BG = 0x0841,
    TRIM_MARK = 0xF81F,
    TRIM_TICK = 0x07FF,
    XY_BG = 0x1082,
    XY_FG = 0xFFFF,
    XY_GRID = 0x4208,
    XY_AXIS = 0x07FF,
    XY_POINT = 0xF81F,
    XY_OUTLINE = 0xFFE0,
    SB_BG = 0x3186,
    SB_FG = 0xFFDF,
    KB_FILL = 0x0010,
    KB_KEY1 = 0x8410,
    KB_KEY2 = 0x4208,
    KB_KEY3 = 0x07E0,
    KB_TEXT1 = 0x0001,
    KB_TEXT2 = 0x0002,
    KB_TEXT3 = 0x0003,
    SCREEN = 0x0000,
};

inline u16 pixel(int x, int y) {
    return screen::at(x, y);
}

inline void set_style() {
    memset(&Display, 0, sizeof(Display));
    Display.font[DEFAULT_FONT].font = 1;
    Display.font[DEFAULT_FONT].font_color = 0xFFFF;
    Display.font[DIALOGTITLE_FONT].fill_color = TITLE_FILL;
    Display.font[DIALOGBODY_FONT].fill_color = BODY_FILL;
    Display.select_color = SELECT;
    Display.select_width = 2;
    Display.listbox = {0, LIST_BG, LIST_FG, 0x3333, 0x4444, 0, 0};
    Display.bargraph = {BAR_BG, BAR_POS, BAR_NEG, BAR_ZERO, BAR_OUTLINE};
    Display.trim = {TRIM_BG, TRIM_MARK, TRIM_MARK, TRIM_MARK, TRIM_TICK};
    Display.xygraph = {XY_BG, XY_FG, XY_GRID, XY_AXIS, XY_POINT, XY_OUTLINE};
    Display.scrollbar = {SB_BG, SB_FG};
    Display.keyboard = {KB_FILL, KB_TEXT1, KB_KEY1, KB_TEXT2, KB_KEY2, KB_TEXT3, KB_KEY3, 0};
}

// Real button scans: the controls' button bits, read by BUTTON_Handler.
inline void press(int button) {
    gui.buttons |= CHAN_ButtonMask(button);
    BUTTON_Handler();
}
inline void release(int button) {
    gui.buttons &= ~CHAN_ButtonMask(button);
    BUTTON_Handler();
}
inline void tap(int button) {
    press(button);
    EMU_ClockAdvance(20);
    release(button);
}
// Hold a button for ms milliseconds, scanning every 10 ms as the event loop would.
inline void hold(int button, u32 ms) {
    press(button);
    for (u32 t = 0; t < ms; t += 10) {
        EMU_ClockAdvance(10);
        BUTTON_Handler();
    }
    release(button);
}

inline u8 touch_down(int x, int y, u8 repeat = 0) {
    struct touch t = {(u16)x, (u16)y, 0, 0};
    return GUI_CheckTouch(&t, repeat);
}
inline void touch_up() {
    GUI_TouchRelease();
}
inline void tap_at(int x, int y) {
    touch_down(x, y);
    touch_up();
}
// The touch loop's timing: a first sample, then repeats every 100 ms once the pen has been down 500 ms.
inline void long_touch(int x, int y, u32 ms) {
    touch_down(x, y);
    for (u32 t = 500; t <= ms; t += 100) touch_down(x, y, 1);
    touch_up();
}

class GuiTest : public ::testing::Test {
   protected:
    void SetUp() override {
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        BUTTON_Reset();
        gui.buttons = 0;
        GUI_DropAllObjects();  // the widgets of a test live on its stack
        GUI_TouchRelease();
        GUI_SelectionNotify(nullptr);
        GUI_ChangeSelectionOnTouch(1);
        GUI_HandleButtons(1);
        set_style();
        GUI_DrawScreen();  // nothing pending from earlier tests
        memset(gui.image, 0, sizeof(gui.image));
    }
    void TearDown() override {
        GUI_HandleButtons(0);
        GUI_DropAllObjects();  // the widgets of a test live on its stack
        BUTTON_Reset();
        gui.buttons = 0;
    }
};

}  // namespace guitest
