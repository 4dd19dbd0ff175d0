// The transmitter configuration, stick and touch calibration and clock pages.
#include <vector>

#include "music.h"
#include "pages/480x272x16/tx_pages.h"
#include "rtc_text.h"
#include "support/page_fixture.h"
#include "target/zadu12/backend.h"

namespace {
// ---------------------------------------------------------------- configuration page
constexpr int COL2 = 122, COL4 = 368;

// Filled by record_tune through the play observer, so it has to be cleared wherever a test wants
// to count from a known point.
std::vector<u16> played;
void record_tune(u16 music) {
    played.push_back(music);
}

class TxConfig : public PageTest {
   protected:
    void SetUp() override {
        PageTest::SetUp();
        played.clear();
        MUSIC_SetPlayObserver(record_tune);
    }
    void TearDown() override {
        // The observer is a global hook, so it is removed before the base class tears the page
        // down and does not stay set for later tests.
        MUSIC_SetPlayObserver(nullptr);
        PageTest::TearDown();
    }
};

TEST_F(TxConfig, SettingsShowAndStepWithinTheirRanges) {
    struct Case {
        int x, y;
        void (*set)(u32 v);
        u32 start;
        const char *shown;
        // 1 and -1 are single steps and 2 and -2 fast ones. The sign gives the direction.
        int dir;
        const char *after;
        u32 (*get)();
    };
    const Case cases[] = {
        // stick mode 1..4, stepping stops at the ends
        {COL2, 78, [](u32 v) { Transmitter.mode = (u8)v; }, 2, "Mode 2", 1, "Mode 3",
         [] { return (u32)Transmitter.mode; }},
        {COL2, 78, [](u32 v) { Transmitter.mode = (u8)v; }, 4, "Mode 4", 1, "Mode 4",
         [] { return (u32)Transmitter.mode; }},
        // power-on alarm in minutes, fast step 5
        {COL2, 173, [](u32 v) { Transmitter.power_alarm = (u8)v; }, 0, "Off", 2, " 5mn",
         [] { return (u32)Transmitter.power_alarm; }},
        // battery alarm in volts and hundredths, step 50 mV, fast 500 mV, 3.3 V at least
        {COL2, 192, [](u32 v) { Transmitter.batt_alarm = (u16)v; }, 4050, " 4.05V", 1, " 4.10V",
         [] { return (u32)Transmitter.batt_alarm; }},
        {COL2, 192, [](u32 v) { Transmitter.batt_alarm = (u16)v; }, 4000, " 4.00V", 2, " 4.50V",
         [] { return (u32)Transmitter.batt_alarm; }},
        {COL2, 192, [](u32 v) { Transmitter.batt_alarm = (u16)v; }, 3300, " 3.30V", -1, " 3.30V",
         [] { return (u32)Transmitter.batt_alarm; }},
        {COL2, 192, [](u32 v) { Transmitter.batt_alarm = (u16)v; }, 12000, "12.00V", 1, "12.00V",
         [] { return (u32)Transmitter.batt_alarm; }},
        // battery warning interval in seconds, step 5
        {COL2, 211, [](u32 v) { Transmitter.batt_warning_interval = (u16)v; }, 0, "Off", 1, "00:05",
         [] { return (u32)Transmitter.batt_warning_interval; }},
        {COL2, 211, [](u32 v) { Transmitter.batt_warning_interval = (u16)v; }, 30, "00:30", 2, "01:00",
         [] { return (u32)Transmitter.batt_warning_interval; }},
        // volume
        {COL2, 230, [](u32 v) { Transmitter.volume = (u8)v; }, 1, "1", -1, "Off",
         [] { return (u32)Transmitter.volume; }},
        {COL2, 249, [](u32 v) { Transmitter.music_shutdown = (u8)v; }, 0, "Off", 1, "On",
         [] { return (u32)Transmitter.music_shutdown; }},
        {COL4, 59, [](u32 v) { Transmitter.backlight = (u8)v; }, 1, "1", -1, "1",
         [] { return (u32)Transmitter.backlight; }},
        // dimmer time: seconds on screen, milliseconds stored
        {COL4, 78, [](u32 v) { Transmitter.auto_dimmer.timer = v; }, 20000, "00:20", 1, "00:25",
         [] { return Transmitter.auto_dimmer.timer; }},
        {COL4, 78, [](u32 v) { Transmitter.auto_dimmer.timer = v; }, 120000, "02:00", 1, "02:00",
         [] { return Transmitter.auto_dimmer.timer; }},
        {COL4, 97, [](u32 v) { Transmitter.auto_dimmer.backlight_dim_value = (u8)v; }, 0, "Off", 1, "1",
         [] { return (u32)Transmitter.auto_dimmer.backlight_dim_value; }},
        {COL4, 143, [](u32 v) { Transmitter.countdown_timer_settings.prealert_time = v; }, 30000, "00:30", 1,
         "00:35", [] { return Transmitter.countdown_timer_settings.prealert_time; }},
        {COL4, 162, [](u32 v) { Transmitter.countdown_timer_settings.prealert_interval = (u16)v; }, 10000,
         "10", 2, "15", [] { return (u32)Transmitter.countdown_timer_settings.prealert_interval; }},
        {COL4, 181, [](u32 v) { Transmitter.countdown_timer_settings.timeup_interval = (u16)v; }, 0, "Off", 1,
         "1", [] { return (u32)Transmitter.countdown_timer_settings.timeup_interval; }},
    };
    // Stored values expected after the step, matched to the cases by index, so a case added above
    // needs its number at the same place here. They are kept apart from the shown text because the
    // units differ: the dimmer time goes from "00:20" to "00:25" on screen and from 20000 to 25000
    // in memory.
    const u32 stored_after[] = {3, 4, 5, 4100,  4500,   3300, 12000, 5,     60,
                                0, 1, 1, 25000, 120000, 1,    35000, 15000, 1000};
    static_assert(ARRAY_COUNT(stored_after) == ARRAY_COUNT(cases));
    for (size_t i = 0; i < ARRAY_COUNT(cases); i++) {
        const Case &c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << " at " << c.x << "," << c.y);
        // The start value is written before the page opens, so the first text check covers what
        // the page reads from the settings and the second what the step does to it.
        c.set(c.start);
        Open(PAGEID_TXCFG);
        guiTextSelect_t *sel = SelectorAt(c.x, c.y);
        ASSERT_NE(sel, nullptr);
        EXPECT_EQ(Text(sel), c.shown);
        EXPECT_EQ(Step(sel, c.dir), c.after);
        EXPECT_EQ(c.get(), stored_after[i]);
    }
}

