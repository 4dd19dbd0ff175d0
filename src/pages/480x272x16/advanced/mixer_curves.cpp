// The curve editor of one mixer's curve: the point curves by point, expo and
// deadband by side (or both together), the threshold curves by their
// threshold. Edits stay in a working copy until Ok.
#include <cstring>

#include "config/language.h"
#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
// Widgets of the page, cleared by PAGE_EditCurvesInit before it creates the ones the curve type
// needs. The smooth selector is created for point curves alone; point is the point selector there
// and the side selector for expo and deadband.
struct curve_objs {
    guiTextSelect_t name;
    guiLabel_t what;
    guiLabel_t smoothlbl, pointlbl, valuelbl;
    guiTextSelect_t smooth, point, value;
    guiXYGraph_t graph;
} objs;

// Lives in the shared mixer_page: the template editor sets curveptr and reverse before it pushes
// this page, and curve is the working copy.
struct curve_edit *const edit = &mixer_page.edit;

// A damaged file can hold a type past the last one: it is no point curve.
bool is_point_curve(const struct Curve *c) {
    // Relies on the point types forming one unbroken range; a new type placed between these two
    // would be handled as a point curve.
    return CURVE_TYPE(c) >= CURVE_3POINT && CURVE_TYPE(c) <= CURVE_13POINT;
}

// These types use points[0] for the positive side and points[1] for the negative one.
bool is_two_sided(const struct Curve *c) {
    return CURVE_TYPE(c) == CURVE_EXPO || CURVE_TYPE(c) == CURVE_DEADBAND;
}

// The point the value selector and touches edit.
int edited_point() {
    const struct Curve *c = &edit->curve;
    // A pointnum of -1 means both sides at once: edits go to points[0] and symmetric_copy mirrors
    // them. The other types have just points[0] to edit.
    if (is_point_curve(c) || is_two_sided(c)) return edit->pointnum < 0 ? 0 : edit->pointnum;
    return 0;
}

// In symmetric mode points[0] is the master and overwrites points[1]. It runs after edits and
// again on Ok, so the stored sides agree.
void symmetric_copy() {
    if (is_two_sided(&edit->curve) && edit->pointnum < 0) edit->curve.points[1] = edit->curve.points[0];
}

// Common tail of the edits. The mirroring comes first so that the name, graph and value are
// redrawn from the final points.
void changed() {
    symmetric_copy();
    GUI_XYGraphMarkPoint(&objs.graph, is_point_curve(&edit->curve) ? edited_point() : -1);
    OBJ_SET_DIRTY(&objs.name.header, 1);  // the expo name carries its amount
    OBJ_SET_DIRTY(&objs.graph.header, 1);
    OBJ_SET_DIRTY(&objs.value.header, 1);
}

// Evaluates a copy with the mirroring applied, so drawing never alters the edited curve. With
// reverse set, screen x 4000 reads the curve at -4000.
s32 graph_cb(s32 xval, void *data) {
    (void)data;
    struct Curve c = edit->curve;
    if (is_two_sided(&c) && edit->pointnum < 0) c.points[1] = c.points[0];
    return CURVE_Evaluate(edit->reverse ? -xval : xval, &c);
}

u8 graph_point_cb(s16 *x, s16 *y, u8 pos, void *data) {
    (void)data;
    const struct Curve *c = &edit->curve;
    if (!is_point_curve(c)) return 0;
    const unsigned n = CURVE_NumPoints(c);
    if (pos >= n) return 0;
    // Spreads the points evenly over -10000 to 10000: with 5 points the spacing is 5000 and
    // position 1 lands on -5000, or on 5000 when reversed.
    const s32 spacing = 20000 / (s32)(n - 1);
    s32 px = -10000 + (s32)pos * spacing;
    *x = (s16)(edit->reverse ? -px : px);
    *y = (s16)(c->points[pos] * 100);
    return 1;
}

