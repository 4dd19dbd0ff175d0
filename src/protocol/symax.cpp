// SymaX: four sticks and five switch functions every 4000 us, two packets
// per hop channel. Binding starts with one 15-byte wake-up packet on channel
// 8, then five bind packets; "SymaX5C" is the 1 Mbps variant with 16-byte
// packets and a fixed 15-channel hop set.
//
// Radio: plain NRF24L01 packets, chip CRC (2 bytes), no auto-acknowledge,
// 5-byte addresses; 250 kbps, 1 Mbps with "SymaX5C". Data address:
// tx_id[0..3], A2 (tx_id: the id's bytes, least significant first). Bind
// address: AB AC AD AE AF. All bind traffic goes out on channel 8.
//
// Data packet (10 bytes; 16 with "SymaX5C"):
//   0    throttle (Channels[2]) as 0..255 (0 at -100 %)
//   1    elevator, 2 rudder, 3 aileron (Channels[1], [3], [0]) in
//        sign-magnitude: bit 7 set for negative values, bits 0-6 the
//        magnitude 0..127 (|value| x 127 / 10000)
//   4    flags: 01 flip (ch 5), 02 light (ch 6), 04 picture (ch 7),
//        08 video (ch 8), 10 headless (ch 9)
//   5-8  00 (trims centred)   ("SymaX5C": bytes 5-14 are 00)
//   9    checksum: XOR of bytes 0-8, plus 55, modulo 256
//        ("SymaX5C": byte 15 is the sum of bytes 0-14, modulo 256)
// Bind packet (same size): bytes 0-4 the data address, the following bytes
// AA up to the checksum, which is formed as in the data packet.
// Wake-up packet (15 bytes, channel 8, bind address): bytes 0-4 the bind
// address, 5-14 00.
//
// Hopping, two packets per channel: hop[i] = 10 + (tx_id[0] AND 15) + 16 i
// for i = 0..3; "SymaX5C": the fixed set 10 45 20 55 30 65 40 75 15 50 25 60
// 35 70 5.
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { BIND_CH = 8, BIND_PACKETS = 5, PERIOD = 4000, BIND_MS = 17, WAKE_LEN = 15 };
constexpr u8 bind_addr[5] = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr u8 x5c_hops[15] = {10, 45, 20, 55, 30, 65, 40, 75, 15, 50, 25, 60, 35, 70, 5};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02}, {7, 0x04}, {8, 0x08}, {9, 0x10}};

u8 packet[16];
u8 addr[5];
u8 hop[15];
u8 hops;
u8 hop_idx;  // packet number within the hop set: channel hop[hop_idx / 2]
u8 len;
u8 x5c;
u8 woke;

u8 sign_magnitude(int idx) {
    s32 v = NRF24_Stick(idx);
    u8 m = (u8)((v < 0 ? -v : v) * 127 / CHAN_MAX_VALUE);
    return v < 0 ? (u8)(0x80 | m) : m;
}

void finish() {
    u8 c = 0;
    for (int i = 0; i < len - 1; i++) c = x5c ? (u8)(c + packet[i]) : (u8)(c ^ packet[i]);
    packet[len - 1] = x5c ? c : (u8)(c + 0x55);
}

void build_data() {
    for (auto &b : packet) b = 0;
    packet[0] = (u8)NRF24_Scale(NRF24_THR, 0, 255);
    packet[1] = sign_magnitude(NRF24_ELE);
    packet[2] = sign_magnitude(NRF24_RUD);
    packet[3] = sign_magnitude(NRF24_AIL);
    packet[4] = (u8)NRF24_SwitchFlags(switches, 5);
    finish();
}

void build_bind() {
    for (int i = 0; i < 16; i++) packet[i] = i < 5 ? addr[i] : 0xAA;
    finish();
}

void set_address(const u8 *a) {
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, a, 5);
}

u16 symax_callback() {
    if (!woke) {
        u8 wake[WAKE_LEN] = {0};
        for (int i = 0; i < 5; i++) wake[i] = bind_addr[i];
        NRF24_SendOn(BIND_CH, wake, WAKE_LEN);
        woke = 1;
        return PERIOD;
    }
    if (NRF24_BindActive()) {
        build_bind();
        NRF24_SendOn(BIND_CH, packet, len);
        if (NRF24_BindSent()) set_address(addr);
        return PERIOD;
    }
    NRF24_PowerUpdate();
    build_data();
    NRF24_SendOn(hop[hop_idx / 2], packet, len);
    hop_idx = (u8)((hop_idx + 1) % (2 * hops));
    return PERIOD;
}

void symax_start(int) {
    x5c = Model.proto_opts[0] == 1;
    len = x5c ? 16 : 10;
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0xA2;
    if (x5c) {
        hops = 15;
        for (int i = 0; i < 15; i++) hop[i] = x5c_hops[i];
    } else {
        hops = 4;
        for (int i = 0; i < 4; i++) hop[i] = (u8)(10 + (addr[0] & 15) + 16 * i);
    }
    NRF24_StartTx({.rf_ch = BIND_CH,
                   .bitrate = (u8)(x5c ? NRF24L01_BR_1M : NRF24L01_BR_250K),
                   .payload_width = len,
                   .tx_addr = bind_addr});
    hop_idx = 0;
    woke = 0;
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(50000, symax_callback);
}

constexpr Nrf24Module module = {
    .start = symax_start, .num_channels = 9, .default_channels = 6, .opts = symax_opts, .autobind = 1};
}  // namespace

uintptr_t SYMAX_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