TEST_F(TxConfig, EveryLabelHasItsWidget) {
    Open(PAGEID_TXCFG);
    const struct {
        const char *label;
        int x, y;
        // Selects the lookup used for the widget beside the label: ButtonAt when true, SelectorAt
        // when false.
        bool button;
    } rows[] = {
        {"Language", COL2, 59, true},
        {"Stick mode", COL2, 78, false},
        {"Touch screen", COL2, 97, true},
        {"Sticks", COL2, 116, true},
        {"Clock", COL2, 135, true},
        {"Power On alarm", COL2, 173, false},
        {"Battery alarm", COL2, 192, false},
        {"Alarm interval", COL2, 211, false},
        {"Buzz volume", COL2, 230, false},
        {"Power-down alert", COL2, 249, false},
        {"Backlight", COL4, 59, false},
        {"Dimmer time", COL4, 78, false},
        {"Dimmer target", COL4, 97, false},
        {"Prealert time", COL4, 143, false},
        {"Prealert interval", COL4, 162, false},
        {"Timeup interval", COL4, 181, false},
        {"Temperature", COL4, 227, false},
        {"Length", COL4, 246, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        guiLabel_t *l = FindLabel(r.label);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->header.box.y, r.y);
        // Labels of the left column start at x 16 and those of the right column at 262. A label
        // shares the exact y of its widget.
        EXPECT_EQ(l->header.box.x, r.x == COL2 ? 16 : 262);
        if (r.button)
            EXPECT_NE(ButtonAt(r.x, r.y), nullptr);
        else
            EXPECT_NE(SelectorAt(r.x, r.y), nullptr);
    }
    for (const char *section :
         {"Generic settings", "Buzzer settings", "LCD settings", "Timer settings", "Telemetry settings"})
        EXPECT_NE(FindLabel(section), nullptr) << section;
}

// The page stays open throughout, so the target selector has to be enabled and disabled by the
// step on the time selector itself. One step up from "Off" stores 5000 ms, and one step down
// returns to "Off".
TEST_F(TxConfig, DimmerTargetIsUsableOnlyWithADimmerTime) {
    Transmitter.auto_dimmer.timer = 0;
    Open(PAGEID_TXCFG);
    guiTextSelect_t *time = SelectorAt(COL4, 78), *target = SelectorAt(COL4, 97);
    EXPECT_EQ(Text(time), "Off");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&target->header));
    Step(time, 1);
    EXPECT_EQ(Transmitter.auto_dimmer.timer, 5000u);
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&target->header));
    Step(time, -1);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&target->header));
}

