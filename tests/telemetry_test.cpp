#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "music.h"
#include "support/tune_log.h"
#include "target.h"
#include "telemetry.h"

namespace {

// The family lives in Telemetry.capabilities, so the record must be cleared before the type is
// set; the other way round the memset would wipe the type.
void set_family(int type) {
    memset(&Telemetry, 0, sizeof(Telemetry));
    TELEMETRY_SetType(type);
}

// Formats one value from a clean record. It writes the global unit flags on each call, so units
// from an earlier row do not carry over, and copies the text out before the local buffer goes.
std::string text(int family, unsigned idx, s32 value, u8 units = 0) {
    set_family(family);
    Transmitter.telem = units;
    char buf[64];
    return TELEMETRY_GetValueStrByValue(buf, idx, value);
}

TEST(Telemetry, FamilyIsKeptInTheLowBitsOfTheCapabilities) {
    // The low two bits are clear here, so the loop can check that setting a type changes those two
    // and leaves the rest of the word as it was.
    Telemetry.capabilities = 0xABC0;
    struct Case {
        int type;
        int count;
    } cases[] = {{TELEM_DSM, 58}, {TELEM_FRSKY, 23}, {TELEM_DEVO, 9}};
    for (const auto &c : cases) {
        TELEMETRY_SetType(c.type);
        EXPECT_EQ(TELEMETRY_Type(), c.type);
        EXPECT_EQ(Telemetry.capabilities & ~3u, 0xABC0u);
        EXPECT_EQ(TELEMETRY_GetNumTelemSrc(), c.count);
    }
    Telemetry.capabilities = 3;  // both bits: DSM wins
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DSM);
}

// Compares the two readers on the same stored number. They differ where the value means "no
// reading": 0x17FFF has its low 15 bits set, so TELEMETRY_GetValue gives 0 while the raw reader
// passes it through. Sign extension happens in both: 0x1FFFE in a signed item keeps its low 16
// bits, 0xFFFE, and reads as -2. Item 0 reads as 0 even with 55 stored.
TEST(Telemetry, ReadingValues) {
    struct Case {
        int family;
        int idx;
        s32 stored;
        s32 read;      // TELEMETRY_GetValue
        s32 raw_read;  // _TELEMETRY_GetValue
    } cases[] = {
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 32767, 0, 32767},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 0x17FFF, 0, 0x17FFF},  // any value with the low 15 bits set
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 0x7FFE, 0x7FFE, 0x7FFE},
        {TELEM_FRSKY, TELEM_FRSKY_DISCHARGE, 70000, 70000, 70000},  // stored as it came
        {TELEM_DEVO, TELEM_DEVO_TEMP2, 255, 0, 0xFFFF},             // no reading
        {TELEM_DEVO, TELEM_DEVO_TEMP2, 0xFFF0, -16, -16},
        {TELEM_DEVO, TELEM_DEVO_VOLT1, 0xFFF0, 0xFFF0, 0xFFF0},
        {TELEM_DSM, TELEM_DSM_FLOG_TEMP1, 0x1FFFE, -2, -2},  // signed 16 bits
        {TELEM_DSM, TELEM_DSM_FLOG_RPM1, 0xFFFE, 0xFFFE, 0xFFFE},
        {TELEM_DSM, TELEM_DSM_GFORCE_ZMIN, 0xF000, -4096, -4096},
        {TELEM_DSM, 0, 55, 0, 0},
    };
    for (const auto &c : cases) {
        // Clears the record for each row, so that the stored value below is the single one in it.
        set_family(c.family);
        Telemetry.value[c.idx] = c.stored;
        EXPECT_EQ(TELEMETRY_GetValue(c.idx), c.read) << c.family << "/" << c.idx;
        EXPECT_EQ(_TELEMETRY_GetValue(&Telemetry, c.idx), c.raw_read) << c.family << "/" << c.idx;
    }
    set_family(TELEM_DEVO);
    // Seven different numbers, so a GPS item that reads the wrong field cannot pass by chance.
    Telemetry.gps = {-12345678, 2345678, -1500, 10000, 77, 3599, 9};
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_LAT), -12345678);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_LONG), 2345678);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_ALT), -1500);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_SPEED), 10000);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_TIME), 77);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_HEADING), 3599);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_SATCOUNT), 9);
    // An index that belongs to no item reads as 0.
    EXPECT_EQ(TELEMETRY_GetValue(200), 0);
}

