// The bench's DSM2 and DSMX receiver (CYRF6936).
//
// Read from the DSM layout: 16-byte packets. The bind packet (sent on
// channel 13 when the model binds) carries the CRC seed in bytes 0-1 (high
// first), NOT m2 and (NOT m3) + model in bytes 2-3, a copy in 4-7, a sum
// 0x170 + bytes 0-7 in 8-9, 0x01, the channel count, the protocol kind
// (DSMX 0xA2 / 0xB2, DSM2 0x01 / 0x02), 0x00 and the sum plus bytes 8-13 in
// 14-15. From it: m0, m1 (the CRC seed is NOT (m0 << 8 + m1)), m2, m3, the
// SOP column (m0 + m1 + m2 + 2) AND 7, and for DSMX the 23 hop channels of
// the id's sequence (t = t x 0x0019660D + 0x3C6EF35F from NOT m0m1m2m3,
// channel ((t >> 8) mod 73) + 3, rejecting the id's low bit, repeats and
// full bands: 8 in 3-27, 7 in 28-51, 8 in 52-75).
//
// Data packets: bytes 0-1 the id bytes (DSMX m2, m3; DSM2 NOT m2, NOT m3),
// then seven slots, high byte first: the channel number above the value
// (11 bits DSMX, 10 bits DSM2; centre 1024 / 512, ±100 % = ±682 / ±341),
// bit 15 on the first slot of packet B, 0xFFFF unused. The SOP code is the
// PN code of row (channel - 2) mod 5 (DSMX) or channel mod 5 (DSM2) at the
// SOP column; the CRC seed alternates between the seed and its complement
// from one transmission to the next.
//
// Hopping: DSMX steps through its 23 channels, one per transmission; DSM2
// alternates between two channels found by scanning (the channels of the
// first two data packets with its id after the bind).
//
// Telemetry: after the second transmission of each packet (the one with the
// complemented seed) the transmitter listens; the receiver answers with one
// frame: byte 0 the type, byte 1 0, seven 16-bit words (little-endian for
// 0x16-0x18 and 0x34, else high byte first), 0xFFFF for a value not asked
// for. Types: 0x7F flight log, 0x7E RPM (60000000 / RPM), pack voltage and
// temperature (Fahrenheit), 0x03 current, 0x11 airspeed, 0x12 altitude,
// 0x14 g-forces, 0x18 receiver pack, 0x34 flight pack, 0x40 vario, and GPS:
// 0x17 speed (BCD tenths of a knot), time (BCD seconds, minutes, hours in
// bytes 5-7), satellites (byte 8), the altitude's high BCD byte (9); 0x16
// altitude (BCD decimetres, low four digits), latitude and longitude (BCD
// degrees in the last byte, BCD minutes x 10000 below), heading (BCD
// tenths), byte 15 flags: bit 0 north, 1 east, 2 longitude + 100 degrees,
// 7 altitude negative. The types with a value asked for take turns.
#include "target/common/emu/rx_model.h"
#include "telemetry.h"

