// The standard (helicopter) mixer pages on the shipped helicopter model: each
// edit changes exactly the mixers, limits and swash fields its page is for.
#include <string>
#include <vector>

#include "curves.h"
#include "inputs.h"
#include "mixer_pages_support.h"

namespace {
using mixtest::Booted;

class StdPages : public Booted {
   protected:
    void SetUp() override {
        Booted::SetUp();
        load(2);  // Heli 450: standard mode, 120 degree swash, DEVO
        ASSERT_EQ(Model.mixer_mode, MIXER_STANDARD);
        before_ = Model;
    }
    // The model must equal the one loaded, with the expected changes applied.
    void expect_only(void (*change)(struct Model *)) {
        struct Model want = before_;
        change(&want);
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            EXPECT_EQ(memcmp(&Model.limits[i], &want.limits[i], sizeof(want.limits[i])), 0) << "limit " << i;
        for (int i = 0; i < NUM_MIXERS; i++)
            EXPECT_EQ(memcmp(&Model.mixers[i], &want.mixers[i], sizeof(want.mixers[i])), 0) << "mixer " << i;
        EXPECT_EQ(memcmp(&Model, &want, sizeof(want)), 0) << "other model fields";
    }
    // Mixers of one destination, in list order.
    static std::vector<struct Mixer> mixers_of(const struct Model &m, int dest) {
        std::vector<struct Mixer> out;
        for (const auto &x : m.mixers)
            if (x.src && x.dest == dest) out.push_back(x);
        return out;
    }
    // Every destination but `changed` keeps its mixers.
    void expect_other_mixers_kept(std::initializer_list<int> changed) {
        for (int d = 0; d < NUM_CHANNELS; d++) {
            if (std::find(changed.begin(), changed.end(), d) != changed.end()) continue;
            std::vector<struct Mixer> a = mixers_of(Model, d), b = mixers_of(before_, d);
            ASSERT_EQ(a.size(), b.size()) << "dest " << d;
            for (size_t i = 0; i < a.size(); i++)
                EXPECT_EQ(memcmp(&a[i], &b[i], sizeof(a[i])), 0) << "dest " << d;
        }
    }
    static int index_of(int dest, int n) {
        for (int i = 0; i < NUM_MIXERS; i++)
            if (Model.mixers[i].src && Model.mixers[i].dest == dest && n-- == 0) return i;
        return -1;
    }
    struct Model before_;
};

constexpr int ROW(int r) {
    return 56 + 22 * r;
}

TEST_F(StdPages, ReverseListShowsTenChannelsAndScrollsToTheLast) {
    Model.num_channels = 12;
    before_ = Model;
    open(PAGEID_REVERSE);
    EXPECT_EQ(label(110, ROW(0)), "1-ELE");
    EXPECT_EQ(label(110, ROW(5)), "6-PIT");
    EXPECT_EQ(label(110, ROW(6)), "7-AUX2");
    EXPECT_EQ(label(110, ROW(9)), "10-AUX5");
    EXPECT_EQ(at(110, ROW(10), Label), nullptr);
    guitest::long_touch(464 + 8, 32 + 240 - 8, 500);  // the scroll bar's down arrow, held
    GUI_RefreshScreen();
    guiScrollbar_t *bar = (guiScrollbar_t *)at(464, 32, Scrollbar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->cur_pos, 2);
    EXPECT_EQ(label(110, ROW(0)), "3-THR");
    EXPECT_EQ(label(110, ROW(9)), "12-AUX7");
    press(230, ROW(0));
    EXPECT_EQ(text(230, ROW(0)), "Reversed");
    step(230, ROW(1), 1);
    expect_only([](struct Model *m) {
        m->limits[2].flags |= CH_REVERSE;
        m->limits[3].flags |= CH_REVERSE;
    });
    step(230, ROW(1), -1);
    EXPECT_FALSE(Model.limits[3].flags & CH_REVERSE);

    // A damaged file's channel count cannot reach past the twelve outputs.
    Model.num_channels = 40;
    PAGE_ChangeByID(PAGEID_REVERSE, 0);
    for (int k = 0; k < 3; k++) guitest::long_touch(464 + 8, 32 + 240 - 8, 500);
    GUI_RefreshScreen();
    EXPECT_EQ(((guiScrollbar_t *)at(464, 32, Scrollbar))->cur_pos, 2);
    EXPECT_EQ(label(110, ROW(9)), "12-AUX7");
}

TEST_F(StdPages, SubtrimAndFailSafeEditTheirChannelOnly) {
    open(PAGEID_SUBTRIM);
    step(230, ROW(3), 1, 3);
    step(230, ROW(3), -2);
    EXPECT_EQ(text(230, ROW(3)), "-0.2");
    expect_only([](struct Model *m) { m->limits[3].subtrim = -2; });
    PAGE_ChangeByID(PAGEID_FAILSAFE, 0);
    EXPECT_EQ(text(230, ROW(2)), "Off");
    step(230, ROW(2), 1);  // off: nothing to step
    EXPECT_EQ(Model.limits[2].failsafe, 0);
    press(230, ROW(2));
    step(230, ROW(2), -2, 3);
    EXPECT_EQ(text(230, ROW(2)), "-15");
    expect_only([](struct Model *m) {
        m->limits[3].subtrim = -2;
        m->limits[2].flags |= CH_FAILSAFE_EN;
        m->limits[2].failsafe = -15;
    });
}

TEST_F(StdPages, TravelAdjustSplitsAndJoinsTheTwoScales) {
    open(PAGEID_TRAVELADJ);
    const int y = 72 + 20 * 1;  // channel 2
    EXPECT_EQ(label(90, y), "2-AIL");
    step(276, y, 2, 12);  // Up 100 -> 160
    EXPECT_EQ(text(276, y), "160");
    EXPECT_EQ(text(170, y), "-100");
    expect_only([](struct Model *m) {
        m->limits[1].servoscale = 160;
        m->limits[1].servoscale_neg = 100;
        m->limits[1].max = 160;
    });
    step(170, y, -2, 12);  // Down back to -160: the same as Up, stored as 0
    EXPECT_EQ(text(170, y), "-160");
    expect_only([](struct Model *m) {
        m->limits[1].servoscale = 160;
        m->limits[1].max = 160;
        m->limits[1].min = 160;
    });
    step(276, y, 2, 10);
    EXPECT_EQ(text(276, y), "175");  // the end of the range
}

TEST_F(StdPages, ThrottleCurveModesAndAutomaticPoints) {
    // The normal-mode throttle curve as 9 points: L and H, the rest on a line.
    const int i = index_of(2, 0);
    ASSERT_GE(i, 0);
    struct Curve &c = Model.mixers[i].curve;
    CURVE_SET_TYPE(&c, CURVE_9POINT);
    const s8 start[9] = {-100, -75, -50, -25, 0, 25, 50, 75, 100};
    memcpy(c.points, start, sizeof(start));
    before_ = Model;
    open(PAGEID_THROCURVES);
    EXPECT_EQ(label(40, 10), "Throttle curves - FMODE");
    EXPECT_EQ(text(320, 35), "Normal");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&sel(100, 103)->header));  // point 2 is automatic
    step(100, 83, 2, 8);                                            // L: -100 -> -60
    EXPECT_EQ(text(100, 83), "-60");
    expect_only([](struct Model *m) {
        const s8 line[9] = {-60, -40, -20, 0, 20, 40, 60, 80, 100};
        for (auto &x : m->mixers)
            if (x.src && x.dest == 2 && !x.sw) memcpy(x.curve.points, line, sizeof(line));
    });
    // Point M by hand: the automatic points follow on both sides.
    EXPECT_EQ(button(172, 164), "Auto");
    press(172, 164);
    EXPECT_EQ(button(172, 164), "Manual");
    step(100, 163, -2, 4);  // M: 20 -> 0
    EXPECT_EQ(Model.mixers[i].curve.points[4], 0);
    EXPECT_EQ(Model.mixers[i].curve.points[2], -30);
    EXPECT_EQ(Model.mixers[i].curve.points[6], 50);

    // Modes: three flight modes, no hold on the throttle.
    step(320, 35, 1);
    EXPECT_EQ(text(320, 35), "Idle Up 1");
    step(320, 35, 1, 2);
    EXPECT_EQ(text(320, 35), "Idle Up 2");
    // A 5-point curve is shown through its shape and edited as 9 points; its
    // points off the automatic line are manual, so they keep their values.
    EXPECT_EQ(text(100, 123), "70");
    EXPECT_EQ(text(100, 183), "72");
    EXPECT_EQ(text(100, 203), "75");
    step(100, 83, 1);
    const struct Mixer idle2 = mixers_of(Model, 2)[2];
    EXPECT_EQ(CURVE_TYPE(&idle2.curve), CURVE_9POINT);
    const s8 want[9] = {81, 76, 70, 70, 70, 72, 75, 77, 80};  // 2 is the midpoint: it follows L
    EXPECT_EQ(std::vector<int>(idle2.curve.points, idle2.curve.points + 9), std::vector<int>(want, want + 9));
    expect_other_mixers_kept({2});
}

