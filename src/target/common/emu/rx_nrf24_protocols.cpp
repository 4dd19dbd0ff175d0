// What each NRF24L01 protocol's receiver learns from its bind packets and
// reads from its data packets, written from each module's packet layout.
#include <cstring>

#include "protocol/spi/nrf24l01.h"
#include "target/common/emu/rx_nrf24.h"

namespace {
constexpr u8 R1M = NRF24L01_BR_1M, R2M = NRF24L01_BR_2M, R250K = NRF24L01_BR_250K;

s32 b8(int v) {
    return RXD_Scale(v, 0, 255);
}
s32 b10(int v) {
    return RXD_Scale(v, 0, 1023);
}
s32 pw(int v) {
    return RXD_Scale(v, 1000, 2000);
}
int be16(const u8 *p) {
    return p[0] << 8 | p[1];
}
int le16(const u8 *p) {
    return p[0] | p[1] << 8;
}
// Switch functions in bits 0.. of `flags` for channels first, first + 1, ..
void flag_servos(RxNrf &r, u32 flags, int first, int count) {
    for (int i = 0; i < count && first + i < RX_SERVOS; i++)
        r.servo[first + i] = RXD_Switch(flags & (1u << i));
}
bool sum_ok(const u8 *p, int n) {
    return RXD_Sum(p, n) == p[n];
}
int opt(int i) {
    return Model.proto_opts[i];
}
void set_hops(RxNrf &r, const u8 *h, int n, int per) {
    for (int i = 0; i < n; i++) r.hop[i] = h[i];
    r.hops = (u8)n;
    r.per = (u8)per;
}
// The data address of the many layouts that send tx_id[0..3] and a fixed
// last byte.
void data_addr4(RxNrf &r, const u8 *id, u8 last, int len, u8 rate, u8 framing) {
    u8 a[5] = {id[0], id[1], id[2], id[3], last};
    memcpy(r.id, id, 4);
    RXN_SetLink(&r.data, a, len, rate, framing);
}
int no_telemetry(int, s32) {
    return 0;
}

// ---- V202 -----------------------------------------------------------
constexpr u8 v202_rows[4][16] = {
    {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
    {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
    {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
    {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F},
};
void v202_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x66, 0x88, 0x68, 0x68, 0x68};
    r.format = (u8)opt(0);
    RXN_SetLink(&r.bind, addr, 5, opt(2) == 1 ? R250K : R1M, RXL_PLAIN);
    r.data = r.bind;
    r.bind_on_hops = true;
    r.hops = 16;
    r.per = 2;
}
bool v202_is_bind(const u8 *p) {
    return p[14] == 0xC0 && p[10] == 0 && !p[0] && !p[1] && !p[2] && !p[3];
}
int v202_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 16 || !sum_ok(p, 15)) return 0;
    if (!v202_is_bind(p)) return -1;
    memcpy(r.id, p + 7, 3);
    u8 sum = (u8)(p[7] + p[8] + p[9]);
    for (int i = 0; i < 16; i++) {
        u8 v = (u8)(v202_rows[sum & 3][i] + ((sum & 0x1E) >> 2));
        if ((v & 0x0F) == 0) v = (u8)(v - 3);
        r.hop[i] = v;
    }
    r.bound = true;
    return 1;
}
s32 sign_magnitude(u8 v) {
    return b8(v >= 128 ? v : 127 - v);
}
int v202_data(RxNrf &r, const u8 *p, int len) {
    if (len != 16 || !sum_ok(p, 15) || memcmp(p + 7, r.id, 3)) return 0;
    if (v202_is_bind(p)) return 1;
    r.servo[2] = b8(p[0]);
    r.servo[3] = sign_magnitude(p[1]);
    r.servo[1] = sign_magnitude(p[2]);
    r.servo[0] = sign_magnitude(p[3]);
    u16 f = (u16)(p[10] << 8 | p[14]);
    r.servo[5] = RXD_Switch(f & 0x0004);
    r.servo[6] = RXD_Switch(f & 0x0001);
    r.servo[7] = RXD_Switch(f & 0x0002);
    r.servo[8] = RXD_Switch(f & 0x0200);
    if (r.format == 1) {  // JXD-506
        r.servo[9] = RXD_Switch(p[11] & 0x40);
        r.servo[10] = RXD_Switch(f & 0x8000);
        r.servo[11] = p[11] & 0x02 ? -10000 : p[11] & 0x01 ? 10000 : 0;
    } else {
        r.servo[9] = RXD_Switch(f & 0x0800);
        r.servo[10] = RXD_Switch(f & 0x2000);
    }
    return 1;
}

