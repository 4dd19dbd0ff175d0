// FQ777 ("124 SSV"): plain NRF24L01 packets at 250 kbps carrying frames of
// the module's own XN297-style framing, one every 2000 us over 4 channels;
// 20 bind packets first.
//
// Frame (15 bytes, the NRF24L01 payload; the chip's own CRC stays off and
// it sends to the 3-byte preamble address 71 0F 55):
//   0-4    address: data address id0 id1 00 E7 67 (bind address E7 E7 00 E7 67)
//   5-12   the 8-byte payload below
//   13-14  CRC-16, polynomial 0x1021 (most significant bit first), from
//          0x3C18 over bytes 0 to 12; high byte first
//   then every byte 0 to 14 XORed with the whitening table below (the
//   output of the 7-bit generator x^7 + x^4 + 1 from 0x7F, low bit first).
// Id: the last draw of the generator; id0 = bits 0-7, id1 = bits 8-15.
// Hop channels: channel i = 10 + (id0 + 17 x i) mod 60.
//
// Data payload (8 bytes):
//   0      throttle 0..255
//   1-3    rudder, elevator, aileron 0..255 (128 centre)
//   4      bit i set while channel 5 + i is on (i 0 to 5, channels 5 to 10)
//   5      packet counter (low 8 bits)
//   6      id0
//   7      sum of bytes 0 to 6, modulo 256
// Bind payload (8 bytes):
//   0      0x20   1-2  id0, id1   3-6  hop channels   7  sum of bytes 0 to 6
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "target.h"

namespace {
enum { PAYLOAD = 8, ADDR = 5, FRAME = ADDR + PAYLOAD + 2, HOPS = 4, BIND_PACKETS = 20, BIND_MS = 40 };
enum { PERIOD = 2000 };

constexpr u8 whitening[FRAME] = {0x70, 0x4F, 0x93, 0x40, 0x64, 0x74, 0x6D, 0x30,
                                 0x2B, 0xE7, 0x2D, 0x54, 0x5F, 0x8A, 0x1D};
static_assert(sizeof(whitening) == FRAME);
constexpr u8 preamble[3] = {0x71, 0x0F, 0x55};
constexpr u8 bind_addr[ADDR] = {0xE7, 0xE7, 0x00, 0xE7, 0x67};

u8 payload[PAYLOAD];
u8 frame[FRAME];
u8 data_addr[ADDR];
u8 channels[HOPS];
u8 hop;
u8 counter;

void send_frame(const u8 *addr) {
    memcpy(frame, addr, ADDR);
    memcpy(frame + ADDR, payload, PAYLOAD);
    u16 crc = CHECKSUM_Crc16(0x3C18, frame, ADDR + PAYLOAD);
    frame[ADDR + PAYLOAD] = (u8)(crc >> 8);
    frame[ADDR + PAYLOAD + 1] = (u8)crc;
    for (int i = 0; i < FRAME; i++) frame[i] ^= whitening[i];
    NRF24_SendOn(channels[hop], frame, FRAME);
    hop = (u8)((hop + 1) % HOPS);
}

u16 fq777_callback() {
    if (NRF24_BindActive()) {
        payload[0] = 0x20;
        payload[1] = data_addr[0];
        payload[2] = data_addr[1];
        memcpy(payload + 3, channels, HOPS);
        payload[7] = CHECKSUM_Sum8(payload, 7);
        send_frame(bind_addr);
        NRF24_BindSent();
        return PERIOD;
    }
    payload[0] = (u8)NRF24_Scale(NRF24_THR, 0, 255);
    payload[1] = (u8)NRF24_Scale(NRF24_RUD, 0, 255);
    payload[2] = (u8)NRF24_Scale(NRF24_ELE, 0, 255);
    payload[3] = (u8)NRF24_Scale(NRF24_AIL, 0, 255);
    payload[4] = NRF24_SwitchBits(6);
    payload[5] = counter++;
    payload[6] = data_addr[0];
    payload[7] = CHECKSUM_Sum8(payload, 7);
    send_frame(data_addr);
    if (hop == 0) NRF24_PowerUpdate();
    return PERIOD;
}

void fq777_start(int) {
    u32 id = NRF24_MakeId(nullptr);
    data_addr[0] = (u8)id;
    data_addr[1] = (u8)(id >> 8);
    data_addr[2] = 0x00;
    data_addr[3] = 0xE7;
    data_addr[4] = 0x67;
    for (int i = 0; i < HOPS; i++) channels[i] = (u8)(10 + (data_addr[0] + 17 * i) % 60);
    NRF24_ChipSetup({
        .config = 0x02,  // the frame carries its own CRC
        .addr_width = 3,
        .rf_ch = channels[0],
        .bitrate = NRF24L01_BR_250K,
        .tx_addr = preamble,
    });
    NRF24L01_SetTxRxMode(TX_EN);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x02);  // powered up, chip CRC off
    NRF24_PowerInit();
    hop = 0;
    counter = 0;
    NRF24_BindBegin(BIND_PACKETS, BIND_MS);
    NRF24_StartTimer(PERIOD, fq777_callback);
}

constexpr Nrf24Module module = {.start = fq777_start, .num_channels = 10, .opts = fq777_opts, .autobind = 1};
}  // namespace

uintptr_t FQ777_Cmds(enum ProtoCmds cmd) {
    return NRF24_Cmds(module, cmd);
}
