// The mixer engine. MIXER_CalcChannels runs every 5 ms in tick context (the
// main thread is stopped meanwhile), so everything it reaches is plain integer
// work on fixed tables: no heap, no locks, no stdio.
#include "mixer.h"

#include "inputs.h"
#include "buttons.h"
#include "config/language.h"
#include "curves.h"
#include "target.h"

namespace {
// Value of every source, see the enum in mixer.h. Channel and virtual channel
// entries keep their values between runs: only their mixers write them. Every
// number a source byte can hold (0..127) indexes it, so a run reads a source
// without a range check: the entries past the last source are never written
// and read 0, as a source beyond the last does.
constexpr unsigned RAW_SPAN = 128;
static_assert(RAW_SPAN > MIXER_SRC(0xFF) && RAW_SPAN >= MIXER_NUM_RAW);
s32 raw[RAW_SPAN];

// The registration record of the trim buttons. Its address identifies the callback when it is
// removed and registered again, so it must outlive the registration.
struct buttonAction button_action;
// CLOCK_getms time of the last trim tone; step_trim uses it to space the tones out.
u32 last_trim_music_time;

constexpr s32 clamp(s32 v, s32 lo, s32 hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Source 0 marks an unused slot, whatever the invert bit says. In a packed list the first free
// slot is also the end of the list.
constexpr bool is_free(const struct Mixer &m) {
    return MIXER_SRC(m.src) == 0;
}

constexpr bool is_cyclic(unsigned tmpl) {
    return tmpl == MIXERTEMPLATE_CYC1 || tmpl == MIXERTEMPLATE_CYC2 || tmpl == MIXERTEMPLATE_CYC3;
}

// The field holds two things: the mode above the low six bits, and the number of PPM inputs in
// those six bits.
unsigned ppm_mode() {
    return Model.num_ppmin >> 6;
}

// A source byte used as a switch: 0 is always on, otherwise on while its
// (possibly negated) value is above 0.
// A source number from a damaged file can be beyond the last source; it reads 0.
s32 source_value(const s32 *values, unsigned src) {
    return src < MIXER_NUM_RAW ? values[src] : 0;
}

// A run's values (the raw table) span every source number; others may not.
template <bool Spanned>
s32 read_source(const s32 *values, unsigned src) {
    return Spanned ? values[src] : source_value(values, src);
}

template <bool Spanned = false>
bool switch_is_on(const s32 *values, u8 sw) {
    if (sw == 0) return true;
    s32 v = read_source<Spanned>(values, MIXER_SRC(sw));
    return (MIXER_SRC_IS_INV(sw) ? -v : v) > 0;
}

// The trainer switch is off when no source is chosen.
bool trainer_is_on(const s32 *values) {
    return MIXER_SRC(Model.train_sw) != 0 && switch_is_on(values, Model.train_sw);
}

// The target is an input number for the stick trainer and a channel index for the channel trainer.
// The first matching PPM input wins; -1 means that nothing is mapped.
int ppm_input_for(int target) {
    for (int j = 0; j < NUM_PPM_INPUTS; j++)
        if (Model.ppm_map[j] == target) return j;
    return -1;
}

s32 ppm_value(int j) {
    // The driver keeps the channel values in 16 bits; they are signed.
    return (s16)ppmChannels[j];
}

// Trim acting on a source: a stick-number trim follows the stick mode.
s32 get_trim(unsigned src) {
    for (int i = 0; i < NUM_TRIMS; i++)
        if (MIXER_MapChannel(Model.trims[i].src) == src) return MIXER_GetTrimValue(i);
    return 0;
}

// A run looks the trims up once: the trim of every source, as get_trim gives
// it, for as long as the run lasts (the inputs that select trim values do not
// change within it). It spans every source number, as the raw table does.
struct TrimTable {
    s32 of[RAW_SPAN];
};
// Refilled by MIXER_CalcChannels before the mixers run and out of date between runs, which is why
// the public operations pass null instead.
TrimTable run_trims;

void fill_trim_table(TrimTable *table) {
    // Only sources get a trim: the entries past the last source stay 0.
    for (unsigned i = 0; i < MIXER_NUM_RAW; i++) table->of[i] = 0;
    for (int i = NUM_TRIMS - 1; i >= 0; i--) {  // the first matching trim wins
        unsigned src = MIXER_MapChannel(Model.trims[i].src);
        if (src < MIXER_NUM_RAW) table->of[src] = MIXER_GetTrimValue(i);
    }
}

s32 trim_of(const TrimTable *table, unsigned src) {
    if (!table) return get_trim(src);
    return src < RAW_SPAN ? table->of[src] : 0;
}

// For MUX_DELAY, v is not a signal but the slowness. p = |v| / 100, and the channel may move at
// most 1000 / p units from its value at the start of the run. With v = 5000, p is 50 and the rate
// 20, so a jump from 0 to 3000 yields 20 in this run, and full travel of 10000 takes 500 runs, or
// 2.5 s. A p of 0 means no delay and must be caught before the division.
s32 delay_step(s32 v, s32 cur, const s32 *orig_value) {
    s32 p = v / 100;
    if (p < 0) p = -p;
    if (!orig_value || p == 0) return cur;
    s32 rate = 50000 / (50 * p);
    s32 o = *orig_value;
    if (cur - o > rate) return o + rate;
    if (cur - o < -rate) return o - rate;
    return cur;
}

// cur is what the channel holds so far and v what this mixer brings. 10000 stands for 100 % in a
// multiply, so 10000 by 5000 gives 5000. The product is taken in 64 bits because v has not been
// clamped yet.
s32 combine(unsigned mux, s32 cur, s32 v, const s32 *orig_value) {
    switch (mux) {
        case MUX_MULTIPLY:
            return (s32)((s64)cur * v / 10000);
        case MUX_ADD:
            return cur + v;
        case MUX_MAX:
            return cur > v ? cur : v;
        case MUX_MIN:
            return cur < v ? cur : v;
        case MUX_DELAY:
            return delay_step(v, cur, orig_value);
        default:
            return v;  // MUX_REPLACE and any unknown value
    }
}

// Limits the change in one run. Speed 60 allows 5 * 10000 / 100 = 500 units per run, so 10000
// units take 20 runs, or 100 ms. Speed 0 would freeze the output, so the caller skips this step
// for it.
s32 speed_step(s32 target, s32 previous, u8 speed) {
    s32 rate = (5 * (10000 * speed / 60)) / 100;
    if (target - previous > rate) return previous + rate;
    if (target - previous < -rate) return previous - rate;
    return target;
}

// Mixes the three controls for one servo; any cycnum other than 1 or 2 is taken as 3. With type
// 120, ail 1000, ele 2000 and col 3000 the servos get 1000, 5000 and 3000.
s32 swash_output(unsigned cycnum, s32 ail, s32 ele, s32 col) {
    switch (Model.swash_type) {
        case SWASH_TYPE_120:
            return cycnum == 1 ? col - ele : cycnum == 2 ? ele / 2 + col + ail : ele / 2 + col - ail;
        case SWASH_TYPE_120X:
            return cycnum == 1 ? col - ail : cycnum == 2 ? ail / 2 + col + ele : ail / 2 + col - ele;
        case SWASH_TYPE_140:
            return cycnum == 1 ? col - ele : cycnum == 2 ? ele + col + ail : ele + col - ail;
        case SWASH_TYPE_90:
            return cycnum == 1 ? col - ele : cycnum == 2 ? ail + col : col - ail;
        default:
            return 0;
    }
}

// --------------------------------------------------------------- list upkeep
// Channel p depends on channel q when one of p's mixers reads q as source or
// switch. Channels are placed once everything they read is placed; a circle
// cannot be ordered, so its channels follow in channel order and read each
// other's values from the previous run.
void order_by_dependencies() {
    // One bit for each channel that this channel reads, directly as a source or as a switch.
    u32 depends[NUM_CHANNELS] = {};
    u8 count[NUM_CHANNELS] = {};
    int used = 0;
    // Stops at the first free slot, so the list has to be packed before this is called.
    for (; used < NUM_MIXERS && !is_free(Model.mixers[used]); used++) {
        const struct Mixer &m = Model.mixers[used];
        if (m.dest >= NUM_CHANNELS) continue;
        count[m.dest]++;
        const int reads[] = {MIXER_SRC(m.src), MIXER_SRC(m.sw)};
        for (int src : reads) {
            int q = src - (int)SRC_FIRST_CHANNEL;
            // A channel that reads itself is left out, since it could never wait for its own
            // placing. Sources that are not channels need no ordering.
            if (q >= 0 && q < NUM_CHANNELS && q != m.dest) depends[m.dest] |= 1u << q;
        }
    }
    struct Mixer sorted[NUM_MIXERS];
    int n = 0;
    u32 placed = 0;
    auto place = [&](int ch) {
        // Keeps the mixers of one channel in their given order; that order matters because each
        // one combines with the result of those before it.
        for (int i = 0; i < used; i++)
            if (Model.mixers[i].dest == ch) sorted[n++] = Model.mixers[i];
        placed |= 1u << ch;
    };
    for (bool progress = true; progress;) {
        progress = false;
        for (int ch = 0; ch < NUM_CHANNELS; ch++) {
            if (placed & (1u << ch)) continue;
            if (count[ch] == 0) {
                placed |= 1u << ch;
                continue;
            }
            if ((depends[ch] & ~placed) == 0) {
                place(ch);
                progress = true;
            }
        }
    }
    for (int ch = 0; ch < NUM_CHANNELS; ch++)
        if (!(placed & (1u << ch))) place(ch);
    // Mixers aimed past the last virtual channel belong to no channel; keep them
    // at the end rather than lose them.
    for (int i = 0; i < used; i++)
        if (Model.mixers[i].dest >= NUM_CHANNELS) sorted[n++] = Model.mixers[i];
    // Every used mixer was placed exactly once, so n equals used and the free slots behind them
    // stay as they are.
    for (int i = 0; i < n; i++) Model.mixers[i] = sorted[i];
}

// Channels without a template or with a cyclic one are not computed from mixers, so theirs are
// dropped. A destination out of range has no template to look up and is kept.
bool mixer_is_kept(const struct Mixer &m) {
    if (is_free(m)) return false;
    if (m.dest >= NUM_CHANNELS) return true;
    unsigned tmpl = Model.templates[m.dest];
    return tmpl != MIXERTEMPLATE_NONE && !is_cyclic(tmpl);
}

// Closes the gaps in place; n never passes i, so no unread mixer is overwritten. The tail is
// cleared so that a free slot marks the end. Returns the number kept.
int pack_mixers() {
    int n = 0;
    for (int i = 0; i < NUM_MIXERS; i++)
        if (mixer_is_kept(Model.mixers[i])) Model.mixers[n++] = Model.mixers[i];
    for (int i = n; i < NUM_MIXERS; i++) Model.mixers[i] = Mixer{};
    return n;
}
}  // namespace

// ------------------------------------------------------------------- a run
void MIXER_Init() {
    for (auto &c : Channels) c = 0;
    for (auto &r : raw) r = 0;
}

namespace {
void read_inputs(s32 *to) {
    // The stick mode only swaps among the four sticks: the other inputs are
    // read as they stand, without judging the mode again for each.
    for (int i = 1; i <= NUM_STICKS; i++) to[i] = CHAN_ReadInput((int)MIXER_MapChannel((unsigned)i));
    for (int i = NUM_STICKS + 1; i <= NUM_TX_INPUTS; i++) to[i] = CHAN_ReadInput(i);
}
}  // namespace

void MIXER_UpdateRawInputs() {
    if (ppm_mode() != PPM_IN_TRAIN2) {
        read_inputs(raw);  // no trainer takes the sticks' place
    } else {
        s32 fresh[NUM_TX_INPUTS + 1];
        fresh[0] = 0;
        read_inputs(fresh);
        // The trainer switch is judged on the sticks and switches as they are
        // now (a channel source reads that channel's value of the last run).
        const unsigned sw = MIXER_SRC(Model.train_sw);
        const bool trainer = sw != 0 && switch_is_on(sw <= NUM_TX_INPUTS ? fresh : raw, Model.train_sw);
        for (int i = 1; i <= NUM_TX_INPUTS; i++) {
            int j = trainer ? ppm_input_for(i) : -1;
            if (j < 0) {
                raw[i] = fresh[i];
            } else if (ppmSync) {
                raw[i] = ppm_value(j);
            }  // a lost trainer signal holds the input where it was
        }
    }
    if (ppm_mode() == PPM_IN_SOURCE && ppmSync) {
        int n = Model.num_ppmin & 0x3F;
        if (n > NUM_PPM_INPUTS) n = NUM_PPM_INPUTS;
        for (int j = 0; j < n; j++) raw[SRC_FIRST_PPM + j] = ppm_value(j);
    }
}

namespace {
// The steps of a run take the run's trim table; the public operations, which
// pages also call between runs, look the trims up as they go (table null).
// A mixer in use aimed at a channel; eval_mixers has checked both already.
// A run (Spanned) works on the raw table with the run's trim table.
template <bool Spanned>
void apply_used_mixer(const struct Mixer *mixer, s32 *values, const s32 *orig_value, const TrimTable *trims) {
    if (!switch_is_on<Spanned>(values, mixer->sw)) return;
    const bool inverted = MIXER_SRC_IS_INV(mixer->src);
    s32 v = read_source<Spanned>(values, MIXER_SRC(mixer->src));
    if (inverted) v = -v;
    v = CURVE_Evaluate(v, &mixer->curve);
    v = v * mixer->scalar / 100 + mixer->offset * 100;
    s32 &dest = values[SRC_FIRST_CHANNEL + mixer->dest];
    s32 result = combine(MIXER_MUX(mixer), dest, v, orig_value);
    if (MIXER_APPLY_TRIM(mixer)) {
        s32 trim = Spanned ? trims->of[MIXER_SRC(mixer->src)] : trim_of(trims, MIXER_SRC(mixer->src));
        result += inverted ? -trim : trim;
    }
    dest = clamp(result, -32768, 32767);
}

void apply_mixer(const struct Mixer *mixer, s32 *values, const s32 *orig_value, const TrimTable *trims) {
    if (is_free(*mixer) || mixer->dest >= NUM_CHANNELS) return;
    apply_used_mixer<false>(mixer, values, orig_value, trims);
}

template <bool Spanned>
void eval_mixers(s32 *values, const TrimTable *trims) {
    s32 orig[NUM_CHANNELS];
    for (int i = 0; i < NUM_CHANNELS; i++) orig[i] = values[SRC_FIRST_CHANNEL + i];
    for (int i = 0; i < NUM_MIXERS; i++) {
        const struct Mixer *m = &Model.mixers[i];
        if (is_free(*m)) break;
        if (m->dest >= NUM_CHANNELS) continue;
        apply_used_mixer<Spanned>(m, values, &orig[m->dest], trims);
    }
}

s32 apply_limits(unsigned channel, const struct Limit *limit, const s32 *values, const volatile s32 *orig,
                 enum LimitMask flags, const TrimTable *trims) {
    // The trim of the channel itself, as distinct from the trim of a mixer's source, goes in
    // before all limits.
    s32 v = values[SRC_FIRST_CHANNEL + channel] + trim_of(trims, SRC_FIRST_CHANNEL + channel);
    // Virtual channels have no limits, so they come back with the trim added and nothing else.
    if (channel >= NUM_OUT_CHANNELS || !limit) return v;
    bool safety = false;
    // The safety value replaces the mixed value but still passes through scaling, reversing and
    // subtrim below.
    if ((flags & APPLY_SAFETY) && MIXER_SRC(limit->safetysw) && switch_is_on(values, limit->safetysw)) {
        safety = true;
        v = limit->safetyval * 100;
    }
    if (flags & APPLY_SCALAR) {
        // A negative scale of 0 means that both directions share servoscale. The side is chosen
        // before reversing. For example, 10000 at scale 120 becomes 12000, a subtrim of -50 makes
        // it 11500, and a maximum of 100 cuts it to 10000.
        if (v < 0 && limit->servoscale_neg)
            v = v * limit->servoscale_neg / 100;
        else
            v = v * limit->servoscale / 100;
    }
    if ((flags & APPLY_REVERSE) && (limit->flags & CH_REVERSE)) v = -v;
    // Subtrim counts in tenths of a percent, so 25 adds 250.
    if (flags & APPLY_SUBTRIM) v += limit->subtrim * 10;
    // Skipped while safety is active, so the safety value is reached at once and not at servo
    // speed.
    if ((flags & APPLY_SPEED) && orig && !safety && limit->speed)
        v = speed_step(v, orig[channel], limit->speed);
    // min is stored as a positive number: 150 allows down to -15000.
    if (flags & APPLY_LIMITS)
        v = clamp(v, -limit->min * 100, limit->max * 100);
    else
        v = clamp(v, -32768, 32767);
    return v;
}

s32 get_channel(unsigned channel, enum LimitMask flags, const TrimTable *trims) {
    if (channel >= NUM_CHANNELS) return 0;
    // In channel trainer mode a mapped channel takes the PPM value as it is, bypassing trim,
    // safety and limits.
    if (ppm_mode() == PPM_IN_TRAIN1 && trainer_is_on(raw)) {
        int j = ppm_input_for((int)channel);
        if (j >= 0) {
            if (ppmSync) return ppm_value(j);
            // Without a signal an output channel holds its last output; a
            // virtual channel has none, so it goes on with its own mixers.
            if (channel < NUM_OUT_CHANNELS) return Channels[channel];
        }
    }
    const struct Limit *limit = channel < NUM_OUT_CHANNELS ? &Model.limits[channel] : nullptr;
    return apply_limits(channel, limit, raw, Channels, flags, trims);
}
}  // namespace

void MIXER_EvalMixers(s32 *values) {
    eval_mixers<false>(values, nullptr);
}

void MIXER_ApplyMixer(const struct Mixer *mixer, s32 *values, const s32 *orig_value) {
    apply_mixer(mixer, values, orig_value, nullptr);
}

s32 MIXER_ApplyLimits(unsigned channel, const struct Limit *limit, const s32 *values,
                      const volatile s32 *orig, enum LimitMask flags) {
    return apply_limits(channel, limit, values, orig, flags, nullptr);
}

s32 MIXER_GetChannel(unsigned channel, enum LimitMask flags) {
    return get_channel(channel, flags, nullptr);
}

// Reads the first three virtual channels as ail, ele and col and returns the value for swash servo
// 1, 2 or 3. Without a swash type they pass straight through, without inversion or scaling.
s32 MIXER_CreateCyclicOutput(const s32 *values, unsigned cycnum) {
    s32 ail = values[SRC_FIRST_VIRT];
    s32 ele = values[SRC_FIRST_VIRT + 1];
    s32 col = values[SRC_FIRST_VIRT + 2];
    if (cycnum < 1 || cycnum > 3) return 0;
    if (Model.swash_type == SWASH_TYPE_NONE) return values[SRC_FIRST_VIRT + cycnum - 1];
    // Bit 0 turns ele round, bit 1 ail and bit 2 col.
    if (Model.swash_invert & 1) ele = -ele;
    if (Model.swash_invert & 2) ail = -ail;
    if (Model.swash_invert & 4) col = -col;
    // An unknown type passes the controls through unmixed, though the inversions above still
    // apply.
    if (Model.swash_type >= SWASH_TYPE_LAST) return cycnum == 1 ? ail : cycnum == 2 ? ele : col;
    // The mix values are percentages, so 50 halves the control before the servos are mixed.
    ail = ail * Model.swashmix[0] / 100;
    ele = ele * Model.swashmix[1] / 100;
    col = col * Model.swashmix[2] / 100;
    return swash_output(cycnum, ail, ele, col);
}

void MIXER_CalcChannels() {
    MIXER_UpdateRawInputs();
    fill_trim_table(&run_trims);
    eval_mixers<true>(raw, &run_trims);
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) {
        unsigned tmpl = Model.templates[i];
        if (is_cyclic(tmpl)) raw[SRC_FIRST_CHANNEL + i] = MIXER_CreateCyclicOutput(raw, tmpl - 3);
    }
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = get_channel(i, APPLY_ALL, &run_trims);
}

