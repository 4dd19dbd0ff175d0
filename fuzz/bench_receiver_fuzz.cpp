// Feeds arbitrary transmissions to the bench receiver of any protocol, with
// every telemetry value asked for, and arbitrary text to the telemetry value
// reader the script and the Receiver window use. Nothing may read or write
// outside the receivers' state, the reply slots or the link.
//
// Input: byte 0 the protocol id; then frames until the input runs out:
// chip (byte % 4), channel, length n (byte % 65), the parameter (2 bytes),
// the identity length (byte % 9) and its bytes, then n data bytes and 2
// bytes of time step (microseconds). Byte 1 also starts a text of at most
// 32 bytes tried as a value of every telemetry index.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "target.h"
#include "target/common/emu/rx_model.h"
#include "telemetry.h"

namespace {
struct Reader {
    const uint8_t *p;
    size_t n;
    bool take(uint8_t &b) {
        if (!n) return false;
        b = *p++;
        n--;
        return true;
    }
};

void parse_text(const uint8_t *data, size_t size) {
    char text[33];
    size_t n = size < 32 ? size : 32;
    memcpy(text, data, n);
    text[n] = 0;
    s32 v;
    for (int id = 0; id < TELEM_GPS_LAST + 2; id++) TELEMETRY_ParseValue((unsigned)id, text, &v);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool quiet = false;
    if (!quiet) {
        CONSOLE_SetQuiet(1);
        quiet = true;
    }
    if (size < 1) return 0;
    parse_text(data + 1, size - 1);
    const RxFamily *family = RX_FamilyFor(data[0]);
    if (!family) return 0;
    EMU_RadioReceiver(1);
    family->start(data[0]);
    Model.protocol = data[0];
    for (int id = 1; id < TELEM_GPS_LAST; id++) EMU_RxSetTelemetry(id, (s32)(id * 37));
    Reader r = {data + 1, size - 1};
    u8 bytes[64];
    u64 now = 0;
    for (;;) {
        u8 chip, channel, len, p0, p1, id_len, t0, t1;
        if (!r.take(chip) || !r.take(channel) || !r.take(len) || !r.take(p0) || !r.take(p1) ||
            !r.take(id_len))
            break;
        AirFrame f = {(u8)(chip % 4), channel, (u8)(len % 65),      (u8)(id_len % 9),
                      bytes,          {},      (u16)(p0 | p1 << 8), 0};
        for (unsigned i = 0; i < f.id_len; i++)
            if (!r.take(f.id[i])) break;
        for (unsigned i = 0; i < f.len; i++) bytes[i] = r.take(bytes[i]) ? bytes[i] : 0;
        if (!r.take(t0) || !r.take(t1)) t0 = t1 = 0;
        now += (u64)(t0 | t1 << 8);
        f.end_us = now;
        family->heard(&f);
    }
    EmuRxLink l;
    EMU_RxLink(&l);
    EMU_RadioReceiver(0);
    AIR_ReplyClear();
    return 0;
}