u8 graph_touch_cb(s16 x, s16 y, void *data) {
    (void)data;
    struct Curve *c = &edit->curve;
    if (is_point_curve(c)) {
        const s32 n = (s32)CURVE_NumPoints(c);
        const s32 spacing = 20000 / (n - 1);
        const s32 xx = edit->reverse ? -x : x;
        // Adding half a spacing rounds to the nearest point: with 5 points, x 2600 gives (2600 +
        // 10000 + 2500) / 5000 = 3, the point at 5000, while 2400 gives 2.
        s32 p = (xx + 10000 + spacing / 2) / spacing;
        // Both clamps keep the index inside the curve for a touch beyond its ends.
        if (p < 0) p = 0;
        if (p > n - 1) p = n - 1;
        edit->pointnum = (s8)p;
        c->points[p] = (s8)(y / 100);
        // The touch may have picked another point, and changed() does not mark this selector.
        OBJ_SET_DIRTY(&objs.point.header, 1);
    } else if (is_two_sided(c)) {
        s32 v = y / 100;
        // A deadband has no negative width, so a touch below the axis counts as 0.
        if (CURVE_TYPE(c) == CURVE_DEADBAND) v = v < 0 ? 0 : v;
        c->points[edited_point()] = (s8)v;
    } else if (CURVE_TYPE(c) >= CURVE_MIN_MAX) {
        // A threshold lies on the input axis, so here x is taken and not y.
        c->points[0] = (s8)(x / 100);
    }
    changed();
    return 1;
}

const char *name_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    struct Curve *c = &edit->curve;
    // Steps among the point types only: the widgets were laid out for this kind of curve when the
    // page opened.
    if (is_point_curve(c) && dir) {
        u8 ch = 0;
        const s32 t = GUI_TextSelectHelper(CURVE_TYPE(c), CURVE_3POINT, CURVE_13POINT, (s8)dir, 1, 1, &ch);
        if (ch) {
            CURVE_ChangeType(c, (unsigned)t);
            // When the count drops to 3 with index 4 selected, the index becomes 2; otherwise
            // later edits would go to a point outside the curve.
            if (edit->pointnum >= (s8)CURVE_NumPoints(c)) edit->pointnum = (s8)(CURVE_NumPoints(c) - 1);
            OBJ_SET_DIRTY(&objs.point.header, 1);
            changed();
        }
    }
    return CURVE_GetName(tempstring, c);
}

const char *smooth_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    struct Curve *c = &edit->curve;
    if (dir > 0 && !CURVE_SMOOTHING(c)) {
        CURVE_SET_SMOOTHING(c, 1);
        changed();
    } else if (dir < 0 && CURVE_SMOOTHING(c)) {
        CURVE_SET_SMOOTHING(c, 0);
        changed();
    }
    return _tr(CURVE_SMOOTHING(c) ? "Yes" : "No");
}

const char *point_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 ch = 0;
    // pointnum counts from 0 here but is shown from 1.
    edit->pointnum = (s8)GUI_TextSelectHelper(edit->pointnum, 0, (s32)CURVE_NumPoints(&edit->curve) - 1,
                                              (s8)dir, 1, 1, &ch);
    if (ch) {
        OBJ_SET_DIRTY(&objs.value.header, 1);
        GUI_XYGraphMarkPoint(&objs.graph, edit->pointnum);
    }
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", edit->pointnum + 1);
    return tempstring;
}

const char *side_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 ch = 0;
    edit->pointnum = (s8)GUI_TextSelectHelper(edit->pointnum, -1, 1, (s8)dir, 1, 1, &ch);
    // Going back to Symmetric copies the positive value over the negative one at once, so the
    // working copy loses the latter.
    if (ch) changed();
    static const char *const names[] = {_tr_noop("Symmetric"), _tr_noop("Pos"), _tr_noop("Neg")};
    return _tr(names[edit->pointnum + 1]);
}

const char *value_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    s8 *p = &edit->curve.points[edited_point()];
    u8 ch = 0;
    if (CURVE_TYPE(&edit->curve) == CURVE_DEADBAND) {
        // A deadband is an unsigned byte in tenths: 125 shows as 12.5. A value of 200 sits in the
        // s8 as -56, hence the reading through u8.
        const s32 v = GUI_TextSelectHelper((u8)*p, 0, 255, (s8)dir, 1, 5, &ch);
        *p = (s8)(u8)v;
        if (ch) changed();
        tfp_snprintf(tempstring, sizeof(tempstring), "%d.%d", (int)v / 10, (int)v % 10);
        return tempstring;
    }
    *p = (s8)GUI_TextSelectHelper(*p, -100, 100, (s8)dir, 1, 5, &ch);
    if (ch) changed();
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", *p);
    return tempstring;
}

