// Neutral stand-ins for the mixer-editing and setup pages, which other parts of
// the firmware provide; a real definition replaces each one at link time.
// Until then such a page shows an empty screen that Exit leaves.
#include "pages/480x272x16/pages.h"

[[gnu::weak]] void PAGE_SetTimerInit(int) {}
[[gnu::weak]] void PAGE_RTCInit(int) {}
[[gnu::weak]] void PAGE_TouchInit(int) {}
[[gnu::weak]] void PAGE_ModelInit(int) {}
[[gnu::weak]] void PAGE_TimerInit(int) {}
[[gnu::weak]] void PAGE_TelemconfigInit(int) {}
[[gnu::weak]] void PAGE_TxConfigureInit(int) {}
[[gnu::weak]] void PAGE_TelemtestInit(int) {}
[[gnu::weak]] void PAGE_LoadSaveInit(int) {}
[[gnu::weak]] void PAGE_CalibInit(int) {}
[[gnu::weak]] void PAGE_ModelProtoInit(int) {}
[[gnu::weak]] void PAGE_ModelConfigInit(int) {}
[[gnu::weak]] void PAGE_TrainConfigInit(int) {}
[[gnu::weak]] void PAGE_RTCEvent() {}
[[gnu::weak]] void PAGE_TouchEvent() {}
[[gnu::weak]] void PAGE_ModelEvent() {}
[[gnu::weak]] void PAGE_TimerEvent() {}
[[gnu::weak]] void PAGE_TelemconfigEvent() {}
[[gnu::weak]] void PAGE_TelemtestEvent() {}
[[gnu::weak]] void PAGE_SetTimerExit() {}

// Pages of the page framework still being built.
[[gnu::weak]] void PAGE_ButtontestInit(int) {}
[[gnu::weak]] void PAGE_ChantestEvent() {}
[[gnu::weak]] void PAGE_ChantestExit() {}
[[gnu::weak]] void PAGE_ChantestInit(int) {}
[[gnu::weak]] void PAGE_DatalogEvent() {}
[[gnu::weak]] void PAGE_DatalogInit(int) {}
[[gnu::weak]] void PAGE_InputtestInit(int) {}
[[gnu::weak]] void PAGE_LanguageInit(int) {}
[[gnu::weak]] void PAGE_MainEvent() {}
[[gnu::weak]] void PAGE_MainExit() {}
[[gnu::weak]] void PAGE_MainInit(int) {}
[[gnu::weak]] void PAGE_MainLayoutEvent() {}
[[gnu::weak]] void PAGE_MainLayoutExit() {}
[[gnu::weak]] void PAGE_MainLayoutInit(int) {}
[[gnu::weak]] void PAGE_RangeExit() {}
[[gnu::weak]] void PAGE_RangeInit(int) {}
[[gnu::weak]] void PAGE_ReorderInit(int) {}
[[gnu::weak]] void PAGE_ShowReorderList(u8 *, u8, u8, u8, reorder_text_cb, reorder_return_cb) {}
[[gnu::weak]] void PAGE_ScannerEvent() {}
[[gnu::weak]] void PAGE_ScannerExit() {}
[[gnu::weak]] void PAGE_ScannerInit(int) {}
[[gnu::weak]] void PAGE_ToggleEditExit() {}
[[gnu::weak]] void PAGE_ToggleEditInit(int) {}
[[gnu::weak]] void PAGE_TrimEditInit(int) {}
[[gnu::weak]] void PAGE_TrimInit(int) {}
[[gnu::weak]] void PAGE_USBEvent() {}
[[gnu::weak]] void PAGE_USBExit() {}
[[gnu::weak]] void PAGE_USBInit(int) {}
