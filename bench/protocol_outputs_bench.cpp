// Cost of the outputs without a radio protocol of their own, all of it tick
// work: a PPM frame and a joystick report handed to the host (console line
// and radio trace line), one PPM frame period, and the RF test's chip set-up.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common.h"
#include "protocol/protocol.h"
#include "target.h"

namespace {
void quiet_setup(int traced) {
    CONSOLE_SetQuiet(1);
    if (traced) EMU_TraceRadioOpen("/dev/null");
}
void quiet_teardown() {
    EMU_TraceRadioClose();
    CONSOLE_SetQuiet(0);
}

void BM_PpmEnable(benchmark::State &state) {
    quiet_setup((int)state.range(0));
    volatile u16 pulses[NUM_OUT_CHANNELS + 1] = {};
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) pulses[i] = (u16)(700 + 70 * i);
    for (auto _ : state) PPM_Enable(400, pulses);
    quiet_teardown();
}
BENCHMARK(BM_PpmEnable)->Arg(0)->Arg(1);

void BM_HidWrite(benchmark::State &state) {
    quiet_setup((int)state.range(0));
    s8 report[9] = {127, -127, 100, -1, 0, 50, -50, 3, 0x0F};
    for (auto _ : state) benchmark::DoNotOptimize(HID_Write(report, 9));
    quiet_teardown();
}
BENCHMARK(BM_HidWrite)->Arg(0)->Arg(1);

void start(int protocol, s16 opt0) {
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    memset(&Model, 0, sizeof(Model));
    for (int m = CYRF6936; m <= NRF24L01; m++) Transmitter.module_enable[m].port = 0xAAAAAAAAu;
    Model.protocol = (u8)protocol;
    Model.num_channels = 12;
    Model.proto_opts[0] = opt0;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1500 - 9000;
    PROTOCOL_Init(1);
}
void stop() {
    PROTOCOL_DeInit();
    EMU_ClockSetVirtual(0);
    quiet_teardown();
}

// One 3000 ms frame period of virtual time with 12 channels: the callback
// runs once, the other 2999 ticks find nothing due.
void BM_PpmFramePeriod(benchmark::State &state) {
    quiet_setup(1);
    start(PROTOCOL_PPM, 0);
    EMU_ClockAdvance(1000);
    for (auto _ : state) EMU_ClockAdvance(3000);
    stop();
}
BENCHMARK(BM_PpmFramePeriod);

// Stop (reset of the fitted chips) and set-up of the chosen radio.
void BM_TestRfStart(benchmark::State &state) {
    quiet_setup(0);
    start(PROTOCOL_TESTRF, (s16)state.range(0));
    for (auto _ : state) PROTOCOL_Init(1);
    stop();
}
BENCHMARK(BM_TestRfStart)->DenseRange(CYRF6936, NRF24L01);
}  // namespace
