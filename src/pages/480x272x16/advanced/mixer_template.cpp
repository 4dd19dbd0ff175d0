// The template editor of one channel: its mixers in the Simple, Expo&DR or
// Complex form (or none, or a swash output). Edits go to a working copy of
// the mixers; Ok stores the template and the mixers the form uses.
#include <cstring>

#include "config/language.h"
#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
// Everything from lbl on belongs to the form area, which rebuild_form zeroes by offset. A widget
// that has to outlive a rebuild must stand before lbl, as chan and tmpl do.
struct template_objs {
    guiLabel_t chan;
    guiTextSelect_t tmpl;
    // The form area; rebuilt when the template or the edited mixer changes.
    guiLabel_t lbl[8];
    // In Expo&DR the arrays are indexed by mixer, with sw[0] unused; the other forms use element
    // 0.
    guiTextSelect_t src, sw[3], curve[3], scale[3], offset, count, page, mux;
    // link and linked are shifted by one: element 0 belongs to mixer 1 and element 1 to mixer 2.
    guiButton_t link[2], trim;
    guiLabel_t linked[2];
    guiXYGraph_t graph[3];
    guiBarGraph_t bar;
} objs;

struct mixer_page *const mp = &mixer_page;

bool is_cyclic(unsigned t) {
    return t == MIXERTEMPLATE_CYC1 || t == MIXERTEMPLATE_CYC2 || t == MIXERTEMPLATE_CYC3;
}

// Valid only for pointers into mp->mixer, such as cur_mixer and the data of the curve and graph
// widgets.
int mixer_index(const struct Mixer *m) {
    return (int)(m - mp->mixer);
}

// The mixers Ok would store, packed; returns their number.
int form_mixers(struct Mixer *out) {
    // out must hold MIXPAGE_NUM_MIXERS entries. None and the swash templates produce 0 mixers.
    int n = 0;
    switch (mp->cur_template) {
        case MIXERTEMPLATE_SIMPLE:
            out[n++] = mp->mixer[0];
            break;
        case MIXERTEMPLATE_EXPO_DR:
            out[n++] = mp->mixer[0];
            // A rate without a switch is left out: if only mixer 2 has one, the result is mixers 0
            // and 2 in out[0] and out[1].
            for (int i = 1; i < 3; i++)
                if (mp->mixer[i].sw) out[n++] = mp->mixer[i];
            break;
        case MIXERTEMPLATE_COMPLEX:
            for (int i = 0; i < mp->num_complex_mixers; i++) out[n++] = mp->mixer[i];
            break;
        default:
            break;
    }
    return n;
}

// Brings the working mixers into the shape the form stands for.
void shape_mixers() {
    struct Mixer *m = mp->mixer;
    switch (mp->cur_template) {
        case MIXERTEMPLATE_SIMPLE:
            // The single mixer has to apply at all times, so a switch or mux left over from
            // another form is removed.
            m[0].sw = 0;
            MIXER_SET_MUX(&m[0], MUX_REPLACE);
            mp->num_mixers = 1;
            break;
        case MIXERTEMPLATE_EXPO_DR:
            // The high rate is the base that applies without a switch; the rates below replace it
            // while their switches are on.
            m[0].sw = 0;
            MIXER_SET_MUX(&m[0], MUX_REPLACE);
            m[0].offset = 0;
            mp->num_mixers = 1;
            for (int i = 1; i < 3; i++) {
                // A rate without a switch keeps its values untouched and is not counted. Choosing
                // a switch later runs this function again through changed().
                if (!m[i].sw) continue;
                // An active rate takes source, destination and trim from mixer 0, leaving switch,
                // curve and scale as its own settings.
                m[i].src = m[0].src;
                m[i].dest = m[0].dest;
                m[i].offset = 0;
                MIXER_SET_MUX(&m[i], MUX_REPLACE);
                MIXER_SET_APPLY_TRIM(&m[i], MIXER_APPLY_TRIM(&m[0]));
                // Bit 0 links mixer 1 and bit 1 links mixer 2. A linked curve is copied afresh on
                // each call, so edits to the high-rate curve carry over and the rate's own curve
                // is lost.
                if (mp->link_curves & (1 << (i - 1))) m[i].curve = m[0].curve;
                mp->num_mixers++;
            }
            break;
        case MIXERTEMPLATE_COMPLEX:
            // The mixers themselves are left as they are; Complex allows any combination.
            mp->num_mixers = mp->num_complex_mixers;
            break;
        default:
            mp->num_mixers = 0;
            break;
    }
}

