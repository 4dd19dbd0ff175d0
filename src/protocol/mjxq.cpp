// MJXq: four sticks and eight switch functions in a 16-byte packet every
// 150 us over four hop channels, after 20 bind packets. Six receiver
// families: XN297 frames for most, plain packets for "H26D" and "H26WH",
// 250 kbps for "E010".
//
// Radio: 5-byte addresses, no auto-acknowledge; 1 Mbps ("E010": 250 kbps).
// "WLH08", "X600", "X800", "E010": XN297 frames (whitened, XN297 CRC);
// "H26D", "H26WH": plain NRF24L01 packets with the chip CRC (2 bytes).
// Bind address: 6D 6A 77 77 77, channel 40; data address: tx_id[0..3], B5
// (tx_id: the id's bytes, least significant first).
//
// Data packet (16 bytes); sticks as 0..255 (0 at -100 %, 255 at +100 %):
//   0  throttle   1  rudder   2  elevator   3  aileron
//   4-6  aileron, elevator, rudder trims: 40 (centred)
//   7-9  tx_id[0..2]
//   10  flags: 01 flip (ch 5), 02 LED (ch 6), 04 camera (ch 7), 08 video
//       (ch 8), 10 headless (ch 9), 20 return home (ch 10), 40 auto flip
//       (ch 11), 80 pan mode (ch 12)
//   11  format number (0 "WLH08" .. 5 "E010")    12  00
//   13  00 (C0 in bind packets)                   14  packet counter
//   15  sum of bytes 0-14, modulo 256
// Bind packet: the same layout with bytes 0-3 and 10 zero, byte 12
// tx_id[3] (so the receiver knows the whole data address) and byte 13 C0.
//
// Hopping: hop[i] = 4 + (tx_id[0] + tx_id[1]) mod 16 + 16 i (i = 0..3),
// one packet per channel in turn.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 16, PERIOD = 150, BIND_CH = 40, BIND_PACKETS = 20, BIND_MS = 3 };
enum { FORMAT_H26D = 3, FORMAT_H26WH = 4, FORMAT_E010 = 5 };
constexpr u8 bind_addr[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02},  {7, 0x04},  {8, 0x08},
                                        {9, 0x10}, {10, 0x20}, {11, 0x40}, {12, 0x80}};

u8 packet[PKT_LEN];
u8 addr[5];
u8 hop[4];
u8 hop_idx;
u8 counter;
u8 format;

void build(bool bind_pkt) {
    for (auto &b : packet) b = 0;
    if (!bind_pkt) {
        packet[0] = (u8)NRF24_Scale(NRF24_THR, 0, 255);
        packet[1] = (u8)NRF24_Scale(NRF24_RUD, 0, 255);
        packet[2] = (u8)NRF24_Scale(NRF24_ELE, 0, 255);
        packet[3] = (u8)NRF24_Scale(NRF24_AIL, 0, 255);
        packet[10] = (u8)NRF24_SwitchFlags(switches, 8);
    }
    packet[4] = packet[5] = packet[6] = 0x40;
    for (int i = 0; i < 3; i++) packet[7 + i] = addr[i];
    packet[11] = format;
    // The receiver learns the whole data address from the bind packet.
    packet[12] = bind_pkt ? addr[3] : 0x00;
    packet[13] = bind_pkt ? 0xC0 : 0x00;
    packet[14] = counter++;
    packet[15] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

u16 mjxq_callback() {
    if (NRF24_BindActive()) {
        build(true);
        NRF24_SendOn(BIND_CH, packet, PKT_LEN);
        if (NRF24_BindSent()) NRF24_SetTxAddr(addr, 5);
        return PERIOD;
    }
    NRF24_PowerUpdate();
    build(false);
    NRF24_SendOn(hop[hop_idx], packet, PKT_LEN);
    hop_idx = (u8)((hop_idx + 1) & 3);
    return PERIOD;
}

void mjxq_start(int) {
    format = (u8)Model.proto_opts[0];
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0xB5;
    for (int i = 0; i < 4; i++) hop[i] = (u8)(4 + (addr[0] + addr[1]) % 16 + 16 * i);
    bool plain = format == FORMAT_H26D || format == FORMAT_H26WH;
    NRF24_StartTx({.framing = plain ? NRF24_PLAIN : NRF24_XN297,
                   .bitrate = (u8)(format == FORMAT_E010 ? NRF24L01_BR_250K : NRF24L01_BR_1M),
                   .payload_width = PKT_LEN,
                   .tx_addr = bind_addr});
    hop_idx = counter = 0;
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(50000, mjxq_callback);
}

constexpr Nrf24Module module = {.start = mjxq_start, .num_channels = 12, .opts = mjxq_opts, .autobind = 1};
}  // namespace

uintptr_t MJXq_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
