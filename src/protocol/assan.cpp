// ASSAN: plain NRF24L01 packets, 4-byte addresses; binding at 1 Mbps, data
// at 250 kbps. Each data packet goes out twice, 5000 us apart, then 2000 us
// later the module switches to the other of its two channels and addresses.
//
// Id: four draws of the generator; data addresses = draw 0 and draw 1
// (4 bytes each, least significant first); channels: c0 = 4 + (draw 2 mod 36),
// c1 = c0 + 38 (never the bind channel 3).
//
// Data packet (20 bytes):
//   0-15   channels 1 to 8, each (Channels x 497 / 10000 + 1497), unsigned
//          16-bit big-endian (1000..1994)
//   16-19  data address 0
// Binding (only on PROTOCMD_BIND): listen on channel 3 at the bind address
// 80 80 80 B8, polling every 1000 us, for the receiver's 20-byte request
// (byte 19 = 0x13); wait 27 x 10000; send 20 bind packets 22520 apart to
// the bind address; wait 217 x 10000; then data. Binding is endless until
// the data phase.
// Bind packet (20 bytes):
//   0-3    data address 0     4-7    data address 1
//   8      channel c0         9      channel c1
//   10-18  0                  19     0xA0
#include <cstring>

#include "protocol/nrf24_common.h"
#include "target.h"

namespace {
enum { PKT_LEN = 20, BIND_CHANNEL = 3, BIND_PACKETS = 20 };
enum { LISTEN_STEP = 1000, WAIT_STEP = 10000, WAIT_BEFORE = 27, WAIT_AFTER = 217, BIND_GAP = 22520 };
enum { REPEAT_GAP = 5000, SWITCH_GAP = 2000 };
enum State : u8 { ASSAN_LISTEN, ASSAN_WAIT1, ASSAN_BIND, ASSAN_WAIT2, ASSAN_DATA1, ASSAN_DATA2 };

constexpr u8 bind_addr[4] = {0x80, 0x80, 0x80, 0xB8};

u8 packet[PKT_LEN];
u8 rx[PKT_LEN];
u8 addr[2][4];
u8 channels[2];
u8 which;
u16 count;
State state;

void build_data() {
    for (int i = 0; i < 8; i++) {
        u16 v = (u16)(NRF24_Stick(i) * 497 / 10000 + 1497);
        packet[2 * i] = (u8)(v >> 8);
        packet[2 * i + 1] = (u8)v;
    }
    memcpy(packet + 16, addr[0], 4);
}

void build_bind() {
    memset(packet, 0, sizeof(packet));
    memcpy(packet, addr[0], 4);
    memcpy(packet + 4, addr[1], 4);
    packet[8] = channels[0];
    packet[9] = channels[1];
    packet[19] = 0xA0;
}

void to_data() {
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    NRF24_SetMode(TX_EN);
    which = 0;
    state = ASSAN_DATA1;
}

u16 assan_callback() {
    switch (state) {
        case ASSAN_LISTEN:
            if (NRF24_Receive(rx, PKT_LEN) && rx[19] == 0x13) {
                NRF24_SetMode(TX_EN);
                NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, bind_addr, 4);
                count = WAIT_BEFORE;
                state = ASSAN_WAIT1;
            }
            return LISTEN_STEP;
        case ASSAN_WAIT1:
            if (--count == 0) {
                count = BIND_PACKETS;
                state = ASSAN_BIND;
            }
            return WAIT_STEP;
        case ASSAN_BIND:
            build_bind();
            NRF24_SendOn(BIND_CHANNEL, packet, PKT_LEN);
            if (--count == 0) {
                count = WAIT_AFTER;
                state = ASSAN_WAIT2;
            }
            return BIND_GAP;
        case ASSAN_WAIT2:
            if (--count == 0) {
                NRF24_BindEnd();
                to_data();
            }
            return WAIT_STEP;
        case ASSAN_DATA1:
            which ^= 1;
            NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr[which], 4);
            if (which == 0) NRF24_PowerUpdate();
            build_data();
            NRF24_SendOn(channels[which], packet, PKT_LEN);
            state = ASSAN_DATA2;
            return REPEAT_GAP;
        case ASSAN_DATA2:
            NRF24_Send(packet, PKT_LEN);
            state = ASSAN_DATA1;
            return SWITCH_GAP;
    }
    return WAIT_STEP;
}

void assan_start(int bind_now) {
    u32 d[4];
    NRF24_MakeId(d);
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < 4; i++) addr[k][i] = (u8)(d[k] >> (8 * i));
    channels[0] = (u8)(4 + d[2] % 36);
    channels[1] = (u8)(channels[0] + 38);
    NRF24_ChipSetup({.addr_width = 4,
                     .rf_ch = BIND_CHANNEL,
                     .bitrate = NRF24L01_BR_1M,
                     .payload_width = PKT_LEN,
                     .tx_addr = bind_addr,
                     .rx_addr = bind_addr});
    NRF24_PowerInit();
    if (bind_now) {
        NRF24_BindBegin(0, 0xFFFFFFFFu);
        NRF24_SetMode(RX_EN);
        state = ASSAN_LISTEN;
    } else {
        to_data();
    }
    NRF24_StartTimer(LISTEN_STEP, assan_callback);
}

constexpr Nrf24Module module = {.start = assan_start, .num_channels = 8};
}  // namespace

uintptr_t ASSAN_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
