// The limits page of one output channel: reverse, fail-safe, safety switch
// and value, travel limits, scale, sub-trim and speed. Edits act on the model
// at once; Revert restores the values the page opened with.
#include <cstring>

#include "config/language.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
// Index shared by rows[], the label and value widgets and the vertical position. The entries of
// rows[] must stand in this same order.
enum Row {
    REVERSE,
    FAILSAFE,
    SAFETY,
    SAFEVAL,
    MINLIMIT,
    MAXLIMIT,
    SCALENEG,
    SCALEPOS,
    SUBTRIM,
    SPEED,
    NUM_ROWS
};

// Value widgets are indexed by Row, which lets one row's callback redraw or disable another, as
// the safety switch does with SAFEVAL.
struct limits_objs {
    guiLabel_t title;
    guiButton_t revert;
    guiLabel_t label[NUM_ROWS];
    guiTextSelect_t value[NUM_ROWS];
} objs;

// Copy of the channel's limits taken on opening. Since edits go straight to the model, it is what
// Revert depends on.
struct Limit saved;
u8 channel;

struct Limit *limit() {
    return &Model.limits[channel];
}

// The text sits in the shared tempstring and lasts only until the next use of that buffer.
const char *number(int v) {
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", v);
    return tempstring;
}

// A byte edited through a wider value; returns the new value.
s32 step(s32 value, s32 min, s32 max, int dir) {
    return GUI_TextSelectHelper(value, min, max, (s8)dir, 1, 5, nullptr);
}

const char *reverse_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // A step sets the state its direction stands for, while a press toggles it; repeating the same
    // step therefore changes nothing.
    if (dir > 0)
        limit()->flags |= CH_REVERSE;
    else if (dir < 0)
        limit()->flags &= (u8)~CH_REVERSE;
    return _tr((limit()->flags & CH_REVERSE) ? "Reversed" : "Normal");
}

void reverse_press_cb(guiObject_t *obj, void *data) {
    (void)data;
    limit()->flags ^= CH_REVERSE;
    OBJ_SET_DIRTY(obj, 1);
}

const char *failsafe_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // While fail-safe is off, steps are ignored and the stored value stays, so a press that turns
    // it on brings the earlier value back.
    if (!(limit()->flags & CH_FAILSAFE_EN)) return _tr("Off");
    limit()->failsafe = (s8)step(limit()->failsafe, -125, 125, dir);
    return number(limit()->failsafe);
}

void failsafe_press_cb(guiObject_t *obj, void *data) {
    (void)data;
    limit()->flags ^= CH_FAILSAFE_EN;
    OBJ_SET_DIRTY(obj, 1);
}

// The safe value can be edited only with a safety switch chosen. Call this after a change of
// safetysw, or the selector keeps its former enabled state.
void update_safeval() {
    GUI_TextSelectEnable(&objs.value[SAFEVAL], limit()->safetysw ? 1 : 0);
    OBJ_SET_DIRTY(&objs.value[SAFEVAL].header, 1);
}

const char *safety_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    limit()->safetysw = (u8)INPUT_SelectSource(limit()->safetysw, dir, &changed);
    // Otherwise a lone 0x80 would be nonzero, and update_safeval would enable the safe value with
    // no switch selected.
    if (!MIXER_SRC(limit()->safetysw)) limit()->safetysw = 0;  // no switch cannot be inverted
    if (changed) update_safeval();
    return INPUT_SourceName(tempstring, limit()->safetysw);
}

void safety_press_cb(guiObject_t *obj, void *data) {
    (void)data;
    // Toggling 0x80 on an empty selection would produce that same lone inversion bit.
    if (!MIXER_SRC(limit()->safetysw)) return;
    limit()->safetysw ^= 0x80;
    OBJ_SET_DIRTY(obj, 1);
}

const char *safety_input_cb(guiObject_t *obj, int src, int value, void *data) {
    (void)obj;
    (void)value;
    (void)data;
    u8 changed = 0;
    limit()->safetysw = (u8)INPUT_SelectInput(limit()->safetysw, (unsigned)src, &changed);
    if (changed) update_safeval();
    return INPUT_SourceName(tempstring, limit()->safetysw);
}

const char *safeval_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // Without a switch, merely drawing this row resets the model's value, so a switch chosen later
    // starts from 0.
    if (!limit()->safetysw) {
        limit()->safetyval = 0;
        return "0";
    }
    limit()->safetyval = (s16)step(limit()->safetyval, -150, 150, dir);
    return number(limit()->safetyval);
}

const char *min_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // The minimum is stored as a positive size and shown negated: a stored 100 is edited as -100,
    // and one step up gives -99, stored as 99.
    limit()->min = (u8)-step(-(s32)limit()->min, -250, 0, dir);
    return number(-(s32)limit()->min);
}

const char *max_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    limit()->max = (u8)step(limit()->max, 0, 250, dir);
    return number(limit()->max);
}

