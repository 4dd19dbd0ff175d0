// Records, enumerations and helpers shared by every part of the firmware.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Exact widths matter to the arithmetic: the button code compares times as (s32)(now -
// long_press_at), which survives clock wrap only because both operands are 32-bit unsigned.
typedef uint8_t u8;
typedef int8_t s8;
typedef uint16_t u16;
typedef int16_t s16;
typedef uint32_t u32;
typedef int32_t s32;
typedef uint64_t u64;
typedef int64_t s64;

// ---------------------------------------------------------------- value scale and counts
#define CHAN_MULTIPLIER 100
// Full scale is 100 * 100 = 10000, so the range -10000 to 10000 fits an s16, and half scale is 50
// * CHAN_MULTIPLIER = 5000.
#define CHAN_MAX_VALUE (100 * CHAN_MULTIPLIER)
#define CHAN_MIN_VALUE (-100 * CHAN_MULTIPLIER)

// These counts size the arrays inside Model, Transmitter and the globals, so changing one changes
// the layout of those records as well as the loop bounds.
enum {
    NUM_TX_INPUTS = 31,
    NUM_OUT_CHANNELS = 12,
    NUM_VIRT_CHANNELS = 10,
    NUM_PPM_INPUTS = 8,
    NUM_SOURCES = NUM_TX_INPUTS + NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS + NUM_PPM_INPUTS,  // 61
    NUM_MIXERS = 88,
    NUM_TRIMS = 10,
    NUM_TIMERS = 4,
    TELEM_NUM_ALARMS = 6,
    NUM_PROTO_OPTS = 4,
    NUM_STICKS = 4,
    NUM_AUX_KNOBS = 6,
    // The length of Transmitter.calibration: 4 + 6 = 10 records for 31 inputs, so an index of 10
    // or more is out of bounds there.
    INP_HAS_CALIBRATION = NUM_STICKS + NUM_AUX_KNOBS,  // 10
    NUM_CHANNELS = NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS,
    NUM_ELEMS = 50,
    NUM_QUICKPAGES = 4,
    NUM_DATALOG_SOURCE_BYTES = 16,
    MAX_MODULES = 5,
    TEMPSTRING_SIZE = 400,
};
// A change to one of the four counts that is not balanced by another stops the build here. Numbers
// up to 61 leave bit 7 of a source byte free for inversion; above 127 they would collide with it.
static_assert(NUM_SOURCES == 61);

// Source byte: bits 0-6 the source, bit 7 inversion.
#define MIXER_SRC_IS_INV(x) ((x)&0x80)
// Strip the inversion bit before using the byte as a number or index: 0x85 is source 5, inverted.
#define MIXER_SRC(x) ((x)&0x7F)
// Names x more than once, so pass a plain variable or field without side effects. With x = 0x05 a
// non-zero v gives 0x85, and v = 0 gives back 0x05.
#define MIXER_SET_SRC_INV(x, v) ((x) = (v) ? ((x) | 0x80) : ((x) & ~0x80))

