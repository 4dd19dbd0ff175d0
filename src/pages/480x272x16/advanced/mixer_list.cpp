// The advanced mixer list: one row per output and virtual channel with the
// channel's title (opening its limits, or renaming a virtual channel), the
// source of its first mixer, its template (opening the template editor) and,
// for dual-rate channels, the rate switches. Also the channel reorder.
#include <cstring>

#include "config/language.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/480x272x16/mixer_pages.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"

// State shared by the mixer list, the template editor and the curve editor: the working mixers,
// the curve being edited and the reorder list. PAGE_MixerInit clears it, and so does
// PAGE_MixTemplateInit unless return_to_editor is set.
struct mixer_page mixer_page;

namespace {
// The list is 233 pixels high and a row takes 24, so nine rows fit whole and a tenth in part.
constexpr int ROWS = 10;
constexpr u16 ROW_H = 24;

// Row widgets are indexed by the position on screen, not by channel; the channel travels in the
// data of each callback. A row uses either name or namelbl.
struct mixer_list_objs {
    guiButton_t chanmon, reorder;
    guiButton_t name[ROWS];
    guiLabel_t namelbl[ROWS];
    guiLabel_t src[ROWS];
    guiButton_t tmpl[ROWS];
    guiLabel_t sw1[ROWS], sw2[ROWS];
    guiScrollable_t scrollable;
    guiKeyboard_t keyboard;
} objs;

// Row columns, spread over the width left of the scroll bar so that the rate
// switch names get room of their own.
constexpr u16 COL_NAME = 16, NAME_W = 96, COL_SRC = 116, SRC_W = 72, COL_TMPL = 192;
constexpr u16 COL_SW1 = 296, COL_SW2 = 376, SW_W = 80;

// Kept outside mixer_page and objs, which PAGE_MixerInit clears, so the list can reopen at the
// same row.
u16 current_selected;
// The keyboard edits this copy, and the model's name changes only if kb_result is nonzero at the
// end.
char virt_text[sizeof(Model.virtname[0])];
s32 kb_result;
u8 kb_virt;

bool is_cyclic(unsigned t) {
    return t == MIXERTEMPLATE_CYC1 || t == MIXERTEMPLATE_CYC2 || t == MIXERTEMPLATE_CYC3;
}

// Virtual channels 1 to 3 carry the swash inputs of a helicopter with a cyclic output.
bool is_swash_input(unsigned ch) {
    if (Model.type != MODELTYPE_HELI || ch < NUM_OUT_CHANNELS || ch >= NUM_OUT_CHANNELS + 3) return false;
    for (int i = 0; i < MIXPAGE_NumChannels(); i++)
        if (is_cyclic(Model.templates[i])) return true;
    return false;
}

// Output rows come first, then the virtual channels: if MIXPAGE_NumChannels() is 8, row 8 is
// channel NUM_OUT_CHANNELS, and the unused outputs between them are skipped.
unsigned row_channel(int absrow) {
    return absrow < MIXPAGE_NumChannels() ? (unsigned)absrow
                                          : (unsigned)(absrow - MIXPAGE_NumChannels() + NUM_OUT_CHANNELS);
}

const char *template_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return MIXER_TemplateName(MIXER_GetTemplate((int)(intptr_t)data));
}

// Here data is the source number itself, not a channel.
const char *source_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return INPUT_SourceName(tempstring, (unsigned)(intptr_t)data);
}

void template_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    MIXPAGE_OpenTemplate((unsigned)(intptr_t)data);
}

void limits_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    PAGE_SaveCurrentPos();
    PAGE_PushByID(PAGEID_EDITLIMIT, (int)(intptr_t)data);
}

