// Neutral defaults for the operations the flight services call whose owners
// have not landed yet; a real definition replaces each at link time.
#include <cctype>
#include <cstring>
#include <unistd.h>

#include "common.h"
#include "target.h"

namespace {
s32 pending_raw[NUM_SOURCES + 1];

}  // namespace




[[gnu::weak]] s32 *MIXER_GetInputs() {
    return pending_raw;
}
[[gnu::weak]] s32 MIXER_GetChannel(unsigned channel, enum LimitMask) {
    return channel < NUM_CHANNELS ? pending_raw[NUM_TX_INPUTS + 1 + channel] : 0;
}
[[gnu::weak]] s32 MIXER_GetSourceVal(int idx, u32 opts) {
    if (idx > NUM_TX_INPUTS && idx <= NUM_TX_INPUTS + NUM_CHANNELS)
        return MIXER_GetChannel((unsigned)(idx - NUM_TX_INPUTS - 1), (LimitMask)opts);
    return idx > 0 && idx <= NUM_SOURCES ? pending_raw[idx] : 0;
}
[[gnu::weak]] int MIXER_SourceAsBoolean(unsigned src) {
    if (MIXER_SRC(src) == 0) return 0;
    s32 v = MIXER_GetSourceVal(MIXER_SRC(src), APPLY_SAFETY);
    if (MIXER_SRC_IS_INV(src)) v = -v;
    return v > -9000;
}


[[gnu::weak]] void PAGE_ShowTelemetryAlarm() {}
[[gnu::weak]] void PAGE_ShowLowBattDialog() {}
[[gnu::weak]] void PAGE_Test() {}

// Host layer.
