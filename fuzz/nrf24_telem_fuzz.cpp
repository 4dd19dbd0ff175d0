// The NRF24L01 telemetry decoders on arbitrary received payloads. The first
// byte picks the decoder (Bayang receiver packet, CFlie or iNAV acknowledge
// payload); the rest is the payload, in a buffer of exactly its length.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common.h"
#include "protocol/nrf24_telem.h"
#include "protocol/protocol.h"
#include "telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    std::vector<u8> payload(data + 1, data + size);
    int len = (int)payload.size();
    switch (data[0] % 3) {
        case 0:
            if (BAYANG_ParseTelemetry(payload.data(), len)) {
                if (len < 15 || payload[0] != 0x85) abort();
                if (Telemetry.value[TELEM_DSM_FLOG_VOLT1] > 0x7FF ||
                    Telemetry.value[TELEM_DSM_FLOG_VOLT2] > 0x7FF)
                    abort();
            }
            BAYANG_CountTelemetrySpan();
            break;
        case 1:
            if (CFLIE_ParseAck(payload.data(), len) && len < 3) abort();
            break;
        default:
            if (INAV_ParseAck(payload.data(), len) && len < 2) abort();
            break;
    }
    uintptr_t n = INAV_Cmds(PROTOCMD_NUMCHAN);
    if (n < 4 || n > 16) abort();
    return 0;
}
