// The automation script runner, shared by both back-ends: one command a
// line, times in milliseconds of firmware clock. The back-end calls
// SCRIPT_RunDue at its event points (sleep and power-switch poll), never in
// the middle of drawing, so a screenshot always shows a finished screen.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "pages/480x272x16/pages.h"
#include "telemetry.h"
#include "target.h"
#include "target/common/emu/joystick.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/backend.h"

namespace {
// Must equal IMAGE_YPOS of the window back-end, because emu_mouse_press and emu_mouse_drag take
// window coordinates there: a script's touch at y 10 goes out as 87.
constexpr int SCREEN_TOP = 77;  // the screen image's row in the window
constexpr size_t MAX_LINE = 4096;

struct KeyName {
    const char *name;
    int code;
};
constexpr KeyName named_keys[] = {
    {"left", EMU_KEY_LEFT}, {"right", EMU_KEY_RIGHT},  {"up", EMU_KEY_UP},
    {"down", EMU_KEY_DOWN}, {"enter", EMU_KEY_RETURN}, {"escape", EMU_KEY_ESCAPE},
};

// The three arguments of emu_key_down and emu_key_up. text holds at most one character; its second
// byte stays 0 as the terminator.
struct Key {
    int code;
    char text[2];
    int shift;
};

// What SCRIPT_RunDue still has to do when a wait ends: the release half of a timed key or touch
// command. A plain wait leaves AFTER_NONE.
enum AfterWait { AFTER_NONE, AFTER_KEYUP, AFTER_TOUCHUP };

// The state of the one running script. It has to outlive a call, because SCRIPT_RunDue returns in
// mid-script whenever a wait is not over.
struct Runner {
    std::string start_dir;  // relative file names are taken from here, not the data directory
    FILE *fh;
    int line;
    int active;
    int waiting;
    u32 until;
    AfterWait after;
    Key after_key;
};
Runner run;
}  // namespace

// Null unless a back-end sets it: win_open does, the headless back-end does not, so print_panel
// can format the fields itself.
const char *(*emu_panel_field)(int i);