// Numbers are cut to about three digits, not rounded: 1234 hundredths of a volt is 12.34 and shows
// as "12.3V". Devo temperatures are stored 20 too high, so 45 is 25 C, and 25 * 9 / 5 + 32 gives
// "77F". A DSM current count is worth 0.196 A, so 100 shows as "19.6A". Latitude is in thousandths
// of a second of arc: 12345678 is 3 degrees, 25 minutes and 45.678 seconds, and the minus sign
// turns into S.
TEST(Telemetry, DisplayText) {
    const u8 F = TELEMUNIT_FAREN, FT = TELEMUNIT_FEET;
    struct Case {
        int family;
        unsigned idx;
        s32 value;
        u8 units;
        const char *text;
    } cases[] = {
        // number form, 2 decimals
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 5, 0, "0.05V"},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 123, 0, "1.23V"},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 1234, 0, "12.3V"},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 12345, 0, "123V"},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, 0, 0, "0V"},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, -5, 0, "-0.05V"},
        // 1 decimal, none
        {TELEM_DEVO, TELEM_DEVO_VOLT1, 123, 0, "12.3V"},
        {TELEM_DEVO, TELEM_DEVO_VOLT1, 1234, 0, "123V"},
        {TELEM_DEVO, TELEM_DEVO_VOLT1, 5, 0, "0.5V"},
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 57, 0, "57d"},
        {TELEM_FRSKY, TELEM_FRSKY_LQI, 100, 0, "100"},
        {TELEM_FRSKY, TELEM_FRSKY_FUEL, 75, 0, "75%"},
        {TELEM_FRSKY, TELEM_FRSKY_DISCHARGE, -2000000000, 0, "-2000000000D"},
        // temperatures
        {TELEM_DEVO, TELEM_DEVO_TEMP1, 45, F, "77F"},
        {TELEM_DEVO, TELEM_DEVO_TEMP1, 20, F, "0F"},
        {TELEM_DEVO, TELEM_DEVO_TEMP1, 45, 0, "25C"},
        {TELEM_DEVO, TELEM_DEVO_TEMP1, 0, 0, "0C"},
        {TELEM_FRSKY, TELEM_FRSKY_TEMP1, -5, F, "23F"},
        {TELEM_DSM, TELEM_DSM_ESC_TEMP1, 253, 0, "25.3C"},
        // altitudes
        {TELEM_FRSKY, TELEM_FRSKY_ALTITUDE, 12345, 0, "123m"},
        {TELEM_FRSKY, TELEM_FRSKY_ALTITUDE, 250, FT, "8.20'"},
        {TELEM_DSM, TELEM_DSM_ALTITUDE, 125, 0, "12.5m"},
        // special DSM forms
        {TELEM_DSM, TELEM_DSM_AMPS1, 100, 0, "19.6A"},
        {TELEM_DSM, TELEM_DSM_AMPS1, -100, 0, "-19.6A"},
        {TELEM_DSM, TELEM_DSM_PBOX_ALARMV1, 1, 0, "On"},
        {TELEM_DSM, TELEM_DSM_PBOX_ALARMC2, 0, 0, "Off"},
        {TELEM_DSM, TELEM_DSM_JETCAT_STATUS, 0x19, 0, "KERO FULL ON"},
        {TELEM_DSM, TELEM_DSM_JETCAT_STATUS, 0x10, 0, "AUTO OFF"},
        {TELEM_DSM, TELEM_DSM_JETCAT_STATUS, 0x30, 0, ""},
        {TELEM_DSM, TELEM_DSM_JETCAT_STATUS, 2, 0, "IGNITE"},
        {TELEM_DSM, TELEM_DSM_JETCAT_STATUS, -1, 0, ""},
        {TELEM_DSM, TELEM_DSM_JETCAT_OFFCOND, 0x17, 0, "TEMP SENSOR FAIL"},
        {TELEM_DSM, TELEM_DSM_JETCAT_OFFCOND, 0x29, 0, ""},
        {TELEM_DSM, TELEM_DSM_JETCAT_OFFCOND, 0x1D, 0, "MAX OFF CONDITION"},
        {TELEM_DSM, TELEM_DSM_JETCAT_OFFCOND, 0x30, 0, ""},
        // GPS, in every family
        {TELEM_DEVO, TELEM_GPS_LAT, -12345678, 0, "S   3\xc2\xb0 25' 45.678\""},
        {TELEM_DSM, TELEM_GPS_LONG, 648000000, 0, "E 180\xc2\xb0 00' 00.000\""},
        {TELEM_FRSKY, TELEM_GPS_LONG, -1, 0, "W   0\xc2\xb0 00' 00.001\""},
        {TELEM_DEVO, TELEM_GPS_ALT, -1500, 0, "-1.500m"},
        {TELEM_DEVO, TELEM_GPS_ALT, 1000, FT, " 3.280ft"},
        {TELEM_DEVO, TELEM_GPS_SPEED, 10000, 0, "36.000km/h"},
        {TELEM_DEVO, TELEM_GPS_SPEED, 10000, FT, "22.370mph"},
        {TELEM_DEVO, TELEM_GPS_SATCOUNT, 7, 0, "7"},
        {TELEM_DEVO, TELEM_GPS_HEADING, 35, 0, "3.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.family, c.idx, c.value, c.units), c.text)
            << c.family << "/" << c.idx << " " << c.value;

    // The time always comes from the record, whatever value is passed.
    set_family(TELEM_FRSKY);
    // The time is packed into one word: seconds from bit 0, minutes from bit 6, hours from bit 12,
    // day from bit 17, month from bit 22 and years since 2000 from bit 26.
    Telemetry.gps.time = (26u << 26) | (12u << 22) | (21u << 17) | (13u << 12) | (4u << 6) | 5u;
    char buf[40];
    EXPECT_STREQ(TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_TIME, 0), "13:04:05 2026-12-21");
    Telemetry.value[TELEM_FRSKY_VOLT2] = 0x7FFF;  // invalid reads as 0
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_FRSKY_VOLT2), "0V");
}

