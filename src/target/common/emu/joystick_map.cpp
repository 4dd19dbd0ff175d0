// The joystick mapping file: which device axis, button or hat direction
// feeds which transmitter control, and each axis's inversion, dead zone and
// calibration. It lives in the user's configuration directory (not the
// firmware's data directory: it belongs to the host's devices, not to the
// transmitter), one section per device name:
//
//   [Device name]
//   axis0 = LEFT_H          input name, stick function or none
//   invert0 = 1             0 or 1
//   deadzone0 = 5           percent, 0..90
//   calibration0 = -32768 0 32767   minimum, centre, maximum
//   button0 = GEAR          switch (next position), switch position, button
//   hat0up = UP             hatN followed by up, right, down or left
//
// Comment lines start with ';' or '#'. Keys not given keep the device's
// default mapping. The writer replaces the device's section and copies every
// other line as it was.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "target/common/emu/joystick.h"

namespace {
// The position in this table is part of the stored meaning: JOYMAP_ParseTarget keeps entry i as
// index i + 1 and JOYMAP_TargetName takes the 1 off again, so LEFT_V is input 2. Reordering the
// entries changes what an existing index names.
constexpr const char *input_names[] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H", "AUX2",
                                       "AUX3",    "AUX4",   "AUX5",    "AUX6",   "AUX7"};
constexpr const char *function_names[] = {"AIL", "ELE", "THR", "RUD"};
struct SwitchName {
    const char *name;
    int positions;
};
// In the order of the control state's switches (controls.cpp).
constexpr SwitchName switch_names[JOY_NUM_SWITCHES] = {
    {"RUD_DR", 3}, {"ELE_DR", 3}, {"AIL_DR", 3}, {"GEAR", 2},
    {"MIX", 3},    {"FMODE", 3},  {"HOLD", 2},   {"TRN", 2},
};
constexpr const char *button_names[NUM_TX_BUTTONS] = {
    "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+", "TRIMRH-", "TRIMRH+", "TRIM_L-",
    "TRIM_L+", "TRIM_R-", "TRIM_R+", "LEFT",    "RIGHT",   "DOWN",    "UP",      "ENTER",   "EXIT",
};
constexpr const char *hat_dirs[JOY_HAT_DIRS] = {"up", "right", "down", "left"};
constexpr int RAW_MIN = -32768, RAW_MAX = 32767;
// Stays below 100 because JOYMAP_AxisValue divides by 10000 minus the dead zone in hundredths of a
// percent; at 90 the divisor is still 1000.
constexpr int MAX_DEADZONE = 90;