// Curves as they were loaded (the shipped heli's 5-point curves, a hand-set
// 9-point one): opening the page marks every point the automatic rule would
// not give back as manual, so one step of L changes L alone.
TEST_F(StdPages, SteppingOnePointOfALoadedCurveKeepsTheOthers) {
    struct Case {
        const char *name;
        enum PageID page;
        int mode_steps;      // mode selector steps up from Normal
        const s8 *hand_set;  // 9 points for the throttle curve of Normal, or null for the shipped curve
    };
    static const s8 heli_throttle[9] = {0, 40, 55, 65, 70, 75, 80, 90, 100};
    const Case cases[] = {
        {"throttle Normal, shipped", PAGEID_THROCURVES, 0, nullptr},
        {"throttle Idle Up 1, shipped", PAGEID_THROCURVES, 1, nullptr},
        {"throttle Idle Up 2, shipped", PAGEID_THROCURVES, 2, nullptr},
        {"pitch Normal, shipped", PAGEID_PITCURVES, 0, nullptr},
        {"pitch Idle Up 2, shipped", PAGEID_PITCURVES, 2, nullptr},
        {"throttle Normal, hand-set 9 points", PAGEID_THROCURVES, 0, heli_throttle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(2);
        if (c.hand_set) {
            struct Curve &curve = Model.mixers[index_of(2, 0)].curve;
            CURVE_SET_TYPE(&curve, CURVE_9POINT);
            memcpy(curve.points, c.hand_set, 9);
        }
        open(c.page);
        if (c.mode_steps) step(320, 35, 1, c.mode_steps);
        std::vector<int> before, after;
        for (int i = 0; i < 9; i++) before.push_back(std::stoi(text(100, 83 + 20 * i)));
        // The first manual point after L: only automatic points before it may
        // follow L, onto the line from L to it.
        int anchor = 1;
        while (anchor < 8 && button(172, 84 + 20 * anchor) != "Manual") anchor++;
        step(100, 83, 1);  // L one up
        for (int i = 0; i < 9; i++) after.push_back(std::stoi(text(100, 83 + 20 * i)));
        EXPECT_EQ(after[0], before[0] + 1);
        for (int i = anchor; i < 9; i++) EXPECT_EQ(after[i], before[i]) << "point " << i;
        for (int j = 1; j < anchor; j++)
            EXPECT_EQ(after[j], after[0] + (after[anchor] - after[0]) * j / anchor) << "point " << j;
        if (c.hand_set) {
            EXPECT_EQ(anchor, 1) << "40 is not on the line from 0 to 55";
        } else {
            PAGE_Pop();
        }
    }
    // The hand-set curve: off-line points are manual, points on the line
    // between two of them stay automatic and follow their anchors.
    EXPECT_EQ(button(172, 104), "Manual");
    EXPECT_EQ(button(172, 164), "Auto");  // 70 between 65 and 80
    EXPECT_EQ(button(172, 184), "Auto");  // 75
    EXPECT_EQ(button(172, 204), "Manual");
    step(100, 143, 1);  // point 4: 65 -> 66
    EXPECT_EQ(text(100, 163), "70");
    EXPECT_EQ(text(100, 183), "75");
    step(100, 143, 1, 4);  // 66 -> 70: 73, 76
    EXPECT_EQ(text(100, 163), "73");
    EXPECT_EQ(text(100, 183), "76");
    EXPECT_EQ(text(100, 123), "55");
}

TEST_F(StdPages, PitchCurveHoldModeAddsAndDropsTheHoldMixer) {
    open(PAGEID_PITCURVES);
    ASSERT_EQ(mixers_of(Model, 14).size(), 4u);
    step(320, 35, 1, 3);
    EXPECT_EQ(text(320, 35), "Thr hold");
    EXPECT_EQ(text(320, 55), "On");
    EXPECT_EQ(label(392, 56), "Switch HOLD");
    step(320, 55, -1);
    EXPECT_EQ(text(320, 55), "Off");
    EXPECT_EQ(mixers_of(Model, 14).size(), 3u);
    EXPECT_EQ(at(100, 83, TextSelect), nullptr);  // nothing to edit with hold off
    step(320, 55, 1);
    std::vector<struct Mixer> m = mixers_of(Model, 14);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[3].sw, INP_HOLD0 | 0x80);
    EXPECT_EQ(memcmp(&m[3].curve, &m[0].curve, sizeof(m[0].curve)), 0);
    expect_other_mixers_kept({14});
    step(320, 35, -1);
    EXPECT_EQ(text(320, 35), "Idle Up 2");
}

