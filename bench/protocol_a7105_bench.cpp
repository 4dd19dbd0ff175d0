// Cost of the A7105 protocols' timer callbacks: each iteration jumps the
// virtual clock to just before the next due callback and runs that one tick,
// so only the callback (packet build, chip writes, receive polling) and one
// tick's bookkeeping are timed. One iteration is one callback; a packet cycle
// is 1 (FlySky, Joysway), 2 (AFHDS-2A: send, listen) or 8 (Hubsan: send and
// seven quiet steps) callbacks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common.h"
#include "protocol/protocol.h"
#include "target.h"

namespace {
struct Module {
    u8 protocol;
    s16 opts[4];
    u32 first;                // delay of the first callback
    std::vector<u32> delays;  // the callback delays of one packet cycle
};

void setup(const Module &m) {
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    EMU_ClockSetMs(1000);
    memset(&Model, 0, sizeof(Model));
    Transmitter.module_enable[A7105].port = 0xAAAAAAAAu;
    Model.protocol = m.protocol;
    Model.num_channels = 12;
    Model.fixed_id = 0x1230;
    Model.tx_power = TXPOWER_150mW;
    memcpy(Model.proto_opts, m.opts, sizeof(m.opts));
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1500 - 9000;
    PROTOCOL_Init(1);
    EMU_ClockSetMs(CLOCK_getms() + m.first - 1);
    EMU_ClockAdvance(1);
}

void step(u32 delay) {
    EMU_ClockSetMs(CLOCK_getms() + delay - 1);
    EMU_ClockAdvance(1);
}

// One packet cycle with the bus recorded: exactly one packet must go out,
// else the cycle table does not match the module.
bool cycle_sends_one_packet(const Module &m) {
    static EmuSpiFrame frames[512];
    EMU_SpiTraceBegin(frames, 512);
    for (u32 d : m.delays) step(d);
    unsigned n = EMU_SpiTraceGet(), packets = 0;
    for (unsigned i = 0; i < n; i++)
        if (frames[i].len > 2 && frames[i].tx[0] == 0xE0 && frames[i].tx[1] == 0x05) packets++;
    EMU_SpiTraceEnd();
    return packets == 1;
}

void run(benchmark::State &state, const Module &m) {
    setup(m);
    step(m.delays.back());  // line up with the start of a cycle
    for (int i = 0; i < 3; i++) {
        if (!cycle_sends_one_packet(m)) {
            state.SkipWithError("callback schedule mismatch");
            return;
        }
    }
    size_t k = 0;
    for (auto _ : state) {
        step(m.delays[k]);
        k = k + 1 == m.delays.size() ? 0 : k + 1;
    }
    state.counters["callbacks_per_packet"] = (double)m.delays.size();
    PROTOCOL_DeInit();
    EMU_ClockSetVirtual(0);
}

void BM_FlyskyCallback(benchmark::State &state) {
    run(state,
        {PROTOCOL_FLYSKY, {(s16)state.range(0), 0, 0, 0}, 2400, {(u32)(state.range(0) == 4 ? 3984 : 1510)}});
}
BENCHMARK(BM_FlyskyCallback)->Arg(0)->Arg(2)->Arg(4);  // plain, V6x6, CX20

void BM_Afhds2aCallback(benchmark::State &state) {
    run(state, {PROTOCOL_AFHDS2A, {0, 50, 0x1234, 0x5678}, 50000, {1700, 2150}});
}
BENCHMARK(BM_Afhds2aCallback);

void BM_HubsanCallback(benchmark::State &state) {
    // H301 flies without binding; telemetry on listens in the quiet steps.
    run(state, {PROTOCOL_HUBSAN,
                {1, 5885, (s16)state.range(0), 0},
                10000,
                {3000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}});
}
BENCHMARK(BM_HubsanCallback)->Arg(0)->Arg(1);  // telemetry on, off

void BM_JoyswayCallback(benchmark::State &state) {
    run(state, {PROTOCOL_JOYSWAY, {0, 0, 0, 0}, 2400, {6000}});
}
BENCHMARK(BM_JoyswayCallback);
}  // namespace
