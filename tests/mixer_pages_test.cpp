// The advanced mixer pages: the mixer list, the limits page, the template
// editor and the curve editor, driven through their widgets on the screen.
#include <cstring>
#include <vector>

#include "curves.h"
#include "inputs.h"
#include "mixer_pages_support.h"

namespace {
// Top of the mixer list: its first row.
constexpr int LIST_Y = 39;
using mixtest::Booted;

class MixerPages : public Booted {
   protected:
    static std::vector<struct Mixer> mixers_of(int ch) {
        struct Mixer m[NUM_MIXERS];
        const int n = MIXER_GetMixers(ch, m, NUM_MIXERS);
        return std::vector<struct Mixer>(m, m + n);
    }
    static int used_mixers() {
        int n = 0;
        while (n < NUM_MIXERS && Model.mixers[n].src) n++;
        return n;
    }
    // The template editor of a channel, as the mixer list opens it.
    void edit(int ch) {
        if (PAGE_GetID() != PAGEID_MIXER) {
            PAGE_ChangeByID(PAGEID_MAIN, 0);
            PAGE_PushByID(PAGEID_MIXER, 0);  // as the model menu opens it
        }
        MIXPAGE_OpenTemplate((unsigned)ch);
        GUI_RefreshScreen();
        ASSERT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    }
    void set_template(int steps) { step(56, 8, steps > 0 ? 1 : -1, steps > 0 ? steps : -steps); }
    static void ok() { press(424, 4); }
    static void cancel() { press(320, 4); }
};

TEST_F(MixerPages, ListHasARowPerChannelAndVirtualChannelWithTheirTitles) {
    load(1);  // plane on DEVO, 7 channels, Ch4 reversed
    Model.num_channels = 6;
    memcpy(Model.virtname[1], "Flap", 5);
    open(PAGEID_MIXER);
    guiScrollable_t *list = (guiScrollable_t *)at(0, LIST_Y, Scrollable);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item_count, 16);
    EXPECT_EQ(button(16, LIST_Y), "1-ELE");
    EXPECT_EQ(button(192, LIST_Y), "Expo&DR");
    EXPECT_EQ(label(116, LIST_Y), "ELE");
    EXPECT_EQ(label(296, LIST_Y), "ELE DR1");
    EXPECT_EQ(label(376, LIST_Y), "ELE DR2");
    EXPECT_EQ(button(16, LIST_Y + 3 * 24), "!4-RUD");
    EXPECT_EQ(button(16, LIST_Y + 5 * 24), "Ch6");
    EXPECT_EQ(button(16, LIST_Y + 6 * 24), "Virt1");
    EXPECT_EQ(button(192, LIST_Y + 6 * 24), "None");
    EXPECT_EQ(label(116, LIST_Y + 6 * 24), "<none>");

    struct Case {
        unsigned ch;
        const char *title;
    };
    for (const Case &c :
         {Case{0, "1-ELE"}, Case{3, "!4-RUD"}, Case{6, "Ch7"}, Case{12, "Virt1"}, Case{13, "Flap"}})
        EXPECT_EQ(std::string(MIXPAGE_ChannelTitle(tempstring, c.ch)), c.title);
    Model.protocol = PROTOCOL_NONE;
    EXPECT_STREQ(MIXPAGE_ChannelTitle(tempstring, 0), "Ch1");
    EXPECT_STREQ(MIXPAGE_ChannelTitle(tempstring, 3), "!Ch4");
    Model.limits[7].flags |= CH_REVERSE;  // beyond the model's channels: no mark
    EXPECT_STREQ(MIXPAGE_ChannelTitle(tempstring, 7), "Ch8");

    load(2);  // helicopter with cyclic outputs: the swash inputs are labels
    PAGE_ChangeByID(PAGEID_MIXER, 0);
    EXPECT_EQ(label(16, LIST_Y + 8 * 24), "CYC-AIL");
    EXPECT_EQ(at(16, LIST_Y + 8 * 24, Button), nullptr);
    EXPECT_STREQ(MIXPAGE_ChannelTitle(tempstring, 13), "CYC-ELE");
    EXPECT_STREQ(MIXPAGE_ChannelTitle(tempstring, 14), "CYC-COL");
    EXPECT_STREQ(MIXPAGE_ChannelTitle(tempstring, 15), "Virt4");
    Model.type = MODELTYPE_MULTI;
    EXPECT_STREQ(MIXPAGE_ChannelTitle(tempstring, 12), "Aileron");
}

