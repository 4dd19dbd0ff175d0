// The emulator's command line: one table of options that both the reader and
// the help text walk, so an option cannot be read without being listed.
#include "target/zadu12/options.h"

#include "target/zadu12/backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {
enum Kind : unsigned char {
    K_FLAG,
    K_VALUE,
    K_RADIO_TIME,
    K_BENCH,
    K_JOYSTICK,
    K_CALIBRATE,
    K_SCALE,
    K_HELP,
    K_VERSION
};

struct OptionDef {
    const char *name;
    const char *alias;  // a short form, or null
    const char *arg;    // what follows it, as the help shows it ("" for nothing)
    const char *noun;   // the value's name in messages (value options)
    Kind kind;
    int EmuOptions::*flag;
    const char *EmuOptions::*value;
    const char *help;
};

constexpr OptionDef option_defs[] = {
    {"--headless", nullptr, "", nullptr, K_FLAG, &EmuOptions::headless, nullptr,
     "no window and no sound card: the screen image in memory, a virtual clock, input from the script"},
    {"--script", nullptr, "FILE", "file name", K_VALUE, nullptr, &EmuOptions::script,
     "run an automation script (- reads standard input); works in the window too"},
    {"--data", nullptr, "DIR", "directory name", K_VALUE, nullptr, &EmuOptions::data_dir,
     "data directory instead of filesystem/zadu12"},
    {"--trace-radio", nullptr, "FILE", "file name", K_VALUE, nullptr, &EmuOptions::trace_radio,
     "write every radio chip-select frame to FILE (see Radio trace)"},
    {"--audio-wav", nullptr, "FILE", "file name", K_VALUE, nullptr, &EmuOptions::audio_wav,
     "record the buzzer as a WAV file (headless; 32-bit float stereo, 44100 Hz)"},
    {"--mute", nullptr, "", nullptr, K_FLAG, &EmuOptions::mute, nullptr, "no sound"},
    {"--radio-time", nullptr, "real", nullptr, K_RADIO_TIME, nullptr, nullptr,
     "protocol time in real microseconds (see Radio bench)"},
    {"--radio-bench", nullptr, "[noack]", nullptr, K_BENCH, nullptr, nullptr,
     "stand-in chips that answer like real chips, and packets received from the script's receive "
     "(noack: no receiver acknowledges; the word receiver, before or after it, adds a receiver of the "
     "model's protocol and its window: see Bench receiver)"},
    {"--joystick", nullptr, "[N|list]", nullptr, K_JOYSTICK, nullptr, nullptr,
     "game controller or transmitter in joystick mode N (default: the first found) drives the controls; "
     "list prints the devices and exits"},
    {"--joystick-calibrate", nullptr, "[N]", nullptr, K_CALIBRATE, nullptr, nullptr,
     "learn the ends and centre of each axis of device N into joystick.ini"},
    {"--scale", nullptr, "N", nullptr, K_SCALE, nullptr, nullptr,
     "draw the window N times larger (1 to 4, default 1; the largest that fits the screen when N does "
     "not): screen image, side panel and its text, with "
     "crisp pixels; touches are scaled back, so the firmware sees the same 480 x 272 screen"},
    {"--help", "-h", "", nullptr, K_HELP, nullptr, nullptr, "print this list of options and exit"},
    {"--version", nullptr, "", nullptr, K_VERSION, nullptr, nullptr,
     "print the version and the git revision it was built from, and exit"},
};
constexpr size_t NUM_OPTIONS = sizeof(option_defs) / sizeof(option_defs[0]);

int bad(char *msg, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int bad(char *msg, size_t size, const char *fmt, ...) {
    va_list va;
    va_start(va, fmt);
    vsnprintf(msg, size, fmt, va);
    va_end(va);
    return 0;
}

const OptionDef *find(const char *arg) {
    for (const OptionDef &s : option_defs)
        if (!strcmp(arg, s.name) || (s.alias && !strcmp(arg, s.alias))) return &s;
    return nullptr;
}

// The optional word of --radio-bench and --joystick: the next argument unless
// it is another option (a negative number is a word, so that it is reported
// as one).
bool is_word(const char *s) {
    return s && (s[0] != '-' || isdigit((unsigned char)s[1]));
}

bool device_number(const char *s, int *out) {
    char *end;
    errno = 0;
    long v = strtol(s, &end, 10);
    if (!isdigit((unsigned char)*s) || *end || errno || v > 255) return false;
    *out = (int)v;
    return true;
}
}  // namespace

