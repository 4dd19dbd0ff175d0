#include "config/model.h"

#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "config/layout.h"
#include "config/values.h"
#include "curves.h"
#include "target.h"
#include "datalog.h"
#include "inputs.h"
#include "protocol/protocol.h"
#include "telemetry.h"
#include "timer.h"
#include "mixer.h"
#include "mixer_standard.h"

const char *const MODEL_TYPE_VAL[3] = {"heli", "plane", "multi"};

namespace {
constexpr const char *MIXERMODE_VAL[] = {"Advanced", "Standard"};  // index + 1
// In this and the other name lists the position of a name is the number kept in Model, so the
// order must follow the matching enum.
constexpr const char *MIXER_MUXTYPE_VAL[MUX_LAST] = {"replace", "multiply", "add", "max", "min", "delay"};
constexpr const char *MIXER_CURVETYPE_VAL[] = {
    "none",     "fixed",  "min/max", "zero/max", "greater-than-0", "less-than-0", "absval", "expo",
    "deadband", "3point", "5point",  "7point",   "9point",         "11point",     "13point"};
constexpr const char *CHAN_TEMPLATE_VAL[] = {"none",    "simple",  "expo_dr", "complex",
                                             "cyclic1", "cyclic2", "cyclic3"};
// The position goes into the top two bits of num_ppmin, so there is no room for a fifth mode.
constexpr const char *PPMIN_MODE_VALUE[] = {"none", "channel", "stick", "extend"};
constexpr const char *SWASH_TYPE_VAL[SWASH_TYPE_LAST] = {"None", "120", "120X", "140", "90"};
constexpr const char *TIMER_TYPE_VAL[TIMER_LAST] = {"stopwatch", "stop-prop", "countdown", "cntdn-prop",
                                                    "permanent"};
constexpr const char *SAFETY_VAL[] = {"none", "min", "zero", "max"};
constexpr int NUM_DATALOG_ITEMS = 128;
constexpr int NUM_DATALOG_RATES = 5;

constexpr const char SECTION_RADIO[] = "radio";
constexpr const char SECTION_PROTO_OPTS[] = "protocol_opts";
constexpr const char SECTION_MIXER[] = "mixer";
constexpr const char SECTION_CHANNEL[] = "channel";
constexpr const char SECTION_VIRTUAL[] = "virtchan";
constexpr const char SECTION_TRIM[] = "trim";
constexpr const char SECTION_SWASH[] = "swash";
constexpr const char SECTION_TIMER[] = "timer";
constexpr const char SECTION_TELEMALARM[] = "telemalarm";
constexpr const char SECTION_DATALOG[] = "datalog";
constexpr const char SECTION_SAFETY[] = "safety";
constexpr const char SECTION_GUI[] = "gui-";
constexpr const char SECTION_PPMIN[] = "ppm-in";

// ---------------------------------------------------------------- table-driven keys
enum KeyKind : u8 { KIND_U8, KIND_S8, KIND_U16, KIND_S16, KIND_U32, KIND_S32, KIND_SOURCE, KIND_BUTTON };
// As a default, marks a key that assign_int reads but write_int skips, because its section's
// writer decides when and how to write it.
constexpr u16 NEVER = 0xFFFF;

// Ties a key to a field by its byte offset from the base pointer handed to assign_int or
// write_int, so a table must be used with the struct its offsets were taken from. A value equal to
// def is not written; the reader then depends on the model's defaults to supply the same number.
struct KeyRow {
    const char *key;
    u16 offset;
    KeyKind kind;
    u16 def;
};

constexpr KeyRow _secnone[] = {{"permanent_timer", offsetof(struct Model, permanent_timer), KIND_U32, 0}};
constexpr KeyRow _secradio[] = {
    {"num_channels", offsetof(struct Model, num_channels), KIND_U8, 0},
    {"fixed_id", offsetof(struct Model, fixed_id), KIND_U32, 0},
};
constexpr KeyRow _secmixer[] = {
    {"switch", offsetof(struct Mixer, sw), KIND_SOURCE, 0},
    {"scalar", offsetof(struct Mixer, scalar), KIND_S8, 100},
    {"offset", offsetof(struct Mixer, offset), KIND_S8, 0},
};
// The key "min" is missing here because the file holds it negative while the field holds its size;
// read_channel and write_channels convert it.
constexpr KeyRow _seclimit[] = {
    {"safetysw", offsetof(struct Limit, safetysw), KIND_SOURCE, 0},
    {"safetyval", offsetof(struct Limit, safetyval), KIND_S16, 0},
    {"max", offsetof(struct Limit, max), KIND_U8, 150},
    {"speed", offsetof(struct Limit, speed), KIND_U8, 0},
    {"scalar", offsetof(struct Limit, servoscale), KIND_U8, 100},
    {"scalar-", offsetof(struct Limit, servoscale_neg), KIND_U8, 0},
    {"subtrim", offsetof(struct Limit, subtrim), KIND_S16, 0},
};
// The source is left to write_trims, which has its own names for the sticks.
constexpr KeyRow _sectrim[] = {
    {"src", offsetof(struct Trim, src), KIND_SOURCE, NEVER},
    {"pos", offsetof(struct Trim, pos), KIND_BUTTON, 0},
    {"neg", offsetof(struct Trim, neg), KIND_BUTTON, 0},
    {"step", offsetof(struct Trim, step), KIND_U8, 1},
};
// Three neighbouring bytes of one array, in the order aileron, elevator, collective; the inversion
// bits in swash_invert use another order.
constexpr KeyRow _secswash[] = {
    {"ail_mix", offsetof(struct Model, swashmix) + 0, KIND_U8, 60},
    {"ele_mix", offsetof(struct Model, swashmix) + 1, KIND_U8, 60},
    {"col_mix", offsetof(struct Model, swashmix) + 2, KIND_U8, 60},
};
// write_timers writes "time" and "val" itself, since they go into the file just for certain timer
// types.
constexpr KeyRow _sectimer[] = {
    {"time", offsetof(struct Timer, timer), KIND_U16, NEVER},
    {"val", offsetof(struct Timer, val), KIND_U32, NEVER},
    {"src", offsetof(struct Timer, src), KIND_SOURCE, 0},
    {"resetsrc", offsetof(struct Timer, resetsrc), KIND_SOURCE, 0},
};
constexpr KeyRow _secppm[] = {
    {"centerpw", offsetof(struct Model, ppmin_centerpw), KIND_U16, 0},
    {"deltapw", offsetof(struct Model, ppmin_deltapw), KIND_U16, 0},
    {"switch", offsetof(struct Model, train_sw), KIND_SOURCE, NEVER},
};

u32 crc32;
// How the loaded model's file read (CONFIG_FileDamage): a damaged file is
// written back only for a change the pilot makes, and then kept as .bad.
int damage;
// Value of the "automap" key. It is remembered during parsing and acted on afterwards, when the
// protocol and all mixers are known.
u8 auto_map;
// A [mixer] section whose src found no free slot: its other keys are dropped
// instead of landing on the last stored mixer.
bool mixer_overflow;

// Looks the key up in the table and stores its value in the field. Returns false when the table
// has no such key, so a caller can go on to the keys it handles itself.
template <size_t N>
bool assign_int(void *base, const KeyRow (&table)[N], const char *section, const char *name,
                const char *value) {
    for (const KeyRow &row : table) {
        if (strcasecmp(row.key, name) != 0) continue;
        u8 *field = (u8 *)base + row.offset;
        s32 v = 0;
        if (row.kind == KIND_SOURCE) {
            v = CONFIG_GetSource(section, value);
        } else if (row.kind == KIND_BUTTON) {
            v = CONFIG_GetButton(section, value);
        } else {
            v = CONFIG_ParseInt(value);
        }
        // Values are cut to the width of the field without a range check: 300 in a KIND_U8 field
        // is kept as 44.
        switch (row.kind) {
            case KIND_U8:
            case KIND_S8:
            case KIND_SOURCE:
            case KIND_BUTTON:
                *field = (u8)v;
                break;
            case KIND_U16:
            case KIND_S16: {
                // Signed and unsigned share this path because the low 16 bits are the same: -5 is
                // stored as 0xFFFB and read back as -5 through an s16. The memcpy avoids a 16-bit
                // access through a byte pointer.
                u16 w = (u16)v;
                memcpy(field, &w, sizeof(w));
                break;
            }
            case KIND_U32:
            case KIND_S32:
                memcpy(field, &v, sizeof(v));
                break;
        }
        return true;
    }
    return false;
}

// Writes the fields of a table that differ from their defaults, undoing the conversions of
// assign_int.
template <size_t N>
void write_int(FILE *fh, const void *base, const KeyRow (&table)[N]) {
    char name[32];
    for (const KeyRow &row : table) {
        if (row.def == NEVER) continue;
        const u8 *field = (const u8 *)base + row.offset;
        s32 v = 0;
        switch (row.kind) {
            case KIND_U8:
            case KIND_SOURCE:
            case KIND_BUTTON:
                v = *field;
                break;
            case KIND_S8:
                // The cast restores the sign: the byte 0x9C must come out as -100, not 156.
                v = (s8)*field;
                break;
            case KIND_U16: {
                u16 w;
                memcpy(&w, field, sizeof(w));
                v = w;
                break;
            }
            case KIND_S16: {
                s16 w;
                memcpy(&w, field, sizeof(w));
                v = w;
                break;
            }
            case KIND_U32:
            case KIND_S32:
                memcpy(&v, field, sizeof(v));
                break;
        }
        // Safe to omit just as long as the defaults set before a load give this same number, such
        // as the 100 of a mixer's scalar.
        if (v == (s32)row.def) continue;
        if (row.kind == KIND_SOURCE) {
            tfp_fprintf(fh, "%s=%s\n", row.key, INPUT_SourceNameReal(name, (unsigned)v));
        } else if (row.kind == KIND_BUTTON) {
            tfp_fprintf(fh, "%s=%s\n", row.key, INPUT_ButtonName((unsigned)v));
        } else {
            tfp_fprintf(fh, "%s=%d\n", row.key, v);
        }
    }
}

bool match_prefix(const char *section, const char *prefix) {
    return strncasecmp(section, prefix, strlen(prefix)) == 0;
}

u8 section_number(const char *section, const char *prefix) {
    return (u8)CONFIG_ParseInt(section + strlen(prefix));
}

// The record a numbered section ("channel3", "trim2") is about, as an index
// below `count`; or -1 when its lines go nowhere, with *result the handler's
// answer: 0 for a section without a number ("Unknown <what>"), 1 for one past
// the table, which is skipped with a console line (when `plural` is given).
int section_index(const char *section, const char *prefix, const char *what, const char *plural, int count,
                  int *result) {
    u8 n = section_number(section, prefix);
    if (n == 0) {
        tfp_printf("Unknown %s: %s\n", what, section);
        *result = 0;
        return -1;
    }
    if (n > count) {
        if (plural) tfp_printf("%s: Only %d %s are supported\n", section, count, plural);
        *result = 1;
        return -1;
    }
    // File numbers start at 1 and table indexes at 0, so "channel3" is record 2.
    return n - 1;
}

int unknown_section(const char *section) {
    tfp_printf("Unknown Section: '%s'\n", section);
    return 0;
}

// Clearing the whole struct first also zeroes any padding, which matters because write_channels
// compares limits with memcmp.
void default_limit(struct Limit *limit) {
    memset(limit, 0, sizeof(*limit));
    MIXER_SetDefaultLimit(limit);
}

// The defaults a template load restores as well as a full reset.
void apply_defaults() {
    Model.mixer_mode = MIXER_ADVANCED;
    // These three must equal the defaults in _secswash: a mix of 60 is not written, so a reload
    // finds it here. The mixer scalar of 100 and the trim step of 1 below are tied to their tables
    // in the same way.
    Model.swashmix[0] = Model.swashmix[1] = Model.swashmix[2] = 60;
    for (struct Mixer &m : Model.mixers) {
        m.scalar = 100;
        MIXER_SET_APPLY_TRIM(&m, 1);
    }
    for (struct Limit &l : Model.limits) default_limit(&l);
    for (struct Trim &t : Model.trims) t.step = 1;
    // -1 marks an unmapped input. 0 would not do, since in PPM_IN_TRAIN1 mode it stands for the
    // first channel.
    for (s8 &map : Model.ppm_map) map = -1;
    Model.ppmin_centerpw = 1500;
    Model.ppmin_deltapw = 400;
}

void clear_model() {
    // Clears the struct as a whole, since the checksum runs over every byte of it, and must come
    // before the defaults that are not zero.
    memset(&Model, 0, sizeof(Model));
    apply_defaults();
    auto_map = 0;
    mixer_overflow = false;
}

// ---------------------------------------------------------------- reading, section by section
int read_global(const char *name, const char *value) {
    if (strcasecmp(name, "name") == 0) {
        // A name cut to fit may end in a blank that the reader would drop
        // next time; drop it now so a saved model reads back the same.
        strlcpy(Model.name, value, sizeof(Model.name));
        rstrip(Model.name);
        return 1;
    }
    // Accepted and ignored, so that a file holding this key does not fail.
    if (strcasecmp(name, "template") == 0) return 1;
    if (strcasecmp(name, "icon") == 0) {
        if (!CONFIG_IsSafeFileName(value)) return 0;
        // The 9 is the length of "modelico/", which CONFIG_ParseIconName puts in front; >= leaves
        // room for the NUL. Without the test the path would be cut to fit.
        if (strlen(value) + 9 >= sizeof(Model.icon)) {
            tfp_printf("Icon name too long: %s\n", value);
            return 0;
        }
        CONFIG_ParseIconName(Model.icon, value);
        return 1;
    }
    if (assign_int(&Model, _secnone, "", name, value)) return 1;
    if (strcasecmp(name, "type") == 0) {
        int idx = CONFIG_FindName(MODEL_TYPE_VAL, 3, value);
        // An unknown type is an error, while an unknown mixermode further down just keeps the mode
        // already set.
        if (idx < 0) return 0;
        Model.type = (u8)idx;
        return 1;
    }
    if (strcasecmp(name, "automap") == 0) {
        auto_map = (u8)CONFIG_ParseInt(value);
        return 1;
    }
    if (strcasecmp(name, "mixermode") == 0) {
        int idx = CONFIG_FindName(MIXERMODE_VAL, 2, value);
        if (idx >= 0) Model.mixer_mode = (u8)(idx + 1);
        return 1;
    }
    return unknown_section("");
}

int read_radio(const char *section, const char *name, const char *value) {
    if (strcasecmp(name, "protocol") == 0) {
        int idx = CONFIG_FindName(ProtocolNames, PROTOCOL_COUNT, value);
        if (idx < 0) {
            tfp_printf("Unknown protocol: %s\n", value);
            return 1;
        }
        Model.protocol = (u8)idx;
        // Loaded at once because the [protocol_opts] lines that follow are matched against
        // PROTOCOL_GetOptions. The protocol therefore has to stand before its options in the file.
        PROTOCOL_Load(1);
        return 1;
    }
    if (assign_int(&Model, _secradio, section, name, value)) return 1;
    if (strcasecmp(name, "tx_power") == 0) {
        int idx = CONFIG_FindName(RADIO_TX_POWER_VAL, TXPOWER_LAST, value);
        if (idx < 0) {
            tfp_printf("Unknown Tx power: %s\n", value);
            return 1;
        }
        Model.tx_power = (u8)idx;
        return 1;
    }
    tfp_printf("Unknown Radio Key: %s\n", name);
    return 0;
}

// Mixers fill the table without gaps, and the first one with source 0 ends it. Returns NUM_MIXERS
// when the table is full.
int first_free_mixer() {
    int i = 0;
    while (i < NUM_MIXERS && Model.mixers[i].src) i++;
    return i;
}

// All mixers come from sections with the same name, so "src" is what starts a new one and has to
// be the first key. Storing the source uses up the free slot, and the keys after it go to the slot
// before the next free one: after two sources idx is 2 and "dest" lands on mixer 1.
int read_mixer(const char *section, const char *name, const char *value) {
    int idx = first_free_mixer();
    if (strcasecmp(name, "src") == 0) {
        if (idx == NUM_MIXERS) {
            tfp_printf("%s: Only %d mixers are supported\n", section, NUM_MIXERS);
            mixer_overflow = true;
            return 1;
        }
        mixer_overflow = false;
        Model.mixers[idx].src = CONFIG_GetSource(section, value);
        return 1;
    }
    if (mixer_overflow) return 1;
    if (idx == 0) {
        tfp_printf("%s: No mixer started for key: %s\n", section, name);
        return 0;
    }
    struct Mixer *m = &Model.mixers[idx - 1];
    if (strcasecmp(name, "dest") == 0) {
        int src = CONFIG_FindSource(value);
        if (src < NUM_TX_INPUTS + 1 || src > NUM_TX_INPUTS + NUM_CHANNELS) {
            tfp_printf("%s: Invalid destination: %s\n", section, value);
            return 0;
        }
        // Destinations count from the first channel, so source NUM_TX_INPUTS + 1 becomes 0.
        // Virtual channels follow the output channels.
        m->dest = (u8)(src - (NUM_TX_INPUTS + 1));
        return 1;
    }
    if (assign_int(m, _secmixer, section, name, value)) return 1;
    if (strcasecmp(name, "usetrim") == 0) {
        MIXER_SET_APPLY_TRIM(m, CONFIG_ParseInt(value));
        return 1;
    }
    if (strcasecmp(name, "muxtype") == 0) {
        int idx2 = CONFIG_FindName(MIXER_MUXTYPE_VAL, MUX_LAST, value);
        if (idx2 < 0) {
            tfp_printf("%s: Unknown Mux type: %s\n", section, value);
            return 1;
        }
        MIXER_SET_MUX(m, idx2);
        return 1;
    }
    if (strcasecmp(name, "curvetype") == 0) {
        int idx2 = CONFIG_FindName(MIXER_CURVETYPE_VAL, (int)ARRAY_COUNT(MIXER_CURVETYPE_VAL), value);
        if (idx2 < 0) {
            tfp_printf("%s: Unknown Curve type: %s\n", section, value);
            return 1;
        }
        CURVE_SET_TYPE(&m->curve, idx2);
        return 1;
    }
    if (strcasecmp(name, "points") == 0) {
        s32 points[13];
        int count = CONFIG_ParseList(value, points, 13, nullptr);
        for (int i = 0; i < count; i++) {
            // Clamped to fit an s8, with equal limits on both sides: 200 becomes 127 and -200
            // becomes -127.
            m->curve.points[i] = (s8)(points[i] > 127 ? 127 : points[i] < -127 ? -127 : points[i]);
        }
        return 1;
    }
    if (strcasecmp(name, "smooth") == 0) {
        CURVE_SET_SMOOTHING(&m->curve, CONFIG_ParseInt(value));
        return 1;
    }
    tfp_printf("%s: Couldn't parse key: %s\n", section, name);
    return 0;
}

// An unknown name leaves the template as it was and still returns 1, so it does not fail the whole
// file.
int read_template(const char *section, const char *value, u8 *templ) {
    int idx = CONFIG_FindName(CHAN_TEMPLATE_VAL, (int)ARRAY_COUNT(CHAN_TEMPLATE_VAL), value);
    if (idx < 0) {
        tfp_printf("%s: Unknown template: %s\n", section, value);
        return 1;
    }
    *templ = (u8)idx;
    return 1;
}

int read_channel(const char *section, const char *name, const char *value) {
    int result = 0;
    const int slot =
        section_index(section, SECTION_CHANNEL, "Channel", "channels", NUM_OUT_CHANNELS, &result);
    if (slot < 0) return result;
    struct Limit *limit = &Model.limits[slot];
    if (strcasecmp(name, "reverse") == 0) {
        limit->flags = CONFIG_ParseInt(value) ? (limit->flags | CH_REVERSE) : (limit->flags & ~CH_REVERSE);
        return 1;
    }
    if (strcasecmp(name, "failsafe") == 0) {
        // A separate flag is needed because 0 is a valid failsafe position: "failsafe=0" switches
        // it on at 0, and "off" clears the flag but keeps the stored value.
        if (strcasecmp(value, "off") == 0) {
            limit->flags &= ~CH_FAILSAFE_EN;
        } else {
            limit->failsafe = (s8)CONFIG_ParseInt(value);
            limit->flags |= CH_FAILSAFE_EN;
        }
        return 1;
    }
    if (assign_int(limit, _seclimit, section, name, value)) return 1;
    if (strcasecmp(name, "min") == 0) {
        // The file has the lower limit as a negative number and the field has its size: "min=-120"
        // is stored as 120.
        limit->min = (u8)-CONFIG_ParseInt(value);
        return 1;
    }
    if (strcasecmp(name, "template") == 0) return read_template(section, value, &Model.templates[slot]);
    tfp_printf("%s: Unknown key: %s\n", section, name);
    return 0;
}

int read_virtchan(const char *section, const char *name, const char *value) {
    int result = 0;
    const int slot = section_index(section, SECTION_VIRTUAL, "Virtual Channel", "virtual channels",
                                   NUM_VIRT_CHANNELS, &result);
    if (slot < 0) return result;
    if (strcasecmp(name, "name") == 0) {
        // Trailing blanks are removed after the cut for the same reason as in the model name, so
        // that a saved name reads back unchanged.
        strlcpy(Model.virtname[slot], value, sizeof(Model.virtname[0]));
        rstrip(Model.virtname[slot]);
        return 1;
    }
    if (strcasecmp(name, "template") == 0) {
        // One array serves both kinds of channel, with the virtual ones after the outputs.
        return read_template(section, value, &Model.templates[NUM_OUT_CHANNELS + slot]);
    }
    tfp_printf("%s: Unknown key: %s\n", section, name);
    return 0;
}

int read_ppmin(const char *section, const char *name, const char *value) {
    if (strcasecmp(name, "num_channels") == 0) {
        // One byte holds the mode in its top two bits and the channel count in the lower six: mode
        // 2 with 8 channels is 2 * 64 + 8 = 136. Each key replaces its own part and keeps the
        // other.
        Model.num_ppmin = (u8)((Model.num_ppmin & 0xC0) | (CONFIG_ParseInt(value) & 0x3F));
        return 1;
    }
    if (strcasecmp(name, "mode") == 0) {
        int idx = CONFIG_MapFindName(PPMIN_MODE_VALUE, 4, value);
        if (idx >= 0) Model.num_ppmin = (u8)((Model.num_ppmin & 0x3F) | (idx << 6));
        return 1;
    }
    if (assign_int(&Model, _secppm, section, name, value)) return 1;
    if (strncasecmp(name, "map", 3) == 0) {
        int n = CONFIG_ParseInt(name + 3);
        if (n < 1 || n > NUM_PPM_INPUTS) return 1;
        u8 src = CONFIG_GetSource(section, value);
        // What a map entry means depends on the mode, so "mode" has to come before the "map"
        // lines. In PPM_IN_TRAIN1 an entry is a channel index from 0, with -1 for anything that is
        // not a plain channel; otherwise it is the source number itself.
        if ((Model.num_ppmin >> 6) == PPM_IN_TRAIN1) {
            Model.ppm_map[n - 1] =
                (src < NUM_TX_INPUTS + 1 || MIXER_SRC_IS_INV(src)) ? -1 : (s8)(src - (NUM_TX_INPUTS + 1));
        } else {
            Model.ppm_map[n - 1] = (s8)src;
        }
        return 1;
    }
    return unknown_section(section);
}

int read_trim(const char *section, const char *name, const char *value) {
    int result = 0;
    const int slot = section_index(section, SECTION_TRIM, "Trim", "trims", NUM_TRIMS, &result);
    if (slot < 0) return result;
    struct Trim *trim = &Model.trims[slot];
    if (assign_int(trim, _sectrim, section, name, value)) return 1;
    if (strcasecmp(name, "switch") == 0) {
        int sw = CONFIG_FindSwitch(value);
        if (sw >= 0) trim->sw = (u8)sw;
        return 1;
    }
    if (strcasecmp(name, "value") == 0) {
        s32 values[3];
        int count = CONFIG_ParseList(value, values, 3, nullptr);
        // Values missing from the list keep what the trim had before; the others are clamped to
        // the range of an s8.
        for (int i = 0; i < count; i++) {
            trim->value[i] = (s8)(values[i] > 127 ? 127 : values[i] < -127 ? -127 : values[i]);
        }
        return 1;
    }
    tfp_printf("%s: Unknown trim setting: %s\n", section, name);
    return 0;
}

int read_swash(const char *section, const char *name, const char *value) {
    if (strcasecmp(name, "type") == 0) {
        int idx = CONFIG_FindName(SWASH_TYPE_VAL, SWASH_TYPE_LAST, value);
        if (idx < 0) {
            tfp_printf("%s: Unknown swash_type: %s\n", section, value);
            return 1;
        }
        Model.swash_type = (u8)idx;
        return 1;
    }
    // The index is the bit number in swash_invert: ele_inv is 1, ail_inv is 2 and col_inv is 4.
    // write_swash tests the same bits.
    static constexpr const char *inv_keys[] = {"ele_inv", "ail_inv", "col_inv"};
    for (int i = 0; i < 3; i++) {
        if (strcasecmp(name, inv_keys[i]) == 0) {
            // Sets bits but does not clear them, so a value of 0 relies on the field having been
            // zeroed before the load.
            if (CONFIG_ParseInt(value)) Model.swash_invert |= (u8)(1 << i);
            return 1;
        }
    }
    if (assign_int(&Model, _secswash, section, name, value)) return 1;
    return unknown_section(section);
}

int read_timer(const char *section, const char *name, const char *value) {
    int result = 0;
    const int slot = section_index(section, SECTION_TIMER, "Timer", "timers", NUM_TIMERS, &result);
    if (slot < 0) return result;
    struct Timer *timer = &Model.timer[slot];
    if (strcasecmp(name, "type") == 0) {
        int idx = CONFIG_FindName(TIMER_TYPE_VAL, TIMER_LAST, value);
        if (idx < 0) {
            tfp_printf("%s: Unknown timer type: %s\n", section, value);
            return 1;
        }
        timer->type = (u8)idx;
        return 1;
    }
    if (assign_int(timer, _sectimer, section, name, value)) return 1;
    return unknown_section(section);
}

int read_telemalarm(const char *section, const char *name, const char *value) {
    int result = 0;
    const int slot =
        section_index(section, SECTION_TELEMALARM, "Telem-alarm", nullptr, TELEM_NUM_ALARMS, &result);
    if (slot < 0) return result;
    if (strcasecmp(name, "source") == 0) {
        char buf[32];
        int count = TELEMETRY_GetNumTelemSrc();
        // Telemetry numbers start at 1 because 0 in telem_alarm means that the alarm is unused.
        for (int i = 1; i <= count; i++) {
            buf[0] = '\0';
            if (strcasecmp(TELEMETRY_ShortName(buf, i), value) == 0) {
                Model.telem_alarm[slot] = (u8)i;
                return 1;
            }
        }
        tfp_printf("%s: Unknown telemetry src: %s\n", section, value);
        return 0;
    }
    if (strcasecmp(name, "above") == 0) {
        // Each alarm has one bit, so the third alarm uses 1 << 2 = 4.
        u8 bit = (u8)(1 << slot);
        Model.telem_flags = CONFIG_ParseInt(value) ? (Model.telem_flags | bit) : (Model.telem_flags & ~bit);
        return 1;
    }
    if (strcasecmp(name, "value") == 0) {
        Model.telem_alarm_val[slot] = CONFIG_ParseInt(value);
        return 1;
    }
    return unknown_section(section);
}

// Returns 1 whatever the line holds: an unknown key, rate or source is passed over and changes
// nothing.
int read_datalog(const char *section, const char *name, const char *value) {
    if (strcasecmp(name, "switch") == 0) {
        Model.datalog.enable = CONFIG_GetSource(section, value);
    } else if (strcasecmp(name, "rate") == 0) {
        for (int i = 0; i < NUM_DATALOG_RATES; i++) {
            const char *rate = DATALOG_RateString(i);
            if (rate && mapstrcasecmp(rate, value) == 0) {
                Model.datalog.rate = (u8)i;
                break;
            }
        }
    } else if (strcasecmp(name, "source") == 0) {
        char buf[64];
        for (int i = 0; i < NUM_DATALOG_ITEMS; i++) {
            buf[0] = '\0';
            if (mapstrcasecmp(DATALOG_Source(buf, i), value) == 0) {
                // One bit per item, so repeated "source" lines add up instead of replacing each
                // other. Item 10 is bit 2 of byte 1.
                Model.datalog.source[i / 8] |= (u8)(1 << (i % 8));
                break;
            }
        }
    }
    return 1;
}

int read_safety(const char *section, const char *name, const char *value) {
    // Entry 0 of the safety table belongs to the key "auto". A source number of 0 reached by
    // another name is refused below, so it cannot overwrite that entry.
    int src = strcasecmp(name, "auto") == 0 ? 0 : CONFIG_FindSource(name);
    // Inverted sources have no entry of their own.
    if (src < 0 || src > NUM_SOURCES || (src == 0 && strcasecmp(name, "auto") != 0)) {
        return unknown_section(section);
    }
    int idx = CONFIG_FindName(SAFETY_VAL, 4, value);
    if (idx < 0) return unknown_section(section);
    Model.safety[src] = (u8)idx;
    return 1;
}
}  // namespace

