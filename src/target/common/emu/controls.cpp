// Sticks, knobs, switches, buttons and the touch panel, played on the host's
// keyboard and mouse. The firmware only polls the CHAN_/ScanButtons/SPITouch_
// operations; the back-ends feed the emu_ key and mouse events in.
#include <atomic>
#include <cstring>

#include "target.h"
#include "target/common/emu/joystick.h"

// Button order 1..18: the twelve trim buttons are the shifted letters, then
// the cursor keys, Return and Escape.
const u16 keymap[NUM_TX_BUTTONS + 1] = {
    'A', 'Q', 'D', 'E',          'S',           'W',          'F',        'R', 'G',
    'T', 'H', 'Y', EMU_KEY_LEFT, EMU_KEY_RIGHT, EMU_KEY_DOWN, EMU_KEY_UP, 13,  EMU_KEY_ESCAPE,
    0,
};

const char *const emu_shortcuts[NUM_TX_INPUTS] = {
    "r/f", "q/a", "e/d", "w/s", "o/l", "p/;", "t/g", "y/h", "u/j", "i/k", "x", "x", "x", "c", "c", "c",
    "v",   "v",   "v",   "z",   "z",   "b",   "b",   "b",   "n",   "n",   "n", "m", "m", ",", ",",
};

namespace {

struct {
    s32 xscale, yscale, xoffset, yoffset;
} calibration = {65536, 65536, 0, 0};

// Which host key set each button, so a release always frees the button it
// pressed even when Shift changed in between (the key text differs then).
int button_key[NUM_TX_BUTTONS];

enum KeyKind { STICK_UP, STICK_DOWN, SWITCH_NEXT };
struct KeyAction {
    char key;
    int Gui::*field;
    KeyKind kind;
};
constexpr KeyAction key_actions[] = {
    {'r', &Gui::aileron, STICK_UP},    {'f', &Gui::aileron, STICK_DOWN}, {'q', &Gui::elevator, STICK_UP},
    {'a', &Gui::elevator, STICK_DOWN}, {'e', &Gui::throttle, STICK_UP},  {'d', &Gui::throttle, STICK_DOWN},
    {'w', &Gui::rudder, STICK_UP},     {'s', &Gui::rudder, STICK_DOWN},  {'o', &Gui::aux2, STICK_UP},
    {'l', &Gui::aux2, STICK_DOWN},     {'p', &Gui::aux3, STICK_UP},      {';', &Gui::aux3, STICK_DOWN},
    {'t', &Gui::aux4, STICK_UP},       {'g', &Gui::aux4, STICK_DOWN},    {'y', &Gui::aux5, STICK_UP},
    {'h', &Gui::aux5, STICK_DOWN},     {'u', &Gui::aux6, STICK_UP},      {'j', &Gui::aux6, STICK_DOWN},
    {'i', &Gui::aux7, STICK_UP},       {'k', &Gui::aux7, STICK_DOWN},    {'x', &Gui::rud_dr, SWITCH_NEXT},
    {'c', &Gui::ele_dr, SWITCH_NEXT},  {'v', &Gui::ail_dr, SWITCH_NEXT}, {'z', &Gui::gear, SWITCH_NEXT},
    {'b', &Gui::mix, SWITCH_NEXT},     {'n', &Gui::fmod, SWITCH_NEXT},   {'m', &Gui::hold, SWITCH_NEXT},
    {',', &Gui::trn, SWITCH_NEXT},
};

// Analogue inputs 1..10 in input order.
constexpr int Gui::*analog_fields[INP_HAS_CALIBRATION] = {
    &Gui::aileron, &Gui::elevator, &Gui::throttle, &Gui::rudder, &Gui::aux2,
    &Gui::aux3,    &Gui::aux4,     &Gui::aux5,     &Gui::aux6,   &Gui::aux7,
};

// Switch inputs 11..31: first input number, positions and the press counter.
struct SwitchInput {
    int first;
    int positions;
    int Gui::*counter;
};
constexpr SwitchInput switch_inputs[] = {
    {11, 3, &Gui::rud_dr}, {14, 3, &Gui::ele_dr}, {17, 3, &Gui::ail_dr}, {20, 2, &Gui::gear},
    {22, 3, &Gui::mix},    {25, 3, &Gui::fmod},   {28, 2, &Gui::hold},   {30, 2, &Gui::trn},
};
static_assert(switch_inputs[7].first + switch_inputs[7].positions - 1 == NUM_TX_INPUTS);

// A game controller sets an analogue input at its full resolution rather than
// in key steps; the fine value holds until a key moves that input again. The
// tick reads these between any two main-thread instructions: lock-free atomics.
std::atomic<s32> fine_value[INP_HAS_CALIBRATION];
std::atomic<u8> fine_set[INP_HAS_CALIBRATION];
static_assert(std::atomic<s32>::is_always_lock_free && std::atomic<u8>::is_always_lock_free);

constexpr int STICK_MAX = 10;
constexpr int SWITCH_COUNTS = 6;  // press counters run 0..5, a multiple of 2 and of 3

// Input 1..31: the control that answers it; for a switch input also its
// position, the switch's number of positions (0 for an analogue input) and
// its reading for each of the counters the keys give (0..5).
struct InputRead {
    int Gui::*field;
    u8 position;
    u8 positions;
    s32 reading[SWITCH_COUNTS];
};
struct InputReads {
    InputRead of[NUM_TX_INPUTS + 1];
};
constexpr InputReads make_input_reads() {
    InputReads t{};
    for (int i = 0; i < INP_HAS_CALIBRATION; i++) t.of[i + 1] = {analog_fields[i], 0, 0, {}};
    for (const SwitchInput &s : switch_inputs)
        for (int p = 0; p < s.positions; p++) {
            InputRead &r = t.of[s.first + p];
            r = {s.counter, (u8)p, (u8)s.positions, {}};
            for (int k = 0; k < SWITCH_COUNTS; k++)
                r.reading[k] = k % s.positions == p ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;
        }
    return t;
}
constexpr InputReads input_read_table = make_input_reads();
constexpr const InputRead *input_reads = input_read_table.of;
constexpr bool every_input_read() {
    for (int i = 1; i <= NUM_TX_INPUTS; i++)
        if (!input_reads[i].field) return false;
    return true;
}
static_assert(every_input_read(), "an input no control answers");
static_assert(input_reads[INP_HAS_CALIBRATION].positions == 0 && input_reads[NUM_TX_INPUTS].positions == 2);
static_assert(input_reads[13].reading[2] == CHAN_MAX_VALUE && input_reads[13].reading[3] == CHAN_MIN_VALUE);

int find_button(int code, int shift) {
    if (shift && code >= 'a' && code <= 'z') code -= 32;
    for (int i = 0; keymap[i]; i++) {
        if (keymap[i] == code) return i;
    }
    return -1;
}

int lookup_button(int code, const char *text, int shift) {
    if (text && text[0]) {
        int i = find_button((u8)text[0], shift);
        if (i >= 0) return i;
    }
    int i = find_button(code, shift);
    // The Return entry is the character it types; a back-end that sends the
    // key without its text still means the same key.
    if (i < 0 && code == EMU_KEY_RETURN) i = find_button('\r', shift);
    return i;
}

// A key steps on from where a controller left the input: the nearest step.
void take_over_input(int Gui::*field) {
    for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
        if (analog_fields[i] != field || !fine_set[i].load(std::memory_order_relaxed)) continue;
        s32 v = fine_value[i].load(std::memory_order_relaxed);
        gui.*field = (v + 10000 + 1000) / 2000;
        fine_set[i].store(0, std::memory_order_relaxed);
    }
}

