// A booted firmware for the mixer page tests: a copy of the shipped data
// directory as the current directory, transmitter settings, display style and
// a model loaded, the page manager running. Widgets are found by their place
// on the screen and driven by touches, as a pilot would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "config/language.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui_harness.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"
#include "support/png_io.h"
#include "support/scratch_dir.h"

namespace mixtest {
namespace fs = std::filesystem;

class Booted : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.enter("tarvix-mixpages", true));
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        BUTTON_Reset();
        gui.buttons = 0;
        // Sticks and knobs at centre, switches in position 0.
        for (int Gui::*f : {&Gui::aileron, &Gui::elevator, &Gui::throttle, &Gui::rudder, &Gui::aux2,
                            &Gui::aux3, &Gui::aux4, &Gui::aux5, &Gui::aux6, &Gui::aux7})
            gui.*f = 5;
        for (int Gui::*f : {&Gui::rud_dr, &Gui::ail_dr, &Gui::ele_dr, &Gui::dr, &Gui::gear, &Gui::mix,
                            &Gui::fmod, &Gui::hold, &Gui::trn})
            gui.*f = 0;
        GUI_TouchRelease();
        CONSOLE_CaptureBegin();
        CONFIG_LoadTx();
        CONFIG_ReadDisplay();
        CONFIG_ReadLang(0);
        STDMIX_ResetState();
        GUI_HandleButtons(1);
        MIXER_Init();
        PAGE_Init();
    }
    void TearDown() override {
        PAGE_RemoveAllObjects();
        GUI_HandleButtons(0);
        BUTTON_Reset();
        CONSOLE_CaptureEnd();
        scratch_.leave();
    }

    void load(int model) {
        CONFIG_ReadModel(model);
        MIXER_CalcChannels();
    }
    void open(enum PageID id, int arg = 0) {
        PAGE_PushByID(id, arg);
        GUI_RefreshScreen();
    }
    // The picture of the screen, for looking at while writing the pages.
    static void shot(const char *name) {
        GUI_RefreshScreen();
        if (const char *d = getenv("TARVIX_PAGE_SHOTS"))
            pngio::write(std::string(d) + "/" + name + ".png", gui.image, LCD_WIDTH, LCD_HEIGHT);
    }

    // The object whose box starts at (x, y) (scrollable rows included), or null.
    static guiObject_t *at(int x, int y, enum GUIType type) {
        for (guiObject_t *o = GUI_ListHead(); o; o = o->next) {
            if (o->Type == Scrollable)
                for (guiObject_t *r = ((guiScrollable_t *)o)->head; r; r = r->next)
                    if (r->box.x == x && r->box.y == y && r->Type == type && !OBJ_IS_HIDDEN(r)) return r;
            if (o->box.x == x && o->box.y == y && o->Type == type && !OBJ_IS_HIDDEN(o)) return o;
        }
        return nullptr;
    }
    static guiTextSelect_t *sel(int x, int y) {
        guiObject_t *o = at(x, y, TextSelect);
        EXPECT_NE(o, nullptr) << "no selector at " << x << "," << y;
        return (guiTextSelect_t *)o;
    }
    static std::string text(guiTextSelect_t *ts) {
        if (!ts) return "<none>";
        return ts->ValueCB(&ts->header, 0, ts->cb_data);
    }
    static std::string text(int x, int y) { return text((guiTextSelect_t *)at(x, y, TextSelect)); }
    static std::string label(int x, int y) {
        guiLabel_t *l = (guiLabel_t *)at(x, y, Label);
        if (!l) return "<none>";
        const char *t = l->strCallback ? l->strCallback(&l->header, l->cb_data) : (const char *)l->cb_data;
        return t ? t : "";
    }
    static std::string button(int x, int y) {
        guiButton_t *b = (guiButton_t *)at(x, y, Button);
        if (!b) return "<none>";
        return b->strCallback ? b->strCallback(&b->header, b->cb_data) : "";
    }
    // Touch the right (dir > 0) or left arrow; |dir| 2 is a long press, which takes the long step.
    static void step(guiTextSelect_t *ts, int dir, int times = 1) {
        ASSERT_NE(ts, nullptr);
        const guiBox b = ts->header.box;
        const int x = dir > 0 ? b.x + b.width - 8 : b.x + 8, y = b.y + b.height / 2;
        for (int i = 0; i < times; i++) {
            if (dir == 2 || dir == -2)
                guitest::long_touch(x, y, 500);
            else
                guitest::tap_at(x, y);
        }
        GUI_RefreshScreen();
    }
    static void step(int x, int y, int dir, int times = 1) { step(sel(x, y), dir, times); }
    static void press(int x, int y) {
        guiObject_t *o = at(x, y, TextSelect);
        if (!o) o = at(x, y, Button);
        ASSERT_NE(o, nullptr) << "nothing to press at " << x << "," << y;
        guitest::tap_at(o->box.x + o->box.width / 2, o->box.y + o->box.height / 2);
        GUI_RefreshScreen();
    }

    scratch::Cwd scratch_;
};

}  // namespace mixtest
