// The checks packets carry: the 8-bit sum of their bytes and the bitwise
// CRCs of the modules that do not leave the CRC to the chip.
#pragma once

#include "common.h"

inline u8 CHECKSUM_Sum8(const u8 *p, int n) {
    u8 s = 0;
    for (int i = 0; i < n; i++) s = (u8)(s + p[i]);
    return s;
}

// CRC-8, polynomial 0x07, most significant bit first, from `crc`.
inline u8 CHECKSUM_Crc8(u8 crc, const u8 *p, int n) {
    for (int i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (u8)((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// CRC-16, polynomial 0x1021, most significant bit first, from `crc`.
inline u16 CHECKSUM_Crc16(u16 crc, const u8 *p, int n) {
    for (int i = 0; i < n; i++) {
        crc ^= (u16)(p[i] << 8);
        for (int b = 0; b < 8; b++) crc = (crc & 0x8000) ? (u16)((crc << 1) ^ 0x1021) : (u16)(crc << 1);
    }
    return crc;
}

// The same CRC-16 reflected (polynomial 0x8408, least significant bit
// first), from `crc`.
inline u16 CHECKSUM_Crc16Reflected(u16 crc, const u8 *p, int n) {
    for (int i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (crc & 1) ? (u16)((crc >> 1) ^ 0x8408) : (u16)(crc >> 1);
    }
    return crc;
}
