// Cost of the per-pass input work and of the formatter.
#include <benchmark/benchmark.h>

#include <cstring>

#include "buttons.h"
#include "inputs.h"
#include "target.h"

namespace {

void BM_Snprintf(benchmark::State &state) {
    char buf[64];
    for (auto _ : state) {
        tfp_snprintf(buf, sizeof(buf), "%s%d: %05d %x", "Ch", 7, -1234, 0xBEEFu);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_Snprintf);

void BM_SourceNamesAll(benchmark::State &state) {
    char buf[SOURCE_NAME_SIZE];
    for (auto _ : state) {
        // SRC_LAST is included, so one iteration formats SRC_LAST + 1 names, the same count that
        // turns the result into names per second.
        for (unsigned s = 0; s <= SRC_LAST; s++) {
            INPUT_SourceName(buf, s);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(state.iterations() * (SRC_LAST + 1));
}
BENCHMARK(BM_SourceNamesAll);

void BM_CheckChanges(benchmark::State &state) {
    memset(&gui, 0, sizeof(gui));
    set_stick_positions();
    // This untimed call takes in the new stick positions, so the timed ones compare unchanged
    // inputs.
    INPUT_CheckChanges();
    for (auto _ : state) INPUT_CheckChanges();
}
BENCHMARK(BM_CheckChanges);

// Returning 0 leaves the event unhandled, so it goes on to the next handler.
unsigned decline(u32, unsigned, void *) {
    return 0;
}

void BM_ButtonHandlerHeld(benchmark::State &state) {
    // Ten handlers that all see each event: the worst walk of the chain.
    static buttonAction actions[10];
    // The action records are static and reused on each call, so the chain is emptied before they
    // are registered again.
    BUTTON_Reset();
    for (auto &a : actions)
        BUTTON_RegisterCallback(&a, 0x3F000,
                                BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, decline,
                                nullptr);
    memset(&gui, 0, sizeof(gui));
    EMU_ClockSetVirtual(1);
    u32 i = 0;
    for (auto _ : state) {
        // Passes 0 to 63 are released and 64 to 127 pressed; at 10 ms a pass each state lasts 640
        // ms of virtual time.
        gui.buttons = (i++ & 64) ? 0x8000 : 0;  // press and release now and then
        EMU_ClockSetMs(i * 10);
        BUTTON_Handler();
    }
    BUTTON_Reset();
}
BENCHMARK(BM_ButtonHandlerHeld);

}  // namespace
