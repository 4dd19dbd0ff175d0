// MT99XX: four sticks and five switch functions in a 9-byte XN297 packet
// every 2625 us (3125 for "YZ i6S") over a 16-channel table, after 20 bind
// packets sent while hopping. The id comes from the checksums of the model
// and transmitter records.
//
// Radio: XN297 frames without whitening, with the XN297 CRC, 5-byte
// addresses, no auto-acknowledge; 1 Mbps ("YZ i6S": 250 kbps). Bind
// address: CC CC CC CC CC; data address: tx_id[0..3], CC (tx_id: the id's
// bytes, least significant first).
//
// Data packet (9 bytes); sticks as 0..255 (0 at -100 %, 255 at +100 %):
//   0  throttle   1  rudder   2  aileron   3  elevator
//   4-6  aileron, elevator, rudder trims: 40 (centred)
//   7  flags: 01 flip (ch 5), 02 LED (ch 6), 04 camera (ch 7), 08 video
//      (ch 8), 10 headless (ch 9)
//   8  sum of bytes 0-7, modulo 256
// Bind packet (9 bytes): 0 CC, 1-4 tx_id[0..3], 5 format number
// (0 "MT9916" .. 3 "LS114"), 6-7 00, 8 the sum.
//
// Hopping, one packet per entry: 2 72 12 62 22 52 32 42 4 74 14 64 24 54 34
// 44; "YZ i6S" uses every other entry (2 12 22 32 4 14 24 34); "LS114" stays
// on channel 45.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 9, BIND_PACKETS = 20 };
enum { FORMAT_YZ = 2, FORMAT_LS114 = 3 };
constexpr u8 bind_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
constexpr u8 table[16] = {2, 72, 12, 62, 22, 52, 32, 42, 4, 74, 14, 64, 24, 54, 34, 44};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02}, {7, 0x04}, {8, 0x08}, {9, 0x10}};

u8 packet[PKT_LEN];
u8 addr[5];
u8 hop[16];
u8 hops;
u8 hop_idx;
u8 format;
u16 period;

void finish() {
    packet[PKT_LEN - 1] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

void build_data() {
    packet[0] = (u8)NRF24_Scale(NRF24_THR, 0, 255);
    packet[1] = (u8)NRF24_Scale(NRF24_RUD, 0, 255);
    packet[2] = (u8)NRF24_Scale(NRF24_AIL, 0, 255);
    packet[3] = (u8)NRF24_Scale(NRF24_ELE, 0, 255);
    packet[4] = packet[5] = packet[6] = 0x40;
    packet[7] = (u8)NRF24_SwitchFlags(switches, 5);
    finish();
}

void build_bind() {
    packet[0] = 0xCC;
    for (int i = 0; i < 4; i++) packet[1 + i] = addr[i];
    packet[5] = format;
    packet[6] = packet[7] = 0;
    finish();
}

u16 mt99xx_callback() {
    bool binding = NRF24_BindActive();
    if (binding) {
        build_bind();
    } else {
        NRF24_PowerUpdate();
        build_data();
    }
    NRF24_SendOn(hop[hop_idx], packet, PKT_LEN);
    hop_idx = (u8)((hop_idx + 1) % hops);
    if (binding && NRF24_BindSent()) XN297_SetTXAddr(addr, 5);
    return period;
}

void mt99xx_start(int) {
    format = (u8)Model.proto_opts[0];
    NRF24_PutId(addr, NRF24_IdFromRecords());
    addr[4] = 0xCC;
    if (format == FORMAT_LS114) {
        hops = 1;
        hop[0] = 45;
    } else if (format == FORMAT_YZ) {
        hops = 8;
        for (int i = 0; i < 8; i++) hop[i] = table[2 * i];
    } else {
        hops = 16;
        for (int i = 0; i < 16; i++) hop[i] = table[i];
    }
    period = format == FORMAT_YZ ? 3125 : 2625;
    NRF24_StartTx({.framing = NRF24_XN297_UNSCRAMBLED,
                   .bitrate = (u8)(format == FORMAT_YZ ? NRF24L01_BR_250K : NRF24L01_BR_1M),
                   .payload_width = PKT_LEN,
                   .tx_addr = bind_addr});
    hop_idx = 0;
    NRF24_BindBegin(BIND_PACKETS, (u32)period * BIND_PACKETS / 1000);
    NRF24_StartTimer(50000, mt99xx_callback);
}

constexpr Nrf24Module module = {.start = mt99xx_start, .num_channels = 9, .opts = mt99xx_opts, .autobind = 1};
}  // namespace

uintptr_t MT99XX_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
