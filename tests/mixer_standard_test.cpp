/*
 * Checks the standard mixer mode for helicopters: which mixer layouts it accepts, how it writes
 * function switches into a channel's mixers, and how channels move when the protocol's channel
 * order changes. The tests work on the global Model and mapped_std_channels, which the fixture
 * resets before a scenario fills them. They then call one function and compare the mixers, limits,
 * templates and sources left behind. A second fixture gives five channels distinct settings so
 * that a move can be traced field by field. Expected values depend on the slot order in which the
 * scenarios store their mixers, so that order must not change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "protocol/protocol.h"

namespace {

// Starts from a zeroed Mixer, so fields not passed in stay 0. The defaults make a replace mixer
// without a switch at full scale. The switch may carry 0x80 for an inverted position; the scalar
// must fit a signed byte.
Mixer mix(unsigned src, unsigned dest, unsigned sw = 0, int scalar = 100, MuxType mux = MUX_REPLACE) {
    Mixer m{};
    m.src = (u8)src;
    m.dest = (u8)dest;
    m.sw = (u8)sw;
    m.scalar = (s8)scalar;
    MIXER_SET_MUX(&m, mux);
    return m;
}

// Switch of each mixer of a channel, in the order MIXER_GetMixers returns them. The buffer has
// room for NUM_MIXERS, so a long list is not cut short.
std::vector<u8> switches_of(int dest) {
    Mixer buf[NUM_MIXERS];
    int n = MIXER_GetMixers(dest, buf, NUM_MIXERS);
    std::vector<u8> out;
    for (int i = 0; i < n; i++) out.push_back(buf[i].sw);
    return out;
}

// The scalars serve as name tags: the scenarios give mixers different ones, so the result shows
// which mixer survived and where it ended up.
std::vector<int> scalars_of(int dest) {
    Mixer buf[NUM_MIXERS];
    int n = MIXER_GetMixers(dest, buf, NUM_MIXERS);
    std::vector<int> out;
    for (int i = 0; i < n; i++) out.push_back(buf[i].scalar);
    return out;
}

class StdMixerTest : public ::testing::Test {
   protected:
    // Zero-based destinations. Real channels take 0 to 11 and virtual ones start at 12, so THR_CH
    // is channel 3, PITCH is the third virtual channel, and 21 in the tests below is virtual
    // channel 10.
    enum { THR_CH = 2, RUDD = 3, GEAR = 4, PITCH = 14, AILE = 12, ELEV = 13 };
    // Also called by hand inside the table loops, so it has to undo whatever an earlier case left
    // in the globals.
    void SetUp() override {
        Model = {};
        Transmitter = {};
        Transmitter.mode = MODE_1;
        for (auto &l : Model.limits) MIXER_SetDefaultLimit(&l);
        for (auto &t : Model.templates) t = MIXERTEMPLATE_SIMPLE;
        mapped_std_channels = {};
    }
    // A helicopter in the traditional layout for a protocol with the channel
    // order ELE, AIL, THR, RUD, GEAR: throttle on channel 3 with three flight
    // modes, pitch with three modes and hold, gyro on gear, rates on the mix,
    // aileron and elevator switches, cyclic servos on channels 1, 2 and 6.
    void make_heli() {
        // The tests address these mixers by slot: 0-2 throttle, 3-5 pitch, 6 pitch hold, 7-9 gyro,
        // 10-12 aileron, 13-15 elevator, 16-18 rudder. Slots from 19 on stay empty for extra
        // mixers. Adding or reordering a line here shifts the slots those tests change.
        Model.type = MODELTYPE_HELI;
        Model.protocol = PROTOCOL_DEVO;
        Model.mixer_mode = MIXER_STANDARD;
        Model.templates[0] = MIXERTEMPLATE_CYC2;
        Model.templates[1] = MIXERTEMPLATE_CYC1;
        Model.templates[5] = MIXERTEMPLATE_CYC3;
        Model.templates[THR_CH] = MIXERTEMPLATE_COMPLEX;
        int i = 0;
        auto add = [&](Mixer m) { Model.mixers[i++] = m; };
        // The first mixer of a group has no switch and is the base; the next two name positions 1
        // and 2. For p = 2 this gives INP_FMOD0 + 2 and scalar 72.
        for (int p = 0; p < 3; p++) add(mix(INP_THROTTLE, THR_CH, p ? INP_FMOD0 + p : 0, 70 + p));
        for (int p = 0; p < 3; p++) add(mix(INP_THROTTLE, PITCH, p ? INP_FMOD0 + p : 0, 80 + p));
        // Hold is a fourth pitch mixer with an inverted switch. Its scalar 55 lies outside the 80
        // to 82 of the modes, so it can be recognised later.
        add(mix(INP_THROTTLE, PITCH, 0x80 | INP_HOLD0, 55));
        for (int p = 0; p < 3; p++) add(mix(INP_GEAR1, GEAR, p ? INP_MIX0 + p : 0, 40 + p));
        for (int p = 0; p < 3; p++) add(mix(INP_AILERON, AILE, p ? INP_AIL_DR0 + p : 0, 100 - p));
        for (int p = 0; p < 3; p++) add(mix(INP_ELEVATOR, ELEV, p ? INP_ELE_DR0 + p : 0, 100 - p));
        for (int p = 0; p < 3; p++) add(mix(INP_RUDDER, RUDD, p ? INP_RUD_DR0 + p : 0, 100 - p));
        // Filled in directly so that save_switch can be tested without running STDMIXER_Preset
        // first. The switches stay 0 until a test sets them.
        MappedSimpleChannels &ch = mapped_std_channels;
        ch.throttle = THR_CH;
        ch.rudd = RUDD;
        ch.gear = GYROOUTPUT_GEAR;
        ch.aux2 = GYROOUTPUT_AUX2;
        ch.pitch = PITCH;
        ch.aile = AILE;
        ch.elev = ELEV;
    }
};

TEST_F(StdMixerTest, LayoutTest) {
    struct Case {
        const char *what;
        void (*change)();
        int valid;
    };
    // Each change edits the helicopter by slot number. The limits show in the pairs: pitch passes
    // with three or four mixers but not two, and exactly three cyclic channels are accepted.
    // Moving slot 8 to AUX2 leaves two gyro mixers on one channel and one on the other, which
    // still counts as three.
    const Case cases[] = {
        {"traditional layout", [] {}, 1},
        {"throttle with 2 replace mixers", [] { Model.mixers[2].src = 0; }, 0},
        {"an added mixer on the throttle that is not replace",
         [] { Model.mixers[22] = mix(INP_AUX2, THR_CH, 0, 100, MUX_ADD); }, 1},
        {"a replace mixer on virtual channel 10", [] { Model.mixers[22] = mix(INP_AUX2, 21); }, 0},
        {"pitch without hold", [] { Model.mixers[6].src = 0; }, 1},
        {"pitch with 2 mixers", [] { Model.mixers[5].src = Model.mixers[6].src = 0; }, 0},
        {"gyro on gear and aux2 together", [] { Model.mixers[8].dest = GYROOUTPUT_AUX2; }, 1},
        {"gyro with 2 mixers", [] { Model.mixers[9].src = 0; }, 0},
        {"8 aileron, elevator and rudder mixers", [] { Model.mixers[18].src = 0; }, 0},
        {"2 cyclic channels", [] { Model.templates[5] = MIXERTEMPLATE_SIMPLE; }, 0},
        {"4 cyclic channels", [] { Model.templates[7] = MIXERTEMPLATE_CYC3; }, 0},
    };
    // The model is rebuilt for each case, as the changes would otherwise add up.
    for (const Case &c : cases) {
        SetUp();
        make_heli();
        c.change();
        MIXER_SetMixers(nullptr, 0);  // close the gaps the changes left
        EXPECT_EQ(STDMIXER_ValidateTraditionModel(), c.valid) << c.what;
    }
}

TEST_F(StdMixerTest, SaveSwitchShapes) {
    struct Case {
        const char *what;
        int dest;
        FunctionSwitch func;
        u8 function_switch;
        int hold;
        std::vector<u8> expected;
    };
    // The expected list is the whole channel after the call. The base mixer keeps switch 0, the
    // others name positions from 1 upwards whichever position was chosen, and hold, where present,
    // comes last with 0x80 set.
    const Case cases[] = {
        {"3-position flight modes", THR_CH, SWITCHFUNC_FLYMODE, INP_FMOD0, 0, {0, INP_FMOD1, INP_FMOD2}},
        {"2-position flight modes drop the third mixer",
         THR_CH,
         SWITCHFUNC_FLYMODE,
         INP_GEAR0,
         0,
         {0, INP_GEAR1}},
        {"any position names its switch", THR_CH, SWITCHFUNC_FLYMODE, INP_MIX2, 0, {0, INP_MIX1, INP_MIX2}},
        {"no switch leaves one mixer", RUDD, SWITCHFUNC_DREXP_RUD, 0, 0, {0}},
        {"pitch keeps hold last",
         PITCH,
         SWITCHFUNC_FLYMODE,
         INP_FMOD0,
         INP_HOLD0,
         {0, INP_FMOD1, INP_FMOD2, 0x80 | INP_HOLD0}},
        {"pitch on a 2-position switch keeps hold",
         PITCH,
         SWITCHFUNC_FLYMODE,
         INP_GEAR0,
         INP_HOLD0,
         {0, INP_GEAR1, 0x80 | INP_HOLD0}},
        {"hold follows a new hold switch",
         PITCH,
         SWITCHFUNC_FLYMODE,
         INP_FMOD0,
         INP_TRN0,
         {0, INP_FMOD1, INP_FMOD2, 0x80 | INP_TRN0}},
        {"without hold switch the last pitch mixer is a mode",
         PITCH,
         SWITCHFUNC_FLYMODE,
         INP_FMOD0,
         0,
         {0, INP_FMOD1, INP_FMOD2}},
    };
    for (const Case &c : cases) {
        SetUp();
        make_heli();
        // save_switch takes only the function, not the switch itself; it finds the chosen switch
        // here, so this has to be set before the call.
        mapped_std_channels.switches[c.func] = c.function_switch;
        save_switch(c.dest, c.func, c.hold);
        EXPECT_EQ(switches_of(c.dest), c.expected) << c.what;
    }
}

TEST_F(StdMixerTest, SaveSwitchKeepsValuesAndCopiesForNewPositions) {
    make_heli();
    // Pitch: the hold mixer keeps its own values when the flight-mode switch
    // changes; throttle grows from one mixer by copying it.
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_GEAR0;
    save_switch(PITCH, SWITCHFUNC_FLYMODE, INP_HOLD0);
    // Pitch had 80, 81, 82 and hold 55. A two-position switch needs one mode fewer, so 82 goes,
    // while 55 stays last instead of being dropped as the surplus entry.
    EXPECT_EQ(scalars_of(PITCH), (std::vector<int>{80, 81, 55}));
    Mixer one = mix(INP_THROTTLE, THR_CH, 0, 33);
    // Replaces the three throttle mixers with this single one, so the next call has to create two
    // more.
    ASSERT_EQ(MIXER_SetMixers(&one, 1), 1);
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0;
    save_switch(THR_CH, SWITCHFUNC_FLYMODE, 0);
    EXPECT_EQ(scalars_of(THR_CH), (std::vector<int>{33, 33, 33}));
    EXPECT_EQ(switches_of(THR_CH), (std::vector<u8>{0, INP_FMOD1, INP_FMOD2}));
    // A destination without mixers stays empty.
    save_switch(GYROOUTPUT_AUX2, SWITCHFUNC_GYROSENSE, 0);
    EXPECT_TRUE(switches_of(GYROOUTPUT_AUX2).empty());
}

TEST_F(StdMixerTest, ThreeModePitchWithoutHoldIsNotMistakenForHold) {
    make_heli();
    // Three mixers are left on pitch, the same number as two modes plus hold. Only the switch of
    // the last one tells the two layouts apart.
    Model.mixers[6].src = 0;  // pitch: three modes, no hold mixer
    MIXER_SetMixers(nullptr, 0);
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0;
    save_switch(PITCH, SWITCHFUNC_FLYMODE, INP_HOLD0);
    EXPECT_EQ(switches_of(PITCH), (std::vector<u8>{0, INP_FMOD1, INP_FMOD2}));
    // Scalar 82 on INP_FMOD2 shows that the last mixer was kept as a mode, although a hold switch
    // was passed in.
    EXPECT_EQ(scalars_of(PITCH), (std::vector<int>{80, 81, 82}));
}

TEST_F(StdMixerTest, InitSwitchesReadsTheMixers) {
    make_heli();
    // Rates of the rudder on the flight-mode switch, gyro on the gear channel
    // via AUX2 output, hold from the throttle channel's safety switch.
    for (int i = 16; i < 19; i++) Model.mixers[i].sw = i == 16 ? 0 : (u8)(INP_FMOD0 + i - 16);
    // Differs on purpose from the INP_HOLD0 in the pitch hold mixer, so the result shows which of
    // the two was read. The inversion bit has to be gone from the value found.
    Model.limits[THR_CH].safetysw = 0x80 | INP_HOLD1;
    STDMIXER_InitSwitches();
    const u8 *sw = mapped_std_channels.switches;
    // Position 1 is expected since the first mixer of a group has no switch and the second names
    // that position.
    EXPECT_EQ(sw[SWITCHFUNC_FLYMODE], INP_FMOD1);
    EXPECT_EQ(sw[SWITCHFUNC_HOLD], INP_HOLD1);
    EXPECT_EQ(sw[SWITCHFUNC_GYROSENSE], INP_MIX1);
    EXPECT_EQ(sw[SWITCHFUNC_DREXP_AIL], INP_AIL_DR1);
    EXPECT_EQ(sw[SWITCHFUNC_DREXP_ELE], INP_ELE_DR1);
    EXPECT_EQ(sw[SWITCHFUNC_DREXP_RUD], INP_FMOD1);
}

TEST_F(StdMixerTest, PresetOnlyInStandardMode) {
    make_heli();
    Model.mixer_mode = MIXER_ADVANCED;
    // Cleared so that a pitch of 0 afterwards proves the channel search did not run; the
    // helicopter setup had filled in 14.
    mapped_std_channels = {};
    const struct Model before = Model;
    STDMIXER_Preset();
    EXPECT_EQ(std::memcmp(&before, &Model, sizeof Model), 0);
    EXPECT_EQ(mapped_std_channels.pitch, 0);

    Model.mixer_mode = MIXER_STANDARD;
    // Rudder mixers without switches: their function falls back to the default.
    for (int i = 17; i < 19; i++) Model.mixers[i].src = 0;
    MIXER_SetMixers(nullptr, 0);
    STDMIXER_Preset();
    const MappedSimpleChannels &ch = mapped_std_channels;
    EXPECT_EQ(ch.throttle, THR_CH);
    EXPECT_EQ(ch.pitch, PITCH);
    EXPECT_EQ(ch.aile, AILE);
    EXPECT_EQ(ch.elev, ELEV);
    EXPECT_EQ(ch.rudd, RUDD);
    // The throttle limit has no safety switch here, so hold takes its default, even though the
    // pitch hold mixer names INP_HOLD0. That mixer is then rewritten to the default as well, as
    // the pitch check below shows.
    EXPECT_EQ(ch.switches[SWITCHFUNC_HOLD], INP_GEAR0);
    EXPECT_EQ(ch.switches[SWITCHFUNC_DREXP_RUD], INP_FMOD0);
    // The rudder had one mixer left; the default three-position switch makes it grow back to
    // three.
    EXPECT_EQ(switches_of(RUDD), (std::vector<u8>{0, INP_FMOD1, INP_FMOD2}));
    EXPECT_EQ(switches_of(PITCH), (std::vector<u8>{0, INP_FMOD1, INP_FMOD2, 0x80 | INP_GEAR0}));
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1);

    Model.protocol = PROTOCOL_DSM2;  // THR first
    STDMIXER_Preset();
    // The throttle channel comes from the protocol's order, not from where the throttle mixers
    // are: nothing has moved them from channel 3.
    EXPECT_EQ(mapped_std_channels.throttle, 0);
}

TEST_F(StdMixerTest, ChannelOrderFollowsTheProtocol) {
    make_heli();
    Model.limits[THR_CH].safetysw = INP_HOLD1;
    Model.limits[THR_CH].safetyval = -100;
    // A mixer on virtual channel 10, which the reordering empties. The next slot holds a mixer for
    // channel 8, to show that removing the first leaves no gap that would cut off the second.
    Model.mixers[19] = mix(INP_AUX3, 21);
    Model.mixers[20] = mix(INP_AUX4, 7);
    Model.timer[0].src = SRC_FIRST_CHANNEL + THR_CH;
    // Not a channel source at all, yet it is expected to end on the throttle channel too; the
    // third timer, with no source, stays that way.
    Model.timer[1].src = INP_GEAR1;
    Model.protocol = PROTOCOL_DSM2;  // THR, AIL, ELE
    STDMIXER_SetChannelOrderByProtocol();
    const MappedSimpleChannels &ch = mapped_std_channels;
    EXPECT_EQ(ch.throttle, 0);
    // The servo outputs move with the protocol, while the virtual channels that carry the aileron
    // and elevator mixers stay at 12 and 13.
    EXPECT_EQ(ch.actual_aile, 1);
    EXPECT_EQ(ch.actual_elev, 2);
    EXPECT_EQ(ch.aile, AILE);
    EXPECT_EQ(ch.elev, ELEV);
    EXPECT_EQ(Model.limits[0].safetysw, INP_HOLD1);
    EXPECT_EQ(Model.limits[0].safetyval, -100);
    // The safety setting moves with the throttle; left behind on channel 3, it would act on what
    // is now the elevator output.
    EXPECT_EQ(Model.limits[2].safetysw, 0);
    EXPECT_EQ(Model.limits[2].safetyval, 0);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_CYC1);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_CYC2);
    EXPECT_EQ(Model.templates[21], MIXERTEMPLATE_NONE);
    EXPECT_EQ(switches_of(0), (std::vector<u8>{0, INP_FMOD1, INP_FMOD2})) << "throttle mixers follow";
    EXPECT_EQ(switches_of(PITCH).size(), 4u) << "pitch reads THR but is no channel";
    EXPECT_TRUE(switches_of(21).empty());
    EXPECT_EQ(switches_of(7).size(), 1u) << "mixers after the freed one still run";
    EXPECT_EQ(Model.timer[0].src, SRC_FIRST_CHANNEL + 0);
    EXPECT_EQ(Model.timer[1].src, SRC_FIRST_CHANNEL + 0);
    EXPECT_EQ(Model.timer[2].src, 0);
    int used = 0;
    while (used < NUM_MIXERS && Model.mixers[used].src) used++;
    // The count above stops at the first empty slot, so a mixer found after it would mean a gap in
    // the list.
    for (int i = used; i < NUM_MIXERS; i++) EXPECT_EQ(Model.mixers[i].src, 0) << "packed";
}

TEST_F(StdMixerTest, ModeNames) {
    EXPECT_STREQ(STDMIXER_ModeName(MIXER_ADVANCED), "Advanced");
    EXPECT_STREQ(STDMIXER_ModeName(MIXER_STANDARD), "Standard");
}

// ------------------------------------------------------------------ remapping
class RemapTest : public StdMixerTest {
   protected:
    // Channel c (0..4) gets settings that tell it apart: mixer scalar 10 + c,
    // its own template, limit max 100 + c, safety entry, data-log bit for
    // channel 1 only.
    void SetUp() override {
        // The base reset has to come first, as it would wipe the settings made below.
        StdMixerTest::SetUp();
        const TemplateType templates[] = {MIXERTEMPLATE_SIMPLE, MIXERTEMPLATE_EXPO_DR, MIXERTEMPLATE_COMPLEX,
                                          MIXERTEMPLATE_SIMPLE, MIXERTEMPLATE_EXPO_DR};
        for (int c = 0; c < 5; c++) {
            Model.mixers[c] = mix(INP_AILERON + c, c, 0, 10 + c);
            Model.templates[c] = templates[c];
            Model.limits[c].max = (u8)(100 + c);
            Model.safety[SRC_FIRST_CHANNEL + c] = (u8)(c % 4);
        }
        // Log item 93 belongs to channel 1 and the next four to channels 2 to 5. The item is bit 5
        // of byte 11, as 93 = 11 * 8 + 5.
        Model.datalog.source[93 / 8] |= 1u << (93 % 8);
    }
    // Finds where a tagged mixer now sends its output. Empty slots are skipped, and -1 matches no
    // channel, so a lost mixer fails the check.
    static int channel_of_scalar(int scalar) {
        for (const Mixer &m : Model.mixers)
            if (m.src && m.scalar == scalar) return m.dest;
        return -1;
    }
    // to[c] is the new index of old channel c. With {2, 0, 1, 3, 4}, the limit max of 100 from
    // channel 1 must be found at index 2. The array reference fixes the length at five and still
    // accepts a braced list.
    static void expect_moved(const int (&to)[5]) {
        for (int c = 0; c < 5; c++) {
            EXPECT_EQ(channel_of_scalar(10 + c), to[c]) << "mixer of channel " << c + 1;
            EXPECT_EQ(Model.limits[to[c]].max, 100 + c) << "limit of channel " << c + 1;
            EXPECT_EQ(Model.safety[SRC_FIRST_CHANNEL + to[c]], c % 4) << "safety of channel " << c + 1;
        }
        // Only channel 1 was logged, so exactly one bit of the five may be set, at its new place:
        // item 95 when channel 1 moves to index 2.
        const unsigned item = 93 + (unsigned)to[0];
        for (unsigned i = 93; i < 98; i++)
            EXPECT_EQ((Model.datalog.source[i / 8] >> (i % 8)) & 1, i == item ? 1 : 0) << "log item " << i;
    }
};

TEST_F(RemapTest, ElevatorAileronSwap) {
    Model.protocol = PROTOCOL_FLYSKY;  // AIL, ELE, THR, RUD, GEAR
    // The argument is the old order; the new one is taken from Model.protocol, which therefore has
    // to be set first.
    RemapChannelsForProtocol(EATRG);
    expect_moved({1, 0, 2, 3, 4});
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
}

TEST_F(RemapTest, ThrottleFirstToThrottleThird) {
    Model.protocol = PROTOCOL_FLYSKY;
    RemapChannelsForProtocol(TAERG);
    // Throttle goes from index 0 to 2, aileron from 1 to 0 and elevator from 2 to 1. A cycle of
    // three also catches a move that overwrites a channel before it has been read, or one applied
    // in the wrong direction.
    expect_moved({2, 0, 1, 3, 4});
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_COMPLEX);
    // The list stays ordered by destination after the move.
    for (int i = 0; i < 5; i++) EXPECT_EQ(Model.mixers[i].dest, i);
}

TEST_F(RemapTest, SameOrderOrNoOrderChangesNothing) {
    struct {
        Protocols protocol;  // the new one
        const u8 *old_order;
    } cases[] = {
        {PROTOCOL_WK2801, EATRG},  // shares its table with DEVO
        {PROTOCOL_PPM, EATRG},     // no table
        {PROTOCOL_FLYSKY, nullptr},
    };
    for (const auto &c : cases) {
        Model.protocol = c.protocol;
        // Taken after the protocol is set, so only the remapping itself can make a difference. The
        // cases can share one model because none of them may change it.
        const struct Model before = Model;
        RemapChannelsForProtocol(c.old_order);
        EXPECT_EQ(std::memcmp(&before, &Model, sizeof Model), 0) << c.protocol;
    }
}

TEST_F(RemapTest, SourcesNamingChannelsMove) {
    // Packs x into bits 0 to 8, y into bits 9 to 17 and the type from bit 18 on, lowest byte
    // first. For 10, 20 and type 2 the word is 0x8280A, stored as 0x0A, 0x28, 0x08.
    auto pack = [](elem &e, unsigned x, unsigned y, unsigned type, u8 src) {
        u32 w = x | (y << 9) | (type << 18);
        e.blob[0] = (u8)w;
        e.blob[1] = (u8)(w >> 8);
        e.blob[2] = (u8)(w >> 16);
        e.src = src;
    };
    elem *el = Model.pagecfg2.elem;
    // How a channel is numbered depends on the element type: toggles use the general source
    // numbers, boxes count from 65 and bars from 1. The remapping has to read the type before it
    // can tell whether a source names a channel.
    pack(el[0], 10, 20, 2, 0x80 | (SRC_FIRST_CHANNEL + 0));  // toggle on Ch1, inverted
    pack(el[1], 30, 40, 0, 65 + 2);                          // small box showing Ch3
    pack(el[2], 50, 60, 1, 65 + 7);                          // big box showing Ch8: stays
    pack(el[3], 70, 80, 3, 1 + 1);                           // bar of Ch2
    // The same value would mean channel 1 on a bar, so this catches a remapping that ignores the
    // type.
    pack(el[4], 90, 100, 4, 1);                              // trim bar: not a channel
    Model.trims[0].src = SRC_FIRST_CHANNEL + 2;
    Model.trims[1].sw = SRC_FIRST_CHANNEL + 1;
    Model.trims[2].src = INP_AILERON;
    Model.timer[0].src = SRC_FIRST_CHANNEL + 0;
    Model.timer[0].resetsrc = 0x80 | (SRC_FIRST_CHANNEL + 2);
    // Both source and switch name moved channels, while destination 6 lies outside the five
    // reordered ones and must stay.
    Model.mixers[5] = mix(SRC_FIRST_CHANNEL + 0, 6, SRC_FIRST_CHANNEL + 2);
    Model.protocol = PROTOCOL_FLYSKY;
    RemapChannelsForProtocol(TAERG);  // 1 -> 3, 2 -> 1, 3 -> 2
    // The inversion bit must survive: only the channel number under it changes, from 0 to 2.
    EXPECT_EQ(el[0].src, 0x80 | (SRC_FIRST_CHANNEL + 2));
    EXPECT_EQ(el[1].src, 65 + 1);
    EXPECT_EQ(el[2].src, 65 + 7);
    EXPECT_EQ(el[3].src, 1 + 0);
    EXPECT_EQ(el[4].src, 1);
    EXPECT_EQ(Model.trims[0].src, SRC_FIRST_CHANNEL + 1);
    EXPECT_EQ(Model.trims[1].sw, SRC_FIRST_CHANNEL + 0);
    EXPECT_EQ(Model.trims[2].src, INP_AILERON);
    EXPECT_EQ(Model.timer[0].src, SRC_FIRST_CHANNEL + 2);
    EXPECT_EQ(Model.timer[0].resetsrc, 0x80 | (SRC_FIRST_CHANNEL + 1));
    Mixer m;
    ASSERT_EQ(MIXER_GetMixers(6, &m, 1), 1);
    EXPECT_EQ(m.src, SRC_FIRST_CHANNEL + 2);
    EXPECT_EQ(m.sw, SRC_FIRST_CHANNEL + 1);
}

}  // namespace
