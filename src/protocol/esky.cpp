// ESky: plain NRF24L01 packets at 1 Mbps, 13 bytes every 3333 us, two
// channels in a 6-step sequence; 1000 bind packets on channel 50 on
// PROTOCMD_BIND. Each send first waits for TX_DS of the previous one in
// 100-us steps.
//
// Id: with Model.fixed_id, (id + (id << 16)) XOR the shared generator seed;
// without, the record checksums modulo 999999. Data address (4 bytes): the
// id, least significant byte first. Channel code c = id mod 37; channels
// a = 2 + c and b = 40 + c, visited a, a, b, a, b, b.
// Bind address (3 bytes): 6B 73 65.
//
// Data packet (13 bytes):
//   0-11   channels 1 to 6 (aileron, elevator, throttle, rudder, channels 5
//          and 6) as 1000..2000, unsigned 16-bit big-endian
//   12     end byte: the channel code c
// Bind packet (13 bytes):
//   0-3    data address   4  channel code c   5-11  0   12  0xEB
#include <cstring>

#include "protocol/id_seed.h"
#include "protocol/nrf24_common.h"
#include "target.h"

namespace {
enum { PKT_LEN = 13, BIND_CHANNEL = 50, BIND_PACKETS = 1000, BIND_MS = 3333, PERIOD = 3333, TX_WAIT = 100 };

constexpr u8 bind_addr[3] = {0x6B, 0x73, 0x65};

u8 packet[PKT_LEN];
u8 addr[4];
u8 code;
u8 seq[6];
u8 step;
bool sent;
u32 esky_id;

u32 make_id() {
    u32 id = Model.fixed_id;
    if (id) return (id + (id << 16)) ^ PROTO_ID_SEED;
    return NRF24_IdFromRecords() % 999999;
}

void to_data() {
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x02);  // 4-byte address
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 4);
}

u16 esky_callback() {
    if (sent && !NRF24_SentFlag()) return TX_WAIT;
    if (NRF24_BindActive()) {
        memset(packet, 0, sizeof(packet));
        memcpy(packet, addr, 4);
        packet[4] = code;
        packet[12] = 0xEB;
        NRF24_SendOn(BIND_CHANNEL, packet, PKT_LEN);
        if (NRF24_BindSent()) to_data();
    } else {
        for (int i = 0; i < 6; i++) {
            u16 v = (u16)NRF24_Scale(i, 1000, 2000);
            packet[2 * i] = (u8)(v >> 8);
            packet[2 * i + 1] = (u8)v;
        }
        packet[12] = code;
        NRF24_SendOn(seq[step], packet, PKT_LEN);
        step = (u8)((step + 1) % 6);
        if (step == 0) NRF24_PowerUpdate();
    }
    sent = true;
    return PERIOD;
}

void esky_start(int bind_now) {
    esky_id = make_id();
    NRF24_PutId(addr, esky_id);
    code = (u8)(esky_id % 37);
    u8 a = (u8)(2 + code), b = (u8)(40 + code);
    const u8 order[6] = {a, a, b, a, b, b};
    memcpy(seq, order, sizeof(seq));
    NRF24_StartTx({.addr_width = (u8)(bind_now ? 3 : 4),
                   .rf_ch = bind_now ? (u8)BIND_CHANNEL : a,
                   .bitrate = NRF24L01_BR_1M,
                   .tx_addr = bind_now ? bind_addr : addr});
    step = 0;
    sent = false;
    if (bind_now) NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(PERIOD, esky_callback);
}

u32 esky_current_id() {
    return Model.fixed_id ? Model.fixed_id : make_id();
}

constexpr Nrf24Module module = {.start = esky_start, .num_channels = 6, .current_id = esky_current_id};
}  // namespace

uintptr_t ESKY_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