// An unknown index is handled per family: FrSky 24 gets a made-up name, "FrST24", while Devo 10
// and DSM 66 give an empty one. In each of these cases the range is 0 to 0. Short and long names
// may differ in more than length, as "RxV" and "Volt1" do for the same DSM item.
TEST(Telemetry, NamesAndRanges) {
    struct Case {
        int family;
        unsigned idx;
        const char *short_name, *long_name;
        s32 min, max;
    } cases[] = {
        {TELEM_FRSKY, 0, "None", "None", 0, 0},
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, "RSSI", "TelemRSSI", 0, 60000},
        {TELEM_FRSKY, TELEM_FRSKY_LQI, "LQI", "LQI", 0, 127},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT3, "Volt5", "TelemV5", 0, 3000},
        {TELEM_FRSKY, TELEM_FRSKY_VOLTA, "VoltA", "TelemVAmp", 0, 4800},
        {TELEM_FRSKY, TELEM_FRSKY_CELL1, "C1", "C1", 0, 500},
        {TELEM_FRSKY, TELEM_FRSKY_ALTITUDE, "Alt", "Alt", -50000, 900000},
        {TELEM_FRSKY, 24, "FrST24", "FrST24", 0, 0},
        {TELEM_DEVO, TELEM_DEVO_TEMP1, "Temp1", "TelemT1", -20, 220},
        {TELEM_DEVO, TELEM_DEVO_RPM2, "RPM2", "TelemRPM2", 120, 30600},
        {TELEM_DEVO, 10, "", "", 0, 0},
        {TELEM_DSM, TELEM_DSM_FLOG_FADESL, "FadesL", "FadesL", 0, 999},
        {TELEM_DSM, TELEM_DSM_FLOG_VOLT1, "RxV", "Volt1", 0, 800},
        {TELEM_DSM, TELEM_DSM_FLOG_VOLT2, "Bat", "Volt2", 0, 6000},
        {TELEM_DSM, TELEM_DSM_GFORCE_X, "g -> X", "g -> X", -4000, 4000},
        {TELEM_DSM, TELEM_DSM_JETCAT_STATUS, "Jc.Stat", "Jc.Stat", 0, 0},
        {TELEM_DSM, TELEM_DSM_VARIO_CLIMBRATE6, "Var.CR6", "Var.CR6", 0, 250},
        {TELEM_DSM, TELEM_DSM_ESC_OUTPUT, "ESC.PWR", "ESC.PWR", 0, 1270},
        {TELEM_DSM, TELEM_GPS_LAT, "Latitude", "Latitude", 0, 0},
        {TELEM_DEVO, TELEM_GPS_HEADING, "Heading", "Heading", 0, 0},
        {TELEM_DSM, 66, "", "", 0, 0},
    };
    char s[32], l[32];
    for (const auto &c : cases) {
        set_family(c.family);
        EXPECT_STREQ(TELEMETRY_ShortName(s, c.idx), c.short_name) << c.family << "/" << c.idx;
        EXPECT_STREQ(TELEMETRY_Name(l, c.idx), c.long_name) << c.family << "/" << c.idx;
        EXPECT_EQ(TELEMETRY_GetMinValue(c.idx), c.min) << c.family << "/" << c.idx;
        EXPECT_EQ(TELEMETRY_GetMaxValue(c.idx), c.max) << c.family << "/" << c.idx;
    }
}

