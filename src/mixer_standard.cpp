// Standard mixer mode and channel reordering. Both only rearrange the model's
// records; the mixer engine runs the result unchanged.
#include "mixer_standard.h"

#include "config/language.h"
#include "inputs.h"
#include "mixer.h"
#include "protocol/protocol.h"
#include "target.h"
#include "timer.h"

// Standard-mode functions share this table. STDMIXER_Preset fills the destinations,
// STDMIXER_InitSwitches then replaces default switches with those found in the model, and
// STDMIXER_SaveSwitches writes the table back into the mixer list, so that order must be kept.
struct MappedSimpleChannels mapped_std_channels;

namespace {
constexpr int MAP_LEN = 5;
constexpr u8 VIRT_LAST_DEST = NUM_CHANNELS - 1;
// Number of switch positions save_switch can serve; its buffer has one entry more for the
// throttle-hold mixer.
constexpr int MAX_SWITCHED_MIXERS = 4;
// Main-screen element types whose source may name a channel, and how.
constexpr unsigned ELEM_SMALLBOX = 0, ELEM_BIGBOX = 1, ELEM_TOGGLE = 2, ELEM_BAR = 3;
constexpr unsigned BOX_FIRST_CHANNEL = 65, BAR_FIRST_CHANNEL = 1;
constexpr unsigned DLOG_FIRST_CHANNEL = 93;

// Null for a protocol number outside the table. RemapChannelsForProtocol then leaves the model
// alone, while the preset code falls back to EATRG.
const u8 *protocol_order() {
    return Model.protocol < PROTOCOL_COUNT ? ProtocolChannelMap[Model.protocol] : nullptr;
}

const u8 *protocol_order_or_default() {
    const u8 *order = protocol_order();
    return order ? order : EATRG;
}

bool is_replace(const struct Mixer &m) {
    return MIXER_MUX(&m) == MUX_REPLACE;
}

bool is_cyclic(unsigned tmpl) {
    return tmpl == MIXERTEMPLATE_CYC1 || tmpl == MIXERTEMPLATE_CYC2 || tmpl == MIXERTEMPLATE_CYC3;
}

// The list ends at the first mixer without a source, so anything behind such a gap is not counted.
int used_mixers() {
    int n = 0;
    while (n < NUM_MIXERS && MIXER_SRC(Model.mixers[n].src)) n++;
    return n;
}

unsigned first_switch(unsigned src) {
    return INPUT_GetFirstSwitch(MIXER_SRC(src));
}

// The throttle-hold mixer is the last of the pitch mixers when its switch is
// not a position of the switch that selects the flight modes.
bool last_is_hold_mixer(const struct Mixer *mixers, int count) {
    if (count <= 2) return false;
    // mixers[1] stands for the flight-mode switch because save_switch leaves mixers[0] without a
    // switch.
    const u8 normal = mixers[1].sw, last = mixers[count - 1].sw;
    if (normal == last) return false;
    // save_switch stores the hold switch with the inversion flag, so an inverted last switch that
    // differs from mixers[1] is enough to recognise it; otherwise the two must belong to different
    // switches.
    return MIXER_SRC_IS_INV(last) || first_switch(last) != first_switch(normal);
}

// --------------------------------------------------------------- remapping
struct ChannelMove {
    // Indexed by the old 0-based channel, giving the new one: to[0] = 1 means that the first
    // channel becomes the second.
    int to[MAP_LEN];
};

// A source naming one of the five channels follows it; the inversion flag stays.
void move_source(u8 *src, const ChannelMove &move, unsigned first) {
    const int i = (int)MIXER_SRC(*src) - (int)first;
    // With to[0] = 2, the source `first` becomes first + 2, and an inverted one keeps bit 0x80.
    // Sources outside the five channels are left as they are.
    if (i >= 0 && i < MAP_LEN) *src = (u8)((*src & 0x80) | (first + (unsigned)move.to[i]));
}

// The same for a plain number (box and bar sources carry no inversion flag).
void move_number(u8 *value, const ChannelMove &move, unsigned first) {
    const int i = (int)*value - (int)first;
    if (i >= 0 && i < MAP_LEN) *value = (u8)(first + (unsigned)move.to[i]);
}

unsigned elem_type(const struct elem &e) {
    // Bits 2-5 of the third byte are bits 18-21 of the packed word, just above y.
    return (e.blob[2] >> 2) & 0x0F;
}

// An element at x = 0, y = 0 counts as unused, whatever its type or source; the mask 0x03 picks
// the top two bits of y.
bool elem_used(const struct elem &e) {
    // x in bits 0-8, y in bits 9-17 of the packed word
    return e.blob[0] || e.blob[1] || (e.blob[2] & 0x03);
}

void move_layout_sources(const ChannelMove &move) {
    for (struct elem &e : Model.pagecfg2.elem) {
        // The first unused element ends the list, so later ones are not looked at.
        if (!elem_used(e)) break;
        switch (elem_type(e)) {
            case ELEM_TOGGLE:
                move_source(&e.src, move, SRC_FIRST_CHANNEL);
                break;
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX:
                move_number(&e.src, move, BOX_FIRST_CHANNEL);
                break;
            case ELEM_BAR:
                move_number(&e.src, move, BAR_FIRST_CHANNEL);
                break;
            default:
                break;
        }
    }
}

// One bit per item, lowest bit first: item 93 is bit 5 of byte 11.
bool dlog_bit(unsigned item) {
    return Model.datalog.source[item / 8] & (1u << (item % 8));
}

void set_dlog_bit(unsigned item, bool on) {
    u8 &b = Model.datalog.source[item / 8];
    b = on ? (u8)(b | (1u << (item % 8))) : (u8)(b & ~(1u << (item % 8)));
}

void move_channel_settings(const ChannelMove &move) {
    u8 templates[MAP_LEN], safety[MAP_LEN];
    struct Limit limits[MAP_LEN];
    bool logged[MAP_LEN];
    // All five channels are copied out before any is written. With a swap such as to[0] = 1 and
    // to[1] = 0, moving in place would overwrite channel 1 before it was read.
    for (int i = 0; i < MAP_LEN; i++) {
        templates[i] = Model.templates[i];
        limits[i] = Model.limits[i];
        // The safety array is indexed by source number, unlike templates and limits, which use the
        // 0-based channel.
        safety[i] = Model.safety[SRC_FIRST_CHANNEL + i];
        logged[i] = dlog_bit(DLOG_FIRST_CHANNEL + (unsigned)i);
    }
    for (int i = 0; i < MAP_LEN; i++) {
        const int j = move.to[i];
        Model.templates[j] = templates[i];
        Model.limits[j] = limits[i];
        Model.safety[SRC_FIRST_CHANNEL + j] = safety[i];
        set_dlog_bit(DLOG_FIRST_CHANNEL + (unsigned)j, logged[i]);
    }
}

void move_channel_sources(const ChannelMove &move) {
    for (struct Trim &t : Model.trims) {
        move_source(&t.src, move, SRC_FIRST_CHANNEL);
        move_source(&t.sw, move, SRC_FIRST_CHANNEL);
    }
    for (struct Timer &t : Model.timer) {
        move_source(&t.src, move, SRC_FIRST_CHANNEL);
        move_source(&t.resetsrc, move, SRC_FIRST_CHANNEL);
    }
    // Mixers and switches that read a channel keep reading the same function.
    for (int i = 0; i < used_mixers(); i++) {
        move_source(&Model.mixers[i].src, move, SRC_FIRST_CHANNEL);
        move_source(&Model.mixers[i].sw, move, SRC_FIRST_CHANNEL);
    }
    // Every limit is visited, not just the five that move, because the safety switch of any
    // channel may name a moved one.
    for (struct Limit &l : Model.limits) move_source(&l.safetysw, move, SRC_FIRST_CHANNEL);
    move_source(&Model.train_sw, move, SRC_FIRST_CHANNEL);
    move_source(&Model.datalog.enable, move, SRC_FIRST_CHANNEL);
    move_layout_sources(move);
}
}  // namespace

