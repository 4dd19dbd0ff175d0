// Telemetry values, their text, and the alarms. The tables below give every
// family value its names, display form and limit range.
#include "telemetry.h"

#include "music.h"
#include "target.h"
#include "config/language.h"

// The variable hides the type of the same name, so later code has to write struct Telemetry to
// mean the type.
struct Telemetry Telemetry;

namespace {

// Picks the case in TELEMETRY_GetValueStrByValue. Rows of the temperature and altitude kinds leave
// unit at 0, because temp_form and alt_form choose the unit from the transmitter's settings.
enum Kind : u8 {
    K_NUM,       // number form with the entry's decimals and unit
    K_TEMP,      // temperature form
    K_DEVOTEMP,  // temperature form of value - 20; 0 stays 0
    K_ALT,       // altitude form
    K_ONOFF,
    K_JETSTAT,
    K_JETOFF,
    K_DSMAMPS,  // value x 196791 / 100000
};
// F_S16 marks a value whose low 16 bits are a signed number: 0xFFEC reads as -20. F_TR sends the
// row's names through _tr; the strings of such rows are marked with _tr_noop.
enum Flags : u8 { F_S16 = 1, F_TR = 2 };

// Values are whole numbers with an implied decimal point: with dec 2, 1250 stands for 12.50. A row
// is found at idx - 1, because index 0 means no value.
struct TelemDesc {
    const char *name;
    u8 num;  // appended to the name when not 0
    const char *suffix;
    const char *longname;  // nullptr: as the short name
    u8 longnum;
    Kind kind;
    u8 dec;
    char unit;  // 0: none
    u8 flags;
    // For K_DSMAMPS the limits are in the stored unit, not the displayed one: the maximum of 762
    // becomes 1499 tenths and shows as 149A.
    s32 min, max;
};

// Rows must follow the order of the TELEM_DEVO_ constants, since desc finds them by position. A
// row too many does not compile, but a row too few does and leaves a zeroed row with a null name
// at the end. The same holds for the frsky and dsm tables.
constexpr TelemDesc devo[TELEM_DEVO_LAST - 1] = {
    {"Volt", 1, "", "TelemV", 1, K_NUM, 1, 'V', 0, 2, 999},
    {"Volt", 2, "", "TelemV", 2, K_NUM, 1, 'V', 0, 2, 999},
    {"Volt", 3, "", "TelemV", 3, K_NUM, 1, 'V', 0, 2, 999},
    {"Temp", 1, "", "TelemT", 1, K_DEVOTEMP, 0, 0, 0, -20, 220},
    {"Temp", 2, "", "TelemT", 2, K_DEVOTEMP, 0, 0, 0, -20, 220},
    {"Temp", 3, "", "TelemT", 3, K_DEVOTEMP, 0, 0, 0, -20, 220},
    {"Temp", 4, "", "TelemT", 4, K_DEVOTEMP, 0, 0, 0, -20, 220},
    {"RPM", 1, "", "TelemRPM", 1, K_NUM, 0, 0, 0, 120, 30600},
    {"RPM", 2, "", "TelemRPM", 2, K_NUM, 0, 0, 0, 120, 30600},
};

// Short and long names are built separately: the row with suffix "A" gives VoltA and TelemVAmp.
// Where longname is null, both calls give the short form.
constexpr TelemDesc frsky[TELEM_FRSKY_LAST - 1] = {
    {"RSSI", 0, "", "TelemRSSI", 0, K_NUM, 0, 'd', 0, 0, 60000},
    {"Volt", 1, "", "TelemV", 1, K_NUM, 2, 'V', 0, 0, 1326},
    {"Volt", 2, "", "TelemV", 2, K_NUM, 2, 'V', 0, 0, 8538},
    {"LQI", 0, "", nullptr, 0, K_NUM, 0, 0, 0, 0, 127},
    {"LRSSI", 0, "", nullptr, 0, K_NUM, 0, 'd', 0, 0, 255},
    {"Volt", 5, "", "TelemV", 5, K_NUM, 2, 'V', 0, 0, 3000},
    {"Volt", 0, "A", "TelemVAmp", 0, K_NUM, 2, 'V', 0, 0, 4800},
    {"Temp", 1, "", "TelemT", 1, K_TEMP, 0, 0, 0, -30, 250},
    {"Temp", 2, "", "TelemT", 2, K_TEMP, 0, 0, 0, -30, 250},
    {"RPM", 0, "", "TelemRPM", 0, K_NUM, 0, 'R', 0, 60, 60000},
    {"MinCell", 0, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 500},
    {"AllCell", 0, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 3000},
    {"C", 1, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 500},
    {"C", 2, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 500},
    {"C", 3, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 500},
    {"C", 4, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 500},
    {"C", 5, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 500},
    {"C", 6, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 500},
    {"Fuel", 0, "", nullptr, 0, K_NUM, 0, '%', 0, 0, 100},
    {"Amps", 0, "", nullptr, 0, K_NUM, 1, 'A', 0, 0, 1000},
    {"Alt", 0, "", nullptr, 0, K_ALT, 2, 0, 0, -50000, 900000},
    {"VSI", 0, "", nullptr, 0, K_ALT, 2, 0, 0, -500000, 500000},
    {"DIS", 0, "", nullptr, 0, K_NUM, 0, 'D', 0, 0, 500000},
};

constexpr u8 S = F_S16, T = F_TR, ST = F_S16 | F_TR;
// A long name uses longnum and drops the suffix, so RxV has the long name Volt1 and Bat has Volt2.
constexpr TelemDesc dsm[TELEM_DSM_LAST - 1] = {
    {_tr_noop("Fades"), 0, "A", nullptr, 0, K_NUM, 0, 0, T, 0, 999},
    {_tr_noop("Fades"), 0, "B", nullptr, 0, K_NUM, 0, 0, T, 0, 999},
    {_tr_noop("Fades"), 0, "L", nullptr, 0, K_NUM, 0, 0, T, 0, 999},
    {_tr_noop("Fades"), 0, "R", nullptr, 0, K_NUM, 0, 0, T, 0, 999},
    {_tr_noop("Loss"), 0, "", nullptr, 0, K_NUM, 0, 0, T, 0, 999},
    {_tr_noop("Holds"), 0, "", nullptr, 0, K_NUM, 0, 0, T, 0, 999},
    {_tr_noop("RxV"), 0, "", _tr_noop("Volt"), 1, K_NUM, 2, 'V', T, 0, 800},
    {_tr_noop("Bat"), 0, "", _tr_noop("Volt"), 2, K_NUM, 2, 'V', T, 0, 6000},
    {_tr_noop("RPM"), 0, "", nullptr, 0, K_NUM, 0, 0, T, 200, 65500},
    {_tr_noop("Temp"), 0, "", nullptr, 0, K_TEMP, 0, 0, ST, -40, 538},
    {_tr_noop("Amps"), 0, "", nullptr, 0, K_DSMAMPS, 1, 'A', ST, -762, 762},
    {"Pbox.V", 1, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 1000},
    {"Pbox.V", 2, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 1000},
    {"Pbox.C", 1, "", nullptr, 0, K_NUM, 0, 0, 0, 0, 32766},
    {"Pbox.C", 2, "", nullptr, 0, K_NUM, 0, 0, 0, 0, 32766},
    {"PboxAV", 1, "", nullptr, 0, K_ONOFF, 0, 0, 0, 0, 1},
    {"PboxAV", 2, "", nullptr, 0, K_ONOFF, 0, 0, 0, 0, 1},
    {"PboxAC", 1, "", nullptr, 0, K_ONOFF, 0, 0, 0, 0, 1},
    {"PboxAC", 2, "", nullptr, 0, K_ONOFF, 0, 0, 0, 0, 1},
    {_tr_noop("AirSpd"), 0, "", nullptr, 0, K_NUM, 0, 0, T, 0, 999},
    {_tr_noop("Alt."), 0, "", nullptr, 0, K_ALT, 1, 0, ST, 0, 65500},
    {_tr_noop("Alt.max"), 0, "", nullptr, 0, K_ALT, 1, 0, ST, 0, 65500},
    {"g -> X", 0, "", nullptr, 0, K_NUM, 2, 'g', S, -4000, 4000},
    {"g -> Y", 0, "", nullptr, 0, K_NUM, 2, 'g', S, -4000, 4000},
    {"g -> Z", 0, "", nullptr, 0, K_NUM, 2, 'g', S, -4000, 4000},
    {"g max X", 0, "", nullptr, 0, K_NUM, 2, 'g', S, -4000, 4000},
    {"g max Y", 0, "", nullptr, 0, K_NUM, 2, 'g', S, -4000, 4000},
    {"g max Z", 0, "", nullptr, 0, K_NUM, 2, 'g', S, -4000, 4000},
    {"g min Z", 0, "", nullptr, 0, K_NUM, 2, 'g', S, -4000, 4000},
    {"Jc.Stat", 0, "", nullptr, 0, K_JETSTAT, 0, 0, 0, 0, 0},
    {"Jc.THR", 0, "", nullptr, 0, K_NUM, 0, '%', 0, 0, 159},
    {"Jc.V", 1, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 6000},
    {"Jc.V", 2, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 6000},
    {"Jc.RPM", 0, "", nullptr, 0, K_NUM, 0, 0, 0, 0, 999999},
    {"Jc.Temp", 0, "", nullptr, 0, K_TEMP, 0, 0, 0, 0, 999},
    {"Jc.Off", 0, "", nullptr, 0, K_JETOFF, 0, 0, 0, 0, 0},
    {"RxCap.A", 0, "", nullptr, 0, K_NUM, 2, 'A', S, -1800, 1800},
    {"RxCap.C", 0, "", nullptr, 0, K_NUM, 1, 0, S, -32766, 32766},
    {"RxCap.V", 0, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 1260},
    {"BtCap.A", 0, "", nullptr, 0, K_NUM, 1, 'A', S, -1400, 1400},
    {"BtCap.C", 0, "", nullptr, 0, K_NUM, 0, 0, S, -32766, 32766},
    {"BtCap.T", 0, "", nullptr, 0, K_TEMP, 1, 0, 0, 0, 1500},
    {"Var.Alt", 0, "", nullptr, 0, K_ALT, 1, 0, S, 0, 65500},
    {"Var.CR", 1, "", nullptr, 0, K_ALT, 1, 0, S, 0, 25},
    {"Var.CR", 2, "", nullptr, 0, K_ALT, 1, 0, S, 0, 50},
    {"Var.CR", 3, "", nullptr, 0, K_ALT, 1, 0, S, 0, 100},
    {"Var.CR", 4, "", nullptr, 0, K_ALT, 1, 0, S, 0, 150},
    {"Var.CR", 5, "", nullptr, 0, K_ALT, 1, 0, S, 0, 200},
    {"Var.CR", 6, "", nullptr, 0, K_ALT, 1, 0, S, 0, 250},
    {"ESC.A", 1, "", nullptr, 0, K_NUM, 2, 'A', 0, 0, 15000},
    {"ESC.A", 2, "", nullptr, 0, K_NUM, 1, 'A', 0, 0, 254},
    {"ESC.V", 1, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 6000},
    {"ESC.V", 2, "", nullptr, 0, K_NUM, 2, 'V', 0, 0, 1270},
    {"ESC.T", 1, "", nullptr, 0, K_TEMP, 1, 0, 0, 0, 1500},
    {"ESC.T", 2, "", nullptr, 0, K_TEMP, 1, 0, 0, 0, 1500},
    {"ESC.RPM", 0, "", nullptr, 0, K_NUM, 0, 0, 0, 0, 655340},
    {"ESC.THR", 0, "", nullptr, 0, K_NUM, 1, '%', 0, 0, 1270},
    {"ESC.PWR", 0, "", nullptr, 0, K_NUM, 1, '%', 0, 0, 1270},
};

// Indexed by idx - TELEM_GPS_LAT, so the order must follow the TELEM_GPS_ constants.
constexpr const char *gps_names[TELEM_GPS_LAST - TELEM_GPS_LAT] = {
    _tr_noop("Latitude"), _tr_noop("Longitude"), _tr_noop("Altitude"), _tr_noop("Speed"),
    _tr_noop("Time"),     _tr_noop("SatCount"),  _tr_noop("Heading"),
};

// Indexed by the code after bcd_text has adjusted it. The "?" and the empty text hold their
// places, so that the texts after them keep their index.
constexpr const char *jet_status[] = {
    "OFF",
    "WAIT FOR RPM",
    "IGNITE",
    "ACCELERATE",
    "STABILIZE",
    "LEARN HIGH",
    "LEARN LOW",
    "?",
    "SLOW DOWN",
    "MANUAL",
    "AUTO OFF",
    "RUN",
    "ACCELERATION DELAY",
    "SPEED REG",
    "TWO SHAFT REGULATE",
    "PRE HEAT",
    "PRE HEAT 2",
    "MAIN F START",
    "",
    "KERO FULL ON",
    "MAX STATE",
};
// A forgotten comma would join two texts and shift those after it without a compile error; the
// count catches that.
static_assert(ARRAY_COUNT(jet_status) == 21);

constexpr const char *jet_offcond[] = {
    "NA",
    "OFF BY RC",
    "OVER TEMPERATURE",
    "IGNITION TIMEOUT",
    "ACCELERATION TIMEOUT",
    "ACCELERATION TOO SLOW",
    "OVER RPM",
    "LOW RPM OFF",
    "LOW BATTERY",
    "AUTO OFF",
    "LOW TEMP OFF",
    "HIGH TEMP OFF",
    "GLOW PLUG DEFECTIVE",
    "WATCH DOG TIMER",
    "FAIL SAFE OFF",
    "MANUAL OFF",
    "POWER BATT FAIL",
    "TEMP SENSOR FAIL",
    "FUEL FAIL",
    "PROP FAIL",
    "2nd ENGINE FAIL",
    "2nd ENGINE DIFFERENTIAL TOO HIGH",
    "2nd ENGINE NO COMMUNICATION",
    "MAX OFF CONDITION",
};
static_assert(ARRAY_COUNT(jet_offcond) == 24);

// Alarm state.
u8 k = TELEM_NUM_ALARMS - 1;  // so that the first tick looks at the first alarm
// 0 is quiet, 1 sounding, 2 muted by TELEMETRY_MuteAlarm. A muted alarm has to fall back to 0
// before it can sound again.
u8 alarm_state[TELEM_NUM_ALARMS];
// Subtracted from the reading before the comparison with the limit. It stays in force after the
// alarm goes quiet, until TELEMETRY_ResetAlarm clears it.
s32 mute_value[TELEM_NUM_ALARMS];
u32 alarm_time[TELEM_NUM_ALARMS];
// The update bits of the previous window; Telemetry.updated collects those of the present one.
u32 last_updated[TELEM_UPDATE_SIZE];
// One time shared by the alarms, so two that sound together still keep ALARM_SOUND_SPACING between
// their tunes.
u32 music_time;
u32 error_time;
u8 timing_started;

// Milliseconds between two moves of the update bits. A value lives through the rest of its own
// window and the whole next one, so it counts as fresh for about 5 to 10 seconds after it arrived.
constexpr u32 FRESH_WINDOW = 5000;
constexpr u32 ALARM_RECHECK = 500;
constexpr u32 ALARM_SOUND_SPACING = 2000;

// The signed difference keeps the order right when the clock wraps, provided the two times are
// less than 2^31 ms (about 24 days) apart. A plain now >= t would fail at the wrap.
bool reached(u32 now, u32 t) {
    return (s32)(now - t) >= 0;
}

// Gives null for index 0 and for an index past the present family's table, so callers have to test
// the result. The same idx names another value once the family changes.
const TelemDesc *desc(unsigned idx) {
    if (idx == 0) return nullptr;
    switch (TELEMETRY_Type()) {
        case TELEM_DEVO:
            return idx < TELEM_DEVO_LAST ? &devo[idx - 1] : nullptr;
        case TELEM_DSM:
            return idx < TELEM_DSM_LAST ? &dsm[idx - 1] : nullptr;
        default:
            return idx < TELEM_FRSKY_LAST ? &frsky[idx - 1] : nullptr;
    }
}

bool is_gps(unsigned idx) {
    return idx >= TELEM_GPS_LAT && idx < TELEM_GPS_LAST;
}

// Number form: at most four digits, N decimals, then the unit.
void number_form(char *out, s32 value, unsigned dec, char unit) {
    char *p = out;
    u32 mag = (u32)value;
    if (value < 0) {
        *p++ = '-';
        // Negating as unsigned also works for the lowest s32, whose positive counterpart does not
        // fit in an s32.
        mag = 0u - (u32)value;
    }
    char digits[16];
    int len = 0;
    char rev[12];
    int n = 0;
    // Digits come out lowest first and are padded with zeros to dec + 1, so that one stands before
    // the point: 5 with dec 2 becomes 005 and prints as 0.05.
    do {
        rev[n++] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag);
    while (n < (int)dec + 1) rev[n++] = '0';
    for (int i = n - 1; i >= 0; i--) digits[len++] = rev[i];
    int keep;  // digits written
    // Decimals give way as the number grows. With dec 2, 123 prints as 1.23, 1234 as 12.3 and
    // 12345 as 123; with dec 1, 123 prints as 12.3 and 1234 as 123. Digits are cut, not rounded.
    // Zero takes the other branch and prints as a bare 0.
    if (dec > 0 && len <= (int)dec + 2 && value != 0) {
        int whole = len - (int)dec;
        keep = len <= 3 ? len : len - 1;
        for (int i = 0; i < keep; i++) {
            if (i == whole) *p++ = '.';
            *p++ = digits[i];
        }
    } else {
        keep = len - (int)dec;
        for (int i = 0; i < keep; i++) *p++ = digits[i];
    }
    if (unit) *p++ = unit;
    *p = 0;
}

void temp_form(char *out, s32 value, unsigned dec) {
    char unit = 'C';
    if (Transmitter.telem & TELEMUNIT_FAREN) {
        // (9 x C + 160) / 5 is 9/5 C + 32 in whole numbers: 20 gives 68. A value of 0 is not
        // converted and shows as 0 in either unit.
        if (value != 0) value = (s32)(((s64)value * 9 + 160) / 5);
        unit = 'F';
    }
    number_form(out, value, dec, unit);
}

void alt_form(char *out, s32 value, unsigned dec) {
    char unit = 'm';
    if (Transmitter.telem & TELEMUNIT_FEET) {
        // Works on the scaled value, so dec still applies: 1000 with dec 1 is 100.0 m, becomes
        // 3280 and prints as 328'. In s32 the product would overflow above about 6.5 million.
        value = (s32)((s64)value * 328 / 100);
        unit = '\'';
    }
    number_form(out, value, dec, unit);
}

const char *bcd_text(const char *const *table, unsigned count, s32 code) {
    u32 c = (u32)code;
    // Moves 0x10 to entry 10, so that status code 0x11 finds RUN. A negative code turns into a
    // huge unsigned number and, like a code past the table, gives an empty text.
    if (c > 15) c -= 6;
    return c < count ? table[c] : "";
}

void gps_text(char *str, unsigned idx, s32 value) {
    bool feet = Transmitter.telem & TELEMUNIT_FEET;
    switch (idx) {
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG: {
            char letter = idx == TELEM_GPS_LAT ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
            // The letter carries the sign, so the fields are taken from the magnitude, which
            // counts thousandths of an arc second: 171005250 is 47 degrees, 30 minutes and 5.250
            // seconds.
            u32 mag = value < 0 ? 0u - (u32)value : (u32)value;
            tfp_sprintf(str, "%c %3u\xc2\xb0 %02u' %02u.%03u\"", letter, (unsigned)(mag / 3600000),
                        (unsigned)(mag % 3600000 / 60000), (unsigned)(mag % 60000 / 1000),
                        (unsigned)(mag % 1000));
            break;
        }
        case TELEM_GPS_ALT: {
            // The value is in thousandths of a metre. The sign is written apart from the number,
            // as -500 would otherwise lose it in the whole part: it prints as -0.500m.
            u64 mag = value < 0 ? 0u - (u32)value : (u32)value;
            if (feet) mag = mag * 328 / 100;
            tfp_sprintf(str, "%c%u.%03u%s", value < 0 ? '-' : ' ', (unsigned)(mag / 1000),
                        (unsigned)(mag % 1000), feet ? "ft" : "m");
            break;
        }
        case TELEM_GPS_SPEED: {
            // From thousandths of a metre per second to thousandths of the displayed unit: 10000
            // becomes 36000, shown as 36.000km/h, or 22370, shown as 22.370mph.
            u64 v = feet ? (u64)(u32)value * 2237 / 1000 : (u64)(u32)value * 3600 / 1000;
            tfp_sprintf(str, "%u.%03u%s", (unsigned)(v / 1000), (unsigned)(v % 1000), feet ? "mph" : "km/h");
            break;
        }
        case TELEM_GPS_TIME: {
            // The text comes from the live record and not from value. The word is read once, so
            // the six fields belong to the same time. From the top bit down it packs the year
            // since 2000 (6 bits), month (4), day (5), hour (5), minute (6) and second (6).
            u32 t = Telemetry.gps.time;
            tfp_sprintf(str, "%2u:%02u:%02u %4u-%02u-%02u", (unsigned)((t >> 12) & 0x1F),
                        (unsigned)((t >> 6) & 0x3F), (unsigned)(t & 0x3F),
                        (unsigned)(2000 + ((t >> 26) & 0x3F)), (unsigned)((t >> 22) & 0x0F),
                        (unsigned)((t >> 17) & 0x1F));
            break;
        }
        case TELEM_GPS_SATCOUNT:
            number_form(str, value, 0, 0);
            break;
        default:
            // Heading is in tenths: 905 prints as 90.5, while 1234 loses its decimal and prints as
            // 123.
            number_form(str, value, 1, 0);
            break;  // heading
    }
}

// name + number + suffix into str.
const char *compose(char *str, const char *name, u8 num, const char *suffix, bool translate) {
    const char *base = translate ? _tr(name) : name;
    if (num)
        tfp_sprintf(str, "%s%d%s", base, num, suffix);
    else
        tfp_sprintf(str, "%s%s", base, suffix);
    return str;
}

const char *family_name(char *str, unsigned idx, bool long_name) {
    if (idx == 0) return compose(str, "None", 0, "", true);
    // GPS values have no TelemDesc row, so they are dealt with before desc is asked.
    if (is_gps(idx)) return compose(str, gps_names[idx - TELEM_GPS_LAT], 0, "", true);
    const TelemDesc *d = desc(idx);
    if (!d) {
        // A FrSky index past the named rows but still inside the value array gets a numbered name.
        // In the other families such an index gives an empty string.
        if (TELEMETRY_Type() == TELEM_FRSKY && idx < TELEM_VALUES) {
            tfp_sprintf(str, "FrST%d", idx);
        } else {
            str[0] = 0;
        }
        return str;
    }
    bool tr = d->flags & F_TR;
    if (long_name && d->longname) return compose(str, d->longname, d->longnum, "", tr);
    return compose(str, d->name, d->num, d->suffix, tr);
}

}  // namespace

