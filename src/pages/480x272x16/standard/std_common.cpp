// Pieces the standard (helicopter) pages share: channel names, the mixers of
// one destination, flight mode names, graph values, titles with the switch
// of a function, and the row lists of the per-channel pages.
#include <cstring>

#include "config/language.h"
#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"

// Helpers that the standard pages pass to the GUI as callbacks or call directly. Arguments travel
// packed in the data pointer: a channel index, a page with a switch function, or the function that
// rebuilds a row list. Texts are formatted into the shared tempstring, so each must be used before
// the next one is made.
const char *STDMIX_channelname_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    const int ch = (int)(intptr_t)data;
    char name[SOURCE_NAME_SIZE];
    if (ch < PROTO_MAP_LEN) {
        // Without an order of its own a protocol gets the standard layout's.
        const u8 *order = Model.protocol < PROTOCOL_COUNT ? ProtocolChannelMap[Model.protocol] : nullptr;
        tfp_snprintf(tempstring, sizeof(tempstring), "%d-%s", ch + 1,
                     INPUT_SourceNameAbbrevSwitch(name, (order ? order : EATRG)[ch]));
    } else if (ch == 5) {
        tfp_snprintf(tempstring, sizeof(tempstring), "%d-%s", 6, _tr("PIT"));
    } else {
        // Index 7 reaching this branch gives "8-AUX3".
        tfp_snprintf(tempstring, sizeof(tempstring), "%d-%s%d", ch + 1, _tr("AUX"), ch - 4);
    }
    return tempstring;
}

// Fills the array in model order with pointers into Model.mixers, so edits through them change the
// model. The scan ends at the first mixer without a source; unfilled entries stay null.
int STDMIX_GetMixers(struct Mixer **mixers, int dest_channel, int count) {
    int n = 0;
    for (int i = 0; i < count; i++) mixers[i] = nullptr;
    for (auto &m : Model.mixers) {
        if (!MIXER_SRC(m.src) || n >= count) break;
        if (m.dest == dest_channel) mixers[n++] = &m;
    }
    return n;
}

const char *STDMIX_ModeName(int mode) {
    switch (mode) {
        case PITTHROMODE_NORMAL:
            return _tr("Normal");
        case PITTHROMODE_IDLE1:
            return _tr("Idle Up 1");
        case PITTHROMODE_IDLE2:
            return _tr("Idle Up 2");
        default:
            return _tr("Thr hold");
    }
}

s32 STDMIX_EvalMixerCb(s32 xval, struct Mixer *mix, s32 max_value, s32 min_value) {
    const s32 x = MIXER_SRC_IS_INV(mix->src) ? -xval : xval;
    // The scalar is a percentage and the offset counts whole percents of 10000: a curve value of
    // 5000 with scalar 80 and offset 10 gives 4000 + 1000 = 5000.
    s32 y = CURVE_Evaluate(x, &mix->curve) * mix->scalar / 100 + mix->offset * 100;
    return y > max_value ? max_value : y < min_value ? min_value : y;
}

const char *STDMIX_TitleString(guiObject_t *obj, const void *data) {
    (void)obj;
    const u32 v = (u32)(uintptr_t)data;
    // Page ID in the low 16 bits, switch function above; a function out of range falls back to
    // source 0.
    const unsigned page = v & 0xFFFF, func = v >> 16;
    char name[SOURCE_NAME_SIZE];
    const u8 sw = func < SWITCHFUNC_LAST ? mapped_std_channels.switches[func] : 0;
    tfp_snprintf(tempstring, sizeof(tempstring), "%s - %s", PAGE_GetName((int)page),
                 INPUT_SourceNameAbbrevSwitch(name, sw));
    return tempstring;
}

int STDMIX_ScrollCB(guiObject_t *parent, u8 pos, s8 direction, void *data) {
    (void)parent;
    void (*rebuild)(int) = (void (*)(int))data;
    const int max = MIXPAGE_NumChannels() > 10 ? MIXPAGE_NumChannels() - 10 : 0;
    // Beyond ±1 the step is a full screen of 10 rows, the same count the row list uses. With 14
    // channels, a page down from 0 aims at 10 and is clamped to 4.
    int p = pos + (direction > 1 ? 10 : direction > 0 ? 1 : direction < -1 ? -10 : -1);
    if (p > max) p = max;
    if (p < 0) p = 0;
    // At either end the position does not move, so the rows are not rebuilt for nothing.
    if (p != pos && rebuild) rebuild(p);
    return p;
}

// Bit n - 1 marks inner curve point n as set by hand; the two end points need no bit because they
// always count as manual.
u8 std_selectable_bitmaps[7];
u8 std_drexp_type;