// --------------------------------------------------------------- source values
s32 *MIXER_GetInputs() {
    return raw;
}

// Channels and virtual channels go through MIXER_GetChannel with the given limit flags; inputs and
// PPM sources are returned raw. Source 0 and numbers out of range read 0.
s32 MIXER_GetSourceVal(int src, u32 opts) {
    if (src <= 0 || src >= MIXER_NUM_RAW) return 0;
    if (src >= (int)SRC_FIRST_CHANNEL && src < (int)SRC_FIRST_PPM)
        return MIXER_GetChannel((unsigned)src - SRC_FIRST_CHANNEL, (enum LimitMask)opts);
    return raw[src];
}

// Unlike switch_is_on, no source means false, and the threshold is just above the low end: -10000
// is false, while -8000 and 0 are true.
int MIXER_SourceAsBoolean(unsigned src) {
    if (MIXER_SRC(src) == 0) return 0;
    s32 v = MIXER_GetSourceVal(MIXER_SRC(src), APPLY_SAFETY);
    if (MIXER_SRC_IS_INV(src)) v = -v;
    return v > -9000 ? 1 : 0;
}

// The cache is indexed by input number and needs NUM_TX_INPUTS + 1 entries; entry 0 is not used.
int MIXER_GetCachedInputs(s32 *cache, unsigned threshold) {
    int changed = 0;
    for (int i = 1; i <= NUM_TX_INPUTS; i++) {
        s32 d = raw[i] - cache[i];
        if ((u32)(d < 0 ? -d : d) > threshold) {
            // Only inputs that passed the threshold are refreshed, so a slow drift adds up and is
            // noticed in the end.
            cache[i] = raw[i];
            changed = 1;
        }
    }
    return changed;
}