void okcancel_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // Null data leaves without storing; otherwise the working copy goes back to the mixer the
    // curve came from.
    if (data && edit->curveptr) {
        symmetric_copy();
        *edit->curveptr = edit->curve;
    }
    // Without this PAGE_MixTemplateInit would clear mixer_page and reload the channel, dropping
    // the stored curve and the other pending mixer edits.
    mixer_page.return_to_editor = 1;
    PAGE_Pop();
}

// Which channel and which of its mixers the curve belongs to.
const char *what_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    char name[SOURCE_NAME_SIZE];
    INPUT_SourceName(name, (unsigned)mixer_page.channel + SRC_FIRST_CHANNEL);
    int n = 0;
    // The mixer number is found by comparing addresses with the working mixers; without a match
    // only the channel is named.
    for (int i = 0; i < MIXPAGE_NUM_MIXERS; i++)
        if (edit->curveptr == &mixer_page.mixer[i].curve) n = i + 1;
    if (n)
        tfp_snprintf(tempstring, sizeof(tempstring), "%s, %s %d", name, _tr("Mixer"), n);
    else
        tfp_snprintf(tempstring, sizeof(tempstring), "%s", name);
    return tempstring;
}

void label(guiLabel_t *lbl, u16 y, const char *text) {
    GUI_CreateLabelBox(lbl, 8, y, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr, _tr(text));
}
}  // namespace

void PAGE_EditCurvesInit(int page) {
    (void)page;
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_RemoveHeader();
    if (!edit->curveptr) {
        // Only the template editor opens this page with a curve to edit.
        PAGE_ShowHeader(nullptr);
        return;
    }
    // From here on the callbacks change only this copy, so Cancel has nothing to undo.
    edit->curve = *edit->curveptr;
    struct Curve *c = &edit->curve;
    // Equal sides open as Symmetric; different ones open on the positive side, because -1 would
    // overwrite the negative value at the first edit.
    edit->pointnum = (is_two_sided(c) && c->points[0] == c->points[1]) ? -1 : 0;
    GUI_CreateTextSelect(&objs.name, 8, 8, TEXTSELECT_96, nullptr, name_cb, nullptr);
    GUI_CreateLabelBox(&objs.what, 136, 8, 176, 16, &Display.font[DEFAULT_FONT], what_cb, nullptr, nullptr);
    PAGE_CreateCancelButton(320, 4, okcancel_cb);
    PAGE_CreateOkButton(424, 4, okcancel_cb);
    u16 y = 40;
    if (is_point_curve(c)) {
        label(&objs.smoothlbl, 40, _tr_noop("Smooth"));
        GUI_CreateTextSelect(&objs.smooth, 8, 56, TEXTSELECT_96, nullptr, smooth_cb, nullptr);
        label(&objs.pointlbl, 80, _tr_noop("Point"));
        GUI_CreateTextSelect(&objs.point, 8, 96, TEXTSELECT_96, nullptr, point_cb, nullptr);
        y = 120;
    } else if (is_two_sided(c)) {
        label(&objs.pointlbl, 40, _tr_noop("Pos/Neg"));
        GUI_CreateTextSelect(&objs.point, 8, 56, TEXTSELECT_128, nullptr, side_cb, nullptr);
        y = 80;
    }
    label(&objs.valuelbl, y, _tr_noop("Value"));
    GUI_CreateTextSelect(&objs.value, 8, (u16)(y + 16), TEXTSELECT_96, nullptr, value_cb, nullptr);
    GUI_CreateXYGraph(&objs.graph, 240, 36, 232, 232, CHAN_MIN_VALUE, CHAN_MIN_VALUE, CHAN_MAX_VALUE,
                      CHAN_MAX_VALUE, 2500, 2500, graph_cb, graph_point_cb, graph_touch_cb, nullptr);
    if (is_point_curve(c)) GUI_XYGraphMarkPoint(&objs.graph, edited_point());
}
