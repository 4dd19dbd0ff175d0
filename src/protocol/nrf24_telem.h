// Telemetry decoders of the NRF24L01 modules. Each takes a received
// payload of any length and content; a payload that is too short or fails
// its checks changes nothing. Return 1 when the payload was taken.
#pragma once

#include "common.h"

int BAYANG_ParseTelemetry(const u8 *p, int len);
// Frame loss bookkeeping of the Bayang telemetry: called once per callback;
// every 1000 calls the packets taken in that span become
// TELEM_DSM_FLOG_FRAMELOSS, marked updated when fewer than in the span before.
void BAYANG_CountTelemetrySpan();
void BAYANG_ResetTelemetry();

int CFLIE_ParseAck(const u8 *p, int len);
int INAV_ParseAck(const u8 *p, int len);
