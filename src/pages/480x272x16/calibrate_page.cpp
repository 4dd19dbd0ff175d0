// Stick and knob calibration, and the touch panel calibration with its touch
// test. The stick calibration runs a loop of its own so the inputs are
// sampled as fast as the loop runs, not only on page events.
#include <cstring>

#include "buttons.h"
#include "pages/480x272x16/tx_pages.h"
#include "protocol/protocol.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

// ---------------------------------------------------------------- sticks
namespace {
// Runs two calibrations whose results go into Transmitter. For the sticks, PAGE_CalibInit blocks
// in a loop: the button callback moves calibrate_state from centring to travel to done, while
// sample_inputs widens the records in place. For the panel, PAGE_TouchEvent advances touch_step a
// step at a time: it takes a pen point at two known crosses, turns them into scale and offset, and
// then shows live touches. Both copy the old calibration on entry, before changing anything,
// because cancelling puts that copy back.
enum CalibrateState calibrate_state;
struct StickCalibration backup[INP_HAS_CALIBRATION];
struct buttonAction calib_action;
guiLabel_t calib_msg;
const char *calib_text;

constexpr u32 ENT = CHAN_ButtonMask(BUT_ENTER), EXIT = CHAN_ButtonMask(BUT_EXIT);

// The desktop's raw reading is on the signed ±10000 scale; the records are
// unsigned, so the reading is shifted to 0..20000 and keeps its order.
u16 raw_reading(int input) {
    // -10000 becomes 0, the middle 0 becomes 10000 and 10000 becomes 20000.
    s32 v = CHAN_ReadRawInput(input) + CHAN_MAX_VALUE;
    // Clamped before the cast, since a reading outside the scale would otherwise wrap to the far
    // end of u16 and spoil max or min.
    return (u16)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

// The least travel on each side of the centre that counts as a moved control:
// 2 % of the full reading range, far above the noise of a control left alone.
constexpr u16 MIN_TRAVEL = 400;

// With zero at 10000, max 10400 and min 9600 just pass; max 10399 fails, however far the control
// went the other way.
bool moved_both_ways(const StickCalibration &c) {
    return c.max >= c.zero && c.min <= c.zero && c.max - c.zero >= MIN_TRAVEL && c.zero - c.min >= MIN_TRAVEL;
}

const char *calib_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return calib_text;
}

// Takes the untranslated text and translates it here. The label's callback reads calib_text at
// drawing time, so the pointer is set before the redraw.
void show_message(const char *text) {
    calib_text = _tr(text);
    // A shorter text must not leave the end of the longer one behind.
    GUI_DrawBackground(calib_msg.header.box.x, calib_msg.header.box.y, calib_msg.header.box.width,
                       calib_msg.header.box.height);
    _GUI_Redraw(&calib_msg.header);
}

// One ENT release advances one step. The centre is a single reading taken at that moment, so the
// controls must be at rest then.
void calib_enter() {
    switch (calibrate_state) {
        case CALI_CENTER:
            for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
                Transmitter.calibration[i].zero = raw_reading(i + 1);
                // Max and min start at the opposite ends of u16 so that the samples that follow
                // replace them. This also discards what sample_inputs recorded during centring.
                Transmitter.calibration[i].max = 0;
                Transmitter.calibration[i].min = 0xFFFF;
            }
            show_message(_tr_noop("Move sticks and knobs\nto max & min positions\nthen press ENT"));
            calibrate_state = CALI_MAXMIN;
            break;
        case CALI_MAXMIN: {
            int refused = 0;
            for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
                StickCalibration &c = Transmitter.calibration[i];
                if (!moved_both_ways(c)) {
                    // A control that never moved would give a zero or tiny
                    // range to divide by: keep what it had.
                    tfp_printf(_tr_noop("Input %d: not moved, calibration kept\n"), i + 1);
                    c = backup[i];
                    refused++;
                    continue;
                }
                tfp_printf(_tr_noop("Input %d: Max: %d Min: %d Zero: %d\n"), i + 1, c.max, c.min, c.zero);
            }
            if (refused)
                show_message(_tr_noop(
                    "Calibration done.\nControls that did not move\nkeep their calibration.\nPress ENT."));
            else
                show_message(_tr_noop("Calibration done.\n \nPress ENT."));
            calibrate_state = CALI_SUCCESS;
            break;
        }
        case CALI_SUCCESS:
            // Ends the loop in PAGE_CalibInit, which leaves the new records in place.
            calibrate_state = CALI_SUCCESSEXIT;
            break;
        default:
            break;
    }
}

