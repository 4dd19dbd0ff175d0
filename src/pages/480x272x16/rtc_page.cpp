// Setting the real-time clock: the date and time formats, six selectors for
// the date and time to set (the date fields in the order of the chosen
// format), the entered value and the clock's current value.
#include <cstring>

#include "pages/480x272x16/tx_pages.h"
#include "rtc_text.h"
#include "target.h"

namespace {
// Entered values: the three date fields use the clock's field numbers.
enum { SECOND = 3, MINUTE = 4, HOUR = 5, NUM_FIELDS = 6 };
constexpr u16 DATE_X[3] = {17, 84, 151};
constexpr u16 TIME_X[3] = {297, 364, 431};  // hour, minute, second
// Indexed by field number, so the seconds stand before the hours here although the page shows the
// hours first.
constexpr const char *FIELD_NAMES[NUM_FIELDS] = {_tr_noop("Day"),    _tr_noop("Month"),  _tr_noop("Year"),
                                                 _tr_noop("Second"), _tr_noop("Minute"), _tr_noop("Hour")};
// The index is the format number kept in the high four bits of rtcflags and also given to
// RTC_GetDateFormattedOrder. A new order here would change the meaning of stored settings.
constexpr const char *DATE_FORMATS[] = {_tr_noop("YYYY-MM-DD"),   _tr_noop("MM/DD/YYYY"),
                                        _tr_noop("DD.MM.YYYY"),   _tr_noop("Mon DD YYYY"),
                                        _tr_noop("DD. Mon YYYY"), _tr_noop("DD.MM.YY")};
constexpr const char *TIME_FORMATS[] = {_tr_noop("hh:mm:ss"), _tr_noop("hh:mm:ss am/pm")};
// Within this namespace the name hides the BOX_W of 113 that pages.h declares globally. Code
// outside the namespace that sees both can't use the plain name.
constexpr u16 BOX_W = 180, BOX_H = 32;

struct {
    guiLabel_t datefmt_lbl, timefmt_lbl;
    guiTextSelect_t datefmt, timefmt;
    guiLabel_t field_lbl[NUM_FIELDS];
    guiTextSelect_t field[NUM_FIELDS];
    guiLabel_t set_lbl, set_date, set_time;
    guiButton_t date_btn, time_btn;
    guiLabel_t now_lbl, now_date, now_time;
} objs;

// What the pilot has entered, by field number. The clock itself stays as it is until one of the
// Set buttons is pressed.
s32 value[NUM_FIELDS];
s32 vmin[NUM_FIELDS], vmax[NUM_FIELDS];
u8 order[3];
u32 shown_clock;
// Shared by field_cb and box_cb, so a returned text holds only until the next of these calls.
char text[32];

unsigned date_format() {
    // The date format is in the high four bits of rtcflags and the time format in the low four:
    // 0x21 means DD.MM.YYYY with am/pm. A number past the end of the table counts as format 0.
    unsigned f = (Transmitter.rtcflags >> 4) & 0x0F;
    return f < ARRAY_COUNT(DATE_FORMATS) ? f : 0;
}
unsigned time_format() {
    unsigned f = Transmitter.rtcflags & 0x0F;
    return f < ARRAY_COUNT(TIME_FORMATS) ? f : 0;
}

int days_in_month(int month, int year) {
    static constexpr u8 days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Every fourth year is enough because the settable years 2012 to 2079 contain no century year.
    // February has 29 days in 2024 and 28 in 2023. month must be 1 or more.
    if (month == 2 && year % 4 != 0) return 28;
    return days[(month - 1) % 12];
}

void limit_day() {
    vmax[DAY] = days_in_month(value[MONTH], value[YEAR]);
    // Going from 31 January to February 2023 turns the day into 28. It stays 28 when the month
    // goes back, as the old day isn't kept.
    if (value[DAY] > vmax[DAY]) value[DAY] = vmax[DAY];
}

void set_ranges() {
    vmin[DAY] = 1;
    vmin[MONTH] = 1;
    vmax[MONTH] = 12;
    vmin[YEAR] = 2012;
    vmax[YEAR] = 2079;
    vmin[HOUR] = 0;
    vmax[HOUR] = 23;
    vmin[MINUTE] = vmin[SECOND] = 0;
    vmax[MINUTE] = vmax[SECOND] = 59;
    // Comes last and needs a month and year already in value, so read_clock has to run before
    // set_ranges.
    limit_day();
}

void read_clock() {
    u32 now = RTC_GetValue();
    u16 year;
    u8 month, day;
    RTC_GetDate(now, &year, &month, &day);
    // Date and time come from the same reading, so a change of day in between can't mix two days.
    // The time is in seconds since midnight: 3725 gives 1 hour, 2 minutes and 5 seconds.
    u32 t = RTC_GetTimeValue(now);
    value[DAY] = day;
    value[MONTH] = month;
    value[YEAR] = year;
    value[HOUR] = (s32)(t / 3600);
    value[MINUTE] = (s32)(t / 60 % 60);
    value[SECOND] = (s32)(t % 60);
    // A clock outside the settable years shows the nearest settable date.
    if (value[YEAR] < 2012) value[YEAR] = 2012;
    // Only the year is changed here. A 29 February moved to 2079 would not exist, and limit_day
    // corrects it to 28 when set_ranges runs.
    if (value[YEAR] > 2079) value[YEAR] = 2079;
}

u32 entered_date() {
    return RTC_GetSerial((u16)value[YEAR], (u16)value[MONTH], (u16)value[DAY], 0, 0, 0);
}
u32 entered_time() {
    // The date is only a filler from the settable range, as just the time of this value is shown.
    return RTC_GetSerial(2012, 1, 1, (u16)value[HOUR], (u16)value[MINUTE], (u16)value[SECOND]);
}

void redraw_boxes() {
    _GUI_Redraw(&objs.set_date.header);
    _GUI_Redraw(&objs.set_time.header);
}

const char *field_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int f = (int)(intptr_t)data;
    u8 changed = 0;
    value[f] = GUI_TextSelectHelper(value[f], vmin[f], vmax[f], (s8)dir, 1, 4, &changed);
    if (changed) {
        if (f == MONTH || f == YEAR) {
            s32 before = value[DAY];
            limit_day();
            // The day selector is a different widget from the one being changed, so it needs its
            // own redraw when a shorter month has lowered the day.
            if (before != value[DAY]) _GUI_Redraw(&objs.field[DAY].header);
        }
        redraw_boxes();
    }
    switch (f) {
        case YEAR:
            tfp_snprintf(text, sizeof(text), "%4d", (int)value[f]);
            break;
        case MONTH:
            RTC_GetMonthFormatted(text, (u32)value[f]);
            break;
        case HOUR:
            if (time_format() == 1) {
                // On the 12-hour clock hour 0 shows as 12 am, 12 as 12 pm and 13 as 1 pm. value
                // keeps the 0 to 23 form.
                int h = value[f] % 12;
                tfp_snprintf(text, sizeof(text), "%2d %s", h ? h : 12, value[f] < 12 ? "am" : "pm");
                break;
            }
            [[fallthrough]];
        default:
            tfp_snprintf(text, sizeof(text), "%2d", (int)value[f]);
            break;
    }
    return text;
}

