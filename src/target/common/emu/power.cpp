// Power switch, sleep and shutdown.
#include <cstdlib>

#include "target.h"
#include "target/zadu12/backend.h"
#include "config/model.h"
#include "config/tx.h"
#include "config/values.h"

void PWR_Init() {}

void PWR_Sleep() {
    emu_touch_settle();
    emu_backend->sleep();
}

int PWR_CheckPowerSwitch() {
    emu_touch_settle();
    emu_backend->poll();
    return gui.powerdown;
}

void PWR_ClearPowerSwitch() {
    gui.powerdown = 0;
}

int (*emu_capture_finish)();

int EMU_ExitStatus() {
    int outputs_failed = EMU_TraceRadioFinish();
    if (emu_capture_finish && emu_capture_finish()) outputs_failed = 1;
    if (CONFIG_SaveFailures()) return EMU_EXIT_SAVE_FAILED;
    return outputs_failed ? EMU_EXIT_OUTPUT_FAILED : EMU_EXIT_DONE;
}

void PWR_Shutdown() {
    // No tick may run the mixer while the process tears itself down.
    CLOCK_BlockTick();
    exit(EMU_ExitStatus());
}

void PWR_JumpToProgrammer() {}

namespace {
unsigned supply_mv = 5000;
}

unsigned PWR_ReadVoltage() {
    return supply_mv;
}

void EMU_SetVoltage(unsigned mv) {
    supply_mv = mv;
}

void EMU_Idle() {
    emu_backend->idle();
}

namespace {
void retry_close(void *data) {
    (void)data;
    EMU_CloseAndExit(1);
}
}  // namespace

void EMU_CloseAndExit(int save) {
    if (save && !MAIN_SaveBeforeEnd(retry_close)) return;
    PWR_Shutdown();
}