int TELEMETRY_Type() {
    // This bit is tested first, so it wins when both are set. With neither set the family is Devo.
    if (Telemetry.capabilities & 1) return TELEM_DSM;
    if (Telemetry.capabilities & 2) return TELEM_FRSKY;
    return TELEM_DEVO;
}

void TELEMETRY_SetType(int type) {
    u16 bits = type == TELEM_DSM ? 1 : type == TELEM_FRSKY ? 2 : 0;
    // Replaces the two family bits and keeps the other capabilities. A type that is neither DSM
    // nor FrSky clears both, which TELEMETRY_Type reads back as Devo.
    Telemetry.capabilities = (u16)((Telemetry.capabilities & ~3u) | bits);
}

// Also the highest index of the family's table, as its values are numbered from 1.
int TELEMETRY_GetNumTelemSrc() {
    switch (TELEMETRY_Type()) {
        case TELEM_DEVO:
            return TELEM_DEVO_LAST - 1;
        case TELEM_DSM:
            return TELEM_DSM_LAST - 1;
        default:
            return TELEM_FRSKY_LAST - 1;
    }
}

void TELEMETRY_SetUpdated(int idx) {
    if (idx < 0 || idx >= TELEM_UPDATE_SIZE * 32) return;
    // Most calls find the flag still set (a protocol reports each value far
    // more often than the pages take them); those skip the locked write.
    // The taker swaps the whole word out atomically, so a flag seen set here
    // is either still set or already taken along with this value.
    const u32 bit = 1u << (idx % 32);
    if (__atomic_load_n(&Telemetry.updated[idx / 32], __ATOMIC_RELAXED) & bit) return;
    __atomic_fetch_or(&Telemetry.updated[idx / 32], bit, __ATOMIC_SEQ_CST);
}

