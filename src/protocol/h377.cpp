// H377: six channels in a 10-byte packet every 900 us on a 20-channel hop
// set, with bind packets slipped in between while binding.
//
// Radio: plain NRF24L01 packets, 1 Mbps, chip CRC (2 bytes), no
// auto-acknowledge, 5-byte addresses. Data address: tx_id[0..3], 3C (tx_id:
// the id's bytes, least significant first). Bind address: 65 43 21 0F 1E,
// always on channel 81.
//
// The callback runs every 100 us in nine steps: step 0 sends the data packet
// on the next hop channel, step 4 the bind packet while binding.
//
// Data packet (10 bytes); v1..v6 are 10-bit values of Channels[0..5] (0 at
// -100 %, 1023 at +100 %; channels the model lacks are 512):
//   0-5  bits 0-7 of v1..v6
//   6    bits 8-9 of v1 (bits 0-1), v2 (2-3), v3 (4-5), v4 (6-7)
//   7    bits 8-9 of v5 (bits 0-1), v6 (2-3); bits 4-7 zero
//   8    frame counter (low 8 bits)
//   9    sum of bytes 0-8, modulo 256
//
// Bind packet k (k = 0..3, in turn, 10 bytes):
//   0    C0 + k     1-4  tx_id[0..3]     5-9  hop[5k] .. hop[5k + 4]
//
// Hopping: hop[i] = 4 + (tx_id[0] + i x step) mod 76, step =
// {3, 5, 7, 9, 11, 13, 15, 17}[tx_id[1] AND 7] (odd and never a multiple of
// 19: prime to 76, all 20 differ). Binding lasts 8889 frames (8 s).
// Console: "=>H377 : id ..." at start, "=>H377 : bound" when binding ends.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "target.h"

namespace {
enum { PKT_LEN = 10, HOPS = 20, BIND_CH = 81, STEPS = 9, BIND_STEP = 4 };
enum { BIND_FRAMES = 8889, BIND_MS = 8000 };
static_assert(BIND_FRAMES == NRF24_BindPacketsFor(BIND_MS, 100 * STEPS), "binding fills the dialog's time");
constexpr u8 bind_addr[5] = {0x65, 0x43, 0x21, 0x0F, 0x1E};
constexpr u8 steps[8] = {3, 5, 7, 9, 11, 13, 15, 17};

u8 packet[PKT_LEN];
u8 addr[5];
u8 hop[HOPS];
u8 hop_idx;
u8 step;
u8 bind_k;
u8 frames;

void finish() {
    packet[PKT_LEN - 1] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

void build_data() {
    NRF24_Pack10(packet, 6);
    packet[8] = frames;
    finish();
}

u16 h377_callback() {
    if (step == 0) {
        NRF24_PowerUpdate();
        build_data();
        NRF24_SendHopping(hop, HOPS, &hop_idx, packet, PKT_LEN);
        frames++;
    } else if (step == BIND_STEP && NRF24_BindActive()) {
        NRF24_HopTableBind(packet, 0xC0, addr, hop, &bind_k);
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, bind_addr, 5);
        NRF24_SendOn(BIND_CH, packet, PKT_LEN);
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
        if (NRF24_BindSent()) tfp_printf("=>H377 : bound\n");
    }
    step = (u8)((step + 1) % STEPS);
    return 100;
}

void h377_start(int) {
    u32 id = NRF24_MakeId(nullptr);
    NRF24_PutId(addr, id);
    addr[4] = 0x3C;
    NRF24_StepHops(hop, HOPS, 4, 76, addr[0], steps[addr[1] & 7]);
    NRF24_StartTx({.payload_width = PKT_LEN, .tx_addr = addr});
    tfp_printf("=>H377 : id %02X %02X %02X %02X %02X\n", addr[0], addr[1], addr[2], addr[3], addr[4]);
    hop_idx = step = bind_k = frames = 0;
    NRF24_BindBegin(BIND_FRAMES, BIND_MS);
    NRF24_StartTimer(1000, h377_callback);
}

constexpr Nrf24Module module = {.start = h377_start, .num_channels = 6};
}  // namespace

uintptr_t H377_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
