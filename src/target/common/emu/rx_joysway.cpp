// The bench's Joysway receiver (A7105).
//
// Read from the Joysway layout: 16-byte packets, byte 15 the sum of bytes
// 0-14; byte 0 0xDD and byte 14 0x30 in the announcement, 0xFF and 0xAA
// otherwise; bytes 1-4 the transmitter's own A7105 id, most significant
// first; channels 1-4 in bytes 6, 7, 10, 11 as Channels x 102 / 10000 + 102.
//
// Every 254 packets the announcement goes out under the FlySky family's id
// 0x4731D03C on channel 10: the receiver learns the transmitter's id from
// it. The packets then alternate: odd numbers on channel 48, even ones on a
// channel stepping from 48 to 68 (one step per even packet, the
// announcement's included; packet 2 still on 48). The receiver learns where
// the stepping channel stands from packet 4 and then predicts every packet;
// it starts counting again at each announcement, and at a packet 0xDD under
// the transmitter's own id (the first after the transmitter started again).
#include "target/common/emu/rx_model.h"

namespace {
constexpr u8 common_id[4] = {0x47, 0x31, 0xD0, 0x3C};
constexpr unsigned PKT = 16;

struct Joysway {
    bool bound;
    u8 id[4];
    int counter;  // number of the last packet, -1 unsynced
    int step;     // the stepping channel for the next even packet, -1 not learnt
    s32 servo[RX_SERVOS];
};
Joysway j;

void start(int) {
    j = Joysway();
    j.counter = -1;
    j.step = -1;
}

bool id_is(const AirFrame *f, const u8 *id) {
    if (f->module != A7105 || f->id_len != 4) return false;
    for (int i = 0; i < 4; i++)
        if (f->id[i] != id[i]) return false;
    return true;
}

bool sum_ok(const u8 *p) {
    u8 s = 0;
    for (unsigned i = 0; i < PKT - 1; i++) s = (u8)(s + p[i]);
    return s == p[15];
}

// The channel of packet `c`, and the step moved on past it.
int channel_of(int c) {
    int ch = c == 0 ? 10 : (c & 1) || c == 2 ? 48 : j.step;
    if (!(c & 1) && j.step >= 0) j.step = j.step == 68 ? 48 : j.step + 1;
    return ch;
}

void heard(const AirFrame *f) {
    if (f->module != A7105 || f->len != PKT) return;
    const u8 *p = f->data;
    bool common = id_is(f, common_id);
    if (common && f->channel == 10 && p[0] == 0xDD && sum_ok(p)) {
        for (int i = 0; i < 4; i++) j.id[i] = p[1 + i];
        j.bound = true;
        j.counter = 0;
        j.step = -1;  // learnt again from packet 4
        RX_SetBound(1);
        return;
    }
    // The first packet of a transmitter that started again: number 0 under
    // its own id.
    if (j.bound && id_is(f, j.id) && p[0] == 0xDD && sum_ok(p)) {
        j.counter = 0;
        j.step = -1;
        RX_CountReceived();
        return;
    }
    if (!j.bound || j.counter < 0 || (!common && !id_is(f, j.id))) return;
    int c = (j.counter + 1) % 254;
    j.counter = c;
    if (c == 4 && j.step < 0) j.step = f->channel;  // learn where the step stands
    int expect = channel_of(c);
    if (expect >= 0 && f->channel != expect) {
        RX_CountMissed();
        return;
    }
    bool ours = p[1] == j.id[0] && p[2] == j.id[1] && p[3] == j.id[2] && p[4] == j.id[3];
    if (!sum_ok(p) || !ours) {
        RX_CountBad();
        return;
    }
    RX_CountReceived();
    constexpr int at[4] = {6, 7, 10, 11};
    for (int i = 0; i < 4; i++) {
        s32 num = ((s32)p[at[i]] - 102) * 10000;
        j.servo[i] = (num + (num < 0 ? -51 : 51)) / 102;
    }
    RX_SetServos(j.servo, 0x0F);
}
}  // namespace

extern const RxFamily rx_joysway = {"Joysway", start, heard, nullptr};
