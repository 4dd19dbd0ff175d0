// Arbitrary received packets for the AFHDS-2A and Hubsan receive paths: any
// length and content, while binding or flying. Nothing may read past the
// packet, and decoded values stay within what their fields can hold.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "protocol/flysky.h"
#include "protocol/hubsan.h"
#include "protocol/protocol.h"
#include "target.h"
#include "telemetry.h"

namespace {
// Jumps the virtual clock to the next callback instead of ticking through
// the milliseconds in between: one tick, one callback.
void next_callback(u32 delay) {
    EMU_ClockSetMs(CLOCK_getms() + delay - 1);
    EMU_ClockAdvance(1);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    EMU_ClockSetVirtual(1);
    Transmitter.module_enable[A7105].port = 0xAAAAAAAAu;
    return 0;
}

// Byte 0 picks the module and whether it binds; the rest is the packet.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    // An exact-size copy, so that a read past the end is caught.
    std::vector<u8> pkt(data + 1, data + size);
    memset(&Telemetry, 0, sizeof(Telemetry));
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    Model.num_channels = 8;
    Model.proto_opts[0] = (s16)((mode >> 2) % 3);  // Hubsan format
    bool afhds2a = mode & 1;
    bool bind = mode & 2;
    if (afhds2a)
        AFHDS2A_Cmds(bind ? PROTOCMD_BIND : PROTOCMD_INIT);
    else
        HUBSAN_Cmds(bind ? PROTOCMD_BIND : PROTOCMD_INIT);
    // Let the module reach its receive window (or Hubsan its last bind step).
    if (afhds2a) {
        next_callback(50000);
    } else {
        static const u32 steps[] = {10000, 3000, 4500, 500, 3000, 4500, 500, 3000, 4500, 500, 3000};
        for (u32 d : steps) next_callback(d);
    }
    for (int round = 0; round < 2; round++) {
        if (afhds2a) {
            AFHDS2A_ReceivePacket(pkt.data(), (unsigned)pkt.size());
        } else {
            HUBSAN_ReceivePacket(pkt.data(), (unsigned)pkt.size());
            HUBSAN_ParseTelemetry(pkt.data(), (unsigned)pkt.size());
        }
        next_callback(4500);
    }
    if (Telemetry.value[TELEM_FRSKY_VOLT1] < 0 || Telemetry.value[TELEM_FRSKY_VOLT1] > 0xFFFF) abort();
    if (afhds2a && (Telemetry.value[TELEM_FRSKY_RSSI] > 0 || Telemetry.value[TELEM_FRSKY_RSSI] < -255))
        abort();
    if (!afhds2a && (Telemetry.value[TELEM_DEVO_VOLT1] < 0 || Telemetry.value[TELEM_DEVO_VOLT1] > 255))
        abort();
    if (afhds2a)
        AFHDS2A_Cmds(PROTOCMD_DEINIT);
    else
        HUBSAN_Cmds(PROTOCMD_DEINIT);
    return 0;
}
