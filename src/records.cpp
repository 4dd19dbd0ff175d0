// The global records every module shares.
#include "common.h"

struct Model Model;
struct Transmitter Transmitter;
struct display_settings Display;
volatile s32 Channels[NUM_OUT_CHANNELS];
volatile u8 priority_ready;