// Declared early because datefmt_cb calls it, while it needs datefmt_cb to create the selector.
void build_page();

const char *datefmt_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    s32 f = GUI_TextSelectHelper((s32)date_format(), 0, (s32)ARRAY_COUNT(DATE_FORMATS) - 1, (s8)dir, 1, 1,
                                 &changed);
    if (changed) {
        // Must be stored before build_page, which reads the format back for the field order. The
        // low four bits keep the time format.
        Transmitter.rtcflags = (u8)((Transmitter.rtcflags & 0x0F) | (f << 4));
        // The date fields change places: lay the page out again, keeping what was entered.
        build_page();
        // The rebuild has replaced the selector being worked on, so it is selected again and the
        // pilot can go on changing the format.
        GUI_SetSelected(&objs.datefmt.header);
    }
    return _tr(DATE_FORMATS[f]);
}

const char *timefmt_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    s32 f = GUI_TextSelectHelper((s32)time_format(), 0, (s32)ARRAY_COUNT(TIME_FORMATS) - 1, (s8)dir, 1, 1,
                                 &changed);
    if (changed) {
        Transmitter.rtcflags = (u8)((Transmitter.rtcflags & 0xF0) | f);
        // The time format moves no fields, so redrawing what shows an hour is enough and the page
        // needn't be built again.
        redraw_boxes();
        _GUI_Redraw(&objs.now_time.header);
        _GUI_Redraw(&objs.field[HOUR].header);
    }
    return _tr(TIME_FORMATS[f]);
}

const char *label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return _tr((const char *)data);
}

const char *box_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // 0 and 1 are the entered date and time, 2 and 3 those of the clock, as numbered in
    // build_page.
    switch ((intptr_t)data) {
        case 0:
            return RTC_GetDateFormatted(text, entered_date());
        case 1:
            return RTC_GetTimeFormatted(text, entered_time());
        case 2:
            return RTC_GetDateFormatted(text, shown_clock);
        default:
            return RTC_GetTimeFormatted(text, shown_clock);
    }
}

