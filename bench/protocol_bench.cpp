// Cost of the radio work done in the 1 ms tick: one DEVO packet period
// (build, scramble, chip writes, transmit poll, receive window) and the XN297
// frame encoder.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common.h"
#include "protocol/protocol.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"
#include "target.h"

namespace {
void devo_setup(int telemetry) {
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    memset(&Model, 0, sizeof(Model));
    Transmitter.module_enable[CYRF6936].port = 0xBBBBBBBBu;
    Model.protocol = PROTOCOL_DEVO;
    Model.num_channels = 12;
    Model.fixed_id = 123456;
    Model.proto_opts[0] = (s16)(telemetry ? 0 : 1);
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1500 - 9000;
    PROTOCOL_Init(1);
}

// One 2400 ms packet period of virtual time: the protocol callback runs two
// or three times, the other 2397 ticks find nothing due.
void BM_DevoPacketPeriod(benchmark::State &state) {
    devo_setup((int)state.range(0));
    for (auto _ : state) EMU_ClockAdvance(2400);
    PROTOCOL_DeInit();
    EMU_ClockSetVirtual(0);
}
BENCHMARK(BM_DevoPacketPeriod)->Arg(0)->Arg(1);

// Protocol start, dominated by the 80-channel quiet-channel search.
void BM_DevoStart(benchmark::State &state) {
    devo_setup(0);
    for (auto _ : state) PROTOCOL_Init(1);
    PROTOCOL_DeInit();
    EMU_ClockSetVirtual(0);
}
BENCHMARK(BM_DevoStart);

void BM_Xn297WritePayload(benchmark::State &state) {
    NRF24L01_Initialize();
    XN297_Reset();
    const u8 addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    XN297_SetTXAddr(addr, 5);
    XN297_Configure(0x0E);
    u8 msg[16];
    for (int i = 0; i < 16; i++) msg[i] = (u8)(i * 17);
    for (auto _ : state) benchmark::DoNotOptimize(XN297_WritePayload(msg, 16));
}
BENCHMARK(BM_Xn297WritePayload);
}  // namespace
