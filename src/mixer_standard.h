// The standard (helicopter) mixer mode and the channel reordering between
// protocols. A standard-mode model keeps an ordinary mixer list that follows a
// fixed helicopter layout; this table says which destination carries which
// function and which switch selects flight modes, hold, gyro gain and rates.
#pragma once

#include "common.h"

enum FunctionSwitch {
    SWITCHFUNC_FLYMODE = 0,
    SWITCHFUNC_HOLD = 1,
    SWITCHFUNC_GYROSENSE = 2,
    SWITCHFUNC_DREXP_AIL = 3,
    SWITCHFUNC_DREXP_ELE = 4,
    SWITCHFUNC_DREXP_RUD = 5,
    SWITCHFUNC_LAST = 6,
};

// Gyro output channel choices (0-based output channels).
enum { GYROOUTPUT_GEAR = 4, GYROOUTPUT_AUX2 = 6 };

// Destinations as in Mixer.dest: 0..11 output channels, 12..21 virtual channels.
struct MappedSimpleChannels {
    u8 aile;                       // aileron (cyclic) mixers: virtual channel 1
    u8 elev;                       // elevator (cyclic) mixers: virtual channel 2
    u8 throttle;                   // output channel of the throttle
    u8 rudd;                       // output channel of the rudder
    u8 pitch;                      // collective pitch mixers: virtual channel 3
    u8 gear;                       // gyro output on the gear channel
    u8 aux2;                       // gyro output on the AUX2 channel
    u8 actual_aile;                // output channel of the aileron servo in the protocol's order
    u8 actual_elev;                // output channel of the elevator servo
    u8 switches[SWITCHFUNC_LAST];  // per function, the switch position source that selects it
};
extern struct MappedSimpleChannels mapped_std_channels;

void STDMIXER_Preset();
void STDMIXER_InitSwitches();
void STDMIXER_SaveSwitches();
// Rewrites the mixers of one destination for the switch of `func`; `hold_sw` (a
// switch position source, 0 for none) switches the throttle-hold mixer.
void save_switch(int dest, enum FunctionSwitch func, int hold_sw);
int STDMIXER_ValidateTraditionModel();
void STDMIXER_SetChannelOrderByProtocol();
const char *STDMIXER_ModeName(int mode);
// Moves every per-channel setting of channels 1..5 from `oldmap`'s order to the
// current protocol's order.
void RemapChannelsForProtocol(const u8 *oldmap);