int TELEMETRY_IsUpdated(int idx) {
    // 0xFF asks whether anything at all is fresh, not about one index.
    if (idx == 0xFF) {
        for (int i = 0; i < TELEM_UPDATE_SIZE; i++)
            if (Telemetry.updated[i] | last_updated[i]) return 1;
        return 0;
    }
    if (idx < 0 || idx >= TELEM_UPDATE_SIZE * 32) return 0;
    // Both windows count, so a value does not turn stale merely because TELEMETRY_Alarm has just
    // moved its bit.
    return ((Telemetry.updated[idx / 32] | last_updated[idx / 32]) >> (idx % 32)) & 1;
}

// Reads the record it is given, so the family comes from t->capabilities; TELEMETRY_Type would
// look at the global record instead. GPS values are the same for each family and are answered
// first.
s32 _TELEMETRY_GetValue(struct Telemetry *t, int idx) {
    switch (idx) {
        case TELEM_GPS_LAT:
            return t->gps.latitude;
        case TELEM_GPS_LONG:
            return t->gps.longitude;
        case TELEM_GPS_ALT:
            return t->gps.altitude;
        case TELEM_GPS_SPEED:
            return (s32)t->gps.velocity;
        case TELEM_GPS_TIME:
            return (s32)t->gps.time;
        case TELEM_GPS_SATCOUNT:
            return t->gps.satcount;
        case TELEM_GPS_HEADING:
            return t->gps.heading;
        default:
            break;
    }
    if (idx <= 0 || idx >= TELEM_VALUES) return 0;
    s32 v = t->value[idx];
    int family = (t->capabilities & 1) ? TELEM_DSM : (t->capabilities & 2) ? TELEM_FRSKY : TELEM_DEVO;
    // A Devo temperature of 255 becomes 0xFFFF, which TELEMETRY_GetValue turns into 0. Otherwise
    // it would be displayed as 235 degrees.
    if (family == TELEM_DEVO && idx >= TELEM_DEVO_TEMP1 && idx <= TELEM_DEVO_TEMP4)
        return v == 255 ? 0xFFFF : (s16)v;
    if (family == TELEM_DSM && (dsm[idx - 1].flags & F_S16)) return (s16)v;
    return v;
}

