// The welcome page shown at start-up; it gives way to the main page after the
// transmitter's splash delay, at the first touch or at any navigation button.
#include "config/model.h"
#include "config/tx.h"
#include "pages/480x272x16/pages.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

// Centres a picture with the version text below it, then hands over to the main page. The deadline
// is set by the first event that finds no modal dialog, not by init, which just zeroes splash_time
// to mark it unset.
const char *const TARVIX_VERSION = "Tarvix 0.9.0";

namespace {
constexpr u8 NOTICE_DELAY = 35;  // tenths of a second the notice shows without a splash delay
constexpr u16 NOTICE_LINE_H = 12;

u32 splash_time;
u8 splash_delay;
char notice_text[2][64];

// One line for a file that did not load cleanly; empty when it did.
void notice_for(char *out, int len, const char *path, int damage) {
    out[0] = 0;
    if (damage > 0)
        tfp_snprintf(out, len, _tr("%s is damaged at line %d"), path, damage);
    else if (damage < 0)
        tfp_snprintf(out, len, _tr("%s could not be read"), path);
}

// The start screen says which file did not load cleanly, so the pilot knows
// why the model or the settings look as they do. 1 when there is something to say.
int build_notices() {
    char path[32];
    notice_for(notice_text[0], sizeof(notice_text[0]), get_model_file(path, CONFIG_GetCurrentModel()),
               CONFIG_ModelDamage());
    notice_for(notice_text[1], sizeof(notice_text[1]), "tx.ini", CONFIG_TxDamage());
    return notice_text[0][0] || notice_text[1][0];
}

void show_notices() {
    int lines = (notice_text[0][0] ? 1 : 0) + (notice_text[1][0] ? 1 : 0);
    u16 y = (u16)(LCD_HEIGHT - NOTICE_LINE_H * lines);
    for (int i = 0; i < 2; i++) {
        if (!notice_text[i][0]) continue;
        GUI_CreateLabelBox(&gui_objs.u.splash.notice[i], 4, y, 0, 0, &Display.font[TINY_FONT], nullptr,
                           nullptr, notice_text[i]);
        y = (u16)(y + NOTICE_LINE_H);
    }
}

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
    const int notices = build_notices();
    // Without a splash delay the start screen still shows a notice for a while.
    splash_delay = Transmitter.splash_delay ? Transmitter.splash_delay : notices ? NOTICE_DELAY : 0;
    if (splash_delay == 0) {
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
    // Two notice lines reach up to where the version stands: it moves up above them.
    const int lines = (notice_text[0][0] ? 1 : 0) + (notice_text[1][0] ? 1 : 0);
    const int below = LCD_HEIGHT - NOTICE_LINE_H * (lines + 1);
    const u16 version_y = (u16)(h / 2 + 141 < below ? h / 2 + 141 : below);
    GUI_CreateLabelBox(&gui_objs.u.splash.version, (u16)((480 - w) / 2), version_y, 0, 0,
                       &Display.font[TINY_FONT], nullptr, nullptr, TARVIX_VERSION);
    show_notices();
}

void PAGE_SplashEvent() {
    if (GUI_IsModal()) return;
    u32 now = CLOCK_getms();
    if (splash_time == 0) {
        splash_time = now + splash_delay * 100u;
        if (splash_time == 0) splash_time = 1;
    }
    if ((s32)(now - splash_time) >= 0 || SPITouch_IRQ()) PAGE_ChangeByID(PAGEID_MAIN, 0);
}

void PAGE_SplashExit() {
    PAGE_SetActionCB(nullptr);
}
