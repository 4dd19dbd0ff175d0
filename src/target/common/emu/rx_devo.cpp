// The bench's DEVO receiver (CYRF6936).
//
// Read from the DEVO packet layout: 16 bytes, multi-byte numbers least
// significant byte first; bytes 10-15 of every packet are the suffix: bind
// status in bits 7-6 and the packets left on this channel in bits 1-0, the
// next two channels, the 24-bit id. Data and beacon bytes 1-15 are XORed
// with the transmitter's manufacturing id byte (k - 1) mod 4.
//
// Binding: an unbound receiver (and a bound one, as if its bind button were
// held) takes bind packets (low nibble of byte 0 = 0xA, SOP code 0, CRC seed
// 0) on any channel: channel count from byte 0, the three hop channels from
// bytes 3-5 (current first), the manufacturing id from bytes 6-9, the id
// from bytes 13-15 XOR that manufacturing id. The bound link uses the SOP
// code and CRC seed the manufacturing id selects. A model with a fixed id
// sends no bind packets: like a real receiver that was bound to this
// transmitter once, this one keeps the manufacturing id it learnt (across
// model changes) and takes the fixed id, channel count and hop channels
// (the one heard on, then bytes 11-12) from a data packet of an explicit
// bind (bind status 0xC0). Until it has seen one autobind it cannot read
// a fixed-id model.
//
// Hopping: four packets per channel, the suffix counting down. The receiver
// moves its own channel on once per packet period (one per transmission
// on the bench) and resynchronises on every packet it hears.
//
// Telemetry: after the first three packets on a channel (the count in the
// suffix not yet 0) and outside a bind, the receiver answers on the same
// channel with one 16-byte packet, scrambled like data: 0x30 volts 1-3 in
// bytes 1, 3, 5 and RPM / 120 in bytes 7, 9; 0x31 temperatures + 20 in bytes
// 1-4 (0xFF: none); 0x32 longitude and 0x33 latitude as ASCII degrees,
// minutes, '.', four-digit minute fraction and the hemisphere letter; 0x34
// altitude and 0x35 speed (from byte 7) as ASCII decimal metres, m/s; 0x36
// time as ASCII hhmmssDDMMYY; bytes 13-15 the id. The types with a value
// asked for take turns.
#include <cstdio>

#include "target/common/emu/rx_model.h"
#include "telemetry.h"

namespace {
constexpr u8 sop_codes[10][8] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}, {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}, {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44}, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C}, {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}, {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72},
};
constexpr unsigned PKT = 16;
constexpr s32 FULL_SCALE = 1600;  // the magnitude of a ±10000 channel

struct Devo {
    bool bound;
    bool knows_tx;  // mfg, sop_index and seed are known
    u8 mfg[4];
    u32 id;
    u8 channels;  // 4, 8 or 12
    u8 hop[3];
    u8 sop_index;
    u16 seed;
    // hop clock: the channel listened on and the packets still due on it
    u8 at;
    u8 left;
    bool synced;
    s32 servo[RX_SERVOS];
    u8 telem_turn;
};
Devo d;

void start(int) {
    Devo keep = d;
    d = Devo();
    if (!keep.knows_tx) return;
    d.knows_tx = true;
    for (int i = 0; i < 4; i++) d.mfg[i] = keep.mfg[i];
    d.sop_index = keep.sop_index;
    d.seed = keep.seed;
}

bool id_is(const AirFrame *f, const u8 *sop, u16 seed) {
    if (f->id_len != 8 || f->param != seed) return false;
    for (int i = 0; i < 8; i++)
        if (f->id[i] != sop[i]) return false;
    return true;
}

void descramble(u8 *p) {
    for (unsigned k = 1; k < PKT; k++) p[k] ^= d.mfg[(k - 1) % 4];
}

u32 suffix_id(const u8 *p) {
    return (u32)p[13] | (u32)p[14] << 8 | (u32)p[15] << 16;
}

void bind_from(const u8 *p) {
    d.channels = (u8)(p[0] >> 4);
    if (d.channels > 12) d.channels = 12;
    for (int i = 0; i < 3; i++) d.hop[i] = p[3 + i];
    for (int i = 0; i < 4; i++) d.mfg[i] = p[6 + i];
    d.id = suffix_id(p) ^ ((u32)d.mfg[0] | (u32)d.mfg[1] << 8 | (u32)d.mfg[2] << 16);
    u8 x = (u8)(d.mfg[0] + (d.mfg[1] >> 6) + d.mfg[2]);
    if (x == 0) x = 1;
    d.seed = (u16)(x * 257);
    d.sop_index = (u8)((u8)(4 * d.mfg[0] + d.mfg[1] + d.mfg[2]) % 10);
    d.knows_tx = true;
    d.bound = true;
    RX_SetBound(1);
}

