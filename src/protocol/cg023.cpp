// CG023 and YD-829: XN297 frames (whitened) at 1 Mbps, 15-byte payloads,
// one packet every 8200 us ("CG023") or 4100 us ("YD-829") on one data
// channel; 20 bind packets on channel 45 first.
//
// Id: the checksums of the model and transmitter records; id bytes
// bits 0-7 and 8-15. Data channel: 8 + (id mod 32), never 45.
// XN297 address (5 bytes): 0x26 0xA8 0x67 0x35 0xCC.
//
// Packet (15 bytes):
//   0      0xAA bind, 0x55 data
//   1-2    id bytes 0 and 1
//   3      throttle 0..255 (bind: 0)
//   4-6    rudder, elevator, aileron 0..255, 128 centre (bind: 0)
//   7-9    rudder, elevator, aileron trims: 0x40; with "Dyn Trims" on
//          0x40 + (stick - 128) / 4 (bind: 0)
//   10     bit i set while channel 5 + i is on (i 0 to 4, channels 5 to 9)
//   11     0 "CG023", 1 "YD-829"
//   12-13  0
//   14     sum of bytes 0 to 13, modulo 256
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 15, BIND_CHANNEL = 45, BIND_PACKETS = 20 };
enum { FORMAT_CG023 = 0, FORMAT_YD829 = 1 };

constexpr u8 address[5] = {0x26, 0xA8, 0x67, 0x35, 0xCC};

u8 packet[PKT_LEN];
u8 id[2];
u8 channel;
u16 period;

u8 byte_of(int idx) {
    return (u8)NRF24_Scale(idx, 0, 255);
}

void build(bool bind_pkt) {
    memset(packet, 0, sizeof(packet));
    packet[0] = bind_pkt ? 0xAA : 0x55;
    packet[1] = id[0];
    packet[2] = id[1];
    packet[11] = Model.proto_opts[0] == FORMAT_YD829 ? 1 : 0;
    if (!bind_pkt) {
        packet[3] = byte_of(NRF24_THR);
        const int axes[3] = {NRF24_RUD, NRF24_ELE, NRF24_AIL};
        for (int i = 0; i < 3; i++) {
            u8 v = byte_of(axes[i]);
            packet[4 + i] = v;
            packet[7 + i] = Model.proto_opts[1] ? (u8)(0x40 + (v - 128) / 4) : 0x40;
        }
        packet[10] = NRF24_SwitchBits(5);
    }
    packet[14] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

u16 cg023_callback() {
    if (NRF24_BindActive()) {
        build(true);
        NRF24_SendOn(BIND_CHANNEL, packet, PKT_LEN);
        NRF24_BindSent();
        return period;
    }
    NRF24_PowerUpdate();
    build(false);
    NRF24_SendOn(channel, packet, PKT_LEN);
    return period;
}

void cg023_start(int) {
    u32 v = NRF24_IdFromRecords();
    id[0] = (u8)v;
    id[1] = (u8)(v >> 8);
    channel = (u8)(8 + v % 32);
    period = Model.proto_opts[0] == FORMAT_YD829 ? 4100 : 8200;
    NRF24_StartTx({.framing = NRF24_XN297, .rf_ch = BIND_CHANNEL, .tx_addr = address});
    NRF24_BindBegin(BIND_PACKETS, (u32)period * BIND_PACKETS / 1000);
    NRF24_StartTimer(period, cg023_callback);
}

constexpr Nrf24Module module = {.start = cg023_start, .num_channels = 9, .opts = cg023_opts, .autobind = 1};
}  // namespace

uintptr_t CG023_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