TEST_F(StdPages, MixerCountThatDoesNotMatchTheSwitchIsAnInvalidModel) {
    std::vector<struct Mixer> thr = mixers_of(Model, 2);
    MIXER_SetMixers(thr.data(), 2);
    open(PAGEID_THROCURVES);
    EXPECT_EQ(label(0, 120), "Invalid model ini!");
    EXPECT_EQ(at(320, 35, TextSelect), nullptr);
}

TEST_F(StdPages, DualRateColumnsEditRateAndExpoOfTheirPosition) {
    open(PAGEID_DREXP);
    EXPECT_EQ(label(40, 10), "D/R & Exp - AIL DR");
    EXPECT_EQ(label(192, 72), "Idle Up 1");
    step(192, 92, -1, 3);
    EXPECT_EQ(text(192, 92), "77%");
    step(84, 112, -2, 4);
    EXPECT_EQ(text(84, 112), "LIN");
    expect_only([](struct Model *m) {
        int n = 0;
        for (auto &x : m->mixers) {
            if (!x.src || x.dest != 12) continue;
            if (n == 0) x.curve.points[0] = x.curve.points[1] = 0;
            if (n == 1) x.scalar = 77;
            n++;
        }
    });
    step(224, 52, 1);
    EXPECT_EQ(text(224, 52), "ELE");
    EXPECT_EQ(label(40, 10), "D/R & Exp - ELE DR");
    EXPECT_EQ(text(296, 92), "60%");

    // Rates on a 2-position switch: two columns.
    mapped_std_channels.switches[SWITCHFUNC_DREXP_AIL] = INP_GEAR0;
    STDMIXER_SaveSwitches();
    step(224, 52, -1);
    EXPECT_EQ(label(40, 10), "D/R & Exp - GEAR");
    EXPECT_EQ(text(192, 92), "77%");
    EXPECT_EQ(at(296, 92, TextSelect), nullptr);
    EXPECT_EQ(at(296, 132, XYGraph), nullptr);
}

