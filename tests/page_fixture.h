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
#include "target.h"

namespace pagetest {

namespace fs = std::filesystem;

inline std::string label_text(guiLabel_t *l) {
    const char *t = l->strCallback ? l->strCallback(&l->header, l->cb_data) : (const char *)l->cb_data;
    return t ? t : "";
}
inline std::string button_text(guiButton_t *b) {
    const char *t = b->strCallback ? b->strCallback(&b->header, b->cb_data) : "";
    return t ? t : "";
}
inline std::string select_text(guiTextSelect_t *s) {
    const char *t = s->ValueCB(&s->header, 0, s->cb_data);
    return t ? t : "";
}

class PageTest : public ::testing::Test {
   protected:
    fs::path old_, dir_;

    void SetUp() override {
        old_ = fs::current_path();
        char tmpl[] = "/tmp/tarvix-page-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::copy(fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12", dir_, fs::copy_options::recursive);
        fs::current_path(dir_);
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
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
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
