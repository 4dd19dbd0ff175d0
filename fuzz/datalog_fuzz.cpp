// Arbitrary bytes as an existing datalog.bin: the logger finds the end of
// the data, logs into the room that is left and never grows the file.
#include <sys/stat.h>

#include <cstring>

#include "datalog.h"
#include "fuzz_dir.h"
#include "mixer.h"

namespace {
long file_size() {
    struct stat st;
    return stat("datalog.bin", &st) == 0 ? (long)st.st_size : -1;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    EMU_ClockSetVirtual(1);
    return 0;
}

// The first 17 bytes choose the rate and the item mask; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 17) return 0;
    memset(&Model, 0, sizeof(Model));
    Model.datalog.rate = data[0];
    memcpy(Model.datalog.source, data + 1, sizeof(Model.datalog.source));
    Model.datalog.enable = 1;
    MIXER_GetInputs()[1] = 10000;
    fuzz_write("datalog.bin", data + 17, size - 17);
    const long size_before = file_size();
    EMU_ClockReset();
    EMU_ClockSetMs(1000);
    DATALOG_Init();
    if (DATALOG_Remaining() < 0 || DATALOG_Remaining() > size_before) abort();
    for (int t = 0; t < 300; t++) {
        EMU_ClockSetMs(CLOCK_getms() + 100);
        DATALOG_Update();
        if (t == 150) {
            // A change on the data-log page in the middle of a flight.
            Model.datalog.source[t % 16] ^= 0x5A;
            DATALOG_UpdateState();
        }
        if (DATALOG_Remaining() < 0) abort();
    }
    if (file_size() != size_before) abort();
    DATALOG_Reset();
    if (file_size() != size_before || DATALOG_Remaining() != size_before) abort();
    DATALOG_Close();
    return 0;
}
