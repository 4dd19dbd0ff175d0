// Neutral defaults for operations of other areas that start-up, the event
// loop and the host layer call; the real definitions replace them at link
// time.
#include <cstdlib>

#include "target.h"

// Configuration files
// Graphics
[[gnu::weak]] u8 LCD_SetFont(unsigned int) {
    return 0;
}
[[gnu::weak]] void LCD_SetFontColor(u16) {}
[[gnu::weak]] void LCD_Clear(unsigned int) {}
[[gnu::weak]] void LCD_DrawUSBLogo(int, int) {}
// Services
// GUI and pages
[[gnu::weak]] void GUI_HandleButtons(u8) {}
[[gnu::weak]] void GUI_DrawScreen() {}
[[gnu::weak]] void GUI_RefreshScreen() {}
[[gnu::weak]] u8 GUI_CheckTouch(struct touch *, u8) {
    return 0;
}
[[gnu::weak]] void GUI_TouchRelease() {}
[[gnu::weak]] void PAGE_Init() {}
[[gnu::weak]] void PAGE_Event() {}
[[gnu::weak]] void PAGE_Test() {}
[[gnu::weak]] int PAGE_GetID() {
    return 0;
}
[[gnu::weak]] const char *PAGE_GetName(int) {
    return "";
}
// Mixer and inputs
[[gnu::weak]] void MIXER_Init() {}
[[gnu::weak]] void MIXER_CalcChannels() {}
// Radio
[[gnu::weak]] int CYRF_MaxPower() {
    return TXPOWER_100mW;
}
// Emulated controls
[[gnu::weak]] extern const char *const emu_shortcuts[NUM_TX_INPUTS] = {};
