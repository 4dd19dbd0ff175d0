// Program entry of the browser build. The page has mounted the data
// directory at /data (the shipped files on first use, then what the browser
// kept) before this runs; an automation script, when the page was given one,
// waits at /run.script. The page passes "fixed-clock" when the clock must
// show the virtual time of day of the headless runs instead of local time,
// and "radio-bench-receiver" for the radio bench with its receiver (as
// --radio-bench receiver --radio-time real give the program).
//
// The main loop is the firmware's own, with the browser's housekeeping
// between two event-loop passes: the only place where saving the model can
// never meet a half-made change.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common.h"
#include "target.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/backend.h"
#include "target/zadu12/browser/browser.h"

int main(int argc, char **argv) {
    emu_options.data_dir = "/data";
    if (access("/run.script", R_OK) == 0) {
        emu_options.script = "/run.script";
        if (!SCRIPT_Open(emu_options.script)) exit(2);
    }
    BROWSER_Setup();
    bool fixed_clock = false, receiver = false;
    for (int i = 1; i < argc; i++) {
        fixed_clock = fixed_clock || strcmp(argv[i], "fixed-clock") == 0;
        receiver = receiver || strcmp(argv[i], "radio-bench-receiver") == 0;
    }
    if (!fixed_clock) BROWSER_UseLocalTime();
    if (receiver) {
        emu_options.radio_bench = RADIO_BENCH_ACK;
        emu_options.radio_receiver = 1;
        emu_options.radio_time_real = 1;
        EMU_ClockSetRadioReal(1);
        EMU_RadioBench(RADIO_BENCH_ACK);
        EMU_RadioReceiver(1);
    }
    MAIN_Start();
    for (;;) {
        if (priority_ready) EventLoop();
        BROWSER_BetweenPasses();
        PWR_Sleep();
    }
}