guiKeyboard_t *keyboard() {
    for (guiObject_t *o = GUI_ListHead(); o; o = o->next)
        if (o->Type == Keyboard) return (guiKeyboard_t *)o;
    return nullptr;
}

TEST_F(MixerPages, VirtualChannelRenamedThroughTheKeyboard) {
    load(1);
    open(PAGEID_MIXER);
    press(16, LIST_Y + 7 * 24);  // Virt1
    guiKeyboard_t *kb = keyboard();
    ASSERT_NE(kb, nullptr);
    EXPECT_STREQ(kb->text, "Virt1");
    EXPECT_EQ(kb->max_size, 9);
    guitest::tap(BUT_EXIT);  // leaves the keyboard without a change
    EXPECT_EQ(keyboard(), nullptr);
    EXPECT_EQ(Model.virtname[0][0], 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_EQ(button(16, LIST_Y + 7 * 24), "Virt1");

    press(16, LIST_Y + 7 * 24);
    kb = keyboard();
    ASSERT_NE(kb, nullptr);
    strcpy(kb->text, "Flaperons");           // what the keys typed
    kb->CallBack(&kb->header, kb->cb_data);  // the Done key
    EXPECT_STREQ(Model.virtname[0], "Flaperons");
    EXPECT_EQ(keyboard(), nullptr);
    EXPECT_EQ(button(16, LIST_Y + 7 * 24), "Flaperons");
}

TEST_F(MixerPages, LimitsEditTheModelAtOnceWithinTheirRangesAndRevert) {
    load(1);
    const struct Limit before = Model.limits[0];
    open(PAGEID_EDITLIMIT, 0);
    EXPECT_EQ(label(40, 10), "1-ELE");
    EXPECT_EQ(text(208, 136), "-150");  // Min Limit shows the stored 150 negated
    step(208, 136, -1);
    EXPECT_EQ(Model.limits[0].min, 151);
    step(208, 156, 2, 25);  // Max Limit by long steps, past the end
    EXPECT_EQ(Model.limits[0].max, 250);
    EXPECT_EQ(text(208, 156), "250");

    // Scale- follows Scale+ while 0; the value of Scale+ goes back to 0.
    step(208, 196, 1);
    EXPECT_EQ(Model.limits[0].servoscale, 101);
    EXPECT_EQ(text(208, 176), "101");
    step(208, 176, 1);
    EXPECT_EQ(Model.limits[0].servoscale_neg, 102);
    step(208, 176, -1);
    EXPECT_EQ(Model.limits[0].servoscale_neg, 0);
    EXPECT_EQ(text(208, 176), "101");

    step(208, 216, -1, 3);
    EXPECT_EQ(text(208, 216), "-0.3");
    step(208, 216, 2, 3);
    EXPECT_EQ(Model.limits[0].subtrim, 12);
    EXPECT_EQ(text(208, 216), "1.2");

    EXPECT_EQ(text(208, 76), "Off");
    press(208, 76);
    step(208, 76, -2);
    EXPECT_EQ(Model.limits[0].failsafe, -5);
    EXPECT_TRUE(Model.limits[0].flags & CH_FAILSAFE_EN);

    // The safe value works only with a safety switch.
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&sel(208, 116)->header));
    step(208, 96, 1, INP_HOLD1);
    EXPECT_EQ(Model.limits[0].safetysw, INP_HOLD1);
    press(208, 96);
    EXPECT_EQ(text(208, 96), "!HOLD1");
    step(208, 116, -2, 2);
    EXPECT_EQ(Model.limits[0].safetyval, -10);
    step(208, 96, -1, INP_HOLD1);
    EXPECT_EQ(text(208, 116), "0");
    EXPECT_EQ(Model.limits[0].safetyval, 0);

    step(208, 236, 1, 2);
    EXPECT_EQ(Model.limits[0].speed, 2);
    press(208, 56);
    EXPECT_TRUE(Model.limits[0].flags & CH_REVERSE);
    EXPECT_EQ(text(208, 56), "Reversed");

    press(376, 4);  // Revert
    EXPECT_EQ(memcmp(&Model.limits[0], &before, sizeof(before)), 0);
    EXPECT_EQ(text(208, 56), "Normal");
    EXPECT_EQ(text(208, 156), "150");
}

