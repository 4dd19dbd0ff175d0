// What the one-way and two-way FrSky links share: the CC2500 set-up (reset,
// the register table, transmit mode at the model's power, idle) and the head
// of their bind packets.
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

// The head of a FrSky bind packet, bytes 0 to 5: `len` (the length byte),
// 0x03 0x01, the id (low byte first) and `first`, the index of the first of
// the five hop channels the packet carries from byte 6 on.
void FRSKY_BindHead(u8 *p, u8 len, u32 id, u8 first);
