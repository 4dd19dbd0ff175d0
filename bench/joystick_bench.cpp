// Cost of reading a game controller at a host event check, and of the road
// from an axis change to the output channels: the poll that applies it and
// the mixer run that follows. A virtual SDL device stands in for the real one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>

#include "inputs.h"
#include "mixer.h"
#include "target.h"
#include "target/common/emu/joystick.h"

namespace {

// Never the user's mapping file.
void quiet_setup() {
    setenv("XDG_CONFIG_HOME", "/nonexistent-tarvix-bench", 1);
    CONSOLE_SetQuiet(1);
}

// One mixer: the aileron stick straight to channel 1.
void one_mixer_model() {
    Model = {};
    Transmitter = {};
    Transmitter.mode = MODE_2;
    for (auto &t : Model.templates) t = MIXERTEMPLATE_COMPLEX;
    Mixer &m = Model.mixers[0];
    m = Mixer{};
    m.src = INP_AILERON;
    m.dest = 0;
    m.scalar = 100;
    MIXER_SET_MUX(&m, MUX_REPLACE);
    for (Limit &l : Model.limits) MIXER_SetDefaultLimit(&l);
    MIXER_SetMixers(nullptr, 0);
    MIXER_Init();
}

bool start_device(benchmark::State &state, int controller) {
    quiet_setup();
    if (!JOYSTICK_Start(-1) || !JOYSTICK_AttachVirtual(6, 11, 1, controller)) {
        state.SkipWithError("no virtual joystick");
        return false;
    }
    JOYSTICK_Poll();
    return true;
}

// A host event check with a device attached and nothing moving: what the
// window pays on every wake-up at rest.
void BM_PollAtRest(benchmark::State &state) {
    if (!start_device(state, 1)) return;
    for (auto _ : state) JOYSTICK_Poll();
    JOYSTICK_Stop();
}
BENCHMARK(BM_PollAtRest);

// An axis moves: the poll that reads it and the mixer run that takes it to
// Channels. Each iteration checks the channel followed.
void BM_AxisToChannels(benchmark::State &state) {
    one_mixer_model();
    if (!start_device(state, 0)) return;
    int raw = 16384;
    for (auto _ : state) {
        raw = -raw;
        JOYSTICK_SetVirtual('a', 0, raw);
        JOYSTICK_Poll();
        MIXER_CalcChannels();
        if ((Channels[0] > 0) != (raw > 0)) {
            state.SkipWithError("channel 1 did not follow the axis");
            break;
        }
    }
    JOYSTICK_Stop();
    EMU_ClearFineInputs();
}
BENCHMARK(BM_AxisToChannels);

}  // namespace