namespace {

[[noreturn]] void fail_line(const std::string &why) {
    CONSOLE_Error("script line %d: %s\n", run.line, why.c_str());
    CLOCK_BlockTick();
    exit(2);
}

[[noreturn]] void fail(const char *what, const std::string &arg) {
    fail_line(std::string(what) + " '" + arg + "'");
}

// Words are runs of characters between blanks, so none is empty; execute relies on that when it
// reads w[1][0]. A blank line gives an empty vector. There is no quoting: a file name with a space
// becomes two words.
std::vector<std::string> split(const char *s) {
    std::vector<std::string> w;
    while (*s) {
        while (*s == ' ' || *s == '\t') s++;
        if (!*s) break;
        const char *b = s;
        while (*s && *s != ' ' && *s != '\t') s++;
        w.emplace_back(b, (size_t)(s - b));
    }
    return w;
}

long number(const std::string &s, long min, long max) {
    if (s.empty()) fail("bad number", s);
    char *end;
    // strtol reports overflow through errno and does not clear it on success, so it is reset
    // first. The test of *end catches a tail, as in "12x".
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (*end || errno || v < min || v > max) fail("bad number", s);
    return v;
}

Key key_of(const std::string &name) {
    Key k = {0, {0, 0}, 0};
    std::string n = name;
    // The size test leaves a bare "shift+" whole, and it then fails as an unknown key.
    if (n.size() > 6 && n.compare(0, 6, "shift+") == 0) {
        k.shift = 1;
        n = n.substr(6);
    }
    for (const KeyName &kn : named_keys)
        if (n == kn.name) {
            k.code = kn.code;
            k.text[0] = kn.code == EMU_KEY_RETURN ? '\r' : kn.code == EMU_KEY_ESCAPE ? 27 : 0;
            return k;
        }
    // Capitals are refused, so a capital has one spelling: shift+a gives code 'a', text "A" and
    // shift 1. Shift alters the text of letters only; shift+1 keeps the text "1".
    if (n.size() != 1 || n[0] <= ' ' || n[0] > '~' || (n[0] >= 'A' && n[0] <= 'Z')) fail("unknown key", name);
    k.code = (unsigned char)n[0];
    k.text[0] = (k.shift && n[0] >= 'a' && n[0] <= 'z') ? (char)(n[0] - 32) : n[0];
    return k;
}

void key_down(const Key &k) {
    emu_key_down(k.code, k.text, k.shift);
}
void key_up(const Key &k) {
    emu_key_up(k.code, k.text, k.shift);
}

// Does not block: it notes the end time, and later SCRIPT_RunDue calls compare the clock with it.
// The sum may wrap past 32 bits, which the signed comparison there allows for as long as ms is at
// most INT_MAX.
void wait_for(long ms) {
    run.waiting = 1;
    run.until = CLOCK_getms() + (u32)ms;
}

// value is called with 1 to count, the way CHAN_ReadInput numbers the inputs; channel_value adapts
// the zero-based Channels array to that.
void print_values(const char *label, int count, s32 (*value)(int)) {
    std::string out = label;
    char num[16];
    for (int i = 1; i <= count; i++) {
        snprintf(num, sizeof(num), " %d", (int)value(i));
        out += num;
    }
    out += "\n";
    printstr(out.c_str(), (int)out.size());
}

s32 channel_value(int i) {
    return Channels[i - 1];
}

// "panel:" and the 43 side-panel texts, each between bars.
void print_panel() {
    std::string out = "panel:";
    char text[16];
    for (int i = 0; i < NUM_TX_INPUTS + NUM_OUT_CHANNELS; i++) {
        const char *t = emu_panel_field ? emu_panel_field(i) : nullptr;
        if (!t) {
            // i runs through the inputs and then the channels, the same order as panel_field in
            // the window back-end, and the format matches set_field: 5000 prints as " 50.00%".
            s32 v = i < NUM_TX_INPUTS ? CHAN_ReadInput(i + 1) : Channels[i - NUM_TX_INPUTS];
            snprintf(text, sizeof(text), "%6.2f%%", (double)v * 100.0 / 10000.0);
            t = text;
        }
        out += "|";
        out += t;
    }
    out += "|\n";
    printstr(out.c_str(), (int)out.size());
}

void print_page() {
    // Scripts compare the untranslated name: the page name of the table, not
    // PAGE_GetName's text in the language loaded.
    int id = PAGE_GetID();
    // An id outside the table, or a null name, prints as an empty name instead of reading past the
    // table.
    const char *name = id >= 0 && id < PAGEID_LAST ? pages[id].pageName : "";
    char buf[128];
    int n = snprintf(buf, sizeof(buf), "page: %d %s\n", id, name ? name : "");
    // snprintf returns the length the uncut text would have had, so after a cut the count is
    // brought back to the 127 characters really in buf.
    if (n >= (int)sizeof(buf)) n = (int)sizeof(buf) - 1;
    printstr(buf, n);
}

// "receive MODULE [xn297|xn297s] HEX...": one packet on the air for a chip of
// the radio bench. A full queue refuses the packet with a console line and
// the script goes on.
void receive(const std::vector<std::string> &w) {
    // The position in this list is passed on as the module number, so the order must follow the
    // module constants.
    static const char *const chips[] = {"CYRF6936", "A7105", "CC2500", "NRF24L01"};
    if (w.size() < 3) fail("wrong number of arguments for", w[0]);
    if (!EMU_RadioBenchMode()) fail("receive needs --radio-bench:", w[1]);
    int module = -1;
    for (int m = 0; m < 4; m++)
        if (w[1] == chips[m]) module = m;
    if (module < 0) fail("unknown module", w[1]);
    size_t first = 2;
    int framing = AIR_PLAIN;
    // The framing word is accepted for NRF24L01 alone; for another chip "xn297" is taken as a byte
    // and fails as bad hex.
    if (module == NRF24L01 && (w[2] == "xn297" || w[2] == "xn297s")) {
        framing = w[2] == "xn297" ? AIR_XN297 : AIR_XN297_SCRAMBLED;
        first = 3;
    }
    u8 data[AIR_PACKET_MAX];
    unsigned len = 0;
    for (size_t i = first; i < w.size(); i++) {
        const std::string &h = w[i];
        if (h.size() != 2 || !isxdigit((unsigned char)h[0]) || !isxdigit((unsigned char)h[1]))
            fail("bad hex", h);
        // Tested before the store, so len stops at the chip's limit. That limit must not exceed
        // AIR_PACKET_MAX, the size of data.
        if (len >= EMU_AirPacketMax(module)) fail("packet too long for", w[1]);
        data[len++] = (u8)strtoul(h.c_str(), nullptr, 16);
    }
    if (len == 0) fail("no bytes for", w[1]);
    if (!EMU_AirQueue(module, data, len, framing))
        tfp_printf("receive: %s queue full (%d packets), packet refused\n", chips[module],
                   (int)AIR_QUEUE_CAP);
}

// "print servos" and "print link": what the bench receiver decoded and how
// the link went.
void print_receiver(const std::string &what) {
    if (!EMU_RadioReceiverOn()) fail("print needs --radio-bench receiver:", what);
    EmuRxLink l;
    EMU_RxLink(&l);
    char buf[160];
    int n;
    if (what == "link") {
        n = snprintf(buf, sizeof(buf), "link: bound %d received %u missed %u bad %u\n", l.bound,
                     (unsigned)l.received, (unsigned)l.missed, (unsigned)l.bad);
    } else {
        n = snprintf(buf, sizeof(buf), "servos:");
        for (int i = 0; i < RX_SERVOS; i++)
            n += l.carried & (1u << i) ? snprintf(buf + n, sizeof(buf) - (size_t)n, " %d", l.servo[i])
                                       : snprintf(buf + n, sizeof(buf) - (size_t)n, " -");
        n += snprintf(buf + n, sizeof(buf) - (size_t)n, "\n");
    }
    printstr(buf, n);
}

// The telemetry index a name stands for on the telemetry page (short or long
// name, any case); 0 when none.
int sensor_of(const std::string &name) {
    char text[40];
    auto same = [&](const char *t) { return !strcasecmp(t, name.c_str()); };
    for (int i = 1; i < TELEM_GPS_LAST; i++) {
        if (i > TELEMETRY_GetNumTelemSrc() && i < TELEM_GPS_LAT) continue;
        if (same(TELEMETRY_ShortName(text, (unsigned)i)) || same(TELEMETRY_Name(text, (unsigned)i))) return i;
    }
    return 0;
}

// "telemetry NAME VALUE": the bench receiver reports VALUE (in the page's
// units) for NAME from its next telemetry slots.
void telemetry_command(const std::vector<std::string> &w) {
    if (w.size() < 3) fail("wrong number of arguments for", w[0]);
    if (!EMU_RadioReceiverOn()) fail("telemetry needs --radio-bench receiver:", w[1]);
    int id = sensor_of(w[1]);
    if (!id) fail("unknown sensor", w[1]);
    std::string value = w[2];
    for (size_t i = 3; i < w.size(); i++) value += " " + w[i];
    s32 v;
    const std::string bad = "bad value for " + w[1] + ":", range = "value out of range for " + w[1] + ":";
    if (!TELEMETRY_ParseValue((unsigned)id, value.c_str(), &v)) fail(bad.c_str(), value);
    switch (EMU_RxSetTelemetry(id, v)) {
        case RX_TELEM_OK:
            break;
        case RX_TELEM_NOT_CARRIED:
            fail("the protocol's telemetry does not carry", w[1]);
        case RX_TELEM_RANGE:
            fail(range.c_str(), value);
    }
}

// "telemetry:" then NAME=TEXT for every value the firmware holds as current.
void print_telemetry() {
    std::string out = "telemetry:";
    char name[40], text[64];
    for (int i = 1; i < TELEM_GPS_LAST; i++) {
        if (i > TELEMETRY_GetNumTelemSrc() && i < TELEM_GPS_LAT) continue;
        if (!TELEMETRY_IsUpdated(i)) continue;
        TELEMETRY_GetValueStr(text, (unsigned)i);
        const char *t = text;
        while (*t == ' ') t++;
        out += " ";
        out += TELEMETRY_ShortName(name, (unsigned)i);
        out += "=";
        out += t;
    }
    out += "\n";
    printstr(out.c_str(), (int)out.size());
}

// joystick attach AXES BUTTONS HATS [controller] | axis N VALUE | button N 0|1
// | hat N VALUE | detach: a virtual device, read at once as a real one is.
void joystick_command(const std::vector<std::string> &w) {
    if (w.size() < 2) fail("wrong number of arguments for", w[0]);
    const std::string &sub = w[1];
    size_t argc = w.size() - 2;
    if (!JOYSTICK_Active()) fail("joystick needs the --joystick option:", sub);
    int ok;
    if (sub == "attach") {
        // w[5] exists only with four arguments, so the count has to be tested before the word.
        if (argc < 3 || argc > 4 || (argc == 4 && w[5] != "controller"))
            fail("joystick attach takes", "AXES BUTTONS HATS [controller]");
        ok = JOYSTICK_AttachVirtual((int)number(w[2], 0, JOY_MAX_AXES), (int)number(w[3], 0, JOY_MAX_BUTTONS),
                                    (int)number(w[4], 0, JOY_MAX_HATS), argc == 4);
    } else if (sub == "axis" || sub == "button" || sub == "hat") {
        if (argc != 2) fail("wrong number of arguments for joystick", sub);
        long lo = sub == "axis" ? -32768 : 0, hi = sub == "axis" ? 32767 : sub == "button" ? 1 : 15;
        ok =
            JOYSTICK_SetVirtual(sub[0], (int)number(w[2], 0, JOY_MAX_BUTTONS - 1), (int)number(w[3], lo, hi));
    } else if (sub == "detach") {
        if (argc != 0) fail("wrong number of arguments for joystick", sub);
        ok = JOYSTICK_DetachVirtual();
    } else {
        fail("unknown joystick command", sub);
    }
    if (!ok) fail("joystick command failed:", sub);
    JOYSTICK_Poll();
}

void execute(const std::vector<std::string> &w) {
    const std::string &cmd = w[0];
    size_t argc = w.size() - 1;
    auto need = [&](size_t lo, size_t hi) {
        if (argc < lo || argc > hi) fail("wrong number of arguments for", cmd);
    };
    if (cmd == "wait") {
        need(1, 1);
        wait_for(number(w[1], 0, INT_MAX));
    } else if (cmd == "key") {
        need(1, 2);
        Key k = key_of(w[1]);
        long ms = argc == 2 ? number(w[2], 0, INT_MAX) : 100;
        key_down(k);
        wait_for(ms);
        run.after = AFTER_KEYUP;
        run.after_key = k;
    } else if (cmd == "keydown" || cmd == "keyup") {
        need(1, 1);
        Key k = key_of(w[1]);
        if (cmd == "keydown")
            key_down(k);
        else
            key_up(k);
    } else if (cmd == "touch" || cmd == "touchdown" || cmd == "touchmove") {
        need(2, cmd == "touch" ? 3 : 2);
        int x = (int)number(w[1], 0, LCD_WIDTH - 1);
        int y = (int)number(w[2], 0, LCD_HEIGHT - 1);
        if (cmd == "touchmove")
            emu_mouse_drag(x, y + SCREEN_TOP);
        else
            emu_mouse_press(x, y + SCREEN_TOP);
        if (cmd == "touch") {
            wait_for(argc == 3 ? number(w[3], 0, INT_MAX) : 100);
            run.after = AFTER_TOUCHUP;
        }
    } else if (cmd == "touchup") {
        need(0, 0);
        emu_mouse_release();
    } else if (cmd == "screenshot") {
        need(1, 1);
        std::string path = w[1][0] == '/' ? w[1] : run.start_dir + "/" + w[1];
        // A picture the script asked for and did not get is no success: the
        // run ends here as for any other wrong line.
        if (!EMU_WritePng(path.c_str(), gui.image, LCD_WIDTH, LCD_HEIGHT)) {
            tfp_printf("Couldn't write screenshot: %s\n", w[1].c_str());
            fail("cannot write screenshot", w[1]);
        }
    } else if (cmd == "print") {
        need(1, 1);
        if (w[1] == "channels")
            print_values("channels:", NUM_OUT_CHANNELS, channel_value);
        else if (w[1] == "inputs")
            print_values("inputs:", NUM_TX_INPUTS, CHAN_ReadInput);
        else if (w[1] == "page")
            print_page();
        else if (w[1] == "panel")
            print_panel();
        else if (w[1] == "servos" || w[1] == "link")
            print_receiver(w[1]);
        else if (w[1] == "telemetry")
            print_telemetry();
        else
            fail("unknown print", w[1]);
    } else if (cmd == "power") {
        need(0, 0);
        gui.powerdown = 1;  // what the power key does; taken back only by a failed save
    } else if (cmd == "receive") {
        receive(w);
    } else if (cmd == "telemetry") {
        telemetry_command(w);
    } else if (cmd == "joystick") {
        joystick_command(w);
    } else if (cmd == "close") {
        need(1, 1);
        if (w[1] != "save" && w[1] != "nosave") fail("close takes save or nosave, not", w[1]);
        EMU_CloseAndExit(w[1] == "save");
    } else {
        fail("unknown command", cmd);
    }
}

// Reads the next line and counts it. A script is text: a line longer than
// MAX_LINE or one holding a NUL byte is an error naming that line, never a
// silent cut; a UTF-8 byte-order mark that an editor put before the first
// line is not part of it.
int read_line(std::string &out) {
    out.clear();
    int c;
    bool any = false;
    while ((c = fgetc(run.fh)) != EOF) {
        if (!any) run.line++;
        any = true;
        if (c == '\n') break;
        if (out.size() >= MAX_LINE)
            fail_line("line too long (more than " + std::to_string(MAX_LINE) + " characters)");
        if (c == 0) fail_line("NUL byte at column " + std::to_string(out.size() + 1) + " (a script is text)");
        out.push_back((char)c);
    }
    if (run.line == 1 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
    return any;
}
}  // namespace

int SCRIPT_Open(const char *path) {
    run = Runner();
    char cwd[4096];
    run.start_dir = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
    if (!strcmp(path, "-")) {
        run.fh = stdin;
    } else {
        run.fh = fopen(path, "r");
        if (!run.fh) {
            CONSOLE_Error("script: cannot open '%s': %s\n", path, strerror(errno));
            return 0;
        }
        // A directory opens, and reads as an empty script.
        struct stat st;
        if (fstat(fileno(run.fh), &st) == 0 && S_ISDIR(st.st_mode)) {
            CONSOLE_Error("script: '%s' is a directory, not a script\n", path);
            fclose(run.fh);
            run.fh = nullptr;
            return 0;
        }
    }
    run.active = 1;
    return 1;
}

int SCRIPT_Active() {
    return run.active;
}

int SCRIPT_RunDue() {
    if (!run.active) return 0;
    std::string text;
    for (;;) {
        if (run.waiting) {
            if ((s32)(CLOCK_getms() - run.until) < 0) return 1;
            run.waiting = 0;
            if (run.after == AFTER_KEYUP) key_up(run.after_key);
            if (run.after == AFTER_TOUCHUP) emu_mouse_release();
            run.after = AFTER_NONE;
        }
        if (!read_line(text)) {
            run.active = 0;
            if (run.fh != stdin) fclose(run.fh);
            run.fh = nullptr;
            return 0;
        }
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::vector<std::string> w = split(text.c_str());
        if (!w.empty()) execute(w);
    }
}
