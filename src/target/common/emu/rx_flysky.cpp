// The bench's FlySky and AFHDS-2A receivers (A7105, radio id 0x4731D03C).
//
// FlySky, read from its layout: 21-byte packets, 16-bit values least
// significant byte first; byte 0 0xAA bind / 0x55 data, bytes 1-4 the id,
// then 8 slots of Channels x 497 / 10000 + 1497 (0: a channel not sent).
// Bind packets come on channel 1; the hop sequence follows from the id: row
// (id >> 1) AND 7 of the hop digit table, offset (id >> 4) AND 0x0F, digit
// i (high nibble first) x 10, + 80 for odd i, minus the offset, reversed
// for an odd id. One packet per hop; the receiver syncs on the first data
// packet it hears on one of its channels and then steps with each period.
// The WLToys and CX20 variants put flags in the slots and are not decoded.
//
// AFHDS-2A, read from its layout: 38-byte packets, 16-bit values least
// significant byte first. The transmitter's bind packets (0xBB, then 0xBC)
// carry its id in bytes 1-4 and the 16 hop channels in bytes 11-26 on
// channel 13 or 140; the receiver answers each with 37 bytes: 0xBC, the
// transmitter id, its own id in bytes 5-8, 0x01 in byte 9 (bound), 0xFF
// after. Then data packets (0x58 sticks: 14 slots of Channels x 497 / 10000
// + 1497 from byte 9; 0x56 failsafe and 0xAA settings) step through the hop
// channels, one per packet. After each the transmitter listens: the
// receiver answers with 0xAA, the two ids, and from byte 9 sensor entries of
// 4 bytes (type, 0, 16-bit value): 0x00 receiver voltage in hundredths,
// 0xFC RSSI as a positive number, 0xFF ending the list.
#include "target/common/emu/rx_model.h"
#include "telemetry.h"