// Finds an option by name and stores its value in the slot given by its place in the list. The
// list is a flat array: a name, its values and a null for each option, with a further null after
// the last. Returns 0 just when a list exists and the key is not in it; an unknown value is
// reported and leaves the slot alone.
int CONFIG_AssignProtoOpt(const char *const *opts, const char *key, const char *value) {
    if (!opts || !opts[0]) return 1;
    for (int pos = 0; opts[0] && pos < NUM_PROTO_OPTS; pos++) {
        int count = 0;
        while (opts[1 + count]) count++;
        if (mapstrcasecmp(opts[0], key) == 0) {
            int a = count > 0 ? exact_atoi(opts[1]) : 0;
            int b = count > 1 ? exact_atoi(opts[2]) : 0;
            // An option counts as a numeric range, not a choice, if it has two values, or three
            // with a nonzero number last, and one of the first two is a nonzero number. With
            // "-300" and "300" the file's number is stored as it is; with "Off" and "On" the index
            // 0 or 1 is stored. CONFIG_WriteProtoOpts must use the same test, or a saved number
            // would be read back as a name.
            bool numeric = (a || b) && (count == 2 || (count == 3 && exact_atoi(opts[3]) != 0));
            if (numeric) {
                Model.proto_opts[pos] = (s16)CONFIG_ParseInt(value);
                return 1;
            }
            for (int i = 0; i < count; i++) {
                if (mapstrcasecmp(opts[1 + i], value) == 0) {
                    Model.proto_opts[pos] = (s16)i;
                    return 1;
                }
            }
            tfp_printf("Unknown protocol option '%s' for '%s'\n", value, key);
            return 1;
        }
        // Steps over the name, the values and the closing null: an option with two values takes
        // four entries.
        opts += count + 2;
    }
    return 0;
}

