// Source numbers, their names in the four forms, source stepping for the
// selectors, button names, and the watcher of moved inputs.
#include "inputs.h"

#include <cstring>

#include "target.h"
#include "config/language.h"

// Indexed by input number minus one: entry 0 names input 1.
const char *const tx_stick_names[NUM_STICKS] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

namespace {

// One row per transmitter input 1..31: its name and, for a switch position,
// the position within the switch (-1 for sticks and knobs). Positions of one
// switch are consecutive and share the name.
struct InputDesc {
    const char *name;
    s8 pos;
};
// Indexed directly by the Input enum, so the rows must stay in enum order. The size is fixed at
// INP_LAST, so a row left out would still compile: the last row would become a null name with
// position 0 and count as a switch.
constexpr InputDesc input_desc[INP_LAST] = {
    {_tr_noop("None"), -1},
    {_tr_noop("AIL"), -1},
    {_tr_noop("ELE"), -1},
    {_tr_noop("THR"), -1},
    {_tr_noop("RUD"), -1},
    {"AUX2", -1},
    {"AUX3", -1},
    {"AUX4", -1},
    {"AUX5", -1},
    {"AUX6", -1},
    {"AUX7", -1},
    {"RUD DR", 0},
    {"RUD DR", 1},
    {"RUD DR", 2},
    {"ELE DR", 0},
    {"ELE DR", 1},
    {"ELE DR", 2},
    {"AIL DR", 0},
    {"AIL DR", 1},
    {"AIL DR", 2},
    {"GEAR", 0},
    {"GEAR", 1},
    {"MIX", 0},
    {"MIX", 1},
    {"MIX", 2},
    {"FMODE", 0},
    {"FMODE", 1},
    {"FMODE", 2},
    {"HOLD", 0},
    {"HOLD", 1},
    {"TRN", 0},
    {"TRN", 1},
};

// Indexed by the Button enum, with "None" at 0. INPUT_ButtonName relies on there being exactly one
// entry for each value below BUT_LAST.
constexpr const char *button_names[BUT_LAST] = {
    _tr_noop("None"), "TRIMLV-",      "TRIMLV+",         "TRIMRV-",        "TRIMRV+",
    "TRIMLH-",        "TRIMLH+",      "TRIMRH-",         "TRIMRH+",        "TRIM_L-",
    "TRIM_L+",        "TRIM_R-",      "TRIM_R+",         _tr_noop("Left"), _tr_noop("Right"),
    _tr_noop("Down"), _tr_noop("Up"), _tr_noop("Enter"), _tr_noop("Exit"),
};

struct OldName {
    const char *name;
    u8 src;
};
// A switch name without a position stands for position 1 of that switch. INPUT_MapSourceName walks
// this table by index.
constexpr OldName old_names[] = {
    {"DR", INP_AIL_DR1}, {"AIL DR", INP_AIL_DR1}, {"RUD DR", INP_RUD_DR1}, {"ELE DR", INP_ELE_DR1},
    {"GEAR", INP_GEAR1}, {"DR0", INP_AIL_DR0},    {"DR1", INP_AIL_DR1},
};

constexpr int NUM_ANALOGS = INP_HAS_CALIBRATION;  // inputs 1..10
constexpr int FIRST_SWITCH = INP_RUD_DR0;         // 11
// A coarse step is 128 units, because the watcher shifts values right by 7. The change must exceed
// 35 steps, so it takes 36 of them, 4608 units, to report.
constexpr int REPORT_DISTANCE = 35;               // coarse steps, about 45 % of travel

// Coarse value of each analog input when it was last reported, not when it was last read. Index 0
// is unused.
s8 last_analogs[NUM_ANALOGS + 1];
// One bit for each switch position, input 11 at bit 0; set while that position was on at the last
// scan.
u32 last_switches;
void (*report_hook)(int, int);

// The range test comes first because channels, virtual channels and PPM sources have no row in the
// table.
bool is_switch(unsigned src) {
    return src < INP_LAST && input_desc[src].pos >= 0;
}

// Positions belong together when their names are equal. Any b past the last input gives false,
// which is what ends the scan in INPUT_NumSwitchPos.
bool same_switch(unsigned a, unsigned b) {
    return is_switch(a) && is_switch(b) && strcmp(input_desc[a].name, input_desc[b].name) == 0;
}

// Only sources 0..31 have a bit in the mask; the range test also keeps the shift below the width
// of the word.
bool ignored(unsigned src) {
    return src < 32 && (Transmitter.ignore_src & (1u << src));
}

// Shared by the four public name forms. With positions on, source 0x8C (12 with the invert bit)
// gives "!RUD DR1", before translation; with positions off it gives "!RUD DR".
char *compose(char *str, unsigned src, bool positions, bool user_names) {
    unsigned num = MIXER_SRC(src);
    const char *inv = MIXER_SRC_IS_INV(src) ? "!" : "";
    if (num == INP_NONE) {
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s", _tr("None"));
    } else if (num < INP_LAST) {
        if (positions && is_switch(num))
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr(input_desc[num].name),
                         input_desc[num].pos);
        else
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s", inv, _tr(input_desc[num].name));
    } else if (num < SRC_FIRST_VIRT) {
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr("Ch"), num - SRC_FIRST_CHANNEL + 1);
    } else if (num < SRC_FIRST_PPM) {
        // The stored name may lack its end if the record was damaged.
        char user[sizeof(Model.virtname[0]) + 1];
        memcpy(user, Model.virtname[num - SRC_FIRST_VIRT], sizeof(Model.virtname[0]));
        user[sizeof(Model.virtname[0])] = 0;
        // An empty user name falls back to the numbered form, so source 44 then shows as Virt1.
        if (user_names && user[0])
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s", inv, user);
        else
            tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr("Virt"), num - SRC_FIRST_VIRT + 1);
    } else if (num <= SRC_LAST) {
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s%d", inv, _tr("PPM"), num - SRC_FIRST_PPM + 1);
    } else {
        str[0] = 0;  // not a source: nothing sensible to show
    }
    return str;
}

