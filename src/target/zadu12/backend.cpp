// The neutral back-end used until the process entry picks one (and by unit
// tests): no screen, no sound, nothing to wait for.
#include "target/zadu12/backend.h"

struct EmuOptions emu_options;

namespace {
void nothing() {}
int sound_none() {
    return 2;
}
int open_fails() {
    return 1;
}
const struct Backend null_backend = {nothing, nothing,    nothing,    nothing, nothing,
                                     nothing, sound_none, open_fails, nothing, nothing};
}  // namespace

const struct Backend *emu_backend = &null_backend;

void BACKEND_Use(const struct Backend *b) {
    emu_backend = b ? b : &null_backend;
}