s32 TELEMETRY_GetValue(int idx) {
    s32 v = _TELEMETRY_GetValue(&Telemetry, idx);
    // Looking at the low 15 bits catches 0x7FFF and 0xFFFF alike; both read as 0.
    // _TELEMETRY_GetValue returns them unchanged.
    return (v & 0x7FFF) == 0x7FFF ? 0 : v;
}

// str has no size check. The longest text of the tables, "2nd ENGINE DIFFERENTIAL TOO HIGH", needs
// 33 bytes with its terminator. value need not be the current reading, so a limit can be formatted
// the same way.
const char *TELEMETRY_GetValueStrByValue(char *str, unsigned idx, s32 value) {
    if (is_gps(idx)) {
        gps_text(str, idx, value);
        return str;
    }
    const TelemDesc *d = desc(idx);
    if (!d) {
        number_form(str, value, 0, 0);
        return str;
    }
    switch (d->kind) {
        case K_TEMP:
            temp_form(str, value, d->dec);
            break;
        case K_DEVOTEMP:
            // The stored number is 20 above the temperature: 45 shows as 25C. 0 is kept, so it
            // does not show as -20.
            temp_form(str, value == 0 ? 0 : value - 20, d->dec);
            break;
        case K_ALT:
            alt_form(str, value, d->dec);
            break;
        case K_ONOFF:
            tfp_sprintf(str, "%s", _tr(value ? "On" : "Off"));
            break;
        case K_JETSTAT:
            tfp_sprintf(str, "%s", bcd_text(jet_status, ARRAY_COUNT(jet_status), value));
            break;
        case K_JETOFF:
            tfp_sprintf(str, "%s", bcd_text(jet_offcond, ARRAY_COUNT(jet_offcond), value));
            break;
        case K_DSMAMPS:
            // A stored 100 becomes 196 tenths and prints as 19.6A. The s64 is needed, as an s32
            // product would overflow from a value of 10913 on.
            number_form(str, (s32)((s64)value * 196791 / 100000), d->dec, d->unit);
            break;
        default:
            number_form(str, value, d->dec, d->unit);
            break;
    }
    return str;
}

