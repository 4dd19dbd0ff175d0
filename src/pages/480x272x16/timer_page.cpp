// The timer set-up page (the four timers of the model, two per row) and the
// page that sets or adds to a permanent timer's total.
#include <cstring>

#include "inputs.h"
#include "mixer_standard.h"
#include "pages/480x272x16/tx_pages.h"
#include "timer.h"

namespace {
constexpr int TIMER_ROWS = 2;
// Two rows of 100 pixels fill the 200 pixels of the scrollable, so all timers are visible at once.
// The lowest widgets start 60 pixels into a row.
constexpr u16 ROW_H = 100, LABEL_H = 18;
constexpr s32 MAX_START = 5940;  // seconds: 99 minutes

struct TimerWidgets {
    guiLabel_t type_lbl, src_lbl, reset_lbl, resetsw_lbl, start_lbl;
    guiTextSelect_t type, src, resetsw, start;
    guiButton_t reset, setto;
};
struct {
    TimerWidgets t[NUM_TIMERS];
    guiScrollable_t scrollable;
} objs;
// The shared buffer of the text callbacks on both pages; each call overwrites the string before
// it.
char text[32];

// Indexed by the timer type, so the order must follow the type constants.
constexpr const char *TYPE_NAMES[TIMER_LAST] = {_tr_noop("stopwatch"), _tr_noop("stop-prop"),
                                                _tr_noop("countdown"), _tr_noop("cntdn-prop"),
                                                _tr_noop("permanent")};

u8 is_countdown(u8 type) {
    return type == TIMER_COUNTDOWN || type == TIMER_COUNTDOWN_PROP;
}
u8 is_proportional(u8 type) {
    return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP;
}
u8 standard_mixer() {
    return Model.mixer_mode == MIXER_STANDARD;
}
u8 heli_standard() {
    return standard_mixer() && Model.type == MODELTYPE_HELI;
}

// Shows the rows a timer's type uses and hides the others.
void update_rows(int t) {
    TimerWidgets &w = objs.t[t];
    if (!OBJ_IS_USED(&w.type.header)) return;  // the row is not shown
    u8 type = Model.timer[t].type;
    u8 perm = type == TIMER_PERMANENT;
    // The reset button and its label are meant for permanent timers only, as is "Set to".
    GUI_SetHidden(&w.reset_lbl.header, !perm);
    GUI_SetHidden(&w.reset.header, !perm);
    GUI_SetHidden(&w.setto.header, !perm);
    // The reset switch widgets exist only off the standard mixer. They share their place with the
    // reset button, so exactly one of the two is visible.
    if (!standard_mixer()) {
        GUI_SetHidden(&w.resetsw_lbl.header, perm);
        GUI_SetHidden(&w.resetsw.header, perm);
    }
    // On the standard mixer "Start" lies where "Reset" does; a permanent timer is no countdown, so
    // they never show together.
    GUI_SetHidden(&w.start_lbl.header, !is_countdown(type));
    GUI_SetHidden(&w.start.header, !is_countdown(type));
    // The label reads "Control" or "Switch" depending on the type.
    _GUI_Redraw(&w.src_lbl.header);
}

const char *type_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int t = (int)(intptr_t)data;
    Timer &tm = Model.timer[t];
    if (dir) {
        // The list is a ring: past the last type comes the first.
        int n = (tm.type + (dir > 0 ? 1 : TIMER_LAST - 1)) % TIMER_LAST;
        // Going left adds TIMER_LAST - 1 rather than subtracting 1, which keeps the remainder from
        // turning negative: type 0 leads to TIMER_LAST - 1.
        tm.type = (u8)n;
        TIMER_Reset((u8)t);
        update_rows(t);
    }
    // A stored type outside the table is shown under the first name.
    return _tr(TYPE_NAMES[tm.type < TIMER_LAST ? tm.type : 0]);
}

// The data packs the timer into the low four bits, and 0x10 selects its reset source: 0x12 is the
// reset source of timer 2, 0x02 its run source. Returns a pointer into the model, so callers
// change the source in place.
u8 *source_of(void *data, int *t) {
    int v = (int)(intptr_t)data;
    *t = v & 0x0F;
    return (v & 0x10) ? &Model.timer[*t].resetsrc : &Model.timer[*t].src;
}

