/*
 * Checks the battery alarm, the critical-battery actions and the backlight dimmer against a
 * virtual clock. The supply voltage is fixed, so the tests move the thresholds in Transmitter and
 * step the clock by 100 ms before each call. Results are seen through the returned flags, the log
 * of played tunes, a list filled by the critical callbacks and the captured console output. The
 * dimmer fixture builds on the battery one and so shares its settings and clock setup.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battery.h"
#include "music.h"
#include "support/tune_log.h"
#include "target.h"

namespace {

// The desktop's supply always reads 5000 mV; the tests move the thresholds
// around it instead.
constexpr unsigned SUPPLY = 5000;

// Filled by the callbacks below in call order, and emptied before each test.
std::vector<std::string> actions;
// Times of the battery tune.
std::vector<u32> alarms() {
    return tunelog::times_of(MUSIC_BATT_ALARM);
}
const BatteryCriticalActions watched = {
    [] { actions.push_back("range test"); },
    [] { actions.push_back("save model"); },
    [] { actions.push_back("save tx"); },
    [] { actions.push_back("dialog"); },
};

class BatteryTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // Settings a test doesn't mention are zero, whatever the test before it left behind.
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.batt_alarm = 4000;
        Transmitter.batt_critical = 3500;
        Transmitter.batt_warning_interval = 30;
        Transmitter.backlight = 5;
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        // The tune log is given the same start, so the times it reports count from 0 at the
        // beginning of a test.
        EMU_ClockSetMs(20000);
        actions.clear();
        BATTERY_Init();
        BATTERY_SetCriticalActions(&watched);
        tunelog::begin(20000);
        CONSOLE_SetQuiet(1);
    }
    void TearDown() override {
        CONSOLE_SetQuiet(0);
        tunelog::end();
        // The callbacks and the virtual clock are global and must not leak into other tests.
        BATTERY_SetCriticalActions(nullptr);
        EMU_ClockSetVirtual(0);
    }
    // Advances the clock before each check, so the first check is at 100 ms. Returns the flags of
    // the last check only.
    static u8 run(u32 ms) {
        u8 r = 0;
        for (u32 t = 0; t < ms; t += 100) {
            EMU_ClockSetMs(CLOCK_getms() + 100);
            r = BATTERY_Check();
        }
        return r;
    }
};

TEST_F(BatteryTest, QuietAboveTheThresholds) {
    EXPECT_EQ(run(60000), 0);
    EXPECT_TRUE(alarms().empty());
    EXPECT_TRUE(actions.empty());
}

TEST_F(BatteryTest, LowBatteryTuneAtOnceAndThenAtTheInterval) {
    Transmitter.batt_alarm = SUPPLY + 200;
    Transmitter.batt_warning_interval = 10;
    EXPECT_EQ(run(35000), BATTERY_LOW);
    // The first check sounds the tune, then one follows every 10 s; the fifth would come at 40100,
    // after the run ends.
    EXPECT_EQ(alarms(), (std::vector<u32>{100, 10100, 20100, 30100}));
    EXPECT_TRUE(actions.empty());
}

TEST_F(BatteryTest, AlarmHasHysteresis) {
    Transmitter.batt_alarm = SUPPLY + 1;
    EXPECT_EQ(run(100), BATTERY_LOW);
    Transmitter.batt_alarm = SUPPLY - 150;  // the voltage is back up by 150 mV
    EXPECT_EQ(run(100), BATTERY_LOW);
    // The alarm is at 4800, so the supply is exactly 200 mV above it and the state holds; one more
    // millivolt clears it.
    Transmitter.batt_alarm = SUPPLY - 200;
    EXPECT_EQ(run(100), BATTERY_LOW);
    Transmitter.batt_alarm = SUPPLY - 201;
    EXPECT_EQ(run(100), 0);
    // Forgets the earlier tunes so that the checks below see new ones only.
    tunelog::played.clear();
    run(60000);
    EXPECT_TRUE(alarms().empty());
    Transmitter.batt_alarm = SUPPLY + 1;  // low again: the tune starts again at once
    run(100);
    EXPECT_EQ(alarms().size(), 1u);
}

TEST_F(BatteryTest, NoIntervalMeansOneTune) {
    Transmitter.batt_alarm = SUPPLY + 100;
    Transmitter.batt_warning_interval = 0;
    run(10000);
    EXPECT_EQ(alarms().size(), 1u);
}

TEST_F(BatteryTest, CriticalSavesOnceAndShowsTheDialogOnce) {
    Transmitter.batt_alarm = SUPPLY + 300;
    Transmitter.batt_critical = SUPPLY + 200;
    EXPECT_EQ(run(100), BATTERY_LOW | BATTERY_CRITICAL);
    const std::vector<std::string> once = {"range test", "save model", "save tx", "dialog"};
    EXPECT_EQ(actions, once);
    // Another minute at the critical level adds no actions.
    EXPECT_EQ(run(60000), BATTERY_LOW | BATTERY_CRITICAL);
    EXPECT_EQ(actions, once);

    // Back above the level with the hysteresis: armed again.
    Transmitter.batt_critical = SUPPLY - 201;
    // The alarm level is still above the supply, so only the critical bit is tested.
    EXPECT_EQ(run(100) & BATTERY_CRITICAL, 0);
    Transmitter.batt_critical = SUPPLY + 1;
    run(100);
    // The second drop runs all four actions again, making eight.
    EXPECT_EQ(actions.size(), 2 * once.size());
}

class DimmerTest : public BatteryTest {
   protected:
    // Returns what the dimmer printed; an empty string means that it reported no backlight change.
    static std::string update_for(u32 ms) {
        CONSOLE_CaptureBegin();
        for (u32 t = 0; t < ms; t += 100) {
            EMU_ClockSetMs(CLOCK_getms() + 100);
            AUTODIMMER_Update();
        }
        std::string out = CONSOLE_Captured();
        CONSOLE_CaptureEnd();
        return out;
    }
    // Reports one user activity and returns what that printed.
    static std::string activity() {
        CONSOLE_CaptureBegin();
        AUTODIMMER_Check();
        std::string out = CONSOLE_Captured();
        CONSOLE_CaptureEnd();
        return out;
    }
};

TEST_F(DimmerTest, DimsAfterQuietTimeAndWakesOnActivity) {
    // Dim to level 2 after 20 s; the normal level of 5 comes from SetUp.
    Transmitter.auto_dimmer = {20000, 2};
    AUTODIMMER_Init();
    // One step short of the 20 s; the next 100 ms completes them.
    EXPECT_EQ(update_for(19900), "");
    EXPECT_EQ(update_for(100), "Backlight: 2\n");
    EXPECT_EQ(AUTODIMMER_State(), AUTODIMMER_START);
    EXPECT_EQ(update_for(60000), "");  // dimmed once, not on every tick
    EXPECT_EQ(activity(), "Backlight: 5\n");
    EXPECT_EQ(AUTODIMMER_State(), AUTODIMMER_STOP);
    // Already at full level, so nothing is set again.
    EXPECT_EQ(activity(), "");
    // Activity restarts the quiet time.
    EXPECT_EQ(update_for(15000), "");
    // Without this restart the next 15 s would pass the 20 s limit; with it, the dimming comes 5 s
    // later still.
    EXPECT_EQ(activity(), "");
    EXPECT_EQ(update_for(15000), "");
    EXPECT_EQ(update_for(5000), "Backlight: 2\n");
}

TEST_F(DimmerTest, NeverDimsToALevelThatIsNotLower) {
    struct Case {
        u32 timer;
        u8 dim, backlight;
    } cases[] = {{20000, 6, 5}, {20000, 5, 5}, {0, 1, 5}};
    // A dim level above the normal one, one equal to it, and a timer of 0, which turns dimming off
    // even though level 1 is lower.
    for (const auto &c : cases) {
        Transmitter.auto_dimmer = {c.timer, c.dim};
        Transmitter.backlight = c.backlight;
        // Run after the settings change, so each case starts afresh.
        AUTODIMMER_Init();
        EXPECT_EQ(update_for(60000), "") << (int)c.dim;
        EXPECT_EQ(activity(), "") << (int)c.dim;
    }
}

}  // namespace
