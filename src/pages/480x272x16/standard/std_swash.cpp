// The swash plate: its type and the elevator, aileron and pitch mix amounts,
// a negative amount standing for an inverted input.
#include <cstring>

#include "config/language.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
struct swash_objs {
    guiLabel_t typelbl, lbl[3];
    guiTextSelect_t type, mix[3];
} objs;

// Per row: the swashmix entry and its bit in swash_invert.
struct MixRow {
    const char *label;
    // Differs from the row number, since the rows list elevator first while swashmix starts with
    // aileron.
    u8 index;
    // A mask, not a bit number: 1, 2 and 4 for elevator, aileron and pitch.
    u8 invert_bit;
};
constexpr MixRow rows[3] = {
    {_tr_noop("ELE Mix"), 1, 1}, {_tr_noop("AIL Mix"), 0, 2}, {_tr_noop("PIT Mix"), 2, 4}};

// Type 0 uses no mix amounts, so the selectors are disabled. They are also marked dirty because
// mix_cb() switches between "None" and a number.
void enable_mix() {
    for (auto &m : objs.mix) {
        GUI_TextSelectEnable(&m, Model.swash_type ? 1 : 0);
        OBJ_SET_DIRTY(&m.header, 1);
    }
}

const char *type_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    Model.swash_type = (u8)GUI_TextSelectHelper(Model.swash_type, 0, SWASH_TYPE_90, (s8)dir, 1, 1, &changed);
    if (changed) enable_mix();
    static const char *const fmt[] = {"1%s", "3%s 120", "3%s 120x", "3%s 140", "3%s 90"};
    // A stored type beyond the table falls back to entry 0, so the format is never read past the
    // end of the array.
    tfp_snprintf(tempstring, sizeof(tempstring), fmt[Model.swash_type < 5 ? Model.swash_type : 0],
                 _tr("Servo"));
    return tempstring;
}

const char *mix_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    const MixRow &r = rows[(int)(intptr_t)data];
    // Returning before the helper also keeps the amount from being changed while no swash type is
    // set.
    if (!Model.swash_type) return _tr("None");
    s32 v = Model.swashmix[r.index];
    // Magnitude and sign are stored apart: an amount of 60 with its invert bit set is shown and
    // edited as -60.
    if (Model.swash_invert & r.invert_bit) v = -v;
    u8 changed = 0;
    v = GUI_TextSelectHelper(v, -100, 100, (s8)dir, 1, 5, &changed);
    if (changed) {
        // The reverse split, done only on a change: -60 stores 60 and sets the bit, while 0 or a
        // positive amount clears it. The bits of the other two rows are kept.
        Model.swashmix[r.index] = (u8)(v < 0 ? -v : v);
        Model.swash_invert =
            (u8)(v < 0 ? Model.swash_invert | r.invert_bit : Model.swash_invert & ~r.invert_bit);
    }
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", (int)v);
    return tempstring;
}
}  // namespace

void PAGE_SwashInit(int page) {
    (void)page;
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(PAGE_GetName(PAGEID_SWASH));
    GUI_CreateLabelBox(&objs.typelbl, 110, 56, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                       _tr("Swash type"));
    // Wide enough for "3Servo 120x".
    GUI_CreateTextSelect(&objs.type, 230, 56, TEXTSELECT_128, nullptr, type_cb, nullptr);
    for (int i = 0; i < 3; i++) {
        const u16 y = (u16)(86 + 30 * i);
        GUI_CreateLabelBox(&objs.lbl[i], 110, y, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                           _tr(rows[i].label));
        GUI_CreateTextSelect(&objs.mix[i], 230, y, TEXTSELECT_96, nullptr, mix_cb, (void *)(intptr_t)i);
    }
    // Comes last because it works on the selectors created in the loop.
    enable_mix();
}