// ---------------------------------------------------------------- alarms

using tunelog::played;

// Gives each alarm test an empty model, the FrSky family, a virtual clock at 50000 ms and a tune
// log whose times count from that moment.
class TelemetryAlarm : public ::testing::Test {
   protected:
    // One flag per source. run() reports a flagged source as newly arrived on each tick, until the
    // test clears the flag.
    bool fresh[TELEM_VALUES] = {};
    void SetUp() override {
        memset(&Model, 0, sizeof(Model));
        memset(&Transmitter, 0, sizeof(Transmitter));
        set_family(TELEM_FRSKY);
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        // The clock is set before the alarms are initialised and the log begins, so all three
        // agree on the start. The first tick of run() is then logged as 100.
        EMU_ClockSetMs(50000);
        TELEMETRY_InitAlarms();
        tunelog::begin(50000);
        CONSOLE_SetQuiet(1);
    }
    // Gives back what SetUp took over: console output, the tune observer and the real clock, which
    // later tests would otherwise inherit.
    void TearDown() override {
        CONSOLE_SetQuiet(0);
        tunelog::end();
        EMU_ClockSetVirtual(0);
    }
    // Puts source and limit in slot i. The comparison is one bit per slot, where set means "<="
    // and clear means ">". This helper never clears the bit and relies on SetUp having zeroed the
    // model.
    void alarm(int i, u8 src, s32 limit, bool at_or_below) {
        Model.telem_alarm[i] = src;
        Model.telem_alarm_val[i] = limit;
        if (at_or_below) Model.telem_flags |= (u8)(1 << i);
    }
    // Runs the tick; the protocol keeps delivering the values marked fresh.
    void run(u32 ms) {
        // The clock moves first, then values arrive, then the alarm tick runs, so arrivals count
        // for the tick of the same moment. A time that is not a multiple of 100 is rounded up: 150
        // gives two ticks. Successive calls continue from where the clock stands.
        for (u32 t = 0; t < ms; t += 100) {
            EMU_ClockSetMs(CLOCK_getms() + 100);
            for (int i = 0; i < TELEM_VALUES; i++)
                if (fresh[i]) TELEMETRY_SetUpdated(i);
            TELEMETRY_Alarm();
        }
    }
    static std::vector<u32> times_of(u16 music) {
        std::vector<u32> out;
        for (const auto &p : played)
            if (p.music == music) out.push_back(p.at);
        return out;
    }
};