const char *TELEMETRY_GetValueStr(char *str, unsigned idx) {
    return TELEMETRY_GetValueStrByValue(str, idx, TELEMETRY_GetValue((int)idx));
}

const char *TELEMETRY_Name(char *str, unsigned idx) {
    return family_name(str, idx, true);
}

const char *TELEMETRY_ShortName(char *str, unsigned idx) {
    return family_name(str, idx, false);
}

// Without a row both limits are 0, so a caller sees an empty range.
s32 TELEMETRY_GetMinValue(unsigned idx) {
    const TelemDesc *d = desc(idx);
    return d ? d->min : 0;
}

s32 TELEMETRY_GetMaxValue(unsigned idx) {
    const TelemDesc *d = desc(idx);
    return d ? d->max : 0;
}

// Also drops the mute offset, so the next check compares the full reading with the limit again.
void TELEMETRY_ResetAlarm(int i) {
    if (i < 0 || i >= TELEM_NUM_ALARMS) return;
    alarm_state[i] = 0;
    mute_value[i] = 0;
}

// Clearing timing_started makes the next TELEMETRY_Alarm set its times from the clock.
// Telemetry.updated is left alone, so updates already noted there still count.
void TELEMETRY_InitAlarms() {
    k = TELEM_NUM_ALARMS - 1;
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) TELEMETRY_ResetAlarm(i);
    for (auto &w : last_updated) w = 0;
    timing_started = 0;
}

