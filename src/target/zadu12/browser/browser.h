// The browser back-end's parts that do not need the browser: the page's
// events as the firmware's controls, and the screen image as canvas pixels.
#pragma once

#include "target.h"

// One page event: four words (kind, then its values) and, for keys, the text
// the key types. Values outside their range are held at the nearest end; an
// unknown kind does nothing.
enum {
    BROWSER_EVENT_WORDS = 4,
    BROWSER_KEY_DOWN = 1,       // code, shift
    BROWSER_KEY_UP = 2,         // code, shift
    BROWSER_TOUCH_DOWN = 3,     // x, y in screen pixels
    BROWSER_TOUCH_MOVE = 4,     // x, y
    BROWSER_TOUCH_UP = 5,       //
    BROWSER_SET_STICK = 6,      // analogue input 1..10, position 0..10 (the key steps)
    BROWSER_SET_SWITCH = 7,     // switch 0..7 (RUD DR .. TRN), position from 0
    BROWSER_POWER = 8,          // the power key
    BROWSER_SAVE = 9,           // save what changed now (the tab may be going away)
    BROWSER_IMPORT_MODEL = 10,  // slot: the model file at BROWSER_IMPORT_PATH
    BROWSER_SET_AXIS = 11,      // analogue input 1..10, value -10000..10000 (full resolution)
    BROWSER_RX_TELEMETRY = 12,  // telemetry index of a panel sensor; the text is its value
};
// Longest event text taken (a sensor value in the page's units); longer is cut.
enum { BROWSER_EVENT_TEXT = 48 };
enum { BROWSER_STICK_STEPS = 10, BROWSER_SWITCHES = 8 };
// The model file the page brings in waits here, outside the data directory.
#define BROWSER_IMPORT_PATH "/tmp/import.ini"

// What the page asked for that waits for the main loop (between two passes).
struct BrowserRequests {
    int save;         // save what changed, then tell the page
    int import_slot;  // 1..255: take the file at BROWSER_IMPORT_PATH as that model
};
extern struct BrowserRequests browser_requests;

// The Receiver panel (the page opened with the bench receiver): the answer
// to the last sensor value the page sent, as the window's status line says it.
struct BrowserReceiver {
    unsigned answers;  // counts the answers, so the page sees each new one
    char message[96];
};
extern struct BrowserReceiver browser_receiver;
// Up to this many sensor fields, as in the window.
enum { BROWSER_RX_SENSORS = 6 };

void BROWSER_ApplyEvent(const s32 words[BROWSER_EVENT_WORDS], const char *text);
// Number of positions of switch i (0 for an index outside the table).
int BROWSER_SwitchPositions(int i);
// The screen image (RGB, 3 bytes a pixel) as opaque RGBA canvas pixels.
void BROWSER_ToRgba(const u8 *rgb, u8 *rgba);

// Browser build only: set up the virtual clock and use the browser back-end.
void BROWSER_Setup();
// Browser build only: what waits for the main loop, run between two
// event-loop passes (the page's requests, the save every BROWSER_SAVE_MS).
void BROWSER_BetweenPasses();
// Browser build only: the transmitter's clock shows the page's local time
// of day (without it, the virtual time of day of the headless runs).
void BROWSER_UseLocalTime();

// How often the main loop saves what changed (milliseconds of firmware time).
enum { BROWSER_SAVE_MS = 250 };
// The model and the transmitter settings written when they changed.
void BROWSER_SaveIfChanged();
// Takes the model file at `path` as model `slot` when the model reader reads
// every line of it; the current model is then read again from it. Returns 0,
// or why nothing changed: the first line the reader refused, or one of
// MODEL_CHECK_UNREADABLE, MODEL_CHECK_EMPTY, BROWSER_IMPORT_*.
enum { BROWSER_IMPORT_BAD_SLOT = -10, BROWSER_IMPORT_BUSY = -11, BROWSER_IMPORT_NOT_WRITTEN = -12 };
int BROWSER_ImportModel(const char *path, int slot);
