// Neutral stand-ins for operations of other areas that the mixer calls; the
// real definitions replace them at link time once they land.
#include "common.h"
#include "pending/mixer_buttons.h"
#include "target.h"

[[gnu::weak]] void TIMER_Reset(int) {}

[[gnu::weak]] unsigned BUTTON_RegisterCallback(struct buttonAction *action, u32 button, unsigned flags,
                                               unsigned (*callback)(u32, unsigned, void *), void *data) {
    action->button = button;
    action->flags = (u8)flags;
    action->callback = callback;
    action->data = data;
    return 1;
}
[[gnu::weak]] void BUTTON_UnregisterCallback(struct buttonAction *) {}
[[gnu::weak]] void BUTTON_InterruptLongPress() {}

[[gnu::weak]] void SOUND_SetFrequency(unsigned, unsigned) {}
[[gnu::weak]] void SOUND_StartWithoutVibrating(unsigned, u16 (*)()) {}
[[gnu::weak]] volatile u16 ppmChannels[NUM_PPM_INPUTS];
[[gnu::weak]] volatile u8 ppmSync;

// Channel orders: the stick function on output channels 1 to 5 per protocol.
[[gnu::weak]] extern const u8 EATRG[5] = {2, 1, 3, 4, 21};
[[gnu::weak]] extern const u8 TAERG[5] = {3, 1, 2, 4, 21};
[[gnu::weak]] extern const u8 AETRG[5] = {1, 2, 3, 4, 21};
[[gnu::weak]] extern const u8 *const ProtocolChannelMap[PROTOCOL_COUNT] = {
    nullptr, EATRG,   EATRG,   EATRG, EATRG, TAERG, TAERG,  // None .. DSMX
    AETRG,   AETRG,   AETRG,   AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG,
    AETRG,   AETRG,  // J6Pro .. SLT
    AETRG,   AETRG,   AETRG,   AETRG, AETRG, TAERG, TAERG, TAERG, AETRG, AETRG,
    AETRG,   AETRG,                                                              // HiSky .. CG023
    AETRG,   AETRG,   AETRG,   AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG,  // HonTai .. Q303
    nullptr, nullptr, nullptr,                                                   // PPM, USBHID, TESTRF
};