TEST_F(TelemetryAlarm, FreshnessWindow) {
    // 0xFF asks whether any source at all is current.
    EXPECT_FALSE(TELEMETRY_IsUpdated(0xFF));
    TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT2);
    TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT2));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_SPEED));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    EXPECT_TRUE(TELEMETRY_IsUpdated(0xFF));
    run(100);  // the first window starts here and keeps the arrivals
    run(4900);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT2));
    run(100);  // the next window starts without them
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT2));
    // Arriving just after a window started keeps a value current for ten seconds.
    run(100);
    // The value arrives at 5200 on the test's time scale. Windows start at 100, 5100, 10100 and
    // 15100; the one at 10100 still keeps it and the one at 15100 drops it. The next run ends at
    // 15000, just before that, and the 200 ms after it cross the edge.
    TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT1);
    run(9800);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    run(200);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    EXPECT_FALSE(TELEMETRY_IsUpdated(0xFF));
}

TEST_F(TelemetryAlarm, AtOrBelowSoundsAtMostEveryTwoSecondsOnItsTurn) {
    alarm(0, TELEM_FRSKY_VOLT1, 500, true);
    Telemetry.value[TELEM_FRSKY_VOLT1] = 500;  // at the limit counts for "<="
    fresh[TELEM_FRSKY_VOLT1] = true;
    run(10000);
    auto t = times_of(MUSIC_TELEMALARM1);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], 100u);
    // The alarms take turns, one per 100 ms tick, and this one comes round every 600 ms. After
    // sounding at 100 it may sound again from 2100, but its next turn is at 2500. A gap can
    // therefore exceed two seconds by less than one round.
    for (size_t i = 1; i < t.size(); i++) {
        EXPECT_GE(t[i] - t[i - 1], 2000u);
        EXPECT_LT(t[i] - t[i - 1], 2000u + 600);
        EXPECT_EQ((t[i] - 100) % 600, 0u) << "not on the alarm's own turn";
    }
    EXPECT_EQ(played.size(), t.size());
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEM_FRSKY_VOLT1));
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_FRSKY_VOLT2));

    Telemetry.value[TELEM_FRSKY_VOLT1] = 501;
    // Longer than a full round of 600 ms, so the alarm has had a turn with the new value before
    // the log is emptied and silence is expected.
    run(700);
    played.clear();
    run(5000);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(TELEMETRY_AlarmState(0), 0);
}

TEST_F(TelemetryAlarm, AboveNeedsTheValueOverTheLimit) {
    // Slot 2 belongs to MUSIC_TELEMALARM3, as slots count from 0 and tunes from 1.
    alarm(2, TELEM_FRSKY_RPM, 3000, false);
    fresh[TELEM_FRSKY_RPM] = true;
    Telemetry.value[TELEM_FRSKY_RPM] = 3000;
    run(3000);
    EXPECT_TRUE(played.empty());
    Telemetry.value[TELEM_FRSKY_RPM] = 3001;
    // The alarm can get more than one turn in a second, but the two-second spacing allows a single
    // tune.
    run(1000);
    EXPECT_EQ(times_of(MUSIC_TELEMALARM3).size(), 1u);
    EXPECT_EQ(TELEMETRY_AlarmState(2), 1);
}

