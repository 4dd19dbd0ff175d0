// The page's controls turned into what the keyboard and mouse do in the
// window: keys and the touch panel go through the same emu_ entry points,
// the on-screen sticks and switches set the same positions the keys step.
#include <cstring>

#include "config/model.h"
#include "target/common/emu/joystick.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/browser/browser.h"

namespace {
// Analogue inputs 1..10 in input order, as the keys move them.
constexpr int Gui::*stick_fields[10] = {
    &Gui::aileron, &Gui::elevator, &Gui::throttle, &Gui::rudder, &Gui::aux2,
    &Gui::aux3,    &Gui::aux4,     &Gui::aux5,     &Gui::aux6,   &Gui::aux7,
};
static_assert(sizeof(stick_fields) / sizeof(stick_fields[0]) == INP_HAS_CALIBRATION);

struct Switch {
    int Gui::*counter;
    int positions;
};
constexpr Switch switches[BROWSER_SWITCHES] = {
    {&Gui::rud_dr, 3}, {&Gui::ele_dr, 3}, {&Gui::ail_dr, 3}, {&Gui::gear, 2},
    {&Gui::mix, 3},    {&Gui::fmod, 3},   {&Gui::hold, 2},   {&Gui::trn, 2},
};

int clamp(s32 v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : (int)v;
}

// A value for one of the panel's sensors: only those the panel offers for
// the model's protocol are taken.
void rx_telemetry(s32 id, const char *text) {
    if (!EMU_RadioReceiverOn()) return;
    int ids[BROWSER_RX_SENSORS];
    const int n = EMU_RxSensorFields(ids, BROWSER_RX_SENSORS);
    for (int i = 0; i < n; i++)
        if (ids[i] == id) {
            EMU_RxSetTelemetryText(ids[i], text ? text : "", browser_receiver.message,
                                   sizeof(browser_receiver.message));
            browser_receiver.answers++;
            return;
        }
}
}  // namespace

struct BrowserReceiver browser_receiver;

int BROWSER_SwitchPositions(int i) {
    return i >= 0 && i < BROWSER_SWITCHES ? switches[i].positions : 0;
}

void BROWSER_ApplyEvent(const s32 w[BROWSER_EVENT_WORDS], const char *text) {
    char t[2] = {text ? text[0] : '\0', '\0'};
    int shift = w[2] ? 1 : 0;
    switch (w[0]) {
        case BROWSER_KEY_DOWN:
            emu_key_down(w[1], t, shift);
            break;
        case BROWSER_KEY_UP:
            emu_key_up(w[1], t, shift);
            break;
        case BROWSER_TOUCH_DOWN:
            emu_mouse_press(clamp(w[1], 0, LCD_WIDTH - 1), clamp(w[2], 0, LCD_HEIGHT - 1) + EMU_IMAGE_YPOS);
            break;
        case BROWSER_TOUCH_MOVE:
            emu_mouse_drag(clamp(w[1], 0, LCD_WIDTH - 1), clamp(w[2], 0, LCD_HEIGHT - 1) + EMU_IMAGE_YPOS);
            break;
        case BROWSER_TOUCH_UP:
            emu_mouse_release();
            break;
        case BROWSER_SET_STICK:
            if (w[1] >= 1 && w[1] <= INP_HAS_CALIBRATION)
                gui.*stick_fields[w[1] - 1] = clamp(w[2], 0, BROWSER_STICK_STEPS);
            break;
        case BROWSER_SET_SWITCH:
            if (w[1] >= 0 && w[1] < BROWSER_SWITCHES) {
                const Switch &s = switches[w[1]];
                gui.*s.counter = clamp(w[2], 0, s.positions - 1);
                gui.dr = gui.ail_dr;
            }
            break;
        case BROWSER_POWER:
            gui.powerdown = 1;
            break;
        case BROWSER_SAVE:
            browser_requests.save = 1;
            break;
        case BROWSER_IMPORT_MODEL:
            browser_requests.import_slot = clamp(w[1], 0, MAX_MODEL_NUM);
            break;
        case BROWSER_SET_AXIS:
            EMU_SetInput(w[1], w[2]);
            break;
        case BROWSER_RX_TELEMETRY:
            rx_telemetry(w[1], text);
            break;
        default:
            break;
    }
}

void BROWSER_ToRgba(const u8 *rgb, u8 *rgba) {
    for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; i++) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = 0xFF;
    }
}
