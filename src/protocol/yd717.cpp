// YD717 and its relatives: four sticks and five switch functions in an 8- or
// 9-byte packet on channel 60 every 1000 us, with the chip's auto-acknowledge
// telling whether the receiver listens. Until a data packet is acknowledged
// the module keeps binding: after each unanswered data packet it sends five
// bind packets to the bind address, then tries the data address again.
//
// Radio: plain NRF24L01 packets, 1 Mbps, chip CRC (2 bytes), 5-byte
// addresses, channel 60, no hopping. Auto-acknowledge on pipe 0 (EN_AA 01,
// SETUP_RETR 1A: 500 us, 10 retries) unless "USE A.ACK" is "No". Data
// address: tx_id[0..3], C1 (tx_id: the id's bytes, least significant
// first); bind address: 65 65 65 65 65. RX_ADDR_P0 follows TX_ADDR so the
// acknowledge can arrive.
//
// Data packet; sticks as 0..255 (0 at -100 %, 255 at +100 %), trims centred:
//   0  throttle (Channels[2])        4  aileron (Channels[0])
//   1  rudder (Channels[3])          5  elevator trim, 40
//   2  rudder trim, 40               6  aileron trim, 40
//   3  elevator (Channels[1])        7  flags: 01 flip (ch 5), 02 light (ch 6),
//                                       04 photo (ch 7), 08 video (ch 8),
//                                       10 headless (ch 9)
//   8  (not "YD717") checksum: 255 minus the sum of bytes 0-7, modulo 256
// Bind packet: bytes 0-4 the data address, 5-7 = 56 AA 32, and for the
// 9-byte formats byte 8 the same checksum.
//
// With auto-acknowledge the callback, 500 us after a send, reads STATUS:
// TX_DS alone means acknowledged, MAX_RT alone timed out, anything else
// pending (look again in 500 us). Without auto-acknowledge nothing is
// awaited: five bind packets, then data.
#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { CHANNEL = 60, BIND_PACKETS = 5, PERIOD = 1000, WAIT_STEP = 500 };
enum { FORMAT_YD717 = 0 };
enum Phase : u8 { BIND_SEND, BIND_WAIT, DATA_SEND, DATA_WAIT };
constexpr u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
constexpr Nrf24SwitchFlag switches[] = {{5, 0x01}, {6, 0x02}, {7, 0x04}, {8, 0x08}, {9, 0x10}};

u8 packet[9];
u8 addr[5];
u8 len;
u8 use_ack;
u8 bound;
u8 bind_left;
Phase phase;
u8 printed;

u8 stick(int idx) {
    return (u8)NRF24_Scale(idx, 0, 255);
}

void finish() {
    if (len < 9) return;
    packet[8] = (u8)(0xFF - CHECKSUM_Sum8(packet, 8));
}

void build_data() {
    packet[0] = stick(NRF24_THR);
    packet[1] = stick(NRF24_RUD);
    packet[2] = 0x40;
    packet[3] = stick(NRF24_ELE);
    packet[4] = stick(NRF24_AIL);
    packet[5] = 0x40;
    packet[6] = 0x40;
    packet[7] = (u8)NRF24_SwitchFlags(switches, 5);
    finish();
    // One line now and then, for following the sticks on the console.
    if (++printed == 0)
        tfp_printf("ail %3d+%3d, ele %3d+%3d, thr %3d, rud %3d+%3d, flags 0x%02x\n", packet[4], packet[6],
                   packet[3], packet[5], packet[0], packet[1], packet[2], packet[7]);
}

void build_bind() {
    for (int i = 0; i < 5; i++) packet[i] = addr[i];
    packet[5] = 0x56;
    packet[6] = 0xAA;
    packet[7] = 0x32;
    finish();
}

void set_address(const u8 *a) {
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, a, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, a, 5);
}

void become_bound() {
    bound = 1;
    NRF24_BindEnd();
}

u16 yd717_callback() {
    switch (phase) {
        case BIND_SEND:
            build_bind();
            NRF24_Send(packet, len);
            bind_left--;
            phase = use_ack ? BIND_WAIT : (bind_left ? BIND_SEND : DATA_SEND);
            if (!use_ack && !bind_left) {
                set_address(addr);
                become_bound();
            }
            return use_ack ? WAIT_STEP : PERIOD;
        case BIND_WAIT:
            if (NRF24_PacketAck() == PKT_PENDING) return WAIT_STEP;
            if (bind_left) {
                phase = BIND_SEND;
                return WAIT_STEP;
            }
            set_address(addr);
            phase = DATA_SEND;
            return WAIT_STEP;
        case DATA_SEND:
            NRF24_PowerUpdate();
            build_data();
            NRF24_Send(packet, len);
            if (!use_ack) return PERIOD;
            phase = DATA_WAIT;
            return WAIT_STEP;
        case DATA_WAIT:
        default: {
            u8 ack = NRF24_PacketAck();
            if (ack == PKT_PENDING) return WAIT_STEP;
            phase = DATA_SEND;
            if (ack == PKT_ACKED) {
                if (!bound) become_bound();
                return WAIT_STEP;
            }
            if (!bound) {  // nobody answered: offer the address again
                set_address(bind_addr);
                bind_left = BIND_PACKETS;
                phase = BIND_SEND;
            }
            return WAIT_STEP;
        }
    }
}

void yd717_start(int) {
    u8 format = (u8)Model.proto_opts[0];
    use_ack = Model.proto_opts[1] == 0;
    len = format == FORMAT_YD717 ? 8 : 9;
    NRF24_PutId(addr, NRF24_MakeId(nullptr));
    addr[4] = 0xC1;
    NRF24_StartTx({.en_aa = (u8)(use_ack ? 0x01 : 0x00),
                   .setup_retr = (u8)(use_ack ? 0x1A : 0x00),
                   .rf_ch = CHANNEL,
                   .payload_width = len});
    bound = 0;
    printed = 0;
    NRF24_BindBegin(0, 0xFFFFFFFFu);
    if (use_ack) {
        set_address(addr);
        phase = DATA_SEND;
    } else {
        set_address(bind_addr);
        bind_left = BIND_PACKETS;
        phase = BIND_SEND;
    }
    NRF24_StartTimer(50000, yd717_callback);
}

constexpr Nrf24Module module = {
    .start = yd717_start, .num_channels = 9, .default_channels = 5, .opts = yd717_opts, .autobind = 1};
}  // namespace

uintptr_t YD717_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
