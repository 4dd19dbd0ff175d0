// Bench receivers of the other two CC2500 links, read from their layouts:
//
// Skyartec: the bind packet (sync words, address and channel all 7D),
//   0B 7D 01 01 id3 id2 id1 id0 00 00 id2 xor(3..10), gives the 32-bit id;
//   data then comes with sync1 = id0, sync0 = id1 on channel id3:
//   13 id2 01, channels 1-7 as 16-bit values msb first (640 +- 640),
//   xor(3..16), xor(3..14), sum of bytes 3, 5, .. 13. No hopping.
// S-FHSS: no bind exchange. Two 13-byte packets per channel (the first
//   with 2, the second with 11 in the low bits of byte 12), channel
//   index i on CC2500 channel i x 6 + 16; the packets carry the index
//   (byte 5 bits 3-7) and the hop code (byte 11 bits 0-2 are its bits 2-4,
//   byte 12 bits 6-7 its bits 0-1): the next index is i + code + 2, once
//   more when that is 30, less 31 from 30 up. Channels a-d as 10-bit
//   values 496 - x 410 / 10000:
//   5: a9 | 02 | i << 3   6: a >> 1   7: b5-9 | 20 | a0 << 7
//   8: c9 | 02 | b << 3   9: c >> 1   10: d5-9 | 20 | c0 << 7
//   11: d << 3 | code2-4  12: code << 6 | 2 or 11
#include "target/common/emu/rx_internal.h"

namespace {
s32 servos_of[RX_SERVOS];

void copy_servos(s32 out[RX_SERVOS]) {
    for (int i = 0; i < RX_SERVOS; i++) out[i] = servos_of[i];
}
void clear_servos() {
    for (s32 &s : servos_of) s = RX_NO_SERVO;
}
int no_telemetry(int, s32) {
    return 0;
}

// ---- Skyartec --------------------------------------------------------

struct Skyartec {
    bool bound;
    u32 id;
} sky;

void sky_reset() {
    sky = Skyartec();
    clear_servos();
}

bool sync_is(const RxFrame *f, u8 s1, u8 s0) {
    return f->addr_len >= 2 && f->addr[0] == s1 && f->addr[1] == s0;
}

int sky_air(const RxFrame *f) {
    const u8 *p = f->data;
    if (f->chip != CC2500) return RX_IGNORED;
    if (sync_is(f, 0x7D, 0x7D) && f->channel == 0x7D && f->len == 12 && p[0] == 0x0B && p[1] == 0x7D) {
        if (sky.bound) return RX_IGNORED;  // bound receivers keep their id
        if (RXD_Xor(p + 3, 8) != p[11] || p[2] != 1 || p[3] != 1) return RX_BAD;
        sky.id = (u32)p[4] << 24 | (u32)p[5] << 16 | (u32)p[6] << 8 | p[7];
        sky.bound = true;
        return RX_HEARD;
    }
    if (!sky.bound || !sync_is(f, (u8)sky.id, (u8)(sky.id >> 8)) || f->len != 20 || p[0] != 0x13 ||
        p[1] != (u8)(sky.id >> 16))
        return RX_IGNORED;
    if (f->channel != (u8)(sky.id >> 24)) return RX_MISSED;
    u8 sum = (u8)(p[3] + p[5] + p[7] + p[9] + p[11] + p[13]);
    if (p[2] != 1 || RXD_Xor(p + 3, 14) != p[17] || RXD_Xor(p + 3, 12) != p[18] || sum != p[19])
        return RX_BAD;
    for (int i = 0; i < 7; i++) servos_of[i] = RXD_Scale(p[3 + 2 * i] << 8 | p[4 + 2 * i], 0, 1280);
    return RX_HEARD;
}

void sky_servos(s32 out[RX_SERVOS]) {
    copy_servos(out);
}
int sky_bound() {
    return sky.bound;
}

// ---- S-FHSS -----------------------------------------------------------

constexpr int SFHSS_CHANNELS = 30;

struct Sfhss {
    bool bound;
    u8 id[2];
    u8 code;
    u8 index;     // channel index of the next packet
    bool second;  // the next packet is the second of its channel
    u64 last_us;
} fh;

// A frame is 6800 us; after this long without one the receiver searches
// again, as it does before its first packet.
constexpr u64 SFHSS_LOST_US = 30000;

void fh_reset() {
    fh = Sfhss();
    clear_servos();
}

u8 fh_next(u8 i, u8 code) {
    int n = i + code + 2;
    if (n == SFHSS_CHANNELS) n += code + 2;
    if (n >= SFHSS_CHANNELS) n -= 31;
    return (u8)n;
}

u8 fh_channel(u8 i) {
    return (u8)(i * 6 + 16);
}

int fh_air(const RxFrame *f) {
    const u8 *p = f->data;
    if (f->chip != CC2500 || f->len != 13 || p[0] != 0x81) return RX_IGNORED;
    if (fh.bound && (p[1] != fh.id[0] || p[2] != fh.id[1])) return RX_IGNORED;
    bool searching = !fh.bound || f->us - fh.last_us > SFHSS_LOST_US;
    if (searching) {
        fh.index = 0;  // a (re)started transmitter begins there
        fh.second = false;
    }
    if (f->channel != fh_channel(fh.index)) {
        if (searching) return RX_IGNORED;
        if (fh.second) {
            fh.second = false;
            fh.index = fh_next(fh.index, fh.code);
        } else {
            fh.second = true;
        }
        return RX_MISSED;
    }
    u8 state = p[12] & 0x0F;
    if (p[3] || p[4] || (p[5] & 0x02) == 0 || (p[7] & 0x20) == 0 || (state != 2 && state != 11))
        return RX_BAD;
    fh.last_us = f->us;
    fh.id[0] = p[1];
    fh.id[1] = p[2];
    fh.code = (u8)((p[11] & 0x07) << 2 | p[12] >> 6);
    fh.index = (u8)(p[5] >> 3);
    fh.bound = true;
    int a = (p[5] & 1) << 9 | p[6] << 1 | p[7] >> 7;
    int b = (p[7] & 0x1F) << 5 | p[8] >> 3;
    int c = (p[8] & 1) << 9 | p[9] << 1 | p[10] >> 7;
    int d = (p[10] & 0x1F) << 5 | p[11] >> 3;
    int first = state == 2 ? 0 : 4;
    const int v[4] = {a, b, c, d};
    for (int i = 0; i < 4; i++) servos_of[first + i] = RXD_Scale(v[i], 496 + 410, 496 - 410);
    if (state == 2) {
        fh.second = true;
    } else {
        fh.second = false;
        fh.index = fh_next(fh.index, fh.code);
    }
    return RX_HEARD;
}

void fh_servos(s32 out[RX_SERVOS]) {
    copy_servos(out);
    for (int i = 8; i < RX_SERVOS; i++) out[i] = RX_NO_SERVO;
}
int fh_bound() {
    return fh.bound;
}
}  // namespace

const RxDecoder rxd_skyartec = {sky_reset, sky_air, sky_servos, sky_bound, no_telemetry, nullptr};
const RxDecoder rxd_sfhss = {fh_reset, fh_air, fh_servos, fh_bound, no_telemetry, nullptr};