// The new order comes from Model.protocol, so the caller must set the new protocol first and pass
// the order that applied before. Identical or unavailable orders change nothing.
void RemapChannelsForProtocol(const u8 *oldmap) {
    const u8 *newmap = protocol_order();
    if (!oldmap || !newmap || oldmap == newmap) return;
    ChannelMove move;
    // Finds each old input in the new order. From E,A,T,R,G to A,E,T,R,G this gives to = {1, 0, 2,
    // 3, 4}.
    for (int i = 0; i < MAP_LEN; i++) {
        move.to[i] = i;  // an input the new order lacks stays where it is
        for (int j = 0; j < MAP_LEN; j++) {
            if (newmap[j] == oldmap[i]) {
                move.to[i] = j;
                break;
            }
        }
    }
    for (int i = 0; i < used_mixers(); i++) {
        struct Mixer &m = Model.mixers[i];
        // Destinations from the sixth channel on, virtual channels included, keep their number.
        if (m.dest < MAP_LEN) m.dest = (u8)move.to[m.dest];
    }
    move_channel_settings(move);
    move_channel_sources(move);
    // Passes no new mixers; the call is for the list's upkeep, as the changed destinations can
    // leave it out of order.
    MIXER_SetMixers(nullptr, 0);
}

// ------------------------------------------------------------------- layout
int STDMIXER_ValidateTraditionModel() {
    // Compares the model with the destinations in the table, so the table must be filled
    // beforehand. Only replace mixers are counted.
    const MappedSimpleChannels &ch = mapped_std_channels;
    int throttle = 0, pitch = 0, gyro = 0, cyclic_inputs = 0;
    for (int i = 0; i < used_mixers(); i++) {
        const struct Mixer &m = Model.mixers[i];
        if (!is_replace(m)) continue;
        if (m.dest == VIRT_LAST_DEST) return 0;
        if (m.dest == ch.throttle) throttle++;
        if (m.dest == ch.pitch) pitch++;
        if (m.dest == ch.gear || m.dest == ch.aux2) gyro++;
        if (m.dest == ch.aile || m.dest == ch.elev || m.dest == ch.rudd) cyclic_inputs++;
    }
    int cyclic_channels = 0;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        if (is_cyclic(Model.templates[i])) cyclic_channels++;
    // Pitch may have three flight-mode mixers plus one for throttle hold. The nine cyclic inputs
    // are a sum over aileron, elevator and rudder, not a check of three for each.
    return throttle == 3 && (pitch == 3 || pitch == 4) && gyro >= 3 && cyclic_inputs == 9 &&
           cyclic_channels == 3;
}

