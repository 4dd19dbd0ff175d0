// Throttle and pitch curves per flight mode, and throttle hold on the pitch
// curve. Each mode's mixer carries a 9-point curve; points the pilot has not
// set by hand lie on straight lines between the ones he has.
#include <cstring>

#include "config/language.h"
#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
constexpr int NUM_POINTS = 9;
constexpr int MAX_MIXERS = 4;

struct curves_objs {
    guiLabel_t invalid;
    guiLabel_t modelbl, holdlbl, swlbl;
    guiTextSelect_t mode, hold;
    guiLabel_t ptlbl[NUM_POINTS];
    guiTextSelect_t value[NUM_POINTS];
    guiButton_t automan[NUM_POINTS];
    guiXYGraph_t graph;
} objs;

u8 pit_mode;
u8 curve_mode;
u8 pit_hold_state;
struct Mixer *mixers[MAX_MIXERS];
int num_positions;
s32 cache[MIXER_NUM_RAW];

int dest() {
    return curve_mode == CURVESMODE_THROTTLE ? mapped_std_channels.throttle : mapped_std_channels.pitch;
}

u8 hold_switch() {
    return (u8)INPUT_GetFirstSwitch(MIXER_SRC(mapped_std_channels.switches[SWITCHFUNC_HOLD]));
}

bool is_hold_mixer(const struct Mixer *m) {
    return m && m->sw && hold_switch() && INPUT_GetFirstSwitch(MIXER_SRC(m->sw)) == hold_switch();
}

int load_mixers() {
    const int n = STDMIX_GetMixers(mixers, dest(), MAX_MIXERS);
    pit_hold_state = 0;
    if (curve_mode == CURVESMODE_PITCH && n >= 3) pit_hold_state = is_hold_mixer(mixers[n - 1]) ? 1 : 0;
    return n;
}

bool hold_mode() {
    return curve_mode == CURVESMODE_PITCH && pit_mode == PITTHROMODE_HOLD;
}

struct Mixer *edited_mixer() {
    const int i = hold_mode() ? num_positions : pit_mode;
    return i < MAX_MIXERS ? mixers[i] : nullptr;
}

u8 &bitmap() {
    return std_selectable_bitmaps[pit_mode + 4 * curve_mode];
}

bool is_manual(int point) {
    return point == 0 || point == NUM_POINTS - 1 || (bitmap() & (1 << (point - 1)));
}

// The curve as 9 points; a curve of another kind is read through its shape.
void points_of(const struct Mixer *m, s8 *out) {
    if (CURVE_TYPE(&m->curve) == CURVE_9POINT) {
        memcpy(out, m->curve.points, NUM_POINTS);
        return;
    }
    for (int i = 0; i < NUM_POINTS; i++) out[i] = (s8)(CURVE_Evaluate(-10000 + 2500 * i, &m->curve) / 100);
}

void make_nine_point(struct Mixer *m) {
    if (CURVE_TYPE(&m->curve) == CURVE_9POINT) return;
    s8 p[NUM_POINTS];
    points_of(m, p);
    memset(m->curve.points, 0, sizeof(m->curve.points));
    memcpy(m->curve.points, p, NUM_POINTS);
    CURVE_SET_TYPE(&m->curve, CURVE_9POINT);
}

// Every automatic point lies on the line between the manual points around it.
void regenerate(s8 *points) {
    int a = 0;
    for (int i = 1; i < NUM_POINTS; i++) {
        if (!is_manual(i)) continue;
        for (int j = a + 1; j < i; j++)
            points[j] = (s8)(points[a] + (points[i] - points[a]) * (j - a) / (i - a));
        a = i;
    }
}

// The Manual/Auto states of a stored curve: every point the automatic rule
// would not give back is manual, so that stepping one point never rewrites
// points the pilot set (or a curve loaded from a file). They are worked out
// from the curve whenever the page opens (another model may have been loaded
// since). Walking from each anchor, the stretch reaches as far as the points
// on it lie exactly on the automatic line; the point ending it is manual
// unless it is the H point.
void keep_stored_points(u8 &bits, const s8 *p) {
    bits = 0;
    int a = 0;
    while (a < NUM_POINTS - 1) {
        int reach = a + 1;
        for (int b = a + 2; b < NUM_POINTS; b++) {
            bool on_line = true;
            for (int j = a + 1; j < b && on_line; j++)
                on_line = p[j] == (s8)(p[a] + (p[b] - p[a]) * (j - a) / (b - a));
            if (on_line) reach = b;
        }
        if (reach < NUM_POINTS - 1) bits |= (u8)(1 << (reach - 1));
        a = reach;
    }
}

