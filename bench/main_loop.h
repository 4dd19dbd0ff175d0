// The headless main loop as a benchmark body: each iteration runs the loop
// for `firmware_ms` of firmware time (events when a slot is due, the sleep
// that advances virtual time otherwise), and the result is given as
// firmware seconds per wall second.
#pragma once

#include <benchmark/benchmark.h>

#include "target.h"

inline void BENCH_RunMainLoop(benchmark::State &state, u32 firmware_ms) {
    for (auto _ : state) {
        u32 end = CLOCK_getms() + firmware_ms;
        while ((s32)(CLOCK_getms() - end) < 0) {
            if (priority_ready) EventLoop();
            PWR_Sleep();
        }
    }
    state.counters["firmware_s_per_wall_s"] =
        benchmark::Counter(firmware_ms / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
