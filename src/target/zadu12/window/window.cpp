// The window back-end: an FLTK window with the screen image on the left and
// a read-only panel of every input and channel on the right, keyboard and
// mouse as the transmitter's controls, and the buzzer through PortAudio.
// Everything here runs on the main thread, inside the calls that let the
// window handle its events; the tick never touches the window.
// X11 names its connection type Display, as the firmware names its style
// record; rename the X one in this file.
#define Display XDisplay
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Output.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <portaudio.h>
#undef Display
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "target.h"
#include "target/common/emu/joystick.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/backend.h"
#include "target/zadu12/window/receiver_window.h"
#include "config/language.h"
#include "inputs.h"

namespace {
constexpr int WIN_W = LCD_WIDTH + 340;
constexpr int WIN_H = 427;
constexpr int IMAGE_YPOS = (WIN_H - LCD_HEIGHT) / 2;  // 77
constexpr unsigned SAMPLE_RATE = 44100;
constexpr unsigned FRAMES_PER_BUFFER = 64;

// --scale N: the whole window drawn N times larger, each screen pixel as an
// N x N block so the picture stays crisp; the firmware still sees 480 x 272
// and the window's own geometry, mouse positions are scaled back.
int scale = 1;

// One row of the enlarged screen image, made as the toolkit asks for it
// (no enlarged copy of the image is kept).
void scaled_row(void *, int x, int y, int w, uchar *out) {
    const u8 *row = gui.image + (y / scale) * LCD_WIDTH * 3;
    for (int i = 0; i < w; i++) {
        const u8 *px = row + ((x + i) / scale) * 3;
        out[3 * i] = px[0];
        out[3 * i + 1] = px[1];
        out[3 * i + 2] = px[2];
    }
}

class image_box : public Fl_Box {
   public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    ~image_box() override = default;
    void draw() override {
        if (scale == 1)
            fl_draw_image(gui.image, x(), y(), LCD_WIDTH, LCD_HEIGHT, 3, 0);
        else
            fl_draw_image(scaled_row, nullptr, x(), y(), LCD_WIDTH * scale, LCD_HEIGHT * scale, 3);
    }
};

class mywin : public Fl_Window {
   public:
    mywin(int w, int h) : Fl_Window(w, h) {}
    ~mywin() override = default;
    int handle(int event) override;
};

mywin *main_window;
image_box *image;
const char *stick_names[4] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};
char input_labels[NUM_TX_INPUTS][48];
char channel_labels[NUM_OUT_CHANNELS][8];
char shown[NUM_TX_INPUTS + NUM_OUT_CHANNELS][16];

// ---------------------------------------------------------------- sound
PaStreamParameters outputParameters;
PaStream *stream;
int muted;
u32 mute_last_ms;
u64 mute_frames_done;

int stream_callback(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *,
                    PaStreamCallbackFlags, void *) {
    return SOUND_Render(static_cast<float *>(output), (unsigned)frames) ? paContinue : paComplete;
}

int win_sound_init() {
    if (muted) return 0;
    if (Pa_Initialize() != paNoError) return 1;
    PaDeviceIndex dev = Pa_GetDefaultOutputDevice();
    if (dev == paNoDevice) return 2;
    outputParameters.device = dev;
    outputParameters.channelCount = 2;
    outputParameters.sampleFormat = paFloat32;
    outputParameters.suggestedLatency = Pa_GetDeviceInfo(dev)->defaultLowOutputLatency;
    outputParameters.hostApiSpecificStreamInfo = nullptr;
    return 0;
}

void win_sound_stop() {
    if (stream) Pa_StopStream(stream);
}

int win_sound_open() {
    if (muted) {
        mute_last_ms = CLOCK_getms();
        return 0;
    }
    if (stream) {
        Pa_CloseStream(stream);
        stream = nullptr;
    }
    if (Pa_OpenStream(&stream, nullptr, &outputParameters, SAMPLE_RATE, FRAMES_PER_BUFFER, paClipOff,
                      stream_callback, nullptr) != paNoError) {
        stream = nullptr;
        return 1;
    }
    if (Pa_StartStream(stream) != paNoError) return 1;
    return 0;
}

void win_sound_shutdown() {
    if (muted) return;
    if (stream) Pa_CloseStream(stream);
    stream = nullptr;
    Pa_Terminate();
}

