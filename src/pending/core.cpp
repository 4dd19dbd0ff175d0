// Neutral defaults for operations of other areas that start-up, the event
// loop and the host layer call; the real definitions replace them at link
// time.
#include <cstdlib>

#include "target.h"

// Configuration files
[[gnu::weak]] void CONFIG_LoadTx() {}
[[gnu::weak]] u8 CONFIG_ReadDisplay() {
    return 0;
}
[[gnu::weak]] u8 CONFIG_GetCurrentModel() {
    return Transmitter.current_model;
}
[[gnu::weak]] u8 CONFIG_ReadModel(int) {
    return 1;
}
[[gnu::weak]] void CONFIG_ReadLang(u8) {}
[[gnu::weak]] void CONFIG_SaveModelIfNeeded() {}
[[gnu::weak]] void CONFIG_SaveTxIfNeeded() {}
// Graphics
[[gnu::weak]] u8 LCD_SetFont(unsigned int) {
    return 0;
}
[[gnu::weak]] void LCD_SetFontColor(u16) {}
[[gnu::weak]] void LCD_Clear(unsigned int) {}
[[gnu::weak]] void LCD_DrawUSBLogo(int, int) {}
// Services
[[gnu::weak]] void MUSIC_Play(u16) {}
[[gnu::weak]] void DATALOG_Init() {}
[[gnu::weak]] void DATALOG_Update() {}
[[gnu::weak]] void TIMER_Update() {}
[[gnu::weak]] void TELEMETRY_Alarm() {}
[[gnu::weak]] u8 BATTERY_Check() {
    return 0;
}
[[gnu::weak]] void AUTODIMMER_Init() {}
[[gnu::weak]] void AUTODIMMER_Update() {}
[[gnu::weak]] void AUTODIMMER_Check() {}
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
[[gnu::weak]] void BUTTON_Handler() {}
[[gnu::weak]] void INPUT_CheckChanges() {}
[[gnu::weak]] char *INPUT_SourceName(char *str, unsigned) {
    str[0] = 0;
    return str;
}
[[gnu::weak]] const char *INPUT_ButtonName(unsigned) {
    return "";
}
[[gnu::weak]] const char *_tr(const char *str) {
    return str;
}
// Radio
[[gnu::weak]] void PROTOCOL_InitModules() {}
[[gnu::weak]] void PROTOCOL_CheckDialogs() {}
[[gnu::weak]] int CYRF_MaxPower() {
    return TXPOWER_100mW;
}
[[gnu::weak]] void CYRF_GetMfgData(u8 data[]) {
    for (int i = 0; i < 6; i++) data[i] = 0;
}
// Emulated controls
[[gnu::weak]] void emu_key_down(int, const char *, int) {}
[[gnu::weak]] void emu_key_up(int, const char *, int) {}
[[gnu::weak]] void emu_mouse_press(int, int) {}
[[gnu::weak]] void emu_mouse_drag(int, int) {}
[[gnu::weak]] void emu_mouse_release() {}
[[gnu::weak]] s32 CHAN_ReadInput(int) {
    return 0;
}
[[gnu::weak]] s32 CHAN_ReadRawInput(int) {
    return 0;
}
[[gnu::weak]] void CHAN_Init() {}
[[gnu::weak]] u32 ScanButtons() {
    return gui.buttons;
}
[[gnu::weak]] int SPITouch_IRQ() {
    return gui.mouse;
}
[[gnu::weak]] struct touch SPITouch_GetCoords() {
    return {gui.mousex, gui.mousey, 0, 0};
}
[[gnu::weak]] void SPITouch_Calibrate(s32, s32, s32, s32) {}
[[gnu::weak]] void SPITouch_Init() {}
[[gnu::weak]] void set_stick_positions() {
    gui.init = 0;
}
[[gnu::weak]] extern const char *const emu_shortcuts[NUM_TX_INPUTS] = {};
[[gnu::weak]] void USB_Connect() {
    USB_Enable(1, 1);
    while (!PWR_CheckPowerSwitch()) {
    }
    PWR_Shutdown();
}
