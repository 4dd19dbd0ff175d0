// Game controllers and transmitters in USB-joystick mode as the emulated
// sticks, knobs, switches and buttons. The device (joystick.cpp, through SDL)
// reads axes, buttons and hats on the main thread and writes the same control
// state the keyboard writes (controls.cpp); the mapping (joystick_map.cpp)
// says which device control feeds which transmitter control.
#pragma once

#include "target.h"

enum {
    JOY_MAX_AXES = 16,
    JOY_MAX_BUTTONS = 32,
    JOY_MAX_HATS = 4,
    JOY_HAT_DIRS = 4,  // up, right, down, left: the bits 1, 2, 4, 8 of a hat value
    JOY_NUM_SWITCHES = 8,
    JOY_NAME_LEN = 128,
};

// What one device control drives.
enum JoyTargetKind : u8 {
    JT_NONE,
    JT_INPUT,        // analogue input `index` 1..10 (sticks, then the six knobs)
    JT_FUNCTION,     // stick function `index` 1..4 (AIL, ELE, THR, RUD), placed by the stick mode
    JT_SWITCH_NEXT,  // switch `index` 0..7 to its next position on each press
    JT_SWITCH_POS,   // switch `index` 0..7 to position `pos` while pressed
    JT_BUTTON,       // transmitter button `index` 1..18, held while pressed
};
struct JoyTarget {
    u8 kind;
    u8 index;
    u8 pos;
};

struct JoyAxis {
    JoyTarget target;  // JT_NONE, JT_INPUT or JT_FUNCTION
    u8 invert;
    u8 deadzone;  // percent of the travel on each side of the centre, 0..90
    s32 min, centre, max;
};

struct JoyMap {
    JoyAxis axis[JOY_MAX_AXES];
    JoyTarget button[JOY_MAX_BUTTONS];
    JoyTarget hat[JOY_MAX_HATS][JOY_HAT_DIRS];
};

// ------------------------------------------------------------ mapping (joystick_map.cpp)
// Nothing mapped, every axis with the full 16-bit range.
void JOYMAP_Clear(struct JoyMap *map);
// The common transmitter layout: axes 1-4 aileron, elevator, throttle, rudder
// (placed by the stick mode), axes 5-10 the knobs, buttons 1-8 the switches.
void JOYMAP_DefaultTransmitter(struct JoyMap *map);
// The raw axis reading (-32768..32767) as an input value on the ±10000 scale.
s32 JOYMAP_AxisValue(const struct JoyAxis *axis, int raw);
// $XDG_CONFIG_HOME/tarvix/joystick.ini, else ~/.config/tarvix/joystick.ini;
// 0 when neither is known.
int JOYMAP_Path(char *out, int size);
// Applies the section named `device` (case ignored) of the file on top of
// `map`. Bad lines are skipped with a console line. 1 when the section was
// there, 0 when it (or the file) was not.
int JOYMAP_Load(const char *path, const char *device, struct JoyMap *map);
// Writes `map` for a device with these control counts as the section
// `device`, keeping every other section as it was, through a temporary file
// renamed over the old one. 1 on success.
int JOYMAP_Save(const char *path, const char *device, const struct JoyMap *map, int axes, int buttons,
                int hats);
// Target names as the file has them ("LEFT_V", "GEAR", "FMODE2", "ENTER", ...).
int JOYMAP_ParseTarget(const char *text, struct JoyTarget *out);
const char *JOYMAP_TargetName(const struct JoyTarget *t, char *buf, int size);

// ------------------------------------------------------------ control state (controls.cpp)
// The same state the keys write; the last control moved wins.
void EMU_SetInput(int input, s32 value);   // analogue input 1..10, ±10000
void EMU_SetSwitch(int sw, int pos);       // switch 0..7 to a position, or -1 for the next one
void EMU_SetButton(int button, int held);  // transmitter button 1..18
void EMU_ClearFineInputs();                // every analogue input back to its key position

// ------------------------------------------------------------ device (joystick.cpp)
// Starts the game-controller subsystem and opens device `index` (-1: the
// first found). Without a device a line says so and one plugged in later is
// picked up. 0 when the subsystem could not start.
int JOYSTICK_Start(int index);
int JOYSTICK_Active();
// Main thread, at every host event check: hot-plug and new positions.
void JOYSTICK_Poll();
// The same at most once per millisecond of firmware clock (the back-ends' checks).
void JOYSTICK_Check();
// The start positions were placed: the device's positions win again.
void JOYSTICK_Reapply();
void JOYSTICK_Stop();
// Prints the devices found; returns their number.
int JOYSTICK_List();
// Interactive calibration on the console: track the ends of every axis,
// take the centres when Enter is read from `fd`, and save. Exit status.
int JOYSTICK_Calibrate(int index, int fd);
// The same steps one at a time (tests): begin on the device, take samples,
// finish (centre from the current positions) and save.
int JOYSTICK_CalibrateBegin(int index);
void JOYSTICK_CalibrateSample();
int JOYSTICK_CalibrateFinish();
// A virtual device (tests and scripts): attach with its control counts,
// `controller` for one that presents itself as a game controller.
int JOYSTICK_AttachVirtual(int axes, int buttons, int hats, int controller);
int JOYSTICK_SetVirtual(char what, int n, int value);  // 'a' axis, 'b' button, 'h' hat
int JOYSTICK_DetachVirtual();
