// The trim list and the trim editor. The list's step selectors change the
// model at once; the editor works on a copy that Ok writes back.
#include <cstring>

#include "config/language.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "target.h"

namespace {
constexpr int STEP_POSITIONS = 193;  // On/Off, Toggle, Momentary, 0.1 .. 9.9, 10 .. 100
constexpr int LIST_ROWS = NUM_TRIMS;

struct trim_page *const tp = &pagemem.u.trim_page;
struct trim_obj *const list = &gui_objs.u.trim;
struct trimedit_obj *const edit = &gui_objs.u.trimedit;

u16 current_selected;

bool no_neg_button(u8 step) {
    return step == TRIM_TOGGLE || step == TRIM_MOMENTARY;
}
bool no_switch(u8 step) {
    return step == TRIM_ONOFF || step == TRIM_TOGGLE || step == TRIM_MOMENTARY;
}

// Steps the trim step through its positions (On/Off, Toggle, Momentary
// first, then the increments) and returns its text.
const char *step_text(u8 *step, int dir) {
    int pos = (*step + 2) % STEP_POSITIONS;
    pos = GUI_TextSelectHelper(pos, 0, STEP_POSITIONS - 1, (s8)dir, 1, 5, nullptr);
    *step = (u8)((pos + 190) % STEP_POSITIONS + 1);
    if (*step == TRIM_ONOFF) return _tr("On/Off");
    if (*step == TRIM_TOGGLE) return _tr("Toggle");
    if (*step == TRIM_MOMENTARY) return _tr("Momentary");
    if (*step < 100)
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d.%d", *step / 10, *step % 10);
    else
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", *step - 90);
    return tempstring;
}

const char *source_name(unsigned src) {
    char name[SOURCE_NAME_SIZE];
    INPUT_SourceName(name, MIXER_MapChannel(src));
    tempstring_cpy(name);
    return tempstring;
}

// ---------------------------------------------------------------- list
const char *list_src_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return source_name(Model.trims[(intptr_t)data].src);
}

const char *list_neg_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    const struct Trim *t = &Model.trims[(intptr_t)data];
    return no_neg_button(t->step) ? _tr("None") : INPUT_ButtonName(t->neg);
}

const char *list_step_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int i = (int)(intptr_t)data;
    const char *text = step_text(&Model.trims[i].step, dir);
    for (guiLabel_t &neg : list->neg)
        if (OBJ_IS_USED(&neg.header) && (intptr_t)neg.cb_data == i) _GUI_Redraw(&neg.header);
    return text;
}

void list_edit_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    PAGE_PushByID(PAGEID_TRIMEDIT, (int)(intptr_t)data);
}

int list_row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    const void *idx = (const void *)(intptr_t)absrow;
    GUI_CreateButton(&list->src[relrow], 84, (u16)y, BUTTON_64x16, list_src_cb, 0, list_edit_cb, idx);
    // The minus button's text changes with the step ("None" for toggles): a
    // box as wide as the column clears the old text when the new one is shorter.
    // Both button names in the condensed face of the column titles ("TRIMRV+"
    // in the plain one touches the step selector), in boxes of one height so
    // that they share the line of the button and selector texts.
    struct LabelDesc left = Display.font[NARROW_FONT];
    left.style = LABEL_LEFT;
    GUI_CreateLabelBox(&list->neg[relrow], 158, (u16)y, 60, 14, &left, list_neg_cb, nullptr, idx);
    GUI_CreateLabelBox(&list->pos[relrow], 220, (u16)y, 60, 14, &left, nullptr, nullptr,
                       INPUT_ButtonName(Model.trims[absrow].pos));
    GUI_CreateTextSelect(&list->step[relrow], 282, (u16)y, TEXTSELECT_96, nullptr, list_step_cb, (void *)idx);
    return 2;
}

guiObject_t *list_getobj_cb(int relrow, int col, void *data) {
    (void)data;
    return (col % 2) ? &list->step[relrow].header : &list->src[relrow].header;
}

// ---------------------------------------------------------------- editor
const char *edit_src_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    tp->trim.src = (u8)INPUT_SelectSource(tp->trim.src, dir, nullptr);
    return source_name(tp->trim.src);
}

const char *edit_src_input_cb(guiObject_t *obj, int src, int value, void *data) {
    (void)obj;
    (void)value;
    (void)data;
    tp->trim.src = (u8)INPUT_SelectInput(tp->trim.src, MIXER_MapChannel((unsigned)src), nullptr);
    return source_name(tp->trim.src);
}

const char *edit_step_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    const char *text = step_text(&tp->trim.step, dir);
    GUI_TextSelectEnable(&edit->neg, !no_neg_button(tp->trim.step));
    GUI_TextSelectEnable(&edit->sw, !no_switch(tp->trim.step));
    return text;
}

