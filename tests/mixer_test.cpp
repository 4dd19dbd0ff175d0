/*
 * Drives the channel mixer through emulated sticks, switches and PPM inputs and compares the
 * computed channels with hand-worked numbers, where 10000 units stand for 100 %. A test fills the
 * global Model, moves controls in the global gui, runs MIXER_CalcChannels and then reads Channels
 * or the raw inputs. The fixtures build on each other: the base one resets the shared globals, the
 * next adds a trim with two buttons, and the last adds a virtual clock and a silent sound backend.
 * Because those globals outlive a test, and table-driven tests reuse them from row to row, the
 * reset has to run before new values are set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "buttons.h"
#include "target.h"
#include "target/zadu12/backend.h"

namespace {

// Builds one mixer entry from plain numbers. Or-ing 0x80 into src or sw inverts that input, sw 0
// leaves the mixer always active, and dest counts from 0, with 12 and up being virtual channels.
// The scale and offset are narrowed to s8, so values must stay within -128..127.
Mixer mix(unsigned src, unsigned dest, int scalar = 100, int offset = 0, MuxType mux = MUX_REPLACE,
          unsigned sw = 0) {
    Mixer m{};
    m.src = (u8)src;
    m.dest = (u8)dest;
    m.scalar = (s8)scalar;
    m.offset = (s8)offset;
    m.sw = (u8)sw;
    MIXER_SET_MUX(&m, mux);
    return m;
}

// Stick or knob position in percent; the emulated sticks move in 20 % steps.
void set_input(int Gui::*field, int percent) {
    // Maps -100..100 % to positions 0..10, so 0 % is 5 and 60 % is (60 + 100) / 20 = 8. Integer
    // division drops the rest, so a percentage that is not a multiple of 20 would land on a lower
    // step than the test asked for.
    gui.*field = (percent + 100) / 20;
}

class MixerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // Zeroing comes first because MIXER_SetDefaultLimit leaves some fields alone, speed among
        // them; without it a servo speed set by an earlier case would slow the next one.
        Model = {};
        Transmitter = {};
        Transmitter.mode = MODE_1;
        for (auto &l : Model.limits) MIXER_SetDefaultLimit(&l);
        for (auto &t : Model.templates) t = MIXERTEMPLATE_SIMPLE;
        // A map entry of 0 would mean the first channel, so unused PPM inputs need -1.
        for (auto &p : Model.ppm_map) p = -1;
        Model.swashmix[0] = Model.swashmix[1] = Model.swashmix[2] = 100;
        for (int Gui::*f : {&Gui::aileron, &Gui::elevator, &Gui::throttle, &Gui::rudder, &Gui::aux2,
                            &Gui::aux3, &Gui::aux4, &Gui::aux5, &Gui::aux6, &Gui::aux7})
            gui.*f = 5;
        for (int Gui::*f : {&Gui::rud_dr, &Gui::ail_dr, &Gui::ele_dr, &Gui::gear, &Gui::mix, &Gui::fmod,
                            &Gui::hold, &Gui::trn})
            gui.*f = 0;
        ppmSync = 0;
        for (auto &p : ppmChannels) p = 0;
        // Comes last and clears the held channel values. Channels without an active mixer keep
        // their old value, so without this a row that expects 0 would see the result of the row
        // before it.
        MIXER_Init();
    }
    // Writes the entries into the list from slot 0 on, in the given order. Slots beyond them keep
    // their old content and nothing is sorted; a test that needs the order by dependency calls
    // MIXER_SetMixers(nullptr, 0) afterwards.
    void set_mixers(std::initializer_list<Mixer> mixers) {
        int i = 0;
        for (const Mixer &m : mixers) Model.mixers[i++] = m;
    }
    // One call stands for one mixer cycle. Delays, servo speed and reads of a channel computed
    // later depend on the previous cycle, so the number of runs is part of what these tests check.
    static void run(int times = 1) {
        for (int i = 0; i < times; i++) MIXER_CalcChannels();
    }
    // Counts up to the first entry without a source, so the result is the full number only when
    // the list has no gaps, as after MIXER_SetMixers. The test for n comes first to keep the index
    // inside the array when the list is full.
    static int used_mixers() {
        int n = 0;
        while (n < NUM_MIXERS && MIXER_SRC(Model.mixers[n].src)) n++;
        return n;
    }
};

// ------------------------------------------------------------------ mux chains
struct ChainCase {
    const char *what;
    std::vector<Mixer> mixers;
    int ail, thr;  // stick percent
    int gear;      // switch position
    s32 expected;  // channel 1
};

// Each row runs its mixers in list order on channel 1, every mixer combining its own value with
// the result so far. Scale and offset act on the source first: 100 % at scale 50 and offset 10
// gives 5000 + 1000 = 6000. Multiply treats the new value as a percentage of the old one, so 6000
// with 4000 gives 6000 * 40 % = 2400. A mixer whose switch is off leaves the earlier result
// untouched.
TEST_F(MixerTest, MuxChainsOnOneChannel) {
    const ChainCase cases[] = {
        {"replace with scale and offset", {mix(INP_AILERON, 0, 50, 10)}, 100, 0, 0, 6000},
        {"replace then add", {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 50, 0, MUX_ADD)}, 100, -100, 0, 5000},
        {"multiply by -100 % negates",
         {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_MULTIPLY)},
         60,
         -100,
         0,
         -6000},
        {"multiply scales",
         {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_MULTIPLY)},
         60,
         40,
         0,
         2400},
        {"max keeps larger", {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_MAX)}, 60, 20, 0, 6000},
        {"max takes larger", {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_MAX)}, 60, 100, 0, 10000},
        {"min takes smaller",
         {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_MIN)},
         60,
         -20,
         0,
         -2000},
        {"unknown mux replaces",
         {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, (MuxType)9)},
         60,
         -20,
         0,
         -2000},
        {"inverted source", {mix(0x80 | INP_AILERON, 0)}, 60, 0, 0, -6000},
        {"switch off keeps earlier",
         {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_REPLACE, INP_GEAR1)},
         60,
         -40,
         0,
         6000},
        {"switch on replaces",
         {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_REPLACE, INP_GEAR1)},
         60,
         -40,
         1,
         -4000},
        {"inverted switch",
         {mix(INP_AILERON, 0), mix(INP_THROTTLE, 0, 100, 0, MUX_REPLACE, 0x80 | INP_GEAR1)},
         60,
         -40,
         0,
         -4000},
        {"no active mixer keeps 0", {mix(INP_AILERON, 0, 100, 0, MUX_REPLACE, INP_GEAR1)}, 60, 0, 0, 0},
    };
    for (const ChainCase &c : cases) {
        SetUp();
        int i = 0;
        for (const Mixer &m : c.mixers) Model.mixers[i++] = m;
        set_input(&Gui::aileron, c.ail);
        set_input(&Gui::throttle, c.thr);
        gui.gear = c.gear;
        run();
        EXPECT_EQ(Channels[0], c.expected) << c.what;
    }
}

// One mixer gives 10000 * 125 % + 12500 = 25000 and adding the second makes 50000, beyond the s16
// range. The raw channel has to stop at 32767; a wrapped sum would turn negative and throw the
// servo to the other side. The travel limit then cuts the output to 15000.
TEST_F(MixerTest, MixerResultIsClampedNotWrapped) {
    set_mixers({mix(INP_AILERON, 0, 125, 125), mix(INP_AILERON, 0, 125, 125, MUX_ADD),
                mix(INP_AILERON, 1, -125, -125), mix(INP_AILERON, 1, -125, -125, MUX_ADD)});
    set_input(&Gui::aileron, 100);
    run();
    EXPECT_EQ(MIXER_GetInputs()[SRC_FIRST_CHANNEL], 32767);
    EXPECT_EQ(MIXER_GetInputs()[SRC_FIRST_CHANNEL + 1], -32768);
    EXPECT_EQ(Channels[0], 15000);  // default travel limit
    EXPECT_EQ(Channels[1], -15000);
}

TEST_F(MixerTest, CurveIsAppliedBeforeScale) {
    Mixer m = mix(INP_AILERON, 0, 50);
    CURVE_SET_TYPE(&m.curve, CURVE_EXPO);
    // The order shows in the number: 0.6 cubed is 0.216, hence 2160 and then 1080. Scaling first
    // would put 3000 into the curve and give 270.
    m.curve.points[0] = 100;
    set_mixers({m});
    set_input(&Gui::aileron, 60);
    run();
    EXPECT_EQ(Channels[0], 1080);  // expo 100 % of 6000 is 2160, then half
}

// ------------------------------------------------------------------ delay
TEST_F(MixerTest, DelayMuxLimitsTheSlewRate) {
    // Channel 1 follows the aileron stick, slowed by a delay mixer whose own value
    // is 100 % (fixed curve): 10 units per run.
    Mixer delay = mix(0, 0, 100, 0, MUX_DELAY);
    CURVE_SET_TYPE(&delay.curve, CURVE_FIXED);
    Mixer follow = mix(INP_AILERON, 0);
    // The delay mixer stands after the one it slows, because it takes the channel result computed
    // so far as its target and moves from the previous run's value toward it.
    Mixer both[] = {follow, delay};
    ASSERT_EQ(MIXER_SetMixers(both, 2), 1);
    ASSERT_EQ(Model.mixers[1].src, 1);  // a fixed curve needs a source, any will do
    set_input(&Gui::aileron, 100);
    run();
    EXPECT_EQ(MIXER_GetInputs()[SRC_FIRST_CHANNEL], 10);
    run(4);
    EXPECT_EQ(MIXER_GetInputs()[SRC_FIRST_CHANNEL], 50);
    set_input(&Gui::aileron, -100);
    run();
    EXPECT_EQ(MIXER_GetInputs()[SRC_FIRST_CHANNEL], 40);

    // A delay value of 0 passes the target at once; 50 % gives 20 per run.
    Model.mixers[1].scalar = 0;
    run();
    EXPECT_EQ(Channels[0], -10000);
    // The delay value is now 5000 and the step 100000 / 5000 = 20, twice that at 100 %. A larger
    // delay value therefore means a slower channel.
    Model.mixers[1].scalar = 50;
    set_input(&Gui::aileron, 0);
    run();
    EXPECT_EQ(Channels[0], -10000 + 20);
}

// Calls the single mixer step directly, with the previous channel value as an optional pointer.
// With nullptr there is nothing to move from, so the target of 7000 stays. With a previous value
// of 0 the channel moves by one step, 50000 / 3500 = 14 after integer division, from 0 toward
// 7000.
TEST_F(MixerTest, DelayWithoutPreviousValuePassesThrough) {
    s32 values[MIXER_NUM_RAW] = {};
    values[INP_AILERON] = 7000;
    Mixer follow = mix(INP_AILERON, 0);
    Mixer delay = mix(INP_AILERON, 0, 100, 0, MUX_DELAY);
    MIXER_ApplyMixer(&follow, values, nullptr);
    MIXER_ApplyMixer(&delay, values, nullptr);
    EXPECT_EQ(values[SRC_FIRST_CHANNEL], 7000);
    const s32 previous = 0;
    MIXER_ApplyMixer(&delay, values, &previous);
    EXPECT_EQ(values[SRC_FIRST_CHANNEL], 14);  // 70 % value: rate 50000 / 3500
}

// ------------------------------------------------------------------ channel order
TEST_F(MixerTest, ChannelReadingAnotherChannelSeesThisRunInEitherListOrder) {
    for (bool reader_first : {true, false}) {
        SetUp();
        Mixer reader = mix(SRC_FIRST_CHANNEL + 0, 1, 50);  // Ch2 = Ch1 / 2
        Mixer source = mix(INP_AILERON, 0);
        if (reader_first)
            set_mixers({reader, source});
        else
            set_mixers({source, reader});
        // No new mixers are passed; the call is made only to repack and sort what is already in
        // the list.
        ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
        EXPECT_EQ(Model.mixers[0].dest, 0) << reader_first;
        EXPECT_EQ(Model.mixers[1].dest, 1) << reader_first;
        set_input(&Gui::aileron, 80);
        run();
        EXPECT_EQ(Channels[0], 8000);
        EXPECT_EQ(Channels[1], 4000) << "reader first: " << reader_first;
    }
}

TEST_F(MixerTest, SwitchOnAnotherChannelCountsAsDependency) {
    // Ch1's mixer is switched by Ch3, which is computed from the gear switch.
    set_mixers({mix(INP_AILERON, 0, 100, 0, MUX_REPLACE, SRC_FIRST_CHANNEL + 2), mix(INP_GEAR1, 2)});
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    EXPECT_EQ(Model.mixers[0].dest, 2);
    EXPECT_EQ(Model.mixers[1].dest, 0);
}

TEST_F(MixerTest, CircularDependenciesKeepEveryMixer) {
    // Ch3 -> Ch2 -> Ch1 -> Ch3 form a circle; Ch5 reads Ch4, which reads nothing.
    set_mixers({mix(INP_AILERON, 4), mix(SRC_FIRST_CHANNEL + 3, 4, 100, 0, MUX_ADD),
                mix(SRC_FIRST_CHANNEL + 2, 0), mix(SRC_FIRST_CHANNEL + 0, 1), mix(SRC_FIRST_CHANNEL + 1, 2),
                mix(INP_THROTTLE, 3), mix(INP_ELEVATOR, 1, 100, 0, MUX_ADD)});
    // Taken before sorting, so that a channel dropped for being part of a circle would show up as
    // a smaller count.
    const int before = used_mixers();
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    ASSERT_EQ(used_mixers(), before);
    // Placed first: Ch4, then Ch5; the circle follows in channel order with each
    // channel's mixers in their old order.
    const int dests[] = {3, 4, 4, 0, 1, 1, 2};
    for (int i = 0; i < before; i++) EXPECT_EQ(Model.mixers[i].dest, dests[i]) << i;
    EXPECT_EQ(Model.mixers[1].src, INP_AILERON);
    EXPECT_EQ(Model.mixers[4].src, SRC_FIRST_CHANNEL + 0);
    EXPECT_EQ(Model.mixers[5].src, INP_ELEVATOR);
    // A channel placed after the channel it reads sees the previous run's value.
    set_mixers({mix(SRC_FIRST_CHANNEL + 1, 0),
                mix(INP_AILERON, 1, 100, 0, MUX_REPLACE, SRC_FIRST_CHANNEL + 0), Mixer{}, Mixer{}, Mixer{},
                Mixer{}, Mixer{}});
    // These two channels depend on each other, one through its source and one through its switch,
    // so channel order decides and channel 1 is computed first. It reads channel 2 as still 0,
    // which keeps the switch of channel 2 off in the same run. The empty entries above clear the
    // seven slots used before.
    MIXER_SetMixers(nullptr, 0);
    set_input(&Gui::aileron, 40);
    run();
    EXPECT_EQ(Channels[0], 0);
    EXPECT_EQ(Channels[1], 0);  // switched by Ch1, which was 0 before
}

// ------------------------------------------------------------------ swash plate
struct SwashCase {
    SwashType type;
    u8 invert;
    u8 mix_ail;
    s32 out1, out2, out3;
};

// The expected values follow from aileron 2000, elevator 4000 and collective 6000. For type 120
// the outputs are 6000 - 4000 = 2000, 6000 + 2000 + 2000 = 10000 and 6000 + 2000 - 2000 = 6000.
// Type 120X swaps the roles of aileron and elevator. Invert bit 1 negates the elevator, 2 the
// aileron and 4 the collective, and an aileron mix of 50 halves its 2000 to 1000. Type NONE passes
// the inputs on without inverting them, while an unknown type still applies inversion and mix.
TEST_F(MixerTest, SwashPlateTypes) {
    // Virtual channels 1..3 carry aileron 20 %, elevator 40 %, collective 60 %.
    const SwashCase cases[] = {
        {SWASH_TYPE_NONE, 7, 100, 2000, 4000, 6000},  {SWASH_TYPE_120, 0, 100, 2000, 10000, 6000},
        {SWASH_TYPE_120X, 0, 100, 4000, 11000, 3000}, {SWASH_TYPE_140, 0, 100, 2000, 12000, 8000},
        {SWASH_TYPE_90, 0, 100, 2000, 8000, 4000},    {SWASH_TYPE_120, 1, 100, 10000, 6000, 2000},
        {SWASH_TYPE_90, 2, 100, 2000, 4000, 8000},    {SWASH_TYPE_140, 4, 100, -10000, 0, -4000},
        {SWASH_TYPE_120, 0, 50, 2000, 9000, 7000},    {(SwashType)7, 2, 50, -2000, 4000, 6000},
    };
    for (const SwashCase &c : cases) {
        SetUp();
        // Destinations 12 to 14 are the virtual channels from which the cyclic templates take
        // their input. The real outputs 3 to 5 have no mixers of their own.
        set_mixers({mix(INP_AILERON, 12), mix(INP_ELEVATOR, 13), mix(INP_THROTTLE, 14)});
        MIXER_SetTemplate(3, MIXERTEMPLATE_CYC1);
        MIXER_SetTemplate(4, MIXERTEMPLATE_CYC2);
        MIXER_SetTemplate(5, MIXERTEMPLATE_CYC3);
        Model.swash_type = c.type;
        Model.swash_invert = c.invert;
        Model.swashmix[0] = c.mix_ail;
        set_input(&Gui::aileron, 20);
        set_input(&Gui::elevator, 40);
        set_input(&Gui::throttle, 60);
        run();
        EXPECT_EQ(Channels[3], c.out1) << "type " << c.type << " invert " << (int)c.invert;
        EXPECT_EQ(Channels[4], c.out2) << "type " << c.type << " invert " << (int)c.invert;
        EXPECT_EQ(Channels[5], c.out3) << "type " << c.type << " invert " << (int)c.invert;
    }
}

// ------------------------------------------------------------------ limits
struct LimitCase {
    const char *what;
    int ail, scalar;
    u8 max, min, scale, scale_neg, flags, speed;
    s16 subtrim;
    s32 expected;
};

// The rows pin the order of the output steps: scale, reverse, sub-trim, then the travel limits.
// With scale before reverse, 6000 keeps the positive scale of 100 and becomes -6000; reversing
// first would pick the negative scale of 50 and give -3000. A negative scale of 0 means that the
// positive one serves both sides. The min limit is stored as a positive amount, so 50 stops at
// -5000.
TEST_F(MixerTest, LimitSteps) {
    const LimitCase cases[] = {
        {"travel max", 100, 120, 100, 50, 100, 0, 0, 0, 0, 10000},
        {"travel min", -80, 100, 100, 50, 100, 0, 0, 0, 0, -5000},
        {"negative scale", -100, 100, 150, 150, 100, 50, 0, 0, 0, -5000},
        {"positive scale untouched by negative scale", 100, 100, 150, 150, 100, 50, 0, 0, 0, 10000},
        {"scale both sides", -60, 100, 150, 150, 50, 0, 0, 0, 0, -3000},
        {"scale before reverse", 60, 100, 150, 150, 100, 50, CH_REVERSE, 0, 0, -6000},
        {"reverse before sub-trim", 60, 100, 150, 150, 100, 0, CH_REVERSE, 0, 100, -5000},
        {"sub-trim in tenths of a percent", 0, 100, 150, 150, 100, 0, 0, 0, -25, -250},
        {"travel after sub-trim", 100, 100, 100, 100, 100, 0, 0, 0, 100, 10000},
        {"speed from rest", 100, 100, 150, 150, 100, 0, 0, 100, 0, 833},
        {"slowest speed", -100, 100, 150, 150, 100, 0, 0, 1, 0, -8},
        {"fastest speed", 100, 100, 150, 150, 100, 0, 0, 250, 0, 2083},
    };
    for (const LimitCase &c : cases) {
        SetUp();
        set_mixers({mix(INP_AILERON, 0, c.scalar)});
        Limit &l = Model.limits[0];
        l.max = c.max;
        l.min = c.min;
        l.servoscale = c.scale;
        l.servoscale_neg = c.scale_neg;
        l.flags = c.flags;
        // The step per run is speed * 25 / 3 with the fraction dropped: 100 gives 833, 250 gives
        // 2083 and 1 gives 8. A speed of 0 means no slowing.
        l.speed = c.speed;
        l.subtrim = c.subtrim;
        set_input(&Gui::aileron, c.ail);
        run();
        EXPECT_EQ(Channels[0], c.expected) << c.what;
    }
}

// Twelve steps of 833 reach 9996. The thirteenth run has only 4 units left and must land exactly
// on the target, not overshoot it or swing around it.
TEST_F(MixerTest, SpeedTakesThirteenRunsAtHundred) {
    set_mixers({mix(INP_AILERON, 0)});
    Model.limits[0].speed = 100;
    set_input(&Gui::aileron, 100);
    for (int i = 1; i <= 12; i++) {
        run();
        ASSERT_EQ(Channels[0], 833 * i);
    }
    run();
    EXPECT_EQ(Channels[0], 10000);
    run();
    EXPECT_EQ(Channels[0], 10000);
}

TEST_F(MixerTest, SafetySwitchOverridesSpeedAndComesBeforeReverse) {
    set_mixers({mix(INP_AILERON, 0)});
    Limit &l = Model.limits[0];
    l.speed = 10;
    l.safetysw = INP_GEAR1;
    l.safetyval = -100;
    set_input(&Gui::aileron, 100);
    // Speed 10 moves 83 units per run, so the 10000 units need 121 runs; 200 leaves room to spare.
    run(200);
    ASSERT_EQ(Channels[0], 10000);
    gui.gear = 1;
    run();
    EXPECT_EQ(Channels[0], -10000);  // at once, not at the servo speed
    l.flags = CH_REVERSE;
    run();
    EXPECT_EQ(Channels[0], 10000);  // the safety value is reversed like any other
    // Puts the output back at -10000 before the switch is released, so that the next step is
    // measured from there.
    l.flags = 0;
    run();
    gui.gear = 0;
    run();
    EXPECT_EQ(Channels[0], -10000 + 83);  // back to the stick at the servo speed
}

// The stick is at full deflection but no mixer reads it, so just two values may differ from 0: the
// sub-trim of 55 tenths of a percent, 550, and the trim of 30 steps at 10 units each, 300.
TEST_F(MixerTest, NoMixersGiveOnlyTrimsAndSubtrims) {
    Model.limits[2].subtrim = 55;
    Model.trims[0].src = SRC_FIRST_CHANNEL + 4;  // a trim acting on channel 5 itself
    Model.trims[0].step = 1;
    Model.trims[0].value[0] = 30;
    set_input(&Gui::aileron, 100);
    run();
    const s32 expected[NUM_OUT_CHANNELS] = {0, 0, 550, 0, 300, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) EXPECT_EQ(Channels[i], expected[i]) << i;
}

// Removing the last mixer of a channel must not make its servo jump to the centre, so the channel
// holds 6000 although the stick has moved on.
TEST_F(MixerTest, DestinationThatLosesItsMixersKeepsItsValue) {
    Mixer m = mix(INP_AILERON, 0);
    ASSERT_EQ(MIXER_SetMixers(&m, 1), 1);
    set_input(&Gui::aileron, 60);
    run();
    ASSERT_EQ(Channels[0], 6000);
    // unused
    Model.mixers[0].src = 0;
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    set_input(&Gui::aileron, -100);
    run();
    EXPECT_EQ(Channels[0], 6000);
}

// ------------------------------------------------------------------ trainer
TEST_F(MixerTest, StickTrainerReplacesInputs) {
    set_mixers({mix(INP_AILERON, 0), mix(INP_ELEVATOR, 1)});
    // The upper two bits hold the PPM mode and the low bits the number of inputs. Here PPM input 3
    // stands in for the aileron input, so the mixers still run on the replaced value.
    Model.num_ppmin = (PPM_IN_TRAIN2 << 6) | 4;
    Model.ppm_map[2] = INP_AILERON;
    Model.train_sw = INP_TRN1;
    // PPM values are kept in an unsigned array but read as signed numbers, so a negative value is
    // cast through s16 to keep its bit pattern.
    ppmChannels[2] = (u16)(s16)-3000;
    set_input(&Gui::aileron, 60);
    set_input(&Gui::elevator, 40);
    run();
    EXPECT_EQ(Channels[0], 6000) << "trainer switch off";
    gui.trn = 1;
    run();
    EXPECT_EQ(Channels[0], 6000) << "no signal: the input holds";
    // Moving the stick tells holding apart from falling back to the stick: both gave 6000 in the
    // run before, but now a fallback would give -10000.
    set_input(&Gui::aileron, -100);
    run();
    EXPECT_EQ(Channels[0], 6000) << "no signal: the input holds";
    ppmSync = 1;
    run();
    EXPECT_EQ(Channels[0], -3000);
    EXPECT_EQ(Channels[1], 4000) << "unmapped inputs stay on the sticks";
    Model.train_sw = 0x80 | INP_TRN1;
    run();
    EXPECT_EQ(Channels[0], -10000) << "inverted trainer switch is off";
}

// In this mode the PPM value replaces the finished output, after reverse and limits, where the
// stick mode replaces an input ahead of the mixers. So 2500 comes out as it is, although the
// channel is set to reverse and turns the student's own 6000 into -6000.
TEST_F(MixerTest, ChannelTrainerReplacesOutputsWithoutLimits) {
    set_mixers({mix(INP_AILERON, 0), mix(INP_ELEVATOR, 1)});
    Model.num_ppmin = (PPM_IN_TRAIN1 << 6) | 4;
    Model.ppm_map[1] = 0;  // PPM input 2 replaces channel 1
    Model.train_sw = INP_TRN1;
    Model.limits[0].flags = CH_REVERSE;
    ppmChannels[1] = 2500;
    set_input(&Gui::aileron, 60);
    run();
    EXPECT_EQ(Channels[0], -6000);
    gui.trn = 1;
    set_input(&Gui::aileron, 20);
    run();
    EXPECT_EQ(Channels[0], -6000) << "no signal: the last output holds";
    ppmSync = 1;
    run();
    EXPECT_EQ(Channels[0], 2500) << "no reverse, no limits";
    EXPECT_EQ(MIXER_GetChannel(0, APPLY_SAFETY), 2500);
}

TEST_F(MixerTest, PpmInputsAsSources) {
    set_mixers({mix(SRC_FIRST_PPM + 0, 0), mix(SRC_FIRST_PPM + 1, 1), mix(SRC_FIRST_PPM + 2, 2)});
    // Two inputs are configured, so the third source has to read 0 even though its array slot
    // holds 3000.
    Model.num_ppmin = (PPM_IN_SOURCE << 6) | 2;
    ppmChannels[0] = 1000;
    ppmChannels[1] = (u16)(s16)-2000;
    ppmChannels[2] = 3000;
    run();
    EXPECT_EQ(Channels[0], 0) << "no signal";
    ppmSync = 1;
    run();
    EXPECT_EQ(Channels[0], 1000);
    EXPECT_EQ(Channels[1], -2000);
    EXPECT_EQ(Channels[2], 0) << "beyond the configured count";
}

// ------------------------------------------------------------------ stick mode and trims
TEST_F(MixerTest, StickModeMapsInputs) {
    // Row by mode, column by stick number. Mode 2 swaps 2 with 3, mode 3 swaps 1 with 4, and mode
    // 4 does both. As these are plain swaps, the same mapping serves from physical to logical and
    // back. Inputs above 4, such as AUX2, pass through unchanged.
    const unsigned mapped[4][5] = {{0, 1, 2, 3, 4}, {0, 1, 3, 2, 4}, {0, 4, 2, 3, 1}, {0, 4, 3, 2, 1}};
    for (int mode = 1; mode <= 4; mode++) {
        Transmitter.mode = (u8)mode;
        for (unsigned i = 0; i <= 4; i++) EXPECT_EQ(MIXER_MapChannel(i), mapped[mode - 1][i]) << mode;
        EXPECT_EQ(MIXER_MapChannel(INP_AUX2), (unsigned)INP_AUX2);
    }
    // Mode 2: logical THR is read from the left vertical stick (physical 2).
    Transmitter.mode = MODE_2;
    set_mixers({mix(INP_THROTTLE, 2)});
    set_input(&Gui::elevator, 60);  // physical input 2
    run();
    EXPECT_EQ(Channels[2], 6000);
}

TEST_F(MixerTest, TrimFollowsStickModeInEveryMode) {
    // One trim on physical stick s (1..4); every logical stick feeds its own
    // channel with the use-trim flag; the trim shows on the channel of the
    // logical input that stick feeds.
    for (int mode = 1; mode <= 4; mode++) {
        for (unsigned stick = 1; stick <= 4; stick++) {
            SetUp();
            // Must come after SetUp, which puts the mode back to MODE_1.
            Transmitter.mode = (u8)mode;
            for (unsigned ch = 0; ch < 4; ch++) {
                Model.mixers[ch] = mix(ch + 1, ch);
                MIXER_SET_APPLY_TRIM(&Model.mixers[ch], 1);
            }
            Model.trims[0].src = (u8)stick;
            Model.trims[0].step = 1;
            Model.trims[0].value[0] = 10;
            run();
            // Logical inputs count from 1 and channels from 0, so the trim of 10 steps, 100 units,
            // is expected on channel index logical - 1 and nowhere else.
            const unsigned logical = MIXER_MapChannel(stick);
            for (unsigned ch = 0; ch < 4; ch++)
                EXPECT_EQ(Channels[ch], ch + 1 == logical ? 100 : 0) << "mode " << mode << " stick " << stick;
            EXPECT_EQ(MIXER_SourceHasTrim(logical), 1);
        }
    }
    // The common example: mode 2, trim on stick 2 acts on THR.
    Transmitter.mode = MODE_2;
    EXPECT_EQ(MIXER_MapChannel(2), (unsigned)INP_THROTTLE);
}

TEST_F(MixerTest, TrimOnInvertedSourceAndWithoutFlag) {
    Model.mixers[0] = mix(0x80 | INP_AILERON, 0);
    MIXER_SET_APPLY_TRIM(&Model.mixers[0], 1);
    Model.mixers[1] = mix(INP_AILERON, 1);  // no use-trim flag
    Model.trims[0].src = INP_AILERON;
    Model.trims[0].step = 5;
    Model.trims[0].value[0] = 4;
    set_input(&Gui::aileron, 20);
    run();
    // The trim is 4 * 5 * 10 = 200 units. It joins the stick before the inversion, so 2000 + 200
    // becomes -2200; adding it afterwards would give -1800 and the trim would work against the
    // stick.
    EXPECT_EQ(Channels[0], -2000 - 200);
    EXPECT_EQ(Channels[1], 2000);
}

// Below step 10 a trim is worth value * step * 10 units, so -10 at step 5 gives -500. From step 10
// on, one count is a full percent, so -3 at step 150 gives -300; such a step changes only how far
// a button press moves the value.
TEST_F(MixerTest, TrimValueStepsAndSwitchPositions) {
    struct {
        u8 step;
        s8 value;
        s32 expected;
    } steps[] = {{1, 11, 110},   {5, -10, -500},  {9, 1, 90},
                 {10, 10, 1000}, {150, -3, -300}, {TRIM_ONOFF, 100, 10000}};
    for (const auto &c : steps) {
        Model.trims[3].step = c.step;
        Model.trims[3].value[0] = c.value;
        EXPECT_EQ(MIXER_GetTrimValue(3), c.expected) << (int)c.step;
    }
    Trim &t = Model.trims[1];
    // The trim names the first position of a three-way switch, and the position now active picks
    // one of the three stored values. A run is needed after moving the switch so that the mixer
    // reads its new position.
    t.sw = INP_FMOD0;
    t.step = 10;
    t.value[0] = 1;
    t.value[1] = 2;
    t.value[2] = 3;
    for (int pos = 0; pos < 3; pos++) {
        gui.fmod = pos;
        run();
        EXPECT_EQ(MIXER_GetTrimValue(1), (pos + 1) * 100) << pos;
        EXPECT_EQ(MIXER_GetTrim(1), &t.value[pos]);
    }
}

// ------------------------------------------------------------------ trim buttons
class TrimButtonTest : public MixerTest {
   protected:
    void SetUp() override {
        // The base reset wipes the whole Model, so it has to run before the trim is set up.
        MixerTest::SetUp();
        Trim &t = Model.trims[0];
        t.src = INP_AILERON;
        t.neg = BUT_TRIM_RH_NEG;
        t.pos = BUT_TRIM_RH_POS;
        t.step = 1;
    }
    // Feeds one button event straight to the trim code, past the button handler, and returns the
    // first stored value of trim 0. A test whose switch selects another value has to read that one
    // from the Model itself.
    static s8 press(unsigned button, unsigned flags = BUTTON_PRESS) {
        MIXER_UpdateTrim(CHAN_ButtonMask(button), flags, nullptr);
        return Model.trims[0].value[0];
    }
};

TEST_F(TrimButtonTest, StepsAndStops) {
    for (int i = 0; i < 11; i++) press(BUT_TRIM_RH_POS);
    EXPECT_EQ(Model.trims[0].value[0], 11);
    EXPECT_EQ(MIXER_GetTrimValue(0), 110);  // 1.1 %
    EXPECT_EQ(press(BUT_TRIM_RH_POS, BUTTON_RELEASE), 11) << "releases do nothing";
    EXPECT_EQ(press(BUT_TRIM_RH_NEG, BUTTON_LONGPRESS), 2) << "long press steps by 9";
    EXPECT_EQ(press(BUT_TRIM_RH_NEG, BUTTON_LONGPRESS), 0) << "crossing zero stops there";
    EXPECT_EQ(press(BUT_TRIM_RH_NEG, BUTTON_LONGPRESS), -9) << "and goes on from zero";
    Model.trims[0].value[0] = -1;
    EXPECT_EQ(press(BUT_TRIM_RH_POS), 0);
    Model.trims[0].value[0] = 98;
    EXPECT_EQ(press(BUT_TRIM_RH_POS, BUTTON_LONGPRESS), 100);
    Model.trims[0].value[0] = -95;
    EXPECT_EQ(press(BUT_TRIM_RH_NEG, BUTTON_LONGPRESS), -100);
    EXPECT_EQ(press(BUT_TRIM_LH_POS), -100) << "a button of no trim";
}

// A step below 10 moves the value by one count, as its size already goes into the trim value.
// Above that the press moves step / 10 counts, rounded down, so 20 gives 2 and 99 gives 9, while
// the coarse step 150 gives 60. A long press moves nine times as far, 18 for step 20, and stops at
// 100.
TEST_F(TrimButtonTest, StepSizes) {
    struct {
        u8 step;
        unsigned flags;
        s8 expected;
    } cases[] = {{5, BUTTON_PRESS, 1},        {10, BUTTON_LONGPRESS, 9}, {20, BUTTON_PRESS, 2},
                 {20, BUTTON_LONGPRESS, 18},  {99, BUTTON_PRESS, 9},     {150, BUTTON_PRESS, 60},
                 {190, BUTTON_LONGPRESS, 100}};
    for (const auto &c : cases) {
        Model.trims[0].step = c.step;
        Model.trims[0].value[0] = 0;
        EXPECT_EQ(press(BUT_TRIM_RH_POS, c.flags), c.expected) << (int)c.step;
    }
}

// A toggle changes sides on each press, whichever button is used, and goes to -100 from its start
// at 0. On/off takes the side from the button and ignores releases. Momentary is the kind that
// reacts to a release: 100 while held, -100 afterwards.
TEST_F(TrimButtonTest, SwitchKinds) {
    Trim &t = Model.trims[0];
    t.step = TRIM_TOGGLE;
    EXPECT_EQ(press(BUT_TRIM_RH_POS), -100);
    EXPECT_EQ(press(BUT_TRIM_RH_NEG), 100);
    EXPECT_EQ(press(BUT_TRIM_RH_NEG, BUTTON_RELEASE), 100);
    t.step = TRIM_ONOFF;
    EXPECT_EQ(press(BUT_TRIM_RH_NEG), -100);
    EXPECT_EQ(press(BUT_TRIM_RH_NEG, BUTTON_RELEASE), -100);
    EXPECT_EQ(press(BUT_TRIM_RH_POS), 100);
    EXPECT_EQ(press(BUT_TRIM_RH_POS, BUTTON_LONGPRESS), 100);
    t.step = TRIM_MOMENTARY;
    EXPECT_EQ(press(BUT_TRIM_RH_NEG), 100);
    EXPECT_EQ(press(BUT_TRIM_RH_NEG, BUTTON_RELEASE), -100);
    EXPECT_EQ(MIXER_GetTrimValue(0), -10000);
}

// With the switch in its second position the press must change value[1] alone; value[0] still
// belongs to the first position.
TEST_F(TrimButtonTest, ActsOnTheSelectedTrimValue) {
    Model.trims[0].sw = INP_GEAR0;
    gui.gear = 1;
    run();
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(Model.trims[0].value[0], 0);
    EXPECT_EQ(Model.trims[0].value[1], 1);
}

// The trim buttons through the real button handler: press, hold, stop at the
// end of travel.
TEST_F(TrimButtonTest, ThroughTheButtonHandler) {
    EMU_ClockSetVirtual(1);
    // Time moves only when the test sets it, so the long press at 501 ms and the repeats are exact
    // and do not depend on how fast the machine is.
    EMU_ClockSetMs(10000);
    BUTTON_Reset();
    MIXER_RegisterTrimButtons();
    Model.trims[0].value[0] = -5;
    gui.buttons = CHAN_ButtonMask(BUT_TRIM_RH_POS);
    BUTTON_Handler();
    EXPECT_EQ(Model.trims[0].value[0], -4);
    EMU_ClockSetMs(10501);
    BUTTON_Handler();
    // The long press would move -4 by 9 to 5, but crossing zero stops at 0. The user can then find
    // the centre by holding the button, and has to release it before the trim moves on.
    EXPECT_EQ(Model.trims[0].value[0], 0) << "a long press stops at the centre";
    for (u32 t = 10601; t < 11500; t += 100) {
        EMU_ClockSetMs(t);
        BUTTON_Handler();
    }
    EXPECT_EQ(Model.trims[0].value[0], 0) << "and the hold repeats no more";
    gui.buttons = 0;
    BUTTON_Handler();
    gui.buttons = CHAN_ButtonMask(BUT_TRIM_RH_POS);
    BUTTON_Handler();
    EXPECT_EQ(Model.trims[0].value[0], 1) << "a new press moves on";
    // Buttons that no trim uses are left to other handlers.
    Model.trims[0].pos = BUT_TRIM_LV_POS;
    MIXER_RegisterTrimButtons();
    gui.buttons = 0;
    BUTTON_Handler();
    gui.buttons = CHAN_ButtonMask(BUT_TRIM_RH_POS);
    BUTTON_Handler();
    EXPECT_EQ(Model.trims[0].value[0], 1);
    gui.buttons = 0;
    BUTTON_Handler();
    // The button state and the clock are shared with later tests, so both are put back.
    BUTTON_Reset();
    EMU_ClockSetVirtual(0);
}

// Trim tones are heard through the sound output; the period of the rendered
// wave (in samples at 44100 Hz) tells the frequency.
int sound_ok() {
    return 0;
}
void sound_nothing() {}
// Every hook does nothing or returns 0, so the sound code runs without an audio device and the
// tests pull the samples out themselves with SOUND_Render.
const Backend kToneBackend = {sound_nothing, sound_nothing, sound_nothing, sound_nothing, sound_nothing,
                              sound_nothing, sound_ok,      sound_ok,      sound_nothing, sound_nothing};

class TrimToneTest : public TrimButtonTest {
   protected:
    void SetUp() override {
        TrimButtonTest::SetUp();
        // The silent backend is in place before SOUND_Init runs, so no real device is involved
        // from the start.
        BACKEND_Use(&kToneBackend);
        SOUND_Init();
        EMU_ClockSetVirtual(1);
        now = 20000;
        EMU_ClockSetMs(now);
        Transmitter.volume = 10;
    }
    void TearDown() override {
        // Plays out what is left, so that no tone reaches the next test, before the real clock and
        // the backend return.
        drain();
        EMU_ClockSetVirtual(0);
        BACKEND_Use(nullptr);
    }
    void later(u32 ms) {
        now += ms;
        EMU_ClockSetMs(now);
    }
    static void drain() {
        // Samples come as interleaved stereo, two floats per frame, so the buffer is twice the
        // frame count. SOUND_Render returns 0 once nothing is left to play.
        std::vector<float> buf(2 * 8000);
        while (SOUND_Render(buf.data(), 8000)) {
        }
    }
    // Period of the tone now playing, 0 when silent; the tone is then played out.
    static unsigned period() {
        if (!SOUND_Playing()) return 0;
        std::vector<float> buf(2 * 1000);
        SOUND_Render(buf.data(), 1000);
        unsigned result = 0;
        // Looks for the smallest shift at which 400 left-channel samples repeat. Starting from 1
        // finds the period itself and not a multiple of it. The comparison can be exact because a
        // period is a whole number of samples, such as 44100 / 1300 = 33. The highest index is 399
        // + 250 = 649, within the 1000 frames rendered.
        for (unsigned k = 1; k <= 250 && !result; k++) {
            bool same = true;
            for (unsigned i = 0; i < 400 && same; i++) same = buf[2 * i] == buf[2 * (i + k)];
            if (same) result = k;
        }
        drain();
        return result;
    }
    u32 now = 0;
};

TEST_F(TrimToneTest, TonesFollowTheTrim) {
    Model.trims[0].value[0] = -1;
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(period(), 44100u / 3951) << "reaching the centre";
    // The tone before has already been played out, but the clock has not moved. The silence
    // therefore comes from the 150 ms spacing and not from a tone still sounding; the trim itself
    // still steps to 1.
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(period(), 0u) << "at most one tone per 150 ms";
    later(150);
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(period(), 44100u / 1300) << "away from the centre";
    later(150);
    press(BUT_TRIM_RH_NEG);
    EXPECT_EQ(period(), 44100u / 1000) << "toward the centre";
    later(150);
    press(BUT_TRIM_RH_POS, BUTTON_LONGPRESS);
    ASSERT_EQ(Model.trims[0].value[0], 10);
    EXPECT_EQ(period(), 44100u / 1100) << "long-press steps rise with the value";
    Model.trims[0].value[0] = 95;
    later(150);
    press(BUT_TRIM_RH_POS, BUTTON_LONGPRESS);
    EXPECT_EQ(period(), 44100u / 2000) << "at the end of travel";
    // One millisecond short of the spacing, so another tone would be dropped here. The centre tone
    // has to sound all the same, since it tells the user to stop.
    later(149);
    Model.trims[0].value[0] = 1;
    press(BUT_TRIM_RH_NEG);
    EXPECT_EQ(period(), 44100u / 3951) << "the centre tone is never held back";
    later(150);
    Model.trims[0].step = TRIM_TOGGLE;
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(period(), 0u) << "trim switches are silent";
}

TEST_F(TrimToneTest, VolumeFollowsTheSetting) {
    for (u8 volume : {10, 5, 0}) {
        Transmitter.volume = volume;
        Model.trims[0].value[0] = 0;
        // Lets the tone spacing pass, or the second and third volume would have no tone to
        // measure.
        later(150);
        press(BUT_TRIM_RH_POS);
        ASSERT_TRUE(SOUND_Playing());
        std::vector<float> buf(2 * 200);
        // The tone away from the centre repeats every 33 samples, so 200 frames hold about six
        // full waves and are sure to contain its peak.
        SOUND_Render(buf.data(), 200);
        float peak = 0;
        for (float v : buf) peak = std::max(peak, v);
        EXPECT_NEAR(peak, volume / 10.0f, 0.02f) << (int)volume;
        // 100 ms of tone, then silence.
        std::vector<float> rest(2 * 4410);
        // The tone lasts 4410 frames, 100 ms at 44100 Hz. With 200 already taken, 4209 more leave
        // exactly one, so the result is still 1; the last frame then turns it to 0. This holds for
        // volume 0 too, where the tone runs but cannot be heard.
        EXPECT_EQ(SOUND_Render(rest.data(), 4410 - 200 - 1), 1);
        EXPECT_EQ(SOUND_Render(rest.data(), 1), 0);
    }
}

// ------------------------------------------------------------------ list upkeep
TEST_F(MixerTest, SetMixersRefusesWhenTheListWouldOverflow) {
    // Fills 82 of the 88 slots: 80 on channels 2 to 6 and two on channel 1. New mixers for channel
    // 1 replace its own two, so 6 free slots plus those 2 make the 8 in the message.
    for (int i = 0; i < 80; i++) Model.mixers[i] = mix(INP_AILERON, 1 + i % 5);
    Model.mixers[80] = mix(INP_THROTTLE, 0);
    Model.mixers[81] = mix(INP_THROTTLE, 0);
    const struct Model before = Model;
    Mixer add[10];
    for (auto &m : add) m = mix(INP_ELEVATOR, 0);
    CONSOLE_CaptureBegin();
    EXPECT_EQ(MIXER_SetMixers(add, 10), 0);
    const std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_EQ(out, "Need 10 free mixers, but only 8 are available\n");
    // A refusal has to leave the whole model byte for byte as it was, with no old mixers removed
    // and nothing sorted yet.
    EXPECT_EQ(std::memcmp(&before, &Model, sizeof Model), 0);
    // Exactly filling the list is fine: the destination's own mixers are replaced.
    EXPECT_EQ(MIXER_SetMixers(add, 8), 1);
    EXPECT_EQ(used_mixers(), 88);
    Mixer one[1];
    MIXER_GetMixers(0, one, 1);
    EXPECT_EQ(one[0].src, INP_ELEVATOR);
}

TEST_F(MixerTest, SetMixersPacksAndReplaces) {
    MIXER_SetTemplate(6, MIXERTEMPLATE_NONE);
    MIXER_SetTemplate(7, MIXERTEMPLATE_CYC2);
    MIXER_SetTemplate(2, MIXERTEMPLATE_COMPLEX);
    set_mixers({mix(INP_AILERON, 0), Mixer{}, mix(INP_ELEVATOR, 6), mix(INP_RUDDER, 7), mix(INP_THROTTLE, 1),
                mix(INP_AUX2, 0, 100, 0, MUX_ADD)});
    Mixer fresh[4] = {mix(INP_AUX3, 0), mix(0, 0), mix(0x80, 0), mix(0, 0, 30)};
    CURVE_SET_TYPE(&fresh[3].curve, CURVE_FIXED);
    ASSERT_EQ(MIXER_SetMixers(fresh, 4), 1);
    // Left: Ch2's mixer, then the new Ch1 mixers (sourceless ones dropped, the
    // fixed-curve one given a source); free slots and mixers on channels without
    // a template or with a cyclic one are gone.
    ASSERT_EQ(used_mixers(), 3);
    Mixer ch1[4];
    ASSERT_EQ(MIXER_GetMixers(0, ch1, 4), 2);
    EXPECT_EQ(ch1[0].src, INP_AUX3);
    EXPECT_EQ(ch1[1].src, 1);
    EXPECT_EQ(ch1[1].scalar, 30);
    // The flag was not set in the new mixers; a channel with the simple template gets it from
    // MIXER_SetMixers.
    EXPECT_TRUE(MIXER_APPLY_TRIM(&ch1[0]));
    EXPECT_EQ(Model.mixers[0].dest, 0);
    EXPECT_EQ(Model.mixers[2].dest, 1);
    for (int i = used_mixers(); i < NUM_MIXERS; i++) ASSERT_EQ(Model.mixers[i].src, 0);
    // A complex channel keeps the use-trim flag as given.
    Mixer plain = mix(INP_AUX4, 2);
    ASSERT_EQ(MIXER_SetMixers(&plain, 1), 1);
    Mixer got;
    ASSERT_EQ(MIXER_GetMixers(2, &got, 1), 1);
    EXPECT_FALSE(MIXER_APPLY_TRIM(&got));
}

// Three mixers act on channel 2 but the buffer holds two, so the copy has to stop there and return
// 2. A channel without mixers returns 0.
TEST_F(MixerTest, GetMixersCopiesInListOrderUpToCount) {
    set_mixers({mix(INP_AILERON, 1), mix(INP_ELEVATOR, 0), mix(INP_THROTTLE, 1), mix(INP_RUDDER, 1)});
    Mixer out[2];
    ASSERT_EQ(MIXER_GetMixers(1, out, 2), 2);
    EXPECT_EQ(out[0].src, INP_AILERON);
    EXPECT_EQ(out[1].src, INP_THROTTLE);
    EXPECT_EQ(MIXER_GetMixers(5, out, 2), 0);
}

// ------------------------------------------------------------------ source values
TEST_F(MixerTest, SourceValuesAndBooleans) {
    set_mixers({mix(INP_AILERON, 0), mix(INP_AILERON, 12, 50)});
    Model.limits[0].flags = CH_REVERSE;
    Model.limits[0].safetysw = INP_GEAR1;
    Model.limits[0].safetyval = -95;
    set_input(&Gui::aileron, 80);
    run();
    EXPECT_EQ(MIXER_GetSourceVal(INP_AILERON, APPLY_ALL), 8000);
    EXPECT_EQ(MIXER_GetSourceVal(SRC_FIRST_CHANNEL, APPLY_ALL), -8000);
    // With no flags the value comes before the reverse, so the same channel reads 8000 here and
    // -8000 with all steps applied.
    EXPECT_EQ(MIXER_GetSourceVal(SRC_FIRST_CHANNEL, 0), 8000);
    EXPECT_EQ(MIXER_GetSourceVal(SRC_FIRST_VIRT, APPLY_ALL), 4000);
    EXPECT_EQ(MIXER_SourceAsBoolean(0), 0);
    EXPECT_EQ(MIXER_SourceAsBoolean(0x80), 0);
    EXPECT_EQ(MIXER_SourceAsBoolean(INP_GEAR1), 0);
    EXPECT_EQ(MIXER_SourceAsBoolean(0x80 | INP_GEAR1), 1);
    EXPECT_EQ(MIXER_SourceAsBoolean(INP_AILERON), 1);
    // Safety applies: -95 % is above the -90 % line only when negated.
    gui.gear = 1;
    run();
    // With the reverse applied the channel would read +95 % and count as on. The result 0 shows
    // that this test of a source takes the safety value but not the reverse.
    EXPECT_EQ(MIXER_SourceAsBoolean(SRC_FIRST_CHANNEL), 0);
    EXPECT_EQ(MIXER_SourceAsBoolean(0x80 | SRC_FIRST_CHANNEL), 1);

    s32 cache[32] = {};
    // The first call finds inputs that differ from the zeroed cache by more than 100, copies them
    // and returns 1. Nothing has moved by the second call, so it returns 0.
    EXPECT_EQ(MIXER_GetCachedInputs(cache, 100), 1);
    EXPECT_EQ(cache[INP_AILERON], 8000);
    EXPECT_EQ(cache[INP_GEAR1], 10000);
    EXPECT_EQ(MIXER_GetCachedInputs(cache, 100), 0);
}

TEST_F(MixerTest, InitMixerAndDefaultLimit) {
    Mixer m;
    // A fill pattern makes untouched fields visible: the mixer flags and the limit's speed must
    // still hold it afterwards. The curve keeps its smooth bit while its type becomes expo, and
    // the default source is dest + 1.
    std::memset(&m, 0x55, sizeof m);
    m.curve.type = CURVE_SMOOTH | CURVE_3POINT;
    MIXER_InitMixer(&m, 4);
    EXPECT_EQ(m.src, 5);
    EXPECT_EQ(m.dest, 4);
    EXPECT_EQ(m.scalar, 100);
    EXPECT_EQ(m.offset, 0);
    EXPECT_EQ(m.sw, 0);
    EXPECT_EQ(m.curve.type, CURVE_SMOOTH | CURVE_EXPO);
    EXPECT_EQ(m.flags, 0x55);
    for (s8 p : m.curve.points) EXPECT_EQ(p, 0);
    Limit l;
    std::memset(&l, 0x11, sizeof l);
    MIXER_SetDefaultLimit(&l);
    EXPECT_EQ(l.max, 150);
    EXPECT_EQ(l.min, 150);
    EXPECT_EQ(l.servoscale, 100);
    EXPECT_EQ(l.servoscale_neg, 0);
    EXPECT_EQ(l.speed, 0x11);
}

TEST_F(MixerTest, Names) {
    const char *templates[] = {"None",    "Simple",  "Expo&DR", "Complex",
                               "Cyclic1", "Cyclic2", "Cyclic3", "Unknown"};
    // The last entry of each list lies past the valid types: an unknown template still gets a
    // name, an unknown swash type an empty string.
    for (int t = 0; t < 8; t++) EXPECT_STREQ(MIXER_TemplateName((TemplateType)t), templates[t]);
    const char *swash[] = {"None", "120", "120X", "140", "90", ""};
    for (int t = 0; t < 6; t++) EXPECT_STREQ(MIXER_SwashType((SwashType)t), swash[t]);
}

// Model data can hold source numbers that do not exist. As a source such a number reads 0, so just
// the offset of 10 % remains, 1000. As a mixer switch it counts as off, and the trim it selects
// for gives 0.
TEST_F(MixerTest, DamagedSourceNumbersReadZero) {
    set_mixers({mix(0x7F, 0, 100, 10), mix(INP_AILERON, 1, 100, 0, MUX_REPLACE, 0x7E)});
    Model.limits[2].safetysw = 0x7D;
    Model.trims[0].sw = 0x7C;
    set_input(&Gui::aileron, 100);
    run();
    EXPECT_EQ(Channels[0], 1000);
    EXPECT_EQ(Channels[1], 0);
    EXPECT_EQ(MIXER_GetTrimValue(0), 0);
}

}  // namespace