// ---------------------------------------------------------------- enumerations
enum Protocols {
    PROTOCOL_NONE = 0,
    PROTOCOL_DEVO = 1,
    PROTOCOL_WK2801 = 2,
    PROTOCOL_WK2601 = 3,
    PROTOCOL_WK2401 = 4,
    PROTOCOL_DSM2 = 5,
    PROTOCOL_DSMX = 6,
    PROTOCOL_J6PRO = 7,
    PROTOCOL_FLYSKY = 8,
    PROTOCOL_AFHDS2A = 9,
    PROTOCOL_HUBSAN = 10,
    PROTOCOL_JOYSWAY = 11,
    PROTOCOL_FRSKY2WAY = 12,
    PROTOCOL_FRSKY1WAY = 13,
    PROTOCOL_FRSKYX = 14,
    PROTOCOL_SKYARTEC = 15,
    PROTOCOL_SFHSS = 16,
    PROTOCOL_V202 = 17,
    PROTOCOL_SLT = 18,
    PROTOCOL_HiSky = 19,
    PROTOCOL_YD717 = 20,
    PROTOCOL_SymaX = 21,
    PROTOCOL_CFlie = 22,
    PROTOCOL_H377 = 23,
    PROTOCOL_HM830 = 24,
    PROTOCOL_KN = 25,
    PROTOCOL_ESKY150 = 26,
    PROTOCOL_ESKY = 27,
    PROTOCOL_BLUEFLY = 28,
    PROTOCOL_CX10 = 29,
    PROTOCOL_CG023 = 30,
    PROTOCOL_HONTAI = 31,
    PROTOCOL_FY326 = 32,
    PROTOCOL_BAYANG = 33,
    PROTOCOL_H8_3D = 34,
    PROTOCOL_MJXQ = 35,
    PROTOCOL_MT99XX = 36,
    PROTOCOL_ASSAN = 37,
    PROTOCOL_FQ777 = 38,
    PROTOCOL_INAV = 39,
    PROTOCOL_Q303 = 40,
    PROTOCOL_PPM = 41,
    PROTOCOL_USBHID = 42,
    PROTOCOL_TESTRF = 43,
    // One past the highest number, usable as a loop bound or array length. A new protocol goes
    // before it and raises it; the numbers must stay within the u8 of Model.protocol.
    PROTOCOL_COUNT = 44,
};

enum ModelType { MODELTYPE_HELI = 0, MODELTYPE_PLANE = 1, MODELTYPE_MULTI = 2 };

// Listed in rising order of power, so two levels can be compared as numbers.
enum TxPower {
    TXPOWER_100uW = 0,
    TXPOWER_300uW = 1,
    TXPOWER_1mW = 2,
    TXPOWER_3mW = 3,
    TXPOWER_10mW = 4,
    TXPOWER_30mW = 5,
    TXPOWER_100mW = 6,
    TXPOWER_150mW = 7,
    TXPOWER_LAST = 8,
};

enum SwashType {
    SWASH_TYPE_NONE = 0,
    SWASH_TYPE_120 = 1,
    SWASH_TYPE_120X = 2,
    SWASH_TYPE_140 = 3,
    SWASH_TYPE_90 = 4,
    SWASH_TYPE_LAST = 5,
};

enum MixerMode { MIXER_ADVANCED = 1, MIXER_STANDARD = 2 };

enum TimerType {
    TIMER_STOPWATCH = 0,
    TIMER_STOPWATCH_PROP = 1,
    TIMER_COUNTDOWN = 2,
    TIMER_COUNTDOWN_PROP = 3,
    TIMER_PERMANENT = 4,
    TIMER_LAST = 5,
};

// Single bits that are combined with OR to choose which steps apply.
enum LimitMask {
    APPLY_REVERSE = 1,
    APPLY_LIMITS = 2,
    APPLY_SAFETY = 4,
    APPLY_SUBTRIM = 8,
    APPLY_SCALAR = 16,
    APPLY_SPEED = 128,
    // Sets all eight bits, including 32 and 64, which have no name here. The named bits alone add
    // up to 159, so do not compare a hand-built mask with this value.
    APPLY_ALL = 255,
};

enum LimitFlags { CH_REVERSE = 1, CH_FAILSAFE_EN = 2 };

// Kept in the low four bits of Mixer.flags, so a value above 15 would be cut off by MIXER_SET_MUX.
enum MuxType {
    MUX_REPLACE = 0,
    MUX_MULTIPLY = 1,
    MUX_ADD = 2,
    MUX_MAX = 3,
    MUX_MIN = 4,
    MUX_DELAY = 5,
    MUX_LAST = 6,
};