void keyboard_done_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    GUI_RemoveObj(&objs.keyboard.header);
    if (kb_result) {
        // Clearing the whole field and copying at most its size less one leaves the name
        // zero-terminated, with no remains of a longer old one.
        memset(Model.virtname[kb_virt], 0, sizeof(Model.virtname[0]));
        memcpy(Model.virtname[kb_virt], virt_text, strnlen(virt_text, sizeof(Model.virtname[0]) - 1));
    }
    // rename_press_cb removed the list and cleared objs, so the page is built anew and then
    // scrolled back to the row that was selected.
    PAGE_RemoveAllObjects();
    PAGE_MixerInit(0);
    guiObject_t *row = GUI_ShowScrollableRowOffset(&objs.scrollable, current_selected);
    if (row) GUI_SetSelected(row);
}

void rename_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    PAGE_SaveCurrentPos();
    kb_virt = (u8)((unsigned)(intptr_t)data - NUM_OUT_CHANNELS);
    memset(virt_text, 0, sizeof(virt_text));
    // A channel without a name starts from a default such as Virt1 for index 0; accepting it
    // stores that text as the name.
    if (Model.virtname[kb_virt][0])
        memcpy(virt_text, Model.virtname[kb_virt], strnlen(Model.virtname[kb_virt], sizeof(virt_text) - 1));
    else
        tfp_snprintf(virt_text, sizeof(virt_text), "%s%d", _tr("Virt"), kb_virt + 1);
    kb_result = 1;
    // The page must let go of the scrollable before its storage is cleared, or it would hold a
    // pointer to an emptied widget.
    PAGE_SetScrollable(nullptr, nullptr);
    PAGE_RemoveAllObjects();
    memset(&objs, 0, sizeof(objs));
    GUI_CreateKeyboard(&objs.keyboard, KEYBOARD_ALPHA, virt_text, sizeof(virt_text) - 1, keyboard_done_cb,
                       &kb_result);
}

// The switch label of mixer n of an Expo&DR channel: shown when that mixer
// belongs to the same source and destination as the first and has a switch.
void show_rate_switch(guiLabel_t *label, u16 x, u16 y, const struct Mixer *m, int count, int n) {
    // Testing n against count first matters: entries from count on were never filled by row_cb.
    if (n >= count || !m[n].sw || m[n].src != m[0].src || m[n].dest != m[0].dest) return;
    GUI_CreateLabelBox(label, x, y, SW_W, 18, &Display.font[DEFAULT_FONT], source_cb, nullptr,
                       (const void *)(intptr_t)m[n].sw);
}

int row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    // Must precede any use of relrow, as the widget arrays hold just ROWS entries.
    if (relrow >= ROWS) return 0;
    const unsigned ch = row_channel(absrow);
    const void *chd = (const void *)(intptr_t)ch;
    if (ch < NUM_OUT_CHANNELS)
        GUI_CreateButton(&objs.name[relrow], COL_NAME, (u16)y, BUTTON_96x16, MIXPAGE_ChanNameProtoCB, 0,
                         limits_press_cb, chd);
    else if (is_swash_input(ch))
        GUI_CreateLabelBox(&objs.namelbl[relrow], COL_NAME, (u16)y, NAME_W, 18, &Display.font[DEFAULT_FONT],
                           MIXPAGE_ChanNameProtoCB, nullptr, chd);
    else
        GUI_CreateButton(&objs.name[relrow], COL_NAME, (u16)y, BUTTON_96x16, MIXPAGE_ChanNameProtoCB, 0,
                         rename_press_cb, chd);
    struct Mixer m[3];
    const int count = MIXER_GetMixers((int)ch, m, 3);
    // A fixed curve ignores its input, so no source is shown. The count test also guards m[0],
    // which is uninitialized when the channel has no mixer.
    if (count > 0 && CURVE_TYPE(&m[0].curve) != CURVE_FIXED)
        GUI_CreateLabelBox(&objs.src[relrow], COL_SRC, (u16)y, SRC_W, 18, &Display.font[DEFAULT_FONT],
                           source_cb, nullptr, (const void *)(intptr_t)m[0].src);
    GUI_CreateButton(&objs.tmpl[relrow], COL_TMPL, (u16)y, BUTTON_96x16, template_cb, 0, template_press_cb,
                     chd);
    // Mixers 1 and 2 are the switched rates of this template; mixer 0 is the base rate and has no
    // switch to show.
    if (MIXER_GetTemplate((int)ch) == MIXERTEMPLATE_EXPO_DR) {
        show_rate_switch(&objs.sw1[relrow], COL_SW1, (u16)y, m, count, 1);
        show_rate_switch(&objs.sw2[relrow], COL_SW2, (u16)y, m, count, 2);
    }
    return 1;
}

