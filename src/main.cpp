// Process entry of the emulator: reads the options, picks the back-end and
// hands over to the firmware's start-up.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "target.h"
#include "target/common/emu/joystick.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/backend.h"

namespace {
[[noreturn]] void usage(const char *why) {
    fprintf(stderr,
            "tarvix-emu: %s\n"
            "usage: tarvix-emu [--headless] [--script FILE|-] [--data DIR] [--trace-radio FILE]\n"
            "                  [--audio-wav FILE] [--mute] [--radio-time real] [--radio-bench [noack]]\n"
            "                  [--joystick [N|list]] [--joystick-calibrate [N]]\n",
            why);
    exit(2);
}

struct Option {
    const char *name;
    const char **value;  // null for a flag
    int *flag;
};

// --joystick and --joystick-calibrate take an optional device number (and
// the first also "list"): the next argument when it is one.
struct JoystickOptions {
    int use, calibrate, list;
    int index;  // -1: the first device found
};

bool device_number(const char *s, int *out) {
    char *end;
    long v = strtol(s, &end, 10);
    if (!*s || *end || v < 0 || v > 255) return false;
    *out = (int)v;
    return true;
}

int joystick_option(int argc, char **argv, int i, JoystickOptions *j) {
    int *flag = !strcmp(argv[i], "--joystick")             ? &j->use
                : !strcmp(argv[i], "--joystick-calibrate") ? &j->calibrate
                                                           : nullptr;
    if (!flag) return 0;
    *flag = 1;
    if (i + 1 < argc && flag == &j->use && !strcmp(argv[i + 1], "list")) {
        j->list = 1;
        return 2;
    }
    if (i + 1 < argc && device_number(argv[i + 1], &j->index)) return 2;
    return 1;
}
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
    JoystickOptions joy = {0, 0, 0, -1};
    for (int i = 1; i < argc; i++) {
        if (int used = joystick_option(argc, argv, i, &joy)) {
            i += used - 1;
            continue;
        }
        const Option *found = nullptr;
        for (const Option &o : options)
            if (!strcmp(argv[i], o.name)) found = &o;
        if (!found) usage("unknown option");
        if (found->flag == &emu_options.radio_bench) {
            // The bench takes two optional words, in either order: noack (no
            // receiver acknowledges) and receiver (the bench receiver).
            emu_options.radio_bench = RADIO_BENCH_ACK;
            for (int words = 0; words < 2 && i + 1 < argc; words++) {
                if (!strcmp(argv[i + 1], "noack"))
                    emu_options.radio_bench = RADIO_BENCH_NOACK;
                else if (!strcmp(argv[i + 1], "receiver"))
                    emu_options.radio_receiver = 1;
                else
                    break;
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
    EMU_RadioReceiver(emu_options.radio_receiver);
    if (joy.list) exit(JOYSTICK_List() >= 0 ? 0 : 1);
    if (joy.calibrate) exit(JOYSTICK_Calibrate(joy.index, 0));
    if (joy.use) JOYSTICK_Start(joy.index);  // without one, the line says so and the keys work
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