enum CurveType : u8 {  // fixed type: a damaged file may hold any byte
    CURVE_NONE = 0,
    CURVE_FIXED = 1,
    CURVE_MIN_MAX = 2,
    CURVE_ZERO_MAX = 3,
    CURVE_GT_ZERO = 4,
    CURVE_LT_ZERO = 5,
    CURVE_ABSVAL = 6,
    CURVE_EXPO = 7,
    CURVE_DEADBAND = 8,
    CURVE_3POINT = 9,
    CURVE_5POINT = 10,
    CURVE_7POINT = 11,
    CURVE_9POINT = 12,
    CURVE_11POINT = 13,
    CURVE_13POINT = 14,
};
// Shares the type byte with the CurveType, which therefore has to stay below 0x80.
#define CURVE_SMOOTH 0x80
// Reading type directly would give 0x89 for a smoothed CURVE_3POINT; the mask brings it back to 9.
// The result may still be a number that no enumerator has.
#define CURVE_TYPE(c) ((CurveType)((c)->type & 0x7F))
// Keeps the smoothing bit: type 0x89 set to CURVE_EXPO becomes 0x87.
#define CURVE_SET_TYPE(c, t) ((c)->type = ((c)->type & CURVE_SMOOTH) | ((t)&0x7F))
// Yields 0x80 or 0, so test it for non-zero instead of comparing it with 1.
#define CURVE_SMOOTHING(c) ((c)->type & CURVE_SMOOTH)
#define CURVE_SET_SMOOTHING(c, s) ((c)->type = (s) ? ((c)->type | CURVE_SMOOTH) : ((c)->type & ~CURVE_SMOOTH))

enum TemplateType {
    MIXERTEMPLATE_NONE = 0,
    MIXERTEMPLATE_SIMPLE = 1,
    MIXERTEMPLATE_EXPO_DR = 2,
    MIXERTEMPLATE_COMPLEX = 3,
    MIXERTEMPLATE_CYC1 = 4,
    MIXERTEMPLATE_CYC2 = 5,
    MIXERTEMPLATE_CYC3 = 6,
};

enum PPMInMode { PPM_IN_OFF = 0, PPM_IN_TRAIN1 = 1, PPM_IN_TRAIN2 = 2, PPM_IN_SOURCE = 3 };

enum { TRIM_ONOFF = 191, TRIM_TOGGLE = 192, TRIM_MOMENTARY = 193 };

enum Mode { MODE_1 = 1, MODE_2 = 2, MODE_3 = 3, MODE_4 = 4 };

enum ExtraHardware { VIBRATING_MOTOR = 1, FORCE_MODULES = 2 };

// Two independent bits; both may be set together, giving 0xC0.
enum { TELEMUNIT_FEET = 0x40, TELEMUNIT_FAREN = 0x80 };

// Radio module index in Transmitter.module_enable / module_config.
enum ModuleType { CYRF6936 = 0, A7105 = 1, CC2500 = 2, NRF24L01 = 3, MULTIMOD = 4, TX_MODULE_LAST = 5 };

// Mixer flags: bits 0-3 MuxType, bit 4 use-trim.
#define MIXER_MUX(m) ((MuxType)((m)->flags & 0x0F))
// Replaces only bits 0-3: flags 0x12 (add, use-trim) set to MUX_MAX becomes 0x13, with use-trim
// still on.
#define MIXER_SET_MUX(m, x) ((m)->flags = ((m)->flags & ~0x0F) | ((x)&0x0F))
// Yields 0x10 or 0, not 1 or 0.
#define MIXER_APPLY_TRIM(m) ((m)->flags & 0x10)
#define MIXER_SET_APPLY_TRIM(m, x) ((m)->flags = (x) ? ((m)->flags | 0x10) : ((m)->flags & ~0x10))

// ---------------------------------------------------------------- sub-records
struct Curve {
    u8 type;  // CurveType in bits 0-6, bit 7 smooth
    // Thirteen entries, enough for the largest type, CURVE_13POINT. Each point is limited to
    // -128..127, far below the channel scale.
    s8 points[13];
};

struct Mixer {
    Curve curve;
    u8 src;
    u8 dest;
    u8 sw;
    s8 scalar;
    s8 offset;
    // Change it through MIXER_SET_MUX and MIXER_SET_APPLY_TRIM, since each leaves the bits of the
    // other alone.
    u8 flags;
};

struct Limit {
    u8 flags;
    u8 safetysw;
    s16 safetyval;
    u8 max;
    u8 min;
    u8 servoscale;
    u8 servoscale_neg;
    s8 failsafe;
    u8 speed;
    s16 subtrim;
};

