// The browser back-end: the firmware built to WebAssembly behind a web page.
// It keeps the headless back-end's virtual clock and moves it by the real
// time that passed between two animation frames, one tick per millisecond.
// The firmware keeps its single thread: when the virtual clock has caught up
// with real time the back-end hands control to the browser until the next
// frame (the program is suspended there and resumed, not re-entered).
//
// The page never calls into the firmware directly. Its events (keys, the
// touch panel, the on-screen sticks and switches) wait in a queue on the page
// and are taken here, at the same event points where the window back-end
// handles its events, so the firmware sees them between two of its passes.
// At each frame the back-end hands the page the screen image (when it
// changed), the side-panel values and the buzzer samples of the frame.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "common.h"
#include "inputs.h"
#include "pages/480x272x16/pages.h"
#include "telemetry.h"
#include "target.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/backend.h"
#include "target/zadu12/browser/browser.h"

namespace {
constexpr unsigned SAMPLE_RATE = 44100;
constexpr u32 SLEEP_MAX_MS = 100;
constexpr unsigned PANEL_FIELDS = NUM_TX_INPUTS + NUM_OUT_CHANNELS;
// Audio of up to this many milliseconds waits for the next frame; more is
// dropped (a frame that long is a stalled tab, not music).
constexpr unsigned AUDIO_MAX_FRAMES = SAMPLE_RATE / 4;

int polls_since_sleep;
u64 elapsed_ms;
u32 budget_ms;  // virtual milliseconds that may still run before the next frame
int image_damaged = 1;

u8 rgba[LCD_WIDTH * LCD_HEIGHT * 4];
s32 panel_values[PANEL_FIELDS];
char panel_text[PANEL_FIELDS][16];
float audio[AUDIO_MAX_FRAMES * 2];
unsigned audio_frames;
char pending_text[BROWSER_EVENT_TEXT];

// The Receiver panel's words: bound, received, missed, bad, the carried
// channels' bits, then the 12 servo values.
enum { RX_WORDS = 5 + RX_SERVOS };
static_assert(RX_WORDS == 17, "js_receiver hands the page 17 words");
s32 rx_words[RX_WORDS];
int rx_protocol = -1;
unsigned rx_answers;
int rx_sensor_ids[BROWSER_RX_SENSORS];
char rx_sensor_names[BROWSER_RX_SENSORS * 24];
}  // namespace

// ---------------------------------------------------------------- page side
// clang-format off
EM_JS(void, js_present, (const u8 *image, const s32 *panel, int count, int page, const float *samples, int frames, int throttle), {
    Module.tarvixPresent(image ? HEAPU8.subarray(image, image + 480 * 272 * 4) : null,
                         HEAP32.subarray(panel >> 2, (panel >> 2) + count), page,
                         frames ? HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2) : null,
                         throttle);
});

// Suspends the program until the next animation frame; returns the real
// milliseconds the firmware may run for (capped by the page).
EM_ASYNC_JS(int, js_next_frame, (), {
    return await Module.tarvixNextFrame();
});

// Takes the oldest queued page event into `words` (and its key text into
// `text`); 0 when the queue is empty.
EM_JS(int, js_take_event, (s32 *words, char *text, int text_size), {
    const e = Module.tarvixTakeEvent();
    if (!e) return 0;
    for (let i = 0; i < 4; i++) HEAP32[(words >> 2) + i] = e.words[i] | 0;
    stringToUTF8(e.text || "", text, text_size);
    return 1;
});

EM_JS(void, js_open, (), { Module.tarvixOpen(); });

// The bench receiver for the Receiver panel: the link words at each frame;
// the family and the sensor fields (telemetry indices and their names, one
// a line) when the model's protocol changed; the answer to a sensor value
// when there is a new one. A null pointer is "unchanged".
EM_JS(void, js_receiver, (const s32 *link, const char *family, const int *ids, int count, const char *names, const char *message), {
    Module.tarvixReceiver(Array.from(HEAP32.subarray(link >> 2, (link >> 2) + 17)),
                          names ? { family: family ? UTF8ToString(family) : null,
                                    ids: Array.from(HEAP32.subarray(ids >> 2, (ids >> 2) + count)),
                                    names: count ? UTF8ToString(names).split("\n") : [] } : null,
                          message ? UTF8ToString(message) : null);
});

