// CPU time of one packet callback of each of the FY326, H377, H8-3D, HiSky,
// HM830, HonTai, KN, MJXq, MT99XX, Q303, SLT, SymaX and YD717 modules (one
// argument per module and format), after start-up and binding; the chip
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
    s16 opt0, opt1;
};

constexpr Module modules[] = {
    {PROTOCOL_SLT, 0, 0},    {PROTOCOL_HiSky, 0, 0}, {PROTOCOL_HiSky, 1, 0},  {PROTOCOL_YD717, 0, 0},
    {PROTOCOL_YD717, 1, 1},  {PROTOCOL_SymaX, 0, 0}, {PROTOCOL_SymaX, 1, 0},  {PROTOCOL_H377, 0, 0},
    {PROTOCOL_HM830, 0, 0},  {PROTOCOL_KN, 0, 0},    {PROTOCOL_HONTAI, 0, 0}, {PROTOCOL_HONTAI, 1, 0},
    {PROTOCOL_FY326, 0, 0},  {PROTOCOL_H8_3D, 0, 0}, {PROTOCOL_MJXQ, 0, 0},   {PROTOCOL_MJXQ, 3, 0},
    {PROTOCOL_MT99XX, 0, 0}, {PROTOCOL_Q303, 0, 0},  {PROTOCOL_Q303, 2, 0},
};

void BM_Nrf24MoreCallback(benchmark::State &state) {
    const Module &m = modules[state.range(0)];
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    CONSOLE_SetQuiet(1);
    memset(&Model, 0, sizeof(Model));
    Transmitter.module_enable[NRF24L01].port = 0xBBBBBBBBu;
    Model.protocol = (u8)m.protocol;
    Model.proto_opts[0] = m.opt0;
    Model.proto_opts[1] = m.opt1;
    Model.fixed_id = 0x1234;
    Model.num_channels = 12;
    Model.tx_power = TXPOWER_150mW;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1500 - 9000;
    NRF24_SetAckStatusSource(acked);
    PROTOCOL_Init(1);
    Nrf24Callback cb = NRF24_TimerCallback();
    // Past binding (HiSky and H377 bind for 8889 frames of nine steps).
    for (int i = 0; i < 90000; i++) cb();
    for (auto _ : state) benchmark::DoNotOptimize(cb());
    char label[40];
    snprintf(label, sizeof(label), "%s/%d", ProtocolNames[m.protocol], m.opt0);
    state.SetLabel(label);
    PROTOCOL_DeInit();
    NRF24_SetAckStatusSource(nullptr);
    CONSOLE_SetQuiet(0);
    EMU_ClockSetVirtual(0);
}
BENCHMARK(BM_Nrf24MoreCallback)->DenseRange(0, (int)(sizeof(modules) / sizeof(modules[0])) - 1);
}  // namespace
