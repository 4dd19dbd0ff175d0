// Feeds arbitrary bus traffic to the radio bench's four chip models: frames
// of any length and content on any chip, packets of any length put on the
// air, and time passing in between. Nothing may read or write outside the
// models' registers, FIFOs and the air queues.
//
// Input, consumed in steps until it runs out: one op byte, then
//   op % 4 == 0: a frame: chip (next byte % 4), length n (next byte), n bytes
//                clocked out; a byte with bit 0 of the op set is read over
//                the three-wire line instead of clocked
//   op % 4 == 1: a packet on the air: chip, length n, n bytes (any length;
//                the queue refuses what a chip cannot take)
//   op % 4 == 2: op / 4 milliseconds of virtual time pass
//   op % 4 == 3: the bench restarts with or without acknowledgement
#include <cstddef>
#include <cstdint>

#include "target.h"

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

void setup() {
    static bool done = false;
    if (done) return;
    CONSOLE_SetQuiet(1);
    EMU_ClockSetVirtual(1);
    EMU_ClockSetRadioReal(1);
    done = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    setup();
    EMU_RadioBench(RADIO_BENCH_ACK);
    Reader r{data, size};
    uint8_t op, chip, len, b;
    while (r.take(op)) {
        switch (op % 4) {
            case 0:
                if (!r.take(chip) || !r.take(len)) break;
                EMU_SpiSelect(chip % 4, 1);
                for (unsigned i = 0; i < len && r.take(b); i++) {
                    if ((op & 0x10) && (b & 1))
                        PROTOSPI_read3wire();
                    else
                        PROTOSPI_xfer(b);
                }
                EMU_SpiSelect(chip % 4, 0);
                break;
            case 1: {
                if (!r.take(chip) || !r.take(len)) break;
                uint8_t pkt[256];
                unsigned n = 0;
                while (n < len && r.take(pkt[n])) n++;
                EMU_AirQueue(chip % 5, pkt, n, op >> 6);
                break;
            }
            case 2:
                EMU_ClockAdvance(op / 4);
                break;
            default:
                EMU_RadioBench(op & 4 ? RADIO_BENCH_NOACK : RADIO_BENCH_ACK);
                break;
        }
    }
    EMU_RadioBench(RADIO_BENCH_OFF);
    return 0;
}