// ---- SLT ------------------------------------------------------------
void slt_start(RxNrf &r) {
    r.bind_beside_data = true;
    constexpr u8 addr[4] = {0xC3, 0xC3, 0xAA, 0x55};
    RXN_SetLink(&r.bind, addr, 4, R250K, RXL_PLAIN);
    r.bind_channel = 80;
    r.hops = 15;
    r.per = 3;
}
int slt_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 4) return 0;
    RXN_SetLink(&r.data, p, 4, R250K, RXL_PLAIN);
    constexpr u8 steps[8] = {5, 7, 11, 13, 17, 19, 23, 25};
    for (int i = 0; i < 15; i++) r.hop[i] = (u8)(3 + (p[0] + i * steps[p[1] & 7]) % 72);
    r.bound = true;
    return 1;
}
int slt_data(RxNrf &r, const u8 *p, int len) {
    if (len != 7) return 0;
    for (int i = 0; i < 4; i++) r.servo[i] = b10(p[i] | ((p[4] >> (2 * i)) & 3) << 8);
    r.servo[4] = b8(p[5]);
    r.servo[5] = b8(p[6]);
    return 1;
}

// ---- HiSky and H377: four bind packets of five hops each --------------
void hisky_start(RxNrf &r) {
    r.bind_beside_data = true;
    constexpr u8 addr[5] = {0x12, 0x23, 0x34, 0x45, 0x56};
    r.format = (u8)opt(0);
    RXN_SetLink(&r.bind, addr, 5, r.format == 1 ? R250K : R1M, RXL_PLAIN);
    r.bind_channel = 81;
    r.extra_on_last = r.format == 1;  // the fail-safe packet follows a data packet
    r.hops = 20;
}
int four_part_bind(RxNrf &r, const u8 *p, int len, u8 first, u8 last) {
    if (len != 10 || (p[0] & 0xFC) != first) return 0;
    int k = p[0] & 3;
    if (r.learnt && memcmp(r.id, p + 1, 4)) r.learnt = 0;  // another transmitter
    memcpy(r.id, p + 1, 4);
    memcpy(r.hop + 5 * k, p + 5, 5);
    r.learnt |= (u8)(1 << k);
    if (r.learnt == 0x0F) {
        data_addr4(r, r.id, last, 5, r.bind.rate, RXL_PLAIN);
        r.bound = true;
    }
    return 1;
}
int hisky_bind(RxNrf &r, const u8 *p, int len, u8) {
    return four_part_bind(r, p, len, 0xB0, 0xE2);
}
int hisky_data(RxNrf &r, const u8 *p, int len) {
    if (len != 10 || !sum_ok(p, 9)) return 0;
    if (r.format == 1) {  // HK310 3Ch: pulse widths; packet 01 carries the fail-safe
        if (p[0] == 1) return 1;
        if (p[0] != 0) return 0;
        r.servo[0] = pw(le16(p + 1));
        r.servo[2] = pw(le16(p + 3));
        r.servo[4] = pw(le16(p + 5));
        return 1;
    }
    for (int i = 0; i < 7; i++) r.servo[i] = b10(p[i] | ((p[7 + i / 4] >> (2 * (i % 4))) & 3) << 8);
    return 1;
}
void h377_start(RxNrf &r) {
    r.bind_beside_data = true;
    constexpr u8 addr[5] = {0x65, 0x43, 0x21, 0x0F, 0x1E};
    RXN_SetLink(&r.bind, addr, 5, R1M, RXL_PLAIN);
    r.bind_channel = 81;
    r.hops = 20;
}
int h377_bind(RxNrf &r, const u8 *p, int len, u8) {
    return four_part_bind(r, p, len, 0xC0, 0x3C);
}
int h377_data(RxNrf &r, const u8 *p, int len) {
    if (len != 10 || !sum_ok(p, 9)) return 0;
    for (int i = 0; i < 6; i++) r.servo[i] = b10(p[i] | ((p[6 + i / 4] >> (2 * (i % 4))) & 3) << 8);
    return 1;
}

// ---- YD717 ------------------------------------------------------------
void yd717_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    r.format = (u8)opt(0);
    RXN_SetLink(&r.bind, addr, 5, R1M, RXL_PLAIN);
    r.bind_channel = 60;
    r.hop[0] = 60;
}
int yd717_len(const RxNrf &r) {
    return r.format == 0 ? 8 : 9;
}
bool yd717_sum_ok(const RxNrf &r, const u8 *p) {
    return r.format == 0 || p[8] == (u8)(255 - RXD_Sum(p, 8));
}
int yd717_bind(RxNrf &r, const u8 *p, int len, u8) {
    // A data packet may reach the bind address: the chip sends what is left
    // in its FIFO once the module clears MAX_RT after changing the address.
    if (len != yd717_len(r) || p[5] != 0x56 || p[6] != 0xAA || p[7] != 0x32) return -1;
    if (!yd717_sum_ok(r, p)) return 0;
    data_addr4(r, p, p[4], 5, R1M, RXL_PLAIN);
    r.bound = true;
    return 1;
}
int yd717_data(RxNrf &r, const u8 *p, int len) {
    if (len != yd717_len(r) || !yd717_sum_ok(r, p)) return 0;
    r.servo[2] = b8(p[0]);
    r.servo[3] = b8(p[1]);
    r.servo[1] = b8(p[3]);
    r.servo[0] = b8(p[4]);
    flag_servos(r, p[7], 4, 5);
    return 1;
}

