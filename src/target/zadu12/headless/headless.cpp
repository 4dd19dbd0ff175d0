// The headless back-end: the screen lives in memory, time is virtual and
// moves only while the firmware waits, input comes from the automation
// script, and the buzzer is written to a WAV file or dropped. Every run of
// the same script gives the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "target.h"
#include "target/common/emu/joystick.h"
#include "target/zadu12/backend.h"

namespace {
constexpr unsigned SAMPLE_RATE = 44100;
constexpr u32 SLEEP_MAX_MS = 100;

int polls_since_sleep;
u64 elapsed_ms;  // virtual time since start, for the audio sample count

// ---------------------------------------------------------------- WAV capture
FILE *wav;
u64 wav_frames;
int wav_failed;

void put_le(u8 *p, u32 v, int n) {
    for (int i = 0; i < n; i++) p[i] = (u8)(v >> (8 * i));
}

// 32-bit float stereo at 44100 Hz, as the sound stream plays it.
void wav_header(u8 h[44], u64 frames) {
    u32 data = (u32)(frames * 8);
    memcpy(h, "RIFF", 4);
    put_le(h + 4, 36 + data, 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);
    put_le(h + 20, 3, 2);  // IEEE float
    put_le(h + 22, 2, 2);
    put_le(h + 24, SAMPLE_RATE, 4);
    put_le(h + 28, SAMPLE_RATE * 8, 4);
    put_le(h + 32, 8, 2);
    put_le(h + 34, 32, 2);
    memcpy(h + 36, "data", 4);
    put_le(h + 40, data, 4);
}

void wav_open(const char *path) {
    wav_failed = 0;
    wav = fopen(path, "wb");
    if (!wav) {
        tfp_printf("Couldn't open audio file: %s\n", path);
        return;
    }
    u8 h[44];
    wav_header(h, 0);
    if (fwrite(h, 1, sizeof(h), wav) != sizeof(h)) wav_failed = 1;
}

void wav_write(const float *frames, unsigned n) {
    if (!wav || wav_failed) return;
    u8 buf[2 * 4 * 64];
    for (unsigned i = 0; i < 2 * n; i++) {
        u32 bits;
        memcpy(&bits, &frames[i], 4);
        put_le(buf + 4 * i, bits, 4);
    }
    if (fwrite(buf, 8, n, wav) != n) {
        // A full disk ends the capture; what was written stays a valid file.
        wav_failed = 1;
        tfp_printf("Audio file write failed; capture stopped\n");
        return;
    }
    wav_frames += n;
}

// Writes the final header and closes the capture; nonzero when any of it
// could not be written (what is buffered only reaches the disk here).
int wav_close() {
    if (!wav) return wav_failed;
    const int failed_before = wav_failed;
    u8 h[44];
    wav_header(h, wav_frames);
    if (fflush(wav) != 0) wav_failed = 1;
    if (fseek(wav, 0, SEEK_SET) != 0 || fwrite(h, 1, sizeof(h), wav) != sizeof(h)) wav_failed = 1;
    if (fclose(wav) != 0) wav_failed = 1;
    wav = nullptr;
    if (wav_failed && !failed_before) tfp_printf("Audio file write failed; capture stopped\n");
    return wav_failed;
}

// ---------------------------------------------------------------- time
// One virtual millisecond: the tick, the sound of that millisecond, and a
// tune the tick asked for.
void advance_ms() {
    EMU_ClockAdvance(1);
    elapsed_ms++;
    unsigned frames = (unsigned)(elapsed_ms * SAMPLE_RATE / 1000 - (elapsed_ms - 1) * SAMPLE_RATE / 1000);
    float buf[2 * 64];
    if (SOUND_Playing() || wav) {
        SOUND_Render(buf, frames);
        wav_write(buf, frames);
    }
    SOUND_RunPending();
}

bool script_ended;

void run_script() {
    if (SCRIPT_Active() && !SCRIPT_RunDue()) script_ended = true;
    // A script that ends on the power key leaves the shutdown to the
    // firmware (its next pass saves and ends the run). Otherwise, and when
    // that save failed and took the key back, the run stops without saving,
    // with the failure status if a save failed.
    if (script_ended && !gui.powerdown) PWR_Shutdown();
}

void finish() {
    wav_close();
    EMU_TraceRadioClose();
    fflush(stdout);
}

// ---------------------------------------------------------------- back-end
void hl_open() {}
void hl_check() {}
void hl_redraw() {}

void hl_poll() {
    // The first poll after a sleep is the event loop's own; further ones
    // come from a busy wait, which must see time pass.
    if (polls_since_sleep++ > 0) advance_ms();
    run_script();
}

void hl_sleep() {
    polls_since_sleep = 0;
    JOYSTICK_Check();
    run_script();
    u32 start = CLOCK_getms();
    while (!priority_ready && (s32)(CLOCK_getms() - start) < (s32)SLEEP_MAX_MS) {
        advance_ms();
        run_script();
    }
}

void hl_idle() {
    advance_ms();
    run_script();
}

int hl_sound_init() {
    return 0;
}
int hl_sound_open() {
    return 0;
}
void hl_sound_stop() {}
void hl_sound_shutdown() {}
}  // namespace

const struct Backend headless_backend = {hl_open,       hl_check,         hl_poll,       hl_sleep,
                                         hl_idle,       hl_redraw,        hl_sound_init, hl_sound_open,
                                         hl_sound_stop, hl_sound_shutdown};

void HEADLESS_Setup() {
    EMU_ClockSetVirtual(1);
    EMU_ClockSetMs(0);
    polls_since_sleep = 0;
    elapsed_ms = 0;
    if (emu_options.audio_wav && !emu_options.mute) wav_open(emu_options.audio_wav);
    emu_capture_finish = wav_close;
    atexit(finish);
    BACKEND_Use(&headless_backend);
}
