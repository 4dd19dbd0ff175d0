// Neutral defaults for operations of other areas that the controls, inputs
// and buttons call; the real definitions replace them at link time.
#include <cstdlib>

#include "target.h"

[[gnu::weak]] void CLOCK_ResetWatchdog() {}
[[gnu::weak]] int PWR_CheckPowerSwitch() {
    return gui.powerdown;
}
[[gnu::weak]] void PWR_Shutdown() {
    exit(0);
}
[[gnu::weak]] void USB_Enable(unsigned, unsigned) {}
