#include "config/tx.h"

#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "config/values.h"
#include "target.h"

namespace {
constexpr const char TX_FILE[] = "tx.ini";
constexpr const char HARDWARE_FILE[] = "hardware.ini";
constexpr const char SECTION_CALIBRATE[] = "calibrate";
constexpr const char SECTION_TOUCH[] = "touch";
constexpr const char SECTION_DIMMER[] = "autodimmer";
constexpr const char SECTION_COUNTDOWN[] = "countdowntimersettings";
constexpr const char SECTION_TELEMETRY[] = "telemetry";
constexpr const char SECTION_MODULES[] = "modules";
// The position is the module number: it indexes module_enable and module_config and is the bit
// number in module_poweramp, so the order matters.
constexpr const char *MODULE_NAMES[TX_MODULE_LAST] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};

u32 crc32;
// How tx.ini read (CONFIG_FileDamage): a damaged file is written back only
// for a change the pilot makes, and then kept as tx.ini.bad.
int damage;

// W8, W16 and W32 are whole integers, WMODE is a one-byte mode, and WTIME and WDATE are the low
// and high half of one shared byte.
enum Width : u8 { W8, W16, W32, WMODE, WTIME, WDATE };
// The offset counts from the base given to store and load, so a table must be paired with the
// struct type named in its offsetof entries.
struct TxKey {
    const char *key;
    u16 offset;
    Width width;
};

// Keys that stand before the first section header. One line here makes a setting both read and
// written. time_format and date_format name the same rtcflags byte and differ only in width.
constexpr TxKey global_keys[] = {
    {"current_model", offsetof(struct Transmitter, current_model), W8},
    {"language", offsetof(struct Transmitter, language), W8},
    {"music_shutdown", offsetof(struct Transmitter, music_shutdown), W8},
    {"mode", offsetof(struct Transmitter, mode), WMODE},
    {"brightness", offsetof(struct Transmitter, backlight), W8},
    {"contrast", offsetof(struct Transmitter, contrast), W8},
    {"volume", offsetof(struct Transmitter, volume), W8},
    {"vibration", offsetof(struct Transmitter, vibration_state), W8},
    {"power_alarm", offsetof(struct Transmitter, power_alarm), W8},
    {"batt_alarm", offsetof(struct Transmitter, batt_alarm), W16},
    {"batt_critical", offsetof(struct Transmitter, batt_critical), W16},
    {"batt_warning_interval", offsetof(struct Transmitter, batt_warning_interval), W16},
    {"splash_delay", offsetof(struct Transmitter, splash_delay), W8},
    {"time_format", offsetof(struct Transmitter, rtcflags), WTIME},
    {"date_format", offsetof(struct Transmitter, rtcflags), WDATE},
};
constexpr TxKey calibrate_keys[] = {
    {"max", offsetof(struct StickCalibration, max), W16},
    {"min", offsetof(struct StickCalibration, min), W16},
    {"zero", offsetof(struct StickCalibration, zero), W16},
};
constexpr TxKey touch_keys[] = {
    {"xscale", offsetof(struct TouchCalibration, xscale), W32},
    {"yscale", offsetof(struct TouchCalibration, yscale), W32},
    {"xoffset", offsetof(struct TouchCalibration, xoffset), W32},
    {"yoffset", offsetof(struct TouchCalibration, yoffset), W32},
};
constexpr TxKey dimmer_keys[] = {
    {"timer", offsetof(struct AutoDimmer, timer), W32},
    {"dimvalue", offsetof(struct AutoDimmer, backlight_dim_value), W8},
};
constexpr TxKey countdown_keys[] = {
    {"prealerttime", offsetof(struct CountDownTimerSettings, prealert_time), W32},
    {"prealertinterval", offsetof(struct CountDownTimerSettings, prealert_interval), W16},
    {"timeupinterval", offsetof(struct CountDownTimerSettings, timeup_interval), W16},
};

// The number is cut to the width of the field: 300 stored as W8 becomes 44.
void store(void *base, const TxKey &k, s32 v) {
    u8 *field = (u8 *)base + k.offset;
    switch (k.width) {
        case W8:
            *field = (u8)v;
            break;
        case W16: {
            u16 w = (u16)v;
            memcpy(field, &w, sizeof(w));
            break;
        }
        case W32:
            memcpy(field, &v, sizeof(v));
            break;
        case WMODE: {
            // Only one byte is written below, so a wider mode type must stop the build.
            static_assert(sizeof(Transmitter.mode) == 1);
            *field = (u8)v;
            break;
        }
        // Each half is replaced without touching the other. With rtcflags at 0x21, a time_format
        // of 2 gives 0x22 and a date_format of 3 gives 0x31.
        case WTIME:
            *field = (u8)((*field & 0xF0) | (v & 0x0F));
            break;
        case WDATE:
            *field = (u8)((*field & 0x0F) | ((v << 4) & 0xF0));
            break;
    }
}