namespace {
constexpr u8 radio_id[4] = {0x47, 0x31, 0xD0, 0x3C};
constexpr s32 STEP = 497;  // slot steps per 100 %
constexpr s32 CENTRE = 1497;

bool radio_id_matches(const AirFrame *f) {
    if (f->module != A7105 || f->id_len != 4) return false;
    for (int i = 0; i < 4; i++)
        if (f->id[i] != radio_id[i]) return false;
    return true;
}

s32 servo_of(u16 slot) {
    s32 num = ((s32)slot - CENTRE) * 10000;
    return (num + (num < 0 ? -STEP / 2 : STEP / 2)) / STEP;
}

u16 le16(const u8 *p) {
    return (u16)(p[0] | p[1] << 8);
}

u32 le32(const u8 *p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// Where in a hop set of 16 the receiver is: unsynced until it hears its
// transmitter on one of the channels, then one step per period.
struct Hops {
    u8 ch[16];
    u8 at;
    bool synced;

    // The channel listened on for this period; steps on to the next.
    int next() {
        if (!synced) return -1;
        int c = ch[at];
        at = (u8)((at + 1) % 16);
        return c;
    }
    // For an unsynced receiver: sync when `channel` is one of ours.
    bool sync(u8 channel) {
        for (u8 i = 0; i < 16; i++)
            if (ch[i] == channel) {
                at = (u8)((i + 1) % 16);
                synced = true;
                return true;
            }
        return false;
    }
};

// -------------------------------------------------------------- FlySky
constexpr u8 hop_digits[8][4] = {
    {0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57}, {0x84, 0x13, 0x65, 0x72},
    {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52}, {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52},
};
constexpr unsigned FLYSKY_PKT = 21;

struct Flysky {
    bool bound;
    u32 id;
    Hops hops;
    s32 servo[RX_SERVOS];
};
Flysky fs;

void flysky_start(int) {
    fs = Flysky();
}

void flysky_bind(u32 id) {
    fs.id = id;
    const u8 *row = hop_digits[(id >> 1) & 7];
    u8 offset = (u8)((id >> 4) & 0x0F);
    for (int i = 0; i < 16; i++) {
        u8 b = row[i / 4];
        u8 digit = (i & 2) ? (b & 0x0F) : (b >> 4);
        u8 ch = (u8)(digit * 10 + (i & 1 ? 80 : 0) - offset);
        fs.hops.ch[(id & 1) ? 15 - i : i] = ch;
    }
    fs.hops.synced = false;
    fs.bound = true;
    RX_SetBound(1);
}

void flysky_heard(const AirFrame *f) {
    if (!radio_id_matches(f)) return;
    int listen = fs.hops.next();
    const u8 *p = f->data;
    if (f->len == FLYSKY_PKT && p[0] == 0xAA && f->channel == 1) {
        flysky_bind(le32(p + 1));
        return;
    }
    if (!fs.bound || f->len != FLYSKY_PKT || le32(p + 1) != fs.id) return;
    if (listen < 0) {
        if (!fs.hops.sync(f->channel)) return;
    } else if (f->channel != listen) {
        RX_CountMissed();
        return;
    }
    if (p[0] != 0x55) {
        RX_CountBad();
        return;
    }
    RX_CountReceived();
    u16 carried = 0;
    for (int i = 0; i < 8; i++) {
        u16 slot = le16(p + 5 + 2 * i);
        if (slot == 0) continue;
        fs.servo[i] = servo_of(slot);
        carried = (u16)(carried | 1u << i);
    }
    RX_SetServos(fs.servo, carried);
}

// ------------------------------------------------------------ AFHDS-2A
constexpr unsigned AFHDS_PKT = 38, REPLY = 37;
// The bench receiver's own id.
constexpr u8 receiver_id[4] = {0x5A, 0x17, 0xC3, 0x2E};

struct Afhds {
    bool bound;
    u8 txid[4];
    Hops hops;
    s32 servo[RX_SERVOS];
};
Afhds af;

void afhds_start(int) {
    af = Afhds();
}

void reply_head(u8 *r, u8 type) {
    for (unsigned i = 0; i < REPLY; i++) r[i] = 0xFF;
    r[0] = type;
    for (int i = 0; i < 4; i++) {
        r[1 + i] = af.txid[i];
        r[5 + i] = receiver_id[i];
    }
}

void afhds_bind(const u8 *p) {
    if (p[0] == 0xBB) {
        for (int i = 0; i < 4; i++) af.txid[i] = p[1 + i];
        for (int i = 0; i < 16; i++) af.hops.ch[i] = p[11 + i];
        af.hops.synced = false;
        af.bound = true;
        RX_SetBound(1);
    }
    u8 r[REPLY];
    reply_head(r, 0xBC);
    r[9] = 0x01;
    AIR_Reply(A7105, r, REPLY, AIR_PLAIN);
}

void afhds_telemetry() {
    u8 r[REPLY];
    reply_head(r, 0xAA);
    unsigned at = 9;
    s32 v;
    if (RX_Telemetry(TELEM_FRSKY_VOLT1, &v)) {
        r[at] = 0x00;
        r[at + 1] = 0;
        r[at + 2] = (u8)v;
        r[at + 3] = (u8)(v >> 8);
        at += 4;
    }
    if (RX_Telemetry(TELEM_FRSKY_RSSI, &v)) {
        r[at] = 0xFC;
        r[at + 1] = 0;
        r[at + 2] = (u8)-v;
        r[at + 3] = 0;
        at += 4;
    }
    if (at == 9) return;
    AIR_Reply(A7105, r, REPLY, AIR_PLAIN);
}

bool ids_match(const u8 *p) {
    for (int i = 0; i < 4; i++)
        if (p[1 + i] != af.txid[i] || p[5 + i] != receiver_id[i]) return false;
    return true;
}

void afhds_heard(const AirFrame *f) {
    if (!radio_id_matches(f)) return;
    const u8 *p = f->data;
    if (f->len == AFHDS_PKT && (p[0] == 0xBB || p[0] == 0xBC) && (f->channel == 13 || f->channel == 140)) {
        if (p[0] == 0xBB || af.bound) afhds_bind(p);
        return;
    }
    int listen = af.hops.next();
    if (!af.bound || f->len != AFHDS_PKT || !ids_match(p)) return;
    if (listen < 0) {
        if (!af.hops.sync(f->channel)) return;
    } else if (f->channel != listen) {
        RX_CountMissed();
        return;
    }
    if (p[0] != 0x58 && p[0] != 0x56 && p[0] != 0xAA) {
        RX_CountBad();
        return;
    }
    RX_CountReceived();
    if (p[0] == 0x58) {
        for (int i = 0; i < RX_SERVOS; i++) af.servo[i] = servo_of(le16(p + 9 + 2 * i));
        RX_SetServos(af.servo, (1u << RX_SERVOS) - 1);
    }
    afhds_telemetry();
}

RxTelemCheck afhds_check(int, int id, s32 v) {
    if (id == TELEM_FRSKY_VOLT1) return v >= 0 && v <= 0xFFFF ? RX_TELEM_OK : RX_TELEM_RANGE;
    if (id == TELEM_FRSKY_RSSI) return v >= -255 && v <= 0 ? RX_TELEM_OK : RX_TELEM_RANGE;
    return RX_TELEM_NOT_CARRIED;
}
}  // namespace

extern const RxFamily rx_flysky = {"Flysky", flysky_start, flysky_heard, nullptr};
extern const RxFamily rx_afhds2a = {"AFHDS-2A", afhds_start, afhds_heard, afhds_check};