const char *source_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int t;
    u8 *src = source_of(data, &t);
    if (dir) {
        u8 changed = 0;
        if (heli_standard() && src == &Model.timer[t].src) {
            // On a standard helicopter the throttle channel is the only control a timer follows.
            u8 thr = (u8)(SRC_FIRST_CHANNEL + mapped_std_channels.throttle);
            // Either direction toggles between no source and the throttle channel. The stored
            // value is replaced as a whole, so an inversion is dropped too.
            u8 next = MIXER_SRC(*src) ? 0 : thr;
            changed = next != MIXER_SRC(*src);
            *src = next;
        } else {
            *src = (u8)INPUT_SelectSource(*src, dir, &changed);
        }
        if (changed) TIMER_Reset((u8)t);
    }
    return INPUT_SourceName(text, *src);
}

const char *source_input_cb(guiObject_t *obj, int newsrc, int value, void *data) {
    (void)obj;
    (void)value;
    int t;
    u8 *src = source_of(data, &t);
    // The fixed choice of a standard helicopter must not be bypassed by moving another input, so
    // the new input is ignored there.
    if (!(heli_standard() && src == &Model.timer[t].src)) {
        u8 changed = 0;
        *src = (u8)INPUT_SelectInput(*src, (unsigned)newsrc, &changed);
        if (changed) TIMER_Reset((u8)t);
    }
    return INPUT_SourceName(text, *src);
}

// A press inverts the source; without a source there is nothing to invert. The timer is reset
// because its running condition has changed.
void source_press_cb(guiObject_t *obj, void *data) {
    int t;
    u8 *src = source_of(data, &t);
    if (!MIXER_SRC(*src)) return;
    MIXER_SET_SRC_INV(*src, !MIXER_SRC_IS_INV(*src));
    TIMER_Reset((u8)t);
    _GUI_Redraw(obj);
}

const char *start_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int t = (int)(intptr_t)data;
    Timer &tm = Model.timer[t];
    u8 changed = 0;
    // Kept in seconds, in steps of 5 or 30, while TIMER_SetString() takes milliseconds: 90 is
    // passed on as 90000.
    tm.timer = (u16)GUI_TextSelectHelper(tm.timer, 0, MAX_START, (s8)dir, 5, 30, &changed);
    if (changed) TIMER_Reset((u8)t);
    return TIMER_SetString(text, (s32)tm.timer * 1000);
}

// The data is the untranslated string, marked with _tr_noop() where the label is created and
// translated here at each drawing.
const char *label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return _tr((const char *)data);
}

const char *name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return TIMER_Name(text, (u8)(intptr_t)data);
}

const char *src_label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return is_proportional(Model.timer[(intptr_t)data].type) ? _tr("Control") : _tr("Switch");
}

const char *reset_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return TIMER_SetString(text, (s32)Model.timer[(intptr_t)data].val);
}

// The dialog may change the stored total; PAGE_TimerEvent() redraws the button, so nothing is
// refreshed here.
void reset_cb(guiObject_t *obj, const void *data) {
    PAGE_ShowResetPermTimerDialog(obj, (int)(intptr_t)data);
}

const char *setto_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return _tr("Set to");
}

void setto_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // The timer index travels as the page argument and arrives in PAGE_SetTimerInit().
    PAGE_PushByID(PAGEID_SETTIMER, (int)(intptr_t)data);
}