void keep_stored_curves() {
    const int curves = num_positions + pit_hold_state;
    for (int i = 0; i < curves && i < MAX_MIXERS && mixers[i]; i++) {
        const int index = (i < num_positions ? i : PITTHROMODE_HOLD) + 4 * curve_mode;
        if (index >= (int)ARRAY_COUNT(std_selectable_bitmaps)) break;
        s8 p[NUM_POINTS];
        points_of(mixers[i], p);
        keep_stored_points(std_selectable_bitmaps[index], p);
    }
}

void redraw_points() {
    for (int i = 0; i < NUM_POINTS; i++) {
        GUI_TextSelectEnable(&objs.value[i], is_manual(i) ? 1 : 0);
        OBJ_SET_DIRTY(&objs.value[i].header, 1);
        if (OBJ_IS_USED(&objs.automan[i].header)) OBJ_SET_DIRTY(&objs.automan[i].header, 1);
    }
    OBJ_SET_DIRTY(&objs.graph.header, 1);
}

// In hold mode with hold off there is no curve to edit.
void update_visibility() {
    const u8 hide = (hold_mode() && !pit_hold_state) ? 1 : 0;
    for (int i = 0; i < NUM_POINTS; i++) {
        GUI_SetHidden(&objs.ptlbl[i].header, hide);
        GUI_SetHidden(&objs.value[i].header, hide);
        if (OBJ_IS_USED(&objs.automan[i].header)) GUI_SetHidden(&objs.automan[i].header, hide);
    }
    GUI_SetHidden(&objs.graph.header, hide);
    GUI_SetHidden(&objs.holdlbl.header, hold_mode() ? 0 : 1);
    GUI_SetHidden(&objs.hold.header, hold_mode() ? 0 : 1);
    GUI_SetHidden(&objs.swlbl.header, hold_mode() ? 0 : 1);
    redraw_points();
}

const char *value_cb(guiObject_t *obj, int dir, void *data) {
    const int i = (int)(intptr_t)data;
    struct Mixer *m = edited_mixer();
    if (!m) return "";
    s8 p[NUM_POINTS];
    points_of(m, p);
    if (dir && GUI_IsTextSelectEnabled(obj)) {
        u8 changed = 0;
        const s32 v = GUI_TextSelectHelper(p[i], -100, 100, (s8)dir, 1, 5, &changed);
        if (changed) {
            make_nine_point(m);
            m->curve.points[i] = (s8)v;
            regenerate(m->curve.points);
            redraw_points();
            p[i] = (s8)v;
        }
    }
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", p[i]);
    return tempstring;
}

const char *automan_str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return _tr(is_manual((int)(intptr_t)data) ? "Manual" : "Auto");
}

void automan_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    const int i = (int)(intptr_t)data;
    bitmap() ^= (u8)(1 << (i - 1));
    struct Mixer *m = edited_mixer();
    if (m && !is_manual(i)) {
        make_nine_point(m);
        regenerate(m->curve.points);
    }
    redraw_points();
}

const char *mode_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    int v = pit_mode;
    const bool pitch = curve_mode == CURVESMODE_PITCH;
    if (dir > 0 && v != PITTHROMODE_HOLD) {
        v++;
        if (v >= num_positions) v = pitch ? PITTHROMODE_HOLD : num_positions - 1;
    } else if (dir < 0 && v > 0) {
        v--;
        if (v >= num_positions) v = num_positions - 1;
    }
    if (v != pit_mode) {
        pit_mode = (u8)v;
        update_visibility();
    }
    return STDMIX_ModeName(pit_mode);
}

// Hold on adds a copy of the first pitch mixer switched on whenever the hold
// switch leaves position 0; hold off removes it.
const char *hold_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    const int on = dir > 0 ? 1 : dir < 0 ? 0 : pit_hold_state;
    if (on != pit_hold_state && mixers[0]) {
        struct Mixer list[MAX_MIXERS];
        int n = 0;
        for (int i = 0; i < num_positions && i < MAX_MIXERS && mixers[i]; i++) list[n++] = *mixers[i];
        if (on && n < MAX_MIXERS) {
            list[n] = list[0];
            list[n++].sw = (u8)(hold_switch() | 0x80);
        }
        MIXER_SetMixers(list, n);
        load_mixers();
        keep_stored_curves();
        update_visibility();
    }
    return _tr(pit_hold_state ? "On" : "Off");
}

void hold_press_cb(guiObject_t *obj, void *data) {
    hold_cb(obj, pit_hold_state ? -1 : 1, data);
    OBJ_SET_DIRTY(obj, 1);
}

const char *switch_label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    char name[SOURCE_NAME_SIZE];
    tfp_snprintf(tempstring, sizeof(tempstring), "%s %s", _tr("Switch"),
                 INPUT_SourceNameAbbrevSwitch(name, hold_switch()));
    return tempstring;
}