unsigned calib_buttons_cb(u32 buttons, unsigned flags, void *data) {
    (void)data;
    // The press is taken too, so that its release comes back here.
    if (!(flags & BUTTON_RELEASE)) return 1;
    // EXIT cancels until the results are accepted; on the final message it does the same as ENT
    // and keeps them. If both buttons are reported, EXIT wins.
    if (buttons & EXIT)
        calibrate_state = calibrate_state == CALI_SUCCESS ? CALI_SUCCESSEXIT : CALI_EXIT;
    else if (buttons & ENT)
        calib_enter();
    return 1;
}

// A reading that raises max is not also tried as min. After the reset, a control resting at 10000
// sets max on the first pass and min on the second, giving a travel of 0, which moved_both_ways
// refuses.
void sample_inputs() {
    for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
        StickCalibration &c = Transmitter.calibration[i];
        u16 v = raw_reading(i + 1);
        if (v > c.max)
            c.max = v;
        else if (v < c.min)
            c.min = v;
    }
}
}  // namespace

// Setting CALI_SUCCESSEXIT or CALI_EXIT ends a running stick calibration, the latter restoring the
// backup. A state set before PAGE_CalibInit is lost, as that starts at CALI_CENTER.
void PAGE_CalibSetState(enum CalibrateState state) {
    calibrate_state = state;
}
enum CalibrateState PAGE_CalibGetState() {
    return calibrate_state;
}

// Does not return until the calibration is accepted or cancelled, so the loop itself must serve
// the watchdog, power switch, buttons and screen.
void PAGE_CalibInit(int page) {
    (void)page;
    PROTOCOL_DeInit();
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    calibrate_state = CALI_CENTER;
    // Must precede the loop, whose first pass may already change max and min.
    memcpy(backup, Transmitter.calibration, sizeof(backup));
    calib_text = _tr("Center all \nsticks and knobs\nthen press ENT");
    GUI_CreateLabelBox(&calib_msg, 1, 40, 478, 100, &Display.font[DEFAULT_FONT], calib_text_cb, nullptr,
                       nullptr);
    BUTTON_RegisterCallback(&calib_action, ENT | EXIT, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_PRIORITY,
                            calib_buttons_cb, nullptr);
    GUI_DrawScreen();
    while (calibrate_state != CALI_SUCCESSEXIT && calibrate_state != CALI_EXIT) {
        CLOCK_ResetWatchdog();
        PRIORITY_CLEAR(MEDIUM_PRIORITY);
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
        BUTTON_Handler();
        // Redraws wait for the low priority tick, while sampling goes on with each pass.
        if (priority_ready & (1 << LOW_PRIORITY)) {
            PRIORITY_CLEAR(LOW_PRIORITY);
            GUI_RefreshScreen();
        }
        sample_inputs();
        PWR_Sleep();
    }
    BUTTON_UnregisterCallback(&calib_action);
    if (calibrate_state == CALI_EXIT) memcpy(Transmitter.calibration, backup, sizeof(backup));
    PAGE_Pop();
}

