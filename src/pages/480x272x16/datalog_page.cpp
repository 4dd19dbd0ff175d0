// The datalog page: the switch that turns logging on, the sample rate, the
// free space of the log file, and a check box per item that can be logged.
// While logging is on the item choice is locked, so that the records already
// written keep matching their header.
#include <cstring>

#include "config/language.h"
#include "datalog.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "telemetry.h"
#include "target.h"

namespace {
// Items 0 to 92 belong to the first column and items 93 to 127 to the second, so the two constants
// together cover 128 items.
constexpr int ROW1 = 93;  // items of the first column
constexpr int ROW2 = 35;  // rows of the second column
constexpr int ROW_H = 20;
constexpr int SHOWN_ROWS = 8;
constexpr u16 UPDATE_SECONDS = 5;

struct datalog_obj *const objs = &gui_objs.u.datalog;

// Clock seconds cut to 16 bits. The value wraps, so it may only be compared through a signed
// difference, as PAGE_DatalogEvent does.
u16 next_update;
// The byte count on display, kept so that the event handler can tell whether a redraw is needed.
u32 remaining;
u16 current_selected;
// Read once in PAGE_DatalogInit. The list length and the mapping in row_item both rest on it, so
// they must see the same value.
int num_telem;

int logging_active() {
    return MIXER_SourceAsBoolean(Model.datalog.enable);
}

// One bit per item, lowest bit first: item 93 is bit 5 of byte 11.
int item_selected(int item) {
    return (Model.datalog.source[item / 8] >> (item % 8)) & 1;
}

const struct LabelDesc *box_style(int item) {
    return &Display.font[item_selected(item) ? SMALLBOXNEG_FONT : SMALLBOX_FONT];
}

// Item of a list row's column, or -1 when that place is empty. The first
// column lists only the telemetry items the current family has.
int row_item(int row, int col) {
    if (col == 1) return row < ROW2 ? ROW1 + row : -1;
    // Past the telemetry rows the mapping jumps over the items the family lacks. Row num_telem +
    // DLOG_TELEMETRY yields exactly DLOG_INPUTS, the row after it DLOG_INPUTS + 1, and so on until
    // ROW1 ends the column.
    int item = row < num_telem + DLOG_TELEMETRY ? row : row - num_telem + (DLOG_INPUTS - DLOG_TELEMETRY);
    return item < ROW1 ? item : -1;
}

// A box finds its item again through the number row_cb stored in cb_data. Boxes not in use are
// skipped, as they stand for no row on screen.
void restyle_boxes() {
    for (auto &col : objs->checkbox)
        for (guiLabel_t &box : col)
            if (OBJ_IS_USED(&box.header)) GUI_SetLabelDesc(&box, box_style((int)(intptr_t)box.cb_data));
}

const char *enable_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    Model.datalog.enable = (u8)INPUT_SelectSource(Model.datalog.enable, dir, &changed);
    if (changed) DATALOG_UpdateState();
    char name[SOURCE_NAME_SIZE];
    // The name buffer lives on the stack, so its text must move to tempstring before the function
    // returns.
    tempstring_cpy(INPUT_SourceName(name, Model.datalog.enable));
    return tempstring;
}

const char *enable_input_cb(guiObject_t *obj, int src, int value, void *data) {
    (void)value;
    u8 changed = 0;
    Model.datalog.enable = (u8)INPUT_SelectInput(Model.datalog.enable, (unsigned)src, &changed);
    if (changed) DATALOG_UpdateState();
    // Direction 0 makes no step; the call is there to build the text of the source just chosen.
    return enable_cb(obj, 0, data);
}

const char *rate_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // The helper is given 0 to DLOG_RATE_LAST - 1 as its range, since DLOG_RATE_LAST is the count
    // and not a rate.
    Model.datalog.rate =
        (u8)GUI_TextSelectHelper(Model.datalog.rate, 0, DLOG_RATE_LAST - 1, (s8)dir, 1, 1, nullptr);
    return DATALOG_RateString(Model.datalog.rate);
}

const char *remaining_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, _tr("%d bytes left"), (int)remaining);
    return tempstring;
}

const char *fixed_text(guiObject_t *obj, const void *data) {
    (void)obj;
    // The data is the untranslated key marked with _tr_noop, so the lookup happens at each draw.
    return _tr((const char *)data);
}

void reset_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    DATALOG_Reset();
    // Read again at once, so that the label shows the new space without waiting for the next timed
    // update.
    remaining = (u32)DATALOG_Remaining();
    _GUI_Redraw(&objs->remaining.header);
}

void select_all_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    if (logging_active()) return;
    // A non-null data pointer means all, null means none. The whole array is filled, so telemetry
    // items that the list leaves out change too.
    memset(Model.datalog.source, data ? 0xFF : 0x00, sizeof(Model.datalog.source));
    DATALOG_UpdateState();
    restyle_boxes();
}

