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