s32 clamp(s32 v, s32 lo, s32 hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

s32 source_value(const struct Mixer *m) {
    const unsigned src = MIXER_SRC(m->src);
    // Sources past the raw array have no value here and count as 0.
    return clamp(src < MIXER_NUM_RAW ? mp->raw[src] : 0, CHAN_MIN_VALUE, CHAN_MAX_VALUE);
}

s32 graph_cb(s32 xval, void *data) {
    struct Mixer *m = (struct Mixer *)data;
    // The same 12500 bounds are the vertical range set in graph(), so results beyond 100 percent
    // still show.
    return STDMIX_EvalMixerCb(xval, m, 12500, -12500);
}

u8 graph_point_cb(s16 *x, s16 *y, u8 pos, void *data) {
    // There is a single marker, at the present input value; other positions end the list.
    if (pos != 0) return 0;
    struct Mixer *m = (struct Mixer *)data;
    const s32 v = source_value(m);
    *x = (s16)v;
    *y = (s16)STDMIX_EvalMixerCb(v, m, 12500, -12500);
    return 1;
}

// Shows what the output would be if the working mixers were stored: the model's other mixers run
// first, then the form's own, then the limits.
s32 bar_cb(void *data) {
    (void)data;
    s32 raw[MIXER_NUM_RAW];
    // Mixing works on a copy, because the graphs read mp->raw and need the untouched inputs.
    memcpy(raw, mp->raw, sizeof(raw));
    for (const auto &m : Model.mixers) {
        if (!MIXER_SRC(m.src)) break;
        // The channel's stored mixers are skipped, since the working ones take their place below.
        if (m.dest != mp->channel) MIXER_ApplyMixer(&m, raw, nullptr);
    }
    struct Mixer mixers[MIXPAGE_NUM_MIXERS];
    const int n = form_mixers(mixers);
    // Uses the same list Ok stores, so inactive rates do not count in the bar either.
    for (int i = 0; i < n; i++) MIXER_ApplyMixer(&mixers[i], raw, nullptr);
    const s32 v = MIXER_ApplyLimits(mp->channel, mp->limit, raw, nullptr, APPLY_ALL);
    return clamp(v, CHAN_MIN_VALUE, CHAN_MAX_VALUE);
}

bool curve_is_linked(const struct Mixer *m) {
    const int i = mixer_index(m);
    // Mixer 2 tests bit value 2 and mixer 1 bit value 1. Mixer 0 is the one the others copy, so it
    // never counts as linked.
    return mp->cur_template == MIXERTEMPLATE_EXPO_DR && (i == 1 || i == 2) &&
           (mp->link_curves & (1 << (i - 1)));
}

void open_curve_editor(struct Mixer *m) {
    // The types before CURVE_MIN_MAX have no points to edit, and a linked curve would be
    // overwritten by the next shape_mixers().
    if (CURVE_TYPE(&m->curve) < CURVE_MIN_MAX || curve_is_linked(m)) return;
    // Points into the working mixers, so these must survive the visit to the curve editor;
    // return_to_editor below keeps PAGE_MixTemplateInit from reloading them.
    mp->edit.curveptr = &m->curve;
    mp->edit.reverse = MIXER_SRC_IS_INV(m->src) ? 1 : 0;
    mp->return_to_editor = 1;
    PAGE_PushByID(PAGEID_EDITCURVE, 0);
}

u8 graph_touch_cb(s16 x, s16 y, void *data) {
    (void)x;
    (void)y;
    open_curve_editor((struct Mixer *)data);
    return 1;
}

// The source selector is idle while no active mixer's curve reads its input.
bool source_is_used() {
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR) {
        for (int i = 0; i < 3; i++) {
            // A rate without a switch is inactive, and its curve has no say.
            if (i > 0 && !mp->mixer[i].sw) continue;
            if (CURVE_TYPE(&mp->mixer[i].curve) != CURVE_FIXED) return true;
        }
        return false;
    }
    return CURVE_TYPE(&mp->cur_mixer->curve) != CURVE_FIXED;
}

