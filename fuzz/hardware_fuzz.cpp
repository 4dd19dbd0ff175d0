#include "config/tx.h"
#include "fuzz_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write("hardware.ini", data, size);
    CONFIG_LoadTx();
    return 0;
}
