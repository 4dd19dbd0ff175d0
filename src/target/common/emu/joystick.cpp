// A game controller, or a transmitter in USB-joystick mode, as the sticks,
// knobs, switches and buttons. Only SDL's joystick and game-controller
// subsystems run; the window stays the toolkit's. Everything here runs on the
// main thread at the back-end's event checks: a new reading goes into the
// control state the keys use, which the mixer reads on the tick.
//
// A control of the device is applied when it changes, so the keyboard keeps
// working beside it: whichever moved last wins. A device that goes away
// leaves its controls where they were; while none is open, the next one
// plugged in is taken.
#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "inputs.h"
#include "target/common/emu/joystick.h"

namespace {
constexpr int UNREAD = INT_MIN;  // an axis reading that never comes from the device

struct Device {
    int started;
    int want;  // device index asked for, -1 the first
    SDL_Joystick *js;
    SDL_JoystickID id;
    char name[JOY_NAME_LEN];
    int axes, buttons, hats;
    JoyMap map;
    int last_axis[JOY_MAX_AXES];
    u8 last_button[JOY_MAX_BUTTONS];
    u8 last_hat[JOY_MAX_HATS];
    u32 last_check_ms;
    SDL_Joystick *virt;  // the virtual device attached by a test or script
    SDL_JoystickID virt_id;
    // calibration
    int cal_min[JOY_MAX_AXES], cal_max[JOY_MAX_AXES];
};
Device dev;

int min_int(int a, int b) {
    return a < b ? a : b;
}

// ------------------------------------------------------------ default mapping
// What a game controller's parts drive, by SDL's names for them.
struct GcPart {
    const char *name;
    const char *target;
    u8 invert, deadzone;
};
constexpr GcPart gc_parts[] = {
    // SDL's vertical axes grow downwards; a stick pushed up is +100 %.
    {"leftx", "LEFT_H", 0, 5},
    {"lefty", "LEFT_V", 1, 5},
    {"rightx", "RIGHT_H", 0, 5},
    {"righty", "RIGHT_V", 1, 5},
    {"lefttrigger", "AUX2", 0, 0},
    {"righttrigger", "AUX3", 0, 0},
    {"a", "GEAR", 0, 0},
    {"b", "FMODE", 0, 0},
    {"x", "MIX", 0, 0},
    {"y", "HOLD", 0, 0},
    {"leftshoulder", "RUD_DR", 0, 0},
    {"rightshoulder", "AIL_DR", 0, 0},
    {"leftstick", "ELE_DR", 0, 0},
    {"rightstick", "TRN", 0, 0},
    {"dpup", "UP", 0, 0},
    {"dpdown", "DOWN", 0, 0},
    {"dpleft", "LEFT", 0, 0},
    {"dpright", "RIGHT", 0, 0},
    {"start", "ENTER", 0, 0},
    {"back", "EXIT", 0, 0},
};

// One "part:binding" of SDL's mapping text: a3 (axis), b2 (button), h0.4 (hat).
void bind_part(JoyMap *map, const char *part, const char *bind) {
    for (const GcPart &p : gc_parts) {
        if (strcmp(part, p.name) != 0) continue;
        JoyTarget t;
        JOYMAP_ParseTarget(p.target, &t);
        int n = 0, bit = 0;
        if (bind[0] == 'a' && sscanf(bind + 1, "%d", &n) == 1 && n >= 0 && n < JOY_MAX_AXES &&
            t.kind == JT_INPUT) {
            map->axis[n].target = t;
            map->axis[n].invert = p.invert;
            map->axis[n].deadzone = p.deadzone;
        } else if (bind[0] == 'b' && sscanf(bind + 1, "%d", &n) == 1 && n >= 0 && n < JOY_MAX_BUTTONS &&
                   t.kind != JT_INPUT) {
            map->button[n] = t;
        } else if (bind[0] == 'h' && sscanf(bind + 1, "%d.%d", &n, &bit) == 2 && n >= 0 && n < JOY_MAX_HATS &&
                   t.kind != JT_INPUT) {
            for (int d = 0; d < JOY_HAT_DIRS; d++)
                if (bit == 1 << d) map->hat[n][d] = t;
        }
        return;
    }
}

// A game controller: the parts SDL knows for it; anything else: the
// common transmitter layout.
void default_map(int index, JoyMap *map) {
    if (!SDL_IsGameController(index)) {
        JOYMAP_DefaultTransmitter(map);
        return;
    }
    JOYMAP_Clear(map);
    char *mapping = SDL_GameControllerMappingForDeviceIndex(index);
    if (!mapping) return;
    // guid,name,part:bind,...
    char *save = nullptr;
    int field = 0;
    for (char *tok = strtok_r(mapping, ",", &save); tok; tok = strtok_r(nullptr, ",", &save), field++) {
        char *colon = strchr(tok, ':');
        if (field < 2 || !colon) continue;
        *colon = 0;
        bind_part(map, tok, colon + 1);
    }
    SDL_free(mapping);
}

// ------------------------------------------------------------ opening
void forget_readings() {
    for (int &a : dev.last_axis) a = UNREAD;
    memset(dev.last_button, 0, sizeof(dev.last_button));
    memset(dev.last_hat, 0, sizeof(dev.last_hat));
}

int open_device(int index) {
    SDL_Joystick *js = SDL_JoystickOpen(index);
    if (!js) {
        tfp_printf("Joystick %d: cannot open: %s\n", index, SDL_GetError());
        return 0;
    }
    dev.js = js;
    dev.id = SDL_JoystickInstanceID(js);
    const char *name = SDL_JoystickName(js);
    snprintf(dev.name, sizeof(dev.name), "%s", name ? name : "Joystick");
    dev.axes = min_int(SDL_JoystickNumAxes(js), JOY_MAX_AXES);
    dev.buttons = min_int(SDL_JoystickNumButtons(js), JOY_MAX_BUTTONS);
    dev.hats = min_int(SDL_JoystickNumHats(js), JOY_MAX_HATS);
    default_map(index, &dev.map);
    char path[1024];
    int from_file = JOYMAP_Path(path, sizeof(path)) && JOYMAP_Load(path, dev.name, &dev.map);
    tfp_printf("Joystick: %s (%d axes, %d buttons, %d hats), %s\n", dev.name, dev.axes, dev.buttons, dev.hats,
               from_file                     ? "mapping from joystick.ini"
               : SDL_IsGameController(index) ? "game controller mapping"
                                             : "transmitter mapping (AETR)");
    forget_readings();
    return 1;
}

void close_device() {
    if (dev.js) SDL_JoystickClose(dev.js);  // one reference each, even on the virtual device
    dev.js = nullptr;
}

int start_sdl() {
    if (dev.started) return 1;
    // The firmware owns the process's signals and the toolkit the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        tfp_printf("Joystick: SDL could not start: %s\n", SDL_GetError());
        return 0;
    }
    // Positions are read from the device state at each check; their events
    // would only fill the queue.
    for (Uint32 t = SDL_JOYAXISMOTION; t < SDL_JOYDEVICEADDED; t++) SDL_EventState(t, SDL_IGNORE);
    SDL_EventState(SDL_JOYBATTERYUPDATED, SDL_IGNORE);
    for (Uint32 t = SDL_CONTROLLERAXISMOTION; t <= SDL_CONTROLLERSENSORUPDATE; t++)
        SDL_EventState(t, SDL_IGNORE);
    dev.started = 1;
    return 1;
}