guiObject_t *getobj_cb(int relrow, int col, void *data) {
    (void)data;
    // A swash row has a label in place of the name button, so its template button is returned for
    // either column.
    if (col == 0 && OBJ_IS_USED(&objs.name[relrow].header)) return &objs.name[relrow].header;
    return &objs.tmpl[relrow].header;
}

const char *reorder_text_cb(u8 entry) {
    // Entries count from 1; 0 is an empty place and gets no text.
    if (entry == 0 || entry > NUM_CHANNELS) return "";
    return MIXPAGE_ChannelTitle(tempstring, entry - 1u);
}

}  // namespace

// Entry j of the list holds the 1-based position that now moves to j.
void MIXPAGE_ReorderChannels(u8 *list) {
    // A null list leaves the model untouched.
    if (!list) return;
    // Static to keep the large table off the stack; n restarts at 0, so entries of an earlier call
    // are never copied.
    static struct Mixer mixers[NUM_MIXERS];
    struct Limit limits[NUM_OUT_CHANNELS];
    u8 templates[NUM_CHANNELS];
    int n = 0;
    for (int j = 0; j < NUM_CHANNELS; j++) {
        // With list[0] at 3, old is 2: the first channel takes over the limits, template and
        // mixers of the third.
        const int old = list[j] - 1;
        templates[j] = MIXERTEMPLATE_NONE;
        if (j < NUM_OUT_CHANNELS) {
            // Only outputs have limits. An output filled from a virtual channel, or from an empty
            // entry, gets the defaults.
            if (old >= 0 && old < NUM_OUT_CHANNELS) {
                limits[j] = Model.limits[old];
            } else {
                memset(&limits[j], 0, sizeof(limits[j]));
                MIXER_SetDefaultLimit(&limits[j]);
            }
        }
        // An empty entry gives old = -1; the channel then stays at the template None set above and
        // receives no mixers.
        if (old < 0 || old >= NUM_CHANNELS) continue;
        templates[j] = Model.templates[old];
        for (const auto &m : Model.mixers) {
            // The mixer table is packed, so the first entry without a source ends it.
            if (!MIXER_SRC(m.src)) break;
            // Gathering the mixers channel by channel groups the new table by destination; the
            // check on n keeps the writes inside it.
            if (m.dest != old || n >= NUM_MIXERS) continue;
            mixers[n] = m;
            mixers[n++].dest = (u8)j;
        }
    }
    // Clearing everything first leaves zero sources after the n copied mixers, which mark the end
    // of the table.
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memcpy(Model.mixers, mixers, sizeof(mixers[0]) * (size_t)n);
    memcpy(Model.limits, limits, sizeof(limits));
    memcpy(Model.templates, templates, sizeof(templates));
    MIXER_SetMixers(nullptr, 0);
}

namespace {
void reorder_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    PAGE_SaveCurrentPos();
    PAGE_ShowReorderList(mixer_page.list, NUM_CHANNELS, 0, 0, reorder_text_cb, MIXPAGE_ReorderChannels);
}

void chanmon_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    PAGE_SaveCurrentPos();
    PAGE_PushByID(PAGEID_CHANMON, 0);
}
}  // namespace