// Enable and hide what depends on the values, and redraw the graphs.
void update_form() {
    if (mp->cur_template == MIXERTEMPLATE_SIMPLE || mp->cur_template == MIXERTEMPLATE_EXPO_DR ||
        mp->cur_template == MIXERTEMPLATE_COMPLEX) {
        // The source selector exists in these three forms only; in the others its storage is
        // zeroed.
        GUI_TextSelectEnable(&objs.src, source_is_used() ? 1 : 0);
        OBJ_SET_DIRTY(&objs.src.header, 1);
    }
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR) {
        for (int i = 1; i < 3; i++) {
            const u8 off = mp->mixer[i].sw ? 0 : 1;
            const u8 linked = (mp->link_curves & (1 << (i - 1))) ? 1 : 0;
            GUI_SetHidden(&objs.link[i - 1].header, off);
            // The curve selector and the "Linked" label share one place on the screen: for an
            // active rate exactly one of them shows, and for an inactive rate neither.
            GUI_SetHidden(&objs.curve[i].header, off || linked);
            GUI_SetHidden(&objs.linked[i - 1].header, off || !linked);
            GUI_SetHidden(&objs.scale[i].header, off);
            GUI_SetHidden(&objs.graph[i].header, off);
            OBJ_SET_DIRTY(&objs.link[i - 1].header, 1);
        }
    }
    if (mp->cur_template == MIXERTEMPLATE_COMPLEX) {
        // The trim button makes sense only for a source that has a trim, so it comes and goes with
        // the source.
        GUI_SetHidden(&objs.trim.header, MIXER_SourceHasTrim(MIXER_SRC(mp->cur_mixer->src)) ? 0 : 1);
        OBJ_SET_DIRTY(&objs.trim.header, 1);
    }
    MIXPAGE_RedrawGraphs();
}

void changed() {
    // Shaping comes first, because update_form and the graphs read the mixers it may alter.
    shape_mixers();
    update_form();
}

const char *number(int v) {
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", v);
    return tempstring;
}

const char *sbyte_cb(guiObject_t *obj, int dir, void *data) {
    s8 *value = (s8 *)data;
    // A dir of 0 only asks for the text, and a disabled selector keeps its value.
    if (dir && GUI_IsTextSelectEnabled(obj)) {
        u8 ch = 0;
        *value = (s8)GUI_TextSelectHelper(*value, -125, 125, (s8)dir, 1, 5, &ch);
        if (ch) changed();
    }
    return number(*value);
}

// Source and switch selectors edit a source byte of a working mixer.
const char *source_cb(guiObject_t *obj, int dir, void *data) {
    u8 *src = (u8 *)data;
    // The switch selectors share this callback, so the widget is compared: an idle source shows
    // None while its byte is kept for when a curve reads it again.
    if (obj == &objs.src.header && !GUI_IsTextSelectEnabled(obj)) return _tr("None");
    if (dir) {
        u8 ch = 0;
        *src = (u8)INPUT_SelectSource(*src, dir, &ch);
        // Besides that, a lone 0x80 in a switch byte would be nonzero and make the rate count as
        // active.
        if (!MIXER_SRC(*src)) *src = 0;  // no source cannot be inverted
        if (ch) changed();
    }
    return INPUT_SourceName(tempstring, *src);
}

void source_press_cb(guiObject_t *obj, void *data) {
    u8 *src = (u8 *)data;
    // Toggling the bit without a source would create exactly that value.
    if (!MIXER_SRC(*src) || !GUI_IsTextSelectEnabled(obj)) return;
    *src ^= 0x80;
    changed();
    OBJ_SET_DIRTY(obj, 1);
}