bool same(const char *a, const char *b) {
    return strcasecmp(a, b) == 0;
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A whole decimal number in [lo, hi].
bool parse_int(const char *s, long lo, long hi, long *out) {
    // strtol turns an empty string into 0 with nothing left over, which would pass the checks
    // below as a real 0.
    if (!*s) return false;
    char *end;
    // strtol sets errno on overflow but does not clear it, so a value left by an earlier call
    // would make a good number fail.
    errno = 0;
    long v = strtol(s, &end, 10);
    while (*end == ' ' || *end == '\t') end++;
    if (*end || errno || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// "axis12" -> 12 with prefix "axis"; the rest of the key after the number in `rest`.
bool key_index(const std::string &key, const char *prefix, int limit, int *index, std::string *rest) {
    size_t n = strlen(prefix);
    if (key.size() <= n || strncasecmp(key.c_str(), prefix, n) != 0) return false;
    size_t i = n;
    // The limit of 1000 in the loop keeps v at 9999 or less however many digits follow, so it
    // cannot overflow. For "hat0up" and prefix "hat" this gives index 0 and rest "up".
    int v = 0;
    while (i < key.size() && isdigit((unsigned char)key[i]) && v < 1000) v = v * 10 + (key[i++] - '0');
    if (i == n) return false;
    *index = v;
    *rest = key.substr(i);
    return v < limit;
}

// A section header's device name, or false when the line is none.
bool section_name(const std::string &line, std::string *name) {
    if (line.empty() || line[0] != '[') return false;
    // The last bracket closes the name, so a device name may hold brackets itself: "[Pad [2]]"
    // gives "Pad [2]". Text after it is ignored.
    size_t close = line.rfind(']');
    if (close == std::string::npos || close == 0) return false;
    *name = trim(line.substr(1, close - 1));
    return true;
}

// One key of the device's section; the error text when it is bad.
const char *apply_key(const std::string &key, const std::string &value, JoyMap *map) {
    // Values are parsed into locals and stored only once they pass, so a refused key leaves the
    // map's earlier setting in place. If a key is given twice, the last good one wins. Except for
    // hats, rest must be empty, which refuses keys such as axis0x.
    int i;
    std::string rest;
    long v;
    if (key_index(key, "axis", JOY_MAX_AXES, &i, &rest) && rest.empty()) {
        JoyTarget t;
        if (!JOYMAP_ParseTarget(value.c_str(), &t) ||
            (t.kind != JT_NONE && t.kind != JT_INPUT && t.kind != JT_FUNCTION))
            return "not an axis control";
        map->axis[i].target = t;
    } else if (key_index(key, "invert", JOY_MAX_AXES, &i, &rest) && rest.empty()) {
        if (!parse_int(value.c_str(), 0, 1, &v)) return "invert takes 0 or 1";
        map->axis[i].invert = (u8)v;
    } else if (key_index(key, "deadzone", JOY_MAX_AXES, &i, &rest) && rest.empty()) {
        if (!parse_int(value.c_str(), 0, MAX_DEADZONE, &v)) return "dead zone outside 0..90";
        map->axis[i].deadzone = (u8)v;
    } else if (key_index(key, "calibration", JOY_MAX_AXES, &i, &rest) && rest.empty()) {
        long lo, c, hi;
        char a[32], b[32], d[32], extra[2];
        // The fourth field is there to fail: a result of 4 means extra text after the maximum. The
        // centre may equal either end, which JOYMAP_AxisValue takes as an axis without a middle.
        if (sscanf(value.c_str(), "%31s %31s %31s %1s", a, b, d, extra) != 3 ||
            !parse_int(a, RAW_MIN, RAW_MAX, &lo) || !parse_int(b, RAW_MIN, RAW_MAX, &c) ||
            !parse_int(d, RAW_MIN, RAW_MAX, &hi) || lo >= hi || c < lo || c > hi)
            return "calibration needs minimum <= centre <= maximum, minimum < maximum";
        map->axis[i].min = (s32)lo;
        map->axis[i].centre = (s32)c;
        map->axis[i].max = (s32)hi;
    } else if (key_index(key, "button", JOY_MAX_BUTTONS, &i, &rest) && rest.empty()) {
        JoyTarget t;
        if (!JOYMAP_ParseTarget(value.c_str(), &t) || t.kind == JT_INPUT || t.kind == JT_FUNCTION)
            return "not a switch or button";
        map->button[i] = t;
    } else if (key_index(key, "hat", JOY_MAX_HATS, &i, &rest)) {
        int dir = -1;
        for (int d = 0; d < JOY_HAT_DIRS; d++)
            if (same(rest.c_str(), hat_dirs[d])) dir = d;
        if (dir < 0) return "unknown key";
        JoyTarget t;
        if (!JOYMAP_ParseTarget(value.c_str(), &t) || t.kind == JT_INPUT || t.kind == JT_FUNCTION)
            return "not a switch or button";
        map->hat[i][dir] = t;
    } else {
        return "unknown key";
    }
    return nullptr;
}

void add_line(std::string &out, const char *fmt, int i, const char *value) {
    char line[160];
    snprintf(line, sizeof(line), fmt, i, value);
    out += line;
}

}  // namespace

void JOYMAP_Clear(JoyMap *map) {
    memset(map, 0, sizeof(*map));
    // All-zero limits would be an empty range, so each axis gets the full raw range: without
    // calibration raw 32767 maps to 10000 and -32768 to -10000.
    for (JoyAxis &a : map->axis) {
        a.min = RAW_MIN;
        a.centre = 0;
        a.max = RAW_MAX;
    }
}

void JOYMAP_DefaultTransmitter(JoyMap *map) {
    JOYMAP_Clear(map);
    // Inputs and functions count from 1, switches from 0. Axes 0 to 3 thus become AIL, ELE, THR
    // and RUD, axes 4 to 9 become AUX2 to AUX7, and button 3 steps GEAR.
    for (int i = 0; i < 4; i++) map->axis[i].target = {JT_FUNCTION, (u8)(i + 1), 0};
    for (int i = 4; i < 10; i++) map->axis[i].target = {JT_INPUT, (u8)(i + 1), 0};
    for (int s = 0; s < JOY_NUM_SWITCHES; s++) map->button[s] = {JT_SWITCH_NEXT, (u8)s, 0};
}

// Turns a raw reading into -10000..10000: clamp to the calibration, scale around the centre, cut
// out the dead zone, then invert. With default limits and a 5 percent dead zone, raw 16384 scales
// to 5000, becomes (5000 - 500) * 10000 / 9500 = 4736, and -4736 when inverted.
s32 JOYMAP_AxisValue(const JoyAxis *a, int raw) {
    s64 lo = a->min, hi = a->max, c = a->centre;
    if (lo >= hi) {
        lo = RAW_MIN;
        hi = RAW_MAX;
    }
    // An axis that rests at one end (a trigger) has no middle of its own:
    // its travel is spread evenly from end to end.
    if (c <= lo || c >= hi) c = (lo + hi) / 2;
    s64 r = raw < lo ? lo : raw > hi ? hi : raw;
    // Each side is scaled by its own length, so an off-centre stick still reaches full deflection
    // both ways. With limits 0 and 255 and centre 0 the centre moves to 127: raw 0 gives -10000,
    // 127 gives 0 and 255 gives 10000.
    s64 v = r >= c ? (r - c) * 10000 / (hi - c) : -((c - r) * 10000 / (c - lo));
    s64 dz = (a->deadzone > MAX_DEADZONE ? MAX_DEADZONE : a->deadzone) * 100;
    if (dz > 0) {
        s64 m = v < 0 ? -v : v;
        // Subtracting the zone and stretching the rest makes the output leave 0 without a jump and
        // still end at 10000.
        m = m <= dz ? 0 : (m - dz) * 10000 / (10000 - dz);
        v = v < 0 ? -m : m;
    }
    if (a->invert) v = -v;
    return (s32)v;
}

int JOYMAP_Path(char *out, int size) {
    const char *xdg = getenv("XDG_CONFIG_HOME");
    int n;
    if (xdg && xdg[0] == '/') {
        n = snprintf(out, (size_t)size, "%s/tarvix/joystick.ini", xdg);
    } else {
        const char *home = getenv("HOME");
        if (!home || !home[0]) return 0;
        n = snprintf(out, (size_t)size, "%s/.config/tarvix/joystick.ini", home);
    }
    // snprintf returns the length it needed, so a path that did not fit yields 0 instead of a
    // cut-off name for some other file.
    return n > 0 && n < size;
}

// Returns 1 with the target in *out, or 0 with *out left as JT_NONE. The returns use the comma
// operator: the assignment runs first and the value returned is 1.
int JOYMAP_ParseTarget(const char *text, JoyTarget *out) {
    *out = {JT_NONE, 0, 0};
    if (same(text, "none")) return 1;
    for (int i = 0; i < 10; i++)
        if (same(text, input_names[i])) return *out = {JT_INPUT, (u8)(i + 1), 0}, 1;
    for (int i = 0; i < 4; i++)
        if (same(text, function_names[i])) return *out = {JT_FUNCTION, (u8)(i + 1), 0}, 1;
    for (int i = 0; i < NUM_TX_BUTTONS; i++)
        if (same(text, button_names[i])) return *out = {JT_BUTTON, (u8)(i + 1), 0}, 1;
    for (int s = 0; s < JOY_NUM_SWITCHES; s++) {
        size_t n = strlen(switch_names[s].name);
        // Only the prefix is compared, since a position digit may follow: "MIX" steps to the next
        // position, "MIX1" selects position 1, and "MIX3" or "MIX12" matches nothing and ends in
        // 0.
        if (strncasecmp(text, switch_names[s].name, n) != 0) continue;
        if (!text[n]) return *out = {JT_SWITCH_NEXT, (u8)s, 0}, 1;
        if (!text[n + 1] && text[n] >= '0' && text[n] < '0' + switch_names[s].positions)
            return *out = {JT_SWITCH_POS, (u8)s, (u8)(text[n] - '0')}, 1;
    }
    return 0;
}

// The reverse of JOYMAP_ParseTarget. The result is a table string or, for a switch position, buf
// itself, so it must be used before buf is written again. An index outside its table gives "none".
const char *JOYMAP_TargetName(const JoyTarget *t, char *buf, int size) {
    switch (t->kind) {
        case JT_INPUT:
            if (t->index >= 1 && t->index <= 10) return input_names[t->index - 1];
            break;
        case JT_FUNCTION:
            if (t->index >= 1 && t->index <= 4) return function_names[t->index - 1];
            break;
        case JT_BUTTON:
            if (t->index >= 1 && t->index <= NUM_TX_BUTTONS) return button_names[t->index - 1];
            break;
        case JT_SWITCH_NEXT:
            if (t->index < JOY_NUM_SWITCHES) return switch_names[t->index].name;
            break;
        case JT_SWITCH_POS:
            if (t->index < JOY_NUM_SWITCHES) {
                snprintf(buf, (size_t)size, "%s%d", switch_names[t->index].name, t->pos);
                return buf;
            }
            break;
        default:
            break;
    }
    return "none";
}

int JOYMAP_Load(const char *path, const char *device, JoyMap *map) {
    FILE *fh = FS_OpenRead(path, "r");
    if (!fh) return 0;
    char buf[512];
    std::string section;
    int line = 0, found = 0, in_section = 0;
    while (fgets(buf, sizeof(buf), fh)) {
        line++;
        std::string text = buf;
        if (!text.empty() && text.back() != '\n' && !feof(fh)) {
            // An over-long line is bad as a whole: skip to its end.
            int c;
            while ((c = fgetc(fh)) != EOF && c != '\n') {
            }
            tfp_printf("joystick.ini line %d: line too long, skipped\n", line);
            continue;
        }
        text = trim(text.substr(0, text.find('\n')));
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        std::string name;
        if (section_name(text, &name)) {
            in_section = same(name.c_str(), device);
            found |= in_section;
            section = name;
            continue;
        }
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            tfp_printf("joystick.ini line %d: not a key = value line, skipped\n", line);
            continue;
        }
        if (section.empty()) {
            tfp_printf("joystick.ini line %d: key outside a device section, skipped\n", line);
            continue;
        }
        if (!in_section) continue;
        std::string key = trim(text.substr(0, eq)), value = trim(text.substr(eq + 1));
        if (const char *why = apply_key(key, value, map))
            tfp_printf("joystick.ini line %d: %s (%s = %s), skipped\n", line, why, key.c_str(),
                       value.c_str());
    }
    fclose(fh);
    return found;
}

namespace {
// Every control the device has, mapped or not, so that reading the section
// back gives this map whatever the device's default is.
std::string section_text(const char *device, const JoyMap *map, const int counts[3]) {
    std::string out = std::string("[") + device + "]\n";
    char num[64], name[32];
    for (int i = 0; i < counts[0] && i < JOY_MAX_AXES; i++) {
        const JoyAxis &a = map->axis[i];
        bool plain = a.min == RAW_MIN && a.centre == 0 && a.max == RAW_MAX;
        add_line(out, "axis%d = %s\n", i, JOYMAP_TargetName(&a.target, name, sizeof(name)));
        if (a.invert) add_line(out, "invert%d = %s\n", i, "1");
        if (a.deadzone) {
            snprintf(num, sizeof(num), "%d", a.deadzone);
            add_line(out, "deadzone%d = %s\n", i, num);
        }
        if (!plain) {
            snprintf(num, sizeof(num), "%d %d %d", (int)a.min, (int)a.centre, (int)a.max);
            add_line(out, "calibration%d = %s\n", i, num);
        }
    }
    for (int i = 0; i < counts[1] && i < JOY_MAX_BUTTONS; i++)
        add_line(out, "button%d = %s\n", i, JOYMAP_TargetName(&map->button[i], name, sizeof(name)));
    for (int h = 0; h < counts[2] && h < JOY_MAX_HATS; h++)
        for (int d = 0; d < JOY_HAT_DIRS; d++) {
            char line[160];
            snprintf(line, sizeof(line), "hat%d%s = %s\n", h, hat_dirs[d],
                     JOYMAP_TargetName(&map->hat[h][d], name, sizeof(name)));
            out += line;
        }
    return out;
}

// mkdir -p of the file's directory.
void make_parent(const std::string &path) {
    // Starting at 1 avoids an mkdir of the empty path before a leading slash. Results are ignored
    // because existing directories fail here; a missing one shows when JOYMAP_Save opens its file.
    for (size_t i = 1; i < path.size(); i++)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}
}  // namespace

int JOYMAP_Save(const char *path, const char *device, const JoyMap *map, int axes, int buttons, int hats) {
    const int counts[3] = {axes, buttons, hats};
    std::string out, mine = section_text(device, map, counts);
    bool placed = false, skipping = false;
    if (FILE *fh = FS_OpenRead(path, "r")) {
        char buf[512];
        std::string line;
        while (fgets(buf, sizeof(buf), fh)) {
            line += buf;  // a NUL byte ends what is taken of a piece
            if (line.empty() || (line.back() != '\n' && !feof(fh))) continue;
            std::string name;
            if (section_name(trim(line), &name)) {
                skipping = same(name.c_str(), device);
                if (skipping && !placed) {
                    out += mine;
                    placed = true;
                }
            }
            if (!skipping) out += line;
            if (!out.empty() && out.back() != '\n') out += "\n";
            line.clear();
        }
        fclose(fh);
    }
    if (!placed) {
        if (!out.empty() && out.back() != '\n') out += "\n";
        if (!out.empty()) out += "\n";
        out += mine;
    }
    make_parent(path);
    std::string tmp = std::string(path) + ".tmp";
    FILE *fh = fopen(tmp.c_str(), "w");
    if (!fh) return 0;
    bool ok = fwrite(out.data(), 1, out.size(), fh) == out.size();
    ok = fflush(fh) == 0 && ok;
    ok = fsync(fileno(fh)) == 0 && ok;
    ok = fclose(fh) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return 0;
    }
    return 1;
}