// ---------------------------------------------------------------- touch panel
namespace {
constexpr s32 TARGET1_X = 20, TARGET1_Y = 52, TARGET2_X = 460, TARGET2_Y = 252;
// Odd sizes centre exactly on a pixel: the cross reaches 5 pixels either way and the marker 8. At
// target 1 the marker spans x 12 to 28 around a cross from 15 to 25.
constexpr int CROSS = 11, MARK = 17;

struct {
    guiLabel_t title;
    guiRect_t marker;
    guiLabel_t msg;
    guiLabel_t test;
} touch_objs;
int touch_step;
// latest follows the pen while it is down, point1 keeps the first target's result, and shown is
// what the test label displays.
struct touch point1, latest, shown;
struct TouchCalibration saved_touch;
// Shared by the message and test callbacks, so a returned text lasts only until the next call of
// either.
char touch_text[32];

void draw_cross(s32 cx, s32 cy) {
    u16 color = Display.font[DEFAULT_FONT].font_color;
    LCD_DrawFastHLine((u16)(cx - CROSS / 2), (u16)cy, CROSS, color);
    LCD_DrawFastVLine((u16)cx, (u16)(cy - CROSS / 2), CROSS, color);
}

const char *touch_msg_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    tfp_snprintf(touch_text, sizeof(touch_text), _tr("Touch target %d"), touch_step < 3 ? 1 : 2);
    return touch_text;
}

const char *touch_title_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return (const char *)data;
}

const char *touch_test_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    tfp_snprintf(touch_text, sizeof(touch_text), "%d*%d-%d-%d", shown.x, shown.y, shown.z1, shown.z2);
    return touch_text;
}

// Updates the driver and the stored record together, so the two agree both after a calibration and
// after a cancel.
void apply_touch(const TouchCalibration &c) {
    SPITouch_Calibrate(c.xscale, c.yscale, c.xoffset, c.yoffset);
    Transmitter.touch = c;
}

void finish_calibration() {
    tfp_printf("T1:(%d, %d)\n", point1.x, point1.y);
    tfp_printf("T2:(%d, %d)\n", latest.x, latest.y);
    TouchCalibration c = PAGE_TouchCalibrationFrom(point1.x, point1.y, latest.x, latest.y);
    tfp_printf("Debug: scale(%d, %d) offset(%d, %d)\n", (int)c.xscale, (int)c.yscale, (int)c.xoffset,
               (int)c.yoffset);
    apply_touch(c);
    // The old widgets go first because the title object is created again below with new text.
    GUI_RemoveObj(&touch_objs.msg.header);
    GUI_RemoveObj(&touch_objs.marker.header);
    GUI_RemoveObj(&touch_objs.title.header);
    GUI_CreateLabelBox(&touch_objs.title, 40, 10, 0, 0, &Display.font[TITLE_FONT], touch_title_cb, nullptr,
                       _tr("Touch Test"));
    shown = latest;
    GUI_CreateLabelBox(&touch_objs.test, 165, 123, 150, 25, &Display.font[NORMALBOX_FONT], touch_test_cb,
                       nullptr, nullptr);
    // The crosses were drawn outside the widgets; the test screen starts clean.
    GUI_RedrawAllObjects();
}

unsigned touch_buttons_cb(u32 buttons, unsigned flags, void *data) {
    (void)data;
    if (!(buttons & EXIT)) return 0;
    // Acts on release but takes the press as well. Until step 6 the driver still has the identity
    // set by PAGE_TouchInit, so the saved values must be put back.
    if (flags & BUTTON_RELEASE) {
        // Leaving before the second target keeps the calibration the panel had.
        if (touch_step < 6) apply_touch(saved_touch);
        PAGE_Pop();
    }
    return 1;
}
}  // namespace

