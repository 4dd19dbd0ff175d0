// Neutral defaults for operations of other areas that start-up, the event
// loop and the host layer call; the real definitions replace them at link
// time.
#include <cstdlib>

#include "target.h"

// Configuration files
// Graphics
// Services
// GUI and pages
[[gnu::weak]] void PAGE_Init() {}
[[gnu::weak]] void PAGE_Event() {}
[[gnu::weak]] void PAGE_Test() {}
[[gnu::weak]] int PAGE_GetID() {
    return 0;
}
[[gnu::weak]] const char *PAGE_GetName(int) {
    return "";
}
// Mixer and inputs
// Radio
[[gnu::weak]] int CYRF_MaxPower() {
    return TXPOWER_100mW;
}
// Emulated controls
[[gnu::weak]] extern const char *const emu_shortcuts[NUM_TX_INPUTS] = {};