TEST_F(MixerPages, MovingAnInputPicksItOnTheSelectedSourceSelector) {
    load(1);
    open(PAGEID_EDITLIMIT, 2);
    GUI_SetSelected(&sel(208, 96)->header);  // Safety
    GUI_HandleInput(INP_GEAR1, 10000);
    EXPECT_EQ(Model.limits[2].safetysw, INP_GEAR1);
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&sel(208, 116)->header));
    PAGE_Pop();
    edit(2);
    GUI_SetSelected(&sel(136, 60)->header);  // Src of the Simple form
    GUI_HandleInput(INP_AUX5, 3000);
    EXPECT_EQ(text(136, 60), "AUX5");
    ok();
    EXPECT_EQ(mixers_of(2)[0].src, INP_AUX5);
}

TEST_F(MixerPages, ReverseOnTheLimitsPageTurnsTheChannelOnTheNextRun) {
    load(1);
    gui.throttle = 8;  // the elevator stick (stick mode 2), off centre
    MIXER_CalcChannels();
    const s32 before = Channels[0];
    ASSERT_GT(before, 1000);
    open(PAGEID_EDITLIMIT, 0);
    step(208, 56, 1);
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[0], -before);
}

TEST_F(MixerPages, ExpoDrRateMixersFollowTheirSwitchAndTheLinkedCurve) {
    load(1);
    edit(2);  // Ch3: a simple throttle mixer
    set_template(1);
    EXPECT_EQ(text(56, 8), "Expo&DR");
    EXPECT_EQ(at(192, 72, Button), nullptr);  // no switch: no Mid-Rate column
    step(192, 48, 1, INP_AIL_DR1);
    EXPECT_EQ(text(192, 48), "AIL DR1");
    EXPECT_EQ(button(192, 72), "Mid-Rate");
    EXPECT_EQ(label(192, 96), "Linked");
    EXPECT_EQ(at(192, 96, TextSelect), nullptr);
    step(84, 96, 1);        // the high-rate curve becomes a deadband; the linked one follows
    step(192, 120, -2, 4);  // mid-rate scale 80
    ok();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_EXPO_DR);
    std::vector<struct Mixer> m = mixers_of(2);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].sw, 0);
    EXPECT_EQ(m[1].sw, INP_AIL_DR1);
    EXPECT_EQ(m[1].src, INP_THROTTLE);
    EXPECT_EQ(CURVE_TYPE(&m[1].curve), CURVE_DEADBAND);
    EXPECT_EQ(m[1].scalar, 80);

    // A channel whose rate curves differ opens unlinked; unlinking keeps each curve.
    edit(0);
    EXPECT_EQ(text(192, 96), "EXPO 30");
    EXPECT_EQ(text(296, 96), "EXPO 40");
    press(296, 72);  // link the low rate to the high rate
    EXPECT_EQ(label(296, 96), "Linked");
    ok();
    m = mixers_of(0);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].curve.points[0], 30);
    EXPECT_EQ(m[2].curve.points[0], 20);
}

TEST_F(MixerPages, NoneWithOkRemovesTheMixersAndCancelKeepsThem) {
    load(1);
    const int total = used_mixers();
    edit(0);
    set_template(-2);
    EXPECT_EQ(text(56, 8), "None");
    EXPECT_EQ(at(84, 48, TextSelect), nullptr);
    cancel();
    EXPECT_EQ(mixers_of(0).size(), 3u);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_EXPO_DR);
    edit(0);
    set_template(-2);
    ok();
    EXPECT_EQ(mixers_of(0).size(), 0u);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_NONE);
    EXPECT_EQ(used_mixers(), total - 3);
    EXPECT_EQ(mixers_of(1).size(), 3u);
}

