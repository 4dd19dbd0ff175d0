// H8-3D: four sticks and seven switch functions in a 20-byte XN297 packet
// every 450 us over four hop channels, after 10 bind packets.
//
// Radio: XN297 frames (whitened, XN297 CRC) on the NRF24L01, 1 Mbps, 5-byte
// addresses, no auto-acknowledge. Bind address: C4 57 09 65 21, channel
// 80; data address: tx_id[0..3], 8D (tx_id: the id's bytes, least
// significant first).
//
// Data packet (20 bytes); sticks as 10-bit values (0 at -100 %, 1023 at
// +100 %), most significant byte first:
//   0  55                  6-7   throttle    8-9   aileron
//   1-4  tx_id[0..3]       10-11 elevator    12-13 rudder
//   5  packet counter      14  flags: 01 flip (ch 5), 02 light (ch 6),
//                              04 camera (ch 7), 08 video (ch 8), 10 headless
//                              (ch 9), 20 return home (ch 10), 40 calibrate (ch 11)
//   15-17  aileron, elevator, rudder trims: 40 (centred)    18  00
//   19  sum of bytes 0-18, modulo 256
// Bind packet (20 bytes): 0 AA, 1-4 tx_id[0..3], 5 packet counter, 6-9 the
// hop channels, 10-18 00, 19 the sum.
//
// Hopping: hop[i] = 6 + tx_id[i] mod 17 + 18 i (i = 0..3), one per packet.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "target.h"

namespace {
enum { PKT_LEN = 20, PERIOD = 450, BIND_CH = 80, BIND_PACKETS = 10, BIND_MS = 4 };
constexpr u8 bind_addr[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02},  {7, 0x04}, {8, 0x08},
                                        {9, 0x10}, {10, 0x20}, {11, 0x40}};

u8 packet[PKT_LEN];
u8 addr[5];
u8 hop[4];
u8 hop_idx;
u8 counter;

void finish() {
    packet[PKT_LEN - 1] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

void head(u8 kind) {
    for (auto &b : packet) b = 0;
    packet[0] = kind;
    for (int i = 0; i < 4; i++) packet[1 + i] = addr[i];
    packet[5] = counter++;
}

void build_data() {
    head(0x55);
    const int order[4] = {NRF24_THR, NRF24_AIL, NRF24_ELE, NRF24_RUD};
    for (int i = 0; i < 4; i++) {
        u16 v = (u16)NRF24_Scale(order[i], 0, 1023);
        packet[6 + 2 * i] = (u8)(v >> 8);
        packet[7 + 2 * i] = (u8)v;
    }
    packet[14] = (u8)NRF24_SwitchFlags(switches, 7);
    packet[15] = packet[16] = packet[17] = 0x40;
    finish();
}

u16 h8_3d_callback() {
    if (NRF24_BindActive()) {
        head(0xAA);
        for (int i = 0; i < 4; i++) packet[6 + i] = hop[i];
        finish();
        NRF24_SendOn(BIND_CH, packet, PKT_LEN);
        if (NRF24_BindSent()) XN297_SetTXAddr(addr, 5);
        return PERIOD;
    }
    NRF24_PowerUpdate();
    build_data();
    NRF24_SendHopping(hop, 4, &hop_idx, packet, PKT_LEN);
    return PERIOD;
}

void h8_3d_start(int) {
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0x8D;
    for (int i = 0; i < 4; i++) hop[i] = (u8)(6 + addr[i] % 17 + 18 * i);
    NRF24_StartTx({.framing = NRF24_XN297, .payload_width = PKT_LEN, .tx_addr = bind_addr});
    hop_idx = counter = 0;
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(50000, h8_3d_callback);
}

constexpr Nrf24Module module = {.start = h8_3d_start, .num_channels = 11, .autobind = 1};
}  // namespace

uintptr_t H8_3D_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