// --------------------------------------------------------------- model access
struct Mixer *MIXER_GetAllMixers() {
    return Model.mixers;
}

struct Trim *MIXER_GetAllTrims() {
    return Model.trims;
}

// Copies at most count mixers of the channel in list order and returns how many; entries beyond
// that number are left untouched.
int MIXER_GetMixers(int ch, struct Mixer *mixers, int count) {
    int n = 0;
    for (int i = 0; i < NUM_MIXERS && n < count; i++) {
        if (is_free(Model.mixers[i])) break;
        if (Model.mixers[i].dest == ch) mixers[n++] = Model.mixers[i];
    }
    return n;
}

// Replaces all mixers of the channel named by the first entry, then packs and sorts the list. A
// count of 0 only packs and sorts, which also drops the mixers of channels without a mixer
// template. The array must not lie inside Model.mixers, because the old entries are freed before
// the new ones are copied.
int MIXER_SetMixers(struct Mixer *mixers, int count) {
    if (count < 0 || !mixers) count = 0;
    if (count > 0) {
        const u8 d = mixers[0].dest;
        int others = 0;
        for (const auto &m : Model.mixers)
            if (!is_free(m) && m.dest != d) others++;
        // Checked before anything is changed, so a refusal leaves the model as it was.
        if (others + count > NUM_MIXERS) {
            tfp_printf("Need %d free mixers, but only %d are available\n", count, NUM_MIXERS - others);
            return 0;
        }
        for (auto &m : Model.mixers)
            if (!is_free(m) && m.dest == d) m.src = 0;
    }
    int n = pack_mixers();
    for (int i = 0; i < count && n < NUM_MIXERS; i++) {
        struct Mixer m = mixers[i];
        // Without a source the slot would count as free and be lost, so a fixed curve gets source
        // 1 as a placeholder.
        if (MIXER_SRC(m.src) == 0 && CURVE_TYPE(&m.curve) == CURVE_FIXED) m.src = 1;  // the curve ignores it
        if (MIXER_SRC(m.src) == 0) continue;
        // Only the complex template lets the caller choose whether a mixer applies trim; elsewhere
        // it is switched on.
        if (m.dest >= NUM_CHANNELS || Model.templates[m.dest] != MIXERTEMPLATE_COMPLEX)
            MIXER_SET_APPLY_TRIM(&m, 1);
        Model.mixers[n++] = m;
    }
    order_by_dependencies();
    return 1;
}

