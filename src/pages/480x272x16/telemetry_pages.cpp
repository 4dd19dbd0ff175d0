// The telemetry alarm set-up page (six alarms: item, comparison, limit) and
// the telemetry monitor that shows every value of the model's telemetry
// family, marking values that stopped arriving and values in alarm.
#include <cstring>

#include "music.h"
#include "pages/480x272x16/tx_pages.h"
#include "screen/480x272x16/lcd.h"
#include "telemetry.h"

// ---------------------------------------------------------------- monitor layouts
namespace {
// Five rows, 20 pixels apart, shared by the GPS entries of all three layouts.
constexpr u16 GPS_Y[5] = {140, 160, 180, 200, 220};

// A name and a value box of 40 pixels each; the arguments are the two positions, name first.
#define PLAIN(item, nx, ny, vx, vy) \
    { (u8)(item), nx, ny, vx, vy, 40, 40 }
// The index picks both the item and the row, so the five GPS items must have consecutive numbers
// from TELEM_GPS_LAT on.
#define GPS(i, nx, nw, vx, vw) \
    { (u8)(TELEM_GPS_LAT + (i)), nx, GPS_Y[i], vx, GPS_Y[i], nw, vw }

constexpr TelemLayout devo_layout[] = {
    PLAIN(TELEM_DEVO_TEMP1, 15, 40, 60, 40),
    PLAIN(TELEM_DEVO_TEMP2, 15, 60, 60, 60),
    PLAIN(TELEM_DEVO_TEMP3, 15, 80, 60, 80),
    PLAIN(TELEM_DEVO_TEMP4, 15, 100, 60, 100),
    PLAIN(TELEM_DEVO_VOLT1, 115, 40, 160, 40),
    PLAIN(TELEM_DEVO_VOLT2, 115, 60, 160, 60),
    PLAIN(TELEM_DEVO_VOLT3, 115, 80, 160, 80),
    PLAIN(TELEM_DEVO_RPM1, 215, 40, 260, 40),
    PLAIN(TELEM_DEVO_RPM2, 215, 60, 260, 60),
    GPS(0, 15, 65, 85, 190),
    GPS(1, 15, 65, 85, 190),
    GPS(2, 15, 65, 85, 190),
    GPS(3, 15, 65, 85, 190),
    GPS(4, 15, 65, 85, 190),
};

// The longest layout. Its GPS values end at 60 + 140 = 200, which leaves room for the column at
// 215 on the same rows. LQI and LRSSI have their value below the name instead of beside it.
constexpr TelemLayout frsky_layout[] = {
    PLAIN(TELEM_FRSKY_RSSI, 15, 40, 60, 40),
    PLAIN(TELEM_FRSKY_TEMP1, 15, 60, 60, 60),
    PLAIN(TELEM_FRSKY_TEMP2, 15, 80, 60, 80),
    PLAIN(TELEM_FRSKY_RPM, 15, 100, 60, 100),
    PLAIN(TELEM_FRSKY_FUEL, 15, 120, 60, 120),
    PLAIN(TELEM_FRSKY_VOLT1, 115, 40, 160, 40),
    PLAIN(TELEM_FRSKY_VOLT2, 115, 60, 160, 60),
    PLAIN(TELEM_FRSKY_VOLT3, 115, 80, 160, 80),
    PLAIN(TELEM_FRSKY_MIN_CELL, 115, 100, 160, 100),
    PLAIN(TELEM_FRSKY_ALL_CELL, 115, 120, 160, 120),
    PLAIN(TELEM_FRSKY_CELL1, 185, 40, 228, 40),
    PLAIN(TELEM_FRSKY_CELL2, 185, 60, 228, 60),
    PLAIN(TELEM_FRSKY_CELL3, 185, 80, 228, 80),
    PLAIN(TELEM_FRSKY_CELL4, 185, 100, 228, 100),
    PLAIN(TELEM_FRSKY_CELL5, 185, 120, 228, 120),
    PLAIN(TELEM_FRSKY_CURRENT, 215, 140, 260, 140),
    PLAIN(TELEM_FRSKY_DISCHARGE, 215, 160, 260, 160),
    PLAIN(TELEM_FRSKY_VOLTA, 215, 180, 260, 180),
    PLAIN(TELEM_FRSKY_ALTITUDE, 215, 200, 260, 200),
    PLAIN(TELEM_FRSKY_VARIO, 215, 220, 260, 220),
    PLAIN(TELEM_FRSKY_LQI, 275, 40, 275, 60),
    PLAIN(TELEM_FRSKY_LRSSI, 275, 80, 275, 100),
    GPS(0, 0, 55, 60, 140),
    GPS(1, 0, 55, 60, 140),
    GPS(2, 0, 55, 60, 140),
    GPS(3, 0, 55, 60, 140),
    GPS(4, 0, 55, 60, 140),
};

// The first ten entries are given by item number, 1 to 10, not by constants.
constexpr TelemLayout dsm_layout[] = {
    PLAIN(1, 15, 40, 60, 40),      PLAIN(2, 15, 60, 60, 60),   PLAIN(3, 15, 80, 60, 80),
    PLAIN(4, 15, 100, 60, 100),    PLAIN(5, 115, 40, 160, 40), PLAIN(6, 115, 60, 160, 60),
    PLAIN(7, 215, 40, 260, 40),    PLAIN(8, 215, 60, 260, 60), PLAIN(9, 215, 80, 260, 80),
    PLAIN(10, 215, 100, 260, 100), GPS(0, 15, 65, 85, 190),    GPS(1, 15, 65, 85, 190),
    GPS(2, 15, 65, 85, 190),       GPS(3, 15, 65, 85, 190),    GPS(4, 15, 65, 85, 190),
};
#undef PLAIN
#undef GPS

// The monitor's label arrays take their size from the FrSky layout; the assertion below stops the
// build if another layout outgrows it.
constexpr int MAX_ENTRIES = (int)ARRAY_COUNT(frsky_layout);
static_assert(ARRAY_COUNT(devo_layout) <= MAX_ENTRIES && ARRAY_COUNT(dsm_layout) <= MAX_ENTRIES);

// Shared by several callbacks of both pages, so a returned string lasts only until the next one is
// built.
char text[48];
// Has a buffer of its own because the label reads it again at each redraw, long after
// show_state_only() filled it.
char state_text[64];

const char *state_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return state_text;
}