void sync_to(u8 at, const u8 *p) {
    d.at = at;
    d.left = p[10] & 3;
    d.synced = true;
}

// The period ends: the channel the receiver listens on next.
void advance() {
    if (!d.synced) return;
    if (d.left == 0) {
        d.at = (u8)((d.at + 1) % 3);
        d.left = 3;
    } else {
        d.left--;
    }
}

void decode_data(const u8 *p) {
    unsigned group = (p[0] & 0x0F) - 0x0B;
    for (unsigned i = 0; i < 4; i++) {
        unsigned ch = group * 4 + i;
        if (ch >= RX_SERVOS) break;
        s32 mag = p[1 + 2 * i] | p[2 + 2 * i] << 8;
        s32 v = (mag * 10000 + FULL_SCALE / 2) / FULL_SCALE;
        d.servo[ch] = p[9] & (0x80 >> i) ? -v : v;
    }
    RX_SetServos(d.servo, (u16)((1u << d.channels) - 1));
}

// ASCII digits of `v`, `n` wide with leading zeros.
void digits(u8 *out, u32 v, int n) {
    for (int i = n - 1; i >= 0; i--) {
        out[i] = (u8)('0' + v % 10);
        v /= 10;
    }
}

// Degrees, minutes, '.', four-digit fraction of a minute, from thousandths of
// an arc second.
void coordinate(u8 *p, s32 value, int deg_digits, char pos, char neg) {
    u32 mag = value < 0 ? 0u - (u32)value : (u32)value;
    u32 frac = (mag % 60000 + 3) / 6;  // ten-thousandths of a minute
    digits(p, mag / 3600000, deg_digits);
    digits(p + deg_digits, mag % 3600000 / 60000, 2);
    p[deg_digits + 2] = '.';
    digits(p + deg_digits + 3, frac > 9999 ? 9999 : frac, 4);
    p[deg_digits + 7] = (u8)(value < 0 ? neg : pos);
}

// A decimal number of at most `room` characters (the rest stay 0), from
// thousandths.
void decimal(u8 *p, u32 thousandths, unsigned room) {
    char text[16];
    int n = snprintf(text, sizeof(text), "%u.%03u", (unsigned)(thousandths / 1000),
                     (unsigned)(thousandths % 1000));
    if (n > (int)room) n = (int)room;
    if (n > 0 && text[n - 1] == '.') n--;
    for (int i = 0; i < n; i++) p[i] = (u8)text[i];
}

// Builds telemetry packet `type` (0x30..0x36) into p; false when nothing of
// it was asked for.
bool telemetry_packet(u8 type, u8 *p) {
    for (unsigned i = 0; i < PKT; i++) p[i] = 0;
    p[0] = type;
    s32 v;
    bool any = false;
    switch (type) {
        case 0x30:
            for (int i = 0; i < 3; i++)
                if (RX_Telemetry(TELEM_DEVO_VOLT1 + i, &v)) p[1 + 2 * i] = (u8)v, any = true;
            for (int i = 0; i < 2; i++)
                if (RX_Telemetry(TELEM_DEVO_RPM1 + i, &v)) p[7 + 2 * i] = (u8)((v + 60) / 120), any = true;
            break;
        case 0x31:
            for (int i = 0; i < 4; i++) {
                p[1 + i] = 0xFF;
                if (RX_Telemetry(TELEM_DEVO_TEMP1 + i, &v)) p[1 + i] = (u8)v, any = true;
            }
            break;
        case 0x32:
            if ((any = RX_Telemetry(TELEM_GPS_LONG, &v))) coordinate(p + 1, v, 3, 'E', 'W');
            break;
        case 0x33:
            if ((any = RX_Telemetry(TELEM_GPS_LAT, &v))) coordinate(p + 1, v, 2, 'N', 'S');
            break;
        case 0x34:
            if ((any = RX_Telemetry(TELEM_GPS_ALT, &v))) decimal(p + 1, (u32)v, 7);
            break;
        case 0x35:
            if ((any = RX_Telemetry(TELEM_GPS_SPEED, &v))) decimal(p + 7, (u32)v, 5);
            break;
        case 0x36:
            if ((any = RX_Telemetry(TELEM_GPS_TIME, &v))) {
                u32 t = (u32)v;
                digits(p + 1, t >> 12 & 0x1F, 2);
                digits(p + 3, t >> 6 & 0x3F, 2);
                digits(p + 5, t & 0x3F, 2);
                digits(p + 7, t >> 17 & 0x1F, 2);
                digits(p + 9, t >> 22 & 0x0F, 2);
                digits(p + 11, t >> 26 & 0x3F, 2);
            }
            break;
        default:
            break;
    }
    return any;
}