struct Trim {
    u8 src;
    u8 pos;
    u8 neg;
    u8 step;
    u8 sw;
    s8 value[3];
};

struct Timer {
    u8 src;
    u8 resetsrc;
    u16 timer;
    u32 val;
    u8 type;  // TimerType
};

struct elem {
    // The packing uses 22 of the 24 bits and crosses byte borders. x is blob[0] plus bit 0 of
    // blob[1], y is bits 1-7 of blob[1] plus bits 0-1 of blob[2], and type is bits 2-5 of blob[2].
    // Both coordinates therefore range over 0..511.
    u8 blob[3];  // x: 9 bits, y: 9 bits, type: 4 bits, from bit 0 of blob[0] upward
    u8 src;
    u8 extra[3];
};

struct PageCfg2 {
    struct elem elem[NUM_ELEMS];
    u8 quickpage[NUM_QUICKPAGES];
};

struct datalog {
    u8 enable;
    u8 rate;
    u8 source[NUM_DATALOG_SOURCE_BYTES];
};

// The global record below has the same name as this type and hides it, so code that names the type
// after that point has to write "struct Model".
struct Model {
    u32 fixed_id;
    u8 type;      // ModelType
    u8 protocol;  // Protocols
    s16 proto_opts[NUM_PROTO_OPTS];
    u8 num_channels;
    // Count and mode must be masked apart: 8 inputs with PPM_IN_SOURCE is 0xC8, that is 8 | (3 <<
    // 6).
    u8 num_ppmin;  // bits 0-5 count, bits 6-7 PPMInMode
    u16 ppmin_centerpw;
    u16 ppmin_deltapw;
    u8 train_sw;
    u8 tx_power;    // TxPower
    u8 swash_type;  // SwashType
    u8 swash_invert;
    u8 swashmix[3];
    char name[24];
    char icon[24];
    char virtname[NUM_VIRT_CHANNELS][10];
    u8 templates[NUM_CHANNELS];
    // One entry more than there are sources, so that both index 0 and index 61 are in range.
    u8 safety[NUM_SOURCES + 1];
    u8 telem_alarm[TELEM_NUM_ALARMS];
    s32 telem_alarm_val[TELEM_NUM_ALARMS];
    u8 telem_flags;
    u8 mixer_mode;  // MixerMode
    s8 ppm_map[NUM_PPM_INPUTS];
    u32 permanent_timer;
    struct Trim trims[NUM_TRIMS];
    struct Mixer mixers[NUM_MIXERS];
    struct Limit limits[NUM_OUT_CHANNELS];
    struct Timer timer[NUM_TIMERS];
    struct PageCfg2 pagecfg2;
    struct datalog datalog;
};

struct StickCalibration {
    u16 max;
    u16 min;
    u16 zero;
};

struct TouchCalibration {
    s32 xscale;
    s32 yscale;
    s32 xoffset;
    s32 yoffset;
};

struct AutoDimmer {
    u32 timer;
    u8 backlight_dim_value;
};

struct CountDownTimerSettings {
    u32 prealert_time;
    u16 prealert_interval;
    u16 timeup_interval;
};

struct mcu_pin {
    u32 port;
    u16 pin;
};

struct Transmitter {
    u8 current_model;
    u8 language;
    u8 backlight;
    u8 contrast;
    u8 telem;
    u8 music_shutdown;
    u8 extra_hardware;
    u8 mode;  // Mode
    u16 batt_alarm;
    u16 batt_critical;
    u16 batt_warning_interval;
    u8 power_alarm;
    u8 splash_delay;
    u8 volume;
    u8 module_poweramp;
    u8 vibration_state;
    u8 rtcflags;
    u32 ignore_src;
    u32 ignore_buttons;
    // Indexed by ModuleType, as is module_config. TX_MODULE_LAST and MAX_MODULES are both 5 and
    // have to stay equal, or a module index could run past the arrays.
    struct mcu_pin module_enable[MAX_MODULES];
    u8 module_config[MAX_MODULES];
    u32 txid;
    struct StickCalibration calibration[INP_HAS_CALIBRATION];
    struct TouchCalibration touch;
    struct AutoDimmer auto_dimmer;
    struct CountDownTimerSettings countdown_timer_settings;
};

