// The transmitter configuration page: every setting of Transmitter that a
// pilot changes on the field, in two columns of one scrollable area. Changes
// go straight into Transmitter; the file is written later when it changed.
#include <cstring>

#include "music.h"
#include "pages/480x272x16/tx_pages.h"
#include "target.h"
#include "timer.h"

namespace {
// The kind decides which members of a Setting are used: BUTTON rows call press, VALUE rows go
// through field and the members after it, and SECTION rows are a heading with nothing to select.
enum Kind : u8 { SECTION, BUTTON, VALUE };
enum Format : u8 {
    FMT_MODE,       // "Mode %d"
    FMT_MINUTES,    // "Off" or "%2dmn"
    FMT_VOLTS,      // "%2d.%02dV"
    FMT_TIME,       // "Off" or the timer text
    FMT_NUMBER,     // "Off" or "%d"
    FMT_PLAIN,      // "%d"
    FMT_ONOFF,      // "Off" / "On"
    FMT_TEMP_UNIT,  // "Celsius" / "Fahrenheit"
    FMT_LEN_UNIT,   // "Meter" / "Feet"
};

// One row of the page as data. row_cb builds the widgets from it, and value_cb, read_field and
// write_field work on the field it points to, so a plain new setting needs a table row and no code
// of its own.
struct Setting {
    u8 right;  // 0 left column, 1 right column
    u16 y;
    const char *label;
    Kind kind;
    // buttons
    void (*press)();
    // values: the field, its width in bytes, the stored units per shown unit
    void *field;
    u8 size;
    u16 scale;
    // Range and steps are in shown units, after the division by scale: Dimmer time runs 0 to 120
    // with scale 1000, so the field holds 0 to 120000.
    s32 min, max;
    u16 step, fast;
    Format format;
    u8 mask;  // a flag bit of the field instead of a number
    // May be null. value_cb calls it after the new value is stored, so the hook can read
    // Transmitter directly.
    void (*changed)();
};

constexpr u16 COL1 = 16, COL2 = 122, COL3 = 262, COL4 = 368;
constexpr u16 LABEL_W = 104, LABEL_H = 18;
constexpr u16 CAPTION_GAP = 4;

void push_language() {
    PAGE_PushByID(PAGEID_LANGUAGE, 0);
}
void push_touch() {
    PAGE_PushByID(PAGEID_TOUCH, 0);
}
void push_calibration() {
    // The state is set before the push, so it is already in place when the calibration page
    // starts.
    PAGE_CalibSetState(CALI_CENTER);
    PAGE_PushByID(PAGEID_CALIB, 0);
}
void push_clock() {
    PAGE_PushByID(PAGEID_RTC, 0);
}
void play_volume() {
    MUSIC_Play(MUSIC_VOLUME);
}
void apply_backlight() {
    BACKLIGHT_Brightness(Transmitter.backlight);
}
// Declared ahead because the table points to it, while its body needs objs, whose arrays take
// their size from the table.
void dimmer_changed();

// Expands to two initializers, field and size, which is why rows without a field write "nullptr,
// 0" in the same place.
#define FIELD(f) (void *)&Transmitter.f, (u8)sizeof(Transmitter.f)

// The index of a row is its identity: it is the callback data of the row's widgets and the slot
// they use in objs. Rows are 19 pixels apart for labels 18 high; in the right column the later
// section headings get 8 pixels more, as from 97 to 124.
const Setting settings[] = {
    {0, 40, _tr_noop("Generic settings"), SECTION, nullptr, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {0, 59, _tr_noop("Language"), BUTTON, push_language, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {0, 78, _tr_noop("Stick mode"), VALUE, nullptr, FIELD(mode), 1, 1, 4, 1, 1, FMT_MODE, 0, nullptr},
    {0, 97, _tr_noop("Touch screen"), BUTTON, push_touch, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {0, 116, _tr_noop("Sticks"), BUTTON, push_calibration, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {0, 135, _tr_noop("Clock"), BUTTON, push_clock, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {0, 154, _tr_noop("Buzzer settings"), SECTION, nullptr, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {0, 173, _tr_noop("Power On alarm"), VALUE, nullptr, FIELD(power_alarm), 1, 0, 60, 1, 5, FMT_MINUTES, 0,
     nullptr},
    {0, 192, _tr_noop("Battery alarm"), VALUE, nullptr, FIELD(batt_alarm), 1, 3300, 12000, 50, 500, FMT_VOLTS,
     0, nullptr},
    {0, 211, _tr_noop("Alarm interval"), VALUE, nullptr, FIELD(batt_warning_interval), 1, 0, 60, 5, 30,
     FMT_TIME, 0, nullptr},
    {0, 230, _tr_noop("Buzz volume"), VALUE, nullptr, FIELD(volume), 1, 0, 10, 1, 1, FMT_NUMBER, 0,
     play_volume},
    {0, 249, _tr_noop("Power-down alert"), VALUE, nullptr, FIELD(music_shutdown), 1, 0, 1, 1, 1, FMT_ONOFF, 0,
     nullptr},
    {1, 40, _tr_noop("LCD settings"), SECTION, nullptr, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {1, 59, _tr_noop("Backlight"), VALUE, nullptr, FIELD(backlight), 1, 1, 10, 1, 1, FMT_PLAIN, 0,
     apply_backlight},
    {1, 78, _tr_noop("Dimmer time"), VALUE, nullptr, FIELD(auto_dimmer.timer), 1000, 0, 120, 5, 10, FMT_TIME,
     0, dimmer_changed},
    {1, 97, _tr_noop("Dimmer target"), VALUE, nullptr, FIELD(auto_dimmer.backlight_dim_value), 1, 0, 10, 1, 1,
     FMT_NUMBER, 0, nullptr},
    {1, 124, _tr_noop("Timer settings"), SECTION, nullptr, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0, nullptr},
    {1, 143, _tr_noop("Prealert time"), VALUE, nullptr, FIELD(countdown_timer_settings.prealert_time), 1000,
     0, 60, 5, 10, FMT_TIME, 0, nullptr},
    {1, 162, _tr_noop("Prealert interval"), VALUE, nullptr, FIELD(countdown_timer_settings.prealert_interval),
     1000, 0, 60, 1, 5, FMT_NUMBER, 0, nullptr},
    {1, 181, _tr_noop("Timeup interval"), VALUE, nullptr, FIELD(countdown_timer_settings.timeup_interval),
     1000, 0, 60, 1, 5, FMT_NUMBER, 0, nullptr},
    {1, 208, _tr_noop("Telemetry settings"), SECTION, nullptr, nullptr, 0, 1, 0, 0, 0, 0, FMT_PLAIN, 0,
     nullptr},
    {1, 227, _tr_noop("Temperature"), VALUE, nullptr, FIELD(telem), 1, 0, 1, 1, 1, FMT_TEMP_UNIT,
     TELEMUNIT_FAREN, nullptr},
    {1, 246, _tr_noop("Length"), VALUE, nullptr, FIELD(telem), 1, 0, 1, 1, 1, FMT_LEN_UNIT, TELEMUNIT_FEET,
     nullptr},
};
#undef FIELD
constexpr int NUM_SETTINGS = (int)ARRAY_COUNT(settings);
// Index of the "Dimmer target" row in settings. It has to move along when a row is inserted or
// removed before that one; the static_assert below checks only that the index lies inside the
// table.
constexpr int DIMMER_TARGET = 15;

// The arrays run parallel to settings, so row i uses slot i; the slots that its kind does not need
// stay zeroed.
struct {
    guiLabel_t label[NUM_SETTINGS];
    guiTextSelect_t value[NUM_SETTINGS];
    guiButton_t button[NUM_SETTINGS];
    guiScrollable_t scrollable;
} objs;
// Kept outside objs so that the memset in PAGE_TxConfigureInit does not wipe it between visits.
u16 selected_pos;
// One buffer shared by all value rows: the next number formatted overwrites the text returned
// before.
char text[24];

s32 read_field(const Setting &s) {
    u32 v = 0;
    if (s.size == 1)
        v = *(const u8 *)s.field;
    else if (s.size == 2)
        v = *(const u16 *)s.field;
    else
        v = *(const u32 *)s.field;
    // A flag reads as 0 or 1 whatever its bit position, which fits the 0 to 1 range of its row and
    // the two-way texts in format_value.
    if (s.mask) return (v & s.mask) ? 1 : 0;
    // The division drops any remainder: a stored 1500 with scale 1000 shows as 1. The field itself
    // keeps 1500 until the user changes the value.
    return (s32)(v / s.scale);
}

void write_field(const Setting &s, s32 shown) {
    u32 v = (u32)shown * s.scale;
    // Temperature and Length are two bits of the same telem field, so the other bits are read back
    // and kept. Storing the shown 0 or 1 directly would reset the neighbour.
    if (s.mask) {
        u32 old = s.size == 1 ? *(const u8 *)s.field : 0;
        v = shown ? (old | s.mask) : (old & ~(u32)s.mask);
    }
    if (s.size == 1)
        *(u8 *)s.field = (u8)v;
    else if (s.size == 2)
        *(u16 *)s.field = (u16)v;
    else
        *(u32 *)s.field = v;
}

const char *format_value(const Setting &s, s32 v) {
    switch (s.format) {
        case FMT_MODE:
            tfp_snprintf(text, sizeof(text), _tr("Mode %d"), (int)v);
            return text;
        case FMT_MINUTES:
            if (!v) return _tr("Off");
            tfp_snprintf(text, sizeof(text), "%2dmn", (int)v);
            return text;
        case FMT_VOLTS:
            // The value is in thousandths of a volt, cut to two decimals: 3350 gives 3 and 350 /
            // 10 = 35, shown as " 3.35V".
            tfp_snprintf(text, sizeof(text), "%2d.%02dV", (int)(v / 1000), (int)(v % 1000 / 10));
            return text;
        case FMT_TIME:
            if (!v) return _tr("Off");
            // Rows with this format show seconds, whether the field holds seconds (Alarm interval,
            // scale 1) or thousandths (Dimmer time, scale 1000); the timer text is made from
            // thousandths.
            return TIMER_SetString(text, v * 1000);
        case FMT_NUMBER:
            if (!v) return _tr("Off");
            [[fallthrough]];
        case FMT_PLAIN:
            tfp_snprintf(text, sizeof(text), "%d", (int)v);
            return text;
        case FMT_ONOFF:
            return v ? _tr("On") : _tr("Off");
        case FMT_TEMP_UNIT:
            return v ? _tr("Fahrenheit") : _tr("Celsius");
        case FMT_LEN_UNIT:
            return v ? _tr("Feet") : _tr("Meter");
    }
    return "";
}

// Serves both drawing and stepping: with dir 0 it only returns the text and leaves the field
// alone.
const char *value_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    const Setting &s = settings[(intptr_t)data];
    s32 v = read_field(s);
    if (dir) {
        u8 changed = 0;
        // A setting kept outside its range (an edited file) steps from the nearest end.
        s32 from = v < s.min ? s.min : v > s.max ? s.max : v;
        s32 nv = GUI_TextSelectHelper(from, s.min, s.max, (s8)dir, s.step, s.fast, &changed);
        // Compared with the stored v and not with the clamped start. A battery alarm of 13000
        // starts from 12000, and if the helper stays at that end, 12000 still differs from 13000
        // and is written.
        if (nv != v) {
            write_field(s, nv);
            v = nv;
            if (s.changed) s.changed();
        }
    }
    return format_value(s, v);
}

// Dimmer target has no use while the dimmer time is Off, so its selector is disabled then; the
// stored target is not touched and is back when a time is set.
void dimmer_changed() {
    GUI_TextSelectEnable(&objs.value[DIMMER_TARGET], Transmitter.auto_dimmer.timer != 0);
}

const char *label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return _tr((const char *)data);
}

const char *button_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    const Setting &s = settings[(intptr_t)data];
    // Buttons are told apart by their press function. Touch screen and Sticks share the last text,
    // and so would a new button without a test of its own here.
    if (s.press == push_clock) return _tr("Set");
    if (s.press == push_language) return _tr("Change");
    return _tr("Calibrate");
}

void button_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // No null check is needed as long as each BUTTON row has a press function, since row_cb
    // creates buttons for that kind alone.
    settings[(intptr_t)data].press();
}

// Creates the widgets of the whole table in one call and returns how many can be selected: the
// buttons and values, without the section headings.
int row_cb(int absrow, int relrow, int y, void *data) {
    (void)absrow;
    (void)relrow;
    (void)data;
    // The list has one row holding the whole page; its widgets sit at their page positions.
    (void)y;
    int selectable = 0;
    for (int i = 0; i < NUM_SETTINGS; i++) {
        const Setting &s = settings[i];
        const void *idx = (const void *)(intptr_t)i;
        u16 lx = s.right ? COL3 : COL1, wx = s.right ? COL4 : COL2;
        LabelDesc desc = Display.font[s.kind == SECTION ? SECTION_FONT : DEFAULT_FONT];
        desc.style = LABEL_LEFT;
        // A heading has no widget beside it and may span its column: 262 - 16 - 8 = 238 pixels on
        // the left, 480 - 16 - 262 = 202 on the right. Other captions end 2 pixels before their
        // widget.
        u16 w = s.kind == SECTION ? (u16)(s.right ? 480 - 16 - COL3 : COL3 - COL1 - 8) : LABEL_W;
        // A caption keeps a few pixels clear of the selector on its right.
        desc = PAGE_FitLabel(&desc, _tr(s.label), s.kind == SECTION ? w : (u16)(w - CAPTION_GAP));
        GUI_CreateLabelBox(&objs.label[i], lx, s.y, w, LABEL_H, &desc, label_cb, nullptr, s.label);
        if (s.kind == BUTTON) {
            GUI_CreateButton(&objs.button[i], wx, s.y, BUTTON_96x16, button_text_cb, 0, button_cb, idx);
            selectable++;
        } else if (s.kind == VALUE) {
            GUI_CreateTextSelect(&objs.value[i], wx, s.y, TEXTSELECT_96, nullptr, value_cb, (void *)idx);
            selectable++;
        }
    }
    // Has to follow the loop, which creates the selector. dimmer_changed runs only on a change, so
    // the first state is set here.
    GUI_TextSelectEnable(&objs.value[DIMMER_TARGET], Transmitter.auto_dimmer.timer != 0);
    return selectable;
}
}  // namespace

static_assert(ARRAY_COUNT(settings) > DIMMER_TARGET);

void PAGE_TxConfigureInit(int page) {
    (void)page;
    // The widgets of the last visit are gone with the page change; start clean.
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(_tr("Transmitter config"));
    // The single row is as high as the visible area, 240 pixels from y = 32 down to 272, so the
    // page fits without scrolling.
    GUI_CreateScrollable(&objs.scrollable, 0, 32, 480, 240, 240, 1, row_cb, nullptr, nullptr, nullptr);
    PAGE_SetScrollable(&objs.scrollable, &selected_pos);
}