// With --mute the tune still runs, paced by the clock, into nowhere.
void mute_advance() {
    if (!muted || !SOUND_Playing()) return;
    u32 now = CLOCK_getms();
    u32 ms = now - mute_last_ms;
    mute_last_ms = now;
    float buf[2 * FRAMES_PER_BUFFER];
    u64 want = mute_frames_done + (u64)ms * SAMPLE_RATE / 1000;
    while (mute_frames_done < want && SOUND_Playing()) {
        unsigned n = (unsigned)(want - mute_frames_done < FRAMES_PER_BUFFER ? want - mute_frames_done
                                                                            : FRAMES_PER_BUFFER);
        SOUND_Render(buf, n);
        mute_frames_done += n;
    }
}

// ---------------------------------------------------------------- panel
// The check callback runs every time the toolkit has handled events, many
// times a second: a field whose value did not change is not formatted again.
s32 shown_value[NUM_TX_INPUTS + NUM_OUT_CHANNELS];

// 1 when the field got a new text (and so needs drawing).
int set_field(Fl_Output *f, int i, s32 value) {
    if (shown[i][0] && shown_value[i] == value) return 0;
    shown_value[i] = value;
    char text[16];
    snprintf(text, sizeof(text), "%6.2f%%", (double)value * 100.0 / 10000.0);
    if (strcmp(text, shown[i]) == 0) return 0;
    strcpy(shown[i], text);
    f->value(text);
    return 1;
}

int refresh_panel() {
    if (!gui.raw[0] || !gui.final[0]) return 0;
    int changed = 0;
    for (int i = 0; i < NUM_TX_INPUTS; i++)
        changed |= set_field(static_cast<Fl_Output *>(gui.raw[i]), i, CHAN_ReadInput(i + 1));
    for (int k = 0; k < NUM_OUT_CHANNELS; k++)
        changed |= set_field(static_cast<Fl_Output *>(gui.final[k]), NUM_TX_INPUTS + k, Channels[k]);
    return changed;
}

void update_channels(void *) {
    refresh_panel();
}

const char *panel_field(int i) {
    void *f = i < NUM_TX_INPUTS ? gui.raw[i] : gui.final[i - NUM_TX_INPUTS];
    return f ? static_cast<Fl_Output *>(f)->value() : nullptr;
}

void close_window(Fl_Widget *, void *) {
    char text[64];
    snprintf(text, sizeof(text), "%s && %s\n", _tr("Save"), _tr("Exit"));
    int choice = fl_choice(" ", text, _tr("Exit"), nullptr);
    EMU_CloseAndExit(choice == 0);
}

Fl_Output *make_field(int x, int y, int w, const char *label) {
    Fl_Output *f = new Fl_Output(x * scale, y * scale, w * scale, 15 * scale, label);
    f->textsize(10 * scale);
    f->labelsize(10 * scale);
    return f;
}

// ---------------------------------------------------------------- back-end
void run_script() {
    SCRIPT_RunDue();
}

// A window larger than the screen would hide the side panel or the screen
// image itself: the largest scale that fits, with a word why.
void fit_scale_to_screen() {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    int fits = scale;
    while (fits > 1 && (WIN_W * fits > sw || WIN_H * fits > sh)) fits--;
    if (fits == scale) return;
    tfp_printf("Window scale %d does not fit the screen (%dx%d); using %d\n", scale, sw, sh, fits);
    scale = fits;
}

// Without a display the toolkit would end the program with a bare "Can't
// open display" and status 1; say what to do instead, as bad use.
void check_display() {
    XDisplay *d = XOpenDisplay(nullptr);
    if (d) {
        XCloseDisplay(d);
        return;
    }
    const char *name = getenv("DISPLAY");
    CONSOLE_Error(
        "tarvix-emu: cannot open the display '%s'; a run without a screen needs --headless "
        "--script FILE\n",
        name ? name : "");
    exit(EMU_EXIT_BAD_USE);
}

void win_open() {
    check_display();
    Fl::visual(FL_RGB);
    fit_scale_to_screen();
    main_window = new mywin(WIN_W * scale, WIN_H * scale);
    image = new image_box(0, IMAGE_YPOS * scale, LCD_WIDTH * scale, LCD_HEIGHT * scale);
    for (int i = 1; i <= NUM_TX_INPUTS; i++) {
        char name[32];
        const char *n = i <= 4 ? stick_names[i - 1] : INPUT_SourceName(name, (unsigned)i);
        snprintf(input_labels[i - 1], sizeof(input_labels[i - 1]), "%s [%s]", n,
                 emu_shortcuts[i - 1] ? emu_shortcuts[i - 1] : "");
        int x = i <= 15 ? 590 : 750;
        int y = 5 + 20 * (i <= 15 ? i - 1 : i - 16);
        gui.raw[i - 1] = make_field(x, y, 60, input_labels[i - 1]);
    }
    for (int k = 1; k <= NUM_OUT_CHANNELS; k++) {
        snprintf(channel_labels[k - 1], sizeof(channel_labels[k - 1]), "Ch%d", k);
        int x = k <= 4 ? 540 : k <= 8 ? 650 : 760;
        gui.final[k - 1] = make_field(x, 342 + 20 * ((k - 1) % 4), 50, channel_labels[k - 1]);
    }
    main_window->end();
    main_window->show();
    main_window->callback(close_window);
    Fl::add_check(update_channels);
    emu_panel_field = panel_field;
    if (EMU_RadioReceiverOn()) RXWINDOW_Open();
    Fl::wait();
}

