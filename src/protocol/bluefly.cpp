// BlueFly: plain NRF24L01 packets at 250 kbps, 12 bytes every 600 us in six
// 100-us steps, hopping over 15 channels base + 2 x i; while binding a bind
// packet on channel 81 follows each data packet, for the 8 s of protocol
// time the binding dialog is given (13334 periods).
//
// Id: 5 address bytes, draw 0 (least significant byte first) and the low
// byte of draw 1, printed as "Effective id". Base channel: 2 + (draw 2 mod 50).
// Bind address: 0x0F 0x0F 0x0F 0x0F 0x0F.
//
// Data packet (12 bytes): channels 1 to 6 (aileron, elevator, throttle,
// rudder, channels 5 and 6) as 10-bit values 0..1023:
//   0-5    bits 9-2 of channels 1 to 6
//   6      bits 1-0 of channel 1 in bits 7-6, channel 2 in 5-4, 3 in 3-2, 4 in 1-0
//   7      bits 1-0 of channel 5 in bits 7-6, channel 6 in 5-4; bits 3-0 0
//   8-10   address bytes 0 to 2
//   11     sum of bytes 0 to 10, modulo 256
// Bind packet (12 bytes):
//   0      0xB1       1-5  address      6  base channel
//   7-10   0          11   sum of bytes 0 to 10, modulo 256
// Steps: 0 hop; 1 data packet; 2 nothing; 3 binding: to channel 81 and the
// bind address; 4 binding: bind packet; 5 back to the data address.
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "target.h"

namespace {
enum { PKT_LEN = 12, HOPS = 15, BIND_CHANNEL = 81, BIND_MS = 8000, STEP = 100, STEPS = 6 };
enum { PERIOD = STEP * STEPS };

constexpr u32 BIND_PACKETS = NRF24_BindPacketsFor(BIND_MS, PERIOD);
static_assert(BIND_PACKETS <= 0xFFFF);

constexpr u8 bind_addr[5] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F};

u8 packet[PKT_LEN];
u8 addr[5];
u8 base;
u8 hop;
u8 step;

void build_data() {
    u16 v[6];
    for (int i = 0; i < 6; i++) v[i] = (u16)NRF24_Scale(i, 0, 1023);
    for (int i = 0; i < 6; i++) packet[i] = (u8)(v[i] >> 2);
    packet[6] = (u8)((v[0] & 3) << 6 | (v[1] & 3) << 4 | (v[2] & 3) << 2 | (v[3] & 3));
    packet[7] = (u8)((v[4] & 3) << 6 | (v[5] & 3) << 4);
    memcpy(packet + 8, addr, 3);
    packet[11] = CHECKSUM_Sum8(packet, 11);
}

void build_bind() {
    memset(packet, 0, sizeof(packet));
    packet[0] = 0xB1;
    memcpy(packet + 1, addr, 5);
    packet[6] = base;
    packet[11] = CHECKSUM_Sum8(packet, 11);
}

u16 bluefly_callback() {
    switch (step) {
        case 0:
            NRF24L01_WriteReg(NRF24L01_05_RF_CH, (u8)(base + 2 * hop));
            hop = (u8)((hop + 1) % HOPS);
            if (hop == 0) NRF24_PowerUpdate();
            break;
        case 1:
            build_data();
            NRF24_Send(packet, PKT_LEN);
            break;
        case 3:
            if (NRF24_BindActive()) {
                NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
                NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, bind_addr, 5);
            }
            break;
        case 4:
            if (NRF24_BindActive()) {
                build_bind();
                NRF24_Send(packet, PKT_LEN);
                if (NRF24_BindSent()) NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
            }
            break;
        case 5:
            if (NRF24_BindActive()) NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
            break;
        default:
            break;
    }
    step = (u8)((step + 1) % STEPS);
    return STEP;
}

void bluefly_start(int) {
    u32 d[4];
    NRF24_MakeId(d);
    for (int i = 0; i < 4; i++) addr[i] = (u8)(d[0] >> (8 * i));
    addr[4] = (u8)d[1];
    base = (u8)(2 + d[2] % 50);
    tfp_printf("Effective id: %02X%02X%02X%02X%02X\r\n", addr[0], addr[1], addr[2], addr[3], addr[4]);
    NRF24_StartTx({.rf_ch = base, .bitrate = NRF24L01_BR_250K, .tx_addr = addr});
    hop = 0;
    step = 0;
    // Binding lasts as long as the dialog: one bind packet per period.
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(STEP, bluefly_callback);
}

constexpr Nrf24Module module = {.start = bluefly_start, .num_channels = 6};
}  // namespace

uintptr_t BlueFly_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