// With a channel out of range, limit is left unwritten, so the caller must not rely on it being
// filled.
void MIXER_GetLimit(int ch, struct Limit *limit) {
    if (ch >= 0 && ch < NUM_OUT_CHANNELS) *limit = Model.limits[ch];
}

void MIXER_SetLimit(int ch, const struct Limit *limit) {
    if (ch >= 0 && ch < NUM_OUT_CHANNELS) Model.limits[ch] = *limit;
}

enum TemplateType MIXER_GetTemplate(int ch) {
    if (ch < 0 || ch >= NUM_CHANNELS) return MIXERTEMPLATE_NONE;
    return (enum TemplateType)Model.templates[ch];
}

// Changes only the template. Mixers that no longer fit it stay in the list until the next
// MIXER_SetMixers packs it.
void MIXER_SetTemplate(int ch, enum TemplateType value) {
    if (ch >= 0 && ch < NUM_CHANNELS) Model.templates[ch] = (u8)value;
}

// Channel index 0 takes input 1, and so on. Fields not set here keep what the caller had in them.
void MIXER_InitMixer(struct Mixer *mixer, unsigned ch) {
    mixer->src = (u8)(ch + 1);
    mixer->dest = (u8)ch;
    mixer->scalar = 100;
    mixer->offset = 0;
    mixer->sw = 0;
    CURVE_SET_TYPE(&mixer->curve, CURVE_EXPO);
    for (auto &p : mixer->curve.points) p = 0;
}