// With telemetry off or unsupported a page shows only why; 1 when it did.
int show_state_only(guiLabel_t *label) {
    // A non-zero result means telemetry can be shown; otherwise the call has left the reason in
    // state_text.
    if (PAGE_TelemStateCheck(state_text, sizeof(state_text))) return 0;
    GUI_CreateLabelBox(label, 20, 80, 280, 100, &Display.font[NORMALBOX_FONT], state_text_cb, nullptr,
                       nullptr);
    return 1;
}
}  // namespace

// Never returns null: a family other than Devo or DSM gets the FrSky layout. *count is set in each
// case.
const struct TelemLayout *PAGE_TelemLayout(int family, int *count) {
    switch (family) {
        case TELEM_DEVO:
            *count = (int)ARRAY_COUNT(devo_layout);
            return devo_layout;
        case TELEM_DSM:
            *count = (int)ARRAY_COUNT(dsm_layout);
            return dsm_layout;
        default:
            *count = (int)ARRAY_COUNT(frsky_layout);
            return frsky_layout;
    }
}

// ---------------------------------------------------------------- alarm set-up
namespace {
struct {
    guiLabel_t msg;
    guiLabel_t name[TELEM_NUM_ALARMS];
    guiTextSelect_t item[TELEM_NUM_ALARMS];
    guiTextSelect_t gtlt[TELEM_NUM_ALARMS];
    guiTextSelect_t limit[TELEM_NUM_ALARMS];
} cfg_objs;

s32 clamp_to_item(int item, s32 v) {
    s32 lo = TELEMETRY_GetMinValue((unsigned)item), hi = TELEMETRY_GetMaxValue((unsigned)item);
    return v < lo ? lo : v > hi ? hi : v;
}

const char *alarm_name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    tfp_snprintf(text, sizeof(text), "%s%d", _tr("Alarm"), (int)(intptr_t)data + 1);
    return text;
}