// ---- SymaX ----------------------------------------------------------
void symax_start(RxNrf &r) {
    constexpr u8 addr[5] = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
    r.format = opt(0) == 1;  // SymaX5C
    RXN_SetLink(&r.bind, addr, 5, r.format ? R1M : R250K, RXL_PLAIN);
    r.bind_channel = 8;
}
int symax_len(const RxNrf &r) {
    return r.format ? 16 : 10;
}
bool symax_sum_ok(const RxNrf &r, const u8 *p) {
    return r.format ? sum_ok(p, 15) : p[9] == (u8)(RXD_Xor(p, 9) + 0x55);
}
int symax_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len == 15 && !memcmp(p, r.bind.addr, 5)) return -1;  // the wake-up packet
    if (len != symax_len(r) || !symax_sum_ok(r, p)) return 0;
    for (int i = 5; i < len - 1; i++)
        if (p[i] != 0xAA) return 0;
    data_addr4(r, p, p[4], 5, r.bind.rate, RXL_PLAIN);
    if (r.format) {
        constexpr u8 x5c[15] = {10, 45, 20, 55, 30, 65, 40, 75, 15, 50, 25, 60, 35, 70, 5};
        set_hops(r, x5c, 15, 2);
    } else {
        for (int i = 0; i < 4; i++) r.hop[i] = (u8)(10 + (p[0] & 15) + 16 * i);
        r.hops = 4;
        r.per = 2;
    }
    r.bound = true;
    return 1;
}
s32 symax_stick(u8 v) {
    int m = v & 0x7F;
    return RXD_Scale(v & 0x80 ? -m : m, -127, 127);
}
int symax_data(RxNrf &r, const u8 *p, int len) {
    if (len != symax_len(r) || !symax_sum_ok(r, p)) return 0;
    r.servo[2] = b8(p[0]);
    r.servo[1] = symax_stick(p[1]);
    r.servo[3] = symax_stick(p[2]);
    r.servo[0] = symax_stick(p[3]);
    flag_servos(r, p[4], 4, 5);
    return 1;
}

// ---- CFlie --------------------------------------------------------------
// A Crazyflie is set to its link by hand: the model's fixed id names it
// (rate x 100 + channel), and without one it waits where the search runs.
void cflie_start(RxNrf &r) {
    constexpr u8 addr[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};
    u32 id = Model.fixed_id;
    constexpr u8 rates[3] = {R250K, R1M, R2M};
    u32 rate = id / 100;
    RXN_SetLink(&r.bind, addr, 5, rates[rate < 3 ? rate : 0], RXL_PLAIN);
    r.bind_channel = (int)(id % 100);
}
int cflie_data(RxNrf &r, const u8 *p, int len);
int cflie_bind(RxNrf &r, const u8 *p, int len, u8 channel) {
    r.data = r.bind;
    r.hop[0] = channel;
    r.bound = true;
    return len == 1 ? p[0] == 0xFF : cflie_data(r, p, len);
}
int cflie_data(RxNrf &r, const u8 *p, int len) {
    if (len == 1 && p[0] == 0xFF) return 1;
    if (len != 10 || p[0] != 0x30) return 0;
    r.servo[0] = RXD_Scale((s16)le16(p + 1), -10000, 10000);
    r.servo[1] = RXD_Scale((s16)le16(p + 3), -10000, 10000);
    r.servo[3] = RXD_Scale((s16)le16(p + 5), -10000, 10000);
    r.servo[2] = RXD_Scale(le16(p + 7), 0, 60000);
    r.servo[4] = RXD_Switch(p[9] & 1);
    return 1;
}

// ---- HM830 -------------------------------------------------------------
constexpr u8 hm830_table[7] = {8, 53, 18, 63, 28, 73, 38};
u8 crc8_07(u8 crc, const u8 *p, int n) {
    for (int i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (u8)(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}
void hm830_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x48, 0x4D, 0x38, 0x33, 0x30};
    RXN_SetLink(&r.bind, addr, 5, R1M, RXL_PLAIN);
    set_hops(r, hm830_table, 7, 1);
}
int hm830_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 7 || crc8_07(0xA5, p, 6) != p[6]) return 0;
    u8 a[5];
    if ((p[0] & 0xF0) == 0xA0)
        memcpy(a, p + 1, 5);
    else if ((p[0] & 0xF0) == 0xB0)
        for (int i = 0; i < 5; i++) a[i] = p[5 - i];
    else
        return 0;
    data_addr4(r, a, a[4], 5, R1M, RXL_PLAIN);
    r.bound = true;
    return 1;
}
int hm830_data(RxNrf &r, const u8 *p, int len) {
    if (len != 7 || crc8_07(0xA5, p, 6) != p[6] || p[5] < 1 || p[5] > 7) return 0;
    for (int i = 0; i < 5; i++) r.servo[i] = b8(p[i]);
    r.sync = p[5] - 1;
    return 1;
}

