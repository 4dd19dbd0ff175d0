// HiSky: seven channels in a 10-byte packet every 900 us on a 20-channel hop
// set, with four rotating bind packets slipped in between while binding.
// "HK310 3Ch" drives three-channel car receivers at 250 kbps with its own
// channel and failsafe packets.
//
// Radio: plain NRF24L01 packets, chip CRC (2 bytes), no auto-acknowledge,
// 5-byte addresses, 1 Mbps ("Default") or 250 kbps ("HK310 3Ch").
// Data address: tx_id[0..3], E2 (tx_id: the id's bytes, least significant
// first). Bind address: 12 23 34 45 56, always on channel 81.
//
// The callback runs every 100 us in nine steps: step 0 sends the data packet
// on the next hop channel; step 4 sends the bind packet (while binding) or,
// for "HK310 3Ch" after binding, every tenth frame the failsafe packet (on
// the channel of that frame's data packet).
//
// "Default" data packet (10 bytes); v1..v7 are 10-bit values of Channels[0..6]
// (0 at -100 %, 1023 at +100 %; channels the model lacks are 512):
//   0-6  bits 0-7 of v1..v7
//   7    bits 8-9 of v1 (bits 0-1), v2 (2-3), v3 (4-5), v4 (6-7)
//   8    bits 8-9 of v5 (bits 0-1), v6 (2-3), v7 (4-5); bits 6-7 zero
//   9    sum of bytes 0-8, modulo 256
//
// "HK310 3Ch" channel packet (10 bytes); pulse widths in microseconds,
// 1000 at -100 %, 2000 at +100 %, 16 bits least significant byte first:
//   0    00                 5-6  channel 5 (aux; 1500 when the model lacks it)
//   1-2  Channels[0] (steering)   7-8  00 00
//   3-4  Channels[2] (throttle)   9    sum of bytes 0-8
// "HK310 3Ch" failsafe packet: byte 0 = 01, then the same three pulse widths
// taken from each channel's failsafe value when failsafe is enabled for it,
// else 1500; bytes 7-8 zero; byte 9 the sum.
//
// Bind packet k (k = 0..3, in turn, 10 bytes):
//   0    B0 + k     1-4  tx_id[0..3]     5-9  hop[5k] .. hop[5k + 4]
//
// Hopping: hop[i] = 2 + (tx_id[0] + i x step) mod 78, step =
// {5, 7, 11, 17, 19, 23, 25, 29}[tx_id[1] AND 7] (prime to 78: all differ).
// Binding lasts 8889 frames (8 s), the time the binding dialog shows.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 10, HOPS = 20, BIND_CH = 81, STEPS = 9, BIND_STEP = 4 };
enum { FORMAT_DEFAULT = 0, FORMAT_HK310 = 1 };
enum { BIND_FRAMES = 8889, BIND_MS = 8000, FAILSAFE_EVERY = 10 };
static_assert(BIND_FRAMES == NRF24_BindPacketsFor(BIND_MS, 100 * STEPS), "binding fills the dialog's time");
constexpr u8 bind_addr[5] = {0x12, 0x23, 0x34, 0x45, 0x56};
constexpr u8 steps[8] = {5, 7, 11, 17, 19, 23, 25, 29};

u8 packet[PKT_LEN];
u8 addr[5];
u8 hop[HOPS];
u8 hop_idx;
u8 step;
u8 bind_k;
u8 format;
u8 frames;  // 0..9, the failsafe packet goes with 0

u16 pulse(int idx) {
    return idx < Model.num_channels ? (u16)NRF24_Scale(idx, 1000, 2000) : 1500;
}

u16 failsafe_pulse(int idx) {
    if (idx >= Model.num_channels || !(Model.limits[idx].flags & CH_FAILSAFE_EN)) return 1500;
    s32 v = 1500 + Model.limits[idx].failsafe * 5;
    return (u16)(v < 1000 ? 1000 : v > 2000 ? 2000 : v);
}

void finish() {
    packet[PKT_LEN - 1] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

void build_default() {
    NRF24_Pack10(packet, 7);
    finish();
}

void put_pulses(u8 kind, u16 a, u16 b, u16 c) {
    const u16 w[3] = {a, b, c};
    packet[0] = kind;
    for (int i = 0; i < 3; i++) {
        packet[1 + 2 * i] = (u8)w[i];
        packet[2 + 2 * i] = (u8)(w[i] >> 8);
    }
    packet[7] = packet[8] = 0;
    finish();
}

void send_to(const u8 *a, u8 channel) {
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, a, 5);
    NRF24_SendOn(channel, packet, PKT_LEN);
}

u16 hisky_callback() {
    if (step == 0) {
        NRF24_PowerUpdate();
        if (format == FORMAT_HK310)
            put_pulses(0x00, pulse(0), pulse(2), pulse(4));
        else
            build_default();
        NRF24_SendHopping(hop, HOPS, &hop_idx, packet, PKT_LEN);
        frames = (u8)((frames + 1) % FAILSAFE_EVERY);
    } else if (step == BIND_STEP) {
        if (NRF24_BindActive()) {
            NRF24_HopTableBind(packet, 0xB0, addr, hop, &bind_k);
            send_to(bind_addr, BIND_CH);
            NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
            NRF24_BindSent();
        } else if (format == FORMAT_HK310 && frames % FAILSAFE_EVERY == 0) {
            put_pulses(0x01, failsafe_pulse(0), failsafe_pulse(2), failsafe_pulse(4));
            NRF24_Send(packet, PKT_LEN);
        }
    }
    step = (u8)((step + 1) % STEPS);
    return 100;
}

void hisky_start(int) {
    format = (u8)Model.proto_opts[0];
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0xE2;
    NRF24_StepHops(hop, HOPS, 2, 78, addr[0], steps[addr[1] & 7]);
    NRF24_StartTx({.bitrate = (u8)(format == FORMAT_HK310 ? NRF24L01_BR_250K : NRF24L01_BR_1M),
                   .payload_width = PKT_LEN,
                   .tx_addr = addr});
    hop_idx = step = bind_k = 0;
    frames = 0;
    NRF24_BindBegin(BIND_FRAMES, BIND_MS);
    NRF24_StartTimer(1000, hisky_callback);
}

constexpr Nrf24Module module = {
    .start = hisky_start, .num_channels = 7, .default_channels = 6, .opts = hisky_opts};
}  // namespace

uintptr_t HiSky_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
