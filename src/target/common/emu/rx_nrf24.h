// Between the NRF24L01 bench receiver engine and its protocol descriptions.
#pragma once

#include "target/common/emu/rx_internal.h"

enum { RXL_PLAIN = 0, RXL_XN297, RXL_XN297S, RXL_FQ777 };

// A link: the address a receiver listens to, at a bit rate and framing.
struct RxLink {
    u8 addr[5];  // plain: the NRF24L01 address as written; XN297: the XN297 address
    u8 len;      // 0: no link
    u8 rate;     // NRF24L01_BR_*
    u8 framing;  // RXL_*
};

struct RxNrf {
    bool bound;
    RxLink bind, data, data2;
    bool alt_addr;          // even hop indexes on `data`, odd ones on `data2`
    bool bind_on_hops;      // bind packets go out on the hop channels, in step
    bool bind_beside_data;  // bind packets slip in between data packets
    bool extra_on_last;     // now and then a second packet on the channel just left
    int bind_channel;       // -1: bind packets come on any channel
    u8 hop[20];
    u8 hops, per;  // hop channels, packets per channel
    u8 index, sub;
    bool tracking;
    u16 misses;
    u8 steady;            // packets heard in step since the last miss
    u64 last_us, gap_us;  // the last packet heard in step, the longest gap between two
    int sync;             // set by a data packet that names its hop index
    u8 format;
    u8 id[5];
    u8 learnt;  // protocol's own count of bind packets taken
    u8 counter;
    u8 hello[20];  // what a receiver that speaks first sends while unbound
    u8 hello_len;
    s32 servo[RX_SERVOS];
};

struct RxNrfProto {
    void (*start)(RxNrf &r);  // links, bind channel, hop shape, format
    // A bind packet: 1 taken (sets `bound` once the link is known), 0 broken.
    int (*bind)(RxNrf &r, const u8 *p, int len, u8 channel);
    // A packet on the data link: 1 taken (servos decoded), 0 broken.
    int (*data)(RxNrf &r, const u8 *p, int len);
    // After a data packet was taken: telemetry or an acknowledge payload.
    void (*answer)(RxNrf &r, const u8 *p, int len);
    int (*telemetry)(int idx, s32 value);
};

const RxNrfProto *RXN_Proto(int protocol);
void RXN_SetLink(RxLink *l, const u8 *addr, int len, u8 rate, u8 framing);
void RXN_ReplyXn297(const u8 *p, int len, bool scrambled);