// The selectors' one-step rule within 0..SRC_LAST (the same step on a long press).
unsigned step_source(unsigned v, int dir) {
    if (dir > 0 && v < SRC_LAST) return v + 1;
    if (dir < 0 && v > 0) return v - 1;
    return v;
}

void report(int src, int value) {
    if (report_hook)
        report_hook(src, value);
    else
        input_sink.moved(src, value);
}

}  // namespace

char *INPUT_SourceName(char *str, unsigned src) {
    return compose(str, src, true, true);
}

char *INPUT_SourceNameReal(char *str, unsigned src) {
    return compose(str, src, true, false);
}

char *INPUT_SourceNameAbbrevSwitch(char *str, unsigned src) {
    return compose(str, src, false, true);
}

char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src) {
    return compose(str, src, false, false);
}

int INPUT_SwitchPos(unsigned src) {
    return is_switch(src) ? input_desc[src].pos : -1;
}

// Counts up to the last position that is not ignored, starting from src itself. For RUD DR
// (11..13) the answer is 3; with 13 ignored it is 2 when asked from 11 or 12. An ignored position
// in the middle is still counted, as the result is last position plus one.
int INPUT_NumSwitchPos(unsigned src) {
    if (!is_switch(src)) return 0;
    int last = input_desc[src].pos;
    for (unsigned i = src + 1; same_switch(src, i); i++) {
        if (!ignored(i)) last = input_desc[i].pos;
    }
    return last + 1;
}

// Works because the positions of a switch are consecutive and start at 0: source 13 has position
// 2, so its switch starts at 11.
unsigned INPUT_GetFirstSwitch(unsigned src) {
    return is_switch(src) ? src - input_desc[src].pos : src;
}