void CONFIG_WriteProtoOpts(FILE *fh, const char *const *opts) {
    if (!opts || !opts[0]) return;
    tfp_fprintf(fh, "[%s]\n", SECTION_PROTO_OPTS);
    for (int pos = 0; opts[0] && pos < NUM_PROTO_OPTS; pos++) {
        int count = 0;
        while (opts[1 + count]) count++;
        int a = count > 0 ? exact_atoi(opts[1]) : 0;
        int b = count > 1 ? exact_atoi(opts[2]) : 0;
        bool numeric = (a || b) && (count == 2 || (count == 3 && exact_atoi(opts[3]) != 0));
        s16 v = Model.proto_opts[pos];
        if (numeric) {
            // A range is written as the plain number. A choice is written by name, and one whose
            // index is outside the list is left out.
            tfp_fprintf(fh, "%s=%d\n", opts[0], v);
        } else if (v >= 0 && v < count) {
            tfp_fprintf(fh, "%s=%s\n", opts[0], opts[1 + v]);
        }
        opts += count + 2;
    }
    tfp_fprintf(fh, "\n");
}

// Sends a key to the reader of its section; keys ahead of the first section come with an empty
// section name. Sections that may carry a number are matched by prefix and the rest by full name.
// None of the prefixes begins another section's name, so the order of the tests does not affect
// the result. A return of 0 reports the line as an error.
int CONFIG_ModelIniHandler(void *user, const char *section, const char *name, const char *value) {
    (void)user;
    CLOCK_ResetWatchdog();
    if (section[0] == '\0') return read_global(name, value);
    if (strcasecmp(section, SECTION_RADIO) == 0) return read_radio(section, name, value);
    if (strcasecmp(section, SECTION_PROTO_OPTS) == 0) {
        // Without a protocol there is no option list to check against, so the lines are accepted
        // and dropped.
        if (Model.protocol == PROTOCOL_NONE) return 1;
        return CONFIG_AssignProtoOpt(PROTOCOL_GetOptions(), name, value);
    }
    if (match_prefix(section, SECTION_MIXER)) return read_mixer(section, name, value);
    if (match_prefix(section, SECTION_CHANNEL)) return read_channel(section, name, value);
    if (match_prefix(section, SECTION_VIRTUAL)) return read_virtchan(section, name, value);
    if (match_prefix(section, SECTION_TRIM)) return read_trim(section, name, value);
    if (strcasecmp(section, SECTION_SWASH) == 0) return read_swash(section, name, value);
    if (match_prefix(section, SECTION_TIMER)) return read_timer(section, name, value);
    if (match_prefix(section, SECTION_TELEMALARM)) return read_telemalarm(section, name, value);
    if (strcasecmp(section, SECTION_DATALOG) == 0) return read_datalog(section, name, value);
    if (match_prefix(section, SECTION_SAFETY)) return read_safety(section, name, value);
    if (match_prefix(section, SECTION_GUI)) return layout_ini_handler(user, section, name, value);
    if (strcasecmp(section, SECTION_PPMIN) == 0) return read_ppmin(section, name, value);
    return unknown_section(section);
}

