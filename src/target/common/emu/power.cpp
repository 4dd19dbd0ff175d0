// Power switch, sleep and shutdown.
#include <cstdlib>

#include "target.h"
#include "target/zadu12/backend.h"
#include "config/model.h"
#include "config/tx.h"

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

void PWR_Shutdown() {
    // No tick may run the mixer while the process tears itself down.
    CLOCK_BlockTick();
    exit(0);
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

void EMU_CloseAndExit(int save) {
    if (save) {
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
    }
    PWR_Shutdown();
}
