// Arbitrary received frames for the DSM telemetry decoder: any length and
// content, with the flight-log filter on or off. The decoder must stay within
// its buffers and keep the packed GPS time within its hour, minute and second
// fields.
#include <cstdlib>
#include <cstring>

#include "protocol/dsm2.h"
#include "target.h"
#include "telemetry.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CONSOLE_SetQuiet(1);
    return 0;
}

// Byte 0 sets the filter option; the rest is a run of frames, each led by
// its length byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    memset(&Model, 0, sizeof(Model));
    memset(&Telemetry, 0, sizeof(Telemetry));
    TELEMETRY_SetType(TELEM_DSM);
    Model.proto_opts[3] = (s16)(data[0] & 1);
    size_t pos = 1;
    while (pos < size) {
        unsigned len = data[pos++];
        if (len > size - pos) len = (unsigned)(size - pos);
        DSM2_ParseTelemetry(data + pos, len);
        pos += len;
        if (Telemetry.gps.time >> 17) abort();
        char buf[64];
        for (unsigned idx = 1; idx < TELEM_GPS_LAST; idx++) TELEMETRY_GetValueStr(buf, idx);
    }
    return 0;
}
