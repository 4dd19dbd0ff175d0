// Cost of the CYRF6936 protocol modules in the 1 ms tick: one packet frame of
// virtual time per module (all its callbacks plus the idle ticks between
// them), the same ticks with an empty callback armed at the same rate, and a
// start.
// The cost of one callback is (frame - idle) / callbacks.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common.h"
#include "protocol/protocol.h"
#include "target.h"

namespace {
struct Setup {
    const char *name;
    int protocol;
    u8 channels;
    s16 telemetry;
    u32 frame_ms;   // virtual time of one frame
    int callbacks;  // protocol callbacks in that time
};

constexpr Setup setups[] = {
    {"DSMX 7ch", PROTOCOL_DSMX, 7, 0, 22000, 4}, {"DSMX 12ch telemetry", PROTOCOL_DSMX, 12, 1, 22000, 10},
    {"DSM2 7ch", PROTOCOL_DSM2, 7, 0, 22000, 4}, {"WK2801", PROTOCOL_WK2801, 8, 0, 2800, 2},
    {"WK2601", PROTOCOL_WK2601, 7, 0, 2800, 2},  {"WK2401", PROTOCOL_WK2401, 4, 0, 2800, 2},
    {"J6Pro", PROTOCOL_J6PRO, 8, 0, 24550, 4},
};

void setup(const Setup &s) {
    CONSOLE_SetQuiet(1);
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    memset(&Model, 0, sizeof(Model));
    Transmitter.module_enable[CYRF6936].port = 0xBBBBBBBBu;
    Model.protocol = (u8)s.protocol;
    Model.num_channels = s.channels;
    Model.fixed_id = 123456;
    Model.tx_power = TXPOWER_150mW;
    Model.proto_opts[0] = s.telemetry;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1500 - 9000;
    PROTOCOL_Init(1);
    // Past binding and channel selection: the steady packet cycle.
    EMU_ClockAdvance(100000);
}

void teardown() {
    PROTOCOL_DeInit();
    EMU_ClockSetVirtual(0);
}

void BM_CyrfFrame(benchmark::State &state) {
    const Setup &s = setups[state.range(0)];
    state.SetLabel(s.name);
    setup(s);
    for (auto _ : state) EMU_ClockAdvance(s.frame_ms);
    state.counters["callbacks"] = s.callbacks;
    teardown();
}
// The warm-up keeps the first case from paying for a cold start.
BENCHMARK(BM_CyrfFrame)->DenseRange(0, (int)(sizeof(setups) / sizeof(setups[0])) - 1)->MinWarmUpTime(0.2);

u16 idle_delay;
u16 idle_cb() {
    return idle_delay;
}

// The ticks of a frame with an empty protocol callback armed at the same
// rate: the baseline to subtract.
void BM_IdleFrame(benchmark::State &state) {
    const Setup &s = setups[state.range(0)];
    state.SetLabel(s.name);
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    idle_delay = (u16)(s.frame_ms / (u32)s.callbacks);
    CLOCK_StartTimer(idle_delay, idle_cb);
    for (auto _ : state) EMU_ClockAdvance(s.frame_ms);
    CLOCK_StopTimer();
    EMU_ClockSetVirtual(0);
}
BENCHMARK(BM_IdleFrame)->DenseRange(0, (int)(sizeof(setups) / sizeof(setups[0])) - 1);

// A start: chip set-up, id and channel derivation (the quiet-channel scan
// for DSM2, WK2x01 and J6Pro's first frame).
void BM_CyrfStart(benchmark::State &state) {
    const Setup &s = setups[state.range(0)];
    state.SetLabel(s.name);
    setup(s);
    for (auto _ : state) PROTOCOL_Init(1);
    teardown();
}
BENCHMARK(BM_CyrfStart)->DenseRange(0, (int)(sizeof(setups) / sizeof(setups[0])) - 1);
}  // namespace