int OPTIONS_Parse(int argc, const char *const *argv, struct EmuOptions *opts, struct CliRequest *req,
                  char *msg, size_t size) {
    *opts = EmuOptions();
    *req = CliRequest();
    req->joy_index = -1;
    if (size) msg[0] = 0;
    bool seen[NUM_OPTIONS] = {};
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        const OptionDef *s = find(a);
        if (!s) return bad(msg, size, a[0] == '-' ? "unknown option '%s'" : "unexpected argument '%s'", a);
        // A flag said twice means the same; a value given twice would
        // leave one of them unused without a word.
        if (seen[s - option_defs] && s->kind != K_FLAG) return bad(msg, size, "%s given twice", s->name);
        seen[s - option_defs] = true;
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        switch (s->kind) {
            case K_FLAG:
                opts->*s->flag = 1;
                break;
            case K_VALUE:
                if (!next || !strncmp(next, "--", 2))
                    return bad(msg, size, "%s: missing %s", s->name, s->arg);
                if (!*next) return bad(msg, size, "%s: empty %s", s->name, s->noun);
                opts->*s->value = next;
                i++;
                break;
            case K_RADIO_TIME:
                if (!next || !strncmp(next, "--", 2))
                    return bad(msg, size, "%s: expected 'real', got nothing", s->name);
                if (strcmp(next, "real"))
                    return bad(msg, size, "%s: expected 'real', got '%s'", s->name, next);
                opts->radio_time_real = 1;
                i++;
                break;
            case K_BENCH:
                // Two optional words, in either order: noack and receiver.
                opts->radio_bench = RADIO_BENCH_ACK;
                for (int words = 0; words < 2 && i + 1 < argc && is_word(argv[i + 1]); words++) {
                    const char *w = argv[i + 1];
                    bool noack = !strcmp(w, "noack"), receiver = !strcmp(w, "receiver");
                    if (!noack && !receiver)
                        return bad(msg, size, "%s: expected 'noack' or nothing, got '%s'", s->name, w);
                    if ((noack && opts->radio_bench == RADIO_BENCH_NOACK) ||
                        (receiver && opts->radio_receiver))
                        return bad(msg, size, "%s: '%s' given twice", s->name, w);
                    if (noack) opts->radio_bench = RADIO_BENCH_NOACK;
                    if (receiver) opts->radio_receiver = 1;
                    i++;
                }
                if (i + 1 < argc && (!strcmp(argv[i + 1], "noack") || !strcmp(argv[i + 1], "receiver")))
                    return bad(msg, size, "%s: '%s' given twice", s->name, argv[i + 1]);
                break;
            case K_JOYSTICK:
            case K_CALIBRATE:
                *(s->kind == K_JOYSTICK ? &req->joy_use : &req->joy_calibrate) = 1;
                if (!is_word(next)) break;
                if (s->kind == K_JOYSTICK && !strcmp(next, "list"))
                    req->joy_list = 1;
                else if (!device_number(next, &req->joy_index))
                    return bad(msg, size, "%s: '%s' is not a device number", s->name, next);
                i++;
                break;
            case K_SCALE: {
                if (!next || !strncmp(next, "--", 2)) return bad(msg, size, "%s: missing N", s->name);
                char *end;
                long n = strtol(next, &end, 10);
                if (!isdigit((unsigned char)*next) || *end || n < 1 || n > WINDOW_SCALE_MAX)
                    return bad(msg, size, "%s: '%s' is not a whole number from 1 to %d", s->name, next,
                               WINDOW_SCALE_MAX);
                opts->scale = (int)n;
                i++;
                break;
            }
            case K_HELP:
                req->help = 1;
                return 1;
            case K_VERSION:
                req->version = 1;
                return 1;
        }
    }
    if (opts->headless && !opts->script && !req->joy_list && !req->joy_calibrate)
        return bad(msg, size,
                   "--headless needs --script FILE: a headless run takes all its input from a script");
    return 1;
}

int OPTIONS_CheckPaths(const struct EmuOptions *opts, char *msg, size_t size) {
    struct stat st;
    if (opts->data_dir && stat(opts->data_dir, &st) == 0 && !S_ISDIR(st.st_mode))
        return bad(msg, size, "--data: '%s' is not a directory", opts->data_dir);
    const struct {
        const char *option, *path;
        bool used;
    } outputs[] = {
        {"--trace-radio", opts->trace_radio, true},
        {"--audio-wav", opts->audio_wav, opts->headless && !opts->mute},  // the window records nothing
    };
    for (const auto &o : outputs) {
        if (!o.path || !o.used) continue;
        int fd = open(o.path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return bad(msg, size, "%s: cannot write '%s': %s", o.option, o.path, strerror(errno));
        close(fd);
    }
    return 1;
}

void OPTIONS_Help(FILE *out) {
    fputs(
        "usage: tarvix-emu [OPTION]...\n"
        "Without options, the emulator window on the data directory filesystem/zadu12.\n",
        out);
    for (const OptionDef &s : option_defs) {
        char syntax[40];
        snprintf(syntax, sizeof(syntax), "%s%s%s%s%s", s.name, *s.arg ? " " : "", s.arg, s.alias ? ", " : "",
                 s.alias ? s.alias : "");
        fprintf(out, "  %-25s %s\n", syntax, s.help);
    }
    fputs(
        "Exit status: 0 done, 2 bad use (an option, a script line, a file that cannot be read or "
        "written), 3 a save failed, 4 the radio trace or WAV capture could not be written in full.\n"
        "Scripts, the radio trace, the radio bench and game controllers: see README.md.\n",
        out);
}