// Scales are 16.16 fixed point, chosen so that raw * scale / 65536 + offset lands on the target.
// Raw x of 100 and 980 give 440 * 65536 / 880 = 32768, a half, and offset 20 - 50 = -30; 980 then
// maps to 460. A panel that counts backwards gives a negative scale.
struct TouchCalibration PAGE_TouchCalibrationFrom(s32 x1, s32 y1, s32 x2, s32 y2) {
    TouchCalibration c = {0x10000, 0x10000, 0, 0};
    // Two points on one line give no scale; keep the identity rather than divide by zero.
    if (x2 != x1) c.xscale = (s32)((s64)(TARGET2_X - TARGET1_X) * 65536 / (x2 - x1));
    if (y2 != y1) c.yscale = (s32)((s64)(TARGET2_Y - TARGET1_Y) * 65536 / (y2 - y1));
    // The product needs 64 bits: raw x of 100 and 101 give a scale of 28835840, and 100 times that
    // exceeds s32.
    c.xoffset = (s32)(TARGET1_X - (s64)c.xscale * x1 / 65536);
    c.yoffset = (s32)(TARGET1_Y - (s64)c.yscale * y1 / 65536);
    return c;
}

int PAGE_TouchStep() {
    return touch_step;
}

void PAGE_TouchInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    memset(&touch_objs, 0, sizeof(touch_objs));
    saved_touch = Transmitter.touch;
    // With the identity in place the pen points come in uncorrected; otherwise the new scale would
    // be worked out on top of the old one.
    SPITouch_Calibrate(0x10000, 0x10000, 0, 0);
    touch_step = 0;
    GUI_CreateLabelBox(&touch_objs.title, 40, 10, 0, 0, &Display.font[TITLE_FONT], touch_title_cb, nullptr,
                       _tr("Touch Calibrate"));
    // An outline in the selection colour around the cross shows where to touch.
    LabelDesc marker = {0, LABEL_TRANSPARENT, 0, 0, Display.select_color};
    GUI_CreateRect(&touch_objs.marker, TARGET1_X - MARK / 2, TARGET1_Y - MARK / 2, MARK, MARK, &marker);
    GUI_CreateLabelBox(&touch_objs.msg, 190, 126, 100, 20, &Display.font[DEFAULT_FONT], touch_msg_cb, nullptr,
                       nullptr);
    PAGE_SetActionCB(touch_buttons_cb);
}

// Steps 0 and 3 draw a cross, 1 and 4 wait for the pen, 2 and 5 follow it until it lifts, and 6 is
// the touch test.
void PAGE_TouchEvent() {
    switch (touch_step) {
        case 0:
            // Pending widget drawing is done first so that it does not paint over the cross, which
            // goes straight to the LCD.
            GUI_RefreshScreen();
            draw_cross(TARGET1_X, TARGET1_Y);
            touch_step = 1;
            break;
        case 1:
        case 4:
            if (SPITouch_IRQ()) {
                latest = SPITouch_GetCoords();
                touch_step++;
            }
            break;
        case 2:
        case 5:
            if (SPITouch_IRQ()) {
                // Overwritten while the pen stays down, so the point used is the last one before
                // it lifts and the user can slide onto the cross.
                latest = SPITouch_GetCoords();
            } else if (touch_step == 2) {
                point1 = latest;
                touch_objs.marker.header.box.x = TARGET2_X - MARK / 2;
                touch_objs.marker.header.box.y = TARGET2_Y - MARK / 2;
                GUI_RedrawAllObjects();
                touch_step = 3;
            } else {
                finish_calibration();
                touch_step = 6;
            }
            break;
        case 3:
            GUI_RefreshScreen();
            draw_cross(TARGET2_X, TARGET2_Y);
            touch_step = 4;
            break;
        default:
            if (SPITouch_IRQ()) {
                struct touch t = SPITouch_GetCoords();
                // Pressure changes alone do not redraw the label; z1 and z2 are refreshed along
                // with a new position. After the pen lifts, the last touch stays on show.
                if (t.x != shown.x || t.y != shown.y) {
                    shown = t;
                    _GUI_Redraw(&touch_objs.test.header);
                }
            }
            break;
    }
}
