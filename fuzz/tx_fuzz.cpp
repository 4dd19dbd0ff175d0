#include <cstring>

#include "config/tx.h"
#include "fuzz_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    return 0;
}

// A transmitter file, once read, writes back to a file that reads as the same record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write("tx.ini", data, size);
    CONFIG_LoadTx();
    static struct Transmitter first;
    memcpy(&first, &Transmitter, sizeof(Transmitter));
    if (!CONFIG_WriteTx()) abort();
    CONFIG_LoadTx();
    if (memcmp(&first, &Transmitter, sizeof(Transmitter)) != 0) abort();
    return 0;
}