TEST_F(TelemetryAlarm, StaleSourceGoesQuiet) {
    alarm(1, TELEM_FRSKY_VOLT2, 100, false);
    Telemetry.value[TELEM_FRSKY_VOLT2] = 900;
    fresh[TELEM_FRSKY_VOLT2] = true;
    run(3000);
    EXPECT_EQ(TELEMETRY_AlarmState(1), 1);
    fresh[TELEM_FRSKY_VOLT2] = false;  // the receiver stops reporting
    // Up to ten seconds until the last arrival is no longer current, plus one 600 ms round until
    // the alarm has its turn.
    run(10600);
    EXPECT_EQ(TELEMETRY_AlarmState(1), 0);
    played.clear();
    run(20000);
    EXPECT_TRUE(played.empty());
}

// Alarm states as seen here: 0 is quiet, 1 is sounding and 2 is muted. A muted alarm stays silent
// although fresh values keep meeting its condition.
TEST_F(TelemetryAlarm, MutedAlarmStaysSilentWhileItsConditionHolds) {
    alarm(1, TELEM_FRSKY_VOLT2, 500, true);
    Telemetry.value[TELEM_FRSKY_VOLT2] = 300;
    fresh[TELEM_FRSKY_VOLT2] = true;
    run(1000);
    EXPECT_EQ(TELEMETRY_AlarmState(1), 1);
    TELEMETRY_MuteAlarm();
    EXPECT_EQ(TELEMETRY_AlarmState(1), 2);
    played.clear();
    run(20000);
    EXPECT_TRUE(played.empty());
    // Reset (a changed comparison on the set-up page): it sounds again.
    TELEMETRY_ResetAlarm(1);
    run(2500);
    EXPECT_FALSE(times_of(MUSIC_TELEMALARM2).empty());
}

TEST_F(TelemetryAlarm, TwoSoundingAlarmsShareTheSpacing) {
    alarm(0, TELEM_FRSKY_VOLT1, 500, true);
    alarm(4, TELEM_FRSKY_VOLT2, 500, true);
    fresh[TELEM_FRSKY_VOLT1] = fresh[TELEM_FRSKY_VOLT2] = true;
    Telemetry.value[TELEM_FRSKY_VOLT1] = 100;
    Telemetry.value[TELEM_FRSKY_VOLT2] = 100;
    run(20000);
    ASSERT_GE(played.size(), 4u);
    bool both = false;
    for (size_t i = 1; i < played.size(); i++) {
        // The spacing holds between any two tunes in the log, not just between two of the same
        // alarm.
        EXPECT_GE(played[i].at - played[i - 1].at, 2000u);
        // Becomes true once two neighbouring tunes differ, which shows that neither alarm keeps
        // the other from sounding.
        both |= played[i].music != played[i - 1].music;
    }
    EXPECT_TRUE(both);
}

}  // namespace

