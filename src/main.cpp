// Process entry of the emulator: reads the options, picks the back-end and
// hands over to the firmware's start-up.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "target.h"
#include "target/zadu12/backend.h"

namespace {
[[noreturn]] void usage(const char *why) {
    fprintf(stderr,
            "tarvix-emu: %s\n"
            "usage: tarvix-emu [--headless] [--script FILE|-] [--data DIR] [--trace-radio FILE]\n"
            "                  [--audio-wav FILE] [--mute] [--radio-time real] [--radio-bench [noack]]\n",
            why);
    exit(2);
}

struct Option {
    const char *name;
    const char **value;  // null for a flag
    int *flag;
};
}  // namespace

int main(int argc, char **argv) {
    const char *radio_time = nullptr;
    const Option options[] = {
        {"--headless", nullptr, &emu_options.headless},
        {"--mute", nullptr, &emu_options.mute},
        {"--script", &emu_options.script, nullptr},
        {"--data", &emu_options.data_dir, nullptr},
        {"--trace-radio", &emu_options.trace_radio, nullptr},
        {"--audio-wav", &emu_options.audio_wav, nullptr},
        {"--radio-time", &radio_time, nullptr},
        {"--radio-bench", nullptr, &emu_options.radio_bench},
    };
    for (int i = 1; i < argc; i++) {
        const Option *found = nullptr;
        for (const Option &o : options)
            if (!strcmp(argv[i], o.name)) found = &o;
        if (!found) usage("unknown option");
        if (found->flag == &emu_options.radio_bench) {
            // The bench has one optional word: noack (no receiver acknowledges).
            emu_options.radio_bench = RADIO_BENCH_ACK;
            if (i + 1 < argc && !strcmp(argv[i + 1], "noack")) {
                emu_options.radio_bench = RADIO_BENCH_NOACK;
                i++;
            }
        } else if (found->flag) {
            *found->flag = 1;
        } else {
            if (i + 1 >= argc) usage("option needs a value");
            *found->value = argv[++i];
        }
    }
    if (radio_time) {
        if (strcmp(radio_time, "real")) usage("--radio-time takes real");
        emu_options.radio_time_real = 1;
    }
    EMU_ClockSetRadioReal(emu_options.radio_time_real);
    if (emu_options.radio_bench) EMU_RadioBench(emu_options.radio_bench);
    if (emu_options.script && !SCRIPT_Open(emu_options.script)) exit(2);
    if (emu_options.trace_radio) EMU_TraceRadioOpen(emu_options.trace_radio);
    if (emu_options.headless)
        HEADLESS_Setup();
    else {
        WINDOW_SetMuted(emu_options.mute);
        BACKEND_Use(&window_backend);
    }
    MAIN_Run();
}