// ---------------------------------------------------------------- writing
namespace {
void write_mixer(FILE *fh, const struct Mixer *m) {
    char name[32];
    tfp_fprintf(fh, "[%s]\n", SECTION_MIXER);
    // The source has to be written first, because read_mixer opens a new slot when it meets this
    // key.
    tfp_fprintf(fh, "%s=%s\n", "src", INPUT_SourceNameReal(name, m->src));
    tfp_fprintf(fh, "%s=%s\n", "dest", INPUT_SourceNameReal(name, m->dest + NUM_TX_INPUTS + 1));
    write_int(fh, m, _secmixer);
    // Trim is on by default, so just the off state needs a line.
    if (!MIXER_APPLY_TRIM(m)) tfp_fprintf(fh, "%s=%d\n", "usetrim", 0);
    if (MIXER_MUX(m) != MUX_REPLACE && MIXER_MUX(m) < MUX_LAST) {
        tfp_fprintf(fh, "%s=%s\n", "muxtype", MIXER_MUXTYPE_VAL[MIXER_MUX(m)]);
    }
    unsigned type = CURVE_TYPE(&m->curve);
    // Without a curve there are no points or smoothing to write either.
    if (type == CURVE_NONE || type >= ARRAY_COUNT(MIXER_CURVETYPE_VAL)) return;
    tfp_fprintf(fh, "%s=%s\n", "curvetype", MIXER_CURVETYPE_VAL[type]);
    unsigned points = CURVE_NumPoints(&m->curve);
    if (points) {
        tfp_fprintf(fh, "points=");
        // The format puts a comma before each point but the first, giving for example
        // "-100,0,100".
        for (unsigned i = 0; i < points; i++) tfp_fprintf(fh, i ? ",%d" : "%d", m->curve.points[i]);
        tfp_fprintf(fh, "\n");
    }
    if (CURVE_SMOOTHING(&m->curve)) tfp_fprintf(fh, "%s=%d\n", "smooth", 1);
}

// Mixers of one destination, in slot order; returns how many were written.
int write_mixers_of(FILE *fh, int dest) {
    int count = 0;
    for (const struct Mixer &m : Model.mixers) {
        // The first mixer without a source ends the table, just as first_free_mixer sees it.
        if (!m.src) break;
        if (m.dest != dest) continue;
        write_mixer(fh, &m);
        count++;
    }
    return count;
}

void write_channels(FILE *fh) {
    struct Limit def;
    default_limit(&def);
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) {
        const struct Limit *l = &Model.limits[i];
        // A channel gets its own section if a limit differs from the defaults or it has a
        // template. Otherwise its mixers are written without one. Mixers come out grouped by
        // destination, so a reload may move them to other slots, but those of one channel keep
        // their order.
        if (memcmp(l, &def, sizeof(def)) != 0 || Model.templates[i] != MIXERTEMPLATE_NONE) {
            tfp_fprintf(fh, "[%s%d]\n", SECTION_CHANNEL, i + 1);
            if (l->flags & CH_REVERSE) tfp_fprintf(fh, "%s=%d\n", "reverse", 1);
            write_int(fh, l, _seclimit);
            if (l->flags & CH_FAILSAFE_EN) tfp_fprintf(fh, "%s=%d\n", "failsafe", l->failsafe);
            // Written with the sign turned round, as read_channel expects: 120 becomes "min=-120".
            if (l->min != 150) tfp_fprintf(fh, "%s=%d\n", "min", -(int)l->min);
            if (Model.templates[i] != MIXERTEMPLATE_NONE &&
                Model.templates[i] < ARRAY_COUNT(CHAN_TEMPLATE_VAL)) {
                tfp_fprintf(fh, "%s=%s\n", "template", CHAN_TEMPLATE_VAL[Model.templates[i]]);
            }
            write_mixers_of(fh, i);
            tfp_fprintf(fh, "\n");
        } else if (write_mixers_of(fh, i)) {
            tfp_fprintf(fh, "\n");
        }
    }
    for (int i = 0; i < NUM_VIRT_CHANNELS; i++) {
        u8 templ = Model.templates[NUM_OUT_CHANNELS + i];
        if (Model.virtname[i][0] || templ != MIXERTEMPLATE_NONE) {
            tfp_fprintf(fh, "[%s%d]\n", SECTION_VIRTUAL, i + 1);
            if (Model.virtname[i][0]) tfp_fprintf(fh, "%s=%s\n", "name", Model.virtname[i]);
            if (templ != MIXERTEMPLATE_NONE && templ < ARRAY_COUNT(CHAN_TEMPLATE_VAL)) {
                tfp_fprintf(fh, "%s=%s\n", "template", CHAN_TEMPLATE_VAL[templ]);
            }
        }
        // Destinations of virtual channels start at NUM_OUT_CHANNELS, the same offset as in the
        // template array.
        if (write_mixers_of(fh, NUM_OUT_CHANNELS + i)) tfp_fprintf(fh, "\n");
    }
}

