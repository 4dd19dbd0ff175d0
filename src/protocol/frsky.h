// Entry points of the CC2500 modules beside their command entries: the
// telemetry checks (fed by the receive slots, and by tests and benchmarks
// with any buffer) and the hop step of the X module.
#pragma once

#include "common.h"

// A received two-way packet of `len` bytes (any length is safe).
void FRSKY2WAY_ParseTelemetry(const u8 *p, int len);
// A received X telemetry frame of `len` bytes (any length is safe).
void FRSKYX_CheckTelemetry(const u8 *p, int len);
// The hop step the X module drew at its last start (1 to 46).
u8 FRSKYX_HopStep();