// Reverse of store. One-byte and W16 fields come back zero-extended, so they are never negative,
// while W32 keeps its sign.
s32 load(const void *base, const TxKey &k) {
    const u8 *field = (const u8 *)base + k.offset;
    switch (k.width) {
        case W16: {
            u16 w;
            memcpy(&w, field, sizeof(w));
            return w;
        }
        case W32: {
            s32 v;
            memcpy(&v, field, sizeof(v));
            return v;
        }
        case WTIME:
            return *field & 0x0F;
        case WDATE:
            return *field >> 4;
        default:
            return *field;
    }
}

// Finds the key regardless of case and stores its value; false means the table has no such key and
// nothing was changed.
template <size_t N>
bool assign(void *base, const TxKey (&table)[N], const char *name, const char *value) {
    for (const TxKey &k : table) {
        if (strcasecmp(k.key, name) == 0) {
            store(base, k, CONFIG_ParseInt(value));
            return true;
        }
    }
    return false;
}

// fmt must take the key string first and then one int-sized number.
template <size_t N>
void write_keys(FILE *fh, const void *base, const TxKey (&table)[N], const char *fmt) {
    for (const TxKey &k : table) tfp_fprintf(fh, fmt, k.key, load(base, k));
}

// Returns 1 for a line that was dealt with and 0 for a rejected one. An unknown key in a known
// section matches no branch and so reaches the message at the bottom.
int tx_handler(void *user, const char *section, const char *name, const char *value) {
    (void)user;
    if (section[0] == '\0' && assign(&Transmitter, global_keys, name, value)) return 1;
    size_t plen = strlen(SECTION_CALIBRATE);
    // A bare "calibrate" without a number doesn't enter here. The file counts from 1 and the array
    // from 0, so calibrate3 fills calibration[2]. Zero is rejected, which also covers a suffix
    // without digits, since that parses to 0.
    if (strncasecmp(section, SECTION_CALIBRATE, plen) == 0 && section[plen]) {
        u8 n = (u8)(s8)CONFIG_ParseInt(section + plen);
        if (n == 0) {
            tfp_printf("%s: Unknown Calibration\n", section);
            return 0;
        }
        // Returning 1 drops the line with a message but doesn't report it as a failure.
        if (n > INP_HAS_CALIBRATION) {
            tfp_printf("%s: Only %d calibrations are supported\n", section, INP_HAS_CALIBRATION);
            return 1;
        }
        if (assign(&Transmitter.calibration[n - 1], calibrate_keys, name, value)) return 1;
    }
    if (strcasecmp(section, SECTION_TOUCH) == 0 && assign(&Transmitter.touch, touch_keys, name, value))
        return 1;
    if (strcasecmp(section, SECTION_DIMMER) == 0 &&
        assign(&Transmitter.auto_dimmer, dimmer_keys, name, value)) {
        return 1;
    }
    if (strcasecmp(section, SECTION_COUNTDOWN) == 0 &&
        assign(&Transmitter.countdown_timer_settings, countdown_keys, name, value)) {
        return 1;
    }
    if (strcasecmp(section, SECTION_TELEMETRY) == 0) {
        if (strcasecmp(name, "temp") == 0) {
            // Any other word leaves the bit alone; it is already clear after the memset in
            // CONFIG_LoadTx. The spelling must stay the same as in write_tx, or saved files would
            // no longer be recognised.
            if (strcasecmp(value, "farenheit") == 0) Transmitter.telem |= TELEMUNIT_FAREN;
            return 1;
        }
        if (strcasecmp(name, "length") == 0) {
            if (strcasecmp(value, "feet") == 0) Transmitter.telem |= TELEMUNIT_FEET;
            return 1;
        }
    }
    tfp_printf("Unknown values section: %s key: %s\n", section, name);
    return 0;
}

int module_index(const char *name) {
    return CONFIG_FindName(MODULE_NAMES, TX_MODULE_LAST, name);
}