// Both units share Transmitter.telem. Going back to Celsius has to clear only the temperature bit,
// so TELEMUNIT_FEET is still set at the end.
TEST_F(TxConfig, UnitsAreSeparateFlagBits) {
    Transmitter.telem = 0;
    Open(PAGEID_TXCFG);
    guiTextSelect_t *temp = SelectorAt(COL4, 227), *len = SelectorAt(COL4, 246);
    EXPECT_EQ(Text(temp), "Celsius");
    EXPECT_EQ(Text(len), "Meter");
    EXPECT_EQ(Step(temp, 1), "Fahrenheit");
    EXPECT_EQ(Transmitter.telem, TELEMUNIT_FAREN);
    EXPECT_EQ(Step(len, 1), "Feet");
    EXPECT_EQ(Transmitter.telem, TELEMUNIT_FAREN | TELEMUNIT_FEET);
    EXPECT_EQ(Step(temp, -1), "Celsius");
    EXPECT_EQ(Transmitter.telem, TELEMUNIT_FEET);
}

TEST_F(TxConfig, VolumeChangesPlayTheVolumeTune) {
    Transmitter.volume = 5;
    Open(PAGEID_TXCFG);
    // Cleared after opening, so that only tunes caused by the steps are counted. Of the three
    // steps just the one from 5 to 6 changes the volume, which gives the single entry expected
    // below.
    played.clear();
    guiTextSelect_t *vol = SelectorAt(COL2, 230);
    Step(vol, 1);
    Step(vol, 0);  // a redraw is no change
    Transmitter.volume = 10;
    Step(vol, 1);  // at the top: no change, no tune
    EXPECT_EQ(played, std::vector<u16>{MUSIC_VOLUME});
}

TEST_F(TxConfig, ButtonsOpenTheirPages) {
    const struct {
        int y;
        const char *text;
        int page;
    } buttons[] = {
        {59, "Change", PAGEID_LANGUAGE}, {97, "Calibrate", PAGEID_TOUCH}, {135, "Set", PAGEID_RTC}};
    for (const auto &b : buttons) {
        // Reopened for every button, because the click before left another page on top. A depth of
        // 2 shows that the configuration page is still underneath to return to.
        Open(PAGEID_TXCFG);
        guiButton_t *btn = ButtonAt(COL2, b.y);
        ASSERT_NE(btn, nullptr);
        EXPECT_EQ(Text(btn), b.text);
        Click(btn);
        EXPECT_EQ(PAGE_GetID(), b.page);
        EXPECT_EQ(PAGE_GetStackDepth(), 2) << "pushed over the configuration page";
    }
}

// ---------------------------------------------------------------- stick calibration
// A back-end that plays a list of button presses and stick moves while the
// calibration page runs its own loop.
struct Action {
    // The entries of a list have to be in rising order of this time, since run_due stops at the
    // first one that is not due yet.
    u32 at;  // ms after the start
    void (*run)();
};
// The script being played. The back-end callbacks take no arguments, so the list, its length, the
// position in it and the start time are shared through these variables, which Run sets before each
// calibration.
const Action *actions;
size_t num_actions, next_action;
u32 start_ms;

// Runs everything that has come due, in list order, so entries passed over in one long sleep are
// still all carried out. The index moves on before the action is called, and no entry runs twice.
void run_due() {
    while (next_action < num_actions && CLOCK_getms() - start_ms >= actions[next_action].at)
        actions[next_action++].run();
}
// Each poll moves the clock by 1 ms, so a loop that does nothing but poll still reaches the next
// action.
void tb_poll() {
    EMU_ClockAdvance(1);
    run_due();
}
// Moves the clock by at most 10 ms, less if priority_ready gets set, and then by one more. A sleep
// thus takes 1 to 11 ms and an action can run up to 10 ms late. The presses in the lists last 30
// ms, longer than any single sleep.
void tb_sleep() {
    for (int i = 0; i < 10 && !priority_ready; i++) EMU_ClockAdvance(1);
    EMU_ClockAdvance(1);
    run_due();
}
void tb_nop() {}
int tb_zero() {
    return 0;
}
// The callbacks are matched to the members of Backend by position, so their order has to follow
// that structure.
const Backend test_backend = {tb_nop, tb_nop,  tb_poll, tb_sleep, tb_poll,
                              tb_nop, tb_zero, tb_zero, tb_nop,   tb_nop};