void apply_key(int code) {
    for (const KeyAction &a : key_actions) {
        if ((u8)a.key != code) continue;
        if (a.kind != SWITCH_NEXT) take_over_input(a.field);
        int &v = gui.*a.field;
        if (a.kind == STICK_UP) {
            if (v < STICK_MAX) v++;
        } else if (a.kind == STICK_DOWN) {
            if (v > 0) v--;
        } else {
            v = (v + 1) % SWITCH_COUNTS;
        }
        gui.dr = gui.ail_dr;
        return;
    }
}

// A click can be shorter than the gap between two touch polls: the press and
// the release then arrive in the same host event pass. The press is latched
// until a poll has read it, and the release waits for the next event pass, so
// the firmware sees one touch (pressed at one poll, released at the next).
struct {
    u8 unread;       // a press no SPITouch_IRQ call has reported yet
    u8 release_due;  // the mouse was let go before the press was read
} touch_latch;

u16 clamp_u16(s64 v) {
    return (u16)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

void touch_at(int wx, int wy) {
    int x = wx < 0 ? 0 : wx >= LCD_WIDTH ? LCD_WIDTH - 1 : wx;
    int y = wy - EMU_IMAGE_YPOS;
    y = y < 0 ? 0 : y >= LCD_HEIGHT ? LCD_HEIGHT - 1 : y;
    gui.mouse = 1;
    // Signed 64-bit so a large calibration factor cannot overflow; a result
    // outside the panel's 16-bit range is held at its edge instead of wrapping.
    gui.mousex = clamp_u16((s64)calibration.xscale * x / 65536 + calibration.xoffset);
    gui.mousey = clamp_u16((s64)calibration.yscale * y / 65536 + calibration.yoffset);
}

}  // namespace

