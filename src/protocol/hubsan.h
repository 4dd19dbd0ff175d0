// Hubsan quadcopters (A7105): the telemetry decoder the receive window uses.
#pragma once

#include "common.h"

// Decodes one packet received from the model (any length; only the first
// `len` bytes are looked at) into the Telemetry record: a battery report
// with a good checksum sets the first Devo-family voltage.
void HUBSAN_ParseTelemetry(const u8 *pkt, unsigned len);