// ---------------------------------------------------------------- display style
enum LabelType {
    // Being zero, this is also the style of each font whose box_type the style file leaves out,
    // because CONFIG_ReadDisplay clears Display first.
    LABEL_NO_BOX = 0,
    LABEL_CENTER = 1,
    LABEL_FILL = 2,
    LABEL_TRANSPARENT = 3,
    LABEL_LEFT = 4,
    LABEL_RIGHT = 5,
    LABEL_BOX = 6,
    LABEL_LISTBOX = 7,
};

struct LabelDesc {
    u8 font;
    u8 style;  // LabelType
    // The colours are RGB565, as CONFIG_ParseColor produces them, not 24-bit values.
    u16 font_color;
    u16 fill_color;
    u16 outline_color;
};

// The order is tied to the FONT_VAL name table in src/config/display.cpp, where the position of a
// name is taken as the role: "title" is entry 2, so TITLE_FONT must be 2. Add a role and its name
// at the same position in both.
enum FontRole {
    DEFAULT_FONT = 0,
    MODELNAME_FONT,
    TITLE_FONT,
    BIGBOX_FONT,
    SMALLBOX_FONT,
    BATTERY_FONT,
    BATTALARM_FONT,
    TINY_FONT,
    MICRO_FONT,
    BOLD_FONT,
    NARROW_FONT,
    SMALL_FONT,
    BIGBOXNEG_FONT,
    SMALLBOXNEG_FONT,
    DIALOGTITLE_FONT,
    DIALOGBODY_FONT,
    NORMALBOX_FONT,
    NORMALBOXNEG_FONT,
    SECTION_FONT,
    TEXTSEL_FONT,
    BUTTON_FONT,
    LAST_FONT,  // 21
};

struct disp_keyboard {
    u16 fill_color;
    u16 fg_key1;
    u16 bg_key1;
    u16 fg_key2;
    u16 bg_key2;
    u16 fg_key3;
    u16 bg_key3;
    u8 font;
};

struct disp_listbox {
    // Two bytes wide, whereas the keyboard's font is one byte. The style table has a separate kind
    // for each width, so changing this type means changing its K_FONT16 entry too.
    u16 font;
    u16 bg_color;
    u16 fg_color;
    u16 bg_select;
    u16 fg_select;
    u16 bg_bar;
    u16 fg_bar;
};

struct disp_scrollbar {
    u16 bg_color;
    u16 fg_color;
};

struct disp_metrics {
    u8 header_height;
    u8 header_widget_height;
    u8 line_height;
    u8 line_space;
};

struct disp_bargraph {
    u16 bg_color;
    u16 fg_color_pos;
    u16 fg_color_neg;
    u16 fg_color_zero;
    u16 outline_color;
};

struct disp_xygraph {
    u16 bg_color;
    u16 fg_color;
    u16 grid_color;
    u16 axis_color;
    u16 point_color;
    u16 outline_color;
};

// Independent bits of display_settings.flags; the highest, 128, takes the top bit of that u8.
enum DispFlags { BAR_TRANSPARENT = 1, TRIM_TRANSPARENT = 2, SHOW_TIME = 64, SHOW_BAT_ICON = 128 };

// Rebuilt as a whole by CONFIG_ReadDisplay, which zeroes it before reading the style file. Values
// set elsewhere are lost on the next read.
struct display_settings {
    struct LabelDesc font[LAST_FONT];
    struct disp_keyboard keyboard;
    struct disp_listbox listbox;
    struct disp_scrollbar scrollbar;
    struct disp_metrics metrics;
    struct disp_bargraph bargraph;
    struct disp_xygraph xygraph;
    // Has the same fields as bargraph, but its transparency is not among them: that is
    // TRIM_TRANSPARENT in flags.
    struct disp_bargraph trim;
    u16 select_color;
    u8 select_width;
    u8 flags;  // DispFlags
};