namespace {
// The value a text typed as the page shows it stands for: decimals, units
// of the transmitter's settings, the DEVO temperature offset, GPS forms.
TEST(Telemetry, ParseValueIsTheInverseOfThePageText) {
    const u8 F = TELEMUNIT_FAREN, FT = TELEMUNIT_FEET;
    struct Case {
        int family;
        unsigned idx;
        const char *text;
        u8 units;
        bool ok;
        s32 value;
    } cases[] = {
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "4.2", 0, true, 420},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "12.34", 0, true, 1234},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "0.005", 0, true, 1},  // rounded half away from zero
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "-0.05", 0, true, -5},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "+3", 0, true, 300},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "4.2V", 0, false, 0},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "1.2.3", 0, false, 0},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "", 0, false, 0},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "-", 0, false, 0},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT1, "99999999999", 0, false, 0},
        {TELEM_DEVO, TELEM_DEVO_TEMP1, "25", 0, true, 45},
        {TELEM_DEVO, TELEM_DEVO_TEMP1, "77", F, true, 45},
        {TELEM_FRSKY, TELEM_FRSKY_TEMP1, "86", F, true, 30},
        {TELEM_FRSKY, TELEM_FRSKY_ALTITUDE, "12.5", 0, true, 1250},
        {TELEM_FRSKY, TELEM_FRSKY_ALTITUDE, "41", FT, true, 1250},
        {TELEM_DSM, TELEM_DSM_PBOX_ALARMV1, "On", 0, true, 1},
        {TELEM_DSM, TELEM_DSM_PBOX_ALARMV1, "off", 0, true, 0},
        {TELEM_DSM, TELEM_DSM_PBOX_ALARMV1, "maybe", 0, false, 0},
        {TELEM_DSM, TELEM_DSM_JETCAT_STATUS, "1", 0, false, 0},
        {TELEM_DSM, TELEM_GPS_LAT, "-33.8568", 0, true, -121884480},
        {TELEM_DSM, TELEM_GPS_LONG, "151.2153", 0, true, 544375080},
        {TELEM_DEVO, TELEM_GPS_ALT, "58.3", 0, true, 58300},
        {TELEM_DEVO, TELEM_GPS_ALT, "100", FT, true, 30488},  // shows as 100.000ft
        {TELEM_DEVO, TELEM_GPS_SPEED, "36", 0, true, 10000},
        {TELEM_DEVO, TELEM_GPS_SPEED, "10", FT, true, 4471},  // shows as 10.000mph
        {TELEM_DEVO, TELEM_GPS_SPEED, "-1", 0, false, 0},
        {TELEM_DEVO, TELEM_GPS_TIME, "12:34:56", 0, true, 1 << 22 | 1 << 17 | 12 << 12 | 34 << 6 | 56},
        {TELEM_DEVO, TELEM_GPS_TIME, "12:34:56 2027-01-04", 0, true,
         27 << 26 | 1 << 22 | 4 << 17 | 12 << 12 | 34 << 6 | 56},
        {TELEM_DEVO, TELEM_GPS_TIME, "24:00:00", 0, false, 0},
        {TELEM_DEVO, TELEM_GPS_TIME, "12:34", 0, false, 0},
        {TELEM_DEVO, TELEM_GPS_TIME, "12:34:56 2027-13-01", 0, false, 0},
        {TELEM_DEVO, 0, "1", 0, false, 0},
        {TELEM_DEVO, TELEM_DEVO_LAST, "1", 0, false, 0},
    };
    for (const Case &c : cases) {
        set_family(c.family);
        Transmitter.telem = c.units;
        s32 v = 12345;
        const int ok = TELEMETRY_ParseValue(c.idx, c.text, &v);
        EXPECT_EQ(ok != 0, c.ok) << c.idx << " '" << c.text << "'";
        if (ok && c.ok) {
            EXPECT_EQ(v, c.value) << c.idx << " '" << c.text << "'";
        }
    }
    Transmitter.telem = 0;
}

// What the page writes for a number reads back as a value the page writes
// the same way, for every numeric value of the three families.
TEST(Telemetry, PageTextReadsBackToTheSameText) {
    for (u8 units : {0, TELEMUNIT_FAREN | TELEMUNIT_FEET})
        for (int family : {TELEM_DEVO, TELEM_FRSKY, TELEM_DSM}) {
            set_family(family);
            Transmitter.telem = units;
            for (unsigned idx = 1; idx <= (unsigned)TELEMETRY_GetNumTelemSrc(); idx++)
                for (s32 value : {0, 7, 123, 999, 4321}) {
                    char shown[64], again[64];
                    TELEMETRY_GetValueStrByValue(shown, idx, value);
                    std::string number = shown;
                    while (!number.empty() && !isdigit((unsigned char)number.back())) number.pop_back();
                    s32 v;
                    if (number.empty() || !TELEMETRY_ParseValue(idx, number.c_str(), &v))
                        continue;  // on/off, status
                    TELEMETRY_GetValueStrByValue(again, idx, v);
                    EXPECT_STREQ(again, shown) << "family " << family << " value " << idx << " = " << value
                                               << " units " << (int)units;
                }
        }
    Transmitter.telem = 0;
}
}  // namespace
