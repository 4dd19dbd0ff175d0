#include <cstring>

#include "config/display.h"
#include "fuzz_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write("media/config.ini", data, size);
    const u8 result = CONFIG_ReadDisplay();
    // A read depends on the file only, not on what the previous read left.
    static struct display_settings first;
    memcpy(&first, &Display, sizeof(Display));
    memset(&Display, 0x5A, sizeof(Display));
    if (CONFIG_ReadDisplay() != result || memcmp(&first, &Display, sizeof(Display)) != 0) abort();
    return 0;
}