void TELEMETRY_Alarm() {
    if (telemetry_source.state() == 0) return;
    u32 now = CLOCK_getms();
    if (!timing_started) {
        // Every first check is due at once, wherever the clock stands.
        for (auto &t : alarm_time) t = now;
        music_time = error_time = now;
        timing_started = 1;
    }
    if (reached(now, error_time)) {
        error_time = now + FRESH_WINDOW;
        for (int i = 0; i < TELEM_UPDATE_SIZE; i++)
            last_updated[i] = __atomic_exchange_n(&Telemetry.updated[i], 0u, __ATOMIC_SEQ_CST);
    }
    k = (u8)((k + 1) % TELEM_NUM_ALARMS);
    u8 src = Model.telem_alarm[k];
    if (reached(now, alarm_time[k])) {
        alarm_time[k] = now + ALARM_RECHECK;
        if (!src || !TELEMETRY_IsUpdated(src)) {
            TELEMETRY_ResetAlarm(k);
        } else {
            s64 v = (s64)TELEMETRY_GetValue(src) - mute_value[k];
            bool exceeded = v > Model.telem_alarm_val[k];
            bool at_or_below = (Model.telem_flags >> k) & 1;
            if (exceeded != at_or_below) {
                if (alarm_state[k] == 0) alarm_state[k] = 1;
            } else {
                alarm_state[k] = 0;
            }
        }
    }
    if (alarm_state[k] == 1 && reached(now, music_time)) {
        music_time = now + ALARM_SOUND_SPACING;
        if (k >= 3 && src <= 9 + TELEMETRY_Type()) PAGE_ShowTelemetryAlarm();
        MUSIC_Play((u16)(MUSIC_TELEMALARM1 + k));
    }
}

