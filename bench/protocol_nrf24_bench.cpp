// CPU time of one packet callback of each NRF24L01 module (the modules of
// this file's list), run directly after the module has started; the chip
// acknowledges every packet so that the waiting modules send.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocol.h"
#include "target.h"

namespace {
u8 acked() {
    return 0x2E;
}

struct Module {
    int protocol;
    s16 opt0;
};

// Ids of the benchmark arguments.
constexpr Module modules[] = {
    {PROTOCOL_V202, 0}, {PROTOCOL_BAYANG, 0},  {PROTOCOL_BAYANG, 1},  {PROTOCOL_CFlie, 1},
    {PROTOCOL_INAV, 0}, {PROTOCOL_ASSAN, 0},   {PROTOCOL_BLUEFLY, 0}, {PROTOCOL_CG023, 0},
    {PROTOCOL_CX10, 0}, {PROTOCOL_ESKY150, 0}, {PROTOCOL_ESKY, 0},    {PROTOCOL_FQ777, 0},
};

void BM_Nrf24Callback(benchmark::State &state) {
    const Module &m = modules[state.range(0)];
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    CONSOLE_SetQuiet(1);
    memset(&Model, 0, sizeof(Model));
    Transmitter.module_enable[NRF24L01].port = 0xBBBBBBBBu;
    Model.protocol = (u8)m.protocol;
    Model.proto_opts[0] = m.opt0;
    Model.fixed_id = 105;  // CFlie: channel 5 at 1 Mbps
    Model.num_channels = 12;
    Model.tx_power = TXPOWER_150mW;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1500 - 9000;
    NRF24_SetAckStatusSource(acked);
    PROTOCOL_Init(1);
    Nrf24Callback cb = NRF24_TimerCallback();
    // Past the set-up steps and binding: data packets from here on (BlueFly
    // binds for 13334 periods of six steps).
    for (int i = 0; i < 90000; i++) cb();
    for (auto _ : state) benchmark::DoNotOptimize(cb());
    state.SetLabel(ProtocolNames[m.protocol]);
    PROTOCOL_DeInit();
    NRF24_SetAckStatusSource(nullptr);
    CONSOLE_SetQuiet(0);
    EMU_ClockSetVirtual(0);
}
BENCHMARK(BM_Nrf24Callback)->DenseRange(0, (int)(sizeof(modules) / sizeof(modules[0])) - 1);
}  // namespace