TEST_F(StdPages, GyroGainsAndTheGyroOutput) {
    open(PAGEID_GYROSENSE);
    EXPECT_EQ(text(200, 56), "GEAR/Ch5");
    EXPECT_EQ(text(200, 106), "60%");
    step(200, 106, 1, 3);  // 60 -> 63
    step(200, 106, 2, 6);  // long steps of 2
    EXPECT_EQ(text(200, 106), "75%");
    expect_only([](struct Model *m) {
        for (auto &x : m->mixers)
            if (x.src && x.dest == 4 && !x.sw) x.scalar = 50;
    });
    step(200, 56, 1);
    EXPECT_EQ(text(200, 56), "AUX2/Ch7");
    EXPECT_EQ(Model.templates[6], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[4], MIXERTEMPLATE_NONE);
    EXPECT_EQ(mixers_of(Model, 4).size(), 0u);
    std::vector<struct Mixer> m = mixers_of(Model, 6);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].scalar, 50);
    EXPECT_EQ(m[2].sw, INP_MIX2);
    expect_other_mixers_kept({4, 6});
    PAGE_ChangeByID(PAGEID_GYROSENSE, 0);
    EXPECT_EQ(text(200, 56), "AUX2/Ch7");  // found on the AUX2 output again
}

TEST_F(StdPages, SwashMixSignIsTheInversionBit) {
    open(PAGEID_SWASH);
    EXPECT_EQ(text(230, 56), "3Servo 120");
    const int start = Model.swashmix[0];
    ASSERT_EQ(start % 5, 0);
    EXPECT_EQ(text(230, 116), std::to_string(start));
    step(230, 116, -2, (start + 30) / 5);  // AIL Mix down to -30
    EXPECT_EQ(text(230, 116), "-30");
    expect_only([](struct Model *m) {
        m->swashmix[0] = 30;
        m->swash_invert |= 2;
    });
    step(230, 56, -1);
    EXPECT_EQ(text(230, 86), "None");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&sel(230, 86)->header));
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
}

