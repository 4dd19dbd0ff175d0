// KN: helicopter receivers of two makers ("WL Toys", "Feilun"). Four sticks,
// three trims and seven switch functions in a 16-byte packet, on four hop
// channels: every 2000 us, five packets per channel ("WLToys"), or every
// 1200 us, eight per channel ("Feilun"). Binding sends five packets 1000 us
// apart to the address "KNDZK".
//
// Radio: plain NRF24L01 packets, 250 kbps (1 Mbps when "1Mbps" is "Yes"),
// chip CRC (2 bytes), no auto-acknowledge, 5-byte addresses. Data address:
// tx_id[0..3], 4B (tx_id: the id's bytes, least significant first). Bind
// address: 4B 4E 44 5A 4B ("KNDZK") on channel 83. The sticks arrive in the
// order TAERG: Channels[0] throttle, [1] aileron, [2] elevator, [3] rudder.
//
// Data packet (16 bytes); sticks as 10-bit values (0 at -100 %, 1023 at
// +100 %), most significant byte first:
//   0-1  throttle          8   aileron trim   } 40 (centred); with "DynTrim"
//   2-3  aileron           9   elevator trim  } "On" 40 + stick x 63 / 10000
//   4-5  elevator          10  rudder trim    } (the trim follows the stick)
//   6-7  rudder            11  flags: 01 dual rate (ch 5), 02 throttle hold
//                              (ch 6), 04 idle up (ch 7), 08 3D / 6G (ch 8),
//                              10 ch 9, 20 ch 10, 40 ch 11
//   12   00                13  hop index 0..3      14  00
//   15   sum of bytes 0-14, modulo 256
// Bind packet (16 bytes): 0-4 the data address, 5-8 the hop channels,
// 9 the format (0 "WLToys", 1 "Feilun"), 10 = 1 at 1 Mbps else 0, 11-14 00,
// 15 the sum.
//
// Hopping: hop[i] = 2 + tx_id[i] mod 18 + 19 i (i = 0..3, all different).
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 16, BIND_CH = 83, BIND_PACKETS = 5, BIND_GAP = 1000, BIND_MS = 5 };
enum { OPT_REBIND = 0, OPT_1MBPS = 1, OPT_FORMAT = 2, OPT_DYNTRIM = 3 };
enum { T_THR = 0, T_AIL = 1, T_ELE = 2, T_RUD = 3 };  // TAERG
constexpr u8 bind_addr[5] = {'K', 'N', 'D', 'Z', 'K'};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02},  {7, 0x04}, {8, 0x08},
                                        {9, 0x10}, {10, 0x20}, {11, 0x40}};
struct Format {
    u16 period;
    u8 per_channel;
};
constexpr Format formats[2] = {{2000, 5}, {1200, 8}};

u8 packet[PKT_LEN];
u8 addr[5];
u8 hop[4];
u8 hop_idx;
u8 hop_count;
u8 format;
u8 fast;

u8 trim(int idx) {
    if (Model.proto_opts[OPT_DYNTRIM] != 1) return 0x40;
    return (u8)(0x40 + NRF24_Stick(idx) * 63 / CHAN_MAX_VALUE);
}

void finish() {
    packet[PKT_LEN - 1] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

void build_data() {
    const int order[4] = {T_THR, T_AIL, T_ELE, T_RUD};
    for (int i = 0; i < 4; i++) {
        u16 v = (u16)NRF24_Scale(order[i], 0, 1023);
        packet[2 * i] = (u8)(v >> 8);
        packet[2 * i + 1] = (u8)v;
    }
    packet[8] = trim(T_AIL);
    packet[9] = trim(T_ELE);
    packet[10] = trim(T_RUD);
    packet[11] = (u8)NRF24_SwitchFlags(switches, 7);
    packet[12] = 0;
    packet[13] = hop_idx;
    packet[14] = 0;
    finish();
}

void build_bind() {
    for (auto &b : packet) b = 0;
    for (int i = 0; i < 5; i++) packet[i] = addr[i];
    for (int i = 0; i < 4; i++) packet[5 + i] = hop[i];
    packet[9] = format;
    packet[10] = fast;
    finish();
}

u16 kn_callback() {
    if (NRF24_BindActive()) {
        build_bind();
        NRF24_SendOn(BIND_CH, packet, PKT_LEN);
        if (NRF24_BindSent()) NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
        return BIND_GAP;
    }
    NRF24_PowerUpdate();
    build_data();
    NRF24_SendOn(hop[hop_idx], packet, PKT_LEN);
    if (++hop_count >= formats[format].per_channel) {
        hop_count = 0;
        hop_idx = (u8)((hop_idx + 1) & 3);
    }
    return formats[format].period;
}

void kn_start(int bind_req) {
    format = (u8)Model.proto_opts[OPT_FORMAT];
    fast = Model.proto_opts[OPT_1MBPS] == 1;
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0x4B;
    for (int i = 0; i < 4; i++) hop[i] = (u8)(2 + addr[i] % 18 + 19 * i);
    bool binding = bind_req || Model.proto_opts[OPT_REBIND] == 1;
    NRF24_StartTx({.bitrate = (u8)(fast ? NRF24L01_BR_1M : NRF24L01_BR_250K),
                   .payload_width = PKT_LEN,
                   .tx_addr = binding ? bind_addr : addr});
    tfp_printf(format ? "KN protocol: Feilun\n" : "KN protocol: WL Toys\n");
    tfp_printf("FQ ch %02u %02u %02u %02u\n", hop[0], hop[1], hop[2], hop[3]);
    tfp_printf("TX ID %02X %02X %02X %02X\n", addr[0], addr[1], addr[2], addr[3]);
    hop_idx = hop_count = 0;
    if (binding) NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(50000, kn_callback);
}

constexpr Nrf24Module module = {.start = kn_start, .num_channels = 11, .opts = KN_PROTOCOL_OPTIONS};
}  // namespace

uintptr_t KN_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
