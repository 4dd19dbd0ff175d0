// The mixer engine: every 5 ms the inputs run through the model's mixer list,
// the swash mix and each channel's limits into `Channels`. Also the mixer list's
// maintenance (packing, ordering, replacing one destination's mixers), trims and
// the value of any source.
#pragma once

#include "common.h"

// Entries of the value array: index = source number 0..61 (0 is never written).
enum { MIXER_NUM_RAW = NUM_SOURCES + 1 };

void MIXER_Init();
void MIXER_CalcChannels();
void MIXER_UpdateRawInputs();
void MIXER_EvalMixers(s32 *raw);
// Applies one mixer to `raw`; `orig_value` is the destination's value of the
// previous run, or null (then a delay mixer passes its input straight through).
void MIXER_ApplyMixer(const struct Mixer *mixer, s32 *raw, const s32 *orig_value);
s32 MIXER_CreateCyclicOutput(const s32 *raw, unsigned cycnum);
s32 MIXER_GetChannel(unsigned channel, enum LimitMask flags);
// Limit steps for one channel; `orig` are the previous outputs (for the speed
// step) or null. `limit` may be null for virtual channels.
s32 MIXER_ApplyLimits(unsigned channel, const struct Limit *limit, const s32 *raw, const volatile s32 *orig,
                      enum LimitMask flags);
s32 *MIXER_GetInputs();
s32 MIXER_GetSourceVal(int src, u32 opts);
int MIXER_SourceAsBoolean(unsigned src);
int MIXER_GetCachedInputs(s32 *cache, unsigned threshold);

struct Mixer *MIXER_GetAllMixers();
struct Trim *MIXER_GetAllTrims();
int MIXER_GetMixers(int ch, struct Mixer *mixers, int count);
int MIXER_SetMixers(struct Mixer *mixers, int count);
void MIXER_GetLimit(int ch, struct Limit *limit);
void MIXER_SetLimit(int ch, const struct Limit *limit);
enum TemplateType MIXER_GetTemplate(int ch);
void MIXER_SetTemplate(int ch, enum TemplateType value);
void MIXER_InitMixer(struct Mixer *mixer, unsigned ch);
void MIXER_SetDefaultLimit(struct Limit *limit);

void MIXER_RegisterTrimButtons();
unsigned MIXER_UpdateTrim(u32 buttons, unsigned flags, void *data);
s8 *MIXER_GetTrim(unsigned i);
s32 MIXER_GetTrimValue(int i);
int MIXER_SourceHasTrim(unsigned src);

const char *MIXER_TemplateName(enum TemplateType t);
const char *MIXER_SwashType(enum SwashType t);
