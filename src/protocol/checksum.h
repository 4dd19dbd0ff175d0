// The 8-bit sum many packets carry: their bytes added modulo 256.
#pragma once

#include "common.h"

inline u8 CHECKSUM_Sum8(const u8 *p, int n) {
    u8 s = 0;
    for (int i = 0; i < n; i++) s = (u8)(s + p[i]);
    return s;
}
