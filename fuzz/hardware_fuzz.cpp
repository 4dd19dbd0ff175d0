#include <cstring>

#include "config/tx.h"
#include "fuzz_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write("hardware.ini", data, size);
    CONFIG_LoadTx();
    // A load depends on the files only, not on what the previous load left.
    static struct Transmitter first;
    memcpy(&first, &Transmitter, sizeof(Transmitter));
    memset(&Transmitter, 0xA5, sizeof(Transmitter));
    CONFIG_LoadTx();
    if (memcmp(&first, &Transmitter, sizeof(Transmitter)) != 0) abort();
    return 0;
}