const char *source_input_cb(guiObject_t *obj, int src, int value, void *data) {
    (void)value;
    u8 *s = (u8 *)data;
    if (obj == &objs.src.header && !GUI_IsTextSelectEnabled(obj)) return _tr("None");
    u8 ch = 0;
    *s = (u8)INPUT_SelectInput(*s, (unsigned)src, &ch);
    if (ch) changed();
    return INPUT_SourceName(tempstring, *s);
}

const char *curve_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    struct Mixer *m = (struct Mixer *)data;
    if (dir) {
        u8 ch = 0;
        // Runs through all curve types, unlike the name selector of the curve editor, which stays
        // among the point curves.
        const s32 t = GUI_TextSelectHelper(CURVE_TYPE(&m->curve), 0, CURVE_13POINT, (s8)dir, 1, 1, &ch);
        if (ch) {
            CURVE_ChangeType(&m->curve, (unsigned)t);
            changed();
        }
    }
    return CURVE_GetName(tempstring, &m->curve);
}

void curve_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    open_curve_editor((struct Mixer *)data);
}

const char *mux_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // Indexed by the mux value: the names must follow the order of the mux types and number
    // MUX_LAST.
    static const char *const names[] = {_tr_noop("replace"), _tr_noop("mult"), _tr_noop("add"),
                                        _tr_noop("max"),     _tr_noop("min"),  _tr_noop("delay")};
    struct Mixer *m = mp->cur_mixer;
    u8 ch = 0;
    const s32 v =
        GUI_TextSelectHelper(MIXER_MUX(m) < MUX_LAST ? MIXER_MUX(m) : 0, 0, MUX_LAST - 1, (s8)dir, 1, 1, &ch);
    if (ch) {
        MIXER_SET_MUX(m, v);
        changed();
    }
    return _tr(names[v]);
}

// Declared ahead because page_cb calls it, while it reaches page_cb itself through show_complex.
void rebuild_form();

const char *count_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    const int cur = mixer_index(mp->cur_mixer) + 1;
    u8 ch = 0;
    // The mixer being edited is the lower bound: on page 2 the count cannot go below 2, which
    // keeps cur_mixer among the used ones.
    const s32 v = GUI_TextSelectHelper(mp->num_complex_mixers, cur, MIXPAGE_NUM_MIXERS, (s8)dir, 1, 1, &ch);
    if (ch) {
        // A zero source marks an unused entry, so mixers coming into use get source 1. Those
        // dropped by a lower count keep their settings and return with them when it rises.
        for (int i = mp->num_complex_mixers; i < v; i++)
            if (!MIXER_SRC(mp->mixer[i].src)) mp->mixer[i].src = 1;
        mp->num_complex_mixers = (u8)v;
        changed();
        OBJ_SET_DIRTY(&objs.page.header, 1);
    }
    return number(mp->num_complex_mixers);
}

const char *page_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    const int cur = mixer_index(mp->cur_mixer);
    u8 ch = 0;
    const s32 v = GUI_TextSelectHelper(cur + 1, 1, mp->num_complex_mixers, (s8)dir, 1, 1, &ch);
    if (ch) {
        mp->cur_mixer = &mp->mixer[v - 1];
        // The form's widgets hold pointers to the fields of one mixer, so another mixer needs new
        // widgets and not just a redraw.
        rebuild_form();
    }
    return number((int)v);
}

const char *reorder_text_cb(u8 entry) {
    if (entry == 255) return _tr("New");
    tfp_snprintf(tempstring, sizeof(tempstring), "%s %d", _tr("Mixer"), entry);
    return tempstring;
}

}  // namespace