void STDMIXER_InitSwitches() {
    MappedSimpleChannels &ch = mapped_std_channels;
    // The throttle's safety switch doubles as the hold switch, stored without its inversion flag.
    // Without one, the table keeps its present hold switch.
    if (ch.throttle < NUM_OUT_CHANNELS && Model.limits[ch.throttle].safetysw)
        ch.switches[SWITCHFUNC_HOLD] = (u8)MIXER_SRC(Model.limits[ch.throttle].safetysw);
    struct Rule {
        u8 dest_a, dest_b;
        FunctionSwitch func;
    };
    const Rule rules[] = {
        {ch.gear, ch.aux2, SWITCHFUNC_GYROSENSE}, {ch.rudd, ch.rudd, SWITCHFUNC_DREXP_RUD},
        {ch.aile, ch.aile, SWITCHFUNC_DREXP_AIL}, {ch.elev, ch.elev, SWITCHFUNC_DREXP_ELE},
        {ch.pitch, ch.pitch, SWITCHFUNC_FLYMODE},
    };
    // One bit per rule, so the first switched replace mixer of a function decides and later ones
    // cannot override it. The scan ends early once all five bits are set (31).
    unsigned found = 0;
    for (int i = 0; i < used_mixers() && found != (1u << ARRAY_COUNT(rules)) - 1; i++) {
        const struct Mixer &m = Model.mixers[i];
        if (!is_replace(m) || !m.sw) continue;
        for (unsigned r = 0; r < ARRAY_COUNT(rules); r++) {
            if (found & (1u << r)) continue;
            if (m.dest != rules[r].dest_a && m.dest != rules[r].dest_b) continue;
            ch.switches[rules[r].func] = m.sw;
            found |= 1u << r;
            break;
        }
    }
}

