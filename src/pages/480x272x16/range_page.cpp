// The range test: sends at the lowest power while the pilot walks away from
// the model, and gives the model its power back when the test ends or the
// page is left.
#include "config/language.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "target.h"

namespace {
// Both pointers lead into storage that all pages share, so what they show means something only
// while the range page is the current one.
struct range_page *const rp = &pagemem.u.range_page;
struct range_obj *const objs = &gui_objs.u.range;

// At 100uW there is nothing left to reduce, so the power must be above it. This also makes the
// result false during a running test.
int test_possible() {
    return PROTOCOL_HasPowerAmp(Model.protocol) && Model.tx_power > TXPOWER_100uW;
}

const char *power_name(unsigned power) {
    // A power outside the table gives an empty name instead of a read past its end.
    return power < TXPOWER_LAST ? RADIO_TX_POWER_VAL[power] : "";
}

const char *button_str(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return rp->testing ? _tr("Stop test") : _tr("Start test");
}

const char *info_str(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    if (!rp->testing) return "";
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %s %s %s.", _tr("Power reduced to"),
                 power_name(Model.tx_power), _tr("from"), power_name(rp->old_power));
    return tempstring;
}

void press_button(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // RANGE_test rebuilds the page, so the pressed button is removed and created again during this
    // call. Don't use obj after it.
    RANGE_test(!rp->testing);
}

void draw_page() {
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_RANGE));
    // The running test has itself set the power to 100uW, so test_possible alone would take the
    // Stop button away.
    if (test_possible() || rp->testing) {
        GUI_CreateButton(&objs->button, 114, 40, BUTTON_96, button_str, 0, press_button, nullptr);
        GUI_CreateLabelBox(&objs->info, 114, 70, 0, 0, &Display.font[DEFAULT_FONT], info_str, nullptr,
                           nullptr);
        GUI_CreateLabelBox(
            &objs->help, 40, 110, 400, 80, &Display.font[DEFAULT_FONT], nullptr, nullptr,
            _tr("The test sends at the lowest power.\nWalk away from the model and check that it\n"
                "still follows the sticks; the power comes back\nwhen the test stops."));
    } else {
        GUI_CreateLabelBox(&objs->info, 114, 70, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                           _tr("No range test possible."));
        GUI_CreateLabelBox(
            &objs->help, 40, 110, 400, 60, &Display.font[DEFAULT_FONT], nullptr, nullptr,
            _tr("A range test needs a radio module with a power\namplifier and a power above 100uW."));
    }
}
}  // namespace

void RANGE_test(int start) {
    // Checking testing keeps a second start from saving the reduced 100uW as the power to go back
    // to.
    if (start && !rp->testing) {
        rp->old_power = (enum TxPower)Model.tx_power;
        Model.tx_power = TXPOWER_100uW;
        rp->testing = 1;
    } else if (!start && rp->testing) {
        Model.tx_power = (u8)rp->old_power;
        rp->testing = 0;
    }
    draw_page();
}

void PAGE_RangeInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    // The shared storage may hold another page's bytes; a leftover nonzero value would make the
    // exit function write a meaningless power to the model.
    rp->testing = 0;
    rp->old_power = (enum TxPower)Model.tx_power;
    draw_page();
}

void PAGE_RangeExit() {
    // Only the power goes back; the page's widgets are removed by the change.
    if (rp->testing) {
        Model.tx_power = (u8)rp->old_power;
        rp->testing = 0;
    }
}
