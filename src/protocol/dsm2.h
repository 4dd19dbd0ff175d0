// DSM2 and DSMX protocols (CYRF6936): the command entry and the telemetry
// decoder.
#pragma once

#include "common.h"
#include "protocol/protocol.h"

uintptr_t DSM2_Cmds(enum ProtoCmds cmd);
// Decodes one received frame of `len` bytes into the Telemetry record. Frames
// longer than 16 bytes are not the receiver's and change nothing; bytes a
// shorter frame lacks count as 0xFF (no reading).
void DSM2_ParseTelemetry(const u8 *pkt, unsigned len);
// The 23 hopping channels DSMX derives from a 4-byte radio id (m0..m3).
void DSM2_DsmxChannels(const u8 id[4], u8 channels[23]);
