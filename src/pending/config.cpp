// Stand-ins for operations of other areas that the configuration files call.
// Name functions follow their published tables so files read and write the
// same names as with the real modules; everything else is neutral. A real
// definition anywhere in the firmware replaces these at link time.
#include <dirent.h>
#include <cstring>
#include <strings.h>

#include "common.h"
#include "target.h"

namespace {
constexpr const char *input_names[] = {
    "None",   "AIL",    "ELE",    "THR",    "RUD",    "AUX2",   "AUX3",   "AUX4",   "AUX5",   "AUX6", "AUX7",
    "RUD DR", "RUD DR", "RUD DR", "ELE DR", "ELE DR", "ELE DR", "AIL DR", "AIL DR", "AIL DR", "GEAR", "GEAR",
    "MIX",    "MIX",    "MIX",    "FMODE",  "FMODE",  "FMODE",  "HOLD",   "HOLD",   "TRN",    "TRN"};
constexpr int switch_first[] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  11, 11, 11, 14, 14,
                                14, 17, 17, 17, 20, 20, 22, 22, 22, 25, 25, 25, 28, 28, 30, 30};
constexpr int switch_count[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3,
                                3, 3, 3, 3, 2, 2, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2};
constexpr const char *button_names[] = {"None",    "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+",
                                        "TRIMLH-", "TRIMLH+", "TRIMRH-", "TRIMRH+", "TRIM_L-",
                                        "TRIM_L+", "TRIM_R-", "TRIM_R+", "Left",    "Right",
                                        "Down",    "Up",      "Enter",   "Exit"};
constexpr struct {
    const char *name;
    unsigned src;
} old_names[] = {{"DR", 18},   {"AIL DR", 18}, {"RUD DR", 12}, {"ELE DR", 15},
                 {"GEAR", 21}, {"DR0", 17},    {"DR1", 18}};

const char *source_name(char *str, unsigned src, bool positions) {
    const char *inv = (src & 0x80) ? "!" : "";
    unsigned n = src & 0x7F;
    if (n == 0) return strcpy(str, "None");
    if (n <= 31) {
        if (positions && switch_count[n]) {
            tfp_sprintf(str, "%s%s%d", inv, input_names[n], (int)n - switch_first[n]);
        } else {
            tfp_sprintf(str, "%s%s", inv, input_names[n]);
        }
    } else if (n <= 43) {
        tfp_sprintf(str, "%s%s%d", inv, "Ch", n - 31);
    } else if (n <= 53) {
        tfp_sprintf(str, "%s%s%d", inv, "Virt", n - 43);
    } else if (n <= 61) {
        tfp_sprintf(str, "%s%s%d", inv, "PPM", n - 53);
    } else {
        str[0] = '\0';
    }
    return str;
}

DIR *open_dir;
}  // namespace

[[gnu::weak]] const char *INPUT_SourceNameReal(char *str, unsigned src) {
    return source_name(str, src, true);
}
[[gnu::weak]] const char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src) {
    return source_name(str, src, false);
}
[[gnu::weak]] const char *INPUT_ButtonName(unsigned button) {
    return button < ARRAY_COUNT(button_names) ? button_names[button] : "";
}
[[gnu::weak]] const char *INPUT_MapSourceName(unsigned idx, unsigned *val) {
    if (idx >= ARRAY_COUNT(old_names)) return nullptr;
    *val = old_names[idx].src;
    return old_names[idx].name;
}
[[gnu::weak]] int INPUT_NumSwitchPos(unsigned src) {
    src &= 0x7F;
    return src <= 31 ? switch_count[src] : 0;
}

[[gnu::weak]] int MIXER_SetMixers(struct Mixer *, int) {
    return 1;
}
[[gnu::weak]] void MIXER_SetDefaultLimit(struct Limit *limit) {
    limit->max = 150;
    limit->min = 150;
    limit->servoscale = 100;
    limit->servoscale_neg = 0;
}
[[gnu::weak]] void MIXER_RegisterTrimButtons() {}
[[gnu::weak]] void RemapChannelsForProtocol(const u8 *) {}
[[gnu::weak]] void STDMIXER_Preset() {}
[[gnu::weak]] void STDMIXER_SetChannelOrderByProtocol() {}
[[gnu::weak]] extern const u8 EATRG[5] = {2, 1, 3, 4, 21};