// Set when the screen image changed and has to be drawn.
int image_damaged;

// Handles what is waiting for the window. Each event-loop pass (200 a second
// at rest, one per mixer run) comes here: a full toolkit pass every time
// (a select and reads on the display connection, the check callbacks, a
// flush) kept an idle window at over 2 % of a core. The toolkit runs only
// when there is something for it: events Xlib has queued (the sleep's wait
// on the connection handles those that arrive while the firmware sleeps), a
// changed screen image, or a panel field with a new value.
void win_check() {
    if (image_damaged || XQLength(fl_display) > 0) {
        image_damaged = 0;
        Fl::check();
    } else if (refresh_panel() | RXWINDOW_Refresh()) {
        Fl::flush();
    }
    JOYSTICK_Check();
    SOUND_RunPending();
    mute_advance();
}

void win_poll() {
    win_check();
    run_script();
}

// Waits on the display connection itself: the tick's signal cuts every wait
// short (200 times a second at rest, more while the protocol timer runs), and
// going back into the toolkit's own wait each time (which flushes, redraws
// and runs the check callbacks) would cost more than the tick. The toolkit handles events as soon as there
// are any.
void wait_display(s32 ms) {
    if (XQLength(fl_display) > 0) {
        Fl::check();
        return;
    }
    // Every toolkit pass ends with a flush, so nothing waits in the output
    // buffer here (and a flush of nothing still reads the connection).
    struct pollfd p = {ConnectionNumber(fl_display), POLLIN, 0};
    if (poll(&p, 1, ms) > 0) Fl::check();
}

void win_sleep() {
    run_script();
    u32 start = CLOCK_getms();
    // Wait on until a pass is due or the 100 ms are up.
    for (;;) {
        s32 left = 100 - (s32)(CLOCK_getms() - start);
        if (priority_ready || left <= 0) break;
        wait_display(left);
        // The tick cuts the wait short every 5 ms or sooner: a controller
        // is read that often, so a stick movement reaches the next mixer run.
        JOYSTICK_Check();
        SOUND_RunPending();
    }
    mute_advance();
    run_script();
}

// One step of a firmware busy wait (start-up waiting for the first 100 ms
// tick, the shutdown tune): every such wait ends on something the tick does,
// and the tick's signal cuts this sleep short, so the wait costs no CPU and
// ends as soon as the tick ran. The 1 ms bound covers a tick that comes just
// before the sleep begins.
void win_idle() {
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, nullptr);
}

void win_redraw() {
    if (!image) return;
    image->redraw();
    image_damaged = 1;
}
}  // namespace

int mywin::handle(int event) {
    switch (event) {
        case FL_KEYDOWN:
        case FL_SHORTCUT:
            // Nothing to redraw here: a key only changes the control state;
            // the screen image and the panel fields that change with it are
            // redrawn by themselves (image_damaged, refresh_panel).
            emu_key_down(Fl::event_key(), Fl::event_text(), Fl::event_state(FL_SHIFT) ? 1 : 0);
            return 1;
        case FL_KEYUP:
            emu_key_up(Fl::event_key(), Fl::event_text(), Fl::event_state(FL_SHIFT) ? 1 : 0);
            return 1;
        case FL_PUSH:
            emu_mouse_press(Fl::event_x() / scale, Fl::event_y() / scale);
            return 1;
        case FL_DRAG:
            emu_mouse_drag(Fl::event_x() / scale, Fl::event_y() / scale);
            return 1;
        case FL_RELEASE:
            emu_mouse_release();
            return 1;
        case FL_FOCUS:
        case FL_UNFOCUS:
            return 1;
        default:
            return Fl_Window::handle(event);
    }
}

const struct Backend window_backend = {win_open,       win_check,         win_poll,       win_sleep,
                                       win_idle,       win_redraw,        win_sound_init, win_sound_open,
                                       win_sound_stop, win_sound_shutdown};

void WINDOW_SetMuted(int mute) {
    muted = mute;
}

void WINDOW_SetScale(int n) {
    scale = n < 1 ? 1 : n > WINDOW_SCALE_MAX ? WINDOW_SCALE_MAX : n;
}
