// The bench's WK2801, WK2601 and WK2401 receivers (CYRF6936, one SOP code).
//
// Read from the WK layout: 16-byte packets with a common tail, byte 10 id
// bits 0-7 (WK2401: bits 1-3 only), byte 11 id bits 8-15, byte 12 id bits
// 16-19 in the high nibble and the packet number 0-11 in the low nibble,
// byte 14 the XOR and byte 15 the sum of bytes 0-13, each starting from the
// packet kind's value (bind: the template's last byte; WK2801 data 0x25,
// beacon 0x1C; WK2601 data 0x3A; WK2401 data 0x00).
//
// Bind packets (byte 6 0xFF, bytes 7-8 0, byte 9 0x32) carry the three
// channels in bytes 2, 3 and 5. Packets 0-3 of each twelve go on the first
// channel, 4-7 on the second, 8-11 on the third: the receiver predicts the
// next number and its channel.
//
// Data, magnitudes with their signs:
//   WK2801: channels 1-8 of 400 per 100 %, low bytes in 0-3 and 5-8, the
//   top two bits in bytes 4 (high) and 9, channel 1 in the highest pair,
//   signs in byte 13 bit i. Byte 9 0x99 / 0xE4 / 0x1B with channels in
//   bytes 6-8 marks a beacon (checks from 0x1C): no servo values.
//   WK2601 ("5+1", the plain mode): channels 1-4 of 400 per 100 %, low
//   bytes in 0-3, byte 4 per channel (channel 1 highest) bit 1 the sign and
//   bit 0 bit 8; channel 5 on / off in byte 8 bit 0 (+10000 / -10000);
//   channel 7 in frame 0 (byte 9 bits 1-0) as p: byte 6 plus byte 9 bits
//   5-4 as bits 8-9, 512 + 512 per 100 %.
//   WK2401: channels 1-4 as a coarse a and a fine b in bytes (0, 1), (2, 3),
//   (5, 6), (7, 8), their bits 8-9 in the 16-bit value of bytes 4 (high)
//   and 9, four bits per channel (a in bits 3-2); 512 + quarter magnitude
//   and 512 + its last two bits, mirrored below 512 for a negative value;
//   above 2047 the coarse value stays 511 and the fine one carries
//   magnitude - 2048; 2048 per 100 %.
#include "target/common/emu/rx_model.h"

namespace {
constexpr u8 sop[8] = {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49};
constexpr unsigned PKT = 16;

struct Wk {
    int protocol;
    bool bound;
    u32 id;  // bits 8-19 and the bits of byte 10 this variant carries
    u8 hop[3];
    int next;  // the packet number expected next, -1 unsynced
    s32 servo[RX_SERVOS];
    u16 carried;
};
Wk w;

void start(int protocol) {
    w = Wk();
    w.protocol = protocol;
    w.next = -1;
}

bool checks_ok(const u8 *p, u8 init) {
    u8 x = init, s = init;
    for (int i = 0; i < 14; i++) {
        x ^= p[i];
        s = (u8)(s + p[i]);
    }
    return p[14] == x && p[15] == s;
}

// The bind template's last byte is also the data packets' initial value.
u8 check_init() {
    return w.protocol == PROTOCOL_WK2801 ? 0x25 : w.protocol == PROTOCOL_WK2601 ? 0x3A : 0x00;
}

u32 tail_id(const u8 *p) {
    u32 high = (u32)p[11] << 8 | (u32)(p[12] >> 4) << 16;
    if (w.protocol != PROTOCOL_WK2401) return high | p[10];
    return high | (p[10] & 0x0E);
}

bool is_bind(const u8 *p) {
    return p[6] == 0xFF && p[7] == 0 && p[8] == 0 && p[9] == 0x32;
}

void set(int ch, s32 v) {
    w.servo[ch] = v;
    w.carried = (u16)(w.carried | 1u << ch);
}

s32 scaled(s32 magnitude, s32 full, bool negative) {
    s32 v = (magnitude * 10000 + full / 2) / full;
    return negative ? -v : v;
}

void decode_2801(const u8 *p) {
    u16 top = (u16)(p[4] << 8 | p[9]);
    for (int i = 0; i < 8; i++) {
        s32 low = p[i < 4 ? i : i + 1];
        s32 a = (s32)((top >> (14 - 2 * i)) & 3) << 8 | low;
        set(i, scaled(a, 400, p[13] & (1 << i)));
    }
}

void decode_2601(const u8 *p) {
    for (int i = 0; i < 4; i++) {
        u8 pair = (u8)(p[4] >> (6 - 2 * i) & 3);
        s32 a = (s32)(pair & 1) << 8 | p[i];
        set(i, scaled(a, 400, pair & 2));
    }
    set(4, p[8] & 1 ? 10000 : -10000);
    if ((p[9] & 3) == 0) {
        s32 pv = (s32)((p[9] >> 4) & 3) << 8 | p[6];
        s32 d = pv - 512;
        set(6, scaled(d < 0 ? -d : d, 512, d < 0));
    }
}

void decode_2401(const u8 *p) {
    constexpr int at[4] = {0, 2, 5, 7};
    u16 top = (u16)(p[4] << 8 | p[9]);
    for (int i = 0; i < 4; i++) {
        u8 nib = (u8)(top >> (12 - 4 * i) & 0x0F);
        s32 a = (s32)(nib >> 2) << 8 | p[at[i]];
        s32 b = (s32)(nib & 3) << 8 | p[at[i] + 1];
        bool negative = a < 512 || (a == 512 && b < 512);
        s32 ca = negative ? 512 - a : a - 512;
        s32 fb = negative ? 512 - b : b - 512;
        s32 m = ca >= 511 && fb > 3 ? fb + 2048 : 4 * ca + fb;
        set(i, scaled(m, 2048, negative));
    }
}

void heard(const AirFrame *f) {
    if (f->module != CYRF6936 || f->id_len != 8) return;
    for (int i = 0; i < 8; i++)
        if (f->id[i] != sop[i]) return;
    if (f->len != PKT) return;
    const u8 *p = f->data;
    int number = p[12] & 0x0F;
    int expected = w.next;
    if (w.next >= 0) w.next = (w.next + 1) % 12;
    if (is_bind(p)) {
        if (!checks_ok(p, check_init())) return;
        w.hop[0] = p[2];
        w.hop[1] = p[3];
        w.hop[2] = p[5];
        w.id = tail_id(p);
        w.next = (number + 1) % 12;
        w.carried = 0;
        w.bound = true;
        RX_SetBound(1);
        return;
    }
    if (!w.bound || tail_id(p) != w.id) return;
    if (expected < 0) {
        if (f->channel != w.hop[number / 4]) return;
        w.next = (number + 1) % 12;
    } else if (f->channel != w.hop[expected / 4]) {
        RX_CountMissed();
        return;
    }
    bool beacon = w.protocol == PROTOCOL_WK2801 && checks_ok(p, 0x1C) && !checks_ok(p, 0x25);
    if (number >= 12 || (!beacon && !checks_ok(p, check_init()))) {
        RX_CountBad();
        return;
    }
    w.next = (number + 1) % 12;
    RX_CountReceived();
    if (beacon) return;
    if (w.protocol == PROTOCOL_WK2801)
        decode_2801(p);
    else if (w.protocol == PROTOCOL_WK2601)
        decode_2601(p);
    else
        decode_2401(p);
    RX_SetServos(w.servo, w.carried);
}
}  // namespace

extern const RxFamily rx_wk2x01 = {"WK2x01", start, heard, nullptr};
