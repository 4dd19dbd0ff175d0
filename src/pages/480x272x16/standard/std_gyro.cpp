// Gyro sensitivity: the gain per position of the gyro switch, sent on the
// gear or the AUX2 output.
#include <cstring>

#include "config/language.h"
#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"

namespace {
// Limits the rows and the mixers fetched; mixers[] and the widget arrays share this size.
constexpr int ROWS = 3;

struct gyro_objs {
    guiLabel_t invalid;
    guiLabel_t chanlbl, range;
    guiTextSelect_t chan;
    guiLabel_t lbl[ROWS];
    guiTextSelect_t value[ROWS];
} objs;

// Holds an output channel index but is compared with the GYROOUTPUT_ constants, so those must
// equal the mapped gear and aux2 channels.
u8 gyro_output = GYROOUTPUT_GEAR;
struct Mixer *mixers[ROWS];

// AUX2 is tried first and gear only when AUX2 has no mixers. Returns -1 unless there is exactly
// one mixer per switch position; gyro_output is set either way.
int load(int positions) {
    int n = STDMIX_GetMixers(mixers, mapped_std_channels.aux2, ROWS);
    gyro_output = (u8)mapped_std_channels.aux2;
    if (n == 0) {
        n = STDMIX_GetMixers(mixers, mapped_std_channels.gear, ROWS);
        gyro_output = (u8)mapped_std_channels.gear;
    }
    return n == positions ? n : -1;
}

// The gain in percent: 0 % sends -100, 100 % sends +100.
const char *gain_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    struct Mixer *m = mixers[(int)(intptr_t)data];
    if (!m) return "";
    // A scalar of 50 gives (50 + 100) / 2 = 75 %, and 75 % gives 2 * 75 - 100 = 50 again. Only
    // even scalars come out of this, so 51 also shows as 75 % and is stored as 50.
    s32 g = (m->scalar + 100) / 2;
    g = GUI_TextSelectHelper(g, 0, 100, (s8)dir, 1, 2, nullptr);
    m->scalar = (s8)(2 * g - 100);
    tfp_snprintf(tempstring, sizeof(tempstring), "%d%%", (int)g);
    return tempstring;
}

const char *channel_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    const u8 other = gyro_output == GYROOUTPUT_GEAR ? GYROOUTPUT_AUX2 : GYROOUTPUT_GEAR;
    // The two outputs do not wrap round: right moves from gear to AUX2, left moves back, and a
    // turn the other way changes nothing.
    if ((dir > 0 && gyro_output == GYROOUTPUT_GEAR) || (dir < 0 && gyro_output == GYROOUTPUT_AUX2)) {
        // The mixers are copied by value first, because the template calls below rework the
        // channels that mixers[] points into.
        struct Mixer list[ROWS];
        int n = 0;
        for (int i = 0; i < ROWS && mixers[i]; i++) {
            list[n] = *mixers[i];
            // Only the destination changes; switch, scalar and curve move along with the copy.
            list[n++].dest = other;
        }
        MIXER_SetTemplate(other, MIXERTEMPLATE_EXPO_DR);
        MIXER_SetTemplate(gyro_output, MIXERTEMPLATE_NONE);
        MIXER_SetMixers(list, n);
        gyro_output = other;
        // The pointers still refer to the mixers of the old output, so they are fetched again
        // before gain_cb() uses them.
        STDMIX_GetMixers(mixers, gyro_output, ROWS);
    }
    // The 5 and 7 are fixed text, giving "GEAR/Ch5" or "AUX2/Ch7" in English.
    tfp_snprintf(tempstring, sizeof(tempstring), gyro_output == GYROOUTPUT_GEAR ? "%s/%s5" : "%s/%s7",
                 gyro_output == GYROOUTPUT_GEAR ? _tr("GEAR") : _tr("AUX2"), _tr("Ch"));
    return tempstring;
}

const char *row_label_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), "%s %d", _tr("Value"), (int)(intptr_t)data + 1);
    return tempstring;
}
}  // namespace

void PAGE_GyroSenseInit(int page) {
    (void)page;
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(nullptr);
    PAGE_ShowHeader_SetLabel(STDMIX_TitleString,
                             (void *)(uintptr_t)(PAGEID_GYROSENSE | (SWITCHFUNC_GYROSENSE << 16)));
    const int positions = INPUT_NumSwitchPos(MIXER_SRC(mapped_std_channels.switches[SWITCHFUNC_GYROSENSE]));
    // load() runs first in the condition, so mixers[] and gyro_output are set before any selector
    // exists. On a mismatch only the message is shown and nothing can be edited.
    if (load(positions) < 0 || positions < 2) {
        GUI_CreateLabelBox(&objs.invalid, 0, 120, 240, 16, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                           _tr("Invalid model ini!"));
        return;
    }
    GUI_CreateLabelBox(&objs.chanlbl, 90, 56, 0, 0, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                       _tr("Channel"));
    GUI_CreateTextSelect(&objs.chan, 200, 56, TEXTSELECT_128, nullptr, channel_cb, nullptr);
    GUI_CreateLabelBox(&objs.range, 200, 86, 128, 16, &Display.font[DEFAULT_FONT], nullptr, nullptr,
                       "0% - 100%");
    for (int i = 0; i < positions && i < ROWS; i++) {
        const u16 y = (u16)(106 + 20 * i);
        GUI_CreateLabelBox(&objs.lbl[i], 90, y, 0, 0, &Display.font[DEFAULT_FONT], row_label_cb, nullptr,
                           (const void *)(intptr_t)i);
        GUI_CreateTextSelect(&objs.value[i], 200, y, TEXTSELECT_128, nullptr, gain_cb, (void *)(intptr_t)i);
    }
}