// ------------------------------------------------------------ reading
void drive(const JoyTarget &t, int pressed, int edge) {
    switch (t.kind) {
        case JT_SWITCH_NEXT:
            if (pressed && edge) EMU_SetSwitch(t.index, -1);
            break;
        case JT_SWITCH_POS:
            if (pressed && edge) EMU_SetSwitch(t.index, t.pos);
            break;
        case JT_BUTTON:
            if (edge) EMU_SetButton(t.index, pressed);
            break;
        default:
            break;
    }
}

void read_device() {
    for (int i = 0; i < dev.axes; i++) {
        const JoyAxis &a = dev.map.axis[i];
        int raw = SDL_JoystickGetAxis(dev.js, i);
        if (raw == dev.last_axis[i]) continue;
        dev.last_axis[i] = raw;
        int input = a.target.kind == JT_INPUT      ? a.target.index
                    : a.target.kind == JT_FUNCTION ? (int)MIXER_MapChannel(a.target.index)
                                                   : 0;
        if (input) EMU_SetInput(input, JOYMAP_AxisValue(&a, raw));
    }
    for (int i = 0; i < dev.buttons; i++) {
        u8 b = SDL_JoystickGetButton(dev.js, i) ? 1 : 0;
        if (b == dev.last_button[i]) continue;
        dev.last_button[i] = b;
        drive(dev.map.button[i], b, 1);
    }
    for (int h = 0; h < dev.hats; h++) {
        u8 v = SDL_JoystickGetHat(dev.js, h) & 0x0F;
        u8 changed = v ^ dev.last_hat[h];
        dev.last_hat[h] = v;
        for (int d = 0; d < JOY_HAT_DIRS; d++)
            if (changed & (1 << d)) drive(dev.map.hat[h][d], (v >> d) & 1, 1);
    }
}