// Scale- 0 means "as Scale+": it shows and steps from that value, and a
// result equal to Scale+ goes back to 0.
const char *scaleneg_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    struct Limit *l = limit();
    // With Scale+ at 100 and 0 stored here, a step down stores 99, and a step back up reaches 100
    // and stores 0, so Scale- follows Scale+ again. The range starts at 1 to keep 0 free for that
    // meaning.
    s32 v = l->servoscale_neg ? l->servoscale_neg : l->servoscale;
    v = step(v, 1, 250, dir);
    l->servoscale_neg = v == l->servoscale ? 0 : (u8)v;
    return number(v);
}

const char *scalepos_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    struct Limit *l = limit();
    const u8 old = l->servoscale;
    l->servoscale = (u8)step(l->servoscale, 1, 250, dir);
    // While Scale- follows Scale+, its displayed number changes too, although its own byte does
    // not.
    if (old != l->servoscale && !l->servoscale_neg) OBJ_SET_DIRTY(&objs.value[SCALENEG].header, 1);
    return number(l->servoscale);
}

const char *subtrim_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // Stored in tenths. The sign is printed separately because -5 / 10 is 0 in integer division:
    // -5 must show as -0.5, not 0.5.
    s16 v = limit()->subtrim = (s16)step(limit()->subtrim, -500, 500, dir);
    tfp_snprintf(tempstring, sizeof(tempstring), "%s%d.%d", v < 0 ? "-" : "", (v < 0 ? -v : v) / 10,
                 (v < 0 ? -v : v) % 10);
    return tempstring;
}

const char *speed_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    limit()->speed = (u8)step(limit()->speed, 0, 250, dir);
    return number(limit()->speed);
}

// data is the bare "-" or "+" from rows[], so one translated pattern serves both labels.
const char *scale_label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), _tr("Scale%s"), (const char *)data);
    return tempstring;
}

const char *revert_str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return _tr("Revert");
}

void revert_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    *limit() = saved;
    // The restored switch may differ from the edited one, so the enabled state is worked out
    // again; the redraws below would not do that.
    update_safeval();
    for (auto &v : objs.value) OBJ_SET_DIRTY(&v.header, 1);
    // The title carries the reverse mark, which the restored flags can change.
    OBJ_SET_DIRTY(&objs.title.header, 1);
}

// One line of the page: its label, the callback that steps and formats the value, and the press
// action, null where the row has none.
struct RowDesc {
    const char *label;
    textsel_value_cb value;
    textsel_select_cb press;
};
const RowDesc rows[NUM_ROWS] = {
    {_tr_noop("Reverse"), reverse_cb, reverse_press_cb},
    {_tr_noop("Fail-safe"), failsafe_cb, failsafe_press_cb},
    {_tr_noop("Safety"), safety_cb, safety_press_cb},
    {_tr_noop("Safe Val"), safeval_cb, nullptr},
    {_tr_noop("Min Limit"), min_cb, nullptr},
    {_tr_noop("Max Limit"), max_cb, nullptr},
    {"-", scaleneg_cb, nullptr},
    {"+", scalepos_cb, nullptr},
    {_tr_noop("Subtrim"), subtrim_cb, nullptr},
    {_tr_noop("Speed"), speed_cb, nullptr},
};
}  // namespace

void PAGE_EditLimitsInit(int page) {
    // Anything outside the output channels falls back to the first, which keeps limit() inside
    // Model.limits.
    channel = (u8)(page >= 0 && page < NUM_OUT_CHANNELS ? page : 0);
    // Needs channel set first, since limit() reads it, and must come before any selector callback
    // can alter the model.
    saved = *limit();
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(nullptr);
    GUI_CreateLabelBox(&objs.title, 40, 10, 0, 0, &Display.font[TITLE_FONT], MIXPAGE_ChanNameProtoCB, nullptr,
                       (const void *)(intptr_t)channel);
    GUI_CreateButton(&objs.revert, 376, 4, BUTTON_96, revert_str_cb, 0, revert_cb, nullptr);
    for (int i = 0; i < NUM_ROWS; i++) {
        // Lines are 20 pixels apart: REVERSE is at 56 and SPEED, index 9, at 236.
        const u16 y = (u16)(56 + 20 * i);
        if (i == SCALENEG || i == SCALEPOS)
            GUI_CreateLabelBox(&objs.label[i], 88, y, 0, 0, &Display.font[DEFAULT_FONT], scale_label_cb,
                               nullptr, rows[i].label);
        else
            GUI_CreateLabelBox(&objs.label[i], 88, y, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                               _tr(rows[i].label));
        // The safety row also accepts a source directly from an input, through safety_input_cb, so
        // it needs the source kind of selector.
        if (i == SAFETY)
            GUI_CreateTextSource(&objs.value[i], 208, y, TEXTSELECT_96, rows[i].press, rows[i].value,
                                 safety_input_cb, nullptr);
        else
            GUI_CreateTextSelect(&objs.value[i], 208, y, TEXTSELECT_96, rows[i].press, rows[i].value,
                                 nullptr);
    }
    // Has to follow the loop, because it works on the SAFEVAL widget created there.
    update_safeval();
}
