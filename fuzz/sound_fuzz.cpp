// Feeds arbitrary bytes to the tune player as sound.ini and plays every tune
// and a beep through an output that runs the notes to their end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_dir.h"
#include "music.h"
#include "target.h"

namespace {

u16 (*next_cb)();
unsigned last_freq, last_volume;

void fuzz_frequency(unsigned f, unsigned v) {
    last_freq = f;
    last_volume = v;
    if (v > 100) abort();  // the volume rule keeps every tune within 0 to 100
}
void fuzz_start(unsigned ms, u16 (*cb)()) {
    if (ms > 2550) abort();
    next_cb = cb;
}
const MusicOutput fuzz_output = {fuzz_frequency, fuzz_start};

void play_out() {
    for (int i = 0; next_cb && i < 200; i++) {
        u16 d = next_cb();
        if (!d) break;
        if (d > 2550) abort();
        if (i >= MAX_NOTES) abort();  // a tune never has more notes than the list holds
    }
    next_cb = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size) {
    fuzz_write("media/sound.ini", data, size);
    MUSIC_SetOutput(&fuzz_output);
    MUSIC_Reload();
    Transmitter.volume = size ? data[0] % 11 : 10;
    for (u16 m = 0; m <= MUSIC_TOTAL; m++) {
        MUSIC_Play(m);
        play_out();
    }
    char note[4] = {};
    memcpy(note, data, size < 3 ? size : 3);
    MUSIC_Beep(note, size > 3 ? data[3] * 10 : 100, 50, size > 4 ? data[4] : 3);
    play_out();
    return 0;
}