const char *item_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int i = (int)(intptr_t)data;
    int count = TELEMETRY_GetNumTelemSrc();
    // An item number left from a family with more items is treated as "None"; the model keeps it
    // until the user picks another.
    int v = Model.telem_alarm[i] > count ? 0 : Model.telem_alarm[i];
    if (dir) {
        int old = v;
        v = GUI_TextSelectHelper(v, 0, count, (s8)dir, 1, 1, nullptr);
        // Items that never carry a value cannot raise an alarm: skip them,
        // turning back when the end of the list is reached.
        int step = dir > 0 ? 1 : -1;
        // With ten items of which 9 and 10 carry no value, a turn right from 8 goes to 9, 10 and
        // 11, turns back at 10 and ends at 8 again, so nothing is stored. Going down, the loop
        // ends at 0 at the latest, since "None" is always allowed.
        while (v != 0 && TELEMETRY_GetMaxValue((unsigned)v) == 0) {
            v += step;
            if (v > count) {
                step = -1;
                v = count;
            }
        }
        if (v < 0) v = 0;
        if (v != old) {
            Model.telem_alarm[i] = (u8)v;
            // The old limit may lie outside the new item's range, so it is pulled to the nearest
            // end; "None" leaves it as it was.
            if (v) Model.telem_alarm_val[i] = clamp_to_item(v, Model.telem_alarm_val[i]);
            // The alarm's state belonged to the old item, so it is started afresh.
            TELEMETRY_ResetAlarm(i);
            // The limit's text depends on the item, for its format as well as its value.
            _GUI_Redraw(&cfg_objs.limit[i].header);
        }
    }
    if (!v) return _tr("None");
    return TELEMETRY_ShortName(text, (unsigned)v);
}

const char *gtlt_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int i = (int)(intptr_t)data;
    // One bit per alarm in telem_flags: set means "<=", clear means ">".
    s32 v = (Model.telem_flags >> i) & 1;
    if (dir) {
        u8 changed = 0;
        // Right moves towards ">", so the comparison reads like the arrows point.
        v = GUI_TextSelectHelper(v, 0, 1, (s8)-dir, 1, 1, &changed);
        if (changed) {
            // Changes only this alarm's bit and keeps those of the others.
            Model.telem_flags = (u8)(v ? Model.telem_flags | (1 << i) : Model.telem_flags & ~(1 << i));
            TELEMETRY_ResetAlarm(i);
        }
    }
    return v ? "<=" : ">";
}

// A press plays the sound of this alarm, which needs the alarm sounds to be numbered in a row from
// MUSIC_TELEMALARM1.
void gtlt_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    MUSIC_Play((u16)(MUSIC_TELEMALARM1 + (int)(intptr_t)data));
}

// The limit's steps grow with the value and with the range of the item.
void limit_steps(int item, s32 value, int dir, u32 *small, u32 *fast) {
    u32 s = 1, l = 10;
    // At exactly 1000 the direction decides: up goes on in tens to 1010, down goes in ones to 999.
    if (value > 1000 || (value == 1000 && dir > 0)) {
        s = 10;
        l = 100;
    }
    s32 lo = TELEMETRY_GetMinValue((unsigned)item), hi = TELEMETRY_GetMaxValue((unsigned)item);
    if (lo < 50) {
        // Overrides the steps above: an item whose maximum lies between 1000 and 9999 moves by 10
        // or 100 at any value, even below 1000.
        if (hi >= 1000 && hi <= 9999) {
            s = 10;
            l = 100;
        } else if (hi >= 10000 && (value > 10000 || (value == 10000 && dir > 0))) {
            // Only for ranges reaching 10000 or more. With such a range the small step is 1 at
            // 500, 10 at 5000 and 100 at 12000.
            s = 100;
            l = 1000;
        }
    } else {
        // Items whose minimum is 50 or more use these steps over their whole range.
        s = 50;
        l = 500;
    }
    *small = s;
    *fast = l;
}

