// One data packet through the bench receivers of the CC2500 and NRF24L01
// families (hop check, layout checks, servo values, the telemetry answer
// where the protocol has one), after bind packets written here from the
// layouts. Aim: under 2 us a packet.
//
// BM_DecodeFrskyX: a 30-byte frame, CRC-16 checked, eight 12-bit channels,
//   and the 15-byte S.Port answer with a requested value.
// BM_DecodeBayang: a 15-byte message inside an XN297 frame (address
//   check, de-whitening, bit reversal, CRC-16) and the telemetry answer.
#include <benchmark/benchmark.h>

#include "protocol/spi/nrf24l01.h"
#include "bench_support.h"
#include "target.h"
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_model.h"
#include "telemetry.h"

namespace {
u16 x_crc(const u8 *p, int n) {
    u16 crc = 0;
    for (int i = 0; i < n; i++) {
        u16 t = (u8)((crc >> 8) ^ p[i]);
        for (int b = 0; b < 8; b++) t = (u16)(t & 1 ? (t >> 1) ^ 0x8408 : t >> 1);
        crc = (u16)((crc << 8) ^ t);
    }
    return crc;
}

void x_close(u8 *f) {
    u16 crc = x_crc(f + 3, 25);
    f[28] = (u8)(crc >> 8);
    f[29] = (u8)crc;
}

u8 x_hop(int i) {
    return (u8)(2 + 5 * i);
}

void BM_DecodeFrskyX(benchmark::State &state) {
    Model.protocol = PROTOCOL_FRSKYX;
    Model.num_channels = 8;
    const RxFamily *family = RX_FamilyFor(PROTOCOL_FRSKYX);
    EMU_RadioReceiver(1);
    family->start(PROTOCOL_FRSKYX);
    u8 f[30] = {};
    AirFrame a = {CC2500, 0, 30, 3, f, {0xD3, 0x91, 0}, 0, 0};
    for (int k = 0; k < 10; k++) {
        const u8 b[13] = {0x1D,
                          0x03,
                          0x01,
                          0x34,
                          0x12,
                          (u8)(5 * k),
                          x_hop(5 * k),
                          x_hop(5 * k + 1),
                          x_hop(5 * k + 2),
                          x_hop(5 * k + 3),
                          x_hop(5 * k + 4),
                          0x02,
                          0x10};
        for (int i = 0; i < 30; i++) f[i] = i < 13 ? b[i] : 0;
        x_close(f);
        family->heard(&a);
    }
    EMU_RxSetTelemetry(TELEM_FRSKY_VOLTA, 1110);
    // The data frames of the 47 hops (step 1: the index in byte 4), written
    // before the clock runs.
    static u8 frames[47][30];
    const u8 d[9] = {0x1D, 0x34, 0x12, 0x02, 0, 0, 0x10, 0, 0};
    for (int h = 0; h < 47; h++) {
        for (int i = 0; i < 30; i++) frames[h][i] = i < 9 ? d[i] : (u8)(0x40 + i);
        frames[h][4] = (u8)(1 << 6 | h);
        x_close(frames[h]);
    }
    int index = 0;
    AirPacket answer;
    for (auto _ : state) {
        a.data = frames[index];
        a.channel = x_hop(index);
        family->heard(&a);
        AIR_Take(CC2500, &answer);
        index = index == 46 ? 0 : index + 1;
    }
    bench::expect_link_kept(state);
}

// An XN297 frame: address last byte first, whitened; the message bit-reversed
// and whitened; CRC-16 0x1021 from 0xB5D2, XORed with the 5 + 15 constant.
constexpr u8 scramble[20] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE,
                             0x8C, 0x88, 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5};
void xn297(const u8 *addr, u8 *msg, u8 *out) {
    msg[14] = 0;
    for (int i = 0; i < 14; i++) msg[14] = (u8)(msg[14] + msg[i]);
    for (int i = 0; i < 5; i++) out[i] = addr[4 - i] ^ scramble[i];
    for (int i = 0; i < 15; i++) {
        u8 b = msg[i], r = 0;
        for (int k = 0; k < 8; k++) r |= (u8)(((b >> k) & 1) << (7 - k));
        out[5 + i] = r ^ scramble[5 + i];
    }
    u16 crc = 0xB5D2;
    for (int i = 0; i < 20; i++) {
        crc ^= (u16)(out[i] << 8);
        for (int k = 0; k < 8; k++) crc = (u16)(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    crc ^= 0x9BA7;
    out[20] = (u8)(crc >> 8);
    out[21] = (u8)crc;
}

void BM_DecodeBayang(benchmark::State &state) {
    Model.protocol = PROTOCOL_BAYANG;
    Model.num_channels = 11;
    const RxFamily *family = RX_FamilyFor(PROTOCOL_BAYANG);
    EMU_RadioReceiver(1);
    family->start(PROTOCOL_BAYANG);
    const u8 bind_addr[5] = {0x42, 0x59, 0x41, 0x4E, 0x47}, data_addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    u8 msg[15] = {0xA4, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 33, 65, 97, 1};
    u8 frame[22];
    xn297(bind_addr, msg, frame);
    AirFrame a = {NRF24L01, 7, 22, 5, frame, {0x55, 0x0F, 0x71, 0x0C, 0x00}, 0, 0};
    family->heard(&a);
    EMU_RxSetTelemetry(TELEM_DSM_FLOG_VOLT1, 1234);
    const u8 hops[4] = {0, 33, 65, 97};
    const u8 data[14] = {0xA5, 0x01, 0x01, 0x03, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x01, 0xFF, 0, 0x11, 0x22};
    for (int i = 0; i < 14; i++) msg[i] = data[i];
    xn297(data_addr, msg, frame);
    unsigned n = 0;
    AirPacket answer;
    for (auto _ : state) {
        a.channel = hops[n % 4];
        family->heard(&a);
        AIR_Take(NRF24L01, &answer);
        n++;
    }
    bench::expect_link_kept(state);
}
}  // namespace

BENCHMARK(BM_DecodeFrskyX);
BENCHMARK(BM_DecodeBayang);
