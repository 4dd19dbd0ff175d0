// Throttle hold: the throttle channel's safety switch, set to the hold
// switch, and the throttle value it holds.
#include <cstring>

#include "config/language.h"
#include "inputs.h"
#include "mixer_standard.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
struct thold_objs {
    guiLabel_t holdlbl, poslbl;
    guiTextSelect_t hold, pos;
} objs;

// Looked up on each call, so the page follows the channel that is mapped as throttle.
struct Limit *throttle() {
    return &Model.limits[mapped_std_channels.throttle];
}

void set_hold(bool on) {
    struct Limit *l = throttle();
    if (on) {
        const unsigned sw = INPUT_GetFirstSwitch(MIXER_SRC(mapped_std_channels.switches[SWITCHFUNC_HOLD]));
        // With no hold switch assigned the source is 0 and hold stays off, even though it was
        // asked for.
        l->safetysw = sw ? (u8)(sw | 0x80) : 0;
        // A hold value of 0 counts as not set and becomes -110; any other value survives turning
        // hold off and on again.
        if (l->safetyval == 0) l->safetyval = -110;
    } else {
        l->safetysw = 0;
    }
    // Both selectors are redrawn, since the position shows "Off" or a number depending on the hold
    // state.
    OBJ_SET_DIRTY(&objs.hold.header, 1);
    OBJ_SET_DIRTY(&objs.pos.header, 1);
}

const char *hold_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // Acts only on a real change of state: turning right while hold is on leaves the switch and
    // the value alone.
    if (dir > 0 && !throttle()->safetysw)
        set_hold(true);
    else if (dir < 0 && throttle()->safetysw)
        set_hold(false);
    // Read again after set_hold(), so the text shows "Off" when no switch could be set.
    return _tr(throttle()->safetysw ? "On" : "Off");
}

void hold_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    set_hold(!throttle()->safetysw);
}

const char *pos_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    struct Limit *l = throttle();
    // The early return also blocks editing of the value while hold is off.
    if (!l->safetysw) return _tr("Off");
    l->safetyval = (s16)GUI_TextSelectHelper(l->safetyval, -200, 200, (s8)dir, 1, 5, nullptr);
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", l->safetyval);
    return tempstring;
}
}  // namespace

void PAGE_ThroHoldInit(int page) {
    (void)page;
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(nullptr);
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString,
                             (void *)(uintptr_t)(PAGEID_THROHOLD | (SWITCHFUNC_HOLD << 16)));
    GUI_CreateLabelBox(&objs.holdlbl, 110, 96, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                       _tr("Thr hold"));
    GUI_CreateTextSelect(&objs.hold, 230, 96, TEXTSELECT_128, hold_press_cb, hold_cb, nullptr);
    GUI_CreateLabelBox(&objs.poslbl, 110, 136, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                       _tr("Hold position"));
    GUI_CreateTextSelect(&objs.pos, 230, 136, TEXTSELECT_128, nullptr, pos_cb, nullptr);
}
