// The main page: header placement, the battery read-out and its hysteresis,
// layout elements and the 100 ms refresh that redraws only what changed, box
// touches and the page's buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "config/layout.h"
#include "pages_env.h"
#include "support/bmp_builder.h"
#include "support/golden.h"
#include "support/screen.h"
#include "telemetry.h"

namespace {

struct mainpage_obj *const mo = &gui_objs.u.mainpage;

class MainPage : public ::testing::Test {
   protected:
    pagesenv::Env env;
    void SetUp() override { env.start(); }
    void TearDown() override { env.stop(); }

    static void enter() {
        PAGE_ChangeByID(PAGEID_TIMER, 0);
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        GUI_RefreshScreen();
    }
    static void layout(std::initializer_list<std::array<int, 4>> elems) {
        memset(&Model.pagecfg2, 0, sizeof(Model.pagecfg2));
        int i = 0;
        for (const auto &e : elems) {
            ELEM_SET(&Model.pagecfg2.elem[i], e[1], e[2], e[0]);
            Model.pagecfg2.elem[i++].src = (u8)e[3];
        }
    }
    static std::string label_text(guiLabel_t *l) {
        return l->strCallback ? l->strCallback(&l->header, l->cb_data) : (const char *)l->cb_data;
    }
    // Objects of the page waiting to be redrawn.
    static std::vector<guiObject_t *> dirty() {
        std::vector<guiObject_t *> v;
        for (guiObject_t *o = GUI_ListHead(); o; o = o->next)
            if (OBJ_IS_DIRTY(o)) v.push_back(o);
        return v;
    }
    // One page event after a full redraw: what it marked for redrawing.
    static std::vector<guiObject_t *> event() {
        GUI_RefreshScreen();
        PAGE_MainEvent();
        return dirty();
    }
};

TEST_F(MainPage, HeaderPlacesClockVoltageAndPower) {
    struct Case {
        u8 flags;
        int batt_x, pwr_x;
        bool clock;
    };
    const Case cases[] = {
        {SHOW_TIME, 400, 350, true},
        {0, 435, 385, false},
        {SHOW_TIME | SHOW_BAT_ICON, 395 - 0, 350, true},
        {SHOW_BAT_ICON, 430, 385, false},
    };
    for (const Case &c : cases) {
        Display.flags = c.flags;
        enter();
        EXPECT_EQ(mo->batt.lbl.header.box.x, c.batt_x) << int(c.flags);
        EXPECT_EQ(mo->batt.lbl.header.Type, (c.flags & SHOW_BAT_ICON) ? Image : Label);
        EXPECT_EQ(mo->pwr.header.box.x, c.pwr_x) << int(c.flags);
        EXPECT_EQ(mo->pwr.x_off, Model.tx_power * 48);
        EXPECT_EQ(OBJ_IS_USED(&mo->time.header) != 0, c.clock);
    }
    // Without a model icon element the header has the model icon button.
    EXPECT_TRUE(OBJ_IS_USED(&mo->name.header));
    EXPECT_EQ(label_text(&mo->name), "Trainer");
}

TEST_F(MainPage, VoltageTextAndHysteresis) {
    Display.flags = 0;
    Transmitter.batt_alarm = 4000;
    struct Case {
        unsigned from, to;
        bool redraw;
        const char *text;
    };
    const Case cases[] = {
        {8340, 8350, false, " 8.34V"},  // one step up: not yet
        {8340, 8360, true, " 8.36V"},   // two steps up
        {8340, 8339, true, " 8.33V"},   // one step down
        {8340, 8349, false, " 8.34V"},  // same step
        {8345, 8345, false, " 8.34V"}, {1200, 999, true, "-.--V"},
        {1200, 1000, true, "-.--V"},   {12000, 12000, false, "12.00V"},
    };
    for (const Case &c : cases) {
        EMU_SetVoltage(c.from);
        enter();
        EMU_SetVoltage(c.to);
        std::vector<guiObject_t *> d = event();
        bool redrawn = std::find(d.begin(), d.end(), &mo->batt.lbl.header) != d.end();
        EXPECT_EQ(redrawn, c.redraw) << c.from << " -> " << c.to;
        EXPECT_EQ(label_text(&mo->batt.lbl), c.text) << c.from << " -> " << c.to;
    }
    // Below the alarm level the label takes the alarm style, and back.
    EMU_SetVoltage(5000);
    enter();
    EXPECT_EQ(mo->batt.lbl.desc.font_color, Display.font[BATTERY_FONT].font_color);
    EMU_SetVoltage(3900);
    event();
    EXPECT_EQ(memcmp(&mo->batt.lbl.desc, &Display.font[BATTALARM_FONT], sizeof(LabelDesc)), 0);
    EMU_SetVoltage(5000);
    event();
    EXPECT_EQ(memcmp(&mo->batt.lbl.desc, &Display.font[BATTERY_FONT], sizeof(LabelDesc)), 0);
}

TEST_F(MainPage, ListEndsAtTheFirstElementAtOrigin) {
    layout({{ELEM_SMALLBOX, 0, 0, 3}, {ELEM_BIGBOX, 100, 100, 3}});
    enter();
    for (const auto &e : mo->elem) EXPECT_FALSE(OBJ_IS_USED(&e.box.header));
    EXPECT_EQ(MAINPAGE_ElemCount(), 0);
    // A box without a source gets no widget; the next element still shows.
    layout({{ELEM_SMALLBOX, 10, 40, 0}, {ELEM_BIGBOX, 100, 100, 3}});
    enter();
    EXPECT_FALSE(OBJ_IS_USED(&mo->elem[0].box.header));
    EXPECT_TRUE(OBJ_IS_USED(&mo->elem[1].box.header));
    EXPECT_EQ(mo->elem[1].box.header.box.height, BIGBOX_H);
}

// Every element type and every kind of box source on one screen. The
// telemetry value has never arrived, so its box shows the stale look.
TEST_F(MainPage, EveryElementTypeAndBoxSource) {
    layout({{ELEM_BIGBOX, 10, 40, 1},           // clock
            {ELEM_BIGBOX, 10, 84, 3},           // Timer1
            {ELEM_SMALLBOX, 10, 128, 2},        // date
            {ELEM_SMALLBOX, 10, 156, 7},        // first telemetry value
            {ELEM_SMALLBOX, 10, 184, 66},       // Ch2
            {ELEM_TOGGLE, 135, 40, INP_GEAR0},  //
            {ELEM_TOGGLE, 135, 80, INP_AUX4},   //
            {ELEM_BAR, 180, 40, 1},             //
            {ELEM_BAR, 195, 40, 2},             //
            {ELEM_BAR, 210, 40, 3},             //
            {ELEM_VTRIM, 235, 40, 1},           //
            {ELEM_HTRIM, 10, 230, 4},           //
            {ELEM_MODELICO, 262, 40, 0},        //
            {ELEM_BATTERY, 380, 60, 0},         //
            {ELEM_TXPOWER, 380, 80, 0}});
    struct elem *e = Model.pagecfg2.elem;
    e[5].extra[0] = 1;
    e[5].extra[1] = 2;
    e[6].extra[0] = 2;
    e[6].extra[1] = 1;
    Model.trims[3].value[0] = 30;
    gui.aileron = 8;
    MIXER_CalcChannels();
    enter();
    PAGE_MainEvent();
    GUI_DrawScreen();
    for (int i = 0; i < 15; i++) EXPECT_TRUE(OBJ_IS_USED(&mo->elem[i].box.header)) << i;
    EXPECT_TRUE(golden::matches("pages_main_every_element"));
}

// Each trim button of the shipped trainer, pressed on the main page: its bar's
// marker moves the way the trim moves the channel, that is up or right when
// the trim moves the channel as pushing its stick up or right does (a reversed
// channel falls for both).
TEST_F(MainPage, TrimStepMovesTheMarkerTheWayItMovesTheChannel) {
    struct Case {
        const char *name;
        int button;
        int elem;         // the element of the shipped layout showing that trim
        int channel;      // 0-based output channel the trimmed stick drives
        int Gui::*stick;  // the physical stick the trim belongs to
    } cases[] = {
        {"TRIMRH+ (aileron)", BUT_TRIM_RH_POS, 3, 1, &Gui::aileron},
        {"TRIMRH- (aileron)", BUT_TRIM_RH_NEG, 3, 1, &Gui::aileron},
        {"TRIMLH+ (rudder, reversed)", BUT_TRIM_LH_POS, 2, 3, &Gui::rudder},
        {"TRIMLH- (rudder, reversed)", BUT_TRIM_LH_NEG, 2, 3, &Gui::rudder},
        {"TRIMRV+ (elevator)", BUT_TRIM_RV_POS, 1, 0, &Gui::throttle},
        {"TRIMRV- (elevator)", BUT_TRIM_RV_NEG, 1, 0, &Gui::throttle},
    };
    // Where the marker sits along the bar: its mean column (horizontal bars)
    // or its mean row counted upwards (vertical bars).
    auto marker_at = [](const guiBarGraph_t &bar) {
        const struct guiBox &b = bar.header.box;
        long sum = 0, n = 0;
        for (int y = b.y + 1; y < b.y + b.height - 1; y++)
            for (int x = b.x + 1; x < b.x + b.width - 1; x++) {
                const u16 c = screen::at(x, y);
                if (c != Display.trim.fg_color_pos && c != Display.trim.fg_color_neg &&
                    c != Display.trim.fg_color_zero)
                    continue;
                sum += bar.direction == TRIM_VERTICAL ? b.y + b.height - y : x;
                n++;
            }
        return n ? (double)sum / (double)n : -1.0;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (auto &t : Model.trims) memset(t.value, 0, sizeof(t.value));
        enter();
        GUI_DrawScreen();
        const guiBarGraph_t &bar = mo->elem[c.elem].bar;
        ASSERT_TRUE(OBJ_IS_USED(&bar.header));
        MIXER_CalcChannels();
        const s32 ch_before = Channels[c.channel];
        // One step of the stick up or right, for the sense of the channel.
        gui.*c.stick += 1;
        MIXER_CalcChannels();
        const s32 stick_moved = Channels[c.channel] - ch_before;
        gui.*c.stick -= 1;
        MIXER_CalcChannels();
        ASSERT_NE(stick_moved, 0);
        const double before = marker_at(bar);
        ASSERT_GE(before, 0);
        for (int i = 0; i < 10; i++) {  // ten short presses
            gui.buttons |= CHAN_ButtonMask(c.button);
            BUTTON_Handler();
            EMU_ClockAdvance(30);
            gui.buttons &= ~CHAN_ButtonMask(c.button);
            BUTTON_Handler();
            EMU_ClockAdvance(30);
        }
        MIXER_CalcChannels();
        PAGE_MainEvent();
        GUI_RefreshScreen();
        const s32 ch_moved = Channels[c.channel] - ch_before;
        const double moved = marker_at(bar) - before;
        ASSERT_NE(ch_moved, 0) << "the trim acts on the channel";
        ASSERT_NE(moved, 0) << "the marker moved";
        const bool like_stick_up = (ch_moved > 0) == (stick_moved > 0);
        EXPECT_EQ(like_stick_up, moved > 0) << "channel " << ch_moved << ", marker " << moved;
    }
    for (auto &t : Model.trims) memset(t.value, 0, sizeof(t.value));
}

// Layout files may place elements anywhere the 9-bit fields reach; both the
// main page and the layout editor draw what is on screen and nothing beyond.
TEST_F(MainPage, ElementsPastTheScreenEdgesAreSafe) {
    for (int x : {470, 511}) {
        memset(&Model.pagecfg2, 0, sizeof(Model.pagecfg2));
        for (int t = 0; t < ELEM_LAST; t++) {
            ELEM_SET(&Model.pagecfg2.elem[t], x, 260 + t * 30, t);
            Model.pagecfg2.elem[t].src = 3;
        }
        enter();
        GUI_DrawScreen();
        EXPECT_EQ(MAINPAGE_ElemCount(), ELEM_LAST);
        EXPECT_TRUE(OBJ_IS_USED(&mo->elem[0].box.header));
        for (int i = 0; i < 3; i++) PAGE_MainEvent();
        GUI_RefreshScreen();
        PAGE_ChangeByID(PAGEID_MAINCFG, 0);
        GUI_DrawScreen();
        EXPECT_TRUE(OBJ_IS_USED(&gui_objs.u.mainlayout.elem[ELEM_LAST - 1].header));
    }
}

TEST_F(MainPage, RefreshRedrawsOnlyWhatChanged) {
    layout({{ELEM_SMALLBOX, 10, 40, 65},    // Ch1
            {ELEM_SMALLBOX, 10, 70, 66},    // Ch2
            {ELEM_BAR, 200, 40, 1},         // Ch1
            {ELEM_VTRIM, 250, 40, 1},       // trim 1
            {ELEM_SMALLBOX, 10, 100, 1},    // clock
            {ELEM_SMALLBOX, 10, 130, 3}});  // timer 1
    enter();
    EXPECT_TRUE(event().empty());
    EXPECT_TRUE(event().empty());

    // The stick that drives channel 1 moves: its box and its bar, nothing else.
    int old = gui.throttle;
    gui.throttle = 10;
    MIXER_CalcChannels();
    gui.throttle = old;
    std::vector<guiObject_t *> d = event();
    EXPECT_EQ(d, (std::vector<guiObject_t *>{&mo->elem[0].box.header, &mo->elem[2].bar.header}));
    char want[16];
    snprintf(want, sizeof(want), "%3d%%",
             (int)(MIXER_GetChannel(0, (LimitMask)(APPLY_SAFETY | APPLY_SCALAR)) / 100));
    EXPECT_EQ(label_text(&mo->elem[0].box), want);
    EXPECT_NE(label_text(&mo->elem[0].box), "-100%");
    EXPECT_TRUE(event().empty());

    // A trim step redraws the trim bar alone.
    Model.trims[0].value[0] = 7;
    EXPECT_EQ(event(), (std::vector<guiObject_t *>{&mo->elem[3].bar.header}));

    // The clock box follows the clock's seconds.
    EMU_ClockAdvance(1000);
    EXPECT_EQ(event(), (std::vector<guiObject_t *>{&mo->elem[4].box.header}));
}

TEST_F(MainPage, CountdownBoxTurnsNegativeOnceAndRedrawsPerSecond) {
    Model.timer[0] = {};
    Model.timer[0].type = TIMER_COUNTDOWN;
    Model.timer[0].timer = 2;
    TIMER_Init();
    layout({{ELEM_SMALLBOX, 10, 40, 3}, {ELEM_BIGBOX, 10, 70, 3}});
    enter();
    EXPECT_EQ(label_text(&mo->elem[0].box), "00:02");
    TIMER_StartStop(0);
    int redraws = 0, style_changes = 0;
    for (int i = 0; i < 40; i++) {  // four seconds of 100 ms events
        EMU_ClockAdvance(100);
        TIMER_Update();
        u16 before = mo->elem[0].box.desc.fill_color;
        std::vector<guiObject_t *> d = event();
        if (std::find(d.begin(), d.end(), &mo->elem[0].box.header) != d.end()) redraws++;
        if (mo->elem[0].box.desc.fill_color != before) style_changes++;
    }
    EXPECT_EQ(style_changes, 1);
    EXPECT_GE(redraws, 3);
    EXPECT_LE(redraws, 5);
    EXPECT_EQ(memcmp(&mo->elem[0].box.desc, &Display.font[SMALLBOXNEG_FONT], sizeof(LabelDesc)), 0);
    EXPECT_EQ(memcmp(&mo->elem[1].box.desc, &Display.font[BIGBOXNEG_FONT], sizeof(LabelDesc)), 0);
    EXPECT_EQ(label_text(&mo->elem[0].box), "-00:02");
}

TEST_F(MainPage, TelemetryBoxShowsStaleValuesNegative) {
    const int idx = TELEM_DEVO_VOLT1;
    layout({{ELEM_SMALLBOX, 10, 40, 6 + idx}});
    Telemetry.value[idx] = 72;
    TELEMETRY_SetUpdated(idx);
    enter();
    event();
    EXPECT_EQ(memcmp(&mo->elem[0].box.desc, &Display.font[SMALLBOX_FONT], sizeof(LabelDesc)), 0);
    std::string fresh = label_text(&mo->elem[0].box);

    // No update for a while: negative, value kept.
    for (auto &w : Telemetry.updated) w = 0;
    for (int i = 0; i < 60; i++) {
        EMU_ClockAdvance(100);
        TELEMETRY_Alarm();
    }
    ASSERT_FALSE(TELEMETRY_IsUpdated(idx));
    event();
    EXPECT_EQ(memcmp(&mo->elem[0].box.desc, &Display.font[SMALLBOXNEG_FONT], sizeof(LabelDesc)), 0);
    EXPECT_EQ(label_text(&mo->elem[0].box), fresh);
    // A fresh value brings the normal style back and is shown.
    Telemetry.value[idx] = 81;
    TELEMETRY_SetUpdated(idx);
    std::vector<guiObject_t *> d = event();
    EXPECT_EQ(memcmp(&mo->elem[0].box.desc, &Display.font[SMALLBOX_FONT], sizeof(LabelDesc)), 0);
    EXPECT_NE(std::find(d.begin(), d.end(), &mo->elem[0].box.header), d.end());
    EXPECT_NE(label_text(&mo->elem[0].box), fresh);

    // Touching it opens the telemetry monitor.
    env.touch(mo->elem[0].box.header.box.x + 5, mo->elem[0].box.header.box.y + 5, 50);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
}

TEST_F(MainPage, TogglesShowTheIconOfTheSwitchPosition) {
    layout({{ELEM_TOGGLE, 20, 40, INP_AUX4}, {ELEM_TOGGLE, 20, 80, INP_GEAR0}});
    Model.pagecfg2.elem[0].extra[0] = 0;
    Model.pagecfg2.elem[0].extra[1] = 5;
    Model.pagecfg2.elem[1].extra[0] = 3;
    Model.pagecfg2.elem[1].extra[1] = 0x40 | 2;  // icon 2 of the second file
    enter();
    s32 *raw = MIXER_GetInputs();
    struct Case {
        s32 aux4;
        int gear;  // active position
        bool aux_shown;
        u16 aux_off;
        bool gear_shown;
        const char *gear_file;
        u16 gear_off;
    };
    const Case cases[] = {
        {10000, 0, true, 5 * 32, true, "media/toggle0.bmp", 3 * 32},
        {-10000, 1, false, 0, true, "media/toggle1.bmp", 2 * 32},
        {0, -1, false, 0, false, nullptr, 0},  // neither gear position active
    };
    for (const Case &c : cases) {
        raw[INP_AUX4] = c.aux4;
        raw[INP_GEAR0] = c.gear == 0 ? 10000 : -10000;
        raw[INP_GEAR1] = c.gear == 1 ? 10000 : -10000;
        PAGE_MainEvent();
        guiImage_t *aux = &mo->elem[0].img, *gear = &mo->elem[1].img;
        EXPECT_EQ(!OBJ_IS_HIDDEN(&aux->header), c.aux_shown) << c.aux4;
        if (c.aux_shown) {
            EXPECT_EQ(aux->x_off, c.aux_off);
        }
        EXPECT_EQ(!OBJ_IS_HIDDEN(&gear->header), c.gear_shown) << c.gear;
        if (c.gear_shown) {
            EXPECT_STREQ(gear->file, c.gear_file);
            EXPECT_EQ(gear->x_off, c.gear_off);
        }
    }
}

TEST_F(MainPage, ModelIconIsCutAtTheScreenEdges) {
    bmp::Layout shape;
    shape.w = 120;
    shape.h = 100;
    std::vector<uint8_t> file = bmp::build(shape, [](int, int) { return (uint16_t)0x07E0; });
    std::ofstream("modelico/big.bmp", std::ios::binary)
        .write((const char *)file.data(), (std::streamsize)file.size());
    strcpy(Model.icon, "modelico/big.bmp");
    layout({{ELEM_MODELICO, 400, 200, 0}, {ELEM_MODELICO, 10, 40, 0}});
    u16 x, y, w, h;
    ASSERT_TRUE(GetWidgetLoc(&Model.pagecfg2.elem[0], &x, &y, &w, &h));
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({400, 200, 80, 72}));
    ASSERT_TRUE(GetWidgetLoc(&Model.pagecfg2.elem[1], &x, &y, &w, &h));
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({120, 100}));
    enter();
    EXPECT_FALSE(OBJ_IS_USED(&mo->modelico.header));  // the layout has its own model icon
    EXPECT_EQ(mo->elem[0].img.header.box.width, 80);
    // An unreadable icon file: the default size.
    strcpy(Model.icon, "modelico/none.bmp");
    GetElementSize(ELEM_MODELICO, &w, &h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({MODEL_ICO_W, MODEL_ICO_H}));
}

