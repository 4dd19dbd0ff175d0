// The buzzer: one period of the current tone in a table, played as a looped
// stereo float stream at 44100 Hz by the back-end's sound output. The tone
// table is rewritten from the main thread and from the tick (trim tones); the
// stream callback reads it from the sound thread, so a tone may be heard with
// a half-written table for one buffer.
#include <atomic>
#include <cmath>
#include <cstring>

#include "target.h"
#include "target/zadu12/backend.h"

namespace {
constexpr unsigned SAMPLE_RATE = 44100;
constexpr unsigned TABLE_MAX = 250;

struct PaData {
    float sine[TABLE_MAX];
    volatile unsigned table_size;
    unsigned phase;
    u32 duration;  // samples left of the current note
    int enable;
    u16 (*next_note_cb)();
    std::atomic<int> playing;
};
PaData paData;

// A tune requested from the tick cannot open a stream there (the sound
// library takes locks and allocates); the main thread starts it instead.
std::atomic<unsigned> pending_msec;
std::atomic<u16 (*)()> pending_cb;
std::atomic<int> pending;

void start_now(unsigned msec, u16 (*next_note_cb)()) {
    emu_backend->sound_stop();
    paData.playing = 0;
    paData.duration = msec * SAMPLE_RATE / 1000;
    paData.phase = 0;
    paData.next_note_cb = next_note_cb;
    paData.playing = 1;
    if (emu_backend->sound_open() != 0) {
        paData.playing = 0;
        tfp_printf("Sound Failed.  Disabling\n");
        paData.enable = 0;
        emu_backend->sound_shutdown();
    }
}
}  // namespace

void SOUND_Init() {
    paData.table_size = TABLE_MAX;
    memset(paData.sine, 0, sizeof(paData.sine));
    paData.phase = 0;
    paData.duration = 0;
    paData.next_note_cb = nullptr;
    paData.playing = 0;
    paData.enable = 0;
    pending = 0;
    int r = emu_backend->sound_init();
    if (r == 1) {
        tfp_printf("Sound initialization failed.  Disabling sound\n");
        return;
    }
    if (r == 2) {
        tfp_printf("Error: No default output device.\n");
        emu_backend->sound_shutdown();
        return;
    }
    paData.enable = 1;
}

void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    unsigned size;
    if (frequency == 0) {
        size = TABLE_MAX;
        volume = 0;
    } else {
        size = SAMPLE_RATE / frequency;
        // The table holds one period of at most 250 samples; lower tones are
        // played at the lowest pitch it can hold.
        if (size > TABLE_MAX) size = TABLE_MAX;
        if (size == 0) size = 1;
    }
    if (volume > 100) volume = 100;
    for (unsigned i = 0; i < size; i++) paData.sine[i] = (float)(sin(2.0 * M_PI * i / size) * volume / 100.0);
    paData.table_size = size;
}

void SOUND_Start(unsigned msec, u16 (*next_note_cb)()) {
    if (!paData.enable) return;
    if (CLOCK_InTick()) {
        pending_msec = msec;
        pending_cb = next_note_cb;
        pending = 1;
        return;
    }
    start_now(msec, next_note_cb);
}

void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)()) {
    SOUND_Start(msec, next_note_cb);
}

void SOUND_Stop() {
    if (CLOCK_InTick()) {
        // The stream callback sees this and completes at its next buffer.
        paData.playing = 0;
        return;
    }
    emu_backend->sound_stop();
    paData.playing = 0;
}

void SOUND_RunPending() {
    if (pending.exchange(0)) start_now(pending_msec, pending_cb);
}

int SOUND_Playing() {
    return paData.playing;
}

int SOUND_Render(float *out, unsigned frames) {
    for (unsigned f = 0; f < frames; f++) {
        if (!paData.playing) {
            out[2 * f] = out[2 * f + 1] = 0.0f;
            continue;
        }
        unsigned size = paData.table_size;
        if (paData.phase >= size) paData.phase = 0;
        out[2 * f] = out[2 * f + 1] = paData.sine[paData.phase];
        paData.phase++;
        if (paData.phase >= size) paData.phase = 0;
        if (paData.duration) paData.duration--;
        if (paData.duration == 0) {
            u16 d = paData.next_note_cb ? paData.next_note_cb() : 0;
            if (d == 0) {
                paData.playing = 0;
            } else {
                paData.duration = (u32)d * SAMPLE_RATE / 1000;
                paData.phase = 0;
            }
        }
    }
    return paData.playing;
}

void VIBRATINGMOTOR_Init() {}
void VIBRATINGMOTOR_Start() {}
void VIBRATINGMOTOR_Stop() {}