void TELEMETRY_MuteAlarm() {
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        if (alarm_state[i] != 1) continue;
        s32 offset = ((Model.telem_flags >> i) & 1) ? 256 : 0;
        // Makes the present reading the new zero. With the flag clear, a limit of 100 and a
        // reading of 120, the next check sees 0, and the alarm returns only above 220. With the
        // flag set an unchanged reading counts as 256.
        mute_value[i] = TELEMETRY_GetValue(Model.telem_alarm[i]) - offset;
        alarm_state[i]++;
    }
}

// A muted alarm answers 0 here; TELEMETRY_AlarmState tells muted (2) from quiet (0).
int TELEMETRY_HasAlarm(int idx) {
    for (int i = 0; i < TELEM_NUM_ALARMS; i++)
        if (Model.telem_alarm[i] == idx) return alarm_state[i] == 1;
    return 0;
}

u8 TELEMETRY_AlarmState(int i) {
    return i >= 0 && i < TELEM_NUM_ALARMS ? alarm_state[i] : 0;
}

namespace {
// A decimal number of the form [-]digits[.digits] as value x 10^dec, rounded
// half away from zero; false on any other text or beyond ±2^31 / 10.
bool parse_fixed(const char *s, unsigned dec, s64 *out) {
    bool neg = *s == '-';
    if (*s == '-' || *s == '+') s++;
    s64 v = 0;
    int digits = 0, frac = -1;
    bool round_up = false;
    for (; *s; s++) {
        if (*s == '.' && frac < 0) {
            frac = 0;
            continue;
        }
        if (*s < '0' || *s > '9') return false;
        digits++;
        if (frac >= 0 && frac >= (int)dec) {
            if (frac == (int)dec) round_up = *s >= '5';
            frac++;
            continue;
        }
        v = v * 10 + (*s - '0');
        if (v > 0x7FFFFFFFLL * 10) return false;
        if (frac >= 0) frac++;
    }
    if (!digits) return false;
    for (int f = frac < 0 ? 0 : frac > (int)dec ? (int)dec : frac; f < (int)dec; f++) v *= 10;
    if (round_up) v++;
    *out = neg ? -v : v;
    return v <= 0x7FFFFFFFLL;
}

// Reads 1 to `max` digits followed by `sep` (0: the end of the text).
bool field(const char *&s, int max, char sep, unsigned *out) {
    unsigned v = 0;
    int n = 0;
    for (; *s >= '0' && *s <= '9'; s++, n++) {
        if (n == max) return false;
        v = v * 10 + (unsigned)(*s - '0');
    }
    if (n == 0 || *s != sep) return false;
    if (sep) s++;
    *out = v;
    return true;
}

// "hh:mm:ss" or "hh:mm:ss yyyy-mm-dd", as the page shows the time.
bool parse_time(const char *s, s32 *out) {
    unsigned h, m, sec, y = 2000, mo = 1, d = 1;
    if (!field(s, 2, ':', &h) || !field(s, 2, ':', &m)) return false;
    if (!field(s, 2, *s && s[1] && s[2] == ' ' ? ' ' : 0, &sec)) return false;
    if (*s && (!field(s, 4, '-', &y) || !field(s, 2, '-', &mo) || !field(s, 2, 0, &d))) return false;
    if (h > 23 || m > 59 || sec > 59 || y < 2000 || y > 2063 || mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    *out = (s32)((y - 2000) << 26 | mo << 22 | d << 17 | h << 12 | m << 6 | sec);
    return true;
}

// Case-insensitive match with a lower-case word.
bool same_text(const char *s, const char *lower) {
    for (; *s && *lower; s++, lower++)
        if ((*s >= 'A' && *s <= 'Z' ? *s + 32 : *s) != *lower) return false;
    return !*s && !*lower;
}

// The smallest magnitude that the page's truncated x div / mul shows as v
// (the sign kept): the inverse of its unit conversions.
s64 unscale(s64 v, s64 mul, s64 div) {
    s64 mag = v < 0 ? -v : v;
    mag = (mag * mul + div - 1) / div;
    return v < 0 ? -mag : mag;
}

// The Celsius value the page's (C x 9 + 160) / 5, truncated, shows as f;
// the nearest one when none does.
s64 from_fahrenheit(s64 f) {
    s64 num = f * 5 - 160, est = (num + (num < 0 ? -4 : 4)) / 9;
    for (s64 c = est - 1; c <= est + 1; c++)
        if ((c == 0 ? 0 : (c * 9 + 160) / 5) == f) return c;
    return est;
}

s32 clamp32(s64 v) {
    return (s32)(v < -0x7FFFFFFFLL ? -0x7FFFFFFFLL : v > 0x7FFFFFFFLL ? 0x7FFFFFFFLL : v);
}

bool parse_gps(unsigned idx, const char *text, s32 *out) {
    bool feet = Transmitter.telem & TELEMUNIT_FEET;
    s64 v;
    switch (idx) {
        case TELEM_GPS_LAT:
        case TELEM_GPS_LONG:  // decimal degrees, negative south or west
            if (!parse_fixed(text, 6, &v)) return false;
            *out = clamp32(v * 3600 / 1000);  // millionths of a degree -> thousandths of an arc second
            return true;
        case TELEM_GPS_ALT:  // metres (feet), three decimals
            if (!parse_fixed(text, 3, &v)) return false;
            *out = clamp32(feet ? unscale(v, 100, 328) : v);
            return true;
        case TELEM_GPS_SPEED:  // km/h (mph) -> mm/s
            if (!parse_fixed(text, 3, &v) || v < 0) return false;
            *out = clamp32(feet ? unscale(v, 1000, 2237) : unscale(v, 1000, 3600));
            return true;
        case TELEM_GPS_TIME:
            return parse_time(text, out);
        case TELEM_GPS_SATCOUNT:
            return parse_fixed(text, 0, &v) && (*out = clamp32(v), true);
        default:  // heading, tenths of a degree
            return parse_fixed(text, 1, &v) && (*out = clamp32(v), true);
    }
}
}  // namespace

int TELEMETRY_ParseValue(unsigned idx, const char *text, s32 *value) {
    if (is_gps(idx)) return parse_gps(idx, text, value);
    const TelemDesc *d = desc(idx);
    if (!d) return 0;
    s64 v;
    switch (d->kind) {
        case K_ONOFF: {
            bool is_on = same_text(text, "on") || same_text(text, "1");
            if (!is_on && !same_text(text, "off") && !same_text(text, "0")) return 0;
            *value = is_on;
            return 1;
        }
        case K_JETSTAT:
        case K_JETOFF:
            return 0;
        default:
            break;
    }
    if (!parse_fixed(text, d->dec, &v)) return 0;
    bool faren = Transmitter.telem & TELEMUNIT_FAREN;
    switch (d->kind) {
        case K_TEMP:
            if (faren) v = from_fahrenheit(v);
            break;
        case K_DEVOTEMP:
            if (faren) v = from_fahrenheit(v);
            v += 20;
            break;
        case K_ALT:
            if (Transmitter.telem & TELEMUNIT_FEET) v = unscale(v, 100, 328);
            break;
        case K_DSMAMPS:
            v = unscale(v, 100000, 196791);
            break;
        default:
            break;
    }
    *value = clamp32(v);
    return 1;
}