// Steps a button number, passing over buttons the transmitter leaves out; when
// no button is left in that direction the value stays as it was.
u8 step_button(u8 button, int dir) {
    s32 v = button;
    for (;;) {
        u8 changed = 0;
        v = GUI_TextSelectHelper(v, 0, BUT_LAST - 1, (s8)dir, 1, 1, &changed);
        if (!(Transmitter.ignore_buttons & (1u << v))) return (u8)v;
        if (!changed) return button;
    }
}

const char *edit_button_cb(guiObject_t *obj, int dir, void *data) {
    u8 *button = (u8 *)data;
    if (!GUI_IsTextSelectEnabled(obj)) return _tr("None");
    *button = step_button(*button, dir);
    return INPUT_ButtonName(*button);
}

const char *edit_switch_cb(guiObject_t *obj, int dir, void *data) {
    (void)data;
    if (!GUI_IsTextSelectEnabled(obj)) return _tr("None");
    tp->trim.sw = (u8)INPUT_SelectSource(tp->trim.sw, dir, nullptr);
    char name[SOURCE_NAME_SIZE];
    INPUT_SourceName(name, tp->trim.sw);
    tempstring_cpy(name);
    return tempstring;
}

const char *edit_switch_input_cb(guiObject_t *obj, int src, int value, void *data) {
    (void)value;
    (void)data;
    if (!GUI_IsTextSelectEnabled(obj)) return _tr("None");
    tp->trim.sw = (u8)src;
    char name[SOURCE_NAME_SIZE];
    INPUT_SourceNameAbbrevSwitch(name, tp->trim.sw);
    tempstring_cpy(name);
    return tempstring;
}

void edit_ok_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    Model.trims[tp->index] = tp->trim;
    MIXER_RegisterTrimButtons();
    PAGE_Pop();
}
}  // namespace

void PAGE_TrimInit(int page) {
    (void)page;
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TRIM));
    const struct LabelDesc *narrow = &Display.font[NARROW_FONT];
    GUI_CreateLabelBox(&list->inplbl, 84, 56, 64, 15, narrow, nullptr, nullptr, _tr("Input"));
    GUI_CreateLabelBox(&list->neglbl, 152, 56, 64, 15, narrow, nullptr, nullptr, _tr("Trim -"));
    GUI_CreateLabelBox(&list->poslbl, 214, 56, 64, 15, narrow, nullptr, nullptr, _tr("Trim +"));
    GUI_CreateLabelBox(&list->steplbl, 276, 56, 108, 15, narrow, nullptr, nullptr, _tr("Trim Step"));
    GUI_CreateScrollable(&list->scrollable, 84, 80, 312, 184, 24, LIST_ROWS, list_row_cb, list_getobj_cb,
                         nullptr, nullptr);
    PAGE_SetScrollable(&list->scrollable, &current_selected);
}

void PAGE_TrimEditInit(int page) {
    int i = page >= 0 && page < NUM_TRIMS ? page : 0;
    tp->index = (u8)i;
    tp->trim = Model.trims[i];
    PAGE_ShowHeader(_tr("Trim"));
    PAGE_CreateOkButton(424, 4, edit_ok_cb);
    // Left-aligned boxes as high as the selectors: every caption sits on the
    // line of its selector's text.
    struct LabelDesc left = Display.font[DEFAULT_FONT];
    left.style = LABEL_LEFT;
    const struct LabelDesc *font = &left;
    GUI_CreateLabelBox(&edit->srclbl, 144, 96, 96, 16, font, nullptr, nullptr, _tr("Input"));
    GUI_CreateTextSource(&edit->src, 240, 96, TEXTSELECT_96, nullptr, edit_src_cb, edit_src_input_cb,
                         nullptr);
    GUI_CreateLabelBox(&edit->steplbl, 144, 120, 96, 16, font, nullptr, nullptr, _tr("Trim Step"));
    GUI_CreateTextSelect(&edit->step, 240, 120, TEXTSELECT_96, nullptr, edit_step_cb, nullptr);
    GUI_CreateLabelBox(&edit->neglbl, 144, 144, 96, 16, font, nullptr, nullptr, _tr("Trim -"));
    GUI_CreateTextSelect(&edit->neg, 240, 144, TEXTSELECT_96, nullptr, edit_button_cb, &tp->trim.neg);
    GUI_CreateLabelBox(&edit->poslbl, 144, 168, 96, 16, font, nullptr, nullptr, _tr("Trim +"));
    GUI_CreateTextSelect(&edit->pos, 240, 168, TEXTSELECT_96, nullptr, edit_button_cb, &tp->trim.pos);
    GUI_CreateLabelBox(&edit->swlbl, 144, 192, 96, 16, font, nullptr, nullptr, _tr("Switch"));
    GUI_CreateTextSource(&edit->sw, 240, 192, TEXTSELECT_96, nullptr, edit_switch_cb, edit_switch_input_cb,
                         nullptr);
    // The selectors' enable state follows the step from the first picture on.
    GUI_TextSelectEnable(&edit->neg, !no_neg_button(tp->trim.step));
    GUI_TextSelectEnable(&edit->sw, !no_switch(tp->trim.step));
}
