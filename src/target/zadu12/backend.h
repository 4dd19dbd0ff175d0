// The small interface between the host layer and whatever shows the
// transmitter: the FLTK window or the headless runner. The host layer calls
// only these; a back-end never calls into the firmware except through the
// control entry points of target.h.
#pragma once

#include "target.h"

struct Backend {
    void (*open)();    // show the screen (LCD_Init)
    void (*check)();   // handle pending events, never waits
    void (*poll)();    // the power switch poll: like check; a back-end with
                       // virtual time lets 1 ms pass on repeated polls
    void (*sleep)();   // wait for events for at most 100 ms (PWR_Sleep)
    void (*idle)();    // one step of a firmware busy wait
    void (*redraw)();  // the screen image changed: show it
    // Buzzer output. sound_init: 0 works, 1 the sound system failed, 2 no
    // default output device. sound_open: (re)open and start a stream that
    // plays SOUND_Render; 0 on success.
    int (*sound_init)();
    int (*sound_open)();
    void (*sound_stop)();
    void (*sound_shutdown)();
};

// The back-end in use; a neutral one (no screen, no sound, no waiting)
// until the process entry picks another.
extern const struct Backend *emu_backend;
void BACKEND_Use(const struct Backend *b);

// Back-ends.
extern const struct Backend headless_backend;
extern const struct Backend window_backend;  // only in the emulator program
void WINDOW_SetMuted(int mute);              // --mute: no sound device is opened
constexpr int WINDOW_SCALE_MAX = 4;
void WINDOW_SetScale(int n);                 // --scale N: the window drawn N times larger

// Headless runner: set up the script and outputs from emu_options (before
// start-up), and the end of a run (flushes outputs).
void HEADLESS_Setup();
// Script runner shared by both back-ends. SCRIPT_Open returns 0 on failure.
int SCRIPT_Open(const char *path);
// Runs every command due at the current firmware time. Returns 1 while the
// script has more to do, 0 once it ended.
int SCRIPT_RunDue();
int SCRIPT_Active();
// Text of side-panel field i (inputs 0-30, then channels 31-42) as the window
// shows it; null in the headless back-end, where the runner formats the
// values the panel would show.
extern const char *(*emu_panel_field)(int i);