// ---- KN -------------------------------------------------------------------
void kn_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x4B, 0x4E, 0x44, 0x5A, 0x4B};
    RXN_SetLink(&r.bind, addr, 5, opt(1) == 1 ? R1M : R250K, RXL_PLAIN);
    r.bind_channel = 83;
}
int kn_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 16 || !sum_ok(p, 15)) return 0;
    data_addr4(r, p, p[4], 5, p[10] ? R1M : R250K, RXL_PLAIN);
    set_hops(r, p + 5, 4, p[9] ? 8 : 5);
    r.bound = true;
    return 1;
}
int kn_data(RxNrf &r, const u8 *p, int len) {
    if (len != 16 || !sum_ok(p, 15) || p[13] > 3) return 0;
    for (int i = 0; i < 4; i++) r.servo[i] = b10(be16(p + 2 * i));
    flag_servos(r, p[11], 4, 7);
    r.sync = p[13];
    return 1;
}

// ---- ESky150 and ESky ---------------------------------------------------
void esky150_start(RxNrf &r) {
    constexpr u8 addr[4] = {0x73, 0x73, 0x74, 0x63};
    RXN_SetLink(&r.bind, addr, 4, R2M, RXL_PLAIN);
    r.bind_channel = 1;
}
int esky150_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 15 || !sum_ok(p, 14) || p[13] != 0xBB) return 0;
    RXN_SetLink(&r.data, p, 4, R2M, RXL_PLAIN);
    memcpy(r.id, p, 4);
    set_hops(r, p + 4, 2, 2);
    r.bound = true;
    return 1;
}
int esky150_data(RxNrf &r, const u8 *p, int len) {
    if (len != 15 || !sum_ok(p, 14) || memcmp(p, r.id, 4)) return 0;
    for (int i = 0; i < 4; i++) r.servo[i] = pw(be16(p + 4 + 2 * i));
    flag_servos(r, p[12], 4, 3);
    return 1;
}
void esky_start(RxNrf &r) {
    constexpr u8 addr[3] = {0x6B, 0x73, 0x65};
    RXN_SetLink(&r.bind, addr, 3, R1M, RXL_PLAIN);
    r.bind_channel = 50;
}
int esky_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 13 || p[12] != 0xEB) return 0;
    RXN_SetLink(&r.data, p, 4, R1M, RXL_PLAIN);
    r.id[0] = p[4];
    u8 a = (u8)(2 + p[4]), b = (u8)(40 + p[4]);
    const u8 seq[6] = {a, a, b, a, b, b};
    set_hops(r, seq, 6, 1);
    r.bound = true;
    return 1;
}
int esky_data(RxNrf &r, const u8 *p, int len) {
    if (len != 13 || p[12] != r.id[0]) return 0;
    for (int i = 0; i < 6; i++) r.servo[i] = pw(be16(p + 2 * i));
    return 1;
}

// ---- BlueFly ----------------------------------------------------------
void bluefly_start(RxNrf &r) {
    r.bind_beside_data = true;
    constexpr u8 addr[5] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    RXN_SetLink(&r.bind, addr, 5, R250K, RXL_PLAIN);
    r.bind_channel = 81;
}
int bluefly_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 12 || p[0] != 0xB1 || !sum_ok(p, 11)) return 0;
    RXN_SetLink(&r.data, p + 1, 5, R250K, RXL_PLAIN);
    memcpy(r.id, p + 1, 5);
    for (int i = 0; i < 15; i++) r.hop[i] = (u8)(p[6] + 2 * i);
    r.hops = 15;
    r.bound = true;
    return 1;
}
int bluefly_data(RxNrf &r, const u8 *p, int len) {
    if (len != 12 || !sum_ok(p, 11) || memcmp(p + 8, r.id, 3)) return 0;
    for (int i = 0; i < 6; i++) r.servo[i] = b10(p[i] << 2 | ((p[6 + i / 4] >> (6 - 2 * (i % 4))) & 3));
    return 1;
}