const char *limit_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int i = (int)(intptr_t)data;
    int item = Model.telem_alarm[i];
    // Without a valid item there is no range to clamp to and no format to show, so the limit
    // cannot be edited.
    if (!item || item > TELEMETRY_GetNumTelemSrc()) return "----";
    s32 v = clamp_to_item(item, Model.telem_alarm_val[i]);
    if (dir) {
        u32 small, fast;
        limit_steps(item, v, dir, &small, &fast);
        v = GUI_TextSelectHelper(v, TELEMETRY_GetMinValue((unsigned)item),
                                 TELEMETRY_GetMaxValue((unsigned)item), (s8)dir, small, fast, nullptr);
    }
    // Compared with the stored limit rather than the clamped one, so a limit outside the item's
    // range is corrected in the model as soon as it is drawn, not just when it is turned.
    if (v != Model.telem_alarm_val[i]) {
        Model.telem_alarm_val[i] = v;
        TELEMETRY_ResetAlarm(i);
    }
    return TELEMETRY_GetValueStrByValue(text, (unsigned)item, v);
}
}  // namespace

void PAGE_TelemconfigInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    memset(&cfg_objs, 0, sizeof(cfg_objs));
    PAGE_ShowHeader(_tr("Telemetry config"));
    // Without usable telemetry the selectors are not created, so no alarm can be edited.
    if (show_state_only(&cfg_objs.msg)) return;
    LabelDesc desc = Display.font[DEFAULT_FONT];
    desc.style = LABEL_LEFT;
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        u16 y = (u16)(86 + 25 * i);
        void *idx = (void *)(intptr_t)i;
        GUI_CreateLabelBox(&cfg_objs.name[i], 90, y, 55, 18, &desc, alarm_name_cb, nullptr, idx);
        GUI_CreateTextSelect(&cfg_objs.item[i], 145, y, TEXTSELECT_96, nullptr, item_cb, idx);
        GUI_CreateTextSelect(&cfg_objs.gtlt[i], 246, y, TEXTSELECT_64, gtlt_press_cb, gtlt_cb, idx);
        GUI_CreateTextSelect(&cfg_objs.limit[i], 315, y, TEXTSELECT_64, nullptr, limit_cb, idx);
    }
}

void PAGE_TelemconfigEvent() {}

// ---------------------------------------------------------------- monitor
namespace {
struct {
    guiLabel_t msg;
    guiLabel_t name[MAX_ENTRIES];
    guiLabel_t value[MAX_ENTRIES];
} mon_objs;
// Null while the monitor shows only the telemetry state; PAGE_TelemtestEvent() then does nothing.
const TelemLayout *layout;
int layout_count;
// The values as of the last pass, used to redraw only what changed.
struct Telemetry last;
u32 events;
char value_text[48];
LabelDesc value_desc[2];  // normal and highlighted

const char *mon_name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    const TelemLayout &e = layout[(intptr_t)data];
    TELEMETRY_ShortName(text, e.item);
    size_t n = strlen(text);
    // Needs room for the colon and the terminating zero; a name that fills the buffer goes without
    // the colon.
    if (n + 1 < sizeof(text)) {
        text[n] = ':';
        text[n + 1] = 0;
    }
    return text;
}

const char *mon_value_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return TELEMETRY_GetValueStr(value_text, layout[(intptr_t)data].item);
}
}  // namespace

