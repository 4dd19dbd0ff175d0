// Source numbering and names, source selection, button names and the watcher
// that reports which input the user just moved.
#pragma once

#include "common.h"

// Sources 0..31: the transmitter's own inputs. 32..43 output channels, 44..53
// virtual channels, 54..61 PPM inputs; bit 7 of a stored source inverts it.
enum Input {
    INP_NONE = 0,
    INP_AILERON,
    INP_ELEVATOR,
    INP_THROTTLE,
    INP_RUDDER,
    INP_AUX2,
    INP_AUX3,
    INP_AUX4,
    INP_AUX5,
    INP_AUX6,
    INP_AUX7,
    INP_RUD_DR0,
    INP_RUD_DR1,
    INP_RUD_DR2,
    INP_ELE_DR0,
    INP_ELE_DR1,
    INP_ELE_DR2,
    INP_AIL_DR0,
    INP_AIL_DR1,
    INP_AIL_DR2,
    INP_GEAR0,
    INP_GEAR1,
    INP_MIX0,
    INP_MIX1,
    INP_MIX2,
    INP_FMOD0,
    INP_FMOD1,
    INP_FMOD2,
    INP_HOLD0,
    INP_HOLD1,
    INP_TRN0,
    INP_TRN1,
    INP_LAST,  // 32
};
static_assert(INP_LAST == NUM_TX_INPUTS + 1);

constexpr unsigned SRC_FIRST_CHANNEL = INP_LAST;                           // 32: Ch1
constexpr unsigned SRC_FIRST_VIRT = SRC_FIRST_CHANNEL + NUM_OUT_CHANNELS;  // 44: Virt1
constexpr unsigned SRC_FIRST_PPM = SRC_FIRST_VIRT + NUM_VIRT_CHANNELS;     // 54: PPM1
constexpr unsigned SRC_LAST = SRC_FIRST_PPM + NUM_PPM_INPUTS - 1;          // 61
constexpr int SOURCE_NAME_SIZE = 32;  // buffer size the name operations may fill
static_assert(SRC_LAST == (unsigned)NUM_SOURCES);

// Buttons 1..18; button N is bit N-1 of a button mask.
enum Button {
    BUT_NONE = 0,
    BUT_TRIM_LV_NEG,
    BUT_TRIM_LV_POS,
    BUT_TRIM_RV_NEG,
    BUT_TRIM_RV_POS,
    BUT_TRIM_LH_NEG,
    BUT_TRIM_LH_POS,
    BUT_TRIM_RH_NEG,
    BUT_TRIM_RH_POS,
    BUT_TRIM_L_NEG,
    BUT_TRIM_L_POS,
    BUT_TRIM_R_NEG,
    BUT_TRIM_R_POS,
    BUT_LEFT,
    BUT_RIGHT,
    BUT_DOWN,
    BUT_UP,
    BUT_ENTER,
    BUT_EXIT,
    BUT_LAST,  // 19
};
constexpr u32 CHAN_ButtonMask(unsigned btn) {
    return btn && btn < BUT_LAST ? 1u << (btn - 1) : 0u;
}

// Names of the physical sticks, inputs 1..4 before stick-mode mapping.
extern const char *const tx_stick_names[NUM_STICKS];

// Stick-mode mapping: which logical input a physical stick feeds (the mapping
// is its own inverse, so it serves both ways). It belongs to the inputs: the
// input watcher and the mixer both map through it, and the mixer sits above.
inline unsigned MIXER_MapChannel(unsigned channel) {
    const bool swap_1_4 = Transmitter.mode == MODE_3 || Transmitter.mode == MODE_4;
    const bool swap_2_3 = Transmitter.mode == MODE_2 || Transmitter.mode == MODE_4;
    if (swap_1_4 && (channel == 1 || channel == 4)) return 5 - channel;
    if (swap_2_3 && (channel == 2 || channel == 3)) return 5 - channel;
    return channel;
}

// Name forms; each writes at most SOURCE_NAME_SIZE characters (end included)
// into str and returns str.
char *INPUT_SourceName(char *str, unsigned src);                  // positions, user names
char *INPUT_SourceNameReal(char *str, unsigned src);              // positions, virtuals by number
char *INPUT_SourceNameAbbrevSwitch(char *str, unsigned src);      // no positions, user names
char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src);  // no positions, by number

int INPUT_SwitchPos(unsigned src);     // 0..2, -1 when src is not a switch position
int INPUT_NumSwitchPos(unsigned src);  // 2 or 3, 0 when src is not a switch position
unsigned INPUT_GetFirstSwitch(unsigned src);
unsigned INPUT_GetAbbrevSource(unsigned origval, unsigned newval, int dir);
unsigned INPUT_SelectSource(unsigned src, int dir, u8 *changed);
unsigned INPUT_SelectAbbrevSource(unsigned src, int dir);
unsigned INPUT_SelectInput(unsigned src, unsigned newsrc, u8 *changed);
// Older names still accepted in model files: name number idx (from 0) and
// the source it stands for; nullptr past the last one.
const char *INPUT_MapSourceName(unsigned idx, unsigned *val);
const char *INPUT_ButtonName(unsigned button);
void INPUT_CheckChanges();
// Tests: forget what the input watcher saw last.
void INPUT_ResetChanges();
// Tests: receive the watcher's reports instead of the GUI (nullptr: the GUI).
void INPUT_SetReportHook(void (*hook)(int src, int value));
// Where the watcher reports a moved input when no hook is set: the GUI, wired
// in by the start-up code (the GUI sits above the inputs and reads them).
struct InputSink {
    void (*moved)(int src, int value);
};
extern const struct InputSink input_sink;
