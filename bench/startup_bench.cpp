// The whole program headless on a copy of the shipped data directory: time
// from start to the first drawn screen, one event-loop pass (input work
// only, and with the 100 ms work and screen refresh), one tick with the
// shipped model, and the headless main loop's speed in firmware seconds per
// wall second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../tests/support/scratch_dir.h"
#include "main_loop.h"
#include "target.h"
#include "target/zadu12/backend.h"

namespace fs = std::filesystem;

namespace {
// A private copy of the data directory: start-up may open files for writing
// (the data log), and the checkout must stay untouched. The scratch
// directory object outlives the path kept of it, so it is removed at exit.
const std::string &data_copy() {
    static scratch::Cwd scratch_dir;
    static std::string dir = [] {
        if (!scratch_dir.enter("tarvix-bench")) abort();
        fs::copy(scratch::shipped_data, "data", fs::copy_options::recursive);
        return scratch_dir.dir().string();
    }();
    return dir;
}

void start() {
    static std::string data = data_copy() + "/data";
    if (chdir(data_copy().c_str()) != 0) abort();
    emu_options.data_dir = data.c_str();
    HEADLESS_Setup();
    CONSOLE_SetQuiet(1);
    MAIN_Start();
}

void BM_StartToFirstScreen(benchmark::State &state) {
    for (auto _ : state) start();
}
BENCHMARK(BM_StartToFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EventLoopPass(benchmark::State &state) {
    start();
    const u8 bits = (u8)state.range(0);
    for (auto _ : state) {
        priority_ready = bits;
        EventLoop();
    }
}
// 1: a pass after a mixer run (buttons, touch, input changes); 3: the pass
// of a 100 ms tick (pages, timers, telemetry, battery, logger, refresh).
BENCHMARK(BM_EventLoopPass)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_TickShippedModel(benchmark::State &state) {
    // One 1 ms tick after start-up: the shipped model's mixer every fifth
    // tick and its protocol's timer, averaged per tick.
    start();
    for (auto _ : state) {
        EMU_ClockAdvance(1);
        priority_ready = 0;
    }
}
BENCHMARK(BM_TickShippedModel);

void BM_HeadlessRun(benchmark::State &state) {
    start();
    BENCH_RunMainLoop(state, 10000);
}
BENCHMARK(BM_HeadlessRun)->Unit(benchmark::kMillisecond);
}  // namespace
