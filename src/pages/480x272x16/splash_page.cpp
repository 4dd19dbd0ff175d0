// The welcome page shown at start-up; it gives way to the main page after the
// transmitter's splash delay, at the first touch or at any navigation button.
#include "pages/480x272x16/pages.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

// Centres a picture with the version text below it, then hands over to the main page. The deadline
// is set by the first event that finds no modal dialog, not by init, which just zeroes splash_time
// to mark it unset.
const char *const TARVIX_VERSION = "Tarvix 0.9.0";

namespace {
u32 splash_time;

unsigned int splash_buttons_cb(u32 button, unsigned int flags, void *data) {
    (void)button;
    (void)flags;
    (void)data;
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 1;
}
}  // namespace

void PAGE_SplashInit(int page) {
    (void)page;
    if (Transmitter.splash_delay == 0) {
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        return;
    }
    splash_time = 0;
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(splash_buttons_cb);
    u16 w = 0, h = 0;
    LCD_ImageDimensions("media/splash.bmp", &w, &h);
    if (w < 470 && h <= 251)
        GUI_CreateImageOffset(&gui_objs.u.splash.splash_image, (u16)((480 - w) / 2), (u16)((272 - h) / 2), w,
                              h, 0, 0, "media/splash.bmp", nullptr, nullptr);
    // Five pixels below the picture: with h = 100 that spans 86 to 186 and the text starts at 191.
    GUI_CreateLabelBox(&gui_objs.u.splash.version, (u16)((480 - w) / 2), (u16)(h / 2 + 141), 0, 0,
                       &Display.font[TINY_FONT], nullptr, nullptr, TARVIX_VERSION);
}

void PAGE_SplashEvent() {
    if (GUI_IsModal()) return;
    u32 now = CLOCK_getms();
    if (splash_time == 0) {
        // The delay counts tenths of a second, so 35 gives 3500 ms. As 0 means unset, a sum that
        // wraps to 0 becomes 1.
        splash_time = now + Transmitter.splash_delay * 100u;
        if (splash_time == 0) splash_time = 1;
    }
    // The signed difference stays correct when the millisecond counter wraps.
    if ((s32)(now - splash_time) >= 0 || SPITouch_IRQ()) PAGE_ChangeByID(PAGEID_MAIN, 0);
}

void PAGE_SplashExit() {
    PAGE_SetActionCB(nullptr);
}