// ---------------------------------------------------------------- global records
extern struct Model Model;
extern struct Transmitter Transmitter;
extern struct display_settings Display;
// volatile makes each access a real memory access, but it does not turn the twelve values into one
// consistent snapshot if they are updated during a loop over them.
extern volatile s32 Channels[NUM_OUT_CHANNELS];
// One buffer for everybody: its text lasts only until the next writer. It holds at most 399
// characters and the terminator.
extern char tempstring[TEMPSTRING_SIZE];

// Clock hand-off to the event loop: bit MEDIUM_PRIORITY a mixer run happened,
// bit LOW_PRIORITY a 100 ms tick is due. Set/cleared only with atomic bit operations.
enum MsecCallback { MEDIUM_PRIORITY = 0, LOW_PRIORITY = 1, LAST_PRIORITY = 2 };
// A plain |= or &= here is a separate read and write, and a bit changed by the other side in
// between would be lost. Use the two macros below.
extern volatile u8 priority_ready;
// Takes the bit number, not a mask: PRIORITY_SET(LOW_PRIORITY) ORs in 2.
#define PRIORITY_SET(bit) __atomic_fetch_or(&priority_ready, (u8)(1u << (bit)), __ATOMIC_SEQ_CST)
// PRIORITY_CLEAR(LOW_PRIORITY) ANDs with 0xFD, leaving a pending mixer bit untouched.
#define PRIORITY_CLEAR(bit) __atomic_fetch_and(&priority_ready, (u8) ~(1u << (bit)), __ATOMIC_SEQ_CST)

// ---------------------------------------------------------------- common utilities
#define LFSR_FEEDBACK 0x80200003u
#define LFSR_INTAP 31
extern u32 rand_seed;
u32 Crc(const void *buffer, u32 size);
void update_lfsr(u32 *state, u8 byte);
u32 rand32_r(u32 *state, u8 byte);
u32 rand32();
const char *utf8_to_u32(const char *str, u32 *ch);
size_t strlcpy(char *dst, const char *src, size_t size);
size_t tempstring_cpy(const char *src);
int exact_atoi(const char *str);
int fexists(const char *path);
void Delay(u32 count);
void wait_press();
void wait_release();
// Callers may have no code path after the call, so an implementation that returned would be
// undefined behaviour.
[[noreturn]] void USB_Connect();

// Taking the array by reference makes a pointer argument a compile error, where sizeof(a) /
// sizeof(a[0]) would quietly give a wrong count.
template <typename T, size_t N>
constexpr size_t ARRAY_COUNT(const T (&)[N]) {
    return N;
}

// ---------------------------------------------------------------- cross-area declarations
// Each area adds here only the operations of other areas it calls before their
// own header has landed. Keep one declaration per line, exact signatures.

// [area: core]
// Called by start-up and the event loop; owned by the areas that build them.
struct touch;
void PAGE_Init();
void PAGE_Event();
void PAGE_Test();
int PAGE_GetID();
const char *PAGE_GetName(int i);
int CYRF_MaxPower();

// [area: controls]

// [area: mixer]

// [area: config]
// Sources and buttons (inputs)
// Mixer and standard mixer
// Protocols
// Timers, telemetry, data logger, clock, pages, fonts
const char *PAGE_GetName(int i);
int PAGE_GetNumPages();

// [area: graphics]

// [area: services]
void PAGE_ShowTelemetryAlarm();
void PAGE_ShowLowBattDialog();
// PAGE_Test and PAGE_GetName each appear twice in these sections. That is legal while the copies
// are identical; a changed parameter list in one copy would declare a separate overload instead of
// failing to compile.
void PAGE_Test();

// [area: radio]
void PAGE_ShowSafetyDialog();
void PAGE_ShowBindingDialog(u8 update);
void PAGE_CloseBindingDialog();
void PAGE_ShowModuleDialog(const char **missing);
int PAGE_DialogVisible();

// [area: gui]
// Drawing and text (graphics area).
// Translation (config area).

// [area: pages]

// [end of areas]