// Entry j holds the 1-based number of the mixer now at j, 255 for a new one.
void MIXPAGE_ReorderMixers(u8 *list) {
    if (!list) return;
    struct Mixer old[MIXPAGE_NUM_MIXERS];
    // Reading from a copy is needed because a slot may be overwritten before its mixer is moved:
    // the list 2, 1, 0 swaps the first two.
    memcpy(old, mp->mixer, sizeof(old));
    const int cur = mixer_index(mp->cur_mixer) + 1;
    int n = 0, new_cur = -1;
    // The first 0 ends the list, and n becomes the number of mixers kept or added.
    for (int j = 0; j < MIXPAGE_NUM_MIXERS && list[j]; j++, n++) {
        if (list[j] == 255 || list[j] > MIXPAGE_NUM_MIXERS) {
            MIXER_InitMixer(&mp->mixer[j], mp->channel);
            mp->mixer[j].src = 1;
            mp->mixer[j].flags = 0;
        } else {
            mp->mixer[j] = old[list[j] - 1];
        }
        // Follows the edited mixer to its new place, so the form stays on it.
        if (list[j] == cur) new_cur = j;
    }
    // The places after the list are reset and marked unused, so removed mixers do not come back
    // when the count is raised.
    for (int j = n; j < MIXPAGE_NUM_MIXERS; j++) {
        MIXER_InitMixer(&mp->mixer[j], mp->channel);
        mp->mixer[j].src = 0;
    }
    // The count never falls below 1, since the page selector and cur_mixer need a mixer to stand
    // on.
    mp->num_complex_mixers = (u8)(n ? n : 1);
    // If the edited mixer was removed, the last one in use is taken.
    mp->cur_mixer = &mp->mixer[new_cur >= 0 ? new_cur : mp->num_complex_mixers - 1];
}

namespace {

void page_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    // Coming back from the reorder list must keep the working mixers rather than load the channel
    // again.
    mp->return_to_editor = 1;
    PAGE_ShowReorderList(mp->list, mp->num_complex_mixers, (u8)mixer_index(mp->cur_mixer), MIXPAGE_NUM_MIXERS,
                         reorder_text_cb, MIXPAGE_ReorderMixers);
}

const char *link_str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return _tr(data ? "Low-Rate" : "Mid-Rate");
}

void link_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    // Null data is the mid rate, bit 0, and the other button the low rate, bit 1. Linking again
    // makes changed() replace the rate's own curve with the high-rate one.
    mp->link_curves ^= data ? 2 : 1;
    changed();
}

const char *trim_str_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return _tr(MIXER_APPLY_TRIM(mp->cur_mixer) ? "Trim" : "No Trim");
}

void trim_press_cb(guiObject_t *obj, const void *data) {
    (void)data;
    MIXER_SET_APPLY_TRIM(mp->cur_mixer, !MIXER_APPLY_TRIM(mp->cur_mixer));
    OBJ_SET_DIRTY(obj, 1);
    changed();
}

void label(int i, u16 x, u16 y, const char *text) {
    GUI_CreateLabelBox(&objs.lbl[i], x, y, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr, _tr(text));
}

void source_select(guiTextSelect_t *ts, u16 x, u16 y, enum TextSelectType type, u8 *src) {
    GUI_CreateTextSource(ts, x, y, type, source_press_cb, source_cb, source_input_cb, src);
}

// m is handed to all three callbacks and has to point into mp->mixer, as the touch callback works
// out the mixer's index from it.
void graph(int i, u16 x, u16 y, u16 w, u16 h, struct Mixer *m) {
    GUI_CreateXYGraph(&objs.graph[i], x, y, w, h, CHAN_MIN_VALUE, -12500, CHAN_MAX_VALUE, 12500, 0, 2500,
                      graph_cb, graph_point_cb, graph_touch_cb, m);
}

void show_simple() {
    struct Mixer *m = &mp->mixer[0];
    label(0, 84, 60, _tr_noop("Src"));
    source_select(&objs.src, 136, 60, TEXTSELECT_96, &m->src);
    label(1, 84, 100, _tr_noop("Curve"));
    GUI_CreateTextSelect(&objs.curve[0], 136, 100, TEXTSELECT_96, curve_press_cb, curve_cb, m);
    graph(0, 296, 55, 120, 150, m);
    label(2, 84, 140, _tr_noop("Scale"));
    GUI_CreateTextSelect(&objs.scale[0], 136, 140, TEXTSELECT_96, nullptr, sbyte_cb, &m->scalar);
    label(3, 84, 180, _tr_noop("Offset"));
    GUI_CreateTextSelect(&objs.offset, 136, 180, TEXTSELECT_96, nullptr, sbyte_cb, &m->offset);
}