// ---- CX10 -----------------------------------------------------------------
enum { CX10_BLUE_A = 1, CX10_Q282 = 3, CX10_MK33041 = 6 };
void cx10_start(RxNrf &r) {
    constexpr u8 addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    r.format = (u8)opt(0);
    RXN_SetLink(&r.bind, addr, 5, R1M, RXL_XN297S);
    r.data = r.bind;
    r.bind_channel = 2;
}
int cx10_len(const RxNrf &r) {
    return r.format == CX10_BLUE_A ? 19 : r.format == CX10_Q282 || r.format == CX10_MK33041 ? 21 : 15;
}
bool cx10_sum_ok(const RxNrf &r, const u8 *p) {
    if (r.format != CX10_Q282 && r.format != CX10_MK33041) return true;
    u16 s = 0;
    for (int i = 0; i < 19; i++) s = (u16)(s + p[i]);
    return be16(p + 19) == s;
}
int cx10_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != cx10_len(r) || p[0] != 0xAA || !cx10_sum_ok(r, p))
        return len == cx10_len(r) && p[0] == 0x55 ? -1 : 0;
    memcpy(r.id, p + 1, 4);
    for (int i = 0; i < 4; i++)
        r.hop[i] = r.format == CX10_Q282      ? (u8)(70 + 2 * i)
                   : r.format == CX10_MK33041 ? (u8)(72 + 2 * i)
                                              : (u8)(3 + (p[1 + i] & 0x0F) + 16 * i);
    r.hops = 4;
    r.bound = true;
    return 1;
}
int cx10_data(RxNrf &r, const u8 *p, int len) {
    if (len != cx10_len(r) || memcmp(p + 1, r.id, 4) || !cx10_sum_ok(r, p)) return 0;
    if (p[0] == 0xAA) return 1;
    if (p[0] != 0x55) return 0;
    for (int i = 0; i < 4; i++) r.servo[i] = pw(le16(p + 5 + 2 * i));
    flag_servos(r, p[13], 4, 8);
    return 1;
}
// "Blue-A" answers every bind packet it hears with its own id.
void cx10_answer(RxNrf &r, const u8 *p, int) {
    if (r.format != CX10_BLUE_A || p[0] != 0xAA) return;
    u8 a[15] = {0xAA, r.id[0], r.id[1], r.id[2], r.id[3], 0x5A, 0x1E, 0xC3, 0x07};
    a[14] = RXD_Sum(a, 14);
    RXN_ReplyXn297(a, 15, true);
}

// ---- CG023 ---------------------------------------------------------------
void cg023_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x26, 0xA8, 0x67, 0x35, 0xCC};
    RXN_SetLink(&r.bind, addr, 5, R1M, RXL_XN297S);
    r.data = r.bind;
    r.bind_channel = 45;
}
int cg023_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 15 || !sum_ok(p, 14)) return 0;
    if (p[0] != 0xAA) return -1;
    r.id[0] = p[1];
    r.id[1] = p[2];
    r.hop[0] = (u8)(8 + p[1] % 32);
    r.bound = true;
    return 1;
}
int cg023_data(RxNrf &r, const u8 *p, int len) {
    if (len != 15 || !sum_ok(p, 14) || p[1] != r.id[0] || p[2] != r.id[1]) return 0;
    if (p[0] == 0xAA) return 1;
    if (p[0] != 0x55) return 0;
    r.servo[2] = b8(p[3]);
    r.servo[3] = b8(p[4]);
    r.servo[1] = b8(p[5]);
    r.servo[0] = b8(p[6]);
    flag_servos(r, p[10], 4, 5);
    return 1;
}

// ---- HonTai ---------------------------------------------------------
u16 hontai_crc(const u8 *p, int n) {
    u16 crc = 0xFFFF;
    for (int i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (u16)(crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    return (u16)~crc;
}
bool hontai_crc_ok(const u8 *p, int n) {
    return le16(p + n) == hontai_crc(p, n);
}
u8 hontai_framing() {
    return opt(0) == 1 ? RXL_PLAIN : RXL_XN297S;  // JJRCX1 plain
}
void hontai_start(RxNrf &r) {
    constexpr u8 addr[5] = {0xD2, 0xB5, 0x99, 0xB3, 0x4A};
    RXN_SetLink(&r.bind, addr, 5, R1M, hontai_framing());
    r.bind_channel = 0;
}
int hontai_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 10 || !hontai_crc_ok(p, 8)) return 0;
    RXN_SetLink(&r.data, p, 5, R1M, hontai_framing());
    set_hops(r, p + 5, 3, 1);
    r.bound = true;
    return 1;
}
int hontai_data(RxNrf &r, const u8 *p, int len) {
    if (len != 12 || !hontai_crc_ok(p, 10)) return 0;
    r.servo[2] = b8(p[0]);
    r.servo[0] = b8(p[1]);
    r.servo[1] = b8(p[2]);
    r.servo[3] = b8(p[3]);
    flag_servos(r, p[4], 4, 7);
    return 1;
}

// ---- FY326 / FY319 -----------------------------------------------------
void fy326_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x15, 0x1E, 0x39, 0x8A, 0xE5};
    r.format = (u8)opt(0);
    RXN_SetLink(&r.bind, addr, r.format == 1 ? 5 : 3, R250K, RXL_PLAIN);
    r.bind_channel = 23;
    if (r.format == 1) {  // FY319 speaks first
        r.hello[0] = 0xF9;
        r.hello[14] = RXD_Sum(r.hello, 14);
        r.hello_len = 15;
    }
}
int fy326_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 15 || p[0] != 0xAA || !sum_ok(p, 14)) return 0;
    RXN_SetLink(&r.data, p + 1, r.bind.len, R250K, RXL_PLAIN);
    set_hops(r, p + 6, 5, 1);
    memcpy(r.id, p + 1, 3);
    r.bound = true;
    return 1;
}
int fy326_data(RxNrf &r, const u8 *p, int len) {
    if (len != 15 || p[0] != 0x55 || !sum_ok(p, 14) || memcmp(p + 6, r.id, 3) || p[9] > 4) return 0;
    for (int i = 0; i < 4; i++) r.servo[i] = b8(p[1 + i]);
    flag_servos(r, p[5], 4, 7);
    r.sync = p[9];
    return 1;
}