// After one update: only the plug events are queued (see start_sdl), taken
// without pumping again as SDL_PollEvent would.
void device_events() {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED) > 0) {
        if (e.type == SDL_JOYDEVICEADDED && !dev.js && (dev.want < 0 || e.jdevice.which == dev.want)) {
            open_device(e.jdevice.which);
        } else if (e.type == SDL_JOYDEVICEREMOVED && dev.js && e.jdevice.which == dev.id) {
            tfp_printf("Joystick removed: %s; its controls stay where they are\n", dev.name);
            close_device();
        }
    }
}

int find_index(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
}
}  // namespace

int JOYSTICK_Start(int index) {
    if (!start_sdl()) return 0;
    dev.want = index;
    int n = SDL_NumJoysticks();
    int pick = index < 0 ? 0 : index;
    if (pick < n) {
        if (!open_device(pick)) return 1;
    } else if (index < 0 || n == 0) {
        tfp_printf("Joystick: no game controller found; the keyboard works, and one plugged in is taken\n");
    } else {
        tfp_printf("Joystick: no device %d (%d found); the keyboard works, and one plugged in is taken\n",
                   index, n);
    }
    // The events of the devices already there: handled now, not as new ones.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_JOYDEVICEADDED, SDL_JOYDEVICEADDED);
    return 1;
}

int JOYSTICK_Active() {
    return dev.started;
}

void JOYSTICK_Poll() {
    if (!dev.started) return;
    // The joystick part of SDL's pump alone: device state and hot-plug.
    SDL_JoystickUpdate();
    device_events();
    if (dev.js) read_device();
}

void JOYSTICK_Check() {
    // The window wakes on every tick signal; one read per millisecond of
    // clock is as fresh as the mixer can use, at a fraction of the cost.
    u32 now = CLOCK_getms();
    if (!dev.started || now == dev.last_check_ms) return;
    dev.last_check_ms = now;
    JOYSTICK_Poll();
}

void JOYSTICK_Reapply() {
    for (int &a : dev.last_axis) a = UNREAD;
}

void JOYSTICK_Stop() {
    if (!dev.started) return;
    JOYSTICK_DetachVirtual();
    close_device();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    dev = Device();
}

int JOYSTICK_List() {
    if (!start_sdl()) return 0;
    int n = SDL_NumJoysticks();
    if (n == 0) tfp_printf("No joysticks found\n");
    for (int i = 0; i < n; i++) {
        SDL_Joystick *js = SDL_JoystickOpen(i);
        if (!js) continue;
        const char *name = SDL_JoystickName(js);
        tfp_printf("%d: %s (%d axes, %d buttons, %d hats)%s\n", i, name ? name : "Joystick",
                   SDL_JoystickNumAxes(js), SDL_JoystickNumButtons(js), SDL_JoystickNumHats(js),
                   SDL_IsGameController(i) ? ", game controller" : "");
        SDL_JoystickClose(js);
    }
    return n;
}

