/*
 * Drives the timer code on a virtual clock, moved in 100 ms ticks, and compares the resulting
 * timer values and logged tunes with exact expected times. The fixture clears the shared globals
 * (Model, Transmitter, gui and the mixer inputs) before each of its tests, and the tests then
 * write those globals directly to set up a timer, a switch or a stick. A timer has to be reset
 * after its settings are written and before time runs, and tune times are compared relative to the
 * start time held by the tune log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "music.h"
#include "support/tune_log.h"
#include "target.h"
#include "timer.h"
#include "mixer.h"

namespace {

using tunelog::played;
using tunelog::Played;

class TimerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        memset(&Model, 0, sizeof(Model));
        memset(&Transmitter, 0, sizeof(Transmitter));
        memset(&gui, 0, sizeof(gui));
        // Sources are numbered from 1 and 0 means no source, so the loop includes NUM_SOURCES
        // itself.
        for (int i = 0; i <= NUM_SOURCES; i++) MIXER_GetInputs()[i] = 0;
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        EMU_ClockSetMs(1000);
        TIMER_Init();
        tunelog::begin(1000);
        CONSOLE_SetQuiet(1);  // the tunes file is not there; keep its message off the output
    }
    void TearDown() override {
        CONSOLE_SetQuiet(0);
        tunelog::end();
        EMU_ClockSetVirtual(0);
    }
    // Runs the 100 ms tick for ms milliseconds.
    static void run(u32 ms) {
        // The clock moves before each update, so a timer sees the end of the interval. A length
        // that is no multiple of 100 is rounded up to a whole tick.
        for (u32 t = 0; t < ms; t += 100) {
            EMU_ClockSetMs(CLOCK_getms() + 100);
            TIMER_Update();
        }
    }
    static void set_input(int input, s32 value) { MIXER_GetInputs()[input] = value; }
    static std::vector<Played> played_of(u16 music) {
        std::vector<Played> out;
        for (const auto &p : played)
            if (p.music == music) out.push_back(p);
        return out;
    }
};

TEST(TimerText, Formats) {
    // Fractions of a second are dropped and hours appear only from one hour up. 3725000 ms is 3725
    // s, or 1 h 2 min 5 s. INT32_MIN has a magnitude of 2147483 whole seconds, which is 596 h 31
    // min 23 s.
    struct Case {
        s32 ms;
        const char *text;
    } cases[] = {
        {3725000, "01:02:05"},
        {-65000, "-01:05"},
        {999, "00:00"},
        {0, "00:00"},
        {3599999, "59:59"},
        {3600000, "01:00:00"},
        {-3600000, "-01:00:00"},
        {INT32_MIN, "-596:31:23"},  // the magnitude of the most negative value still fits
    };
    char buf[24];
    for (const auto &c : cases) EXPECT_STREQ(TIMER_SetString(buf, c.ms), c.text) << c.ms;
    // The index counts from 0 while the name counts from 1.
    EXPECT_STREQ(TIMER_Name(buf, 2), "Timer3");
}

TEST_F(TimerTest, CountdownAlerts) {
    // Expected times are milliseconds after the start of a 60 s countdown. With a prealert of
    // 30000 and an interval of 10000, warnings come at 30, 20 and 10 s left. The first time-up
    // alarm comes at 60100, one tick past zero, and its repeats fall on whole intervals. A
    // prealert interval of 0 gives no warnings, and a time-up interval of 0 gives a single alarm.
    struct Case {
        u32 prealert_time;
        u16 prealert_interval, timeup_interval;
        std::vector<Played> expected;
    } cases[] = {
        {30000,
         10000,
         10000,
         {{30000, MUSIC_TIMER_WARNING},
          {40000, MUSIC_TIMER_WARNING},
          {50000, MUSIC_TIMER_WARNING},
          {60100, MUSIC_ALARM2},
          {70000, MUSIC_ALARM2},
          {80000, MUSIC_ALARM2}}},
        {30000, 0, 10000, {{60100, MUSIC_ALARM2}, {70000, MUSIC_ALARM2}, {80000, MUSIC_ALARM2}}},
        {15000,
         5000,
         0,
         {{45000, MUSIC_TIMER_WARNING},
          {50000, MUSIC_TIMER_WARNING},
          {55000, MUSIC_TIMER_WARNING},
          {60100, MUSIC_ALARM2}}},
        {0, 10000, 0, {{60100, MUSIC_ALARM2}}},
    };
    for (const auto &c : cases) {
        played.clear();
        Transmitter.countdown_timer_settings = {c.prealert_time, c.prealert_interval, c.timeup_interval};
        Model.timer[1].type = TIMER_COUNTDOWN;
        Model.timer[1].timer = 60;
        // The previous case leaves the timer running at -25000. The reset stops it and reloads 60
        // s, so that the toggle below starts it.
        TIMER_Reset(1);
        EXPECT_EQ(TIMER_GetValue(1), 60000);
        // The clock runs on from case to case, so the log's zero point has to move with it.
        tunelog::start_ms = CLOCK_getms();
        TIMER_StartStop(1);
        run(85000);
        EXPECT_EQ(TIMER_GetValue(1), -25000);
        EXPECT_EQ(played, c.expected)
            << c.prealert_time << "/" << c.prealert_interval << "/" << c.timeup_interval;
    }
}

TEST_F(TimerTest, ProportionalCountdownRunsAtTheSourcesSpeed) {
    Model.timer[0] = {1, 0, 60, 0, TIMER_COUNTDOWN_PROP};
    // 5000 is half of full travel, so 10 s of ticks take 5 s off the 60 s and 2 s more take off
    // another 1 s. The sign makes no difference.
    for (s32 v : {5000, -5000}) {
        set_input(1, v);
        TIMER_Reset(0);
        run(10000);
        EXPECT_EQ(TIMER_GetValue(0), 55000) << v;
        TIMER_StartStop(0);  // a press on its box does nothing
        run(2000);
        EXPECT_EQ(TIMER_GetValue(0), 54000) << v;
    }
    set_input(1, 30000);  // beyond full travel still counts at full speed
    TIMER_Reset(0);
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 59000);

    Model.timer[0].src = 0;  // no source: standing still, though running
    TIMER_Reset(0);
    run(5000);
    EXPECT_EQ(TIMER_GetValue(0), 60000);
}

TEST_F(TimerTest, StopwatchCountsOnlyWhileItsSourceIsOn) {
    Model.timer[3] = {1, 0, 0, 0, TIMER_STOPWATCH};
    TIMER_Reset(3);
    struct Step {
        s32 value;
        u32 ms;
    } steps[] = {{-10000, 2000}, {0, 3000}, {-9000, 2000}, {-8999, 500}, {-10000, 700}, {10000, 1000}};
    // The source counts as on only above -9000, which is why -8999 runs the timer and -9000 stops
    // it.
    for (const auto &s : steps) {
        set_input(1, s.value);
        run(s.ms);
    }
    // Each on period counts from the first tick that sees the source on:
    // 2900 + 400 + 900 (-9000 itself is off).
    EXPECT_EQ(TIMER_GetValue(3), 4200);

    Model.timer[3].src = 0x81;  // inverted: on while the input is low
    set_input(1, -10000);
    run(1000);
    // The source was on at the last tick before the inversion and is on again at the next one, so
    // no first tick is lost: 4200 + 1000.
    EXPECT_EQ(TIMER_GetValue(3), 5200);
}

TEST_F(TimerTest, StartStopByHandLosesNoTime) {
    Model.timer[0].type = TIMER_STOPWATCH;
    TIMER_Reset(0);
    run(1000);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    TIMER_StartStop(0);
    run(1500);
    // A start by hand counts from the press itself, so all 1500 ms are there, unlike a start by a
    // source.
    EXPECT_EQ(TIMER_GetValue(0), 1500);
    // A press between ticks counts the running time up to the next tick only once.
    EMU_ClockSetMs(CLOCK_getms() + 50);
    TIMER_StartStop(0);
    run(3000);
    TIMER_StartStop(0);
    EXPECT_EQ(TIMER_GetValue(0), 1500);
    run(700);
    EXPECT_EQ(TIMER_GetValue(0), 2200);
}

TEST_F(TimerTest, PermanentTimerKeepsItsTotalInTheModelAndWrapsNearOneHundredHours) {
    Model.timer[2] = {0, 0, 0, 359999000, TIMER_PERMANENT};
    TIMER_Reset(2);
    EXPECT_EQ(TIMER_GetValue(2), 359999000);
    TIMER_StartStop(2);
    run(800);
    EXPECT_EQ(TIMER_GetValue(2), 359999800);
    EXPECT_EQ(Model.timer[2].val, 359999800u);
    // 359999800 + 100 would be 359999900, one tick short of 100 hours (360000000), and there the
    // total already restarts at 0.
    run(100);
    EXPECT_EQ(TIMER_GetValue(2), 0);
    EXPECT_EQ(Model.timer[2].val, 0u);
    run(100);
    EXPECT_EQ(TIMER_GetValue(2), 100);

    TIMER_SetValue(2, 7200000);
    EXPECT_EQ(TIMER_GetValue(2), 7200000);
    Model.timer[1].type = TIMER_STOPWATCH;
    TIMER_SetValue(1, 5000);  // only a permanent total can be edited
    EXPECT_EQ(TIMER_GetValue(1), 0);
}

TEST_F(TimerTest, ResetSourceHoldsTheStartValue) {
    Model.timer[0] = {1, 2, 30, 0, TIMER_COUNTDOWN};
    TIMER_Reset(0);
    set_input(1, 10000);
    set_input(2, -10000);
    run(5000);
    // 5000 ms less the starting tick leaves 4900 ms, and 30000 - 4900 = 25100.
    EXPECT_EQ(TIMER_GetValue(0), 25100);  // the first tick only starts it
    set_input(2, 10000);
    run(3000);
    EXPECT_EQ(TIMER_GetValue(0), 30000);
    set_input(2, -10000);
    run(2000);
    // The reset stopped it; the run source starts it again at the next tick.
    EXPECT_EQ(TIMER_GetValue(0), 28100);
}

TEST_F(TimerTest, PowerOnAlarmWhileNobodyTouchesTheTransmitter) {
    Transmitter.power_alarm = 1;
    Transmitter.mode = MODE_2;
    gui.aileron = gui.rudder = gui.throttle = 5;  // centred
    gui.elevator = 0;                             // throttle stick of mode 2, at the bottom
    run(70000);
    std::vector<Played> expected;
    // The alarm is set to one minute, so it first sounds one tick after 60000 and then every 2 s:
    // 60100, 62100, 64100, 66100 and 68100.
    for (u32 t = 60100; t <= 70000; t += 2000) expected.push_back({t, MUSIC_SHUTDOWN});
    EXPECT_EQ(played_of(MUSIC_SHUTDOWN), expected);

    struct Touch {
        const char *what;
        void (*apply)();
        void (*undo)();
    } touches[] = {
        {"button", [] { gui.buttons = 1u << 3; }, [] { gui.buttons = 0; }},
        {"touch", [] { gui.mouse = 1; }, [] { gui.mouse = 0; }},
        {"stick", [] { gui.aileron = 6; }, [] { gui.aileron = 5; }},
        {"throttle moved", [] { gui.elevator = 2; }, [] {}},
    };
    // Each action is seen by a single tick and then undone. The idle minute starts over from
    // there, so 59900 ms stay silent and the next 400 ms bring the alarm back. The moved throttle
    // is left where it is, which shows that its change counts and not its position.
    for (const auto &t : touches) {
        t.apply();
        run(100);
        t.undo();
        played.clear();
        run(59900);
        EXPECT_TRUE(played_of(MUSIC_SHUTDOWN).empty()) << t.what;
        run(400);
        EXPECT_FALSE(played_of(MUSIC_SHUTDOWN).empty()) << t.what;
    }
    // A throttle resting away from the bottom is not a movement.
    gui.elevator = 8;
    run(100);
    played.clear();
    run(2000);
    EXPECT_EQ(played_of(MUSIC_SHUTDOWN).size(), 0u);
}

TEST_F(TimerTest, PowerOnAlarmReadsTheThrottleOfTheStickMode) {
    Transmitter.power_alarm = 1;
    Transmitter.mode = MODE_1;  // throttle is input 3, elevator input 2
    gui.aileron = gui.rudder = gui.elevator = 5;
    gui.throttle = 0;
    run(60500);
    EXPECT_FALSE(played_of(MUSIC_SHUTDOWN).empty());
    played.clear();
    gui.elevator = 7;  // the elevator away from centre is use
    run(30000);
    EXPECT_TRUE(played_of(MUSIC_SHUTDOWN).empty());
}

}  // namespace