// ---- Bayang ---------------------------------------------------------------
void bayang_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x42, 0x59, 0x41, 0x4E, 0x47};
    RXN_SetLink(&r.bind, addr, 5, R1M, RXL_XN297S);
}
int bayang_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 15 || p[0] != 0xA4 || !sum_ok(p, 14)) return 0;
    RXN_SetLink(&r.data, p + 1, 5, R1M, RXL_XN297S);
    memcpy(r.id, p + 1, 5);
    set_hops(r, p + 6, 4, 1);
    r.bound = true;
    return 1;
}
int bayang_data(RxNrf &r, const u8 *p, int len) {
    if (len != 15 || p[0] != 0xA5 || !sum_ok(p, 14) || p[12] != r.id[0] || p[13] != r.id[1]) return 0;
    for (int i = 0; i < 4; i++) r.servo[i] = b10((p[3 + 2 * i] & 3) << 8 | p[4 + 2 * i]);
    flag_servos(r, p[1], 4, 7);
    return 1;
}
void bayang_answer(RxNrf &, const u8 *p, int) {
    if (p[0] != 0xA5 || !(p[2] & 1)) return;
    s32 v1 = 0, v2 = 0, holds = 0, fades = 0;
    RXD_TelemGet(TELEM_DSM_FLOG_VOLT1, &v1);
    RXD_TelemGet(TELEM_DSM_FLOG_VOLT2, &v2);
    RXD_TelemGet(TELEM_DSM_FLOG_HOLDS, &holds);
    RXD_TelemGet(TELEM_DSM_FLOG_FADESL, &fades);
    u8 a[15] = {0x85};
    a[3] = (u8)((v1 >> 8) & 7) | (fades ? 0x08 : 0);
    a[4] = (u8)v1;
    a[5] = (u8)((v2 >> 8) & 7);
    a[6] = (u8)v2;
    a[7] = (u8)(holds / 2);
    a[14] = RXD_Sum(a, 14);
    RXN_ReplyXn297(a, 15, true);
}
int bayang_telemetry(int idx, s32 v) {
    s32 hi;
    switch (idx) {
        case TELEM_DSM_FLOG_VOLT1:
        case TELEM_DSM_FLOG_VOLT2:
            hi = 2047;
            break;
        case TELEM_DSM_FLOG_HOLDS:
            hi = 510;
            if (v & 1) return -1;
            break;
        case TELEM_DSM_FLOG_FADESL:
            if (v != 0 && v != 100) return -1;
            hi = 100;
            break;
        default:
            return 0;
    }
    if (v < 0 || v > hi) return -1;
    return 1;
}

// ---- H8-3D ------------------------------------------------------------
void h8_3d_start(RxNrf &r) {
    constexpr u8 addr[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};
    RXN_SetLink(&r.bind, addr, 5, R1M, RXL_XN297S);
    r.bind_channel = 80;
}
int h8_3d_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 20 || p[0] != 0xAA || !sum_ok(p, 19)) return 0;
    data_addr4(r, p + 1, 0x8D, 5, R1M, RXL_XN297S);
    set_hops(r, p + 6, 4, 1);
    r.bound = true;
    return 1;
}
int h8_3d_data(RxNrf &r, const u8 *p, int len) {
    if (len != 20 || p[0] != 0x55 || !sum_ok(p, 19) || memcmp(p + 1, r.id, 4)) return 0;
    r.servo[2] = b10(be16(p + 6));
    r.servo[0] = b10(be16(p + 8));
    r.servo[1] = b10(be16(p + 10));
    r.servo[3] = b10(be16(p + 12));
    flag_servos(r, p[14], 4, 7);
    return 1;
}

// ---- MJXq -------------------------------------------------------------------
enum { MJX_H26D = 3, MJX_H26WH = 4, MJX_E010 = 5 };
u8 mjxq_framing() {
    return opt(0) == MJX_H26D || opt(0) == MJX_H26WH ? RXL_PLAIN : RXL_XN297S;
}
u8 mjxq_rate() {
    return opt(0) == MJX_E010 ? R250K : R1M;
}
void mjxq_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
    RXN_SetLink(&r.bind, addr, 5, mjxq_rate(), mjxq_framing());
    r.bind_channel = 40;
}
int mjxq_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 16 || !sum_ok(p, 15) || p[13] != 0xC0) return 0;
    const u8 id[4] = {p[7], p[8], p[9], p[12]};
    data_addr4(r, id, 0xB5, 5, mjxq_rate(), mjxq_framing());
    for (int i = 0; i < 4; i++) r.hop[i] = (u8)(4 + (id[0] + id[1]) % 16 + 16 * i);
    r.hops = 4;
    r.bound = true;
    return 1;
}
int mjxq_data(RxNrf &r, const u8 *p, int len) {
    if (len != 16 || !sum_ok(p, 15) || memcmp(p + 7, r.id, 3)) return 0;
    r.servo[2] = b8(p[0]);
    r.servo[3] = b8(p[1]);
    r.servo[1] = b8(p[2]);
    r.servo[0] = b8(p[3]);
    flag_servos(r, p[10], 4, 8);
    return 1;
}