// A save the page asked for is done; a model file it brought in was taken
// (result 0) or refused (BROWSER_ImportModel's answer).
EM_JS(void, js_saved, (), { Module.tarvixSaved(); });
EM_JS(void, js_imported, (int slot, int result), { Module.tarvixImported(slot, result); });

// Local wall-clock seconds (the epoch moved by the time zone), as the
// transmitter's clock shows the time of day.
EM_JS(double, js_local_seconds, (), {
    const now = Date.now();
    return Math.floor(now / 1000) - new Date(now).getTimezoneOffset() * 60;
});
// clang-format on

// ---------------------------------------------------------------- firmware side
namespace {

void render_audio(unsigned frames) {
    if (!SOUND_Playing()) return;
    if (audio_frames + frames > AUDIO_MAX_FRAMES) {
        float scratch[2 * 64];
        SOUND_Render(scratch, frames);
        return;
    }
    SOUND_Render(audio + 2 * audio_frames, frames);
    audio_frames += frames;
}

void advance_ms() {
    EMU_ClockAdvance(1);
    elapsed_ms++;
    unsigned frames = (unsigned)(elapsed_ms * SAMPLE_RATE / 1000 - (elapsed_ms - 1) * SAMPLE_RATE / 1000);
    render_audio(frames);
    SOUND_RunPending();
}

// A press stays down for at least this much firmware time before the next
// page event is taken: a quick click or key tap delivers its press and
// release in the same frame, and the buttons and the touch panel are read
// only every few milliseconds.
constexpr u32 PRESS_MIN_MS = 60;
u32 hold_until;
int holding;

void handle_events() {
    emu_touch_settle();
    if (holding && (s32)(CLOCK_getms() - hold_until) < 0) return;
    holding = 0;
    s32 w[BROWSER_EVENT_WORDS];
    while (js_take_event(w, pending_text, sizeof(pending_text))) {
        BROWSER_ApplyEvent(w, pending_text);
        if (w[0] == BROWSER_KEY_DOWN || w[0] == BROWSER_TOUCH_DOWN) {
            holding = 1;
            hold_until = CLOCK_getms() + PRESS_MIN_MS;
            return;
        }
    }
}

// What the Receiver panel shows (only with the bench receiver on).
void present_receiver() {
    if (!EMU_RadioReceiverOn()) return;
    EmuRxLink l;
    EMU_RxLink(&l);
    rx_words[0] = l.bound;
    rx_words[1] = (s32)l.received;
    rx_words[2] = (s32)l.missed;
    rx_words[3] = (s32)l.bad;
    rx_words[4] = l.carried;
    for (int i = 0; i < RX_SERVOS; i++) rx_words[5 + i] = l.servo[i];
    const bool relabel = Model.protocol != rx_protocol;
    int count = 0;
    if (relabel) {
        rx_protocol = Model.protocol;
        count = EMU_RxSensorFields(rx_sensor_ids, BROWSER_RX_SENSORS);
        int at = 0;
        rx_sensor_names[0] = 0;
        for (int i = 0; i < count; i++) {
            char name[24];
            TELEMETRY_ShortName(name, (unsigned)rx_sensor_ids[i]);
            at += snprintf(rx_sensor_names + at, sizeof(rx_sensor_names) - (size_t)at, "%s%s", i ? "\n" : "",
                           name);
        }
    }
    const bool answered = browser_receiver.answers != rx_answers;
    rx_answers = browser_receiver.answers;
    js_receiver(rx_words, l.family, rx_sensor_ids, count, relabel ? rx_sensor_names : nullptr,
                answered ? browser_receiver.message : nullptr);
}

void present() {
    present_receiver();
    const u8 *image = nullptr;
    if (image_damaged) {
        image_damaged = 0;
        BROWSER_ToRgba(gui.image, rgba);
        image = rgba;
    }
    for (unsigned i = 0; i < PANEL_FIELDS; i++)
        panel_values[i] = i < NUM_TX_INPUTS ? CHAN_ReadInput((int)i + 1) : Channels[i - NUM_TX_INPUTS];
    // The stick that stays where it is let go: throttle, on the right in
    // modes 1 and 3, on the left in modes 2 and 4 (inputs are physical sticks).
    int throttle = Transmitter.mode == MODE_2 || Transmitter.mode == MODE_4 ? INP_ELEVATOR : INP_THROTTLE;
    js_present(image, panel_values, PANEL_FIELDS, PAGE_GetID(), audio, (int)audio_frames, throttle);
    audio_frames = 0;
}

// One virtual millisecond, waiting for the next frame first when the
// virtual clock has caught up with real time.
void step_ms() {
    while (budget_ms == 0) {
        present();
        int ms = js_next_frame();
        budget_ms = ms > 0 ? (u32)ms : 0;
        handle_events();
    }
    budget_ms--;
    advance_ms();
}

int requests_waiting() {
    return browser_requests.save || browser_requests.import_slot;
}

u32 wall_clock() {
    return (u32)js_local_seconds();
}

void run_script() {
    if (SCRIPT_Active()) SCRIPT_RunDue();
}

void br_open() {
    js_open();
}

void br_check() {
    handle_events();
}

void br_poll() {
    handle_events();
    if (polls_since_sleep++ > 0) step_ms();
    run_script();
}

void br_sleep() {
    polls_since_sleep = 0;
    handle_events();
    run_script();
    u32 start = CLOCK_getms();
    while (!priority_ready && !requests_waiting() && (s32)(CLOCK_getms() - start) < (s32)SLEEP_MAX_MS) {
        step_ms();
        run_script();
    }
}

void br_idle() {
    step_ms();
    run_script();
}

void br_redraw() {
    image_damaged = 1;
}

int br_sound_init() {
    return 0;
}
int br_sound_open() {
    return 0;
}
void br_sound_stop() {}
void br_sound_shutdown() {}

const char *panel_field(int i) {
    if (i < 0 || i >= (int)PANEL_FIELDS) return nullptr;
    s32 v = i < NUM_TX_INPUTS ? CHAN_ReadInput(i + 1) : Channels[i - NUM_TX_INPUTS];
    snprintf(panel_text[i], sizeof(panel_text[i]), "%6.2f%%", (double)v * 100.0 / 10000.0);
    return panel_text[i];
}
}  // namespace

const struct Backend browser_backend = {br_open,       br_check,         br_poll,       br_sleep,
                                        br_idle,       br_redraw,        br_sound_init, br_sound_open,
                                        br_sound_stop, br_sound_shutdown};

void BROWSER_BetweenPasses() {
    static u32 next_save;
    if (browser_requests.import_slot) {
        int slot = browser_requests.import_slot;
        browser_requests.import_slot = 0;
        js_imported(slot, BROWSER_ImportModel(BROWSER_IMPORT_PATH, slot));
    }
    u32 now = CLOCK_getms();
    if (browser_requests.save || (s32)(now - next_save) >= 0) {
        BROWSER_SaveIfChanged();
        next_save = now + BROWSER_SAVE_MS;
        if (browser_requests.save) {
            browser_requests.save = 0;
            js_saved();
        }
    }
}

void BROWSER_UseLocalTime() {
    EMU_ClockSetWallClock(wall_clock);
}

void BROWSER_Setup() {
    EMU_ClockSetVirtual(1);
    EMU_ClockSetMs(0);
    polls_since_sleep = 0;
    elapsed_ms = 0;
    budget_ms = 0;
    emu_panel_field = panel_field;
    BACKEND_Use(&browser_backend);
}
