// CX10 family: XN297 frames (whitened) at 1 Mbps, a data packet every
// 1316 us (6000 us for "Blue-A") hopping over 4 channels; 4 bind packets on
// channel 2 first. "Blue-A" listens after each bind packet (300 us to send,
// then a 1000-us receive window) and binds until its receiver answers.
//
// Id: the last draw of the generator, 4 bytes least significant first.
// Hop channels: channel i = 3 + (id byte i AND 0x0F) + 16 x i; "Q282" uses
// 70, 72, 74, 76 and "MK33041" 72, 74, 76, 78.
// XN297 address (5 bytes): 0xCC 0xCC 0xCC 0xCC 0xCC.
//
// Packet (15 bytes; 19 for "Blue-A"; 21 for "Q282" and "MK33041"):
//   0      0xAA bind, 0x55 data
//   1-4    id bytes 0 to 3
//   5-6    aileron  1000..2000, unsigned 16-bit little-endian (bind: 0)
//   7-8    elevator (bind: 0)
//   9-10   throttle (bind: 0)
//   11-12  rudder   (bind: 0)
//   13     bit i set while channel 5 + i is on (i 0 to 7, channels 5 to 12)
//   14     format number (0 "Green" to 7 "Q242")
//   "Blue-A" 15-18: receiver id from its answer (0 until it answered)
//   "Q282", "MK33041" 15-18: 0; 19-20: sum of bytes 0 to 18, 16-bit big-endian
// "Blue-A" receiver answer (15 bytes, taken with byte 0 = 0xAA, bytes 1-4
// equal to our id and byte 14 = sum of bytes 0 to 13 modulo 256):
//   5-8    receiver id
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { MAX_LEN = 21, ANSWER_LEN = 15, BIND_CHANNEL = 2, BIND_PACKETS = 4, HOPS = 4 };
enum { FMT_GREEN, FMT_BLUE_A, FMT_DM007, FMT_Q282, FMT_JC3015_1, FMT_JC3015_2, FMT_MK33041, FMT_Q242 };
enum { PERIOD = 1316, BLUE_A_PERIOD = 6000, TX_TIME = 300, LISTEN = 1000 };
enum State : u8 { CX10_BIND, CX10_TO_RX, CX10_LISTEN, CX10_DATA };

constexpr u8 address[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

u8 packet[MAX_LEN];
u8 answer[ANSWER_LEN];
u8 id[4];
u8 rx_id[4];
u8 channels[HOPS];
u8 hop;
u8 len;
u8 format;
u16 period;
State state;

void put16(u8 *p, int idx) {
    u16 v = (u16)NRF24_Scale(idx, 1000, 2000);
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}

void build(bool bind_pkt) {
    memset(packet, 0, sizeof(packet));
    packet[0] = bind_pkt ? 0xAA : 0x55;
    memcpy(packet + 1, id, 4);
    if (!bind_pkt) {
        put16(packet + 5, NRF24_AIL);
        put16(packet + 7, NRF24_ELE);
        put16(packet + 9, NRF24_THR);
        put16(packet + 11, NRF24_RUD);
        packet[13] = NRF24_SwitchBits(8);
    }
    packet[14] = format;
    if (format == FMT_BLUE_A) memcpy(packet + 15, rx_id, 4);
    if (len == MAX_LEN) {
        u16 s = 0;
        for (int i = 0; i < 19; i++) s = (u16)(s + packet[i]);
        packet[19] = (u8)(s >> 8);
        packet[20] = (u8)s;
    }
}

bool answer_ok() {
    if (answer[0] != 0xAA || memcmp(answer + 1, id, 4) != 0) return false;
    return CHECKSUM_Sum8(answer, 14) == answer[14];
}

u16 cx10_callback() {
    switch (state) {
        case CX10_BIND:
            build(true);
            NRF24_SendOn(BIND_CHANNEL, packet, len);
            if (format == FMT_BLUE_A) {
                state = CX10_TO_RX;
                return TX_TIME;
            }
            if (NRF24_BindSent()) state = CX10_DATA;
            return period;
        case CX10_TO_RX:
            NRF24_SetMode(RX_EN);
            state = CX10_LISTEN;
            return LISTEN;
        case CX10_LISTEN:
            if (NRF24_Receive(answer, ANSWER_LEN) && answer_ok()) {
                memcpy(rx_id, answer + 5, 4);
                NRF24_BindEnd();
                state = CX10_DATA;
            } else {
                state = CX10_BIND;
            }
            NRF24_SetMode(TX_EN);
            return (u16)(period - TX_TIME - LISTEN);
        case CX10_DATA:
            build(false);
            NRF24_SendHopping(channels, HOPS, &hop, packet, len);
            if (hop == 0) NRF24_PowerUpdate();
            return period;
    }
    return period;
}

void cx10_start(int) {
    format = (u8)Model.proto_opts[0];
    NRF24_PutId(id, NRF24_MakeId(nullptr));
    memset(rx_id, 0, sizeof(rx_id));
    for (int i = 0; i < HOPS; i++) {
        if (format == FMT_Q282)
            channels[i] = (u8)(70 + 2 * i);
        else if (format == FMT_MK33041)
            channels[i] = (u8)(72 + 2 * i);
        else
            channels[i] = (u8)(3 + (id[i] & 0x0F) + 16 * i);
    }
    len = format == FMT_BLUE_A ? 19 : (format == FMT_Q282 || format == FMT_MK33041) ? 21 : 15;
    period = format == FMT_BLUE_A ? BLUE_A_PERIOD : PERIOD;
    NRF24_StartTx({.framing = NRF24_XN297,
                   .rf_ch = BIND_CHANNEL,
                   .payload_width = ANSWER_LEN,
                   .tx_addr = address,
                   .rx_addr = address});
    hop = 0;
    state = CX10_BIND;
    if (format == FMT_BLUE_A)
        NRF24_BindBegin(0, 0xFFFFFFFFu);
    else
        NRF24_BindBegin(BIND_PACKETS, (BIND_PACKETS * (u32)period + 999) / 1000);
    NRF24_StartTimer(period, cx10_callback);
}

constexpr Nrf24Module module = {
    .start = cx10_start, .num_channels = 12, .default_channels = 5, .opts = cx10_opts, .autobind = 1};
}  // namespace

uintptr_t CX10_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