// ---- MT99XX -------------------------------------------------------------
enum { MT_YZ = 2, MT_LS114 = 3 };
void mt99xx_start(RxNrf &r) {
    constexpr u8 addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    constexpr u8 table[16] = {2, 72, 12, 62, 22, 52, 32, 42, 4, 74, 14, 64, 24, 54, 34, 44};
    r.format = (u8)opt(0);
    RXN_SetLink(&r.bind, addr, 5, r.format == MT_YZ ? R250K : R1M, RXL_XN297);
    if (r.format == MT_LS114) {
        r.hop[0] = 45;
        r.hops = 1;
    } else if (r.format == MT_YZ) {
        for (int i = 0; i < 8; i++) r.hop[i] = table[2 * i];
        r.hops = 8;
    } else {
        set_hops(r, table, 16, 1);
    }
}
int mt99xx_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 9 || p[0] != 0xCC || !sum_ok(p, 8)) return 0;
    data_addr4(r, p + 1, 0xCC, 5, r.bind.rate, RXL_XN297);
    r.bound = true;
    return 1;
}
int mt99xx_data(RxNrf &r, const u8 *p, int len) {
    if (len != 9 || !sum_ok(p, 8)) return 0;
    r.servo[2] = b8(p[0]);
    r.servo[3] = b8(p[1]);
    r.servo[0] = b8(p[2]);
    r.servo[1] = b8(p[3]);
    flag_servos(r, p[7], 4, 5);
    return 1;
}

// ---- ASSAN ----------------------------------------------------------------
void assan_start(RxNrf &r) {
    constexpr u8 addr[4] = {0x80, 0x80, 0x80, 0xB8};
    RXN_SetLink(&r.bind, addr, 4, R1M, RXL_PLAIN);
    r.bind_channel = 3;
    // The receiver asks to be bound; a binding transmitter listens for it.
    r.hello[19] = 0x13;
    r.hello_len = 20;
}
int assan_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 20 || p[19] != 0xA0) return 0;
    RXN_SetLink(&r.data, p, 4, R250K, RXL_PLAIN);
    RXN_SetLink(&r.data2, p + 4, 4, R250K, RXL_PLAIN);
    memcpy(r.id, p, 4);
    r.alt_addr = true;
    set_hops(r, p + 8, 2, 2);
    r.bound = true;
    return 1;
}
int assan_data(RxNrf &r, const u8 *p, int len) {
    if (len != 20 || memcmp(p + 16, r.id, 4)) return 0;
    for (int i = 0; i < 8; i++) r.servo[i] = RXD_Scale(be16(p + 2 * i), 1497 - 497, 1497 + 497);
    return 1;
}

// ---- FQ777 ----------------------------------------------------------------
void fq777_start(RxNrf &r) {
    constexpr u8 addr[5] = {0xE7, 0xE7, 0x00, 0xE7, 0x67};
    RXN_SetLink(&r.bind, addr, 5, R250K, RXL_FQ777);
}
int fq777_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 8 || p[0] != 0x20 || !sum_ok(p, 7)) return 0;
    const u8 a[5] = {p[1], p[2], 0x00, 0xE7, 0x67};
    RXN_SetLink(&r.data, a, 5, R250K, RXL_FQ777);
    r.id[0] = p[1];
    set_hops(r, p + 3, 4, 1);
    r.bound = true;
    return 1;
}
int fq777_data(RxNrf &r, const u8 *p, int len) {
    if (len != 8 || !sum_ok(p, 7) || p[6] != r.id[0]) return 0;
    r.servo[2] = b8(p[0]);
    r.servo[3] = b8(p[1]);
    r.servo[1] = b8(p[2]);
    r.servo[0] = b8(p[3]);
    flag_servos(r, p[4], 4, 6);
    return 1;
}

// ---- iNAV ---------------------------------------------------------------
void inav_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x4B, 0x5C, 0x6D, 0x7E, 0x7F};
    RXN_SetLink(&r.bind, addr, 5, R250K, RXL_PLAIN);
    r.bind_channel = 76;
}
int inav_bind(RxNrf &r, const u8 *p, int len, u8) {
    if (len != 12 || p[0] != 0xAE || !sum_ok(p, 11)) return 0;
    RXN_SetLink(&r.data, p + 1, 5, R250K, RXL_PLAIN);
    set_hops(r, p + 6, 4, 1);
    r.counter = p[10];
    r.bound = true;
    return 1;
}
int inav_data(RxNrf &r, const u8 *p, int len) {
    if (len < 2 || (p[0] & 0xFE) != 0x10 || len != 2 + 2 * r.counter) return 0;
    for (int k = 0; k < r.counter && k < RX_SERVOS; k++) r.servo[k] = pw(be16(p + 2 + 2 * k));
    return 1;
}

