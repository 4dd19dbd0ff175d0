// Neutral stand-ins for the mixer-editing and setup pages, which other parts of
// the firmware provide; a real definition replaces each one at link time.
// Until then such a page shows an empty screen that Exit leaves.
#include "pages/480x272x16/pages.h"

[[gnu::weak]] void PAGE_SetTimerInit(int) {}
[[gnu::weak]] void PAGE_RTCInit(int) {}
[[gnu::weak]] void PAGE_TouchInit(int) {}
[[gnu::weak]] void PAGE_ModelInit(int) {}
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
[[gnu::weak]] void PAGE_LoadSaveInit(int) {}
[[gnu::weak]] void PAGE_CalibInit(int) {}
[[gnu::weak]] void PAGE_ModelProtoInit(int) {}
[[gnu::weak]] void PAGE_ModelConfigInit(int) {}
[[gnu::weak]] void PAGE_TrainConfigInit(int) {}
[[gnu::weak]] void PAGE_RTCEvent() {}
[[gnu::weak]] void PAGE_TouchEvent() {}
[[gnu::weak]] void PAGE_ModelEvent() {}
[[gnu::weak]] void PAGE_DrExpCurvesEvent() {}
[[gnu::weak]] void PAGE_CurvesEvent() {}
[[gnu::weak]] void PAGE_TimerEvent() {}
[[gnu::weak]] void PAGE_TelemconfigEvent() {}
[[gnu::weak]] void PAGE_TelemtestEvent() {}
[[gnu::weak]] void PAGE_MixTemplateEvent() {}
[[gnu::weak]] void PAGE_SetTimerExit() {}