void show_expo_dr() {
    struct Mixer *m = mp->mixer;
    label(0, 84, 32, _tr_noop("Src"));
    label(1, 192, 32, _tr_noop("Switch1"));
    label(2, 296, 32, _tr_noop("Switch2"));
    // Edits mixer 0 alone; shape_mixers passes the source on to the active rates.
    source_select(&objs.src, 84, 48, TEXTSELECT_96, &m[0].src);
    source_select(&objs.sw[1], 192, 48, TEXTSELECT_96, &m[1].sw);
    source_select(&objs.sw[2], 296, 48, TEXTSELECT_96, &m[2].sw);
    label(3, 84, 72, _tr_noop("High-Rate"));
    GUI_CreateButton(&objs.link[0], 192, 72, BUTTON_96x16, link_str_cb, 0, link_press_cb, nullptr);
    GUI_CreateButton(&objs.link[1], 296, 72, BUTTON_96x16, link_str_cb, 0, link_press_cb, (const void *)1);
    static const u16 xs[3] = {84, 192, 296};
    // The widgets of all three rates are created even when a rate is off; update_form hides those
    // not needed, so choosing a switch requires no rebuild.
    for (int i = 0; i < 3; i++) {
        GUI_CreateTextSelect(&objs.curve[i], xs[i], 96, TEXTSELECT_96, curve_press_cb, curve_cb, &m[i]);
        if (i > 0)
            GUI_CreateLabelBox(&objs.linked[i - 1], xs[i], 96, 96, 16, &Display.font[NARROW_FONT], nullptr,
                               nullptr, _tr("Linked"));
    }
    // The high-rate scale starts at 116: only a small font fits before it, set a
    // little left of the column so that it does not touch the arrow.
    GUI_CreateLabelBox(&objs.lbl[4], 80, 122, 0, 0, &Display.font[SMALL_FONT], nullptr, nullptr,
                       _tr("Scale"));
    GUI_CreateTextSelect(&objs.scale[0], 116, 120, TEXTSELECT_64, nullptr, sbyte_cb, &m[0].scalar);
    GUI_CreateTextSelect(&objs.scale[1], 192, 120, TEXTSELECT_96, nullptr, sbyte_cb, &m[1].scalar);
    GUI_CreateTextSelect(&objs.scale[2], 296, 120, TEXTSELECT_96, nullptr, sbyte_cb, &m[2].scalar);
    for (int i = 0; i < 3; i++) graph(i, xs[i], 140, 96, 120, &m[i]);
}

void show_complex() {
    // Taken once: the widgets below keep pointers into this mixer until the next rebuild.
    struct Mixer *m = mp->cur_mixer;
    label(0, 84, 40, _tr_noop("Mixers"));
    GUI_CreateTextSelect(&objs.count, 136, 40, TEXTSELECT_96, nullptr, count_cb, nullptr);
    label(1, 244, 40, _tr_noop("Page"));
    GUI_CreateTextSelect(&objs.page, 296, 40, TEXTSELECT_96, page_press_cb, page_cb, nullptr);
    label(2, 84, 64, _tr_noop("Switch"));
    source_select(&objs.sw[0], 136, 64, TEXTSELECT_96, &m->sw);
    label(3, 244, 64, _tr_noop("Mux"));
    GUI_CreateTextSelect(&objs.mux, 296, 64, TEXTSELECT_96, nullptr, mux_cb, nullptr);
    label(4, 84, 98, _tr_noop("Src"));
    source_select(&objs.src, 136, 98, TEXTSELECT_96, &m->src);
    label(5, 84, 122, _tr_noop("Curve"));
    GUI_CreateTextSelect(&objs.curve[0], 136, 122, TEXTSELECT_96, curve_press_cb, curve_cb, m);
    label(6, 84, 156, _tr_noop("Scale"));
    GUI_CreateTextSelect(&objs.scale[0], 136, 156, TEXTSELECT_96, nullptr, sbyte_cb, &m->scalar);
    label(7, 84, 180, _tr_noop("Offset"));
    GUI_CreateTextSelect(&objs.offset, 136, 180, TEXTSELECT_96, nullptr, sbyte_cb, &m->offset);
    GUI_CreateBarGraph(&objs.bar, 244, 86, 10, 150, CHAN_MIN_VALUE, CHAN_MAX_VALUE, BAR_VERTICAL, bar_cb,
                       nullptr);
    graph(0, 272, 86, 120, 150, m);
    GUI_CreateButton(&objs.trim, 136, 214, BUTTON_96x16, trim_str_cb, 0, trim_press_cb, nullptr);
}

