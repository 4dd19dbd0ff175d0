// XN297 frames sent and received through an NRF24L01 (the layer above the
// NRF24L01 driver; the driver knows nothing of it).
#pragma once

#include "common.h"

enum { XN297_UNSCRAMBLED = 0, XN297_SCRAMBLED = 1 };

// Back to the power-on state (scrambling on, 5-byte address, no CRC).
void XN297_Reset();
void XN297_SetTXAddr(const u8 *addr, int len);
void XN297_SetRXAddr(const u8 *addr, int len);
void XN297_Configure(u8 flags);
void XN297_SetScrambledMode(int mode);
u8 XN297_WritePayload(const u8 *msg, int len);
u8 XN297_ReadPayload(u8 *msg, int len);
// The CRC the XN297 appends (before the length-dependent XOR), exposed for tests.
u16 XN297_Crc16(const u8 *data, int len, u16 crc);
