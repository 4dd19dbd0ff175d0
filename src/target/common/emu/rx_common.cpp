// What the bench receivers share: scaling, checksums, the answer path and
// the table of receivers by protocol.
#include "target/common/emu/rx_decode.h"

#include "target/common/emu/rx_internal.h"

s32 RXD_Scale(s32 v, s32 lo, s32 hi) {
    s64 num = (s64)(v - lo) * 20000 - (s64)(hi - lo) * 10000;
    s64 den = hi - lo;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Round half away from zero so that centre values land on 0.
    s64 q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return (s32)q;
}

u8 RXD_Sum(const u8 *p, int n) {
    u8 s = 0;
    for (int i = 0; i < n; i++) s = (u8)(s + p[i]);
    return s;
}

u8 RXD_Xor(const u8 *p, int n) {
    u8 s = 0;
    for (int i = 0; i < n; i++) s ^= p[i];
    return s;
}

void RXD_Reply(int chip, const u8 *data, unsigned len, int framing) {
    EMU_AirQueue(chip, data, len, framing);
}

namespace {
RxTelemValue telem_values[RXD_TELEM_MAX];
}

void RXD_TelemClear() {
    for (auto &t : telem_values) t.set = false;
}

void RXD_TelemStore(int idx, s32 value) {
    if (idx > 0 && idx < RXD_TELEM_MAX) telem_values[idx] = {value, true};
}

bool RXD_TelemGet(int idx, s32 *value) {
    if (idx <= 0 || idx >= RXD_TELEM_MAX || !telem_values[idx].set) return false;
    *value = telem_values[idx].value;
    return true;
}

const RxDecoder *RXD_Find(int protocol) {
    switch (protocol) {
        case PROTOCOL_FRSKY2WAY:
            return &rxd_frsky2way;
        case PROTOCOL_FRSKY1WAY:
            return &rxd_frsky1way;
        case PROTOCOL_FRSKYX:
            return &rxd_frskyx;
        case PROTOCOL_SKYARTEC:
            return &rxd_skyartec;
        case PROTOCOL_SFHSS:
            return &rxd_sfhss;
        default:
            return RXD_FindNrf24(protocol);
    }
}