// Removes the form area and builds it again for the current template.
void rebuild_form() {
    // Noted before the removal, to be selected again at the end if the new form has the same
    // widget.
    guiObject_t *selected = GUI_GetSelected();
    // Has to happen before the memset, because the GUI list still runs through these objects.
    if (mp->firstObj) GUI_RemoveHierObjects(mp->firstObj);
    mp->firstObj = nullptr;
    // Starts at lbl, so the channel label and the template selector above it are kept.
    memset(&objs.lbl, 0, sizeof(objs) - offsetof(template_objs, lbl));
    // Finds the tail of the list now; the first object added after it is the start of the new form
    // and is stored in firstObj below.
    guiObject_t *last = GUI_ListHead();
    while (last && last->next) last = last->next;
    switch (mp->cur_template) {
        case MIXERTEMPLATE_SIMPLE:
            show_simple();
            break;
        case MIXERTEMPLATE_EXPO_DR:
            show_expo_dr();
            break;
        case MIXERTEMPLATE_COMPLEX:
            show_complex();
            break;
        case MIXERTEMPLATE_NONE:
            // An empty form looks broken: say what None means and what to do.
            GUI_CreateLabelBox(&objs.lbl[0], 40, 80, 400, 80, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                               _tr("No mixer drives this channel.\nChoose a template with the arrows above,\n"
                                   "then Ok to keep it."));
            break;
        default:
            break;
    }
    // A form without widgets, as for the swash templates, leaves firstObj null, and the next
    // rebuild then removes nothing.
    if (last && last->next) mp->firstObj = last->next;
    update_form();
    // The widgets are static, so the old address may now be a recreated widget, an unused one or a
    // hidden one; only a visible one in the list is selected again.
    if (selected && OBJ_IS_USED(selected) && GUI_IsInList(selected) && !OBJ_IS_HIDDEN(selected))
        GUI_SetSelected(selected);
}

const char *template_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // The swash templates are offered to helicopters only, which relies on them following Complex
    // in the enum.
    const s32 max = Model.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC3 : MIXERTEMPLATE_COMPLEX;
    u8 ch = 0;
    const s32 v = GUI_TextSelectHelper(mp->cur_template, 0, max, (s8)dir, 1, 1, &ch);
    if (ch) {
        mp->cur_template = (enum TemplateType)v;
        // The 0 keeps the header widgets, among them the selector whose callback is running.
        MIXPAGE_ChangeTemplate(0);
    }
    return MIXER_TemplateName(mp->cur_template);
}

void okcancel_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    if (data) {
        shape_mixers();
        // Null data skips this block, and the working copy is simply abandoned.
        struct Mixer mixers[MIXPAGE_NUM_MIXERS];
        const int n = form_mixers(mixers);
        MIXER_SetTemplate(mp->channel, mp->cur_template);
        MIXER_SetMixers(mixers, n);
    }
    // The next channel opened must be loaded from the model.
    mp->return_to_editor = 0;
    PAGE_Pop();
}

