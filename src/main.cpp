// Process entry of the emulator: reads the options, picks the back-end and
// hands over to the firmware's start-up.
#include <cstdio>
#include <cstdlib>

#include "pages/480x272x16/pages.h"
#include "target.h"
#include "target/common/emu/joystick.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/backend.h"
#include "target/zadu12/options.h"
#include "tarvix_revision.h"  // generated at build time: TARVIX_REVISION

namespace {
[[noreturn]] void bad_use(const char *msg) {
    CONSOLE_Error("tarvix-emu: %s\n", msg);
    exit(EMU_EXIT_BAD_USE);
}
}  // namespace

int main(int argc, char **argv) {
    CliRequest req;
    char msg[512];
    if (!OPTIONS_Parse(argc, argv, &emu_options, &req, msg, sizeof(msg))) bad_use(msg);
    if (req.help) {
        OPTIONS_Help(stdout);
        return EMU_EXIT_DONE;
    }
    if (req.version) {
        printf("%s (tarvix-emu), git revision %s\n", TARVIX_VERSION, TARVIX_REVISION);
        return EMU_EXIT_DONE;
    }
    EMU_ClockSetRadioReal(emu_options.radio_time_real);
    if (emu_options.radio_bench) EMU_RadioBench(emu_options.radio_bench);
    EMU_RadioReceiver(emu_options.radio_receiver);
    if (req.joy_list) exit(JOYSTICK_List() >= 0 ? 0 : 1);
    if (req.joy_calibrate) exit(JOYSTICK_Calibrate(req.joy_index, 0));
    if (emu_options.script && !SCRIPT_Open(emu_options.script)) exit(EMU_EXIT_BAD_USE);
    if (!OPTIONS_CheckPaths(&emu_options, msg, sizeof(msg))) bad_use(msg);
    if (req.joy_use) JOYSTICK_Start(req.joy_index);  // without one, the line says so and the keys work
    if (emu_options.trace_radio) EMU_TraceRadioOpen(emu_options.trace_radio);
    if (emu_options.headless)
        HEADLESS_Setup();
    else {
        WINDOW_SetMuted(emu_options.mute);
        WINDOW_SetScale(emu_options.scale ? emu_options.scale : 1);
        BACKEND_Use(&window_backend);
    }
    MAIN_Run();
}