TEST_F(MixerPages, CyclicTemplatesOnlyForHelicoptersAndFedByTheSwash) {
    load(1);
    edit(6);
    set_template(10);
    EXPECT_EQ(text(56, 8), "Complex");  // the last one a plane offers
    cancel();

    load(2);
    gui.aileron = 8;
    MIXER_CalcChannels();
    ASSERT_NE(Channels[1], 0);
    edit(6);  // Ch7: no mixers yet
    set_template(4);
    EXPECT_EQ(text(56, 8), "Cyclic1");
    EXPECT_EQ(at(136, 60, TextSelect), nullptr);  // nothing to edit: the swash feeds it
    ok();
    EXPECT_EQ(Model.templates[6], MIXERTEMPLATE_CYC1);
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[6], Channels[1]);  // the same swash output as Ch2
}

TEST_F(MixerPages, ComplexMixersCountPagesAndMux) {
    load(1);
    edit(2);
    set_template(2);
    EXPECT_EQ(text(56, 8), "Complex");
    EXPECT_EQ(text(136, 40), "1");
    step(136, 40, 1);  // a second mixer, active at once
    step(296, 40, 1);
    EXPECT_EQ(text(296, 40), "2");
    EXPECT_EQ(text(136, 98), "AIL");
    step(296, 64, 1, 2);
    EXPECT_EQ(text(296, 64), "add");
    step(136, 156, -2, 10);  // scale 50
    step(136, 40, -1);       // not below the mixer shown
    EXPECT_EQ(text(136, 40), "2");
    EXPECT_EQ(button(136, 214), "No Trim");  // the aileron has a trim: the button shows
    press(136, 214);
    EXPECT_EQ(button(136, 214), "Trim");
    step(136, 98, 1, INP_AUX4 - INP_AILERON);
    EXPECT_EQ(button(136, 214), "<none>");  // no trim on this knob
    step(136, 98, -1, INP_AUX4 - INP_AILERON);
    // The graphs follow the stick once the page's event has seen it move: the
    // bar is the channel as the working mixers would make it.
    gui.aileron = 10;
    MIXER_CalcChannels();
    PAGE_Event();
    guiBarGraph_t *bar = (guiBarGraph_t *)at(244, 86, BarGraph);
    guiXYGraph_t *xy = (guiXYGraph_t *)at(272, 86, XYGraph);
    ASSERT_TRUE(bar && xy);
    EXPECT_EQ(bar->CallBack(bar->cb_data), 5000);
    s16 x = 0, y = 0;
    ASSERT_TRUE(xy->point_cb(&x, &y, 0, xy->cb_data));
    EXPECT_EQ(x, 10000);
    EXPECT_EQ(y, 5000);
    EXPECT_EQ(xy->CallBack(-10000, xy->cb_data), -5000);
    EXPECT_EQ(Channels[2], 0);  // the model's mixers are not changed before Ok
    ok();
    std::vector<struct Mixer> m = mixers_of(2);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].src, INP_THROTTLE);
    EXPECT_EQ(m[1].src, INP_AILERON);
    EXPECT_EQ(MIXER_MUX(&m[1]), MUX_ADD);
    EXPECT_EQ(m[1].scalar, 50);
    EXPECT_TRUE(MIXER_APPLY_TRIM(&m[1]));

    // Throttle at centre, aileron full: the channel is throttle + half the aileron.
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[2], 5000);
}

TEST_F(MixerPages, OkWithoutRoomKeepsTheChannelsMixers) {
    load(1);
    // Mixers of Ch7 fill the list until one slot is left.
    Model.templates[6] = MIXERTEMPLATE_COMPLEX;
    const int others = used_mixers() - (int)mixers_of(6).size();
    struct Mixer filler[NUM_MIXERS];
    const int n = NUM_MIXERS - 1 - others;
    for (int i = 0; i < n; i++) {
        MIXER_InitMixer(&filler[i], 6);
        filler[i].src = INP_AUX4;
    }
    ASSERT_EQ(MIXER_SetMixers(filler, n), 1);
    ASSERT_EQ(used_mixers(), NUM_MIXERS - 1);
    edit(2);
    set_template(2);
    step(136, 40, 1, 2);  // three mixers where two more would not fit
    ok();
    EXPECT_NE(std::string(CONSOLE_Captured()).find("Need 3 free mixers, but only 2 are available"),
              std::string::npos);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_COMPLEX);
    ASSERT_EQ(mixers_of(2).size(), 1u);
    EXPECT_EQ(mixers_of(2)[0].src, INP_THROTTLE);
}

