// Transmitter set-up pages (configuration, stick and touch calibration, clock)
// and the timer and telemetry pages: the state they share with their tests.
#pragma once

#include "pages/480x272x16/pages.h"

// Steps of the stick calibration.
enum CalibrateState {
    CALI_CENTER = 0,
    CALI_MAXMIN = 1,
    CALI_SUCCESS = 2,
    CALI_SUCCESSEXIT = 3,
    CALI_EXIT = 4,
};
void PAGE_CalibSetState(enum CalibrateState state);
enum CalibrateState PAGE_CalibGetState();

// Touch calibration: the step (0 to 6) the page is in.
int PAGE_TouchStep();

// Raw touch points to the panel calibration that maps them onto the two targets.
struct TouchCalibration PAGE_TouchCalibrationFrom(s32 x1, s32 y1, s32 x2, s32 y2);

// Telemetry monitor layout: one entry per shown value.
struct TelemLayout {
    u8 item;
    u16 name_x, name_y, value_x, value_y;
    u8 name_w, value_w;
};
enum { TELEM_OFFSET_X = 80, TELEM_OFFSET_Y = 16 };
// The layout of a telemetry family (TELEM_DEVO, TELEM_DSM, TELEM_FRSKY) and its length.
const struct TelemLayout *PAGE_TelemLayout(int family, int *count);

// A label look whose font fits `text` into `width` pixels: the look's own
// font when it fits, else the narrow font, else the small one.
struct LabelDesc PAGE_FitLabel(const struct LabelDesc *desc, const char *text, u16 width);
