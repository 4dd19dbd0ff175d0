// ESky150: plain NRF24L01 packets at 2 Mbps, 4-byte addresses, 15 bytes
// every 4800 us on two channels, switching after every second packet;
// 5 bind packets 2000 us apart on PROTOCMD_BIND (or every start with
// "Re-bind" on). Sticks in TAERG order.
//
// Id (the seed): the last draw of the generator; data address = its 4
// bytes, least significant first. Channels: (seed mod 37) + 2 and
// (seed mod 37) + 42. Bind: channel 1, address 73 73 74 63.
//
// Data packet (15 bytes):
//   0-3    data address
//   4-5    throttle 1000..2000, unsigned 16-bit big-endian
//   6-7    aileron      8-9    elevator      10-11  rudder
//   12     bit i set while channel 5 + i is on (i 0 to 2, channels 5 to 7)
//   13     packet counter (low 8 bits)
//   14     sum of bytes 0 to 13, modulo 256
// Bind packet (15 bytes):
//   0-3    data address   4-5  the two channels   6-12  0
//   13     0xBB           14   sum of bytes 0 to 13, modulo 256
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 15, BIND_CHANNEL = 1, BIND_PACKETS = 5, BIND_MS = 10, BIND_GAP = 2000, PERIOD = 4800 };
// Stick channels in TAERG order.
enum { T_THR = 0, T_AIL = 1, T_ELE = 2, T_RUD = 3 };

constexpr u8 bind_addr[4] = {0x73, 0x73, 0x74, 0x63};

u8 packet[PKT_LEN];
u8 addr[4];
u8 channels[2];
u8 sent;
u8 counter;

void put16(u8 *p, int idx) {
    u16 v = (u16)NRF24_Scale(idx, 1000, 2000);
    p[0] = (u8)(v >> 8);
    p[1] = (u8)v;
}

u16 esky150_callback() {
    if (NRF24_BindActive()) {
        memset(packet, 0, sizeof(packet));
        memcpy(packet, addr, 4);
        packet[4] = channels[0];
        packet[5] = channels[1];
        packet[13] = 0xBB;
        packet[14] = CHECKSUM_Sum8(packet, 14);
        NRF24_SendOn(BIND_CHANNEL, packet, PKT_LEN);
        if (!NRF24_BindSent()) return BIND_GAP;
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 4);
        return BIND_GAP;
    }
    memcpy(packet, addr, 4);
    put16(packet + 4, T_THR);
    put16(packet + 6, T_AIL);
    put16(packet + 8, T_ELE);
    put16(packet + 10, T_RUD);
    packet[12] = NRF24_SwitchBits(3);
    packet[13] = counter++;
    packet[14] = CHECKSUM_Sum8(packet, 14);
    NRF24_SendOn(channels[(sent >> 1) & 1], packet, PKT_LEN);
    sent = (u8)((sent + 1) & 3);
    if (sent == 0) NRF24_PowerUpdate();
    return PERIOD;
}

void esky150_start(int bind_now) {
    if (Model.proto_opts[0]) bind_now = 1;  // "Re-bind"
    u32 seed = NRF24_MakeId(nullptr);
    NRF24_PutId(addr, seed);
    channels[0] = (u8)(seed % 37 + 2);
    channels[1] = (u8)(seed % 37 + 42);
    tfp_printf("ESky2 protocol started\n");
    tfp_printf("Using channels %02d and %02d\n", channels[0], channels[1]);
    tfp_printf("TX ID %02X %02X %02X %02X\n", addr[0], addr[1], addr[2], addr[3]);
    NRF24_StartTx({.addr_width = 4,
                   .rf_ch = channels[0],
                   .bitrate = NRF24L01_BR_2M,
                   .tx_addr = bind_now ? bind_addr : addr});
    sent = 0;
    counter = 0;
    if (bind_now) NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(bind_now ? BIND_GAP : PERIOD, esky150_callback);
}

constexpr Nrf24Module module = {
    .start = esky150_start, .num_channels = 7, .default_channels = 4, .opts = ESKY2_PROTOCOL_OPTIONS};
}  // namespace

uintptr_t ESKY150_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
