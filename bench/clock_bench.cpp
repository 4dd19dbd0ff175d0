// Cost of one 1 ms tick: with nothing armed, with only the protocol timer
// waiting, and with both slots armed (the 5 ms mixer run averaged over its
// period), all in virtual time so no signal delivery is measured.
#include <benchmark/benchmark.h>

#include "target.h"

namespace {
u16 far_away() {
    return 60000;
}

void BM_TickNothingArmed(benchmark::State &state) {
    EMU_ClockSetVirtual(1);
    EMU_ClockReset();
    EMU_ClockSetMs(0);
    for (auto _ : state) EMU_ClockAdvance(1);
}
BENCHMARK(BM_TickNothingArmed);

void BM_TickNothingDue(benchmark::State &state) {
    // The common case: slots and the protocol timer armed, none of them due.
    EMU_ClockSetVirtual(1);
    EMU_ClockReset();
    EMU_ClockSetMs(0);
    CLOCK_SetMsecCallback(LOW_PRIORITY, 0xFFFFFFF);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 0xFFFFFFF);
    CLOCK_StartTimer(0xFFFFFFF, far_away);
    for (auto _ : state) EMU_ClockAdvance(1);
    EMU_ClockReset();
}
BENCHMARK(BM_TickNothingDue);

void BM_TickWithMixer(benchmark::State &state) {
    // Both slots at their periods: every fifth tick runs the mixer on the
    // cleared model. Per tick, averaged.
    EMU_ClockSetVirtual(1);
    EMU_ClockReset();
    EMU_ClockSetMs(0);
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    for (auto _ : state) {
        EMU_ClockAdvance(1);
        priority_ready = 0;
    }
    EMU_ClockReset();
}
BENCHMARK(BM_TickWithMixer);
}  // namespace
