// The CC2500 set-up of the one-way and two-way FrSky links (reset, the
// register table, transmit mode at the model's power, idle).
#pragma once

#include "common.h"

// The registers in which the two links differ.
struct FrskyRadio {
    u8 pktlen, patable, freq1;
    u8 freq0;  // FREQ0 before the coarse tuning is added
    u8 mdmcfg3, mdmcfg2, deviatn, agcctrl2;
};

// `fine` goes to FSCTRL0, `course` is added to FREQ0 (the frequency options).
void FRSKY_SetupCC2500(const FrskyRadio &r, s8 fine, s8 course);
