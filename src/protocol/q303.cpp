// Q303 and the CX35 / CX10D / CX10WD quadcopters: four sticks and seven
// switch functions in a 10- or 11-byte XN297 packet, every 1500 us ("Q303")
// or 3000 us, after 4 bind packets.
//
// Radio: XN297 frames with the XN297 CRC, 5-byte addresses, no
// auto-acknowledge. "Q303": unwhitened at 250 kbps; the others whitened at
// 1 Mbps. Bind address: 51 30 33 4F 4B, channel 2; data address:
// tx_id[0..3], 33 (tx_id: the id's bytes, least significant first).
//
// Data packet; v(..) are 10-bit values (0 at -100 %, 1023 at +100 %):
//   0  55
//   1-4  bits 0-7 of v(aileron), v(elevator), v(throttle), v(rudder)
//   5  bits 8-9 of them: aileron in bits 0-1, elevator 2-3, throttle 4-5,
//      rudder 6-7
//   6  flags: 01 flip (ch 5), 02 LED (ch 6), 04 camera (ch 7), 08 video
//      (ch 8), 10 headless (ch 9), 20 return home (ch 10), 40 gimbal (ch 11)
//   7  hop index    8  packet counter
//   "Q303", "CX35" (10 bytes): 9 sum of bytes 0-8, modulo 256
//   "CX10D", "CX10WD" (11 bytes): 9 00, 10 sum of bytes 0-9
// Bind packet (same size): 0 AA, 1-5 the data address, then 00 up to the
// sum, which closes it as in the data packet.
//
// Hopping, one packet per channel: hop[i] = 3 + tx_id[i] mod 18 + 19 i
// (i = 0..3); "CX10D": 16 channels hop[i] = 3 + tx_id[0] mod 4 + 4 i.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { BIND_CH = 2, BIND_PACKETS = 4 };
enum { FORMAT_Q303 = 0, FORMAT_CX35 = 1, FORMAT_CX10D = 2, FORMAT_CX10WD = 3 };
constexpr u8 bind_addr[5] = {0x51, 0x30, 0x33, 0x4F, 0x4B};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02},  {7, 0x04}, {8, 0x08},
                                        {9, 0x10}, {10, 0x20}, {11, 0x40}};

u8 packet[11];
u8 addr[5];
u8 hop[16];
u8 hops;
u8 hop_idx;
u8 counter;
u8 len;
u16 period;

void finish() {
    packet[len - 1] = CHECKSUM_Sum8(packet, len - 1);
}

void build_data() {
    for (auto &b : packet) b = 0;
    packet[0] = 0x55;
    const int order[4] = {NRF24_AIL, NRF24_ELE, NRF24_THR, NRF24_RUD};
    for (int i = 0; i < 4; i++) {
        u16 v = (u16)NRF24_Scale(order[i], 0, 1023);
        packet[1 + i] = (u8)v;
        packet[5] |= (u8)((v >> 8) << (2 * i));
    }
    packet[6] = (u8)NRF24_SwitchFlags(switches, 7);
    packet[7] = hop_idx;
    packet[8] = counter++;
    finish();
}

void build_bind() {
    for (auto &b : packet) b = 0;
    packet[0] = 0xAA;
    for (int i = 0; i < 5; i++) packet[1 + i] = addr[i];
    finish();
}

u16 q303_callback() {
    if (NRF24_BindActive()) {
        build_bind();
        NRF24_SendOn(BIND_CH, packet, len);
        if (NRF24_BindSent()) XN297_SetTXAddr(addr, 5);
        return period;
    }
    NRF24_PowerUpdate();
    build_data();
    NRF24_SendHopping(hop, hops, &hop_idx, packet, len);
    return period;
}

void q303_start(int) {
    u8 format = (u8)Model.proto_opts[0];
    bool q303 = format == FORMAT_Q303;
    len = format == FORMAT_CX10D || format == FORMAT_CX10WD ? 11 : 10;
    period = q303 ? 1500 : 3000;
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0x33;
    if (format == FORMAT_CX10D) {
        hops = 16;
        for (int i = 0; i < 16; i++) hop[i] = (u8)(3 + addr[0] % 4 + 4 * i);
    } else {
        hops = 4;
        for (int i = 0; i < 4; i++) hop[i] = (u8)(3 + addr[i] % 18 + 19 * i);
    }
    NRF24_StartTx({.framing = q303 ? NRF24_XN297_UNSCRAMBLED : NRF24_XN297,
                   .bitrate = (u8)(q303 ? NRF24L01_BR_250K : NRF24L01_BR_1M),
                   .payload_width = len,
                   .tx_addr = bind_addr});
    hop_idx = counter = 0;
    NRF24_BindBegin(BIND_PACKETS, period / 250);
    NRF24_StartTimer(50000, q303_callback);
}

constexpr Nrf24Module module = {.start = q303_start, .num_channels = 11, .opts = q303_opts, .autobind = 1};
}  // namespace

uintptr_t Q303_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
