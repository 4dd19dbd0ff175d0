// PPM output: the channels as a pulse train for an external radio module or
// a simulator cable. Every frame the PPM driver gets the low time between
// pulses ("Notch PW") and one pulse width per channel, in microseconds, the
// list ended by a 0 entry:
//   pulse = "Center PW" + channel x "Delta PW" / 10000   (toward zero)
// so with the defaults (1100, 400) -100 % gives 700 and +100 % gives 1500.
#include "protocol/module_entry.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "target.h"

namespace {
enum PpmOpt { CENTER_PW = 0, DELTA_PW, NOTCH_PW, FRAME_SIZE, PPM_OPT_COUNT };
static_assert((int)PPM_OPT_COUNT <= (int)NUM_PROTO_OPTS);

struct OptRange {
    s16 min, max, def;
};
// Ranges as the option table shows them; the defaults replace an unset model.
constexpr OptRange ranges[PPM_OPT_COUNT] = {
    {1000, 1800, 1100},
    {100, 700, 400},
    {100, 500, 400},
    {10000, 30000, 22500},
};
enum { FRAME_PERIOD = 3000, FIRST_FRAME = 1000, UNSET_CHANNELS = 10 };

volatile u16 pulses[NUM_OUT_CHANNELS + 1];
u8 num_channels;

bool port_is_input() {
    return (Model.num_ppmin >> 6) != PPM_IN_OFF;
}

// A model that never had PPM options has "Center PW" 0.
void fill_defaults_if_unset() {
    if (Model.proto_opts[CENTER_PW] != 0) return;
    for (int i = 0; i < PPM_OPT_COUNT; i++) Model.proto_opts[i] = ranges[i].def;
}

s32 clamped(int opt) {
    s32 v = Model.proto_opts[opt];
    if (v < ranges[opt].min) return ranges[opt].min;
    if (v > ranges[opt].max) return ranges[opt].max;
    return v;
}

// Values a model file put outside their ranges are pulled to the nearest end,
// as the option page would show them.
void repair_options() {
    fill_defaults_if_unset();
    for (int i = 0; i < PPM_OPT_COUNT; i++) Model.proto_opts[i] = (s16)clamped(i);
}

// Whole pulses, each with its notch, that fit in one frame after the final
// notch. The options are taken within their ranges, so the slot is at least
// 1200 us; a count outside 1 to 12 still falls back to all 12 channels.
u8 channel_count() {
    if (Model.proto_opts[CENTER_PW] == 0) return UNSET_CHANNELS;
    s32 slot = clamped(CENTER_PW) + clamped(DELTA_PW) + clamped(NOTCH_PW);
    s32 n = slot > 0 ? (clamped(FRAME_SIZE) - clamped(NOTCH_PW)) / slot : 0;
    return (n < 1 || n > NUM_OUT_CHANNELS) ? (u8)NUM_OUT_CHANNELS : (u8)n;
}

u16 ppmout_cb() {
    // Options may change between frames (the option page); each frame uses
    // what is set now, within the ranges.
    s32 center = clamped(CENTER_PW), delta = clamped(DELTA_PW);
    for (int i = 0; i < num_channels; i++) {
        s32 width = center + Channels[i] * delta / CHAN_MAX_VALUE;
        // A channel far beyond -100 % must neither wrap nor end the list early.
        pulses[i] = (u16)(width < 1 ? 1 : width);
    }
    pulses[num_channels] = 0;
    PPM_Enable((unsigned)clamped(NOTCH_PW), pulses);
    return FRAME_PERIOD;
}

void ppmout_start(int) {
    CLOCK_StopTimer();
    // The port carries a trainer or input signal: it cannot send too.
    if (port_is_input()) return;
    PWM_Initialize();
    num_channels = Model.num_channels > NUM_OUT_CHANNELS ? (u8)NUM_OUT_CHANNELS : Model.num_channels;
    repair_options();
    CLOCK_StartTimer(FIRST_FRAME, ppmout_cb);
}

void ppmout_stop() {
    CLOCK_StopTimer();
    PWM_Stop();
}

// The option page shows the defaults on a model that never had PPM options.
constexpr ProtoModule module = {.start = ppmout_start,
                                .default_channels = 6,
                                .opts = ppm_opts,
                                .repair = fill_defaults_if_unset,
                                .autobind = MODULE_AutobindAlways,
                                .current_id = MODULE_NoId,
                                .channels = channel_count,
                                .stop = ppmout_stop};
}  // namespace

uintptr_t PPMOUT_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
