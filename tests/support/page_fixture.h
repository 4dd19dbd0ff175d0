// Pages under test: a scratch copy of the shipped data directory as the
// current directory, its settings, style and first model loaded, the page
// manager started on virtual time, and helpers that press buttons, touch and
// run page events as the event loop would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "buttons.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "pages/480x272x16/pages.h"
#include "console_reader.h"
#include "scratch_dir.h"
#include "widget_text.h"
#include "target.h"

class PageTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.enter("tarvix-pages", true));
        CONSOLE_CaptureBegin();
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        BUTTON_Reset();
        gui.buttons = 0;
        gui.mouse = 0;
        GUI_TouchRelease();
        CONFIG_LoadTx();
        CONFIG_ReadDisplay();
        CONFIG_ReadModel(1);
        GUI_HandleButtons(1);
        PAGE_Init();
    }
    void TearDown() override {
        PAGE_RemoveAllObjects();
        GUI_HandleButtons(0);
        BUTTON_Reset();
        gui.buttons = 0;
        gui.mouse = 0;
        SPITouch_Calibrate(0x10000, 0x10000, 0, 0);
        CONSOLE_CaptureEnd();
        scratch_.leave();
    }

    // Opens a page over the main page, as a menu entry does.
    static void Open(enum PageID id, int arg = 0) {
        while (PAGE_GetStackDepth() > 0) PAGE_Pop();
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        PAGE_PushByID(id, arg);
        GUI_DrawScreen();
    }
    // One 100 ms event-loop tick: page event, then the screen refresh.
    static void Tick(int n = 1) {
        for (int i = 0; i < n; i++) {
            EMU_ClockAdvance(100);
            PAGE_Event();
            GUI_RefreshScreen();
        }
    }
    static void Press(int button) {
        gui.buttons |= CHAN_ButtonMask(button);
        BUTTON_Handler();
        EMU_ClockAdvance(20);
        gui.buttons &= ~CHAN_ButtonMask(button);
        BUTTON_Handler();
        GUI_RefreshScreen();
    }
    static void Select(guiObject_t *obj) { GUI_SetSelected(obj); }
    // Text a selector shows now.
    static std::string Text(guiTextSelect_t *sel) { return widget_text::select_text(sel); }
    static std::string Text(guiLabel_t *label) { return widget_text::label_text(label); }
    static std::string Text(guiButton_t *button) { return widget_text::button_text(button); }
    // Steps a selector as its arrows do: +1/-1 a short press, +2/-2 a long one.
    static std::string Step(guiTextSelect_t *sel, int dir) {
        const char *t = sel->ValueCB(&sel->header, dir, sel->cb_data);
        return t ? t : "";
    }
    // Every object of the page (and of its scrollable lists) of a type, in list order.
    static int Collect(enum GUIType type, guiObject_t **out, int max) {
        int n = 0;
        for (guiObject_t *o = GUI_ListHead(); o; o = o->next) {
            if (o->Type == Scrollable) {
                for (guiObject_t *c = ((guiScrollable_t *)o)->head; c; c = c->next)
                    if (c->Type == type && n < max) out[n++] = c;
            } else if (o->Type == type && n < max) {
                out[n++] = o;
            }
        }
        return n;
    }
    // The label (in list order) whose text is `text`, or null.
    static guiLabel_t *FindLabel(const std::string &text, int nth = 0) {
        guiObject_t *objs[200];
        int n = Collect(Label, objs, 200);
        for (int i = 0; i < n; i++)
            if (Text((guiLabel_t *)objs[i]) == text && nth-- == 0) return (guiLabel_t *)objs[i];
        return nullptr;
    }
    // The first object of a type whose box starts at (x, y), or null.
    static guiObject_t *ObjectAt(enum GUIType type, int x, int y) {
        guiObject_t *objs[200];
        int n = Collect(type, objs, 200);
        for (int i = 0; i < n; i++)
            if (objs[i]->box.x == x && objs[i]->box.y == y) return objs[i];
        return nullptr;
    }
    static guiTextSelect_t *SelectorAt(int x, int y) { return (guiTextSelect_t *)ObjectAt(TextSelect, x, y); }
    static guiButton_t *ButtonAt(int x, int y) { return (guiButton_t *)ObjectAt(Button, x, y); }
    static void Click(guiButton_t *b) { b->CallBack(&b->header, b->cb_data); }
    // Console output since the last call.
    std::string Console() { return console_.fresh(); }

    scratch::Cwd scratch_;
    ConsoleReader console_;
};