void write_ppmin(FILE *fh) {
    char name[32];
    unsigned mode = Model.num_ppmin >> 6;
    if (mode == PPM_IN_OFF) return;
    tfp_fprintf(fh, "[%s]\n", SECTION_PPMIN);
    // The mode must precede the map lines, because read_ppmin uses it to interpret them.
    tfp_fprintf(fh, "%s=%s\n", "mode", PPMIN_MODE_VALUE[mode]);
    tfp_fprintf(fh, "%s=%d\n", "num_channels", Model.num_ppmin & 0x3F);
    bool mapped = mode == PPM_IN_TRAIN1 || mode == PPM_IN_TRAIN2;
    if (mapped) tfp_fprintf(fh, "%s=%s\n", "switch", INPUT_SourceNameReal(name, Model.train_sw));
    write_int(fh, &Model, _secppm);
    if (mapped) {
        for (int i = 0; i < NUM_PPM_INPUTS; i++) {
            s8 map = Model.ppm_map[i];
            if (map == -1) continue;
            // Undoes the two encodings of read_ppmin. The cast to u8 brings back source numbers
            // above 127: 130 is held as -126 in the s8 and becomes 130 again.
            int src = mode == PPM_IN_TRAIN1 ? map + NUM_TX_INPUTS + 1 : (u8)map;
            // An entry left from before a change of mode may name no source
            // of the mode in force; it has no name and is not written.
            if (mode == PPM_IN_TRAIN1 ? src <= NUM_TX_INPUTS || src > NUM_SOURCES
                                      : MIXER_SRC(src) > NUM_SOURCES)
                continue;
            tfp_fprintf(fh, "%s%d=%s\n", "map", i + 1, INPUT_SourceNameReal(name, (unsigned)src));
        }
    }
    tfp_fprintf(fh, "\n");
}

