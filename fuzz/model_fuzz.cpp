#include <cstdlib>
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

namespace {
size_t file_bytes(const char *path, char *buf, size_t size) {
    FILE *fh = fopen(path, "rb");
    if (!fh) abort();
    size_t n = fread(buf, 1, size, fh);
    fclose(fh);
    return n;
}
}  // namespace

// Read the input as a model. Whatever was read, once written, is a fixed
// point: reading the written file and writing it again gives the same bytes
// and the same record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write("models/model1.ini", data, size);
    CONFIG_ReadModel(1);
    // A pulse width of 0 is the one value the file cannot hold: the writer
    // leaves 0 out and a missing key reads as the usual width.
    if (!Model.ppmin_centerpw) Model.ppmin_centerpw = 1500;
    if (!Model.ppmin_deltapw) Model.ppmin_deltapw = 400;
    if (!CONFIG_WriteModel(2)) abort();
    CONFIG_ReadModel(2);
    if (Model.mixer_mode == MIXER_STANDARD) {
        // The standard mixer rebuilds its mixers at every load from the
        // switches it finds on them; a hand-written file whose "switch" is
        // no switch settles only after one more round.
        if (!CONFIG_WriteModel(2)) abort();
        CONFIG_ReadModel(2);
    }
    static struct Model first;
    memcpy(&first, &Model, sizeof(Model));
    if (!CONFIG_WriteModel(3)) abort();
    CONFIG_ReadModel(3);
    if (memcmp(&first, &Model, sizeof(Model)) != 0) abort();
    static char a[1 << 16], b[1 << 16];
    size_t na = file_bytes("models/model2.ini", a, sizeof(a));
    size_t nb = file_bytes("models/model3.ini", b, sizeof(b));
    if (na != nb || memcmp(a, b, na) != 0) abort();
    fuzz_write("template/t.ini", data, size);
    CONFIG_ReadTemplate("t.ini");
    CONFIG_ReadLayout("models/model1.ini");
    return 0;
}
