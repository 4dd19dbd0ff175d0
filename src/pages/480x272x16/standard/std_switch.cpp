// Switch assignment: which switch selects flight modes, throttle hold, gyro
// gain and the three dual rates. A change rewrites the switched mixers.
#include <cstring>

#include "config/language.h"
#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
// The lowest source number switch_cb() accepts as a switch.
constexpr unsigned FIRST_SWITCH_SOURCE = 11;

struct switch_objs {
    guiLabel_t lbl[SWITCHFUNC_LAST];
    guiTextSelect_t sw[SWITCHFUNC_LAST];
} objs;

void apply() {
    struct Limit *thr = &Model.limits[mapped_std_channels.throttle];
    // The safety switch follows the hold switch only while hold is in use; a zero stays zero, so
    // assigning a switch does not turn throttle hold on. The 0x80 bit matches what set_hold() on
    // the throttle hold page stores.
    if (thr->safetysw) thr->safetysw = (u8)(mapped_std_channels.switches[SWITCHFUNC_HOLD] | 0x80);
    STDMIXER_SaveSwitches();
}

const char *switch_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    u8 *sw = &mapped_std_channels.switches[(int)(intptr_t)data];
    if (dir) {
        unsigned v = INPUT_SelectAbbrevSource(*sw, dir);
        // A step that lands on a source below the first switch is undone, so the old switch stays
        // and apply() is not called.
        if (MIXER_SRC(v) < FIRST_SWITCH_SOURCE) v = *sw;
        if (v != *sw) {
            *sw = (u8)v;
            // Runs after the new switch is stored, as it reads mapped_std_channels.switches.
            apply();
        }
    }
    return INPUT_SourceNameAbbrevSwitch(tempstring, *sw);
}
}  // namespace

void PAGE_SwitchAssignInit(int page) {
    (void)page;
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(PAGE_GetName(PAGEID_SWITCHASSIGN));
    STDMIXER_InitSwitches();
    // Written back through the reference, so each function refers to the first position of its
    // switch rather than to the position a mixer happened to use. This has to follow
    // STDMIXER_InitSwitches().
    for (auto &s : mapped_std_channels.switches) s = (u8)INPUT_GetFirstSwitch(MIXER_SRC(s));
    // The order has to match the FunctionSwitch values: the same index picks the label and the
    // entry in mapped_std_channels.switches.
    static const char *const labels[SWITCHFUNC_LAST] = {_tr_noop("Fly mode"),     _tr_noop("Thr hold"),
                                                        _tr_noop("Gyro sense"),   _tr_noop("D/R&Exp -AIL"),
                                                        _tr_noop("D/R&Exp -ELE"), _tr_noop("D/R&Exp -RUD")};
    for (int i = 0; i < SWITCHFUNC_LAST; i++) {
        const u16 y = (u16)(56 + 30 * i);
        GUI_CreateLabelBox(&objs.lbl[i], 90, y, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                           _tr(labels[i]));
        GUI_CreateTextSelect(&objs.sw[i], 230, y, TEXTSELECT_128, nullptr, switch_cb, (void *)(intptr_t)i);
    }
}