// Makes a selector treat a whole switch as one entry by landing on its first position. Stepping up
// from 11 to 12 gives 12 - 1 + 3 = 14, the next switch; stepping down from 14 to 13 gives 13 - 2 =
// 11. An unchanged value is returned as it is, so a stored middle position survives until the user
// really moves.
unsigned INPUT_GetAbbrevSource(unsigned origval, unsigned newval, int dir) {
    if (newval == origval || MIXER_SRC(newval) == INP_NONE) return newval;
    unsigned inv = newval & 0x80;
    unsigned v = MIXER_SRC(newval);
    int step = dir > 0 ? 1 : -1;
    // Bounded: each pass moves v, and it cannot leave 0..SRC_LAST.
    for (unsigned guard = 0; guard <= SRC_LAST; guard++) {
        int pos = INPUT_SwitchPos(v);
        if (pos > 0) v = step > 0 ? v - pos + INPUT_NumSwitchPos(v) : v - pos;
        if (!ignored(v)) break;
        // v is unsigned, so stepping below 0 would wrap round; the upper end is held in the same
        // way.
        if ((step < 0 && v == 0) || (step > 0 && v >= SRC_LAST)) break;
        v += step;
    }
    return inv | v;
}

// Moves one source in the given direction and keeps the invert bit. With input 9 ignored, a step
// up from 8 ends at 10. A number beyond SRC_LAST is first pulled back to SRC_LAST.
unsigned INPUT_SelectSource(unsigned src, int dir, u8 *changed) {
    unsigned inv = src & 0x80;
    unsigned old = MIXER_SRC(src) > SRC_LAST ? SRC_LAST : MIXER_SRC(src);
    unsigned v = step_source(old, dir);
    int step = dir > 0 ? 1 : -1;
    // Skip ignored inputs; "None" is never skipped, so going down always ends.
    while (v > 0 && v < 32 && ignored(v)) v += step;
    // Compared with the number as passed in, so correcting an out-of-range source also counts as a
    // change.
    if (changed) *changed = v != MIXER_SRC(src);
    return inv | v;
}

unsigned INPUT_SelectAbbrevSource(unsigned src, int dir) {
    unsigned v = INPUT_SelectSource(src, dir, nullptr);
    return INPUT_GetAbbrevSource(src, v, dir);
}

// Takes the number from newsrc but the invert bit from src: src 0x85 with newsrc 3 gives 0x83.
unsigned INPUT_SelectInput(unsigned src, unsigned newsrc, u8 *changed) {
    unsigned v = MIXER_SRC(newsrc) > SRC_LAST ? SRC_LAST : MIXER_SRC(newsrc);
    if (changed) *changed = v != MIXER_SRC(src);
    return (src & 0x80) | v;
}

const char *INPUT_MapSourceName(unsigned idx, unsigned *val) {
    if (idx >= ARRAY_COUNT(old_names)) return nullptr;
    if (val) *val = old_names[idx].src;
    return old_names[idx].name;
}

const char *INPUT_ButtonName(unsigned button) {
    if (button >= BUT_LAST) return "";
    return _tr(button_names[button]);
}

// Reports at most one input per call, analogs before switches.
void INPUT_CheckChanges() {
    int found = 0;
    s32 value = 0;
    for (int i = 1; i <= NUM_ANALOGS; i++) {
        s32 v = CHAN_ReadInput(i);
        s8 coarse = (s8)(v >> 7);
        int diff = coarse - last_analogs[i];
        if (!found && (diff > REPORT_DISTANCE || diff < -REPORT_DISTANCE)) {
            // Sticks are read by physical number but reported by the number the stick mode gives
            // them, so in mode 2 physical input 2 is reported as 3.
            found = (int)MIXER_MapChannel((unsigned)i);
            value = v;
            // Stored only on a report, so a slow movement adds up until it passes the distance,
            // and an analog passed over because another was found first can still be reported by a
            // later call.
            last_analogs[i] = coarse;
        }
    }
    for (int i = FIRST_SWITCH; i <= NUM_TX_INPUTS; i++) {
        u32 bit = 1u << (i - FIRST_SWITCH);
        bool on = CHAN_ReadInput(i) > 0;
        if (!found && on && !(last_switches & bit)) {
            found = i;
            value = CHAN_MAX_VALUE;
        }
        // Kept up to date on every scan, so a switch left on is not reported again until it has
        // been off.
        last_switches = on ? last_switches | bit : last_switches & ~bit;
    }
    if (found) report(found, value);
}

// Afterwards all inputs count as centred and off, so the next scan can report a switch that is
// already on.
void INPUT_ResetChanges() {
    for (s8 &a : last_analogs) a = 0;
    last_switches = 0;
}

void INPUT_SetReportHook(void (*hook)(int src, int value)) {
    report_hook = hook;
}