void box_press_cb(guiObject_t *obj, s8 press_type, const void *data) {
    if (press_type != 0 || logging_active()) return;
    int item = (int)(intptr_t)data;
    // The new state is the inverse of the stored bit. The style is taken only afterwards, because
    // box_style reads that same bit.
    DATALOG_ApplyMask((unsigned)item, !item_selected(item));
    GUI_SetLabelDesc((guiLabel_t *)obj, box_style(item));
    DATALOG_UpdateState();
}

const char *no_text(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return "";
}

const char *item_name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return DATALOG_Source(tempstring, (unsigned)(intptr_t)data);
}

int row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    if (relrow >= SHOWN_ROWS) return 0;
    static constexpr u16 box_x[2] = {97, 252};
    struct LabelDesc name_desc = Display.font[DEFAULT_FONT];
    name_desc.style = LABEL_LEFT;
    int n = 0;
    for (int col = 0; col < 2; col++) {
        int item = row_item(absrow, col);
        if (item < 0) continue;
        const void *d = (const void *)(intptr_t)item;
        GUI_CreateLabelBox(&objs->checkbox[col][relrow], box_x[col], (u16)y, 16, 16, box_style(item), no_text,
                           box_press_cb, d);
        GUI_CreateLabelBox(&objs->source[col][relrow], (u16)(box_x[col] + 20), (u16)y, 104, 16, &name_desc,
                           item_name_cb, nullptr, d);
        n++;
    }
    return n;
}

guiObject_t *getobj_cb(int relrow, int col, void *data) {
    (void)data;
    guiLabel_t *first = &objs->checkbox[0][relrow];
    // A row whose first column is empty has only the second box, which then answers for either
    // column number.
    if (!OBJ_IS_USED(&first->header)) return &objs->checkbox[1][relrow].header;
    return &objs->checkbox[col ? 1 : 0][relrow].header;
}

// The condensed face keeps "Sample Rate" inside its box, clear of the selector;
// its text on the line of the selector texts beside it (a narrow-face label
// is drawn one pixel lower than its box would centre it).
void label(guiLabel_t *l, u16 x, u16 y, const char *text) {
    // A copy, so that the shared font entry keeps its own alignment.
    struct LabelDesc desc = Display.font[NARROW_FONT];
    desc.style = LABEL_LEFT;
    GUI_CreateLabelBox(l, x, y, 80, 14, &desc, fixed_text, nullptr, text);
}
}  // namespace

void PAGE_DatalogInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    remaining = (u32)DATALOG_Remaining();
    next_update = (u16)(CLOCK_getms() / 1000 + UPDATE_SECONDS);
    // Must come before the scrollable is created, whose row callback depends on the count.
    num_telem = TELEMETRY_GetNumTelemSrc();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_DATALOG));
    label(&objs->enlbl, 92, 40, _tr_noop("Enable"));
    GUI_CreateTextSource(&objs->enable, 170, 40, TEXTSELECT_96, nullptr, enable_cb, enable_input_cb, nullptr);
    GUI_CreateButton(&objs->reset, 324, 40, BUTTON_64x16, fixed_text, 0, reset_cb, _tr_noop("Reset"));
    label(&objs->ratelbl, 92, 60, _tr_noop("Sample Rate"));
    GUI_CreateTextSelect(&objs->rate, 170, 60, TEXTSELECT_96, nullptr, rate_cb, nullptr);
    GUI_CreateLabelBox(&objs->remaining, 276, 60, 96, 16, &Display.font[DEFAULT_FONT], remaining_cb, nullptr,
                       nullptr);
    label(&objs->sellbl, 92, 80, _tr_noop("Select"));
    GUI_CreateButton(
        &objs->all, 250, 80, BUTTON_64x16, [](guiObject_t *, const void *) { return _tr("All"); }, 0,
        select_all_cb, (const void *)1);
    GUI_CreateButton(
        &objs->none, 324, 80, BUTTON_64x16, [](guiObject_t *, const void *) { return _tr("None"); }, 0,
        select_all_cb, nullptr);
    // One extra row per telemetry item: 10 of them give 45 rows, none leaves 35. The sum must fit
    // the u8 it is cast to.
    int rows = num_telem + ROW2 > ROW2 ? num_telem + ROW2 : ROW2;
    GUI_CreateScrollable(&objs->scrollable, 92, 100, 296, 160, ROW_H, (u8)rows, row_cb, getobj_cb, nullptr,
                         nullptr);
    PAGE_SetScrollable(&objs->scrollable, &current_selected);
}

void PAGE_DatalogEvent() {
    u16 now = (u16)(CLOCK_getms() / 1000);
    // The signed difference survives the wrap: with now at 65534 and next_update at 2 it is -4, so
    // the page still waits.
    if ((s16)(now - next_update) < 0) return;
    u32 left = (u32)DATALOG_Remaining();
    if (left == remaining) return;
    remaining = left;
    // The deadline moves only when a new value is shown, which keeps redraws from here at least
    // UPDATE_SECONDS apart.
    next_update = (u16)(now + UPDATE_SECONDS);
    _GUI_Redraw(&objs->remaining.header);
}