TEST_F(MainPage, TimerBoxShortTouchTogglesLongTouchResets) {
    Model.timer[1] = {};
    Model.timer[1].type = TIMER_STOPWATCH;
    TIMER_Init();
    layout({{ELEM_BIGBOX, 100, 100, 4}});  // timer 2
    enter();
    env.touch(150, 110, 50);
    env.run(3000);
    EXPECT_GE(TIMER_GetValue(1), 2900);
    env.touch(150, 110, 50);  // stops
    s32 stopped = TIMER_GetValue(1);
    env.run(1000);
    EXPECT_EQ(TIMER_GetValue(1), stopped);
    env.touch(150, 110, 50);  // runs again
    env.run(500);
    env.touch(150, 110, 900);  // long: reset, and the release does not start it
    EXPECT_EQ(TIMER_GetValue(1), 0);
    env.run(1000);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(MainPage, ButtonsOpenTheMenuAndResetTimers) {
    Model.timer[0] = {};
    Model.timer[0].type = TIMER_STOPWATCH;
    TIMER_Init();
    TIMER_StartStop(0);
    env.run(2000);
    ASSERT_GT(TIMER_GetValue(0), 0);
    env.tap(BUT_EXIT);  // short: nothing
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_GT(TIMER_GetValue(0), 0);
    env.hold(BUT_ENTER, 800);  // long Enter: nothing either
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    env.hold(BUT_EXIT, 800);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    env.tap(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(PAGE_GetStackDepth(), 1);
    // The header icons: options opens the main menu, the model icon the mixer.
    env.hold(BUT_EXIT, 800);
    env.touch(10, 10, 50);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    env.hold(BUT_EXIT, 800);
    layout({{ELEM_SMALLBOX, 10, 40, 3}});
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    env.touch(45, 10, 50);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
}

}  // namespace