s32 graph_cb(s32 xval, void *data) {
    (void)data;
    struct Mixer *m = edited_mixer();
    return m ? CURVE_Evaluate(xval, &m->curve) : 0;
}

u8 graph_point_cb(s16 *x, s16 *y, u8 pos, void *data) {
    (void)data;
    struct Mixer *m = edited_mixer();
    if (pos || !m) return 0;
    const unsigned src = MIXER_SRC(m->src);
    s32 v = src < MIXER_NUM_RAW ? cache[src] : 0;
    if (MIXER_SRC_IS_INV(m->src)) v = -v;
    v = v > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : v < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : v;
    *x = (s16)v;
    *y = (s16)CURVE_Evaluate(v, &m->curve);
    return 1;
}

void init(enum CurvesMode mode, enum PageID id) {
    curve_mode = (u8)mode;
    memset(&objs, 0, sizeof(objs));
    memcpy(cache, MIXER_GetInputs(), sizeof(cache));
    PAGE_SetModal(0);
    PAGE_ShowHeader(nullptr);
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString, (void *)(uintptr_t)(id | (SWITCHFUNC_FLYMODE << 16)));
    num_positions = INPUT_NumSwitchPos(MIXER_SRC(mapped_std_channels.switches[SWITCHFUNC_FLYMODE]));
    if (num_positions < 1) num_positions = 1;
    const int n = load_mixers();
    if (n != num_positions + pit_hold_state || n == 0) {
        GUI_CreateLabelBox(&objs.invalid, 0, 120, 240, 16, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                           _tr("Invalid model ini!"));
        return;
    }
    if (pit_mode >= num_positions && !hold_mode()) pit_mode = PITTHROMODE_NORMAL;
    keep_stored_curves();
    // Both captions end a few pixels before their selectors (right-aligned):
    // "Enabled" started at the mode caption's column and touched its arrow.
    LabelDesc caption = Display.font[DEFAULT_FONT];
    caption.style = LABEL_RIGHT;
    GUI_CreateLabelBox(&objs.modelbl, 230, 36, 84, 14, &caption, nullptr, nullptr, _tr("Mode"));
    GUI_CreateTextSelect(&objs.mode, 320, 35, TEXTSELECT_128, nullptr, mode_cb, nullptr);
    // Narrow: the word has to end before the selector.
    caption.font = Display.font[NARROW_FONT].font;
    GUI_CreateLabelBox(&objs.holdlbl, 230, 56, 84, 14, &caption, nullptr, nullptr, _tr("Enabled"));
    GUI_CreateTextSelect(&objs.hold, 320, 55, TEXTSELECT_64, hold_press_cb, hold_cb, nullptr);
    GUI_CreateLabelBox(&objs.swlbl, 392, 56, 0, 0, &Display.font[DEFAULT_FONT], switch_label_cb, nullptr,
                       nullptr);
    static const char *const names[NUM_POINTS] = {"L", "2", "3", "4", "M", "6", "7", "8", "H"};
    for (int i = 0; i < NUM_POINTS; i++) {
        GUI_CreateLabelBox(&objs.ptlbl[i], 84, (u16)(84 + 20 * i), 16, 16, &Display.font[DEFAULT_FONT],
                           nullptr, nullptr, names[i]);
        GUI_CreateTextSelect(&objs.value[i], 100, (u16)(83 + 20 * i), TEXTSELECT_64, nullptr, value_cb,
                             (void *)(intptr_t)i);
        if (i > 0 && i < NUM_POINTS - 1)
            GUI_CreateButton(&objs.automan[i], 172, (u16)(84 + 20 * i), BUTTON_64x16, automan_str_cb, 0,
                             automan_press_cb, (const void *)(intptr_t)i);
    }
    GUI_CreateXYGraph(&objs.graph, 240, 80, 182, 182, CHAN_MIN_VALUE, CHAN_MIN_VALUE, CHAN_MAX_VALUE,
                      CHAN_MAX_VALUE, 0, 0, graph_cb, graph_point_cb, nullptr, nullptr);
    update_visibility();
}
}  // namespace

void PAGE_ThroCurvesInit(int page) {
    (void)page;
    init(CURVESMODE_THROTTLE, PAGEID_THROCURVES);
}

void PAGE_PitCurvesInit(int page) {
    (void)page;
    init(CURVESMODE_PITCH, PAGEID_PITCURVES);
}

void PAGE_CurvesEvent() {
    if (OBJ_IS_USED(&objs.graph.header) && MIXER_GetCachedInputs(cache, 100))
        OBJ_SET_DIRTY(&objs.graph.header, 1);
}

void STDMIX_ResetState() {
    memset(std_selectable_bitmaps, 0, sizeof(std_selectable_bitmaps));
    std_drexp_type = DREXP_AIL;
    pit_mode = 0;
    curve_mode = 0;
    pit_hold_state = 0;
}
