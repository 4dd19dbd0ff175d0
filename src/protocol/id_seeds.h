// Start values of the shift-register generator from which the protocol
// modules derive their transmitter ids. Changing one changes every id the
// modules of that family have bound with, so they stay fixed.
#pragma once

#include "common.h"

// FrSky two-way, one-way, X and S-FHSS.
constexpr u32 PROTO_FRSKY_ID_SEED = 0x4C5AB1E7u;
// The NRF24L01 modules, Hubsan and Skyartec. No byte is 0, so an id left
// unchanged by the chip identity still makes valid link settings.
constexpr u32 PROTO_NRF_ID_SEED = 0xB2C5A93Du;