namespace {
constexpr u64 pn_codes[5][9] = {
    {0x03BC6E8AEFBDFEF8ULL, 0x8817133B2DBF06D6ULL, 0xF1943021A11C88A9ULL, 0xD0D28EBC822FE3B4ULL,
     0x8CFA479B83A566D0ULL, 0x07BD9F26C8310FB8ULL, 0xEF039589B471619DULL, 0x40BA97D5864FCCD1ULL,
     0xD7A154B15E89AE86ULL},
    {0x83F7A82D7A4464D3ULL, 0x3F2C4EAA71487AC9ULL, 0x17FF9E213690C782ULL, 0xBC5D9A5BEE7F42EBULL,
     0x24F5DDF87A7774E7ULL, 0x3D707C94DC84AD95ULL, 0x1E6AF037527B11D4ULL, 0x62F52BAAFC33BFAFULL,
     0x405632D90FD95D97ULL},
    {0x405632D90FD95D97ULL, 0x8E4AD0A9A7FF20CAULL, 0x4C979DBFB83DB5BEULL, 0x0C5D24309FCA6DBDULL,
     0x501433DEF17895ADULL, 0x0C3CFAF9F0F210C9ULL, 0xF4DA06DBBF4E6FB3ULL, 0x9E08D1AE595EE8F0ULL,
     0xC0908FBB7C8E2B8EULL},
    {0xC0908FBB7C8E2B8EULL, 0x8069268008F849E7ULL, 0x7D2D4954D08040C1ULL, 0xB6F2E61B805A36B4ULL,
     0x42AE9C1CDA6705F6ULL, 0x9B75F7E0148DB580ULL, 0xBF5498B9B7305A88ULL, 0x35D1FC9723D4C988ULL,
     0xE1D631265FBD4093ULL},
    {0xE1D631265FBD4093ULL, 0xDC68089997AEAF8CULL, 0xC30E01160E3206BAULL, 0xE08301FAAB3E8FACULL,
     0x5CD59CB8469C7D84ULL, 0xF1C6FE5C9DA54FB7ULL, 0x58B5B3DD0E28F1B0ULL, 0x5F303B569645F4A1ULL,
     0x03BC6E8AEFBDFEF8ULL},
};
constexpr unsigned PKT = 16;

struct Dsm {
    bool dsmx;
    bool bound;
    u8 m[4];
    u16 crc;
    u8 sop_col;
    u8 channels;  // 6..12
    u8 hop[23];
    u8 hops;  // 23 for DSMX; DSM2: channels found so far (0..2)
    u8 at;    // index of the channel the receiver listens on next
    bool synced;
    s32 servo[RX_SERVOS];
    u16 carried;
    u8 telem_turn;
};
Dsm d;

void start(int protocol) {
    d = Dsm();
    d.dsmx = protocol == PROTOCOL_DSMX;
}

u16 be16(const u8 *p) {
    return (u16)(p[0] << 8 | p[1]);
}

bool is_bind_packet(const AirFrame *f) {
    if (f->len != PKT) return false;
    const u8 *p = f->data;
    u16 s1 = 0x170;
    for (int i = 0; i < 8; i++) s1 = (u16)(s1 + p[i]);
    u16 s2 = s1;
    for (int i = 8; i < 14; i++) s2 = (u16)(s2 + p[i]);
    for (int i = 0; i < 4; i++)
        if (p[i] != p[4 + i]) return false;
    return be16(p + 8) == s1 && be16(p + 14) == s2 && p[10] == 0x01;
}

void dsmx_channels() {
    u32 id = ~((u32)d.m[0] << 24 | (u32)d.m[1] << 16 | (u32)d.m[2] << 8 | d.m[3]);
    u32 t = id;
    u8 band[3] = {0, 0, 0};
    constexpr u8 band_max[3] = {8, 7, 8};
    d.hops = 0;
    while (d.hops < 23) {
        t = t * 0x0019660D + 0x3C6EF35F;
        u8 c = (u8)((t >> 8) % 73 + 3);
        if ((c & 1) == (id & 1)) continue;
        bool seen = false;
        for (int i = 0; i < d.hops; i++) seen = seen || d.hop[i] == c;
        int b = c < 28 ? 0 : c < 52 ? 1 : 2;
        if (seen || band[b] >= band_max[b]) continue;
        band[b]++;
        d.hop[d.hops++] = c;
    }
}

void bind_from(const u8 *p) {
    d.crc = be16(p);
    u16 m01 = (u16)~d.crc;
    d.m[0] = (u8)(m01 >> 8);
    d.m[1] = (u8)m01;
    d.m[2] = (u8)~p[2];
    d.m[3] = (u8)~p[3];  // the model number is always 0
    d.sop_col = (u8)((d.m[0] + d.m[1] + d.m[2] + 2) & 7);
    d.channels = p[11] < 6 ? 6 : p[11] > 12 ? 12 : p[11];
    d.synced = false;
    d.hops = 0;
    if (d.dsmx) dsmx_channels();
    d.carried = 0;
    d.bound = true;
    RX_SetBound(1);
}

bool sop_matches(const AirFrame *f) {
    int row = d.dsmx ? (f->channel + 3) % 5 : f->channel % 5;  // (channel - 2) mod 5
    u64 code = pn_codes[row][d.sop_col];
    if (f->id_len != 8) return false;
    for (int i = 0; i < 8; i++)
        if (f->id[i] != (u8)(code >> (56 - 8 * i))) return false;
    return true;
}

bool id_bytes_match(const u8 *p) {
    return d.dsmx ? p[0] == d.m[2] && p[1] == d.m[3] : p[0] == (u8)~d.m[2] && p[1] == (u8)~d.m[3];
}

void decode(const u8 *p) {
    unsigned bits = d.dsmx ? 11 : 10;
    s32 full = 1 << bits, h = d.dsmx ? 682 : 341;
    for (int i = 0; i < 7; i++) {
        u16 slot = be16(p + 2 + 2 * i);
        if (slot == 0xFFFF) continue;
        unsigned ch = (slot & 0x7FFF) >> bits;
        if (ch >= RX_SERVOS || ch >= d.channels) continue;
        s32 v = slot & (full - 1);
        s32 num = (v - full / 2) * 10000;
        d.servo[ch] = (num + (num < 0 ? -h / 2 : h / 2)) / h;
        d.carried = (u16)(d.carried | 1u << ch);
    }
    RX_SetServos(d.servo, d.carried);
}

// ------------------------------------------------------------ telemetry
struct Direct {
    u8 type;
    bool little;
    u8 ids[7];  // 0: none
};
constexpr Direct direct[] = {
    {0x7F, false, {1, 2, 3, 4, 5, 6, 7}},
    {0x03, false, {TELEM_DSM_AMPS1}},
    {0x11, false, {TELEM_DSM_AIRSPEED}},
    {0x12, false, {TELEM_DSM_ALTITUDE, TELEM_DSM_ALTITUDE_MAX}},
    {0x14, false, {23, 24, 25, 26, 27, 28, 29}},
    {0x18, true, {TELEM_DSM_RXPCAP_AMPS, TELEM_DSM_RXPCAP_CAPACITY, TELEM_DSM_RXPCAP_VOLT}},
    {0x34, true, {TELEM_DSM_FPCAP_AMPS, TELEM_DSM_FPCAP_CAPACITY, TELEM_DSM_FPCAP_TEMP}},
    {0x40, false, {43, 44, 45, 46, 47, 48, 49}},
};
enum { TURN_7E = 8, TURN_17, TURN_16, TURNS };

void put16(u8 *p, int word, u16 v, bool little) {
    u8 *w = p + 2 + 2 * (word - 1);
    w[little ? 1 : 0] = (u8)(v >> 8);
    w[little ? 0 : 1] = (u8)v;
}

// Decimal digits as hexadecimal nibbles.
u32 bcd(u32 v) {
    u32 out = 0;
    for (int shift = 0; v && shift < 32; shift += 4, v /= 10) out |= (v % 10) << shift;
    return out;
}

const Direct *direct_of(int id) {
    for (const Direct &t : direct)
        for (u8 i : t.ids)
            if (i && i == id) return &t;
    return nullptr;
}

u16 rpm_word(s32 rpm) {
    return (u16)((60000000 + rpm / 2) / rpm);
}

u16 temp_word(s32 c) {
    // The transmitter reads (5 F - 160) / 9, truncated: the word that gives c.
    s32 est = (9 * c + 160) / 5;
    for (s32 w = est - 2; w <= est + 2; w++)
        if (w >= 0 && (5 * w - 160) / 9 == c) return (u16)w;
    return (u16)est;
}

u16 knots_word(u32 mm_per_s) {
    u32 est = mm_per_s * 27 * 4 / 5556;
    for (u32 w = est; w <= est + 2; w++)
        if ((w * 5556 / 4) / 27 >= mm_per_s) return (u16)bcd(w);
    return (u16)bcd(est);
}

void coordinate(u8 *p, s32 value, bool *hundred) {
    u32 mag = value < 0 ? 0u - (u32)value : (u32)value;
    u32 deg = mag / 3600000;
    *hundred = deg >= 100;
    if (*hundred) deg -= 100;
    u32 minutes = bcd((mag % 3600000 + 3) / 6);
    p[0] = (u8)minutes;
    p[1] = (u8)(minutes >> 8);
    p[2] = (u8)(minutes >> 16);
    p[3] = (u8)bcd(deg);
}

bool gps_packet(int turn, u8 *p) {
    s32 v;
    bool any = false;
    if (turn == TURN_17) {
        p[0] = 0x17;
        if (RX_Telemetry(TELEM_GPS_SPEED, &v)) put16(p, 1, knots_word((u32)v), true), any = true;
        if (RX_Telemetry(TELEM_GPS_TIME, &v)) {
            u32 t = (u32)v;
            p[5] = (u8)bcd(t & 0x3F);
            p[6] = (u8)bcd(t >> 6 & 0x3F);
            p[7] = (u8)bcd(t >> 12 & 0x1F);
            any = true;
        }
        if (RX_Telemetry(TELEM_GPS_SATCOUNT, &v)) p[8] = (u8)bcd((u32)v), any = true;
        if (RX_Telemetry(TELEM_GPS_ALT, &v)) {
            u32 dm = (v < 0 ? 0u - (u32)v : (u32)v) / 100;
            p[9] = (u8)bcd(dm / 10000 % 100);
            any = true;
        }
        return any;
    }
    p[0] = 0x16;
    u8 flags = 0;
    if (RX_Telemetry(TELEM_GPS_ALT, &v)) {
        u32 dm = (v < 0 ? 0u - (u32)v : (u32)v) / 100;
        put16(p, 1, (u16)bcd(dm % 10000), true);
        if (v < 0) flags |= 0x80;
        any = true;
    }
    bool hundred;
    if (RX_Telemetry(TELEM_GPS_LAT, &v)) {
        coordinate(p + 4, v, &hundred);
        if (v >= 0) flags |= 0x01;
        any = true;
    }
    if (RX_Telemetry(TELEM_GPS_LONG, &v)) {
        coordinate(p + 8, v, &hundred);
        if (v >= 0) flags |= 0x02;
        if (hundred) flags |= 0x04;
        any = true;
    }
    if (RX_Telemetry(TELEM_GPS_HEADING, &v)) put16(p, 6, (u16)bcd((u32)v), true), any = true;
    p[15] = flags;
    return any;
}

// Builds the frame of `turn`; false when nothing in it was asked for.
bool telemetry_packet(int turn, u8 *p) {
    for (unsigned i = 0; i < PKT; i++) p[i] = i >= 2 ? 0xFF : 0;
    s32 v;
    bool any = false;
    if (turn < (int)(sizeof(direct) / sizeof(direct[0]))) {
        const Direct &t = direct[turn];
        p[0] = t.type;
        for (int w = 0; w < 7; w++)
            if (t.ids[w] && RX_Telemetry(t.ids[w], &v)) put16(p, w + 1, (u16)v, t.little), any = true;
        return any;
    }
    if (turn == TURN_7E) {
        p[0] = 0x7E;
        if (RX_Telemetry(TELEM_DSM_FLOG_RPM1, &v)) put16(p, 1, rpm_word(v), false), any = true;
        if (RX_Telemetry(TELEM_DSM_FLOG_VOLT2, &v)) put16(p, 2, (u16)v, false), any = true;
        if (RX_Telemetry(TELEM_DSM_FLOG_TEMP1, &v)) put16(p, 3, temp_word(v), false), any = true;
        return any;
    }
    for (unsigned i = 2; i < PKT; i++) p[i] = 0;
    return gps_packet(turn, p);
}

void answer() {
    u8 p[PKT];
    for (int tries = 0; tries < TURNS; tries++) {
        int turn = d.telem_turn;
        d.telem_turn = (u8)((d.telem_turn + 1) % TURNS);
        if (turn >= (int)(sizeof(direct) / sizeof(direct[0])) && turn < TURN_7E) continue;
        if (!telemetry_packet(turn, p)) continue;
        AIR_Reply(CYRF6936, p, PKT, AIR_PLAIN);
        return;
    }
}

// DSM2 finds its two channels by scanning: the first two channels its id
// is heard on.
void learn_channel(u8 channel) {
    if (d.dsmx || d.hops >= 2) return;
    if (d.hops == 1 && d.hop[0] == channel) return;
    d.hop[d.hops++] = channel;
    if (d.hops == 2) {
        d.at = 0;  // the second channel was just heard: the first comes next
        d.synced = true;
    }
}

void heard(const AirFrame *f) {
    if (f->module != CYRF6936) return;
    bool expected = d.synced;
    u8 listen = expected ? d.hop[d.at] : 0;
    if (d.synced) d.at = (u8)((d.at + 1) % (d.dsmx ? 23 : 2));
    if (is_bind_packet(f)) {
        bind_from(f->data);
        return;
    }
    if (!d.bound || f->len != PKT || !id_bytes_match(f->data)) return;
    if (!expected) {
        if (!d.dsmx) {
            learn_channel(f->channel);
            if (!d.synced) return;
        } else {
            bool found = false;
            for (u8 i = 0; i < 23 && !found; i++)
                if (d.hop[i] == f->channel) d.at = (u8)((i + 1) % 23), found = true;
            if (!found) return;
            d.synced = true;
        }
    } else if (f->channel != listen) {
        RX_CountMissed();
        return;
    }
    bool second = f->param == (u16)~d.crc;
    if (!sop_matches(f) || (f->param != d.crc && !second)) {
        RX_CountBad();
        return;
    }
    RX_CountReceived();
    decode(f->data);
    if (second) answer();
}

RxTelemCheck range(s32 v, s32 lo, s32 hi) {
    return v >= lo && v <= hi ? RX_TELEM_OK : RX_TELEM_RANGE;
}

RxTelemCheck telemetry_check(int, int id, s32 v) {
    switch (id) {
        case TELEM_DSM_FLOG_RPM1:
            return range(v, 916, 300000);
        case TELEM_DSM_FLOG_TEMP1:
            return range(v, -35, 3600);
        case TELEM_GPS_LAT:
            return range(v, -90 * 3600000, 90 * 3600000);
        case TELEM_GPS_LONG:
            return range(v, -180 * 3600000, 180 * 3600000);
        case TELEM_GPS_ALT:
            return range(v, -99999900, 99999900);
        case TELEM_GPS_SPEED:
            return range(v, 0, 9999 * 5556 / 4 / 27);
        case TELEM_GPS_TIME:
            return RX_TELEM_OK;
        case TELEM_GPS_SATCOUNT:
            return range(v, 0, 99);
        case TELEM_GPS_HEADING:
            return range(v, 0, 3599);
        default:
            break;
    }
    if (id == TELEM_DSM_FLOG_VOLT2) return range(v, 0, 0xFFFE);
    if (!direct_of(id)) return RX_TELEM_NOT_CARRIED;
    // A 16-bit word; 0xFFFF means "no value" on the air.
    return v >= -32768 && v <= 0xFFFE && v != -1 ? RX_TELEM_OK : RX_TELEM_RANGE;
}
}  // namespace

extern const RxFamily rx_dsm = {"DSM", start, heard, telemetry_check};