TEST_F(MixerPages, CurveEditorEditsAWorkingCopyUntilOk) {
    load(1);
    edit(2);
    step(136, 100, 1);  // expo -> deadband
    press(136, 100);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    EXPECT_EQ(text(8, 56), "Symmetric");
    step(8, 96, 1, 15);
    EXPECT_EQ(text(8, 96), "1.5");
    ok();
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    EXPECT_EQ(text(136, 100), "Deadband");                      // the editor came back with its working copy
    EXPECT_EQ(CURVE_TYPE(&mixers_of(2)[0].curve), CURVE_EXPO);  // the model not yet
    press(136, 100);
    EXPECT_EQ(text(8, 96), "1.5");
    step(8, 56, 1);  // positive side only
    step(8, 96, 2);
    cancel();
    ok();
    std::vector<struct Mixer> m = mixers_of(2);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(CURVE_TYPE(&m[0].curve), CURVE_DEADBAND);
    EXPECT_EQ(m[0].curve.points[0], 15);
    EXPECT_EQ(m[0].curve.points[1], 15);
}

TEST_F(MixerPages, CurveEditorTouchesPickTheNearestPointAndFollowAnInvertedSource) {
    load(1);
    edit(2);
    step(136, 100, 1, 3);  // 5 Point
    EXPECT_EQ(text(136, 100), "5 Point");
    press(136, 100);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    // x +5000 is point 4 of 5; y +8000 gives 80 %.
    guitest::tap_at(414, 58);
    GUI_RefreshScreen();
    EXPECT_EQ(text(8, 96), "4");
    EXPECT_EQ(text(8, 136), "80");
    ok();
    press(136, 60);  // invert the source
    EXPECT_EQ(text(136, 60), "!THR");
    press(136, 100);
    guitest::tap_at(414, 58);  // the same place is point 2 now
    GUI_RefreshScreen();
    EXPECT_EQ(text(8, 96), "2");
    ok();
    ok();
    std::vector<struct Mixer> m = mixers_of(2);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].curve.points[3], 80);
    EXPECT_EQ(m[0].curve.points[1], 80);
    EXPECT_EQ(m[0].src, INP_THROTTLE | 0x80);
}

