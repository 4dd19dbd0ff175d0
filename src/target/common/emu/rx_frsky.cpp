// Bench receivers of the three FrSky links on the CC2500: the two-way (D8)
// receiver with its sensor hub telemetry, the one-way (V8) receiver and the
// X receiver with its S.Port telemetry. Read from the packet layouts:
//
// Two-way, 18 bytes (the chip appends its status: RSSI, CRC_OK | LQI):
//   bind: 11 03 01 id-lo id-hi b hop[b..b+4] 00 x6 01 on channel 0,
//         b = 0, 5, .. 45: ten packets give the 47 hop channels
//   data: 11 id-lo id-hi counter seq 01, channels 1-4 low bytes, the high
//         nibbles of 1|2 and 3|4, channels 5-8 likewise; 12-bit values
//         2250 +- 600; sent on hop[counter mod 47]. The counter (0..187)
//         runs on by one per transmitter slot, from 1 after every start;
//         the slots with counter mod 4 = 3 are the receiver's answer.
//   answer: len id-lo id-hi A1 A2 rssi n seq hub-bytes.. (len + 1 bytes
//         sent, the two status bytes make len + 3)
// One-way, 15 bytes, CRC-8 (0x07, msb first) in byte 14:
//   bind: 0E 03 01 id-lo id-hi b ... (CRC from 0x93) on channel 0
//   data: 0E id-lo id-hi seed-lo seed-hi flags, four 16-bit channels lsb
//         first (2248 +- 1536): channels 5-8 after flags F0, 1-4 otherwise;
//         CRC from the id checksum. The seed names the packet's channel:
//         ((seed AND FF) mod 50) x 5 + 6, the next seed is seed x 170 mod
//         30323, and every start begins at seed 1.
// X, 30 bytes, CRC-16 over bytes 3-27 in 28-29:
//   bind: 1D 03 01 id-lo id-hi 5k hop[5k..5k+4] 02 10 .. on channel 0
//   data: 1D id-lo id-hi 02 (skip-lo << 6 | index) skip-hi 10 fs-flag 00,
//         8 channels as 12-bit pairs in 9-20 (1024 +- 751, + 2048 for
//         channels 9-16), seq byte 21; sent on hop[index], the next index
//         is index + skip mod 47, skip = skip-lo + 4 x skip-hi
//   answer after every data frame: 0E id-lo id-hi 00 rssi|80 or volt/10,
//         seq << 4, n, six S.Port stream bytes, CRC-16 of 3-12.
#include "target/common/emu/rx_internal.h"