// Builds one mixer per switch position, reusing the existing ones in list order, and puts the hold
// mixer back at the end.
void save_switch(int dest, enum FunctionSwitch func, int hold_sw) {
    const unsigned sw = first_switch(mapped_std_channels.switches[func]);
    struct Mixer mixers[MAX_SWITCHED_MIXERS + 1];
    int count = MIXER_GetMixers(dest, mixers, MAX_SWITCHED_MIXERS);
    if (count == 0) return;
    struct Mixer hold;
    const bool has_hold = hold_sw && last_is_hold_mixer(mixers, count);
    // Set aside so that it is neither given a flight-mode position nor copied to fill one.
    if (has_hold) hold = mixers[--count];
    // The first mixer has no switch and serves as the default for position 0.
    mixers[0].sw = 0;
    int positions = INPUT_NumSwitchPos(sw);
    if (positions > MAX_SWITCHED_MIXERS) positions = MAX_SWITCHED_MIXERS;
    for (int p = 1; p < positions; p++) {
        // A missing position starts as a copy of the one before: with one mixer and three
        // positions, the second and third both repeat the first.
        if (p >= count) mixers[p] = mixers[p - 1];
        mixers[p].sw = (u8)(sw + (unsigned)p);
    }
    // At least the unswitched mixer is kept. Mixers beyond the number of positions are dropped.
    int n = positions > 1 ? positions : 1;
    if (has_hold) {
        // Inverting the given position makes the hold mixer active whenever the switch is not in
        // it.
        hold.sw = (u8)(hold_sw | 0x80);
        mixers[n++] = hold;
    }
    MIXER_SetMixers(mixers, n);
}

void STDMIXER_SaveSwitches() {
    const MappedSimpleChannels &ch = mapped_std_channels;
    save_switch(ch.gear, SWITCHFUNC_GYROSENSE, 0);
    save_switch(ch.aux2, SWITCHFUNC_GYROSENSE, 0);
    save_switch(ch.aile, SWITCHFUNC_DREXP_AIL, 0);
    save_switch(ch.elev, SWITCHFUNC_DREXP_ELE, 0);
    save_switch(ch.rudd, SWITCHFUNC_DREXP_RUD, 0);
    save_switch(ch.throttle, SWITCHFUNC_FLYMODE, 0);
    // Only pitch gets a hold mixer; it is tied to the first position of the hold switch.
    save_switch(ch.pitch, SWITCHFUNC_FLYMODE, (int)first_switch(ch.switches[SWITCHFUNC_HOLD]));
}