void answer() {
    u8 p[PKT];
    for (int tries = 0; tries < 7; tries++) {
        u8 type = (u8)(0x30 + d.telem_turn);
        d.telem_turn = (u8)((d.telem_turn + 1) % 7);
        if (!telemetry_packet(type, p)) continue;
        p[13] = (u8)d.id;
        p[14] = (u8)(d.id >> 8);
        p[15] = (u8)(d.id >> 16);
        descramble(p);  // the same XOR scrambles
        AIR_Reply(CYRF6936, p, PKT, AIR_PLAIN);
        return;
    }
}

// An explicit bind of a fixed-id model, heard on `channel`.
void bind_fixed(const u8 *p, u8 channel) {
    d.channels = (u8)(p[0] >> 4);
    if (d.channels > 12) d.channels = 12;
    d.hop[0] = channel;
    d.hop[1] = p[11];
    d.hop[2] = p[12];
    d.id = suffix_id(p);
    d.bound = true;
    RX_SetBound(1);
}

void heard(const AirFrame *f) {
    if (f->module != CYRF6936) return;
    advance();
    bool bind_link = id_is(f, sop_codes[0], 0);
    bool bound_link = d.knows_tx && id_is(f, sop_codes[d.sop_index], d.seed);
    if (!bind_link && !bound_link) return;
    if (f->len != PKT) {
        RX_CountBad();
        return;
    }
    u8 p[PKT];
    for (unsigned i = 0; i < PKT; i++) p[i] = f->data[i];
    if (bind_link && (p[0] & 0x0F) == 0x0A) {
        bind_from(p);
        sync_to(0, p);
        return;
    }
    if (!d.knows_tx) return;
    descramble(p);
    if ((p[10] & 0xC0) == 0xC0 && suffix_id(p) != d.id && (p[0] & 0x0F) >= 0x0B) {
        bind_fixed(p, f->channel);
        sync_to(0, p);
    }
    if (!d.bound || suffix_id(p) != d.id) return;  // another transmitter's
    if (d.synced && f->channel != d.hop[d.at]) {
        RX_CountMissed();
        return;
    }
    u8 type = p[0] & 0x0F;
    if ((type != 0x07 && type != 0x08 && (type < 0x0B || type > 0x0D)) ||
        (type >= 0x0B && (unsigned)(type - 0x0B) * 4 >= d.channels)) {
        RX_CountBad();
        return;
    }
    for (u8 i = 0; i < 3; i++)
        if (d.hop[i] == f->channel) sync_to(i, p);
    RX_CountReceived();
    if (type >= 0x0B) decode_data(p);
    if ((p[10] & 3) != 0 && (p[10] & 0xC0) != 0xC0) answer();
}

RxTelemCheck telemetry_check(int, int id, s32 value) {
    switch (id) {
        case TELEM_DEVO_VOLT1:
        case TELEM_DEVO_VOLT2:
        case TELEM_DEVO_VOLT3:
            return value >= 0 && value <= 255 ? RX_TELEM_OK : RX_TELEM_RANGE;
        case TELEM_DEVO_TEMP1:
        case TELEM_DEVO_TEMP2:
        case TELEM_DEVO_TEMP3:
        case TELEM_DEVO_TEMP4:
            return value >= 1 && value <= 254 ? RX_TELEM_OK : RX_TELEM_RANGE;
        case TELEM_DEVO_RPM1:
        case TELEM_DEVO_RPM2:
            return value >= 0 && value <= 255 * 120 ? RX_TELEM_OK : RX_TELEM_RANGE;
        case TELEM_GPS_LAT:
            return value >= -90 * 3600000 && value <= 90 * 3600000 ? RX_TELEM_OK : RX_TELEM_RANGE;
        case TELEM_GPS_LONG:
            return value >= -180 * 3600000 && value <= 180 * 3600000 ? RX_TELEM_OK : RX_TELEM_RANGE;
        case TELEM_GPS_ALT:  // "ddd.ddd" metres, no sign
            return value >= 0 && value <= 999999 ? RX_TELEM_OK : RX_TELEM_RANGE;
        case TELEM_GPS_SPEED:  // "dd.dd" m/s in five characters
            return value >= 0 && value <= 99990 ? RX_TELEM_OK : RX_TELEM_RANGE;
        case TELEM_GPS_TIME:
            return RX_TELEM_OK;
        default:
            return RX_TELEM_NOT_CARRIED;
    }
}
}  // namespace

extern const RxFamily rx_devo = {"DEVO", start, heard, telemetry_check};