// Writes into buf, which needs room for SOURCE_NAME_SIZE bytes. Swash inputs are named first, then
// channels the protocol assigns a function to, and the rest by their plain source name.
const char *MIXPAGE_ChannelTitle(char *buf, unsigned ch) {
    static const char *const cyc[] = {"AIL", "ELE", "COL"};
    char name[SOURCE_NAME_SIZE];
    if (ch >= NUM_CHANNELS) {
        buf[0] = 0;
        return buf;
    }
    if (is_swash_input(ch)) {
        tfp_snprintf(buf, SOURCE_NAME_SIZE, "%s-%s", _tr("CYC"), _tr(cyc[ch - NUM_OUT_CHANNELS]));
        return buf;
    }
    // The range test comes first so that a virtual channel never indexes Model.limits.
    const bool reversed = (int)ch < MIXPAGE_NumChannels() && (Model.limits[ch].flags & CH_REVERSE);
    const u8 *order = Model.protocol < PROTOCOL_COUNT ? ProtocolChannelMap[Model.protocol] : nullptr;
    // For a reversed channel of index 2 this gives "!3-" followed by the name of the protocol's
    // source.
    if (order && ch < PROTO_MAP_LEN) {
        tfp_snprintf(buf, SOURCE_NAME_SIZE, "%s%d-%s", reversed ? "!" : "", ch + 1,
                     INPUT_SourceNameAbbrevSwitch(name, order[ch]));
        return buf;
    }
    tfp_snprintf(buf, SOURCE_NAME_SIZE, "%s%s", reversed ? "!" : "",
                 INPUT_SourceName(name, ch + SRC_FIRST_CHANNEL));
    return buf;
}

const char *MIXPAGE_ChanNameProtoCB(guiObject_t *obj, const void *data) {
    (void)obj;
    return MIXPAGE_ChannelTitle(tempstring, (unsigned)(intptr_t)data);
}

const char *MIXPAGE_ChannelNameCB(guiObject_t *obj, const void *data) {
    (void)obj;
    return INPUT_SourceName(tempstring, (unsigned)(intptr_t)data + SRC_FIRST_CHANNEL);
}

const char *PAGEMIXER_SetNumberCB(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    // data points to the s8 being edited, so a step changes the owner's value in place.
    s8 *value = (s8 *)data;
    *value = (s8)GUI_TextSelectHelper(*value, -100, 100, (s8)dir, 1, 5, nullptr);
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", *value);
    return tempstring;
}

void MIXPAGE_OpenTemplate(unsigned channel) {
    PAGE_SaveCurrentPos();
    // Makes PAGE_MixTemplateInit load the channel from the model rather than keep an earlier
    // working copy.
    mixer_page.return_to_editor = 0;
    PAGE_PushByID(PAGEID_MIXTEMPL, (int)channel);
}

void PAGE_MixerInit(int page) {
    (void)page;
    // Drops any working mixers of the template editor; what was to be kept must already be in the
    // model.
    memset(&mixer_page, 0, sizeof(mixer_page));
    memset(&objs, 0, sizeof(objs));
    PAGE_SetModal(0);
    PAGE_ShowHeader(PAGE_GetName(PAGEID_MIXER));
    GUI_CreateIcon(&objs.chanmon, 352, 0, &icons[ICON_CHANTEST], chanmon_press_cb, nullptr);
    GUI_CreateIcon(&objs.reorder, 384, 0, &icons[ICON_ORDER], reorder_press_cb, nullptr);
    // Three pixels below the header line, so the selection frame around the
    // first row stays clear of it.
    GUI_CreateScrollable(&objs.scrollable, 0, 39, 480, 233, ROW_H,
                         (u8)(MIXPAGE_NumChannels() + NUM_VIRT_CHANNELS), row_cb, getobj_cb, nullptr,
                         nullptr);
    PAGE_SetScrollable(&objs.scrollable, &current_selected);
}