void STDMIXER_Preset() {
    if (Model.mixer_mode != MIXER_STANDARD) return;
    MappedSimpleChannels &ch = mapped_std_channels;
    ch.pitch = 14;
    ch.rudd = 3;
    ch.gear = GYROOUTPUT_GEAR;
    ch.aux2 = GYROOUTPUT_AUX2;
    ch.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0;
    ch.switches[SWITCHFUNC_HOLD] = INP_GEAR0;
    ch.switches[SWITCHFUNC_GYROSENSE] = INP_MIX0;
    ch.switches[SWITCHFUNC_DREXP_AIL] = INP_AIL_DR0;
    ch.switches[SWITCHFUNC_DREXP_ELE] = INP_ELE_DR0;
    ch.switches[SWITCHFUNC_DREXP_RUD] = INP_FMOD0;
    const u8 *order = protocol_order_or_default();
    ch.throttle = 2;
    // Only the first three channels are searched; if the throttle is not among them, channel index
    // 2 stays.
    for (u8 i = 0; i < 3; i++)
        if (order[i] == INP_THROTTLE) ch.throttle = i;
    ch.aile = SRC_FIRST_VIRT - SRC_FIRST_CHANNEL;      // 12
    ch.elev = SRC_FIRST_VIRT - SRC_FIRST_CHANNEL + 1;  // 13
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
}

void STDMIXER_SetChannelOrderByProtocol() {
    MappedSimpleChannels &ch = mapped_std_channels;
    const u8 *order = protocol_order_or_default();
    u8 safetysw = 0;
    s16 safetyval = 0;
    // Collects a safety switch from the first three channels, the highest-numbered one winning,
    // before the throttle's new place is written. Its value travels with it.
    for (u8 i = 0; i < 3; i++) {
        if (Model.limits[i].safetysw) {
            safetysw = Model.limits[i].safetysw;
            safetyval = Model.limits[i].safetyval;
        }
        if (order[i] == INP_THROTTLE) ch.throttle = i;
        if (order[i] == INP_AILERON) ch.aile = ch.actual_aile = i;
        if (order[i] == INP_ELEVATOR) ch.elev = ch.actual_elev = i;
    }
    Model.limits[ch.throttle].safetysw = safetysw;
    Model.limits[ch.throttle].safetyval = safetyval;
    const u8 cyclic[] = {ch.actual_aile, ch.actual_elev};
    // The switch now belongs to the throttle alone, so a copy left on a cyclic channel would act
    // on a servo.
    for (u8 c : cyclic) {
        Model.limits[c].safetysw = 0;
        Model.limits[c].safetyval = 0;
    }
    Model.templates[ch.throttle] = MIXERTEMPLATE_COMPLEX;
    Model.templates[ch.actual_aile] = MIXERTEMPLATE_CYC1;
    Model.templates[ch.actual_elev] = MIXERTEMPLATE_CYC2;
    for (int i = 0; i < used_mixers(); i++) {
        struct Mixer &m = Model.mixers[i];
        if (m.dest == VIRT_LAST_DEST) {
            m.src = 0;
        } else if (is_replace(m) && MIXER_SRC(m.src) == INP_THROTTLE && m.dest < NUM_OUT_CHANNELS) {
            m.dest = ch.throttle;
        }
    }
    Model.templates[VIRT_LAST_DEST] = MIXERTEMPLATE_NONE;
    // Freed slots must not stay in the middle of the list: evaluation stops at
    // the first one, and mixers left on the cyclic channels must go.
    MIXER_SetMixers(nullptr, 0);
    // The loop above used these two for the servo outputs; they must name the virtual channels 12
    // and 13 again, where the cyclic mixers live. actual_aile and actual_elev keep the outputs.
    ch.aile = SRC_FIRST_VIRT - SRC_FIRST_CHANNEL;
    ch.elev = SRC_FIRST_VIRT - SRC_FIRST_CHANNEL + 1;
    for (int i = 0; i < NUM_TIMERS; i++) {
        // Only timers that already have a source are pointed at the throttle channel; the others
        // stay without one, but every timer is reset.
        if (Model.timer[i].src) Model.timer[i].src = (u8)(SRC_FIRST_CHANNEL + ch.throttle);
        TIMER_Reset((u8)i);
    }
}

const char *STDMIXER_ModeName(int mode) {
    return _tr(mode == MIXER_ADVANCED ? "Advanced" : "Standard");
}
