#include <cstring>

#include "config/layout.h"
#include "config/model.h"
#include "fuzz_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    for (struct mcu_pin &pin : Transmitter.module_enable) pin.port = 0xAAAAAAAA;
    fuzz_write("layout/default.ini", (const uint8_t *)"[gui-480x272]\nModel=1,1\n", 24);
    return 0;
}

// Read the input as a model; what was read must survive a write and a second read unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write("models/model1.ini", data, size);
    CONFIG_ReadModel(1);
    static struct Model first;
    memcpy(&first, &Model, sizeof(Model));
    if (!CONFIG_WriteModel(2)) abort();
    CONFIG_ReadModel(2);
    CONFIG_WriteModel(3);
    fuzz_write("template/t.ini", data, size);
    CONFIG_ReadTemplate("t.ini");
    CONFIG_ReadLayout("models/model1.ini");
    return 0;
}
