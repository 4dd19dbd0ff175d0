// DEVO protocol (CYRF6936): the command entry and the telemetry decoder.
#pragma once

#include "common.h"
#include "protocol/protocol.h"

uintptr_t DEVO_Cmds(enum ProtoCmds cmd);
// Decodes one received 16-byte frame (still scrambled, as the chip delivers
// it) into the Telemetry record; foreign or malformed frames change nothing.
// Descrambles the buffer in place.
void DEVO_ParseTelemetry(u8 *pkt);