TEST_F(StdPages, SwitchAssignmentRewritesTheSwitchedMixers) {
    open(PAGEID_SWITCHASSIGN);
    EXPECT_EQ(text(230, 56), "FMODE");
    EXPECT_EQ(text(230, 86), "HOLD");
    step(230, 206, 1);  // rudder rates from RUD DR to ELE DR
    EXPECT_EQ(text(230, 206), "ELE DR");
    std::vector<struct Mixer> rud = mixers_of(Model, 3);
    ASSERT_EQ(rud.size(), 3u);
    EXPECT_EQ(rud[0].sw, 0);
    EXPECT_EQ(rud[1].sw, INP_ELE_DR1);
    EXPECT_EQ(rud[2].sw, INP_ELE_DR2);
    expect_other_mixers_kept({3});
    // The throttle's safety switch is rewritten as the hold switch's first
    // position, inverted: the same switch state as HOLD1 on a 2-position switch.
    EXPECT_EQ(before_.limits[2].safetysw, INP_HOLD1);
    before_.limits[2].safetysw = INP_HOLD0 | 0x80;
    EXPECT_EQ(memcmp(Model.limits, before_.limits, sizeof(Model.limits)), 0);

    step(230, 86, -1, 3);  // hold on the GEAR switch: the throttle safety follows
    EXPECT_EQ(text(230, 86), "GEAR");
    EXPECT_EQ(Model.limits[2].safetysw, INP_GEAR0 | 0x80);
    std::vector<struct Mixer> pit = mixers_of(Model, 14);
    ASSERT_EQ(pit.size(), 4u);
    EXPECT_EQ(pit[3].sw, INP_GEAR0 | 0x80);

    for (int k = 0; k < 5; k++) step(230, 56, -2);  // never below the first switch
    EXPECT_EQ(text(230, 56), "RUD DR");
}

TEST_F(StdPages, ThrottleHoldIsTheThrottleSafetySwitch) {
    open(PAGEID_THROHOLD);
    EXPECT_EQ(label(40, 10), "Throttle hold - HOLD");
    EXPECT_EQ(text(230, 96), "On");
    EXPECT_EQ(text(230, 136), "-100");
    press(230, 96);
    EXPECT_EQ(text(230, 136), "Off");
    expect_only([](struct Model *m) { m->limits[2].safetysw = 0; });
    Model.limits[2].safetyval = 0;
    press(230, 96);
    EXPECT_EQ(Model.limits[2].safetysw, INP_HOLD0 | 0x80);
    EXPECT_EQ(Model.limits[2].safetyval, -110);
    step(230, 136, -2, 20);
    EXPECT_EQ(text(230, 136), "-200");
    // On the next run the throttle holds there while the switch is away from position 0.
    gui.hold = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[2], -15000);  // the travel limit stops it
}
}  // namespace
