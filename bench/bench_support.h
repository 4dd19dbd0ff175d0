// Pieces the radio benchmarks share.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "target.h"
#include "target/common/emu/rx_model.h"

namespace bench {
// The emulator program built beside this benchmark program.
inline std::filesystem::path emulator() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return {};
    self[n] = 0;
    return std::filesystem::path(self).parent_path() / "tarvix-emu";
}

// A decoding benchmark counts only while the receiver kept its link: every
// packet taken, none missed or bad. Turns the receiver off afterwards.
inline void expect_link_kept(benchmark::State &state) {
    EmuRxLink l;
    EMU_RxLink(&l);
    if (l.missed || l.bad || l.received < state.iterations())
        state.SkipWithError("the receiver lost the link");
    EMU_RadioReceiver(0);
}
}  // namespace bench
