// SLT: six channels in a 7-byte packet at 250 kbps, each packet sent three
// times on one channel of a 15-channel hop set, and no bind phase: every
// hundredth frame carries the address to a fixed bind address instead.
//
// Radio: plain NRF24L01 packets, 250 kbps, 4-byte addresses, chip CRC (2
// bytes), no auto-acknowledge. Data address: tx_id[0..3] (the four bytes of
// the id, least significant first). Bind address: C3 C3 AA 55.
//
// Data packet (7 bytes); v1..v4 are 10-bit values (0 at -100 %, 1023 at
// +100 %) of aileron, elevator, throttle and rudder (Channels[0..3]):
//   0  v1 bits 0-7          4  high bits: v1 in bits 0-1, v2 in 2-3,
//   1  v2 bits 0-7                         v3 in 4-5, v4 in 6-7
//   2  v3 bits 0-7          5  channel 5 as 0..255 (0 at -100 %)
//   3  v4 bits 0-7          6  channel 6 as 0..255
// Channels the model does not have go out centred (512, 128).
//
// Bind packet (4 bytes, channel 80, bind address): tx_id[0..3].
//
// Timing: a frame is one packet sent three times 1000 us apart; the next
// frame follows 20000 us after the third send. Every 100th frame the third
// send is followed after 1000 us by the bind packet, and the next frame
// 19000 us later, so frames stay 22000 us apart.
//
// Hopping: 15 channels, one per frame: hop[i] = 3 + (tx_id[0] + i x step)
// mod 72 with step = {5, 7, 11, 13, 17, 19, 23, 25}[tx_id[1] AND 7] (all
// prime to 72, so the 15 channels differ).
#include "protocol/nrf24_common.h"
#include "target.h"

namespace {
enum { PKT_LEN = 7, HOPS = 15, BIND_CH = 80, SENDS = 3, BIND_EVERY = 100 };
constexpr u8 bind_addr[4] = {0xC3, 0xC3, 0xAA, 0x55};
constexpr u8 steps[8] = {5, 7, 11, 13, 17, 19, 23, 25};

u8 packet[PKT_LEN];
u8 tx_id[4];
u8 hop[HOPS];
u8 hop_idx;
u8 send_no;  // 0..2: sends of the current frame; 3: the bind packet
u8 frames;   // 0..99, the bind packet follows the last

u8 value8(int idx) {
    return idx < Model.num_channels ? (u8)NRF24_Scale(idx, 0, 255) : 128;
}

void build_data() {
    NRF24_Pack10(packet, 4);
    packet[5] = value8(4);
    packet[6] = value8(5);
}

void set_address(const u8 *a) {
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, a, 4);
}

u16 slt_callback() {
    if (send_no == SENDS) {
        set_address(bind_addr);
        NRF24_SendOn(BIND_CH, tx_id, 4);
        set_address(tx_id);
        send_no = 0;
        return 19000;
    }
    if (send_no == 0) {
        NRF24_PowerUpdate();
        build_data();
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, hop[hop_idx]);
        hop_idx = (u8)((hop_idx + 1) % HOPS);
    }
    NRF24_Send(packet, PKT_LEN);
    if (++send_no < SENDS) return 1000;
    if (++frames == BIND_EVERY) {
        frames = 0;
        return 1000;  // send_no stays 3: the bind packet
    }
    send_no = 0;
    return 20000;
}

void slt_start(int) {
    u32 id = NRF24_MakeId(nullptr);
    NRF24_PutId(tx_id, id);
    NRF24_StepHops(hop, HOPS, 3, 72, tx_id[0], steps[tx_id[1] & 7]);
    NRF24_StartTx({.addr_width = 4, .bitrate = NRF24L01_BR_250K, .payload_width = PKT_LEN, .tx_addr = tx_id});
    tfp_printf("Using id:%02X%02X%02X%02X fh: ", tx_id[0], tx_id[1], tx_id[2], tx_id[3]);
    for (u8 c : hop) tfp_printf("%d ", c);
    tfp_printf("\n");
    hop_idx = 0;
    send_no = 0;
    frames = 0;
    NRF24_StartTimer(50000, slt_callback);
}

constexpr Nrf24Module module = {.start = slt_start, .num_channels = 6, .autobind = 1};
}  // namespace

uintptr_t SLT_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
