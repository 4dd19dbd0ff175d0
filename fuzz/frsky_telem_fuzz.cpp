// The FrSky telemetry decoders on any bytes: the hub stream, the S.Port
// stream, S.Port frames, and whole received packets of the two-way and X
// modules (any length). The first byte picks the path.
#include <cstring>

#include "common.h"
#include "protocol/frsky.h"
#include "protocol/frsky_telem.h"
#include "telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static FrskyTelem t;
    FRSKY_TelemInit(&t);
    memset(&Telemetry, 0, sizeof(Telemetry));
    const u8 mode = data[0];
    const u8 *p = data + 1;
    const int n = (int)size - 1;
    Model.proto_opts[1] = (s16)(mode * 8);  // an analog gain, X module
    Model.proto_opts[3] = (s16)mode;        // an analog gain, two-way module
    switch (mode % 5) {
        case 0:
            for (int i = 0; i < n; i++) FRSKY_HubByte(&t, p[i]);
            break;
        case 1:
            for (int i = 0; i < n; i++) FRSKY_SportByte(&t, p[i], mode * 8);
            break;
        case 2:
            for (int i = 0; i + FRSKY_SPORT_FRAME <= n; i += FRSKY_SPORT_FRAME)
                FRSKY_ProcessSport(&t, p + i, mode);
            break;
        case 3:
            FRSKY2WAY_ParseTelemetry(p, n);
            break;
        default:
            FRSKYX_CheckTelemetry(p, n);
            break;
    }
    // Whatever came in, the parsers are in one of their states.
    if ((t.ts_state & ~TS_XOR) > TS_DATA_END || t.sport_state > STATE_DATA_XOR ||
        t.sport_count > FRSKY_SPORT_FRAME)
        __builtin_trap();
    return 0;
}