void write_trims(FILE *fh) {
    static constexpr const char *stick_names[NUM_STICKS] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};
    char name[32];
    for (int i = 0; i < NUM_TRIMS; i++) {
        const struct Trim *t = &Model.trims[i];
        if (!t->src) continue;
        tfp_fprintf(fh, "[%s%d]\n", SECTION_TRIM, i + 1);
        // The first four sources get fixed names here, whatever INPUT_SourceNameReal calls them;
        // the names are in source order, so the list must not be sorted.
        const char *src = (t->src >= 1 && t->src <= NUM_STICKS) ? stick_names[t->src - 1]
                                                                : INPUT_SourceNameReal(name, t->src);
        tfp_fprintf(fh, "%s=%s\n", "src", src);
        write_int(fh, t, _sectrim);
        if (t->sw) tfp_fprintf(fh, "%s=%s\n", "switch", INPUT_SourceNameAbbrevSwitchReal(name, t->sw));
        if (t->value[0] || t->value[1] || t->value[2]) {
            tfp_fprintf(fh, "%s=%d,%d,%d\n", "value", t->value[0], t->value[1], t->value[2]);
        }
    }
}

void write_swash(FILE *fh) {
    if (Model.swash_type == SWASH_TYPE_NONE || Model.swash_type >= SWASH_TYPE_LAST) return;
    tfp_fprintf(fh, "[%s]\n", SECTION_SWASH);
    tfp_fprintf(fh, "%s=%s\n", "type", SWASH_TYPE_VAL[Model.swash_type]);
    if (Model.swash_invert & 1) tfp_fprintf(fh, "%s=1\n", "ele_inv");
    if (Model.swash_invert & 2) tfp_fprintf(fh, "%s=1\n", "ail_inv");
    if (Model.swash_invert & 4) tfp_fprintf(fh, "%s=1\n", "col_inv");
    write_int(fh, &Model, _secswash);
}

