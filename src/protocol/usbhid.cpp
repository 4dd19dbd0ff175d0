// USB joystick: the channels as a game controller for flight simulators.
// One 9-byte report every 50000 us:
//   bytes 0-7  axes: channel 1 to 8 / 100, limited to -127..127 (signed),
//              0 for an axis beyond the model's channel count
//   byte 8     buttons: bit i (0-3) set when channel 9 + i is above 0 %,
//              for channels the model has
#include "protocol/module_entry.h"
#include "protocol/protocol.h"
#include "target.h"

namespace {
enum { NUM_AXES = 8, NUM_BUTTONS = 4, REPORT_LEN = NUM_AXES + 1 };
enum { REPORT_PERIOD = 50000, FIRST_REPORT = 1000, AXIS_LIMIT = 127 };
static_assert((int)NUM_AXES + NUM_BUTTONS <= (int)NUM_OUT_CHANNELS);

s8 packet[REPORT_LEN];
u8 num_channels;
// Cleared by the USB layer while the host has not collected the last report.
volatile u8 PrevXferComplete;

void build_report() {
    for (int i = 0; i < NUM_AXES; i++) {
        s32 v = i < num_channels ? Channels[i] / 100 : 0;
        if (v > AXIS_LIMIT) v = AXIS_LIMIT;
        if (v < -AXIS_LIMIT) v = -AXIS_LIMIT;
        packet[i] = (s8)v;
    }
    u8 buttons = 0;
    for (int i = 0; i < NUM_BUTTONS; i++)
        if (NUM_AXES + i < num_channels && Channels[NUM_AXES + i] / 100 > 0) buttons |= (u8)(1 << i);
    packet[NUM_AXES] = (s8)buttons;
}

u16 usbhid_cb() {
    if (PrevXferComplete) {
        build_report();
        HID_Write(packet, REPORT_LEN);
    }
    return REPORT_PERIOD;
}

void usbhid_start(int) {
    CLOCK_StopTimer();
    num_channels = Model.num_channels > NUM_OUT_CHANNELS ? (u8)NUM_OUT_CHANNELS : Model.num_channels;
    PrevXferComplete = 1;
    HID_Enable();
    CLOCK_StartTimer(FIRST_REPORT, usbhid_cb);
}

void usbhid_stop() {
    CLOCK_StopTimer();
    HID_Disable();
}

// No options.
constexpr ProtoModule module = {.start = usbhid_start,
                                .num_channels = NUM_OUT_CHANNELS,
                                .default_channels = 6,
                                .autobind = MODULE_AutobindAlways,
                                .current_id = MODULE_NoId,
                                .stop = usbhid_stop};
}  // namespace

uintptr_t USBHID_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
