// Headless speed: firmware time per wall time for the main loop with the
// tick, the mixer slot and the 100 ms work, as a headless run executes it.
#include <benchmark/benchmark.h>

#include "main_loop.h"
#include "target.h"
#include "target/zadu12/backend.h"

namespace {
void BM_HeadlessMainLoop(benchmark::State &state) {
    EMU_ClockSetVirtual(1);
    EMU_ClockSetMs(0);
    BACKEND_Use(&headless_backend);
    CONSOLE_SetQuiet(1);
    Init();
    priority_ready = 0;
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    BENCH_RunMainLoop(state, (u32)state.range(0));
    CONSOLE_SetQuiet(0);
}
}  // namespace

BENCHMARK(BM_HeadlessMainLoop)->Arg(10000)->Unit(benchmark::kMillisecond);
