// The bench receivers of the CC2500 and NRF24L01 protocols: an independent
// second reading of each module's packet layout. A receiver is told every
// packet a transmitter's chip puts on the air, with the link settings it
// went out with, and answers like the real receiver would: it hears what
// was sent on its link and on the channel its own hop prediction names,
// misses what went out on another channel, learns its id and hop set from
// the bind packets and puts its answers (telemetry, bind replies) on the air
// for the transmitter's chip to receive.
//
// Runs in tick context (the chip models call it): no heap, stdio or locks.
#pragma once

#include "target.h"
#include "target/common/emu/rx_model.h"

// One packet as the transmitter's chip sent it.
struct RxFrame {
    u8 chip;      // CC2500 or NRF24L01
    u8 channel;   // CC2500 CHANNR, NRF24L01 RF_CH
    u8 rate;      // NRF24L01: NRF24L01_BR_1M, _2M or _250K; CC2500: 0
    u8 addr_len;  // NRF24L01: 3 to 5; CC2500: 2
    u8 addr[5];   // NRF24L01: TX_ADDR in the order written; CC2500: SYNC1, SYNC0
    u8 len;
    const u8 *data;
    u64 us;  // when its last bit is on the air
};

enum RxHeard { RX_IGNORED = 0, RX_HEARD, RX_MISSED, RX_BAD };

// A channel the protocol does not carry.
constexpr s32 RX_NO_SERVO = (s32)0x80000000;

struct RxDecoder {
    // Power on, unbound; options of the model's receiver kind read here.
    void (*reset)();
    // One packet on the air: RX_IGNORED when it is not on this receiver's
    // link (other address, rate or framing), RX_MISSED when it was on the
    // link but on another channel than predicted, RX_BAD when heard but
    // broken, RX_HEARD otherwise.
    int (*air)(const RxFrame *f);
    // The decoded servo values on the +-10000 scale (RX_NO_SERVO for a
    // channel the protocol does not carry).
    void (*servos)(s32 out[RX_SERVOS]);
    int (*bound)();
    // Whether telemetry value `idx` (TELEM_* or TELEM_GPS_*, in the units of
    // the Telemetry record) can be reported: 1 yes, 0 the protocol does not
    // carry it, -1 outside the range its format carries. The values asked
    // for are kept by the bench (RX_Telemetry).
    int (*telemetry)(int idx, s32 value);
    // The transmitter's chip listens (a receiver that speaks first answers
    // here); nullptr when it never does.
    void (*listening)(int chip);
};

extern const RxFamily rx_frsky, rx_cc2500, rx_nrf24;

// Looked up by protocol (PROTOCOL_*); nullptr for protocols not covered here.
const RxDecoder *RXD_Find(int protocol);

// Notices a transmitter that started over (bound again, restarted): its
// link went quiet for far longer than the longest gap between two packets
// heard in step. A receiver then waits where every start begins and counts
// no misses until it hears the link again.
struct RxQuiet {
    u64 last_us, gap_us;
    u8 steady;  // packets heard in step in a row
    // At a packet on the link: whether it came after such a silence (whose
    // length is then no normal gap to learn).
    bool silent(u64 now) {
        bool quiet = steady > 2 && now > last_us && now - last_us > 3 * gap_us;
        if (quiet) steady = 0;
        return quiet;
    }
    void heard(u64 now) {
        if (steady && now > last_us && now - last_us > gap_us) gap_us = now - last_us;
        last_us = now;
        if (steady < 255) steady++;
    }
    void missed() { steady = 0; }
};

// Helpers shared by the decoders (rx_common.cpp).
// Linear map of raw values lo..hi onto -10000..10000, rounded.
s32 RXD_Scale(s32 v, s32 lo, s32 hi);
// An on/off switch function: +10000 on, -10000 off.
inline s32 RXD_Switch(bool on) {
    return on ? 10000 : -10000;
}
u8 RXD_Sum(const u8 *p, int n);
u8 RXD_Xor(const u8 *p, int n);
// Puts one answer on the air for the transmitter's chip to receive.
void RXD_Reply(int chip, const u8 *data, unsigned len, int framing);
// The value asked for telemetry index `idx` (firmware units): false when none.
inline bool RXD_TelemGet(int idx, s32 *value) {
    return RX_Telemetry(idx, value) != 0;
}
