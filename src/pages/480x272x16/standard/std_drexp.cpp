// Dual rate and expo of aileron, elevator or rudder: one column per position
// of the function's D/R switch with its rate, its expo and a graph.
#include <cstring>

#include "config/language.h"
#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
// Also the limit passed to STDMIX_GetMixers(), so mixers[] and the widget arrays have to stay the
// same size.
constexpr int COLS = 3;
constexpr u16 XS[COLS] = {84, 192, 296};

struct drexp_objs {
    guiLabel_t invalid;
    guiLabel_t srclbl;
    guiTextSelect_t type;
    guiLabel_t mode[COLS];
    guiTextSelect_t rate[COLS], expo[COLS];
    guiXYGraph_t graph[COLS];
} objs;

// A reference to std_drexp_type, so the function picked here is kept in that shared variable and
// the page opens on it again.
u8 &drexp_type = std_drexp_type;
// One mixer per switch position, filled by show(); the callbacks get the column index as their
// data and look the mixer up here.
struct Mixer *mixers[COLS];
s32 cache[MIXER_NUM_RAW];

int dest() {
    switch (drexp_type) {
        case DREXP_ELE:
            return mapped_std_channels.elev;
        case DREXP_RUD:
            return mapped_std_channels.rudd;
        default:
            return mapped_std_channels.aile;
    }
}

void show();

// Another function may have another switch and other mixers, so a change rebuilds the whole page
// through show() instead of redrawing single widgets.
const char *type_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    static const char *const names[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("RUD")};
    u8 changed = 0;
    const s32 v = GUI_TextSelectHelper(drexp_type, DREXP_AIL, DREXP_RUD, (s8)dir, 1, 1, &changed);
    if (changed) {
        drexp_type = (u8)v;
        show();
    }
    return _tr(names[drexp_type]);
}

const char *mode_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return STDMIX_ModeName((int)(intptr_t)data);
}

const char *rate_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    const int i = (int)(intptr_t)data;
    struct Mixer *m = mixers[i];
    if (!m) return "";
    u8 changed = 0;
    // The rate goes straight into the column's mixer, in steps of 1 or 5; the graph has to be
    // marked dirty because its curve depends on the scalar.
    m->scalar = (s8)GUI_TextSelectHelper(m->scalar, 0, MAX_SCALAR, (s8)dir, 1, 5, &changed);
    if (changed) OBJ_SET_DIRTY(&objs.graph[i].header, 1);
    tfp_snprintf(tempstring, sizeof(tempstring), "%d%%", m->scalar);
    return tempstring;
}

// Expo is one amount for both sides of the stick.
const char *expo_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    const int i = (int)(intptr_t)data;
    struct Mixer *m = mixers[i];
    if (!m) return "";
    u8 changed = 0;
    const s32 v = GUI_TextSelectHelper(m->curve.points[0], -100, 100, (s8)dir, 1, 5, &changed);
    if (changed) {
        // The type is set along with the points, so that the two values are read as expo amounts
        // whatever curve the mixer had before.
        CURVE_SET_TYPE(&m->curve, CURVE_EXPO);
        m->curve.points[0] = m->curve.points[1] = (s8)v;
        OBJ_SET_DIRTY(&objs.graph[i].header, 1);
    }
    if (m->curve.points[0] == 0) return _tr("LIN");
    tfp_snprintf(tempstring, sizeof(tempstring), "%d%%", m->curve.points[0]);
    return tempstring;
}

// Passes the same ±12500 limits that show() gives the graph as its vertical range; a column
// without a mixer draws a flat line at 0.
s32 graph_cb(s32 xval, void *data) {
    struct Mixer *m = mixers[(int)(intptr_t)data];
    return m ? STDMIX_EvalMixerCb(xval, m, 12500, -12500) : 0;
}

u8 graph_point_cb(s16 *x, s16 *y, u8 pos, void *data) {
    struct Mixer *m = mixers[(int)(intptr_t)data];
    // There is a single point per graph, the present input position, so any pos but 0 ends the
    // list.
    if (pos || !m) return 0;
    const unsigned src = MIXER_SRC(m->src);
    // The cache holds raw inputs only; a mixer fed by any other source gets its point at x = 0.
    s32 v = src < MIXER_NUM_RAW ? cache[src] : 0;
    // Keeps the point inside the graph's horizontal range before it is narrowed to s16.
    v = v > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : v < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : v;
    *x = (s16)v;
    *y = (s16)STDMIX_EvalMixerCb(v, m, 12500, -12500);
    return 1;
}

void show() {
    // The old objects have to leave the page before their storage is zeroed. Afterwards columns
    // that are not created again count as unused, which PAGE_DrExpCurvesEvent() relies on.
    PAGE_RemoveAllObjects();
    memset(&objs, 0, sizeof(objs));
    // Needs the three dual rate functions to follow each other in the same order as the DREXP_
    // types: type 1, elevator, gives SWITCHFUNC_DREXP_AIL + 1.
    const enum FunctionSwitch func = (enum FunctionSwitch)(SWITCHFUNC_DREXP_AIL + drexp_type);
    PAGE_ShowHeader(nullptr);
    // The label data carries two values: the page in the low 16 bits and the switch function above
    // them.
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString, (void *)(uintptr_t)(PAGEID_DREXP | (func << 16)));
    GUI_CreateLabelBox(&objs.srclbl, 192, 52, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                       _tr("Src"));
    GUI_CreateTextSelect(&objs.type, 224, 52, TEXTSELECT_64, nullptr, type_cb, nullptr);
    const int positions = INPUT_NumSwitchPos(MIXER_SRC(mapped_std_channels.switches[func]));
    const int n = STDMIX_GetMixers(mixers, dest(), COLS);
    // Each switch position needs its own mixer, so a 3-position switch with two mixers is refused.
    // The type selector already exists by now, so another function can still be chosen.
    if (positions < 2 || n != positions) {
        GUI_CreateLabelBox(&objs.invalid, 0, 120, 240, 16, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                           _tr("Invalid model ini!"));
        return;
    }
    for (int i = 0; i < positions; i++) {
        void *col = (void *)(intptr_t)i;
        GUI_CreateLabelBox(&objs.mode[i], XS[i], 72, 96, 16, &Display.font[NARROW_FONT], mode_cb, nullptr,
                           col);
        GUI_CreateTextSelect(&objs.rate[i], XS[i], 92, TEXTSELECT_96, nullptr, rate_cb, col);
        GUI_CreateTextSelect(&objs.expo[i], XS[i], 112, TEXTSELECT_96, nullptr, expo_cb, col);
        GUI_CreateXYGraph(&objs.graph[i], XS[i], 132, 96, 120, CHAN_MIN_VALUE, -12500, CHAN_MAX_VALUE, 12500,
                          0, 0, graph_cb, graph_point_cb, nullptr, col);
    }
    GUI_SetSelected(&objs.type.header);
}
}  // namespace

void PAGE_DrExpInit(int page) {
    (void)page;
    // Filled before show(), so the first drawing of the graphs already has input positions for its
    // points.
    memcpy(cache, MIXER_GetInputs(), sizeof(cache));
    PAGE_SetModal(0);
    show();
}

void PAGE_DrExpCurvesEvent() {
    if (!MIXER_GetCachedInputs(cache, 100)) return;
    for (auto &g : objs.graph)
        if (OBJ_IS_USED(&g.header)) OBJ_SET_DIRTY(&g.header, 1);
}