// ---- Q303 -----------------------------------------------------------
enum { Q303_Q303 = 0, Q303_CX10D = 2 };
void q303_start(RxNrf &r) {
    constexpr u8 addr[5] = {0x51, 0x30, 0x33, 0x4F, 0x4B};
    r.format = (u8)opt(0);
    bool q303 = r.format == Q303_Q303;
    RXN_SetLink(&r.bind, addr, 5, q303 ? R250K : R1M, q303 ? RXL_XN297 : RXL_XN297S);
    r.bind_channel = 2;
}
int q303_len(const RxNrf &r) {
    return r.format >= Q303_CX10D ? 11 : 10;
}
int q303_bind(RxNrf &r, const u8 *p, int len, u8) {
    int n = q303_len(r);
    if (len != n || p[0] != 0xAA || !sum_ok(p, n - 1)) return 0;
    data_addr4(r, p + 1, p[5], 5, r.bind.rate, r.bind.framing);
    if (r.format == Q303_CX10D) {
        for (int i = 0; i < 16; i++) r.hop[i] = (u8)(3 + p[1] % 4 + 4 * i);
        r.hops = 16;
    } else {
        for (int i = 0; i < 4; i++) r.hop[i] = (u8)(3 + p[1 + i] % 18 + 19 * i);
        r.hops = 4;
    }
    r.bound = true;
    return 1;
}
int q303_data(RxNrf &r, const u8 *p, int len) {
    int n = q303_len(r);
    if (len != n || p[0] != 0x55 || !sum_ok(p, n - 1) || p[7] >= r.hops) return 0;
    for (int i = 0; i < 4; i++) r.servo[i] = b10(p[1 + i] | ((p[5] >> (2 * i)) & 3) << 8);
    flag_servos(r, p[6], 4, 7);
    r.sync = p[7];
    return 1;
}

// Telemetry of CFlie and iNAV in acknowledge payloads (rx_nrf24_telem.cpp).
}  // namespace

void RXN_CflieAnswer(RxNrf &r, const u8 *p, int len);
void RXN_InavAnswer(RxNrf &r, const u8 *p, int len);
int RXN_CflieTelemetry(int idx, s32 v);
int RXN_InavTelemetry(int idx, s32 v);

namespace {
constexpr RxNrfProto protos[] = {
    {v202_start, v202_bind, v202_data, nullptr, no_telemetry},
    {slt_start, slt_bind, slt_data, nullptr, no_telemetry},
    {hisky_start, hisky_bind, hisky_data, nullptr, no_telemetry},
    {yd717_start, yd717_bind, yd717_data, nullptr, no_telemetry},
    {symax_start, symax_bind, symax_data, nullptr, no_telemetry},
    {cflie_start, cflie_bind, cflie_data, RXN_CflieAnswer, RXN_CflieTelemetry},
    {h377_start, h377_bind, h377_data, nullptr, no_telemetry},
    {hm830_start, hm830_bind, hm830_data, nullptr, no_telemetry},
    {kn_start, kn_bind, kn_data, nullptr, no_telemetry},
    {esky150_start, esky150_bind, esky150_data, nullptr, no_telemetry},
    {esky_start, esky_bind, esky_data, nullptr, no_telemetry},
    {bluefly_start, bluefly_bind, bluefly_data, nullptr, no_telemetry},
    {cx10_start, cx10_bind, cx10_data, cx10_answer, no_telemetry},
    {cg023_start, cg023_bind, cg023_data, nullptr, no_telemetry},
    {hontai_start, hontai_bind, hontai_data, nullptr, no_telemetry},
    {fy326_start, fy326_bind, fy326_data, nullptr, no_telemetry},
    {bayang_start, bayang_bind, bayang_data, bayang_answer, bayang_telemetry},
    {h8_3d_start, h8_3d_bind, h8_3d_data, nullptr, no_telemetry},
    {mjxq_start, mjxq_bind, mjxq_data, nullptr, no_telemetry},
    {mt99xx_start, mt99xx_bind, mt99xx_data, nullptr, no_telemetry},
    {assan_start, assan_bind, assan_data, nullptr, no_telemetry},
    {fq777_start, fq777_bind, fq777_data, nullptr, no_telemetry},
    {inav_start, inav_bind, inav_data, RXN_InavAnswer, RXN_InavTelemetry},
    {q303_start, q303_bind, q303_data, nullptr, no_telemetry},
};
static_assert(sizeof protos / sizeof protos[0] == PROTOCOL_Q303 - PROTOCOL_V202 + 1);
}  // namespace

const RxNrfProto *RXN_Proto(int protocol) {
    if (protocol < PROTOCOL_V202 || protocol > PROTOCOL_Q303) return nullptr;
    return &protos[protocol - PROTOCOL_V202];
}
