// The browser back-end's parts that do not need the browser: the page's
// events as the firmware's controls, and the screen image as canvas pixels.
#pragma once

#include "target.h"

// One page event: four words (kind, then its values) and, for keys, the text
// the key types. Values outside their range are held at the nearest end; an
// unknown kind does nothing.
enum {
    BROWSER_EVENT_WORDS = 4,
    BROWSER_KEY_DOWN = 1,    // code, shift
    BROWSER_KEY_UP = 2,      // code, shift
    BROWSER_TOUCH_DOWN = 3,  // x, y in screen pixels
    BROWSER_TOUCH_MOVE = 4,  // x, y
    BROWSER_TOUCH_UP = 5,    //
    BROWSER_SET_STICK = 6,   // analogue input 1..10, position 0..10 (the key steps)
    BROWSER_SET_SWITCH = 7,  // switch 0..7 (RUD DR .. TRN), position from 0
    BROWSER_POWER = 8,       // the power key
};
enum { BROWSER_STICK_STEPS = 10, BROWSER_SWITCHES = 8 };
void BROWSER_ApplyEvent(const s32 words[BROWSER_EVENT_WORDS], const char *text);
// Number of positions of switch i (0 for an index outside the table).
int BROWSER_SwitchPositions(int i);
// The screen image (RGB, 3 bytes a pixel) as opaque RGBA canvas pixels.
void BROWSER_ToRgba(const u8 *rgb, u8 *rgba);

// Browser build only: set up the virtual clock and use the browser back-end.
void BROWSER_Setup();
