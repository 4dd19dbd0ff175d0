// Neutral stand-ins for the mixer-editing and setup pages, which other parts of
// the firmware provide; a real definition replaces each one at link time.
// Until then such a page shows an empty screen that Exit leaves.
#include "pages/480x272x16/pages.h"

[[gnu::weak]] void PAGE_SetTimerInit(int) {}
[[gnu::weak]] void PAGE_RTCInit(int) {}
[[gnu::weak]] void PAGE_TouchInit(int) {}
[[gnu::weak]] void PAGE_TimerInit(int) {}
[[gnu::weak]] void PAGE_TelemconfigInit(int) {}
[[gnu::weak]] void PAGE_TxConfigureInit(int) {}
[[gnu::weak]] void PAGE_TelemtestInit(int) {}
[[gnu::weak]] void PAGE_CalibInit(int) {}
[[gnu::weak]] void PAGE_RTCEvent() {}
[[gnu::weak]] void PAGE_TouchEvent() {}
[[gnu::weak]] void PAGE_TimerEvent() {}
[[gnu::weak]] void PAGE_TelemconfigEvent() {}
[[gnu::weak]] void PAGE_TelemtestEvent() {}
[[gnu::weak]] void PAGE_SetTimerExit() {}