void timer_widgets(int t, int y) {
    TimerWidgets &w = objs.t[t];
    u8 right = t & 1;
    // Two columns of a label and a 128-wide selector; the plate of the
    // selector is as wide as the buttons below it, which sit under it.
    u16 lx = right ? 252 : 16, lw = right ? 96 : 100, wx = right ? 348 : 116;
    u16 bx = (u16)(wx + 16);
    LabelDesc desc = Display.font[DEFAULT_FONT];
    desc.style = LABEL_LEFT;
    void *tid = (void *)(intptr_t)t;
    void *rid = (void *)(intptr_t)(t | 0x10);
    GUI_CreateLabelBox(&w.type_lbl, lx, (u16)y, lw, LABEL_H, &desc, name_cb, nullptr, tid);
    GUI_CreateTextSelect(&w.type, wx, (u16)y, TEXTSELECT_128, nullptr, type_cb, tid);
    GUI_CreateLabelBox(&w.src_lbl, lx, (u16)(y + 20), lw, LABEL_H, &desc, src_label_cb, nullptr, tid);
    GUI_CreateTextSource(&w.src, wx, (u16)(y + 20), TEXTSELECT_128, source_press_cb, source_cb,
                         source_input_cb, tid);
    GUI_CreateLabelBox(&w.reset_lbl, lx, (u16)(y + 40), lw, LABEL_H, &desc, label_cb, nullptr,
                       _tr_noop("Reset"));
    GUI_CreateButton(&w.reset, bx, (u16)(y + 40), BUTTON_96x16, reset_text_cb, 0, reset_cb, tid);
    if (!standard_mixer()) {
        GUI_CreateLabelBox(&w.resetsw_lbl, lx, (u16)(y + 40), lw, LABEL_H, &desc, label_cb, nullptr,
                           _tr_noop("Reset sw"));
        GUI_CreateTextSource(&w.resetsw, wx, (u16)(y + 40), TEXTSELECT_128, source_press_cb, source_cb,
                             source_input_cb, rid);
    }
    int start_y = y + (standard_mixer() ? 40 : 60);
    GUI_CreateLabelBox(&w.start_lbl, lx, (u16)start_y, lw, LABEL_H, &desc, label_cb, nullptr,
                       _tr_noop("Start"));
    GUI_CreateTextSelect(&w.start, wx, (u16)start_y, TEXTSELECT_128, nullptr, start_cb, tid);
    // "Set to" sits beside "Start", one row below "Reset" on the standard mixer.
    GUI_CreateButton(&w.setto, bx, (u16)(y + 60), BUTTON_96x16, setto_text_cb, 0, setto_cb, tid);
    update_rows(t);
}

int row_cb(int absrow, int relrow, int y, void *data) {
    (void)relrow;
    (void)data;
    // Row 0 holds timers 0 and 1, row 1 holds timers 2 and 3; even timers go to the left column.
    timer_widgets(absrow * 2, y);
    timer_widgets(absrow * 2 + 1, y);
    return 1;
}
}  // namespace

void PAGE_TimerInit(int page) {
    (void)page;
    // Zeroed objects count as unused, which update_rows() and PAGE_TimerEvent() test before
    // touching a timer's widgets.
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(_tr("Timers"));
    GUI_CreateScrollable(&objs.scrollable, 0, 40, 480, 200, ROW_H, TIMER_ROWS, row_cb, nullptr, nullptr,
                         nullptr);
    // Nothing is selected on entry: on a quick page Left and Right then go on
    // around the ring, and Down picks the first setting.
}

void PAGE_TimerEvent() {
    // The stored total of a permanent timer may change (reset dialog, another page).
    for (int t = 0; t < NUM_TIMERS; t++)
        if (OBJ_IS_USED(&objs.t[t].reset.header) && Model.timer[t].type == TIMER_PERMANENT)
            _GUI_Redraw(&objs.t[t].reset.header);
}

// ---------------------------------------------------------------- permanent timer total
namespace {
constexpr s32 RESULT_LIMIT = 360000000;  // 100 hours in ms
enum { HOURS = 0, MINUTES = 1, SECONDS = 2 };
constexpr const char *PART_NAMES[3] = {_tr_noop("Hour"), _tr_noop("Minute"), _tr_noop("Second")};
// The largest entry, 99:59:59, is 359999000 ms, which fits an s32 and stays below RESULT_LIMIT.
constexpr s32 PART_MAX[3] = {99, 59, 59};

struct {
    guiLabel_t actual_lbl, actual, entered_lbl, entered, result_lbl, result;
    guiLabel_t part_lbl[3];
    guiTextSelect_t part[3];
    guiButton_t add, set;
} set_objs;
// Remembered from entry, because PAGE_SetTimerExit() gets no argument.
u8 set_timer;
// actual_value is read once on entry and stays fixed; result_value is what leaving the page
// stores.
s32 actual_value, result_value;
s32 part[3];

// 1 hour, 2 minutes and 3 seconds give (62 * 60 + 3) * 1000 = 3723000 ms.
s32 entered_ms() {
    return ((part[HOURS] * 60 + part[MINUTES]) * 60 + part[SECONDS]) * 1000;
}

const char *part_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int p = (int)(intptr_t)data;
    u8 changed = 0;
    part[p] = GUI_TextSelectHelper(part[p], 0, PART_MAX[p], (s8)dir, 1, 10, &changed);
    // Only the entered value follows the parts; the result waits for "Add" or "Set".
    if (changed) _GUI_Redraw(&set_objs.entered.header);
    tfp_snprintf(text, sizeof(text), "%2d", (int)part[p]);
    return text;
}