// Allows travel from -15000 to 15000 at normal scale; the zero makes negative values use
// servoscale too. The other fields keep their contents.
void MIXER_SetDefaultLimit(struct Limit *limit) {
    limit->max = 150;
    limit->min = 150;
    limit->servoscale = 100;
    limit->servoscale_neg = 0;
}

// --------------------------------------------------------------- trims
s8 *MIXER_GetTrim(unsigned i) {
    struct Trim *trim = &Model.trims[i < NUM_TRIMS ? i : 0];
    unsigned sw = MIXER_SRC(trim->sw);
    if (sw) {
        for (unsigned j = 0; j < 3 && sw + j < MIXER_NUM_RAW; j++)
            if (raw[sw + j] > 0) return &trim->value[j];
    }
    return &trim->value[0];
}

s32 MIXER_GetTrimValue(int i) {
    if (i < 0 || i >= NUM_TRIMS) return 0;
    s32 v = *MIXER_GetTrim((unsigned)i);
    u8 step = Model.trims[i].step;
    // Steps up to 9 make the whole trim finer: a stored 50 gives 2500 with step 5, but 5000 with
    // step 10 or more.
    return step <= 9 ? v * step * 10 : v * 100;
}

int MIXER_SourceHasTrim(unsigned src) {
    for (const auto &t : Model.trims)
        if (MIXER_MapChannel(t.src) == src) return 1;
    return 0;
}