// A point curve chosen with no point set starts as the straight line (a flat
// curve at 0 would hold the channel at 0); points already set are kept.
TEST_F(MixerPages, ChosenPointCurveStartsStraightUnlessItHasPoints) {
    struct Case {
        const char *name;
        std::vector<s8> before;  // the expo curve's points when the editor opens
        int steps;               // curve selector steps from expo
        int editor_steps;        // then point-count steps in the curve editor
        std::vector<s8> after;
    } cases[] = {
        {"3 point from a zero expo", {0, 0}, 2, 0, {-100, 0, 100}},
        {"7 point from a zero expo", {0, 0}, 4, 0, {-100, -66, -33, 0, 33, 66, 100}},
        {"13 point from a zero expo",
         {0, 0},
         7,
         0,
         {-100, -83, -66, -50, -33, -16, 0, 16, 33, 50, 66, 83, 100}},
        {"points of the expo kept", {30, -20}, 2, 0, {30, -20, 0}},
        {"the straight line grows with the count", {0, 0}, 2, 1, {-100, -50, 0, 50, 100}},
        {"and shrinks again", {0, 0}, 3, -1, {-100, 0, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(1);
        for (auto &m : Model.mixers) {
            if (!m.src || m.dest != 2) continue;
            m.curve.type = CURVE_EXPO;
            memset(m.curve.points, 0, sizeof(m.curve.points));
            memcpy(m.curve.points, c.before.data(), c.before.size());
        }
        edit(2);
        step(136, 100, 1, c.steps);
        if (c.editor_steps) {
            press(136, 100);
            ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
            step(8, 8, c.editor_steps > 0 ? 1 : -1, c.editor_steps > 0 ? c.editor_steps : -c.editor_steps);
            ok();
        }
        ok();
        std::vector<struct Mixer> m = mixers_of(2);
        ASSERT_EQ(m.size(), 1u);
        ASSERT_EQ(CURVE_NumPoints(&m[0].curve), c.after.size());
        EXPECT_EQ(std::vector<s8>(m[0].curve.points, m[0].curve.points + c.after.size()), c.after);
    }
}

// The same rule for a point curve set up with some points: stepping the count
// in the curve editor keeps what the pilot set.
TEST_F(MixerPages, PointCountChangeKeepsHandSetPoints) {
    load(1);
    for (auto &m : Model.mixers) {
        if (!m.src || m.dest != 2) continue;
        m.curve.type = CURVE_3POINT;
        memset(m.curve.points, 0, sizeof(m.curve.points));
        m.curve.points[0] = -100;
        m.curve.points[1] = 40;
        m.curve.points[2] = 100;
    }
    edit(2);
    press(136, 100);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    step(8, 8, 1);
    ok();
    ok();
    std::vector<struct Mixer> m = mixers_of(2);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(CURVE_TYPE(&m[0].curve), CURVE_5POINT);
    EXPECT_EQ(std::vector<s8>(m[0].curve.points, m[0].curve.points + 5),
              (std::vector<s8>{-100, 40, 100, 0, 0}));
}

TEST_F(MixerPages, DamagedCurveTypeEditsSafely) {
    load(1);
    for (auto &m : Model.mixers)
        if (m.src && m.dest == 2) m.curve.type = 0x7F;  // no such type
    edit(2);
    EXPECT_EQ(text(136, 100), "Unknown");
    press(136, 100);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    guitest::tap_at(414, 58);
    step(8, 56, 1);
    ok();
    ok();
    EXPECT_EQ((int)CURVE_TYPE(&mixers_of(2)[0].curve), 0x7F);
    EXPECT_EQ(mixers_of(2)[0].curve.points[0], 51);  // the touch, then one step
}

TEST_F(MixerPages, ChannelReorderMovesMixersLimitsAndTemplates) {
    load(1);
    const std::vector<struct Mixer> ele = mixers_of(0), ail = mixers_of(1);
    const struct Limit rud = Model.limits[3];
    u8 list[NUM_CHANNELS];
    for (int j = 0; j < NUM_CHANNELS; j++) list[j] = (u8)(j + 1);
    list[0] = 2;
    list[1] = 1;
    list[3] = 13;  // Virt1 moves to Ch4: a default limit; Ch4's mixers are dropped
    list[12] = 4;  // and Ch4 to Virt1
    MIXPAGE_ReorderChannels(list);
    ASSERT_EQ(mixers_of(0).size(), ail.size());
    EXPECT_EQ(mixers_of(0)[1].sw, ail[1].sw);
    EXPECT_EQ(mixers_of(1)[2].sw, ele[2].sw);
    EXPECT_EQ(Model.templates[3], MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.templates[12], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(mixers_of(12).size(), 3u);
    EXPECT_EQ(mixers_of(3).size(), 0u);
    EXPECT_EQ(Model.limits[3].flags, 0);
    EXPECT_EQ(Model.limits[3].max, 150);
    EXPECT_EQ(Model.limits[3].servoscale, 100);
    EXPECT_TRUE(rud.flags & CH_REVERSE);
    MIXPAGE_ReorderChannels(nullptr);  // left without saving: nothing changes
    EXPECT_EQ(mixers_of(12).size(), 3u);
}

TEST_F(MixerPages, ComplexMixerReorderKeepsTheEditedMixerAndAddsNewOnes) {
    load(1);
    edit(5);  // Ch6: complex
    const int count = (int)mixers_of(5).size();
    ASSERT_GE(count, 1);
    u8 list[MIXPAGE_NUM_MIXERS] = {};
    list[0] = 255;
    for (int i = 0; i < count; i++) list[i + 1] = (u8)(i + 1);
    MIXPAGE_ReorderMixers(list);
    mixer_page.return_to_editor = 1;  // as when the list page closes
    PAGE_ChangeByID(PAGEID_MIXTEMPL, 0);
    EXPECT_EQ(text(136, 40), std::to_string(count + 1));
    EXPECT_EQ(text(296, 40), "2");  // the edited mixer moved with its place
    ok();
    std::vector<struct Mixer> m = mixers_of(5);
    ASSERT_EQ((int)m.size(), count + 1);
    EXPECT_EQ(m[0].src, 1);
    EXPECT_EQ(m[0].scalar, 100);
}
}  // namespace
