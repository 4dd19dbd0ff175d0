// Start values of the shift-register generator from which the protocol
// modules derive their transmitter ids. Changing one changes every id the
// modules of that family have bound with, so they stay fixed.
#pragma once

#include "common.h"

// The NRF24L01 modules, Hubsan, Skyartec and Joysway. No byte is 0, so an id
// left unchanged by the chip identity still makes valid link settings.
constexpr u32 PROTO_ID_SEED = 0x4C5D3A7Bu;
// FrSky two-way, one-way, X, S-FHSS and AFHDS-2A.
constexpr u32 PROTO_FRSKY_ID_SEED = 0x4C5AB1E7u;

// The model's fixed id (when it has one, low byte first) and then four zero
// bytes into the generator: the step Hubsan, Joysway and AFHDS-2A take
// before they draw their ids.
inline void PROTO_FeedFixedId(u32 *lfsr) {
    if (Model.fixed_id)
        for (int i = 0; i < 4; i++) rand32_r(lfsr, (u8)((Model.fixed_id >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; i++) rand32_r(lfsr, 0);
}