const char *time_box_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // The data picks the box: 0 actual, 1 entered, anything else the result.
    s32 v = (intptr_t)data == 0 ? actual_value : (intptr_t)data == 1 ? entered_ms() : result_value;
    return TIMER_SetString(text, v);
}

const char *add_set_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return data ? _tr("Add") : _tr("Set");
}

void add_set_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // 64 bits wide, so adding the actual value cannot overflow before the limit is checked.
    s64 r = entered_ms();
    // Adds to the value read on entry, not to the last result, so pressing "Add" twice does not
    // add twice.
    if (data) r += actual_value;
    // A total above 100 hours becomes 0 instead of being capped: 99 hours plus 2 hours gives 0.
    result_value = r > RESULT_LIMIT ? 0 : (s32)r;
    _GUI_Redraw(&set_objs.result.header);
}
}  // namespace

void PAGE_SetTimerInit(int page) {
    PAGE_SetModal(0);
    memset(&set_objs, 0, sizeof(set_objs));
    // The page argument is the timer index; one out of range selects timer 0.
    set_timer = (u8)(page >= 0 && page < NUM_TIMERS ? page : 0);
    actual_value = TIMER_GetValue(set_timer);
    // Without a press of "Add" or "Set", leaving the page stores the value read here.
    result_value = actual_value;
    part[HOURS] = part[MINUTES] = part[SECONDS] = 0;
    PAGE_ShowHeader(_tr("Set permanent timer"));
    const LabelDesc *plain = &Display.font[DEFAULT_FONT];
    const LabelDesc *box = &Display.font[NORMALBOX_FONT];
    GUI_CreateLabelBox(&set_objs.actual_lbl, 110, 40, 0, 0, plain, label_cb, nullptr,
                       _tr_noop("actual value"));
    GUI_CreateLabelBox(&set_objs.actual, 110, 56, 128, 30, box, time_box_cb, nullptr, (const void *)0);
    GUI_CreateLabelBox(&set_objs.entered_lbl, 110, 116, 0, 0, plain, label_cb, nullptr,
                       _tr_noop("value to add or set"));
    GUI_CreateLabelBox(&set_objs.entered, 110, 132, 128, 30, box, time_box_cb, nullptr, (const void *)1);
    for (int p = 0; p < 3; p++) {
        GUI_CreateLabelBox(&set_objs.part_lbl[p], 250, (u16)(133 + 20 * p), 0, 0, plain, label_cb, nullptr,
                           PART_NAMES[p]);
        GUI_CreateTextSelect(&set_objs.part[p], 320, (u16)(132 + 20 * p), TEXTSELECT_64, nullptr, part_cb,
                             (void *)(intptr_t)p);
    }
    // Four pixels apart, centred under the value box (110 to 237).
    GUI_CreateButton(&set_objs.add, 108, 172, BUTTON_64x16, add_set_text_cb, 0, add_set_cb, (const void *)1);
    GUI_CreateButton(&set_objs.set, 176, 172, BUTTON_64x16, add_set_text_cb, 0, add_set_cb, nullptr);
    GUI_CreateLabelBox(&set_objs.result_lbl, 110, 218, 0, 0, plain, label_cb, nullptr,
                       _tr_noop("resulting value"));
    GUI_CreateLabelBox(&set_objs.result, 110, 234, 128, 30, box, time_box_cb, nullptr, (const void *)2);
}

void PAGE_SetTimerExit() {
    // The result goes to both the timer and the model's stored total, so the two agree after the
    // page closes.
    TIMER_SetValue(set_timer, result_value);
    Model.timer[set_timer].val = (u32)result_value;
}
