// HM830: five channels in a 7-byte packet protected by a CRC-8, sent over a
// seven-channel table by a fixed ring of states. Binding sweeps the table
// twice per round (states HM830_BIND1A..7A, then HM830_BIND1B..7B) until the
// receiver acknowledges a bind packet; data then cycles HM830_DATA1..7.
//
// Radio: plain NRF24L01 packets, 1 Mbps, chip CRC (2 bytes), 5-byte
// addresses, auto-acknowledge on pipe 0 (EN_AA 01, SETUP_RETR 13). Bind
// address: 48 4D 38 33 30 ("HM830"); data address: tx_id[0..3], 5A (tx_id:
// the id's bytes, least significant first). RX_ADDR_P0 follows TX_ADDR for
// the acknowledge. The sticks arrive in the order TAERG: Channels[0]
// throttle, [1] aileron, [2] elevator, [3] rudder; Channels[4] is ch 5.
//
// Channel table: 8, 53, 18, 63, 28, 73, 38; state n (1..7) sends on entry n.
//
// Bind packet (7 bytes):
//   0    A0 + n (sweep A) or B0 + n (sweep B), n = 1..7
//   1-5  sweep A: the data address; sweep B: the data address reversed
//   6    CRC-8
// Data packet (7 bytes); values 0..255 (0 at -100 %, 255 at +100 %):
//   0 throttle   1 aileron   2 elevator   3 rudder
//   4 channel 5 (128 when the model has only four channels)
//   5 state number n (1..7)
//   6 CRC-8
// CRC-8: polynomial 07, most significant bit first, starting from A5, over
// bytes 0-5.
//
// Timing: a bind state sends and returns 2500 us; the next state first reads
// STATUS, and TX_DS alone (acknowledged) ends binding. Data states return
// 2000 us each.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "target.h"

namespace {
enum { PKT_LEN = 7, BIND_GAP = 2500, DATA_GAP = 2000 };
enum State : u8 {
    HM830_BIND1A = 0,
    HM830_BIND7A = 6,
    HM830_BIND1B = 7,
    HM830_BIND7B = 13,
    HM830_DATA1 = 14,
    HM830_DATA7 = 20,
};
enum { T_THR = 0, T_AIL = 1, T_ELE = 2, T_RUD = 3, T_CH5 = 4 };  // TAERG
constexpr u8 channels[7] = {8, 53, 18, 63, 28, 73, 38};
constexpr u8 bind_addr[5] = {'H', 'M', '8', '3', '0'};

u8 packet[PKT_LEN];
u8 addr[5];
u8 state;
u8 bind_sent;

void set_address(const u8 *a) {
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, a, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, a, 5);
}

u8 value(int idx) {
    return idx < Model.num_channels ? (u8)NRF24_Scale(idx, 0, 255) : 128;
}

void send_bind(u8 s) {
    bool sweep_b = s >= HM830_BIND1B;
    u8 n = (u8)(s - (sweep_b ? HM830_BIND1B : HM830_BIND1A));
    packet[0] = (u8)((sweep_b ? 0xB0 : 0xA0) + n + 1);
    for (int i = 0; i < 5; i++) packet[1 + i] = addr[sweep_b ? 4 - i : i];
    packet[6] = CHECKSUM_Crc8(0xA5, packet, 6);
    NRF24_SendOn(channels[n], packet, PKT_LEN);
}

void send_data(u8 s) {
    u8 n = (u8)(s - HM830_DATA1);
    packet[0] = value(T_THR);
    packet[1] = value(T_AIL);
    packet[2] = value(T_ELE);
    packet[3] = value(T_RUD);
    packet[4] = value(T_CH5);
    packet[5] = (u8)(n + 1);
    packet[6] = CHECKSUM_Crc8(0xA5, packet, 6);
    NRF24_SendOn(channels[n], packet, PKT_LEN);
}

u16 hm830_callback() {
    if (state <= HM830_BIND7B) {
        // The previous bind packet: did the receiver take it?
        if (bind_sent && NRF24_PacketAck() == PKT_ACKED) {
            NRF24_BindEnd();
            set_address(addr);
            state = HM830_DATA1;
        } else {
            send_bind(state);
            bind_sent = 1;
            state = state == HM830_BIND7B ? (u8)HM830_BIND1A : (u8)(state + 1);
            return BIND_GAP;
        }
    }
    NRF24_PowerUpdate();
    send_data(state);
    state = state == HM830_DATA7 ? (u8)HM830_DATA1 : (u8)(state + 1);
    return DATA_GAP;
}

void hm830_start(int) {
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0x5A;
    NRF24_StartTx({.en_aa = 0x01, .setup_retr = 0x13, .payload_width = PKT_LEN});
    set_address(bind_addr);
    state = HM830_BIND1A;
    bind_sent = 0;
    NRF24_BindBegin(0, 0xFFFFFFFFu);
    NRF24_StartTimer(50000, hm830_callback);
}

constexpr Nrf24Module module = {.start = hm830_start, .num_channels = 5, .autobind = 1};
}  // namespace

uintptr_t HM830_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