// Removes the old registration first, so it can be called again after the trims' buttons have
// changed.
void MIXER_RegisterTrimButtons() {
    BUTTON_UnregisterCallback(&button_action);
    u32 mask = 0;
    for (const auto &t : Model.trims) {
        if (t.pos && t.pos < BUT_LAST) mask |= CHAN_ButtonMask(t.pos);
        if (t.neg && t.neg < BUT_LAST) mask |= CHAN_ButtonMask(t.neg);
    }
    BUTTON_RegisterCallback(&button_action, mask, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS,
                            MIXER_UpdateTrim, nullptr);
}

namespace {
void trim_tone(unsigned frequency) {
    SOUND_SetFrequency(frequency, Transmitter.volume * 10);
    SOUND_StartWithoutVibrating(100, nullptr);
}

// The trim buttons as a switch: the value jumps between the ends.
void switch_trim(s8 *value, u8 kind, bool negative, unsigned flags) {
    const bool press = flags & BUTTON_PRESS;
    switch (kind) {
        // Either button gives 100 while held and -100 once released.
        case TRIM_MOMENTARY:
            if (press)
                *value = 100;
            else if (flags & BUTTON_RELEASE)
                *value = -100;
            break;
        case TRIM_ONOFF:
            if (press) *value = negative ? -100 : 100;
            break;
        case TRIM_TOGGLE:
            // Any value other than -100 goes to -100 first, so a trim at 0 also starts there.
            if (press) *value = *value == -100 ? 100 : -100;
            break;
        default:
            break;
    }
}

void step_trim(s8 *value, u8 step, bool negative, unsigned flags) {
    const s32 base = (flags & BUTTON_LONGPRESS) ? 9 : 1;
    // Step sizes up to 10 move by 1, or by 9 on a long press. Between 11 and 99 they are tenths:
    // 25 moves by 2, or by 22 on a long press. From 100 on the amount is fixed: 100 moves by 10
    // and 190 by 100.
    s32 s = step >= 100 ? step - 90 : step > 10 ? step * base / 10 : base;
    if (negative) s = -s;
    const s32 old = *value;
    s32 n = old + s;
    bool stopped = false;
    // A trim never jumps across the centre: 3 with a step of -5 stops at 0. Starting from 0 it
    // moves on freely.
    if ((old > 0 && n <= 0) || (old < 0 && n >= 0)) {
        n = 0;
        stopped = true;
    } else if (n > 100) {
        n = 100;
        stopped = true;
    } else if (n < -100) {
        n = -100;
        stopped = true;
    }
    *value = (s8)n;
    // Ends the repeat of a held button, so the user has to press again to go past the centre.
    if (stopped) BUTTON_InterruptLongPress();

    const u32 now = CLOCK_getms();
    // The centre has its own tone and sounds even if the last tone was less than 150 ms ago; the
    // other tones are spaced out.
    if (n == 0) {
        trim_tone(3951);
        last_trim_music_time = now;
    } else if (now - last_trim_music_time >= 150) {
        const s32 magnitude = s < 0 ? -s : s;
        // True when the step leads away from the centre, on either side of it.
        const bool away = (n > 0) == (s > 0);
        // Large steps sound higher the further the trim is from the centre, 1500 at 50; small ones
        // only tell moving away (1300) from moving back (1000).
        trim_tone(magnitude > 8 ? (unsigned)(1000 + 10 * (n < 0 ? -n : n)) : away ? 1300 : 1000);
        last_trim_music_time = now;
    }
}
}  // namespace

