// Neutral stand-ins for the mixer-editing and setup pages, which other parts of
// the firmware provide; a real definition replaces each one at link time.
// Until then such a page shows an empty screen that Exit leaves.
#include "pages/480x272x16/pages.h"

[[gnu::weak]] void PAGE_SetTimerInit(int) {}
[[gnu::weak]] void PAGE_RTCInit(int) {}
[[gnu::weak]] void PAGE_TouchInit(int) {}
[[gnu::weak]] void PAGE_MixerInit(int) {}
[[gnu::weak]] void PAGE_ReverseInit(int) {}
[[gnu::weak]] void PAGE_DrExpInit(int) {}
[[gnu::weak]] void PAGE_SubtrimInit(int) {}
[[gnu::weak]] void PAGE_TravelAdjInit(int) {}
[[gnu::weak]] void PAGE_ThroCurvesInit(int) {}
[[gnu::weak]] void PAGE_PitCurvesInit(int) {}
[[gnu::weak]] void PAGE_ThroHoldInit(int) {}
[[gnu::weak]] void PAGE_GyroSenseInit(int) {}
[[gnu::weak]] void PAGE_SwashInit(int) {}
[[gnu::weak]] void PAGE_FailSafeInit(int) {}
[[gnu::weak]] void PAGE_SwitchAssignInit(int) {}
[[gnu::weak]] void PAGE_TimerInit(int) {}
[[gnu::weak]] void PAGE_TelemconfigInit(int) {}
[[gnu::weak]] void PAGE_TxConfigureInit(int) {}
[[gnu::weak]] void PAGE_TelemtestInit(int) {}
[[gnu::weak]] void PAGE_EditLimitsInit(int) {}
[[gnu::weak]] void PAGE_MixTemplateInit(int) {}
[[gnu::weak]] void PAGE_EditCurvesInit(int) {}
[[gnu::weak]] void PAGE_CalibInit(int) {}
[[gnu::weak]] void PAGE_RTCEvent() {}
[[gnu::weak]] void PAGE_TouchEvent() {}
[[gnu::weak]] void PAGE_DrExpCurvesEvent() {}
[[gnu::weak]] void PAGE_CurvesEvent() {}
[[gnu::weak]] void PAGE_TimerEvent() {}
[[gnu::weak]] void PAGE_TelemconfigEvent() {}
[[gnu::weak]] void PAGE_TelemtestEvent() {}
[[gnu::weak]] void PAGE_MixTemplateEvent() {}
[[gnu::weak]] void PAGE_SetTimerExit() {}

// Pages of the page framework still being built.
[[gnu::weak]] void PAGE_ShowInvalidStandardMixerDialog(guiObject_t *) {}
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