const char *button_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return _tr((const char *)data);
}

void set_date_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    RTC_SetDate((u16)value[YEAR], (u16)value[MONTH], (u16)value[DAY]);
    // Shows the new clock value at once instead of at the next regular event.
    PAGE_RTCEvent();
}

void set_time_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    RTC_SetTime((u16)value[HOUR], (u16)value[MINUTE], (u16)value[SECOND]);
    PAGE_RTCEvent();
}

void field_widgets(int f, u16 x) {
    LabelDesc centred = Display.font[DEFAULT_FONT];
    centred.style = LABEL_CENTER;
    GUI_CreateLabelBox(&objs.field_lbl[f], (u16)(x - 16), 84, 64, 16, &centred, label_cb, nullptr,
                       FIELD_NAMES[f]);
    GUI_CreateTextSelect(&objs.field[f], x, 100, TEXTSELECT_VERT_64, nullptr, field_cb, (void *)(intptr_t)f);
}

void build_page() {
    PAGE_RemoveAllObjects();
    // Only after the removal: until then the GUI still uses these records, and clearing them first
    // would wipe widgets it has in hand.
    memset(&objs, 0, sizeof(objs));
    PAGE_ShowHeader(_tr("Real Time Clock"));
    const LabelDesc *plain = &Display.font[DEFAULT_FONT];
    GUI_CreateLabelBox(&objs.datefmt_lbl, 36, 40, 0, 0, plain, label_cb, nullptr, _tr_noop("Date format"));
    GUI_CreateTextSelect(&objs.datefmt, 36, 56, TEXTSELECT_128, nullptr, datefmt_cb, nullptr);
    GUI_CreateLabelBox(&objs.timefmt_lbl, 316, 40, 0, 0, plain, label_cb, nullptr, _tr_noop("Time format"));
    GUI_CreateTextSelect(&objs.timefmt, 316, 56, TEXTSELECT_128, nullptr, timefmt_cb, nullptr);

    RTC_GetDateFormattedOrder((u8)date_format(), &order[0], &order[1], &order[2]);
    // order lists the field numbers from left to right, so each date field keeps its number and
    // value and only its place on the screen follows the format.
    for (int i = 0; i < 3; i++) field_widgets(order[i], DATE_X[i]);
    field_widgets(HOUR, TIME_X[0]);
    field_widgets(MINUTE, TIME_X[1]);
    field_widgets(SECOND, TIME_X[2]);

    const LabelDesc *box = &Display.font[NORMALBOX_FONT];
    // The captions between the two boxes get the condensed face: in the plain
    // one "resulting value" fills the 100-pixel gap and touches both boxes.
    // They sit on the middle line of the boxes beside them.
    LabelDesc centred = *plain;
    centred.font = Display.font[NARROW_FONT].font;
    centred.style = LABEL_CENTER;
    GUI_CreateLabelBox(&objs.set_lbl, 190, 158, 100, 16, &centred, label_cb, nullptr,
                       _tr_noop("value to set"));
    GUI_CreateLabelBox(&objs.set_date, 10, 150, BOX_W, BOX_H, box, box_cb, nullptr, (const void *)0);
    GUI_CreateLabelBox(&objs.set_time, 290, 150, BOX_W, BOX_H, box, box_cb, nullptr, (const void *)1);
    GUI_CreateButton(&objs.date_btn, 52, 184, BUTTON_96, button_text_cb, 0, set_date_cb,
                     _tr_noop("Set date"));
    GUI_CreateButton(&objs.time_btn, 332, 184, BUTTON_96, button_text_cb, 0, set_time_cb,
                     _tr_noop("Set time"));
    GUI_CreateLabelBox(&objs.now_lbl, 190, 233, 100, 16, &centred, label_cb, nullptr,
                       _tr_noop("resulting value"));
    GUI_CreateLabelBox(&objs.now_date, 10, 225, BOX_W, BOX_H, box, box_cb, nullptr, (const void *)2);
    GUI_CreateLabelBox(&objs.now_time, 290, 225, BOX_W, BOX_H, box, box_cb, nullptr, (const void *)3);
}
}  // namespace

void PAGE_RTCInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    read_clock();
    set_ranges();
    // Set before build_page, because the two lower boxes take their text from it.
    shown_clock = RTC_GetValue();
    build_page();
}

void PAGE_RTCEvent() {
    u32 now = RTC_GetValue();
    // Redraws only when the clock has moved on. The entered fields are left alone, so a running
    // clock doesn't disturb what the pilot is setting.
    if (now == shown_clock) return;
    shown_clock = now;
    _GUI_Redraw(&objs.now_date.header);
    _GUI_Redraw(&objs.now_time.header);
}