// ------------------------------------------------------------ calibration
int JOYSTICK_CalibrateBegin(int index) {
    if (!start_sdl()) return 0;
    dev.want = index;
    int pick = index < 0 ? 0 : index;
    if (pick >= SDL_NumJoysticks()) {
        tfp_printf("Joystick: no device to calibrate\n");
        return 0;
    }
    if (!dev.js && !open_device(pick)) return 0;
    SDL_JoystickUpdate();
    for (int i = 0; i < dev.axes; i++) dev.cal_min[i] = dev.cal_max[i] = SDL_JoystickGetAxis(dev.js, i);
    return 1;
}

void JOYSTICK_CalibrateSample() {
    if (!dev.js) return;
    SDL_JoystickUpdate();
    for (int i = 0; i < dev.axes; i++) {
        int v = SDL_JoystickGetAxis(dev.js, i);
        if (v < dev.cal_min[i]) dev.cal_min[i] = v;
        if (v > dev.cal_max[i]) dev.cal_max[i] = v;
    }
}

int JOYSTICK_CalibrateFinish() {
    if (!dev.js) return 0;
    JOYSTICK_CalibrateSample();
    for (int i = 0; i < dev.axes; i++) {
        // An axis that did not move keeps what it had.
        if (dev.cal_min[i] >= dev.cal_max[i]) {
            tfp_printf("Axis %d: not moved, calibration kept\n", i);
            continue;
        }
        JoyAxis &a = dev.map.axis[i];
        a.min = dev.cal_min[i];
        a.max = dev.cal_max[i];
        a.centre = SDL_JoystickGetAxis(dev.js, i);
        tfp_printf("Axis %d: %d %d %d\n", i, (int)a.min, (int)a.centre, (int)a.max);
    }
    char path[1024];
    if (!JOYMAP_Path(path, sizeof(path)) ||
        !JOYMAP_Save(path, dev.name, &dev.map, dev.axes, dev.buttons, dev.hats)) {
        tfp_printf("Joystick: could not write the mapping file\n");
        return 0;
    }
    tfp_printf("Calibration of %s saved to %s\n", dev.name, path);
    return 1;
}

int JOYSTICK_Calibrate(int index, int fd) {
    if (!JOYSTICK_CalibrateBegin(index)) return 1;
    tfp_printf("Move every axis to both ends, let the sticks go to their centres, then press Enter\n");
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        JOYSTICK_CalibrateSample();
        if (poll(&p, 1, 10) <= 0) continue;
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0 || c == '\n' || c == '\r') break;
    }
    return JOYSTICK_CalibrateFinish() ? 0 : 1;
}

// ------------------------------------------------------------ virtual device
int JOYSTICK_AttachVirtual(int axes, int buttons, int hats, int controller) {
    if (!start_sdl() || dev.virt) return 0;
    int index = SDL_JoystickAttachVirtual(
        controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
    if (index < 0) return 0;
    dev.virt = SDL_JoystickOpen(index);
    if (!dev.virt) {
        SDL_JoystickDetachVirtual(index);
        return 0;
    }
    dev.virt_id = SDL_JoystickInstanceID(dev.virt);
    return 1;
}

int JOYSTICK_SetVirtual(char what, int n, int value) {
    if (!dev.virt) return 0;
    int r = what == 'a'   ? SDL_JoystickSetVirtualAxis(dev.virt, n, (Sint16)value)
            : what == 'b' ? SDL_JoystickSetVirtualButton(dev.virt, n, (Uint8)value)
            : what == 'h' ? SDL_JoystickSetVirtualHat(dev.virt, n, (Uint8)value)
                          : -1;
    return r == 0;
}

int JOYSTICK_DetachVirtual() {
    if (!dev.virt) return 0;
    int index = find_index(dev.virt_id);
    SDL_Joystick *v = dev.virt;
    dev.virt = nullptr;
    // Only the handle that drives it: an open device sees the removal event
    // as it would for a real one.
    SDL_JoystickClose(v);
    return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}