namespace {
constexpr int HOPS = 47;

// ---- Sensor hub stream (two-way) and S.Port stream (X) -------------------

// A ring of stream bytes; the next answers carry them in order.
struct Stream {
    u8 buf[256];
    u8 head, tail;
    unsigned size() const { return (u8)(head - tail); }
    void put(u8 b) {
        if (size() < 255) buf[head++] = b;
    }
    u8 get() { return buf[tail++]; }
    void clear() { head = tail = 0; }
};

void hub_byte(Stream &s, u8 b) {
    if (b == 0x5E || b == 0x5D) {
        s.put(0x5D);
        s.put((u8)(b ^ 0x60));
    } else {
        s.put(b);
    }
}

// One hub value: id, low, high, closed by the frame mark that also opens
// the next value.
void hub_value(Stream &s, u8 id, u16 v) {
    if (s.size() == 0) s.put(0x5E);
    s.put(id);
    hub_byte(s, (u8)v);
    hub_byte(s, (u8)(v >> 8));
    s.put(0x5E);
}

void sport_byte(Stream &s, u8 b) {
    if (b == 0x7E || b == 0x7D) {
        s.put(0x7D);
        s.put((u8)(b ^ 0x20));
    } else {
        s.put(b);
    }
}

void sport_value(Stream &s, u16 id, u32 v) {
    u8 f[8] = {0x1B, 0x10, (u8)id, (u8)(id >> 8), (u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)};
    u16 sum = 0;
    for (int i = 1; i < 8; i++) {
        sum = (u16)(sum + f[i]);
        sum = (u16)((sum & 0xFF) + (sum >> 8));
    }
    s.put(0x7E);
    for (u8 b : f) sport_byte(s, b);
    sport_byte(s, (u8)~sum);
}

// GPS coordinate in thousandths of an arc second as degrees x 100 +
// minutes and the minute's fraction in 1/10000.
void gps_parts(s32 v, u16 *bp, u16 *ap) {
    u32 t = (u32)(v < 0 ? -(s64)v : v);
    u32 minutes = t / 60000, rem = t % 60000;
    *bp = (u16)(minutes / 60 * 100 + minutes % 60);
    *ap = (u16)(rem / 6);
}

// Ranges the hub and S.Port formats carry, in Telemetry record units.
struct Range {
    s32 lo, hi;
};
bool in(const Range &r, s32 v) {
    return v >= r.lo && v <= r.hi;
}
constexpr s32 GPS_COORD_MAX = 180 * 3600 * 1000;
constexpr s32 HUB_GROUND_CM = 100010;

// Which values the FrSky receivers report, and the format's range.
int frsky_range(int idx, bool sport, Range *r) {
    switch (idx) {
        case TELEM_FRSKY_TEMP1:
        case TELEM_FRSKY_TEMP2:
        case TELEM_FRSKY_VARIO:
            *r = {-32768, 32767};
            return 1;
        case TELEM_FRSKY_RPM:
        case TELEM_FRSKY_FUEL:
        case TELEM_FRSKY_CURRENT:
            *r = {0, 65535};
            return 1;
        case TELEM_FRSKY_CELL1:
        case TELEM_FRSKY_CELL2:
        case TELEM_FRSKY_CELL3:
        case TELEM_FRSKY_CELL4:
        case TELEM_FRSKY_CELL5:
        case TELEM_FRSKY_CELL6:
            *r = {0, 4095 / 5};
            return 1;
        case TELEM_FRSKY_ALTITUDE:
            *r = sport ? Range{-1000000, 1000000} : Range{-HUB_GROUND_CM, 3276700 - HUB_GROUND_CM};
            return 1;
        case TELEM_FRSKY_VOLTA:
            *r = sport ? Range{0, 0x7FFFFFFF} : Range{0, 65535};
            return 1;
        case TELEM_FRSKY_VOLT3:
            *r = sport ? Range{0, 255 * 132 / 100} : Range{0, 65535 - 2000};
            return 1;
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG:
            *r = {-GPS_COORD_MAX, GPS_COORD_MAX};
            return 1;
        case TELEM_GPS_ALT:
            *r = sport ? Range{-100000000, 100000000} : Range{0, 65535 * 1000};
            return 1;
        case TELEM_GPS_SPEED:
            *r = {0, 300000};
            return 1;
        case TELEM_GPS_TIME:
            *r = {0, 0x7FFFFFFF};
            return 1;
        default:
            return 0;
    }
}

// The stream values in the order they are sent, round after round.
constexpr u8 stream_order[] = {
    TELEM_FRSKY_VOLT3, TELEM_FRSKY_VOLTA, TELEM_FRSKY_TEMP1,   TELEM_FRSKY_TEMP2,    TELEM_FRSKY_RPM,
    TELEM_FRSKY_CELL1, TELEM_FRSKY_CELL2, TELEM_FRSKY_CELL3,   TELEM_FRSKY_CELL4,    TELEM_FRSKY_CELL5,
    TELEM_FRSKY_CELL6, TELEM_FRSKY_FUEL,  TELEM_FRSKY_CURRENT, TELEM_FRSKY_ALTITUDE, TELEM_FRSKY_VARIO,
    TELEM_GPS_LAT,     TELEM_GPS_LONG,    TELEM_GPS_ALT,       TELEM_GPS_SPEED,      TELEM_GPS_TIME,
};

void hub_time(Stream &s, u32 t) {
    hub_value(s, 0x15, (u16)(((t >> 17) & 0x1F) | (((t >> 22) & 0x0F) << 8)));
    hub_value(s, 0x16, (u16)((t >> 26) & 0x3F));
    hub_value(s, 0x17, (u16)(((t >> 12) & 0x1F) | (((t >> 6) & 0x3F) << 8)));
    hub_value(s, 0x18, (u16)(t & 0x3F));
}

// The sensor hub frames of one value.
void hub_encode(Stream &s, int idx, s32 v, bool *ground_sent) {
    u16 bp, ap;
    switch (idx) {
        case TELEM_FRSKY_TEMP1:
            return hub_value(s, 0x02, (u16)v);
        case TELEM_FRSKY_RPM:
            return hub_value(s, 0x03, (u16)v);
        case TELEM_FRSKY_FUEL:
            return hub_value(s, 0x04, (u16)v);
        case TELEM_FRSKY_TEMP2:
            return hub_value(s, 0x05, (u16)v);
        case TELEM_FRSKY_CURRENT:
            return hub_value(s, 0x28, (u16)v);
        case TELEM_FRSKY_VARIO:
            return hub_value(s, 0x30, (u16)v);
        case TELEM_FRSKY_VOLT3:
            return hub_value(s, 0x39, (u16)(v + 2000));
        case TELEM_FRSKY_VOLTA: {
            // (a x 21000 + b x 2100) / 110: tenths of volts in steps of 2100/110
            u32 m = ((u32)v * 110 + 1050) / 2100;
            hub_value(s, 0x3A, (u16)(m / 10));
            return hub_value(s, 0x3B, (u16)(m % 10));
        }
        case TELEM_FRSKY_ALTITUDE: {
            // Metres, then centimetres; the first altitude heard is the
            // ground, so the sensor's first report is its ground, 1000.10 m
            // above sea level (the centimetres above 9 tell they are exact;
            // the height keeps altitudes below the ground positive).
            if (!*ground_sent) {
                hub_value(s, 0x10, HUB_GROUND_CM / 100);
                hub_value(s, 0x21, HUB_GROUND_CM % 100);
                *ground_sent = true;
            }
            s32 a = v + HUB_GROUND_CM;
            hub_value(s, 0x10, (u16)(a / 100));
            return hub_value(s, 0x21, (u16)(a % 100));
        }
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG: {
            bool lat = idx == TELEM_GPS_LAT;
            gps_parts(v, &bp, &ap);
            hub_value(s, lat ? 0x13 : 0x12, bp);
            hub_value(s, lat ? 0x1B : 0x1A, ap);
            return hub_value(s, lat ? 0x23 : 0x22, (u16)(lat ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E')));
        }
        case TELEM_GPS_ALT: {
            u32 dm = (u32)v / 10;  // centimetres: metres x 100 + the rest
            hub_value(s, 0x01, (u16)(dm / 100));
            return hub_value(s, 0x09, (u16)(dm % 100));
        }
        case TELEM_GPS_SPEED: {
            u32 k = ((u32)v * 1080 + 5555) / 5556;  // hundredths of a knot, decoding to v or more
            hub_value(s, 0x11, (u16)(k / 100));
            return hub_value(s, 0x19, (u16)(k % 100));
        }
        case TELEM_GPS_TIME:
            return hub_time(s, (u32)v);
        default:
            if (idx >= TELEM_FRSKY_CELL1 && idx <= TELEM_FRSKY_CELL6) {
                u16 raw = (u16)(v * 5);
                hub_value(s, 0x06,
                          (u16)(((idx - TELEM_FRSKY_CELL1) << 4) | (raw >> 8) | ((raw & 0xFF) << 8)));
            }
            return;
    }
}

// The battery's cells: up to the highest one asked for.
int cell_count() {
    int n = 1;
    s32 v;
    for (int k = 0; k < 6; k++)
        if (RXD_TelemGet(TELEM_FRSKY_CELL1 + k, &v)) n = k + 1;
    return n;
}

void sport_encode(Stream &s, int idx, s32 v, bool *ground_sent) {
    switch (idx) {
        case TELEM_FRSKY_ALTITUDE:
            if (!*ground_sent) {
                sport_value(s, 0x0100, 0);
                *ground_sent = true;
            }
            return sport_value(s, 0x0100, (u32)v);
        case TELEM_FRSKY_VARIO:
            return sport_value(s, 0x0110, (u32)v);
        case TELEM_FRSKY_CURRENT:
            return sport_value(s, 0x0200, (u32)v);
        case TELEM_FRSKY_VOLTA:
            return sport_value(s, 0x0210, (u32)v);
        case TELEM_FRSKY_TEMP1:
            return sport_value(s, 0x0400, (u32)v);
        case TELEM_FRSKY_TEMP2:
            return sport_value(s, 0x0410, (u32)v);
        case TELEM_FRSKY_RPM:
            return sport_value(s, 0x0500, (u32)v);
        case TELEM_FRSKY_FUEL:
            return sport_value(s, 0x0600, (u32)v);
        case TELEM_FRSKY_VOLT3:
            return sport_value(s, 0xF102, (u32)((v * 100 + 131) / 132));
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG: {
            u32 t = (u32)(v < 0 ? -(s64)v : v);
            u32 raw = t / 60000 * 10000 + (t % 60000) / 6;
            if (idx == TELEM_GPS_LONG) raw |= 0x80000000u;
            if (v < 0) raw |= 0x40000000u;
            return sport_value(s, 0x0800, raw);
        }
        case TELEM_GPS_ALT:
            return sport_value(s, 0x0820, (u32)(v / 10));
        case TELEM_GPS_SPEED:
            return sport_value(
                s, 0x0830,
                (u32)(((s64)v * 10800 + 5555) / 5556));  // the first raw value decoding to v or more
        case TELEM_GPS_TIME: {
            u32 t = (u32)v;
            sport_value(s, 0x0850,
                        0xFF | ((t >> 17) & 0x1F) << 8 | ((t >> 22) & 0x0F) << 16 | ((t >> 26) & 0x3F) << 24);
            // Date and time from the top byte down (year, month, day; hour,
            // minute, second); the lowest byte tells them apart.
            return sport_value(s, 0x0850,
                               ((t & 0x3F) << 8) | (((t >> 6) & 0x3F) << 16) | (((t >> 12) & 0x1F) << 24));
        }
        default:
            if (idx >= TELEM_FRSKY_CELL1 && idx <= TELEM_FRSKY_CELL6) {
                int k = idx - TELEM_FRSKY_CELL1;
                sport_value(s, 0x0300, (u32)(cell_count() << 4 | k) | ((u32)(v * 5) & 0xFFF) << 8);
            }
            return;
    }
}

// Tops the stream up with the next set value of the rotation. With none
// set, the next look is 16 answers later (a value asked for goes out within
// that many slots).
void refill(Stream &s, u8 *next, bool sport, bool *ground_sent, u8 *idle) {
    if (*idle) {
        (*idle)--;
        return;
    }
    for (unsigned tries = 0; tries < sizeof(stream_order) && s.size() < 12; tries++) {
        int idx = stream_order[*next];
        *next = (u8)((*next + 1) % sizeof(stream_order));
        s32 v;
        if (!RXD_TelemGet(idx, &v)) continue;
        if (sport)
            sport_encode(s, idx, v, ground_sent);
        else
            hub_encode(s, idx, v, ground_sent);
    }
    if (s.size() == 0) *idle = 15;  // nothing asked for
}

// ---- Shared receiver bits ---------------------------------------------

s32 servos_of[RX_SERVOS];

void clear_servos() {
    for (s32 &s : servos_of) s = RX_NO_SERVO;
}

void copy_servos(s32 out[RX_SERVOS]) {
    for (int i = 0; i < RX_SERVOS; i++) out[i] = servos_of[i];
}

// ---- FrSky two-way ---------------------------------------------------

struct TwoWay {
    bool bound;
    u16 id;
    u8 hop[50];
    u16 hop_known;  // bit k: bind packet k (hops 5k..5k+4) seen
    u8 counter;     // counter of the next data packet
    u8 misses;
    bool searching;  // after a silence: waiting for counter 1
    RxQuiet quiet;
    u8 seq;
    u8 next_value;
    bool ground_sent;
    u8 idle;  // answers until the next look for values to send
    Stream stream;
} d8;

void d8_reset() {
    d8 = TwoWay();
    clear_servos();
}

constexpr u8 RSSI_DEFAULT = 100;

// The answer in the transmitter's receive slot.
void d8_answer() {
    s32 v;
    u8 p[18] = {0x11, (u8)d8.id, (u8)(d8.id >> 8)};
    p[3] = RXD_TelemGet(TELEM_FRSKY_VOLT1, &v) ? (u8)((v * 10 + 26) / 52) : 0;
    s32 gain = Model.proto_opts[3] ? Model.proto_opts[3] : 1;
    p[4] = RXD_TelemGet(TELEM_FRSKY_VOLT2, &v) ? (u8)((v * 1000 + gain * 132 - 1) / (gain * 132)) : 0;
    p[5] = RXD_TelemGet(TELEM_FRSKY_RSSI, &v) ? (u8)v : RSSI_DEFAULT;
    refill(d8.stream, &d8.next_value, false, &d8.ground_sent, &d8.idle);
    u8 n = 0;
    while (n < 10 && d8.stream.size()) p[8 + n++] = d8.stream.get();
    p[6] = n;
    if (n) d8.seq = (u8)((d8.seq + 1) % 32);
    p[7] = d8.seq;
    RXD_Reply(CC2500, p, sizeof p, AIR_PLAIN);
}

// The counter of the next data packet: every fourth step (counter mod 4 =
// 3, and 188 is a multiple of four) is the receiver's answer slot.
u8 d8_next(u8 counter) {
    counter = (u8)((counter + 1) % 188);
    return counter % 4 == 3 ? (u8)((counter + 1) % 188) : counter;
}

void d8_decode(const u8 *p) {
    for (int i = 0; i < 8; i++) {
        int lo = i < 4 ? 6 + i : 12 + i - 4;
        int hi = (i < 4 ? 10 : 16) + (i & 3) / 2;
        int v = p[lo] | ((p[hi] >> ((i & 1) * 4)) & 0x0F) << 8;
        servos_of[i] = RXD_Scale(v, 2250 - 600, 2250 + 600);
    }
}

int d8_air(const RxFrame *f) {
    const u8 *p = f->data;
    if (f->chip != CC2500 || f->len != 18 || p[0] != 0x11) return RX_IGNORED;
    if (!d8.bound) {
        if (f->channel != 0 || p[1] != 0x03 || p[2] != 0x01 || p[5] % 5 || p[5] > 45) return RX_IGNORED;
        d8.id = (u16)(p[3] | p[4] << 8);
        for (int i = 0; i < 5; i++) d8.hop[p[5] + i] = p[6 + i];
        d8.hop_known |= (u16)(1u << (p[5] / 5));
        if (d8.hop_known == 0x3FF) {
            d8.bound = true;
            d8.counter = 1;  // every start runs the counter from 0, data from 1
        }
        return RX_HEARD;
    }
    if (p[1] != (u8)d8.id || p[2] != (u8)(d8.id >> 8)) return RX_IGNORED;
    if (d8.quiet.silent(f->us)) {
        d8.searching = true;
        d8.counter = 1;
    }
    if (f->channel != d8.hop[d8.counter % HOPS] && d8.searching) return RX_IGNORED;
    if (f->channel != d8.hop[d8.counter % HOPS]) {
        d8.quiet.missed();
        // Lost for long: wait where a restarted transmitter begins.
        d8.counter = ++d8.misses > 200 ? 1 : d8_next(d8.counter);
        return RX_MISSED;
    }
    d8.misses = 0;
    d8.searching = false;
    d8.quiet.heard(f->us);
    // The counter names the hop: a packet on this one with another counter
    // (47 steps away) is still in step.
    if (p[5] != 0x01 || p[3] % HOPS != d8.counter % HOPS || p[3] >= 188) {
        d8.counter = d8_next(d8.counter);
        return RX_BAD;
    }
    d8_decode(p);
    if ((p[3] + 1) % 4 == 3) d8_answer();
    d8.counter = d8_next(p[3]);
    return RX_HEARD;
}

void d8_servos(s32 out[RX_SERVOS]) {
    copy_servos(out);
}
int d8_bound() {
    return d8.bound;
}

int frsky_telemetry(int idx, s32 v, bool sport) {
    Range r;
    switch (idx) {
        case TELEM_FRSKY_VOLT1:
            r = sport ? Range{0, 1270} : Range{0, 255 * 52 / 10};
            break;
        case TELEM_FRSKY_RSSI:
            r = {0, sport ? 127 : 255};
            break;
        case TELEM_FRSKY_VOLT2:
            if (sport) return 0;
            r = {0, 255 * 132 * Model.proto_opts[3] / 1000};  // the "AD2GAIN" the module applies
            break;
        default:
            if (!frsky_range(idx, sport, &r)) return 0;
    }
    if (!in(r, v)) return -1;
    return 1;
}

int d8_telemetry(int idx, s32 v) {
    return frsky_telemetry(idx, v, false);
}

// ---- FrSky one-way --------------------------------------------------

u8 crc8(u8 crc, const u8 *p, int n) {
    for (int i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (u8)(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

u8 id_checksum(u16 id) {
    u8 crc = 0xD6;  // 0x6B bit-reversed
    const u8 bytes[2] = {(u8)(id >> 8), (u8)id};
    for (u8 b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; i++) crc = (u8)(crc & 1 ? (crc >> 1) ^ 0x83 : crc >> 1);
    }
    return crc;
}

u8 v8_channel(u16 seed) {
    return (u8)(((seed & 0xFF) % 50) * 5 + 6);
}
u16 v8_next(u16 seed) {
    return (u16)((u32)seed * 170 % 30323);
}

struct OneWay {
    bool bound;
    u16 id;
    u8 crc;
    u16 seed;  // seed of the next packet
    u8 misses;
    bool searching;  // after a silence: waiting for the first seed of a start
    RxQuiet quiet;
} v8;

void v8_reset() {
    v8 = OneWay();
    clear_servos();
}

int v8_air(const RxFrame *f) {
    const u8 *p = f->data;
    if (f->chip != CC2500 || f->len != 15 || p[0] != 0x0E) return RX_IGNORED;
    if (!v8.bound) {
        if (f->channel != 0 || p[1] != 0x03 || p[2] != 0x01) return RX_IGNORED;
        if (crc8(0x93, p, 14) != p[14]) return RX_BAD;
        v8.id = (u16)(p[3] | p[4] << 8);
        v8.crc = id_checksum(v8.id);
        v8.seed = v8_next(1);
        v8.bound = true;
        return RX_HEARD;
    }
    if (p[1] != (u8)v8.id || p[2] != (u8)(v8.id >> 8)) return RX_IGNORED;
    if (v8.quiet.silent(f->us)) {
        v8.searching = true;
        v8.seed = v8_next(1);
    }
    if (f->channel != v8_channel(v8.seed) && v8.searching) return RX_IGNORED;
    if (f->channel != v8_channel(v8.seed)) {
        v8.quiet.missed();
        // Lost: wait where a restarted transmitter begins.
        v8.seed = ++v8.misses > 8 ? v8_next(1) : v8_next(v8.seed);
        return RX_MISSED;
    }
    v8.misses = 0;
    v8.searching = false;
    v8.quiet.heard(f->us);
    if (crc8(v8.crc, p, 14) != p[14]) {
        v8.seed = v8_next(v8.seed);
        return RX_BAD;
    }
    v8.seed = v8_next((u16)(p[3] | p[4] << 8));
    int first = p[5] == 0xF0 ? 4 : 0;
    for (int i = 0; i < 4; i++)
        servos_of[first + i] = RXD_Scale(p[6 + 2 * i] | p[7 + 2 * i] << 8, 2248 - 1536, 2248 + 1536);
    return RX_HEARD;
}

void v8_servos(s32 out[RX_SERVOS]) {
    copy_servos(out);
    for (int i = 8; i < RX_SERVOS; i++) out[i] = RX_NO_SERVO;
}
int v8_bound() {
    return v8.bound;
}
int v8_telemetry(int, s32) {
    return 0;
}

// ---- FrSky X ----------------------------------------------------------

// The reflected CCITT table used in the shift-left update: entry e is the
// 0x8408 remainder of e shifted right through eight steps.
struct CrcTable {
    u16 entry[256];
    constexpr CrcTable() : entry() {
        for (int e = 0; e < 256; e++) {
            u16 t = (u16)e;
            for (int b = 0; b < 8; b++) t = (u16)(t & 1 ? (t >> 1) ^ 0x8408 : t >> 1);
            entry[e] = t;
        }
    }
};
constexpr CrcTable crc_table;
static_assert(crc_table.entry[1] == 0x1189);

u16 crc16(const u8 *p, int n) {
    u16 crc = 0;
    for (int i = 0; i < n; i++) crc = (u16)((crc << 8) ^ crc_table.entry[(u8)((crc >> 8) ^ p[i])]);
    return crc;
}

struct FrskyX {
    bool bound;
    u16 id;
    u8 hop[50];
    u16 hop_known;
    u8 index;  // hop index of the next frame
    u8 skip;   // 0 until a data frame told it
    u8 misses;
    bool searching;  // after a silence: waiting on the first hop
    RxQuiet quiet;
    u8 seq;  // answer sequence: 8 first, then 1, 2, 3, 0, ...
    bool volt_turn;
    u8 next_value;
    bool ground_sent;
    u8 idle;
    Stream stream;
} x;

void x_reset() {
    x = FrskyX();
    x.seq = 8;
    clear_servos();
}

void x_answer() {
    u8 p[15] = {0x0E, (u8)x.id, (u8)(x.id >> 8), 0};
    s32 v;
    x.volt_turn = !x.volt_turn;
    if (x.volt_turn && RXD_TelemGet(TELEM_FRSKY_VOLT1, &v))
        p[4] = (u8)(v / 10);
    else
        p[4] = (u8)(0x80 | (RXD_TelemGet(TELEM_FRSKY_RSSI, &v) ? v : RSSI_DEFAULT));
    p[5] = (u8)(x.seq << 4);
    x.seq = x.seq == 8 ? 1 : (u8)((x.seq + 1) % 4);
    refill(x.stream, &x.next_value, true, &x.ground_sent, &x.idle);
    u8 n = 0;
    while (n < 6 && x.stream.size()) p[7 + n++] = x.stream.get();
    p[6] = n;
    u16 crc = crc16(p + 3, 10);
    p[13] = (u8)(crc >> 8);
    p[14] = (u8)crc;
    RXD_Reply(CC2500, p, sizeof p, AIR_PLAIN);
}

void x_decode(const u8 *p) {
    int fs_slot = p[7] & 0x10 ? (p[7] & 0x0F) / 2 : -1;
    for (int i = 0; i < 8; i++) {
        const u8 *q = p + 9 + (i / 2) * 3;
        int v = i & 1 ? (q[1] >> 4) | q[2] << 4 : q[0] | (q[1] & 0x0F) << 8;
        if (i == fs_slot) continue;  // a fail-safe setting, not a position
        int ch = v & 0x800 ? 8 + i : i;
        if (ch < RX_SERVOS) servos_of[ch] = RXD_Scale(v & 0x7FF, 1024 - 751, 1024 + 751);
    }
}

int x_air(const RxFrame *f) {
    const u8 *p = f->data;
    if (f->chip != CC2500 || f->len != 30 || p[0] != 0x1D) return RX_IGNORED;
    u16 crc = crc16(p + 3, 25);
    bool crc_ok = p[28] == (u8)(crc >> 8) && p[29] == (u8)crc;
    if (!x.bound) {
        if (f->channel != 0 || p[1] != 0x03 || p[2] != 0x01 || p[5] % 5 || p[5] > 45) return RX_IGNORED;
        if (!crc_ok) return RX_BAD;
        x.id = (u16)(p[3] | p[4] << 8);
        for (int i = 0; i < 5; i++) x.hop[p[5] + i] = p[6 + i];
        x.hop_known |= (u16)(1u << (p[5] / 5));
        if (x.hop_known == 0x3FF) {
            x.bound = true;
            x.index = 0;  // data starts on the first hop
        }
        return RX_HEARD;
    }
    if (p[1] != (u8)x.id || p[2] != (u8)(x.id >> 8)) return RX_IGNORED;
    if (x.quiet.silent(f->us)) {
        x.searching = true;
        x.index = 0;
    }
    if (f->channel != x.hop[x.index] && x.searching) return RX_IGNORED;
    if (f->channel != x.hop[x.index]) {
        x.quiet.missed();
        if (++x.misses > 2 * HOPS || !x.skip)
            x.index = 0;  // lost: wait on the first hop
        else
            x.index = (u8)((x.index + x.skip) % HOPS);
        return RX_MISSED;
    }
    x.misses = 0;
    x.searching = false;
    x.quiet.heard(f->us);
    if (!crc_ok) {
        if (x.skip) x.index = (u8)((x.index + x.skip) % HOPS);
        return RX_BAD;
    }
    x.skip = (u8)((p[4] >> 6) + 4 * p[5]);
    x.index = (u8)(((p[4] & 0x3F) + x.skip) % HOPS);
    x_decode(p);
    x_answer();
    return RX_HEARD;
}

void x_servos(s32 out[RX_SERVOS]) {
    copy_servos(out);
}
int x_bound() {
    return x.bound;
}
int x_telemetry(int idx, s32 v) {
    return frsky_telemetry(idx, v, true);
}
}  // namespace

const RxDecoder rxd_frsky2way = {d8_reset, d8_air, d8_servos, d8_bound, d8_telemetry, nullptr};
const RxDecoder rxd_frsky1way = {v8_reset, v8_air, v8_servos, v8_bound, v8_telemetry, nullptr};
const RxDecoder rxd_frskyx = {x_reset, x_air, x_servos, x_bound, x_telemetry, nullptr};
