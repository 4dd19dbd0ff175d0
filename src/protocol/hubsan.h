// Hubsan quadcopters (A7105): what the receive paths do with a packet.
#pragma once

#include "common.h"

// Decodes one packet received from the model (any length; only the first
// `len` bytes are looked at) into the Telemetry record: a battery report
// with a good checksum sets the first Devo-family voltage.
void HUBSAN_ParseTelemetry(const u8 *pkt, unsigned len);

// Handles one packet read from the model: its final bind answer completes
// binding (while the last bind step waits for it); in flight the packet goes
// to the telemetry decoder. Anything else is ignored.
void HUBSAN_ReceivePacket(const u8 *pkt, unsigned len);
