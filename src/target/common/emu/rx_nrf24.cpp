// Bench receivers of the NRF24L01 family: one listening engine (links,
// XN297 frames, hop tracking) and, per protocol, what its bind packet
// teaches and how its data packet reads (rx_nrf24_protocols.cpp).
//
// XN297 frames as an NRF24L01 carries them: the NRF24L01 address is the
// XN297 preamble 55 0F 71 0C 00 (0F 71 0C for 3-byte XN297 addresses, then
// a 55 leads the payload); the payload is the XN297 address from its last
// byte to its first, each XORed with the scramble sequence byte of its
// position when whitened, then the message bytes bit-reversed and XORed
// with the sequence from the address length on, then (when on) a CRC-16
// (0x1021 from 0xB5D2 over address and message, XORed with a constant per
// address and message length) high byte first.
//
// Hop tracking: a bound receiver listens on hop[index] and counts the
// packets it hears there; after `per` packets it moves on. A packet on its
// link but another channel is missed: when it had already heard on this
// channel, the transmitter moved on early (the first packet of the next
// channel went by); otherwise the slot passes as if heard. After a long
// silence it waits on the first hop again.
#include "target/common/emu/rx_nrf24.h"

#include <cstring>

namespace {
constexpr u8 xn297_scramble[] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
constexpr u16 xorout_scrambled[] = {0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E,
                                    0x18E6, 0x6B24, 0xE7AB, 0x3828, 0x814B, 0xD461, 0xF494,
                                    0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920, 0x8B5F,
                                    0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};
constexpr u16 xorout_plain[] = {0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2,
                                0xE0EB, 0x0821, 0xBE07, 0x5F1A, 0xAF15, 0x4F0A, 0xAD24,
                                0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36, 0x129D,
                                0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};
constexpr u8 xn297_preamble[5] = {0x55, 0x0F, 0x71, 0x0C, 0x00};

// FQ777's own framing inside plain packets to the address 71 0F 55.
constexpr u8 fq777_preamble[3] = {0x71, 0x0F, 0x55};
// Its whitening: the sequence of x^7 + x^4 + 1 started from 0x7F (each bit
// the XOR of the bits 4 and 7 places before it, the seven before the first
// all ones), packed low bit first.
struct Whitening {
    u8 byte[15];
    constexpr Whitening() : byte() {
        u8 bit[7 + 15 * 8] = {1, 1, 1, 1, 1, 1, 1};
        for (int n = 7; n < 7 + 15 * 8; n++) bit[n] = bit[n - 4] ^ bit[n - 7];
        for (int k = 0; k < 15; k++)
            for (int j = 0; j < 8; j++) byte[k] |= (u8)(bit[7 + 8 * k + j] << j);
    }
};
constexpr Whitening fq777_whitening;

u16 crc16_1021(u16 crc, const u8 *p, int n) {
    for (int i = 0; i < n; i++) {
        crc ^= (u16)(p[i] << 8);
        for (int b = 0; b < 8; b++) crc = (u16)(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

u8 bitrev(u8 b) {
    b = (u8)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (u8)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return (u8)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

bool same(const u8 *a, const u8 *b, int n) {
    return memcmp(a, b, (size_t)n) == 0;
}

// The message of an XN297 frame to `l`; -1 when it is not for that address.
int xn297_message(const RxLink &l, const RxFrame *f, u8 *out) {
    int pre = l.len <= 3 ? 3 : l.len;
    if (f->addr_len != pre || !same(f->addr, xn297_preamble + (l.len <= 3 ? 1 : 0), pre)) return -1;
    bool scr = l.framing == RXL_XN297S;
    const u8 *d = f->data;
    int off = l.len <= 3 ? 1 : 0;
    if (off && (f->len < 1 || d[0] != 0x55)) return -1;
    int body = f->len - off - l.len;
    if (body < 0) return -1;
    for (int i = 0; i < l.len; i++)
        if ((u8)(d[off + i] ^ (scr ? xn297_scramble[i] : 0)) != l.addr[l.len - 1 - i]) return -1;
    int n = body;
    if (body >= 2 && l.len - 3 + body - 2 < 28) {
        int m = body - 2;
        u16 crc = crc16_1021(0xB5D2, d + off, l.len + m);
        crc ^= scr ? xorout_scrambled[l.len - 3 + m] : xorout_plain[l.len - 3 + m];
        if (d[off + l.len + m] == (u8)(crc >> 8) && d[off + l.len + m + 1] == (u8)crc) n = m;
    }
    for (int i = 0; i < n; i++) {
        u8 b = d[off + l.len + i];
        int k = l.len + i;
        if (scr && k < (int)sizeof xn297_scramble) b ^= xn297_scramble[k];
        out[i] = bitrev(b);
    }
    return n;
}

int fq777_message(const RxLink &l, const RxFrame *f, u8 *out) {
    if (f->addr_len != 3 || !same(f->addr, fq777_preamble, 3) || f->len != 15) return -1;
    u8 fr[15];
    for (int i = 0; i < 15; i++) fr[i] = f->data[i] ^ fq777_whitening.byte[i];
    if (!same(fr, l.addr, 5)) return -1;
    u16 crc = crc16_1021(0x3C18, fr, 13);
    if (fr[13] != (u8)(crc >> 8) || fr[14] != (u8)crc) return -2;
    memcpy(out, fr + 5, 8);
    return 8;
}

constexpr int MESSAGE_MAX = 32;

// The message on link `l`: its length, -1 when the frame is not on the link
// (address, rate, framing), -2 when it is but broken.
int message(const RxLink &l, const RxFrame *f, u8 *out) {
    // No NRF24L01 payload is longer: anything else is not one (and would
    // not fit `out`).
    if (!l.len || f->rate != l.rate || f->len > MESSAGE_MAX) return -1;
    switch (l.framing) {
        case RXL_PLAIN:
            if (f->addr_len != l.len || !same(f->addr, l.addr, l.len)) return -1;
            memcpy(out, f->data, f->len);
            return f->len;
        case RXL_FQ777:
            return fq777_message(l, f, out);
        default:
            return xn297_message(l, f, out);
    }
}

RxNrf rx;
const RxNrfProto *proto;

void advance_heard() {
    if (++rx.sub >= rx.per) {
        rx.sub = 0;
        rx.index = (u8)((rx.index + 1) % rx.hops);
    }
}

void advance_missed() {
    if (!rx.tracking) return;
    rx.last_us = 0;
    rx.steady = 0;
    // Two in a row: out of step (the transmitter started over without a
    // pause); wait on the first hop.
    if (++rx.misses >= 2) {
        rx.tracking = false;
        rx.index = 0;
        rx.sub = 0;
        return;
    }
    if (rx.sub > 0) {
        rx.index = (u8)((rx.index + 1) % rx.hops);
        rx.sub = 0;
    }
    advance_heard();
}

bool on_hops(u8 channel) {
    for (int i = 0; i < rx.hops; i++)
        if (rx.hop[i] == channel) return true;
    return false;
}

// A transmitter that started over (a new start, a re-bind without bind
// packets) often goes quiet for a while: far longer than the longest gap
// between two packets heard in step. The receiver then waits on the first
// hop again, where every start begins.
void lost_after_silence(u64 now) {
    bool steady = rx.steady > rx.per + 1;  // heard across a change of channel
    if (rx.tracking && steady && now > rx.last_us && now - rx.last_us > 2 * rx.gap_us + 1000) {
        rx.tracking = false;
        rx.steady = 0;
        rx.index = 0;
        rx.sub = 0;
    }
}

// Two packets heard in step: the gap between them is a normal one.
void heard_at(u64 now) {
    if (rx.tracking && rx.last_us && now > rx.last_us && now - rx.last_us > rx.gap_us)
        rx.gap_us = now - rx.last_us;
    rx.last_us = now;
    if (rx.steady < 255) rx.steady++;
}

// The link a bound receiver expects for its next packet.
const RxLink &expected_link() {
    return rx.alt_addr && (rx.index & 1) ? rx.data2 : rx.data;
}

int bound_air(const RxFrame *f) {
    u8 msg[MESSAGE_MAX];
    int n = message(rx.data, f, msg);
    bool second = false;
    if (n == -1 && rx.alt_addr) {
        n = message(rx.data2, f, msg);
        second = true;
    }
    if (n == -1) return RX_IGNORED;
    lost_after_silence(f->us);
    // Bind packets on their own channel are no data slot (when the bind
    // and the data link share an address).
    if (f->channel == rx.bind_channel && !on_hops(f->channel)) return RX_IGNORED;
    u8 last = (u8)((rx.index + rx.hops - 1) % rx.hops);
    if (rx.extra_on_last && rx.tracking && rx.sub == 0 && f->channel == rx.hop[last] && n >= 0) {
        // A second packet on the channel just left (HK310 fail-safe).
        heard_at(f->us);
        return proto->data(rx, msg, n) ? RX_HEARD : RX_BAD;
    }
    if (f->channel != rx.hop[rx.index] ||
        (rx.alt_addr && &expected_link() != (second ? &rx.data2 : &rx.data))) {
        // Not yet in step (after binding or a long silence) it waits on the
        // first hop: nothing it could have heard went by.
        if (!rx.tracking) return RX_IGNORED;
        advance_missed();
        return RX_MISSED;
    }
    rx.misses = 0;
    heard_at(f->us);
    rx.tracking = true;
    rx.sync = -1;
    int ok = n >= 0 && proto->data(rx, msg, n);
    if (ok && rx.sync >= 0 && rx.sync != rx.index) {
        rx.index = (u8)rx.sync;
        rx.sub = 0;
    }
    advance_heard();
    if (ok && proto->answer) proto->answer(rx, msg, n);
    return ok ? RX_HEARD : RX_BAD;
}

int nrf_air(const RxFrame *f) {
    if (!proto || f->chip != NRF24L01) return RX_IGNORED;
    u8 msg[MESSAGE_MAX];
    int n = message(rx.bind, f, msg);
    bool on_bind = n != -1 && (rx.bind_channel < 0 || f->channel == rx.bind_channel);
    // A bound receiver follows a transmitter that binds again (it starts its
    // hops over), unless the bind packets run beside the data all along.
    if (rx.bound && (!on_bind || rx.bind_beside_data || rx.bind_on_hops)) return bound_air(f);
    if (!on_bind) return RX_IGNORED;
    if (n < 0) return RX_BAD;
    int taken = proto->bind(rx, msg, n, f->channel);
    if (taken < 0) return RX_IGNORED;
    if (!taken) return RX_BAD;
    if (proto->answer) proto->answer(rx, msg, n);
    if (rx.bound) {
        rx.index = 0;
        rx.sub = 0;
        rx.tracking = false;
        // Bind packets sent on the hop channels put the receiver in step.
        for (int i = 0; i < rx.hops; i++)
            if (rx.bind_on_hops && rx.hop[i] == f->channel) {
                rx.index = (u8)i;
                rx.tracking = true;
                advance_heard();  // this packet was the first on its channel
                break;
            }
    }
    return RX_HEARD;
}

void nrf_servos(s32 out[RX_SERVOS]) {
    for (int i = 0; i < RX_SERVOS; i++) out[i] = rx.servo[i];
}

int nrf_bound() {
    return rx.bound;
}

void nrf_listening(int chip) {
    if (chip == NRF24L01 && rx.hello_len) RXD_Reply(NRF24L01, rx.hello, rx.hello_len, AIR_PLAIN);
}

int nrf_telemetry(int idx, s32 v) {
    return proto && proto->telemetry ? proto->telemetry(idx, v) : 0;
}

void nrf_reset_with(const RxNrfProto *p) {
    proto = p;
    rx = RxNrf();
    rx.per = 1;
    rx.hops = 1;
    rx.bind_channel = -1;
    rx.sync = -1;
    for (s32 &s : rx.servo) s = RX_NO_SERVO;
    if (p) p->start(rx);
}

// One decoder entry per protocol; each knows its own description.
template <int N>
struct Entry {
    static void reset() { nrf_reset_with(RXN_Proto(N)); }
    static constexpr RxDecoder decoder = {reset,     nrf_air,       nrf_servos,
                                          nrf_bound, nrf_telemetry, nrf_listening};
};

template <int... P>
struct Table {
    static constexpr const RxDecoder *entries[] = {&Entry<P>::decoder...};
};
using AllNrf =
    Table<17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40>;
}  // namespace

void RXN_SetLink(RxLink *l, const u8 *addr, int len, u8 rate, u8 framing) {
    memcpy(l->addr, addr, (size_t)len);
    l->len = (u8)len;
    l->rate = rate;
    l->framing = framing;
}

void RXN_ReplyXn297(const u8 *p, int len, bool scrambled) {
    RXD_Reply(NRF24L01, p, (unsigned)len, scrambled ? AIR_XN297_SCRAMBLED : AIR_XN297);
}

const RxDecoder *RXD_FindNrf24(int protocol) {
    if (protocol < PROTOCOL_V202 || protocol > PROTOCOL_Q303 || !RXN_Proto(protocol)) return nullptr;
    return AllNrf::entries[protocol - PROTOCOL_V202];
}