// The button helpers change just their own bit in gui.buttons, so a press of one button leaves the
// state of the other alone.
void ent_down() {
    gui.buttons |= CHAN_ButtonMask(BUT_ENTER);
}
void ent_up() {
    gui.buttons &= ~CHAN_ButtonMask(BUT_ENTER);
}
void exit_down() {
    gui.buttons |= CHAN_ButtonMask(BUT_EXIT);
}
void exit_up() {
    gui.buttons &= ~CHAN_ButtonMask(BUT_EXIT);
}
// Stick positions run from 0 to 10 with 5 as the centre. The calibration results below correspond
// to 2000 per step: 10 gives 20000, 5 gives 10000 and 0 gives 0. The aileron is input 1 and aux7
// is input 10.
void sticks_high() {
    gui.aileron = 10;
    gui.aux7 = 10;
}
void sticks_low() {
    gui.aileron = 0;
    gui.aux7 = 0;
}
void sticks_centre() {
    gui.aileron = 5;
    gui.aux7 = 5;
}

class StickCalibration : public PageTest {
   protected:
    void SetUp() override {
        PageTest::SetUp();
        // The back-end is global, so the one in use is remembered here and put back in TearDown.
        saved_ = emu_backend;
        BACKEND_Use(&test_backend);
        set_stick_positions();
        gui.elevator = 5;
        gui.throttle = 5;
        // Every input gets its own numbers, none of them equal to a result of the calibration.
        // Index 3, for example, holds 17997, 1003 and 9003, so a kept, a new and a mixed-up
        // calibration can be told apart.
        for (int i = 0; i < INP_HAS_CALIBRATION; i++) {
            Transmitter.calibration[i].max = (u16)(18000 - i);
            Transmitter.calibration[i].min = (u16)(1000 + i);
            Transmitter.calibration[i].zero = (u16)(9000 + i);
        }
        memcpy(before_, Transmitter.calibration, sizeof(before_));
    }
    void TearDown() override {
        BACKEND_Use(saved_);
        PageTest::TearDown();
    }
    // Plays the list against the calibration page and returns when the page has closed. The script
    // variables have to be set before the click, because the click does not return until then. For
    // the same reason each list ends with the presses that finish the page.
    void Run(const Action *list, size_t n) {
        actions = list;
        num_actions = n;
        next_action = 0;
        start_ms = CLOCK_getms();
        // The main page is put at the bottom and the configuration page on top of it, so the
        // calibration page has the configuration page to go back to.
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        PAGE_PushByID(PAGEID_TXCFG, 0);
        Click(ButtonAt(COL2, 116));  // "Sticks": the loop runs until the page is done
    }
    const Backend *saved_;
    // Inside this fixture the plain name means the fixture class itself, so the leading :: is
    // needed to reach the calibration structure.
    struct ::StickCalibration before_[INP_HAS_CALIBRATION];
};

TEST_F(StickCalibration, ThreeEntersStoreTheMovedRange) {
    // The first enter is pressed with the sticks centred, the second ends the movement and stores
    // the range, and the third leaves the done page. Both ends of the travel are visited between
    // the first two.
    const Action list[] = {
        {50, ent_down},  {80, ent_up},  {100, sticks_high}, {150, sticks_low}, {200, sticks_centre},
        {250, ent_down}, {280, ent_up}, {300, ent_down},    {330, ent_up},
    };
    Run(list, ARRAY_COUNT(list));
    EXPECT_EQ(PAGE_CalibGetState(), CALI_SUCCESSEXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG) << "the page closes itself";
    // Indexes 0 and 9 are the two inputs that the stick helpers move. The console counts from 1
    // and calls them Input 1 and Input 10.
    for (int i : {0, 9}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Transmitter.calibration[i].zero, 10000);
        EXPECT_EQ(Transmitter.calibration[i].max, 20000);
        EXPECT_EQ(Transmitter.calibration[i].min, 0);
    }
    // An input that was never moved keeps the calibration it had.
    EXPECT_EQ(Transmitter.calibration[1].max, before_[1].max);
    EXPECT_EQ(Transmitter.calibration[1].min, before_[1].min);
    EXPECT_EQ(Transmitter.calibration[1].zero, before_[1].zero);
    std::string out = Console();
    EXPECT_NE(out.find("Input 1: Max: 20000 Min: 0 Zero: 10000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Input 10: Max: 20000 Min: 0 Zero: 10000\n"), std::string::npos) << out;
}

