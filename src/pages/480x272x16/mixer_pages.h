// Working data and shared helpers of the mixer editing pages: the advanced
// pages (mixer list, limits, template editor, curve editor) and the standard
// helicopter pages. Only the page shown uses the record; the standard pages'
// remembered choices live in their own files.
#pragma once

#include "common.h"
#include "gui/gui.h"
#include "mixer.h"

enum { MIXPAGE_NUM_MIXERS = 10, MAX_SCALAR = 125 };

struct curve_edit {
    struct buttonAction action;
    struct Curve curve;      // working copy
    struct Curve *curveptr;  // the curve Ok writes into
    s8 pointnum;             // selected point; -1: both sides of an expo or deadband together
    u8 reverse;              // the mixer's source is inverted
};

struct mixer_page {
    struct buttonAction action;
    guiObject_t *firstObj;
    struct Mixer mixer[MIXPAGE_NUM_MIXERS];  // working copy of the channel's mixers
    struct Mixer *mixer_ptr[4];
    struct Mixer *cur_mixer;
    struct Limit *limit;
    u8 max_scroll;
    u8 channel;
    u8 num_mixers;
    u8 num_complex_mixers;
    u8 link_curves;  // bit 0: Mid-Rate follows High-Rate, bit 1: Low-Rate does
    u8 entries_per_page;
    s32 raw[MIXER_NUM_RAW];
    u8 list[NUM_CHANNELS];
    enum TemplateType cur_template;
    struct curve_edit edit;
    u8 return_to_editor;  // the template editor is coming back from a page it opened
};
extern struct mixer_page mixer_page;

// The model's output channels; a damaged file cannot make it more than there are.
inline int MIXPAGE_NumChannels() {
    return Model.num_channels < NUM_OUT_CHANNELS ? (int)Model.num_channels : (int)NUM_OUT_CHANNELS;
}

// Shared text callbacks.
const char *MIXPAGE_ChannelNameCB(guiObject_t *obj, const void *data);
const char *MIXPAGE_ChanNameProtoCB(guiObject_t *obj, const void *data);
const char *PAGEMIXER_SetNumberCB(guiObject_t *obj, int dir, void *data);
void MIXPAGE_ChangeTemplate(int show_header);
void MIXPAGE_RedrawGraphs();
// The channel title into buf (at least 32 bytes).
const char *MIXPAGE_ChannelTitle(char *buf, unsigned channel);
// What the reorder lists return: the new order of the 22 channels (mixers,
// limits and templates move with them), or of the edited channel's mixers.
void MIXPAGE_ReorderChannels(u8 *list);
void MIXPAGE_ReorderMixers(u8 *list);
// Opens the template editor of a channel from the mixer list.
void MIXPAGE_OpenTemplate(unsigned channel);

// Standard pages.
enum PitThroMode { PITTHROMODE_NORMAL = 0, PITTHROMODE_IDLE1, PITTHROMODE_IDLE2, PITTHROMODE_HOLD };
enum CurvesMode { CURVESMODE_PITCH = 0, CURVESMODE_THROTTLE = 1 };
enum DREXPType { DREXP_AIL = 0, DREXP_ELE, DREXP_RUD };

const char *STDMIX_channelname_cb(guiObject_t *obj, const void *data);
int STDMIX_GetMixers(struct Mixer **mixers, int dest_channel, int count);
const char *STDMIX_ModeName(int mode);
s32 STDMIX_EvalMixerCb(s32 xval, struct Mixer *mix, s32 max_value, s32 min_value);
const char *STDMIX_TitleString(guiObject_t *obj, const void *data);
int STDMIX_ScrollCB(guiObject_t *parent, u8 pos, s8 direction, void *data);

// Remembered choices of the standard pages (kept for the whole run).
extern u8 std_selectable_bitmaps[7];
extern u8 std_drexp_type;  // DREXPType
// Tests: forget the remembered choices.
void STDMIX_ResetState();