[[gnu::weak]] extern const char *const ProtocolNames[PROTOCOL_COUNT] = {
    "None",     "DEVO",    "WK2801",  "WK2601", "WK2401",   "DSM2",   "DSMX",     "J6Pro",  "Flysky",
    "AFHDS-2A", "Hubsan4", "Joysway", "Frsky",  "Frsky-V8", "FrskyX", "Skyartec", "S-FHSS", "V202",
    "SLT",      "HiSky",   "YD717",   "SymaX",  "CFlie",    "H377",   "HM830",    "KN",     "ESky150",
    "ESky",     "BlueFly", "CX10",    "CG023",  "HonTai",   "FY326",  "Bayang",   "H8-3D",  "MJXq",
    "MT99XX",   "ASSAN",   "FQ777",   "iNAV",   "Q303",     "PPM",    "USBHID",   "TESTRF"};
[[gnu::weak]] void PROTOCOL_Load(int) {}
[[gnu::weak]] void PROTOCOL_DeInit() {}
[[gnu::weak]] const char **PROTOCOL_GetOptions() {
    return nullptr;
}
[[gnu::weak]] int PROTOCOL_HasPowerAmp(int) {
    return 1;
}

[[gnu::weak]] void TIMER_Init() {}
[[gnu::weak]] const char *TIMER_Name(char *str, unsigned timer) {
    tfp_sprintf(str, "%s%d", "Timer", timer + 1);
    return str;
}
[[gnu::weak]] const char *TELEMETRY_Name(char *str, int) {
    str[0] = '\0';
    return str;
}
[[gnu::weak]] const char *TELEMETRY_ShortName(char *str, int) {
    str[0] = '\0';
    return str;
}
[[gnu::weak]] int TELEMETRY_GetNumTelemSrc() {
    return 0;
}
[[gnu::weak]] const char *DATALOG_Source(char *str, int) {
    str[0] = '\0';
    return str;
}
[[gnu::weak]] const char *DATALOG_RateString(int idx) {
    static constexpr const char *rates[] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec"};
    return idx >= 0 && idx < 5 ? rates[idx] : "";
}
[[gnu::weak]] const char *RTC_Name(char *str, int i) {
    return strcpy(str, i == 0 ? "Clock" : "Date");
}
[[gnu::weak]] const char *PAGE_GetName(int) {
    return "";
}
[[gnu::weak]] int PAGE_GetNumPages() {
    return 0;
}
[[gnu::weak]] u8 FONT_GetFromString(const char *) {
    return 0;
}

// Host layer
[[gnu::weak]] void CLOCK_ResetWatchdog() {}
[[gnu::weak]] void PPMin_Start() {}
[[gnu::weak]] void PPMin_Stop() {}
[[gnu::weak]] void MCU_InitModules() {
    Transmitter.module_enable[CYRF6936].port = 0xBBBBBBBB;
    Transmitter.module_enable[CYRF6936].pin = 1 << 12;
    Transmitter.module_poweramp = 1;
}
[[gnu::weak]] int MCU_SetPin(struct mcu_pin *pin, const char *name) {
    if (strcasecmp(name, "None") == 0) {
        pin->port = 0;
        pin->pin = 0;
        return 1;
    }
    int letter = name[0] & ~0x20;
    if (letter < 'A' || letter > 'E') return 0;
    int n = exact_atoi(name + 1);
    if (n < 0 || n > 15) return 0;
    pin->port = 0xAAAAAAAAu + 0x11111111u * (u32)(letter - 'A');
    pin->pin = (u16)(1 << n);
    return 1;
}
[[gnu::weak]] int FS_OpenDir(const char *path) {
    if (open_dir) closedir(open_dir);
    open_dir = opendir(path);
    return open_dir != nullptr;
}
[[gnu::weak]] int FS_ReadDir(char *path) {
    if (!open_dir) return 0;
    for (struct dirent *d; (d = readdir(open_dir)) != nullptr;) {
        if (d->d_name[0] == '.') continue;
        strlcpy(path, d->d_name, 13);
        return 1;
    }
    return 0;
}
[[gnu::weak]] void FS_CloseDir() {
    if (open_dir) closedir(open_dir);
    open_dir = nullptr;
}
