// Between the bench receiver files of the CC2500 and NRF24L01 families.
#pragma once

#include "target/common/emu/rx_decode.h"
#include "telemetry.h"

extern const RxDecoder rxd_frsky2way, rxd_frsky1way, rxd_frskyx, rxd_skyartec, rxd_sfhss;
const RxDecoder *RXD_FindNrf24(int protocol);

// The values set for the receivers to report, by telemetry index (the
// GPS values after the family's values). They outlive a receiver's reset:
// a value set before binding is reported once the link is up.
constexpr int RXD_TELEM_MAX = TELEM_GPS_LAST;
struct RxTelemValue {
    s32 value;
    bool set;
};
void RXD_TelemClear();
void RXD_TelemStore(int idx, s32 value);
bool RXD_TelemGet(int idx, s32 *value);