// Button callback. Several trims may share a button, and each of them reacts. If both buttons of a
// trim are in the mask, the negative one decides.
unsigned MIXER_UpdateTrim(u32 buttons, unsigned flags, void *data) {
    (void)data;
    for (int i = 0; i < NUM_TRIMS; i++) {
        const struct Trim &t = Model.trims[i];
        const bool neg = t.neg && (buttons & CHAN_ButtonMask(t.neg));
        const bool pos = t.pos && (buttons & CHAN_ButtonMask(t.pos));
        if (!neg && !pos) continue;
        s8 *value = MIXER_GetTrim((unsigned)i);
        // Values above 190 are not step sizes but the switch kinds handled by switch_trim. Those
        // also need the release event, which stepping trims ignore.
        if (t.step > 190) {
            switch_trim(value, t.step, neg, flags);
        } else if (!(flags & BUTTON_RELEASE)) {
            step_trim(value, t.step, neg, flags);
        }
    }
    return 1;
}

// --------------------------------------------------------------- names
const char *MIXER_TemplateName(enum TemplateType t) {
    static const char *const names[] = {_tr_noop("None"),    _tr_noop("Simple"),  _tr_noop("Expo&DR"),
                                        _tr_noop("Complex"), _tr_noop("Cyclic1"), _tr_noop("Cyclic2"),
                                        _tr_noop("Cyclic3")};
    // The cast makes a negative value large, so it too ends up as "Unknown".
    return _tr((unsigned)t < ARRAY_COUNT(names) ? names[t] : "Unknown");
}

const char *MIXER_SwashType(enum SwashType t) {
    switch (t) {
        case SWASH_TYPE_NONE:
            return _tr("None");
        case SWASH_TYPE_120:
            return "120";
        case SWASH_TYPE_120X:
            return "120X";
        case SWASH_TYPE_140:
            return "140";
        case SWASH_TYPE_90:
            return "90";
        default:
            return "";
    }
}