void PAGE_TelemtestInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    memset(&mon_objs, 0, sizeof(mon_objs));
    // Cleared before the state check, so that its early return does not leave the layout of an
    // earlier visit in use.
    layout = nullptr;
    layout_count = 0;
    events = 0;
    PAGE_ShowHeader(_tr("Telemetry monitor"));
    if (show_state_only(&mon_objs.msg)) return;
    layout = PAGE_TelemLayout(TELEMETRY_Type(), &layout_count);
    // Names end at their value boxes, so a short name never runs under the
    // value box of the column to its left; values use the condensed font to
    // fit the narrow boxes.
    LabelDesc name_desc = Display.font[DEFAULT_FONT];
    name_desc.style = LABEL_RIGHT;
    value_desc[0] = Display.font[NORMALBOX_FONT];
    value_desc[1] = Display.font[NORMALBOXNEG_FONT];
    // Keeps the colours and box of both styles and replaces only the font.
    for (LabelDesc &d : value_desc) d.font = Display.font[NARROW_FONT].font;
    for (int i = 0; i < layout_count; i++) {
        const TelemLayout &e = layout[i];
        const void *idx = (const void *)(intptr_t)i;
        // The name is built here once just to measure it, so each label gets the largest of the
        // fitting fonts on its own.
        LabelDesc fitted = PAGE_FitLabel(&name_desc, mon_name_cb(nullptr, idx), e.name_w);
        GUI_CreateLabelBox(&mon_objs.name[i], (u16)(e.name_x + TELEM_OFFSET_X),
                           (u16)(e.name_y + TELEM_OFFSET_Y), e.name_w, 18, &fitted, mon_name_cb, nullptr,
                           idx);
        GUI_CreateLabelBox(&mon_objs.value[i], (u16)(e.value_x + TELEM_OFFSET_X),
                           (u16)(e.value_y + TELEM_OFFSET_Y), e.value_w, 18, &value_desc[0], mon_value_cb,
                           nullptr, idx);
    }
    last = Telemetry;
}

void PAGE_TelemtestEvent() {
    if (!layout) return;
    events++;
    // One copy serves the whole pass and then becomes last, so a value arriving midway is noticed
    // on the next pass instead of being lost.
    struct Telemetry now = Telemetry;
    for (int i = 0; i < layout_count; i++) {
        int item = layout[i].item;
        guiLabel_t *label = &mon_objs.value[i];
        // An item in alarm is highlighted on one event in four, which makes it blink.
        u8 blink = TELEMETRY_HasAlarm(item) && (events & 3) == 0;
        // An item that is not updated stays highlighted on every pass, so stale values look steady
        // while alarms blink.
        if (blink || !TELEMETRY_IsUpdated(item)) {
            GUI_SetLabelDesc(label, &value_desc[1]);
        } else {
            GUI_SetLabelDesc(label, &value_desc[0]);
            // Skips the redraw for unchanged values; last is replaced after the loop, so all items
            // are compared with the same earlier pass.
            if (_TELEMETRY_GetValue(&now, item) != _TELEMETRY_GetValue(&last, item))
                _GUI_Redraw(&label->header);
        }
    }
    last = now;
}

// Opens the monitor for an alarm, but leaves the user alone when one of the two telemetry pages is
// already showing.
void PAGE_ShowTelemetryAlarm() {
    int page = PAGE_GetID();
    if (page != PAGEID_TELEMCFG && page != PAGEID_TELEMMON) PAGE_ChangeByID(PAGEID_TELEMMON, 0);
}

// Tries the label's own font, then the narrow and the small one, and takes the first that fits. If
// none does, the small font stays, so the text can still be wider than the box.
struct LabelDesc PAGE_FitLabel(const struct LabelDesc *desc, const char *text, u16 width) {
    LabelDesc fitted = *desc;
    // A font of 0 in the description stands for the default font.
    const u8 fonts[] = {desc->font ? desc->font : Display.font[DEFAULT_FONT].font,
                        Display.font[NARROW_FONT].font, Display.font[SMALL_FONT].font};
    for (u8 font : fonts) {
        fitted.font = font;
        // Measuring uses the display's current font, so that is switched for the measurement and
        // put back at once.
        u8 old = LCD_SetFont(font);
        u16 w = 0, h = 0;
        LCD_GetStringDimensions((const u8 *)text, &w, &h);
        LCD_SetFont(old);
        // Keeps two pixels spare: in a box of 40 a text of 38 fits, one of 39 moves on to the next
        // font.
        if (w + 2 <= width) break;
    }
    return fitted;
}
