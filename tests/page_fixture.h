// Shared set-up for page tests run inside the test program: a scratch copy of
// the shipped data directory as the current directory, the transmitter
// settings, display style, current model and language loaded as start-up
// loads them, virtual time, and the page manager started. Helpers drive real
// button scans and touches and run the 100 ms page events.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "buttons.h"
#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "gui/gui.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "support/golden.h"
#include "support/scratch_dir.h"
#include "support/widget_text.h"
#include "target.h"

namespace pagetest {

namespace fs = std::filesystem;

using widget_text::button_text;
using widget_text::label_text;
using widget_text::select_text;

class PageTest : public ::testing::Test {
   protected:
    scratch::Cwd scratch_;

    void SetUp() override {
        ASSERT_TRUE(scratch_.enter("tarvix-page", true));
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        EMU_ClockSetMs(1000);
        RTC_Init();
        BUTTON_Reset();
        gui.buttons = 0;
        gui.mouse = 0;
        GUI_TouchRelease();
        GUI_RemoveAllObjects();
        CONFIG_LoadTx();
        CONFIG_ReadDisplay();
        CONFIG_ReadModel(CONFIG_GetCurrentModel());
        CONFIG_ReadLang(Transmitter.language);
        set_stick_positions();
        GUI_HandleButtons(1);
        MIXER_Init();
        DATALOG_Init();
        TGLICO_Reset();
        PAGE_Init();
        GUI_DrawScreen();
    }
    void TearDown() override {
        // Leave the page so that it undoes what it changed outside the GUI.
        PAGE_SetModal(0);
        if (pages[PAGE_GetID()].exit) pages[PAGE_GetID()].exit();
        GUI_TouchRelease();
        GUI_RemoveAllObjects();
        GUI_HandleButtons(0);
        BUTTON_Reset();
        gui.buttons = 0;
        gui.mouse = 0;
        CONFIG_ReadLang(0);
        DATALOG_Close();
        EMU_ClockReset();
        scratch_.leave();
    }

    // n page events 100 ms apart, with the mixer run before each, then a refresh.
    void events(int n = 1) {
        for (int i = 0; i < n; i++) {
            EMU_ClockAdvance(100);
            MIXER_CalcChannels();
            PAGE_Event();
        }
        GUI_RefreshScreen();
    }
    void press(int button) {
        gui.buttons |= CHAN_ButtonMask(button);
        BUTTON_Handler();
    }
    void release(int button) {
        gui.buttons &= ~CHAN_ButtonMask(button);
        BUTTON_Handler();
    }
    void tap(int button) {
        press(button);
        EMU_ClockAdvance(20);
        release(button);
    }
    void touch(int x, int y) {
        struct touch t = {(u16)x, (u16)y, 0, 0};
        GUI_CheckTouch(&t, 0);
        GUI_TouchRelease();
    }
    // Tap the centre of a widget.
    void touch(guiObject_t *obj) { touch(obj->box.x + obj->box.width / 2, obj->box.y + obj->box.height / 2); }
    // Tap the right (dir > 0) or left arrow of a text selector.
    void step(guiTextSelect_t *s, int dir) {
        guiObject_t *o = &s->header;
        touch(dir > 0 ? o->box.x + o->box.width - 4 : o->box.x + 4, o->box.y + 4);
    }
    void show(enum PageID id, int arg = 0) {
        PAGE_PushByID(id, arg);
        GUI_RefreshScreen();
    }
};

}  // namespace pagetest