// A control that did not travel both ways from its centre is refused: it keeps
// its previous calibration and the done message says so.
std::string shown_message;
// Joins the text of all labels on the screen. It runs as a list action, since the done message can
// only be read while the page is still inside its loop and is gone once Run returns.
void grab_message() {
    shown_message.clear();
    for (guiObject_t *o = GUI_ListHead(); o; o = o->next)
        if (o->Type == Label) shown_message += widget_text::label_text((guiLabel_t *)o);
}
void aileron_high() {
    gui.aileron = 10;
}
void aileron_low() {
    gui.aileron = 0;
}
void aileron_centre() {
    gui.aileron = 5;
}
// Goes to 10 from any other position and to 0 from 10. Starting at the centre, two calls therefore
// visit both ends, which lets every case use the same action twice.
void aux7_full() {
    gui.aux7 = gui.aux7 == 10 ? 0 : 10;
}
void aux7_centre() {
    gui.aux7 = 5;
}

TEST_F(StickCalibration, ControlThatDidNotMoveBothWaysKeepsItsCalibration) {
    // The two moves of the aileron, made at 100 and 150 ms. It is centred again at 200 ms, before
    // the enter that ends the movement.
    struct Case {
        const char *name;
        void (*first)();
        void (*second)();
        bool accepted;
    } cases[] = {
        {"never moved", aileron_centre, aileron_centre, false},
        {"moved up only", aileron_high, aileron_centre, false},
        {"moved down only", aileron_low, aileron_centre, false},
        {"moved both ways", aileron_high, aileron_low, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Input 10 is calibrated anew in every case and the aileron in the last, so the starting
        // values are put back to keep the cases independent.
        memcpy(Transmitter.calibration, before_, sizeof(before_));
        set_stick_positions();
        gui.elevator = 5;
        gui.throttle = 5;
        // The message is read at 290 ms, after the second enter has been released at 280 and
        // before the third at 300 closes the done page.
        const Action list[] = {
            {50, ent_down},      {80, ent_up},          {100, c.first},     {120, aux7_full}, {150, c.second},
            {170, aux7_full},    {200, aileron_centre}, {210, aux7_centre}, {250, ent_down},  {280, ent_up},
            {290, grab_message}, {300, ent_down},       {330, ent_up},
        };
        Run(list, ARRAY_COUNT(list));
        ASSERT_EQ(PAGE_CalibGetState(), CALI_SUCCESSEXIT);
        const std::string out = Console();
        // Input 10 moved fully every time.
        EXPECT_EQ(Transmitter.calibration[9].max, 20000);
        EXPECT_EQ(Transmitter.calibration[9].min, 0);
        const struct ::StickCalibration &a = Transmitter.calibration[0];
        if (c.accepted) {
            EXPECT_EQ(a.max, 20000);
            EXPECT_EQ(a.min, 0);
            EXPECT_EQ(a.zero, 10000);
            EXPECT_NE(out.find("Input 1: Max: 20000 Min: 0 Zero: 10000\n"), std::string::npos) << out;
        } else {
            // All three values have to be the old ones. A control that moved to one side only must
            // not end up with a new maximum beside an old minimum.
            EXPECT_EQ(a.max, before_[0].max);
            EXPECT_EQ(a.min, before_[0].min);
            EXPECT_EQ(a.zero, before_[0].zero);
            EXPECT_NE(out.find("Input 1: not moved, calibration kept\n"), std::string::npos) << out;
        }
        // The sticks 2 to 4 and knobs 5 to 9 never moved: always refused.
        EXPECT_NE(out.find("Input 2: not moved, calibration kept\n"), std::string::npos) << out;
        EXPECT_NE(shown_message.find("Controls that did not move\nkeep their calibration."),
                  std::string::npos)
            << shown_message;
    }
}

TEST_F(StickCalibration, ExitBeforeTheEndRestoresTheOldCalibration) {
    // A copy by value, since the page works on Transmitter.calibration itself.
    const struct ::StickCalibration before = Transmitter.calibration[0];
    const Action list[] = {
        {50, ent_down}, {80, ent_up}, {100, sticks_high}, {150, exit_down}, {180, exit_up}};
    // The exit comes at 150 ms, after the stick has moved but before a second enter. The state is
    // then CALI_EXIT and no result line for input 1 is printed.
    Run(list, ARRAY_COUNT(list));
    EXPECT_EQ(PAGE_CalibGetState(), CALI_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    EXPECT_EQ(Transmitter.calibration[0].max, before.max);
    EXPECT_EQ(Transmitter.calibration[0].min, before.min);
    EXPECT_EQ(Transmitter.calibration[0].zero, before.zero);
    EXPECT_EQ(Console().find("Input 1:"), std::string::npos);
}

TEST_F(StickCalibration, ExitOnTheDonePageKeepsTheNewCalibration) {
    // The second enter at 150 ms has already stored the range, so the exit at 200 ms merely closes
    // the done page. The state is the same as after a third enter.
    const Action list[] = {{50, ent_down},    {80, ent_up},         {100, sticks_high},
                           {120, sticks_low}, {140, sticks_centre}, {150, ent_down},
                           {180, ent_up},     {200, exit_down},     {230, exit_up}};
    Run(list, ARRAY_COUNT(list));
    EXPECT_EQ(PAGE_CalibGetState(), CALI_SUCCESSEXIT);
    EXPECT_EQ(Transmitter.calibration[0].max, 20000);
}

// ---------------------------------------------------------------- touch calibration
class TouchCalibrate : public PageTest {
   protected:
    // The panel's raw reading while the pen is down.
    static void Pen(int x, int y) {
        // These are written straight into gui and bypass the host mouse, so no calibration is
        // applied to them.
        gui.mouse = 1;
        gui.mousex = (u16)x;
        gui.mousey = (u16)y;
    }
    // Leaves the coordinates alone, so the last reading can still be read after the pen is up.
    static void Lift() { gui.mouse = 0; }
    // Screen position a host click at screen pixel (x, y) reports with the panel's calibration.
    static std::pair<int, int> Reported(int x, int y) {
        // The y coordinate is shifted by EMU_IMAGE_YPOS, because the press is given in window
        // coordinates and the screen image starts that far down. The position is still in gui
        // after the release.
        emu_mouse_press(x, y + EMU_IMAGE_YPOS);
        emu_mouse_release();
        return {gui.mousex, gui.mousey};
    }
};

TEST_F(TouchCalibrate, CalibrationFromRawPoints) {
    // The targets are at (20, 52) and (460, 252), and a scale of 65536 means 1. In the first case
    // the x scale is 440 * 65536 / (3900 - 100) = 7588 and the x offset 20 - 7588 * 100 / 65536 =
    // 20 - 11 = 9. In the last case both points have the same x, which would divide by zero, so
    // the x scale stays at 65536 while y is still computed as 32768.
    const struct {
        s32 x1, y1, x2, y2;
        TouchCalibration want;
    } cases[] = {
        {100,
         200,
         3900,
         3800,
         {440 * 65536 / 3800, 200 * 65536 / 3600, 20 - 7588 * 100 / 65536, 52 - 3640 * 200 / 65536}},
        {20, 52, 460, 252, {65536, 65536, 0, 0}},  // already calibrated
        {500,
         500,
         500,
         900,
         {65536, 200 * 65536 / 400, 20 - 500, 52 - 250}},  // no width: x keeps the identity
    };
    for (const auto &c : cases) {
        TouchCalibration got = PAGE_TouchCalibrationFrom(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(got.xscale, c.want.xscale);
        EXPECT_EQ(got.yscale, c.want.yscale);
        EXPECT_EQ(got.xoffset, c.want.xoffset);
        EXPECT_EQ(got.yoffset, c.want.yoffset);
    }
}

TEST_F(TouchCalibrate, TwoTargetsThenTheTouchTest) {
    Open(PAGEID_TOUCH);
    EXPECT_NE(FindLabel("Touch Calibrate"), nullptr);
    EXPECT_NE(FindLabel("Touch target 1"), nullptr);
    // The first tick takes the page to step 1, where it waits for the pen.
    Tick();
    EXPECT_EQ(PAGE_TouchStep(), 1);
    Pen(90, 190);
    Tick();
    Pen(100, 200);  // the last reading before the pen lifts counts
    Tick();
    Lift();
    Tick();
    // Lifting the pen completes a target. The page needs one more tick to get from step 3 to step
    // 4, where it waits for the second touch.
    EXPECT_EQ(PAGE_TouchStep(), 3);
    EXPECT_NE(FindLabel("Touch target 2"), nullptr);
    Tick();
    EXPECT_EQ(PAGE_TouchStep(), 4);
    Tick(3);  // waiting for the pen
    EXPECT_EQ(PAGE_TouchStep(), 4);
    Pen(3900, 3800);
    Tick(2);
    Lift();
    Tick();
    EXPECT_EQ(PAGE_TouchStep(), 6);
    EXPECT_EQ(Transmitter.touch.xscale, 440 * 65536 / 3800);
    EXPECT_EQ(Transmitter.touch.yscale, 200 * 65536 / 3600);
    EXPECT_EQ(Transmitter.touch.xoffset, 9);
    EXPECT_EQ(Transmitter.touch.yoffset, 41);
    std::string out = Console();
    EXPECT_NE(out.find("T1:(100, 200)\nT2:(3900, 3800)\nDebug: scale(7588, 3640) offset(9, 41)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(FindLabel("Touch Test"), nullptr);
    EXPECT_EQ(FindLabel("Touch Calibrate"), nullptr);
    // The touch test shows the last raw reading even though the pen is already up.
    EXPECT_NE(FindLabel("3900*3800-0-0"), nullptr);
    Pen(123, 45);
    Tick();
    EXPECT_NE(FindLabel("123*45-0-0"), nullptr);
    // The panel now uses the new calibration.
    Lift();
    auto p = Reported(3800, 100);
    // The host limits x to 479, and 7588 * 479 / 65536 is 55, so the reported x is 64.
    EXPECT_EQ(p.first, 7588 * 479 / 65536 + 9) << "the host clamps to the screen; the factor applies";
}

TEST_F(TouchCalibrate, LeavingEarlyKeepsThePreviousCalibration) {
    Transmitter.touch = {2 * 65536, 65536, 5, 7};
    // Transmitter.touch holds the stored setting, and this call puts the same values into use for
    // the panel. The test needs both to agree before the page opens.
    SPITouch_Calibrate(2 * 65536, 65536, 5, 7);
    Open(PAGEID_TOUCH);
    EXPECT_EQ(Reported(100, 50), std::make_pair(100, 50)) << "raw readings while calibrating";
    Tick();
    Pen(100, 200);
    Tick();
    Lift();
    Tick();
    // Only the first target has been touched, so there is no second point to calculate from. The
    // old calibration has to come back into use: 2 * 100 + 5 = 205 and 50 + 7 = 57.
    Press(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(Reported(100, 50), std::make_pair(205, 57));
    EXPECT_EQ(Transmitter.touch.xscale, 2 * 65536);
}

// ---------------------------------------------------------------- clock
class ClockPage : public PageTest {
   protected:
    void SetUp() override {
        PageTest::SetUp();
        // The tests set the clock, so its value is kept here and written back in TearDown.
        saved_clock_ = RTC_GetValue();
        RTC_SetValue(RTC_GetSerial(2026, 1, 15, 13, 5, 9));
        // 0 selects the 24-hour clock and YYYY-MM-DD. Bit 0 switches to the 12-hour clock, and the
        // date format is held from bit 4 upwards.
        Transmitter.rtcflags = 0;
    }
    void TearDown() override {
        RTC_SetValue(saved_clock_);
        PageTest::TearDown();
    }
    // The selector under the field label `name`.
    static guiTextSelect_t *Field(const char *name) {
        // The selector is looked for 16 pixels right of its label's left edge, so the lookup
        // follows a field that the date format has moved. A missing label gives a null pointer.
        guiLabel_t *l = FindLabel(name);
        if (!l) return nullptr;
        return SelectorAt(l->header.box.x + 16, 100);
    }
    // Returns the text of the field label that starts exactly at x in the row at y 84, or an empty
    // string if there is none.
    static std::string LabelAt(int x) {
        guiObject_t *objs[100];
        int n = Collect(Label, objs, 100);
        for (int i = 0; i < n; i++)
            if (objs[i]->box.x == x && objs[i]->box.y == 84) return Text((guiLabel_t *)objs[i]);
        return "";
    }
    u32 saved_clock_;
};

TEST_F(ClockPage, DateFieldsFollowTheDateFormat) {
    const struct {
        u8 format;
        const char *left, *middle, *right;
    } cases[] = {{0, "Year", "Month", "Day"}, {1, "Month", "Day", "Year"}, {2, "Day", "Month", "Year"}};
    for (const auto &c : cases) {
        Transmitter.rtcflags = (u8)(c.format << 4);
        Open(PAGEID_RTC);
        // The three date columns are 67 pixels apart and exchange their labels with the format.
        // The time columns from 281 on keep theirs.
        EXPECT_EQ(LabelAt(1), c.left);
        EXPECT_EQ(LabelAt(68), c.middle);
        EXPECT_EQ(LabelAt(135), c.right);
        EXPECT_EQ(LabelAt(281), "Hour");
        EXPECT_EQ(LabelAt(348), "Minute");
        EXPECT_EQ(LabelAt(415), "Second");
    }
    // Choosing another format on the page moves the fields at once.
    Transmitter.rtcflags = 0;
    Open(PAGEID_RTC);
    guiTextSelect_t *fmt = SelectorAt(36, 56);
    EXPECT_EQ(Text(fmt), "YYYY-MM-DD");
    EXPECT_EQ(Step(fmt, 1), "MM/DD/YYYY");
    EXPECT_EQ(Transmitter.rtcflags >> 4, 1);
    EXPECT_EQ(LabelAt(1), "Month");
    // The field is looked up again after the change, because Month has moved from x 68 to x 1. Its
    // value has moved with it.
    EXPECT_EQ(Text(Field("Month")), "01");
}

TEST_F(ClockPage, StartsAtTheClockAndLimitsTheDayToTheMonth) {
    RTC_SetValue(RTC_GetSerial(2026, 3, 15, 13, 5, 9));
    Open(PAGEID_RTC);
    guiTextSelect_t *day = Field("Day"), *month = Field("Month"), *year = Field("Year");
    ASSERT_TRUE(day && month && year);
    EXPECT_EQ(Text(year), "2026");
    EXPECT_EQ(Text(month), "03");
    EXPECT_EQ(Text(day), "15");
    EXPECT_EQ(Text(Field("Hour")), "13");
    EXPECT_EQ(Text(Field("Minute")), " 5");
    EXPECT_EQ(Text(Field("Second")), " 9");
    for (int i = 0; i < 5; i++) Step(day, 2);  // fast steps of 4 stop at the month's end
    EXPECT_EQ(Text(day), "31");
    // April has 30 days, so the step on the month also pulls the day down from 31.
    EXPECT_EQ(Step(month, 1), "04");
    EXPECT_EQ(Text(day), "30");
    EXPECT_EQ(Step(day, 1), "30");
    Step(month, -1);
    Step(month, -1);
    EXPECT_EQ(Text(day), "28") << "February of 2026";
    // Two years on is 2028. The day stays at 28 until it is stepped, and there the limit is 29.
    for (int i = 0; i < 2; i++) Step(year, 1);
    EXPECT_EQ(Step(day, 1), "29") << "2028 is divisible by four";
    EXPECT_NE(FindLabel("2028-02-29"), nullptr) << "the entered date box";
    // More fast steps than needed, so the year runs into its upper limit of 2079 and stays there.
    for (int i = 0; i < 30; i++) Step(year, 2);
    EXPECT_EQ(Text(year), "2079");
}

TEST_F(ClockPage, SetButtonsSetTheClockAndTheResultShowsIt) {
    Open(PAGEID_RTC);
    // The entered values become 16 February and 12:05:05, the fast step on the seconds being 4 (9
    // to 5). Nothing reaches the clock until a button is clicked.
    Step(Field("Day"), 1);
    Step(Field("Month"), 1);
    Step(Field("Hour"), -1);
    Step(Field("Second"), -2);
    Click(ButtonAt(52, 184));
    u16 y;
    u8 m, d;
    RTC_GetDate(RTC_GetValue(), &y, &m, &d);
    EXPECT_EQ(y, 2026);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 16);
    EXPECT_EQ(RTC_GetTimeValue(RTC_GetValue()), (u32)(13 * 3600 + 5 * 60 + 9))
        << "the date button leaves the time";
    // The second button sets the time alone, and the date set before remains.
    Click(ButtonAt(332, 184));
    EXPECT_EQ(RTC_GetTimeValue(RTC_GetValue()), (u32)(12 * 3600 + 5 * 60 + 5));
    // The second argument asks for a further label with the same text, so this passes only if both
    // the entered and the resulting box show it.
    EXPECT_NE(FindLabel("2026-02-16", 1), nullptr) << "entered and resulting date agree";
    EXPECT_NE(FindLabel("12:05:05", 1), nullptr);
    // The resulting value follows the running clock.
    RTC_SetValue(RTC_GetValue() + 60);
    Tick();
    EXPECT_NE(FindLabel("12:06:05"), nullptr);
}

TEST_F(ClockPage, TwelveHourFormat) {
    Transmitter.rtcflags = 1;
    Open(PAGEID_RTC);
    guiTextSelect_t *hour = Field("Hour");
    EXPECT_EQ(Text(hour), " 1 pm");
    const char *expect[] = {"12 pm", "11 am", "10 am"};
    for (const char *e : expect) EXPECT_EQ(Step(hour, -1), e);
    // Ten steps down from 10 am reach hour 0, which the 12-hour clock shows as 12 am.
    for (int i = 0; i < 10; i++) Step(hour, -1);
    EXPECT_EQ(Text(hour), "12 am");
    guiTextSelect_t *fmt = SelectorAt(316, 56);
    EXPECT_EQ(Step(fmt, -1), "hh:mm:ss");
    // The hour selector is redrawn by the change of format, with its value of 0 kept.
    EXPECT_EQ(Text(hour), " 0");
}
}  // namespace