void emu_key_down(int code, const char *text, int shift) {
    int b = lookup_button(code, text, shift);
    if (b >= 0) {
        gui.buttons |= 1u << b;
        button_key[b] = code;
        return;
    }
    if (text && (strcmp(text, "\\") == 0 || strcmp(text, "'") == 0)) {
        gui.powerdown = 1;
        return;
    }
    apply_key(code);
}

void emu_key_up(int code, const char *text, int shift) {
    int b = lookup_button(code, text, shift);
    if (b >= 0) gui.buttons &= ~(1u << b);
    for (int i = 0; i < NUM_TX_BUTTONS; i++) {
        if ((gui.buttons & (1u << i)) && button_key[i] == code) gui.buttons &= ~(1u << i);
    }
}

void emu_mouse_press(int wx, int wy) {
    touch_at(wx, wy);
    touch_latch.unread = 1;
    touch_latch.release_due = 0;
}

void emu_mouse_drag(int wx, int wy) {
    touch_at(wx, wy);
}

void emu_mouse_release() {
    if (touch_latch.unread && gui.mouse) {
        touch_latch.release_due = 1;
        return;
    }
    gui.mouse = 0;
}

void emu_touch_settle() {
    if (!touch_latch.release_due || touch_latch.unread) return;
    touch_latch.release_due = 0;
    gui.mouse = 0;
}

void EMU_SetInput(int input, s32 value) {
    if (input < 1 || input > INP_HAS_CALIBRATION) return;
    value = value < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : value > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : value;
    fine_value[input - 1].store(value, std::memory_order_relaxed);
    fine_set[input - 1].store(1, std::memory_order_relaxed);
}

void EMU_SetSwitch(int sw, int pos) {
    if (sw < 0 || sw >= (int)(sizeof(switch_inputs) / sizeof(switch_inputs[0]))) return;
    int &k = gui.*switch_inputs[sw].counter;
    if (pos < 0)
        k = (k + 1) % SWITCH_COUNTS;
    else if (pos < switch_inputs[sw].positions)
        k = pos;  // counter == position: k mod positions gives it back
    gui.dr = gui.ail_dr;
}

void EMU_SetButton(int button, int held) {
    if (button < 1 || button > NUM_TX_BUTTONS) return;
    if (held)
        gui.buttons |= 1u << (button - 1);
    else
        gui.buttons &= ~(1u << (button - 1));
    button_key[button - 1] = 0;
}

void EMU_ClearFineInputs() {
    for (auto &f : fine_set) f.store(0, std::memory_order_relaxed);
}

s32 CHAN_ReadInput(int channel) {
    // The mixer reads every input in every run: one table look-up finds the
    // control, and a switch input's reading for its counter.
    if ((unsigned)(channel - 1) >= NUM_TX_INPUTS) return 0;
    const InputRead &r = input_reads[channel];
    const int v = gui.*r.field;
    if (!r.positions) {
        if (fine_set[channel - 1].load(std::memory_order_relaxed))
            return fine_value[channel - 1].load(std::memory_order_relaxed);
        return v * 2000 - 10000;
    }
    if ((unsigned)v < SWITCH_COUNTS) return r.reading[v];
    return v % r.positions == r.position ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;  // a counter set beyond the keys'
}

s32 CHAN_ReadRawInput(int channel) {
    return CHAN_ReadInput(channel);
}

void CHAN_Init() {}

u32 ScanButtons() {
    return gui.buttons;
}

int SPITouch_IRQ() {
    touch_latch.unread = 0;
    return gui.mouse;
}

struct touch SPITouch_GetCoords() {
    struct touch t = {gui.mousex, gui.mousey, 0, 0};
    return t;
}

void SPITouch_Calibrate(s32 xscale, s32 yscale, s32 xoffset, s32 yoffset) {
    calibration.xscale = xscale;
    calibration.yscale = yscale;
    calibration.xoffset = xoffset;
    calibration.yoffset = yoffset;
}

void SPITouch_Init() {}

void set_stick_positions() {
    for (int Gui::*f : analog_fields) gui.*f = STICK_MAX / 2;
    // The throttle stick rests at the bottom: the right vertical stick in
    // modes 1 and 3, the left vertical stick in modes 2 and 4.
    if (Transmitter.mode == MODE_2 || Transmitter.mode == MODE_4)
        gui.elevator = 0;
    else
        gui.throttle = 0;
    gui.init = 0;
    // The start positions are the keyboard's; a controller's sticks stand
    // where they stand, so they are read again.
    EMU_ClearFineInputs();
    JOYSTICK_Reapply();
}