void load_channel(unsigned ch) {
    mp->channel = (u8)ch;
    mp->cur_template = MIXER_GetTemplate((int)ch);
    mp->limit = ch < NUM_OUT_CHANNELS ? &Model.limits[ch] : nullptr;
    for (auto &m : mp->mixer) {
        memset(&m, 0, sizeof(m));
        MIXER_InitMixer(&m, ch);
        // Marks the slot unused until MIXER_GetMixers fills it or the count is raised.
        m.src = 0;
    }
    mp->num_complex_mixers = 1;
    if (mp->cur_template != MIXERTEMPLATE_NONE) {
        const int n = MIXER_GetMixers((int)ch, mp->mixer, MIXPAGE_NUM_MIXERS);
        // A channel without stored mixers keeps the count of 1 set above.
        if (n) mp->num_complex_mixers = (u8)n;
    }
    mp->link_curves = 3;
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR) {
        // The links are not read from the model but worked out: a rate counts as linked when its
        // curve matches the high-rate one byte for byte. A rate unlinked by hand with an identical
        // curve therefore reopens as linked.
        if (memcmp(&mp->mixer[1].curve, &mp->mixer[0].curve, sizeof(struct Curve))) mp->link_curves &= (u8)~1;
        if (memcmp(&mp->mixer[2].curve, &mp->mixer[0].curve, sizeof(struct Curve))) mp->link_curves &= (u8)~2;
    }
    mp->cur_mixer = &mp->mixer[0];
}
}  // namespace

void MIXPAGE_ChangeTemplate(int show_header) {
    // Simple and Expo&DR edit from mixer 0, and in Complex the edited mixer must be among those in
    // use; anything else goes back to the first.
    if (mp->cur_template != MIXERTEMPLATE_COMPLEX || mixer_index(mp->cur_mixer) >= mp->num_complex_mixers)
        mp->cur_mixer = &mp->mixer[0];
    // Done before shaping and building, so on a plane a swash template appears as None and Ok
    // stores None.
    if (Model.type == MODELTYPE_PLANE && is_cyclic(mp->cur_template)) mp->cur_template = MIXERTEMPLATE_NONE;
    shape_mixers();
    // Set only when the page is opened; a change of template leaves these widgets standing.
    if (show_header) {
        // The title font would run into the template selector.
        GUI_CreateLabelBox(&objs.chan, 4, 10, 0, 0, &Display.font[DEFAULT_FONT], MIXPAGE_ChanNameProtoCB,
                           nullptr, (const void *)(intptr_t)mp->channel);
        GUI_CreateTextSelect(&objs.tmpl, 56, 8, TEXTSELECT_96, nullptr, template_cb, nullptr);
        PAGE_CreateCancelButton(320, 4, okcancel_cb);
        PAGE_CreateOkButton(424, 4, okcancel_cb);
    }
    rebuild_form();
}

void MIXPAGE_RedrawGraphs() {
    // Widgets the current form did not create are zeroed, so the test skips them.
    for (auto &g : objs.graph)
        if (OBJ_IS_USED(&g.header)) OBJ_SET_DIRTY(&g.header, 1);
    if (OBJ_IS_USED(&objs.bar.header)) OBJ_SET_DIRTY(&objs.bar.header, 1);
}

void PAGE_MixTemplateInit(int page) {
    // Coming back from the curve editor or the reorder list keeps the working copy and ignores
    // page; otherwise the channel is loaded, with a number out of range falling back to 0.
    if (!mp->return_to_editor) {
        memset(mp, 0, sizeof(*mp));
        load_channel(page >= 0 && page < NUM_CHANNELS ? (unsigned)page : 0);
    }
    mp->return_to_editor = 0;
    // The former form's objects are gone with the old page, so rebuild_form must not try to remove
    // them through this pointer.
    mp->firstObj = nullptr;
    memset(&objs, 0, sizeof(objs));
    // Gives the graphs and the bar real inputs from the first drawing on.
    memcpy(mp->raw, MIXER_GetInputs(), sizeof(mp->raw));
    PAGE_SetModal(0);
    PAGE_RemoveHeader();
    MIXPAGE_ChangeTemplate(1);
}

void PAGE_MixTemplateEvent() {
    // Only the graphs and the bar depend on the inputs, so the selectors are not redrawn.
    if (MIXER_GetCachedInputs(mp->raw, 100)) MIXPAGE_RedrawGraphs();
}