// Keys outside a section are accepted even when unknown, and only txid has an effect. Under
// modules, an unknown key or module name returns 0.
int hardware_handler(void *user, const char *section, const char *name, const char *value) {
    (void)user;
    if (section[0] == '\0') {
        if (strcasecmp(name, "txid") == 0) Transmitter.txid = CONFIG_ParseHex(value);
        return 1;
    }
    if (strcasecmp(section, SECTION_MODULES) != 0) return 0;
    if (strcasecmp(name, "force") == 0) {
        if (CONFIG_ParseInt(value)) {
            Transmitter.extra_hardware |= FORCE_MODULES;
        } else {
            Transmitter.extra_hardware &= ~FORCE_MODULES;
        }
        return 1;
    }
    // A module key is a six-character prefix, one separator and a module name, so eight characters
    // is the least that leaves a name at offset 7. For enable-A7105 the lookup sees A7105 and m is
    // 1.
    if (strlen(name) < 8) return 0;
    int m = module_index(name + 7);
    if (m < 0) return 0;
    if (strncasecmp(name, "enable", 6) == 0) return MCU_SetPin(&Transmitter.module_enable[m], value) ? 1 : 0;
    if (strncasecmp(name, "has_pa", 6) == 0) {
        if (CONFIG_ParseInt(value)) {
            // One bit per module: CC2500 has m = 2, so it sets or clears 0x04.
            Transmitter.module_poweramp |= (u8)(1 << m);
        } else {
            Transmitter.module_poweramp &= (u8) ~(1 << m);
        }
        return 1;
    }
    if (strncasecmp(name, "config", 6) == 0) {
        Transmitter.module_config[m] = (u8)CONFIG_ParseHex(value);
        return 1;
    }
    return 0;
}

// Sections and keys must match what tx_handler accepts. The txid and module fields are not
// written, as they belong to hardware.ini.
void write_tx(FILE *fh) {
    write_keys(fh, &Transmitter, global_keys, "%s=%d\n");
    for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
        tfp_fprintf(fh, "[%s%d]\n", SECTION_CALIBRATE, i + 1);
        write_keys(fh, &Transmitter.calibration[i], calibrate_keys, "  %s=%d\n");
    }
    tfp_fprintf(fh, "[%s]\n", SECTION_TOUCH);
    write_keys(fh, &Transmitter.touch, touch_keys, "  %s=%d\n");
    tfp_fprintf(fh, "[%s]\n", SECTION_DIMMER);
    // A value above the signed range printed with %u still reads back to the same 32 bits, because
    // CONFIG_ParseInt wraps.
    write_keys(fh, &Transmitter.auto_dimmer, dimmer_keys, "%s=%u\n");
    tfp_fprintf(fh, "[%s]\n", SECTION_COUNTDOWN);
    write_keys(fh, &Transmitter.countdown_timer_settings, countdown_keys, "%s=%u\n");
    tfp_fprintf(fh, "[%s]\n", SECTION_TELEMETRY);
    tfp_fprintf(fh, "%s=%s\n", "temp", (Transmitter.telem & TELEMUNIT_FAREN) ? "farenheit" : "celcius");
    tfp_fprintf(fh, "%s=%s\n", "length", (Transmitter.telem & TELEMUNIT_FEET) ? "feet" : "meters");
}
}  // namespace

void CONFIG_LoadHardware() {
    CONFIG_IniParse(HARDWARE_FILE, hardware_handler, nullptr);
}

u32 CONFIG_LoadTx() {
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.current_model = 1;
    Transmitter.mode = MODE_2;
    Transmitter.backlight = 5;
    Transmitter.contrast = 5;
    Transmitter.volume = 10;
    Transmitter.batt_alarm = 4000;
    Transmitter.batt_critical = 3500;
    Transmitter.batt_warning_interval = 30;
    Transmitter.splash_delay = 35;
    Transmitter.auto_dimmer.timer = 20000;
    Transmitter.countdown_timer_settings.prealert_time = 30000;
    Transmitter.countdown_timer_settings.prealert_interval = 10000;
    Transmitter.countdown_timer_settings.timeup_interval = 10000;
    MCU_InitModules();
    CONFIG_LoadHardware();
    damage = CONFIG_FileDamage(CONFIG_IniParse(TX_FILE, tx_handler, nullptr));
    crc32 = Crc(&Transmitter, sizeof(Transmitter));
    return crc32;
}

void CONFIG_AcceptLoadedTx() {
    if (damage) crc32 = Crc(&Transmitter, sizeof(Transmitter));
}

int CONFIG_TxDamage() {
    return damage;
}

int CONFIG_WriteTx() {
    FILE *fh = CONFIG_SaveBegin(TX_FILE);
    if (!fh) {
        tfp_printf("Couldn't open tx.ini\n");
        CONFIG_SaveBeginFailed(TX_FILE);
        return 0;
    }
    if (!CONFIG_SaveWith(fh, TX_FILE, write_tx, damage != 0)) return 0;
    damage = 0;
    return 1;
}

int CONFIG_SaveTxIfNeeded() {
    u32 crc = Crc(&Transmitter, sizeof(Transmitter));
    if (crc == crc32) return 1;
    // After a failed save the settings stay changed: the next save tries again.
    if (!CONFIG_WriteTx()) return 0;
    crc32 = crc;
    return 1;
}
