// HonTai and relatives: four sticks and seven switch functions in a 12-byte
// packet every 150 us over three channels per format, after 20 bind packets
// on channel 0. Both packets end in their own CRC-16.
//
// Radio: 1 Mbps, 5-byte addresses, no auto-acknowledge. "Hontai" and
// "FQ777-951" send XN297 frames (whitened, with the XN297 CRC); "JJRCX1"
// sends plain NRF24L01 packets with the chip CRC (2 bytes). Bind address:
// D2 B5 99 B3 4A; data address: tx_id[0..3], C7 (tx_id: the id's bytes,
// least significant first).
//
// Data packet (12 bytes); sticks as 0..255 (0 at -100 %, 255 at +100 %):
//   0  throttle   1  aileron   2  elevator   3  rudder
//   4  flags: 01 flip (ch 5), 02 LED (ch 6), 04 camera (ch 7), 08 video
//      (ch 8), 10 headless (ch 9), 20 return home (ch 10), 40 calibrate (ch 11)
//   5-7  aileron, elevator, rudder trims: 40 (centred)
//   8  tx_id[0]   9  packet counter (low 8 bits)
//   10-11  CRC-16 of bytes 0-9, low byte first
// Bind packet (10 bytes): 0-4 the data address, 5-7 the three data
// channels, 8-9 CRC-16 of bytes 0-7, low byte first.
// CRC-16: from FFFF, reflected polynomial 8408 (bits shifted out at the low
// end), the result inverted.
//
// Data channels: "Hontai" and "FQ777-951" 5, 25, 40; "JJRCX1" 10, 30, 45; one
// packet per channel in turn.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { DATA_LEN = 12, BIND_LEN = 10, PERIOD = 150, BIND_CH = 0, BIND_PACKETS = 20, BIND_MS = 3 };
enum { FORMAT_HONTAI = 0, FORMAT_JJRCX1 = 1, FORMAT_FQ777_951 = 2 };
constexpr u8 bind_addr[5] = {0xD2, 0xB5, 0x99, 0xB3, 0x4A};
constexpr u8 format_channels[3][3] = {{5, 25, 40}, {10, 30, 45}, {5, 25, 40}};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02},  {7, 0x04}, {8, 0x08},
                                        {9, 0x10}, {10, 0x20}, {11, 0x40}};

u8 packet[DATA_LEN];
u8 addr[5];
u8 format;
u8 ch_idx;
u8 counter;

void seal(int len) {
    u16 crc = (u16)~CHECKSUM_Crc16Reflected(0xFFFF, packet, len - 2);
    packet[len - 2] = (u8)crc;
    packet[len - 1] = (u8)(crc >> 8);
}

u16 hontai_callback() {
    if (NRF24_BindActive()) {
        for (int i = 0; i < 5; i++) packet[i] = addr[i];
        for (int i = 0; i < 3; i++) packet[5 + i] = format_channels[format][i];
        seal(BIND_LEN);
        NRF24_SendOn(BIND_CH, packet, BIND_LEN);
        if (NRF24_BindSent()) NRF24_SetTxAddr(addr, 5);
        return PERIOD;
    }
    NRF24_PowerUpdate();
    packet[0] = (u8)NRF24_Scale(NRF24_THR, 0, 255);
    packet[1] = (u8)NRF24_Scale(NRF24_AIL, 0, 255);
    packet[2] = (u8)NRF24_Scale(NRF24_ELE, 0, 255);
    packet[3] = (u8)NRF24_Scale(NRF24_RUD, 0, 255);
    packet[4] = (u8)NRF24_SwitchFlags(switches, 7);
    packet[5] = packet[6] = packet[7] = 0x40;
    packet[8] = addr[0];
    packet[9] = counter++;
    seal(DATA_LEN);
    NRF24_SendOn(format_channels[format][ch_idx], packet, DATA_LEN);
    ch_idx = (u8)((ch_idx + 1) % 3);
    return PERIOD;
}

void hontai_start(int) {
    format = (u8)Model.proto_opts[0];
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0xC7;
    NRF24_StartTx({.framing = format == FORMAT_JJRCX1 ? NRF24_PLAIN : NRF24_XN297,
                   .payload_width = DATA_LEN,
                   .tx_addr = bind_addr});
    ch_idx = counter = 0;
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(50000, hontai_callback);
}

constexpr Nrf24Module module = {
    .start = hontai_start, .num_channels = 11, .opts = hontai_opts, .autobind = 1};
}  // namespace

uintptr_t HonTai_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
