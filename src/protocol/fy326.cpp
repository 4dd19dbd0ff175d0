// FY326 and FY319 quadcopters: four sticks and seven switch functions in a
// 15-byte packet every 1500 us over five hop channels, binding on channel 23.
// "FY326" sends one bind packet, opens one 300 us listen window and goes on
// to data without waiting for an answer; "FY319" listens on channel 23 until
// its receiver speaks first, then answers with 255 bind packets.
//
// Radio: plain NRF24L01 packets, 250 kbps, chip CRC (2 bytes), no
// auto-acknowledge; 3-byte addresses ("FY326") or 5-byte ("FY319"). Data
// address: tx_id[0..2], 39, 26 (tx_id: the id's bytes, least significant
// first; "FY326" uses the first three bytes). Bind address: 15 1E 39 8A E5
// (first three bytes for "FY326"), transmit and receive.
//
// Data packet (15 bytes); sticks as 0..255 (0 at -100 %, 255 at +100 %):
//   0  55                 5  flags: 01 flip (ch 5), 02 headless (ch 6),
//   1  aileron               04 return home (ch 7), 08 calibrate (ch 8),
//   2  elevator              10 ch 9, 20 ch 10, 40 ch 11,
//   3  throttle              80 expert rates ("Expert" is "On")
//   4  rudder             6-8  tx_id[0..2]     9  hop index 0..4
//   10-13  00             14   sum of bytes 0-13, modulo 256
// Bind packet (15 bytes): 0 AA, 1-5 the data address, 6-10 the hop
// channels, 11-13 00, 14 the sum.
// Receiver packet ("FY319", 15 bytes): byte 0 F9 and byte 14 the sum of
// bytes 0-13; anything else is ignored.
//
// Hopping: hop[i] = 3 + tx_id[0] mod 15 + 15 i (i = 0..4), one per packet.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PKT_LEN = 15, HOPS = 5, BIND_CH = 23, PERIOD = 1500, LISTEN = 300, ANSWERS = 255 };
enum { FORMAT_FY326 = 0, FORMAT_FY319 = 1 };
enum Phase : u8 { BIND_SEND, LISTEN_OPEN, LISTEN_CLOSE, WAIT_RX, ANSWER, DATA };
constexpr u8 bind_addr[5] = {0x15, 0x1E, 0x39, 0x8A, 0xE5};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02},  {7, 0x04}, {8, 0x08},
                                        {9, 0x10}, {10, 0x20}, {11, 0x40}};

u8 packet[PKT_LEN];
u8 addr[5];
u8 hop[HOPS];
u8 hop_idx;
u8 width;
u8 format;
u8 answers;
Phase phase;

void finish() {
    packet[PKT_LEN - 1] = CHECKSUM_Sum8(packet, PKT_LEN - 1);
}

void build_data() {
    packet[0] = 0x55;
    packet[1] = (u8)NRF24_Scale(NRF24_AIL, 0, 255);
    packet[2] = (u8)NRF24_Scale(NRF24_ELE, 0, 255);
    packet[3] = (u8)NRF24_Scale(NRF24_THR, 0, 255);
    packet[4] = (u8)NRF24_Scale(NRF24_RUD, 0, 255);
    u8 flags = (u8)NRF24_SwitchFlags(switches, 7);
    if (Model.proto_opts[1] == 0) flags |= 0x80;
    packet[5] = flags;
    for (int i = 0; i < 3; i++) packet[6 + i] = addr[i];
    packet[9] = hop_idx;
    for (int i = 10; i < 14; i++) packet[i] = 0;
    finish();
}

void build_bind() {
    for (auto &b : packet) b = 0;
    packet[0] = 0xAA;
    for (int i = 0; i < 5; i++) packet[1 + i] = addr[i];
    for (int i = 0; i < HOPS; i++) packet[6 + i] = hop[i];
    finish();
}

// A receiver packet counts only with its first byte and its sum right.
bool receiver_spoke() {
    u8 rx[PKT_LEN];
    if (NRF24_Receive(rx, PKT_LEN) != PKT_LEN) return false;
    return rx[0] == 0xF9 && rx[PKT_LEN - 1] == CHECKSUM_Sum8(rx, PKT_LEN - 1);
}

void to_data() {
    NRF24_SetMode(TX_EN);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, width);
    NRF24_BindEnd();
    phase = DATA;
}

u16 fy326_callback() {
    switch (phase) {
        case BIND_SEND:
            build_bind();
            NRF24_SendOn(BIND_CH, packet, PKT_LEN);
            phase = LISTEN_OPEN;
            return PERIOD - LISTEN;
        case LISTEN_OPEN:
            NRF24_SetMode(RX_EN);
            phase = LISTEN_CLOSE;
            return LISTEN;
        case LISTEN_CLOSE:
            receiver_spoke();  // "FY326" goes on whatever came
            to_data();
            break;
        case WAIT_RX:
            if (!receiver_spoke()) return LISTEN;
            NRF24_SetMode(TX_EN);
            answers = ANSWERS;
            phase = ANSWER;
            [[fallthrough]];
        case ANSWER:
            build_bind();
            NRF24_SendOn(BIND_CH, packet, PKT_LEN);
            if (--answers == 0) to_data();
            return PERIOD;
        default:
            break;
    }
    NRF24_PowerUpdate();
    build_data();
    NRF24_SendHopping(hop, HOPS, &hop_idx, packet, PKT_LEN);
    return PERIOD;
}

void fy326_start(int) {
    format = (u8)Model.proto_opts[0];
    width = format == FORMAT_FY319 ? 5 : 3;
    u32 id = NRF24_MakeId(nullptr);
    for (int i = 0; i < 3; i++) addr[i] = (u8)(id >> (8 * i));
    addr[3] = 0x39;
    addr[4] = 0x26;
    for (int i = 0; i < HOPS; i++) hop[i] = (u8)(3 + addr[0] % 15 + 15 * i);
    NRF24_StartTx({.addr_width = width,
                   .rf_ch = BIND_CH,
                   .bitrate = NRF24L01_BR_250K,
                   .payload_width = PKT_LEN,
                   .tx_addr = bind_addr,
                   .rx_addr = bind_addr});
    hop_idx = 0;
    if (format == FORMAT_FY319) {
        NRF24_BindBegin(0, 0xFFFFFFFFu);
        NRF24_SetMode(RX_EN);
        phase = WAIT_RX;
    } else {
        NRF24_BindBegin(1, 2);
        phase = BIND_SEND;
    }
    NRF24_StartTimer(50000, fy326_callback);
}

constexpr Nrf24Module module = {.start = fy326_start, .num_channels = 11, .opts = fy326_opts, .autobind = 1};
}  // namespace

uintptr_t FY326_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