void write_timers(FILE *fh) {
    char name[32];
    for (int i = 0; i < NUM_TIMERS; i++) {
        const struct Timer *t = &Model.timer[i];
        // An unused timer is recognised by having no source and the default type.
        if (!t->src && t->type == TIMER_STOPWATCH) continue;
        tfp_fprintf(fh, "[%s%d]\n", SECTION_TIMER, i + 1);
        if (t->type != TIMER_STOPWATCH && t->type < TIMER_LAST) {
            tfp_fprintf(fh, "%s=%s\n", "type", TIMER_TYPE_VAL[t->type]);
        }
        write_int(fh, t, _sectimer);
        (void)name;
        // Written here because _sectimer marks both keys with NEVER. The start time matters for
        // the countdown types and the stored value for a permanent timer; for other types neither
        // goes into the file.
        if ((t->type == TIMER_COUNTDOWN || t->type == TIMER_COUNTDOWN_PROP) && t->timer) {
            tfp_fprintf(fh, "%s=%d\n", "time", t->timer);
        }
        if (t->type == TIMER_PERMANENT && t->val) tfp_fprintf(fh, "%s=%d\n", "val", (s32)t->val);
    }
}

void write_telemalarms(FILE *fh) {
    char name[32];
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        if (!Model.telem_alarm[i]) continue;
        // A source the current telemetry family has no name for (one of an
        // earlier protocol's) cannot be read back: "source=" would make the
        // whole file fail to load, so the alarm is left out.
        name[0] = '\0';
        if (!TELEMETRY_ShortName(name, Model.telem_alarm[i])[0]) continue;
        tfp_fprintf(fh, "[%s%d]\n", SECTION_TELEMALARM, i + 1);
        tfp_fprintf(fh, "%s=%s\n", "source", name);
        if (Model.telem_flags & (1 << i)) tfp_fprintf(fh, "%s=1\n", "above");
        tfp_fprintf(fh, "%s=%d\n", "value", Model.telem_alarm_val[i]);
    }
}

void write_datalog(FILE *fh) {
    char name[64];
    tfp_fprintf(fh, "[%s]\n", SECTION_DATALOG);
    tfp_fprintf(fh, "%s=%s\n", "switch", INPUT_SourceNameReal(name, Model.datalog.enable));
    const char *rate = DATALOG_RateString(Model.datalog.rate);
    tfp_fprintf(fh, "%s=%s\n", "rate", rate ? rate : "");
    for (int i = 0; i < NUM_DATALOG_ITEMS; i++) {
        // The same bit layout as in read_datalog: item 10 is bit 2 of byte 1. Each chosen item
        // gets a "source" line of its own.
        if (!(Model.datalog.source[i / 8] & (1 << (i % 8)))) continue;
        name[0] = '\0';
        tfp_fprintf(fh, "%s=%s\n", "source", DATALOG_Source(name, i));
    }
}

void write_safety(FILE *fh) {
    char name[32];
    tfp_fprintf(fh, "[%s]\n", SECTION_SAFETY);
    for (int i = 0; i <= NUM_SOURCES; i++) {
        u8 v = Model.safety[i];
        // 0 stands for "none" and needs no line, and a value past the list has no name to write.
        if (!v || v >= ARRAY_COUNT(SAFETY_VAL)) continue;
        tfp_fprintf(fh, "%s=%s\n", i == 0 ? "Auto" : INPUT_SourceNameReal(name, i), SAFETY_VAL[v]);
    }
}

// Writes the whole model in an order the reader needs: the protocol goes ahead of its options and
// of the telemetry alarms, whose source names depend on the protocol in use. CONFIG_SaveWith
// receives this function and supplies the open file.
void write_model(FILE *fh) {
    tfp_fprintf(fh, "%s=%s\n", "name", Model.name);
    write_int(fh, &Model, _secnone);
    tfp_fprintf(fh, "%s=%s\n", "mixermode", MIXERMODE_VAL[Model.mixer_mode == MIXER_STANDARD ? 1 : 0]);
    if (Model.icon[0]) {
        const char *icon = Model.icon;
        // The directory is removed because CONFIG_ParseIconName adds it again on reading.
        if (strncmp(icon, "modelico/", 9) == 0) icon += 9;
        tfp_fprintf(fh, "%s=%s\n", "icon", icon);
    }
    if (Model.type != MODELTYPE_HELI && Model.type < 3)
        tfp_fprintf(fh, "%s=%s\n", "type", MODEL_TYPE_VAL[Model.type]);
    tfp_fprintf(fh, "[%s]\n", SECTION_RADIO);
    const char *proto = Model.protocol < PROTOCOL_COUNT ? ProtocolNames[Model.protocol] : nullptr;
    tfp_fprintf(fh, "%s=%s\n", "protocol", proto ? proto : "None");
    write_int(fh, &Model, _secradio);
    tfp_fprintf(fh, "%s=%s\n", "tx_power",
                RADIO_TX_POWER_VAL[Model.tx_power < TXPOWER_LAST ? Model.tx_power : 0]);
    tfp_fprintf(fh, "\n");
    if (Model.protocol != PROTOCOL_NONE) CONFIG_WriteProtoOpts(fh, PROTOCOL_GetOptions());
    write_channels(fh);
    write_ppmin(fh);
    write_trims(fh);
    write_swash(fh);
    write_timers(fh);
    write_telemalarms(fh);
    write_datalog(fh);
    write_safety(fh);
    CONFIG_WriteLayout(fh);
}
}  // namespace

