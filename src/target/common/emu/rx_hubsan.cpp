// The bench's Hubsan receiver: the quadcopter's side (A7105).
//
// Read from the Hubsan layout: 16-byte packets whose bytes sum to 0 mod 256
// (byte 15 the checksum). Binding runs on A7105 id 0x55201041: the
// transmitter sends bind codes 1, 3, 1, 9 (byte 0) with its radio channel in
// byte 1 and the session id in bytes 2-5 (most significant first); the
// quadcopter answers each code with one packet: code + 1, the channel and
// the session id, so that after the answer to code 3 the link moves to the
// session id as A7105 id; the answer to code 9 has 9 in byte 1, which ends
// the bind.
//
// Data packets (byte 0 0x20; 0x40 carries the video frequency instead):
// byte 2 throttle, byte 4 rudder inverted, byte 6 elevator inverted, byte
// 8 aileron, each 128 + 128 x value / 10000. Byte 9 holds switch flags
// once the first 100 packets are out (until then it is a fixed start-up
// value; the transmitter marks the end with a second video-frequency
// packet): H107 (byte 10 0x64) LED 0x04 channel 5, flip 0x08 channel 6,
// video 0x01 channel 8; H301 (byte 10 0x18) LED 0x10 channel 5,
// stabilisation 0x02 channel 6, video 0x01 channel 8, return home 0x40
// channel 10. A flag channel reads +10000 when set, else -10000. Other
// formats: sticks only. The H107 sends every fifth packet on channel +
// 0x23: the receiver syncs on that packet and predicts the cycle.
//
// Telemetry: after each data packet the transmitter listens; the
// quadcopter answers 0xE1 with the battery in tenths of a volt in byte 13.
#include "target/common/emu/rx_model.h"
#include "telemetry.h"

namespace {
constexpr unsigned PKT = 16;
constexpr u8 bind_id[4] = {0x55, 0x20, 0x10, 0x41};

struct Hubsan {
    bool bound;    // the handshake is complete
    bool session;  // the link runs on the session id
    u8 channel;
    u8 sid[4];
    u8 at;  // packets since the one on channel + 0x23 (0..4)
    bool synced;
    u8 vtx_packets;
    s32 servo[RX_SERVOS];
    u16 carried;
};
Hubsan h;

void start(int) {
    h = Hubsan();
}

bool id_is(const AirFrame *f, const u8 *id) {
    if (f->module != A7105 || f->id_len != 4) return false;
    for (int i = 0; i < 4; i++)
        if (f->id[i] != id[i]) return false;
    return true;
}

bool checksum_ok(const u8 *p) {
    u8 sum = 0;
    for (unsigned i = 0; i < PKT; i++) sum = (u8)(sum + p[i]);
    return sum == 0;
}

void send(u8 *r) {
    u8 sum = 0;
    for (unsigned i = 0; i < PKT - 1; i++) sum = (u8)(sum + r[i]);
    r[15] = (u8)(0 - sum);
    AIR_Reply(A7105, r, PKT, AIR_PLAIN);
}

void answer_bind(const u8 *p) {
    u8 r[PKT] = {};
    r[0] = (u8)(p[0] + 1);
    r[1] = p[0] == 9 ? 9 : p[1];
    for (int i = 0; i < 4; i++) r[2 + i] = p[2 + i];
    send(r);
    if (p[0] == 1 && !h.session) {
        h.channel = p[1];
        for (int i = 0; i < 4; i++) h.sid[i] = p[2 + i];
        h.bound = false;
        RX_SetBound(0);
    }
    if (p[0] == 3) h.session = true;  // the transmitter moves to the session id now
    if (p[0] == 9) {
        h.bound = true;
        h.synced = false;
        h.vtx_packets = 0;
        h.carried = 0;
        RX_SetBound(1);
    }
}

s32 stick(u8 v) {
    return ((s32)v - 128) * 10000 / 128;
}

void flag(int ch, bool on) {
    h.servo[ch - 1] = on ? 10000 : -10000;
    h.carried = (u16)(h.carried | 1u << (ch - 1));
}

void decode(const u8 *p) {
    if (p[0] == 0x40) {
        if (h.vtx_packets < 2) h.vtx_packets++;
        return;
    }
    if (p[0] != 0x20) return;
    h.servo[0] = stick(p[8]);
    h.servo[1] = stick((u8)~p[6]);
    h.servo[2] = stick(p[2]);
    h.servo[3] = stick((u8)~p[4]);
    h.carried = (u16)(h.carried | 0x0F);
    if (h.vtx_packets >= 2 && p[10] == 0x64) {
        flag(5, p[9] & 0x04);
        flag(6, p[9] & 0x08);
        flag(8, p[9] & 0x01);
    } else if (h.vtx_packets >= 2 && p[10] == 0x18) {
        flag(5, p[9] & 0x10);
        flag(6, p[9] & 0x02);
        flag(8, p[9] & 0x01);
        flag(10, p[9] & 0x40);
    }
    RX_SetServos(h.servo, h.carried);
}

void telemetry() {
    s32 v;
    if (!RX_Telemetry(TELEM_DEVO_VOLT1, &v)) return;
    u8 r[PKT] = {};
    r[0] = 0xE1;
    r[13] = (u8)v;
    send(r);
}

void heard(const AirFrame *f) {
    if (f->module != A7105 || f->len != PKT) return;
    bool on_bind_id = id_is(f, bind_id);
    bool on_session = h.session && id_is(f, h.sid);
    if (!on_bind_id && !on_session) return;
    const u8 *p = f->data;
    if (!checksum_ok(p)) {
        RX_CountBad();
        return;
    }
    if (p[0] == 1 || p[0] == 3 || p[0] == 9) {
        if (on_bind_id || p[0] != 1 || h.session) answer_bind(p);
        return;
    }
    if (!h.bound || !on_session) return;
    u8 hop = (u8)(h.channel + 0x23);
    if (h.synced) {
        u8 expect = h.at == 4 ? hop : h.channel;
        h.at = (u8)((h.at + 1) % 5);
        if (f->channel != expect) {
            RX_CountMissed();
            return;
        }
    } else if (f->channel == hop) {
        h.synced = true;
        h.at = 0;
    } else if (f->channel != h.channel) {
        return;
    }
    RX_CountReceived();
    decode(p);
    telemetry();
}

RxTelemCheck check(int, int id, s32 v) {
    if (id != TELEM_DEVO_VOLT1) return RX_TELEM_NOT_CARRIED;
    return v >= 0 && v <= 255 ? RX_TELEM_OK : RX_TELEM_RANGE;
}
}  // namespace

extern const RxFamily rx_hubsan = {"Hubsan", start, heard, check};
