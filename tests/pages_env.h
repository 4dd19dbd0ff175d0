// The pages running in the test process on a scratch copy of the shipped
// data directory: transmitter, display style and the trainer model loaded,
// the toolkit's and the page manager's button handlers registered, virtual
// time. Shared by the page tests and the page benchmark.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "buttons.h"
#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "support/scratch_dir.h"
#include "target.h"
#include "timer.h"

namespace pagesenv {

class Env {
   public:
    // Copies the data directory and enters it; boots to the main page.
    void start() {
        if (!scratch_.enter("tarvix-pages", true)) return;
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        RTC_SetValue(0);  // 2012-01-01 00:00:00, as a fresh emulator starts
        EMU_SetVoltage(5000);
        PROTOCOL_DeInit();
        BUTTON_Reset();
        gui.buttons = 0;
        GUI_TouchRelease();
        DIALOG_Reset();
        GUI_RemoveAllObjects();
        CONFIG_LoadTx();
        // Sticks at their start positions, switches in their first position.
        gui.rud_dr = gui.ail_dr = gui.ele_dr = gui.dr = gui.gear = gui.mix = gui.fmod = gui.hold = gui.trn =
            0;
        gui.init = 1;
        CLOCK_ResetWatchdog();
        CONFIG_ReadDisplay();
        CONFIG_ReadModel(1);
        CONFIG_ReadLang(0);
        GUI_HandleButtons(1);
        MIXER_Init();
        MIXER_CalcChannels();
        PAGE_Init();  // the welcome page
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        GUI_DrawScreen();
    }
    void stop() {
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        PAGE_MainExit();
        DIALOG_Reset();
        GUI_RemoveAllObjects();
        GUI_HandleButtons(0);
        BUTTON_Reset();
        PROTOCOL_DeInit();
        gui.buttons = 0;
        EMU_SetVoltage(5000);
        EMU_ClockSetVirtual(0);
        scratch_.leave();
    }

    // The event loop's work for ms milliseconds: button scans every 10 ms,
    // the 100 ms page event, timers and a screen refresh.
    static void run(u32 ms) {
        for (u32 t = 0; t < ms; t += 10) {
            EMU_ClockAdvance(10);
            BUTTON_Handler();
            if (CLOCK_getms() % 100 == 0) {
                MIXER_CalcChannels();
                PAGE_Event();
                TIMER_Update();
                GUI_RefreshScreen();
            }
        }
    }
    static void press(int button) {
        gui.buttons |= CHAN_ButtonMask(button);
        run(20);
    }
    static void release(int button) {
        gui.buttons &= ~CHAN_ButtonMask(button);
        run(20);
    }
    static void tap(int button) {
        press(button);
        release(button);
    }
    static void hold(int button, u32 ms) {
        press(button);
        run(ms);
        release(button);
    }
    static void touch(int x, int y, u32 ms) {
        struct touch t = {(u16)x, (u16)y, 0, 0};
        GUI_CheckTouch(&t, 0);
        for (u32 held = 500; held <= ms; held += 100) GUI_CheckTouch(&t, 1);
        GUI_TouchRelease();
    }

   private:
    scratch::Cwd scratch_;
};

}  // namespace pagesenv