// Model 0 is the file of defaults. The buffer is the caller's; 32 bytes are enough for any int,
// since the longest path takes 28 with its NUL.
const char *get_model_file(char *buffer, int model_num) {
    if (model_num == 0) {
        strcpy(buffer, "models/default.ini");
    } else {
        tfp_sprintf(buffer, "models/model%d.ini", model_num);
    }
    return buffer;
}

int CONFIG_ReadModel(int model_num) {
    char path[32];
    crc32 = 0;
    Transmitter.current_model = (u8)model_num;
    clear_model();
    CONFIG_SourceCacheInvalidate();
    get_model_file(path, model_num);
    int result = CONFIG_IniParse(path, CONFIG_ModelIniHandler, nullptr);
    damage = CONFIG_FileDamage(result);
    if (result) tfp_printf("Failed to parse Model file: %s\n", path);
    if (!ELEM_USED(&Model.pagecfg2.elem[0])) CONFIG_ReadLayout("layout/default.ini");
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) Model.tx_power = TXPOWER_150mW;
    MIXER_SetMixers(nullptr, 0);
    if (auto_map) RemapChannelsForProtocol(EATRG);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    crc32 = Crc(&Model, sizeof(Model));
    if (!Model.name[0]) tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num);
    if (Model.num_ppmin >> 6) {
        PPMin_Start();
    } else {
        PPMin_Stop();
    }
    STDMIXER_Preset();
    // What loading made of a damaged file (the name given, the defaults in
    // place of what could not be read) is no change of the pilot's: the file
    // stays as it is until something is really changed.
    CONFIG_AcceptLoadedModel();
    return 1;
}

void CONFIG_AcceptLoadedModel() {
    if (damage) crc32 = Crc(&Model, sizeof(Model));
}

int CONFIG_ModelDamage() {
    return damage;
}

int CONFIG_WriteModel(int model_num) {
    char path[32];
    get_model_file(path, model_num);
    FILE *fh = CONFIG_SaveBegin(path);
    if (!fh) {
        tfp_printf("Couldn't open file: %s\n", path);
        CONFIG_SaveBeginFailed(path);
        return 0;
    }
    const bool over_damaged = damage && model_num == Transmitter.current_model;
    if (!CONFIG_SaveWith(fh, path, write_model, over_damaged)) return 0;
    if (over_damaged) damage = 0;
    return 1;
}

int CONFIG_IsModelChanged() {
    return Crc(&Model, sizeof(Model)) != crc32;
}

int CONFIG_SaveModelIfNeeded() {
    u32 crc = Crc(&Model, sizeof(Model));
    if (crc == crc32) return 1;
    // Only a save that reached the disk counts: after a failure the model
    // stays changed, so the next save tries again.
    if (!CONFIG_WriteModel(Transmitter.current_model)) return 0;
    crc32 = crc;
    return 1;
}

// Replaces the current model with the defaults of model 0. CONFIG_ReadModel makes 0 the current
// model, so the old number is put back; otherwise the next save would go to the default file. The
// new name is set after the checksum was taken, which lets the reset model be seen as changed.
void CONFIG_ResetModel() {
    u8 model_num = Transmitter.current_model;
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    Transmitter.current_model = model_num;
    tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num);
}

u8 CONFIG_GetCurrentModel() {
    return Transmitter.current_model;
}

const char *CONFIG_GetIcon(enum ModelType type) {
    static constexpr const char *icons[] = {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp"};
    return (unsigned)type < ARRAY_COUNT(icons) ? icons[type] : icons[0];
}

const char *CONFIG_GetCurrentIcon() {
    if (Model.icon[0]) return fexists(Model.icon) ? Model.icon : "media/noicon.bmp";
    return CONFIG_GetIcon((enum ModelType)Model.type);
}

void CONFIG_ParseIconName(char *buffer, const char *name) {
    tfp_snprintf(buffer, MODEL_ICON_LEN, "modelico/%s", name);
}

enum ModelType CONFIG_ParseModelType(const char *text) {
    int idx = CONFIG_FindName(MODEL_TYPE_VAL, 3, text);
    if (idx >= 0) return (enum ModelType)idx;
    tfp_printf("Unknown model type: %s\n", text);
    return MODELTYPE_HELI;
}

int CONFIG_ReadTemplate(const char *filename) {
    char path[64];
    if (!CONFIG_IsSafeFileName(filename)) return 0;
    tfp_snprintf(path, sizeof(path), "template/%s", filename);
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memset(Model.templates, 0, sizeof(Model.templates));
    memset(Model.trims, 0, sizeof(Model.trims));
    Model.swash_type = SWASH_TYPE_NONE;
    Model.swash_invert = 0;
    apply_defaults();
    auto_map = 0;
    mixer_overflow = false;
    CONFIG_SourceCacheInvalidate();
    if (CONFIG_IniParse(path, CONFIG_ModelIniHandler, nullptr)) {
        tfp_printf("Failed to parse Model file: %s\n", path);
        return 0;
    }
    if (auto_map) RemapChannelsForProtocol(EATRG);
    MIXER_RegisterTrimButtons();
    // The channels move to the protocol's order before the switches are read:
    // the hold switch is the throttle channel's safety switch, and read from
    // the template's throttle channel it would be missed and replaced by the
    // default.
    if (Model.mixer_mode == MIXER_STANDARD) STDMIXER_SetChannelOrderByProtocol();
    STDMIXER_Preset();
    return 1;
}

namespace {
int count_entry(void *user, const char *section, const char *name, const char *value) {
    ++*static_cast<int *>(user);
    return CONFIG_ModelIniHandler(nullptr, section, name, value);
}
}  // namespace

int CONFIG_CheckModelFile(const char *path) {
    // The reader fills Model and loads the file's protocol as it goes: the
    // loaded model, its protocol and its telemetry are put back afterwards.
    static struct Model kept;
    static struct Telemetry kept_telemetry;
    kept = Model;
    kept_telemetry = Telemetry;
    const u8 kept_map = auto_map;
    const bool kept_overflow = mixer_overflow;
    clear_model();
    CONFIG_SourceCacheInvalidate();
    int entries = 0;
    int result = CONFIG_IniParse(path, count_entry, &entries);
    Model = kept;
    auto_map = kept_map;
    mixer_overflow = kept_overflow;
    CONFIG_SourceCacheInvalidate();
    PROTOCOL_Load(1);
    Telemetry = kept_telemetry;
    if (result == 0 && entries == 0) return MODEL_CHECK_EMPTY;
    return result < 0 ? MODEL_CHECK_UNREADABLE : result;
}
