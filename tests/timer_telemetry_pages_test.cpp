// The timer, permanent timer, telemetry alarm and telemetry monitor pages.
#include <vector>

#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "music.h"
#include "pages/480x272x16/tx_pages.h"
#include "support/golden.h"
#include "support/page_fixture.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// ---------------------------------------------------------------- timers
class TimerPages : public PageTest {
   protected:
    void SetUp() override {
        PageTest::SetUp();
        memset(Model.timer, 0, sizeof(Model.timer));
        TIMER_Init();
    }
    // Widgets of timer t: its selectors' column (the buttons sit under the
    // selectors' plates, 16 pixels in) and the y of its first row.
    static int Wx(int t) { return (t & 1) ? 348 : 116; }
    static int Y(int t) { return 40 + (t / 2) * 100; }
    static bool Shown(guiObject_t *o) { return o && !OBJ_IS_HIDDEN(o); }
};

TEST_F(TimerPages, RowsFollowTheTimerType) {
    Open(PAGEID_TIMER);
    for (int t = 0; t < NUM_TIMERS; t++) {
        SCOPED_TRACE(t);
        int x = Wx(t), y = Y(t);
        guiTextSelect_t *type = SelectorAt(x, y);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Text(type), "stopwatch");
        EXPECT_TRUE(Shown(&SelectorAt(x, y + 40)->header)) << "Reset sw";
        EXPECT_FALSE(Shown(&SelectorAt(x, y + 60)->header)) << "no Start for a stopwatch";
        EXPECT_FALSE(Shown(&ButtonAt(x + 16, y + 40)->header));

        EXPECT_EQ(Step(type, 2), "stop-prop") << "one type per step, also on a long press";
        EXPECT_EQ(Step(type, 1), "countdown");
        EXPECT_TRUE(Shown(&SelectorAt(x, y + 60)->header)) << "Start";
        EXPECT_TRUE(Shown(&SelectorAt(x, y + 40)->header));

        Step(type, 1);
        EXPECT_EQ(Step(type, 1), "permanent");
        EXPECT_FALSE(Shown(&SelectorAt(x, y + 60)->header));
        EXPECT_FALSE(Shown(&SelectorAt(x, y + 40)->header));
        EXPECT_TRUE(Shown(&ButtonAt(x + 16, y + 40)->header)) << "Reset";
        EXPECT_TRUE(Shown(&ButtonAt(x + 16, y + 60)->header)) << "Set to";
        EXPECT_EQ(Text(ButtonAt(x + 16, y + 60)), "Set to");
        EXPECT_EQ(Model.timer[t].type, TIMER_PERMANENT);

        EXPECT_EQ(Step(type, 1), "stopwatch") << "the types form a ring";
        EXPECT_EQ(Step(type, -1), "permanent");
        EXPECT_EQ(Step(type, -1), "cntdn-prop");
        EXPECT_EQ(Text(FindLabel("Control", 0)), "Control") << "a proportional timer follows a control";
    }
    EXPECT_NE(FindLabel("Timer4"), nullptr);
}

TEST_F(TimerPages, SettingsLandInTheModelAndTheTimerCounts) {
    Open(PAGEID_TIMER);
    guiTextSelect_t *type = SelectorAt(116, 40);
    Step(type, 1);
    Step(type, 1);
    ASSERT_EQ(Model.timer[0].type, TIMER_COUNTDOWN);
    guiTextSelect_t *start = SelectorAt(116, 100);
    EXPECT_EQ(Text(start), "00:00");
    EXPECT_EQ(Step(start, 2), "00:30");
    EXPECT_EQ(Step(start, -1), "00:25");
    EXPECT_EQ(Model.timer[0].timer, 25);
    EXPECT_EQ(TIMER_GetValue(0), 25000) << "a change resets the timer";
    // The switch: moving the gear switch while the selector is chosen adopts it.
    guiTextSelect_t *sw = SelectorAt(116, 60);
    Select(&sw->header);
    GUI_HandleInput(INP_GEAR1, CHAN_MAX_VALUE);
    EXPECT_EQ(Model.timer[0].src, INP_GEAR1);
    char name[SOURCE_NAME_SIZE];
    EXPECT_EQ(Text(sw), INPUT_SourceName(name, INP_GEAR1));
    gui.gear = 1;  // GEAR1 on: the countdown runs
    for (int i = 0; i < 30; i++) {
        EMU_ClockAdvance(100);
        MIXER_CalcChannels();  // the inputs the timer reads, as the mixer's tick would
        TIMER_Update();
    }
    EXPECT_LE(TIMER_GetValue(0), 22100);
    EXPECT_GE(TIMER_GetValue(0), 21900);
    gui.gear = 0;
    // Pressing the selector inverts the source and restarts the timer.
    sw->SelectCB(&sw->header, sw->cb_data);
    EXPECT_EQ(Model.timer[0].src, 0x80 | INP_GEAR1);
    EXPECT_EQ(TIMER_GetValue(0), 25000);
    // The reset switch is a second source of the same timer.
    guiTextSelect_t *rsw = SelectorAt(116, 80);
    Step(rsw, 1);
    EXPECT_EQ(Model.timer[0].resetsrc, 1);
    EXPECT_EQ(Model.timer[0].src, 0x80 | INP_GEAR1);
}

TEST_F(TimerPages, PressWithoutASourceDoesNothing) {
    Open(PAGEID_TIMER);
    guiTextSelect_t *sw = SelectorAt(348, 60);
    sw->SelectCB(&sw->header, sw->cb_data);
    EXPECT_EQ(Model.timer[1].src, 0);
}

TEST_F(TimerPages, StandardHelicopterTimersFollowOnlyTheThrottle) {
    Model.mixer_mode = MIXER_STANDARD;
    Model.type = MODELTYPE_HELI;
    mapped_std_channels.throttle = 2;
    Open(PAGEID_TIMER);
    EXPECT_EQ(FindLabel("Reset sw"), nullptr) << "no reset switch on the standard mixer";
    guiTextSelect_t *type = SelectorAt(116, 40);
    Step(type, 1);
    Step(type, 1);
    EXPECT_TRUE(Shown(&SelectorAt(116, 80)->header)) << "Start one row higher";
    Step(type, 1);
    Step(type, 1);
    EXPECT_TRUE(Shown(&ButtonAt(132, 80)->header)) << "Reset";
    EXPECT_TRUE(Shown(&ButtonAt(132, 100)->header)) << "Set to, one row below";
    guiTextSelect_t *sw = SelectorAt(116, 60);
    Step(sw, 1);
    EXPECT_EQ(Model.timer[0].src, SRC_FIRST_CHANNEL + 2);
    Step(sw, 1);
    EXPECT_EQ(Model.timer[0].src, 0);
    Select(&sw->header);
    GUI_HandleInput(INP_AILERON, CHAN_MAX_VALUE);
    EXPECT_EQ(Model.timer[0].src, 0) << "a moved stick is not a choice";
}

TEST_F(TimerPages, PermanentTimerAddSetAndLeave) {
    Model.timer[1].type = TIMER_PERMANENT;
    Model.timer[1].val = 30 * 60 * 1000;
    TIMER_Reset(1);
    Open(PAGEID_TIMER);
    EXPECT_EQ(Text(ButtonAt(364, 80)), "30:00") << "the Reset button shows the stored total";
    Click(ButtonAt(364, 100));
    ASSERT_EQ(PAGE_GetID(), PAGEID_SETTIMER);
    EXPECT_NE(FindLabel("30:00"), nullptr) << "actual value";
    guiTextSelect_t *hours = SelectorAt(320, 132);
    EXPECT_EQ(Step(hours, 1), " 1");
    Click(ButtonAt(108, 172));  // Add
    EXPECT_NE(FindLabel("01:30:00"), nullptr);
    Click(ButtonAt(176, 172));  // Set
    EXPECT_NE(FindLabel("01:00:00", 1), nullptr) << "entered and result";
    Press(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    EXPECT_EQ(Model.timer[1].val, 3600000u);
    EXPECT_EQ(TIMER_GetValue(1), 3600000);
    EXPECT_EQ(Text(ButtonAt(364, 80)), "01:00:00");
}

TEST_F(TimerPages, PermanentTimerResultLimits) {
    Model.timer[0].type = TIMER_PERMANENT;
    Model.timer[0].val = 2 * 3600000;
    TIMER_Reset(0);
    Open(PAGEID_SETTIMER, 0);
    guiTextSelect_t *hours = SelectorAt(320, 132), *minutes = SelectorAt(320, 152),
                    *seconds = SelectorAt(320, 172);
    // More long steps than the selector has room for, to show that it stops at 99 instead of
    // wrapping round. The minutes do the same at 59, and the seconds stop at 0 on the way down.
    for (int i = 0; i < 12; i++) Step(hours, 2);
    EXPECT_EQ(Text(hours), "99");
    for (int i = 0; i < 8; i++) Step(minutes, 2);
    EXPECT_EQ(Text(minutes), "59");
    EXPECT_EQ(Step(seconds, -1), " 0");
    Click(ButtonAt(108, 172));  // 99:59:00 + 2 h is past 100 hours
    // 99:59:00 plus the 2 hours already there would be 101:59:00. A sum past the limit becomes
    // zero, and leaving stores that zero.
    Press(BUT_EXIT);
    EXPECT_EQ(Model.timer[0].val, 0u);
    // Leaving without a button keeps the value it had.
    Model.timer[0].val = 5000;
    TIMER_Reset(0);
    Open(PAGEID_SETTIMER, 0);
    // The entered hour counts for nothing without Add or Set.
    Step(SelectorAt(320, 132), 1);
    Press(BUT_EXIT);
    EXPECT_EQ(Model.timer[0].val, 5000u);
}

// ---------------------------------------------------------------- telemetry alarms
std::vector<u16> played;
// The observer is a plain function, so the log it fills lives outside the fixture. It notes which
// tunes started, but not when.
void record_tune(u16 music) {
    played.push_back(music);
}

// Base for the alarm set-up and monitor tests: telemetry on, no alarms, an empty Devo record and a
// log of the tunes started.
class TelemetryPages : public PageTest {
   protected:
    void SetUp() override {
        PageTest::SetUp();
        Model.proto_opts[0] = 0;  // the model's telemetry on
        memset(Model.telem_alarm, 0, sizeof(Model.telem_alarm));
        memset(Model.telem_alarm_val, 0, sizeof(Model.telem_alarm_val));
        Model.telem_flags = 0;
        memset(&Telemetry, 0, sizeof(Telemetry));
        // After the memset, because the family is kept inside the record that it clears.
        TELEMETRY_SetType(TELEM_DEVO);
        TELEMETRY_InitAlarms();
        played.clear();
        MUSIC_SetPlayObserver(record_tune);
    }
    void TearDown() override {
        // The observer goes first, and the record is left empty with the Devo family, so values
        // from one test do not show up in the next.
        MUSIC_SetPlayObserver(nullptr);
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(TELEM_DEVO);
        PageTest::TearDown();
    }
    // Alarm rows are 25 pixels apart from y 86: the third alarm, i = 2, is at 136.
    static int Row(int i) { return 86 + 25 * i; }
};

TEST_F(TelemetryPages, OffOrUnsupportedShowsOnlyWhy) {
    Model.proto_opts[0] = 1;
    for (int page : {PAGEID_TELEMCFG, PAGEID_TELEMMON}) {
        Open((enum PageID)page);
        EXPECT_NE(FindLabel("Telemetry is turned off"), nullptr);
        guiObject_t *objs[10];
        // With telemetry off the page must not offer any selector, so there is nothing to edit.
        EXPECT_EQ(Collect(TextSelect, objs, 10), 0);
        EXPECT_EQ(Collect(Label, objs, 10), 2) << "title and the message";
    }
    // The option still says "off" at this point, so the test also shows that the message for an
    // unsupported protocol takes precedence.
    Model.protocol = PROTOCOL_NONE;
    Open(PAGEID_TELEMCFG);
    EXPECT_NE(FindLabel("Telemetry is not supported"), nullptr);
}

// Takes each alarm row through choosing an item, a limit and a comparison, and back to "None".
// Every pass leaves the flags at 0, which is why the whole byte can be compared with the single
// bit of this row.
TEST_F(TelemetryPages, AlarmRowsEditTheModel) {
    Open(PAGEID_TELEMCFG);
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        SCOPED_TRACE(i);
        char name[16];
        snprintf(name, sizeof(name), "Alarm%d", i + 1);
        ASSERT_NE(FindLabel(name), nullptr);
        EXPECT_EQ(FindLabel(name)->header.box.y, Row(i));
        guiTextSelect_t *item = SelectorAt(145, Row(i)), *gtlt = SelectorAt(246, Row(i)),
                        *limit = SelectorAt(315, Row(i));
        ASSERT_TRUE(item && gtlt && limit);
        EXPECT_EQ(Text(item), "None");
        EXPECT_EQ(Text(limit), "----");
        EXPECT_EQ(Step(item, 1), "Volt1");
        EXPECT_EQ(Model.telem_alarm[i], TELEM_DEVO_VOLT1);
        EXPECT_EQ(Text(limit), "0.2V") << "the limit moves into the item's range";
        // The limit started at 0, below the item's smallest value of 2 (0.2 V), and was raised to
        // that. A long step adds 10, which gives 12, or 1.2 V.
        EXPECT_EQ(Step(limit, 2), "1.2V");
        EXPECT_EQ(Model.telem_alarm_val[i], 12);
        EXPECT_EQ(Text(gtlt), ">");
        EXPECT_EQ(Step(gtlt, -1), "<=");
        EXPECT_EQ(Model.telem_flags, 1 << i);
        EXPECT_EQ(Step(gtlt, 1), ">");
        EXPECT_EQ(Model.telem_flags, 0);
        gtlt->SelectCB(&gtlt->header, gtlt->cb_data);
        // The tunes are numbered in the order of the alarms, so alarm i plays the first tune's
        // number plus i.
        EXPECT_EQ(played.back(), MUSIC_TELEMALARM1 + i) << "a press tests the alarm's tune";
        EXPECT_EQ(Step(item, -1), "None");
        EXPECT_EQ(Text(limit), "----");
    }
}

// Crosses two gaps in the DSM item list in both directions: a step must land on the next item that
// can have an alarm, not on the next number.
TEST_F(TelemetryPages, ItemSelectorSkipsItemsWithoutValues) {
    TELEMETRY_SetType(TELEM_DSM);
    Model.telem_alarm[0] = TELEM_DSM_GFORCE_ZMIN;
    Open(PAGEID_TELEMCFG);
    guiTextSelect_t *item = SelectorAt(145, Row(0));
    char name[32];
    Step(item, 1);
    EXPECT_EQ(Model.telem_alarm[0], TELEM_DSM_JETCAT_THROTTLE)
        << TELEMETRY_ShortName(name, Model.telem_alarm[0]);
    Step(item, -1);
    EXPECT_EQ(Model.telem_alarm[0], TELEM_DSM_GFORCE_ZMIN);
    // Changed behind the open page. The selector works from the model on each step, so it
    // continues from here without being reopened.
    Model.telem_alarm[0] = TELEM_DSM_JETCAT_TEMPEGT;
    Step(item, 1);
    EXPECT_EQ(Model.telem_alarm[0], TELEM_DSM_RXPCAP_AMPS);
    Step(item, -1);
    EXPECT_EQ(Model.telem_alarm[0], TELEM_DSM_JETCAT_TEMPEGT);
    Model.telem_alarm[0] = TELEM_DSM_LAST - 1;
    EXPECT_EQ(Step(item, 1), TELEMETRY_ShortName(name, TELEM_DSM_LAST - 1)) << "stops at the end";
}

// The step depends on the item's range and, for large ranges, on the value and the direction. For
// RSSI, 1000 going up takes the coarser step and gives 1010, while going down takes the finer one
// and gives 999. The same happens at 10000, with 10100 and 9990. The result is held within the
// range, so 60000 stays where it is.
TEST_F(TelemetryPages, LimitStepsFollowTheValueAndTheRange) {
    const struct {
        int family, item;
        s32 value;
        int dir;
        s32 after;
    } cases[] = {
        {TELEM_DEVO, TELEM_DEVO_VOLT1, 100, 1, 101},  // small range: 1 and 10
        {TELEM_DEVO, TELEM_DEVO_VOLT1, 100, 2, 110},
        {TELEM_DEVO, TELEM_DEVO_RPM1, 1000, 1, 1050},  // minimum of 50 or more: 50 and 500
        {TELEM_DEVO, TELEM_DEVO_RPM1, 1000, 2, 1500},
        {TELEM_FRSKY, TELEM_FRSKY_VOLT2, 500, 1, 510},  // maximum 1000..9999: 10 and 100
        {TELEM_FRSKY, TELEM_FRSKY_VOLT2, 500, 2, 600},
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 999, 1, 1000},   // large range: 1 and 10 up to 1000
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 1000, 1, 1010},  // at 1000 going up: 10 and 100
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 1000, -1, 999},
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 5000, 2, 5100},
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 10000, 1, 10100},  // past 10000: 100 and 1000
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 20000, 2, 21000},
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 10000, -1, 9990},
        {TELEM_FRSKY, TELEM_FRSKY_RSSI, 60000, 1, 60000},  // the item's maximum
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " from " << c.value << " dir " << c.dir);
        TELEMETRY_SetType(c.family);
        Model.telem_alarm[2] = (u8)c.item;
        Model.telem_alarm_val[2] = c.value;
        // Opened anew for each row, after family, item and limit are in place, so the page is
        // built for that item.
        Open(PAGEID_TELEMCFG);
        guiTextSelect_t *limit = SelectorAt(315, Row(2));
        char want[48];
        // The expected text comes from the firmware's own formatter, so this compares the widget
        // with the formatter. The value itself is checked on the next line.
        EXPECT_EQ(Step(limit, c.dir), TELEMETRY_GetValueStrByValue(want, (unsigned)c.item, c.after));
        EXPECT_EQ(Model.telem_alarm_val[2], c.after);
    }
}

// ---------------------------------------------------------------- telemetry monitor
struct FamilyCase {
    int family;
    // Name of the stored picture that the finished screen is compared with.
    const char *golden;
    std::vector<std::pair<int, s32>> values;  // items that arrive, the others stay stale
};

// Adds two helpers to the telemetry fixture: one delivers a value as the receiver would, the other
// finds the label that shows a given layout entry.
class TelemetryMonitor : public TelemetryPages {
   protected:
    // Stores a value and marks it as just received. Items from TELEM_VALUES on have no place in
    // the value array, so for them the write is skipped and just the mark is set.
    static void Arrive(int item, s32 value) {
        if (item < TELEM_VALUES) Telemetry.value[item] = value;
        TELEMETRY_SetUpdated(item);
    }
    // A label does not say which item it shows, so it is recognised by position and width. The
    // layout's coordinates are relative, hence the added offsets. Returns null when no label fits.
    static guiLabel_t *ValueLabel(const TelemLayout &e) {
        guiObject_t *objs[100];
        int n = Collect(Label, objs, 100);
        for (int i = 0; i < n; i++)
            if (objs[i]->box.x == e.value_x + TELEM_OFFSET_X &&
                objs[i]->box.y == e.value_y + TELEM_OFFSET_Y && objs[i]->box.width == e.value_w)
                return (guiLabel_t *)objs[i];
        return nullptr;
    }
};

// Opens the monitor for each family with a few values received and the rest stale, then checks
// text and background of every entry in the layout before comparing the whole picture.
TEST_F(TelemetryMonitor, EachFamilyShowsItsLayoutWithTheRecordsValues) {
    const FamilyCase cases[] = {
        {TELEM_DEVO,
         "telemmon_devo",
         {{TELEM_DEVO_VOLT1, 118}, {TELEM_DEVO_TEMP1, 41}, {TELEM_DEVO_RPM1, 2350}}},
        {TELEM_DSM,
         "telemmon_dsm",
         {{1, 3}, {5, 12}, {TELEM_DSM_FLOG_VOLT1, 512}, {TELEM_DSM_FLOG_TEMP1, 77}}},
        {TELEM_FRSKY,
         "telemmon_frsky",
         {{TELEM_FRSKY_RSSI, 87},
          {TELEM_FRSKY_VOLT1, 498},
          {TELEM_FRSKY_CELL1, 412},
          {TELEM_FRSKY_LQI, 100}}},
    };
    for (const FamilyCase &c : cases) {
        SCOPED_TRACE(c.golden);
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(c.family);
        TELEMETRY_InitAlarms();
        // 47 degrees, 22 minutes and 30.5 seconds, in thousandths of a second of arc. The altitude
        // below is in millimetres, 512.250 m.
        Telemetry.gps.latitude = 47 * 3600000 + 22 * 60000 + 30500;
        Telemetry.gps.altitude = 512250;
        // Latitude and altitude are marked as received; the other GPS entries get no mark here.
        TELEMETRY_SetUpdated(TELEM_GPS_LAT);
        TELEMETRY_SetUpdated(TELEM_GPS_ALT);
        for (auto [item, v] : c.values) Arrive(item, v);
        Open(PAGEID_TELEMMON);
        Tick();
        int count = 0;
        const TelemLayout *layout = PAGE_TelemLayout(c.family, &count);
        ASSERT_GT(count, 0);
        char want[48];
        for (int i = 0; i < count; i++) {
            guiLabel_t *v = ValueLabel(layout[i]);
            ASSERT_NE(v, nullptr) << "item " << (int)layout[i].item;
            // The text has to match for stale items too: they still show what the record holds,
            // and just their background differs.
            EXPECT_EQ(Text(v), TELEMETRY_GetValueStr(want, layout[i].item));
            bool fresh = TELEMETRY_IsUpdated(layout[i].item);
            EXPECT_EQ(v->desc.fill_color, Display.font[fresh ? NORMALBOX_FONT : NORMALBOXNEG_FONT].fill_color)
                << "item " << (int)layout[i].item;
        }
        // Guards the table above: an item missing from the layout would never be looked at by the
        // loop before.
        for (auto [item, value] : c.values) {
            bool listed = false;
            for (int i = 0; i < count; i++) listed |= layout[i].item == item;
            EXPECT_TRUE(listed) << item;
        }
        EXPECT_TRUE(golden::matches(c.golden));
    }
}

// Fixes the order as well as the contents of each layout. Other tests here rely on it, taking
// entry 4 of the Devo layout as its first voltage. All three lists end with items 59 to 63.
TEST_F(TelemetryMonitor, LayoutsPlaceEveryItemOnce) {
    const struct {
        int family, count;
        std::vector<int> items;
    } cases[] = {
        {TELEM_DEVO, 14, {4, 5, 6, 7, 1, 2, 3, 8, 9, 59, 60, 61, 62, 63}},
        {TELEM_FRSKY, 27, {1,  8,  9,  10, 19, 2,  3, 6, 11, 12, 13, 14, 15, 16,
                           17, 20, 23, 7,  21, 22, 4, 5, 59, 60, 61, 62, 63}},
        {TELEM_DSM, 15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 59, 60, 61, 62, 63}},
    };
    for (const auto &c : cases) {
        int count = 0;
        const TelemLayout *layout = PAGE_TelemLayout(c.family, &count);
        // Stops the test on a wrong count, since the loop below uses the same index for the
        // expected items.
        ASSERT_EQ(count, c.count);
        for (int i = 0; i < count; i++)
            EXPECT_EQ(layout[i].item, c.items[(size_t)i]) << c.family << " entry " << i;
    }
    int count = 0;
    const TelemLayout *frsky = PAGE_TelemLayout(TELEM_FRSKY, &count);
    // Entry 20 is item 4 in the list above, and entry 22 is item 59, the first of the shared ones.
    EXPECT_EQ(frsky[20].value_y, 60) << "LQI's value sits below its name";
    EXPECT_EQ(frsky[22].name_w, 55);
    EXPECT_EQ(frsky[22].value_w, 140);
    const TelemLayout *devo = PAGE_TelemLayout(TELEM_DEVO, &count);
    EXPECT_EQ(devo[13].name_y, 220);
    EXPECT_EQ(devo[13].value_x, 85);
    EXPECT_EQ(devo[13].value_w, 190);
}

TEST_F(TelemetryMonitor, ChangedValuesRedrawAndStaleOnesTurnHighlighted) {
    Arrive(TELEM_DEVO_VOLT1, 118);
    Open(PAGEID_TELEMMON);
    Tick();
    int count = 0;
    const TelemLayout *layout = PAGE_TelemLayout(TELEM_DEVO, &count);
    const TelemLayout &volt = layout[4];
    ASSERT_EQ(volt.item, TELEM_DEVO_VOLT1);
    guiLabel_t *v = ValueLabel(volt);
    EXPECT_EQ(Text(v), "11.8V");
    EXPECT_EQ(v->desc.fill_color, Display.font[NORMALBOX_FONT].fill_color);
    Arrive(TELEM_DEVO_VOLT1, 99);
    // The page notices the new value in its periodic event. The dirty mark is checked before the
    // refresh draws the label.
    EMU_ClockAdvance(100);
    PAGE_Event();
    EXPECT_TRUE(OBJ_IS_DIRTY(&v->header)) << "a new value is redrawn";
    GUI_RefreshScreen();
    EXPECT_EQ(Text(v), "9.9V");
    // No more values: within about ten seconds the value is shown as stale.
    int ticks = 0;
    // TELEMETRY_Alarm has to run in this loop, since it moves the freshness windows on; with the
    // clock alone the value would stay current. The limit of 200 ends the loop if it never goes
    // stale. Ten seconds are 100 ticks, and the check after the loop allows 10 more.
    while (TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1) && ticks < 200) {
        EMU_ClockAdvance(100);
        TELEMETRY_Alarm();
        PAGE_Event();
        ticks++;
    }
    EXPECT_LE(ticks, 110);
    EMU_ClockAdvance(100);
    // One more event lets the page see that the value is stale and change the label's background.
    PAGE_Event();
    EXPECT_EQ(v->desc.fill_color, Display.font[NORMALBOXNEG_FONT].fill_color);
}

TEST_F(TelemetryMonitor, AValueInAlarmBlinks) {
    Model.telem_alarm[0] = TELEM_DEVO_VOLT1;
    // The flags are 0, so the comparison is ">": 118 is over 100 and the alarm sounds.
    Model.telem_alarm_val[0] = 100;  // sounds above 10.0 V
    Arrive(TELEM_DEVO_VOLT1, 118);
    // Alarms are looked at in turn, one per tick, so it can take several ticks before this one is
    // noticed. Ten are more than a full round.
    for (int i = 0; i < 10 && !TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1); i++) {
        EMU_ClockAdvance(100);
        Arrive(TELEM_DEVO_VOLT1, 118);
        TELEMETRY_Alarm();
    }
    ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1));
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    PAGE_ShowTelemetryAlarm();
    ASSERT_EQ(PAGE_GetID(), PAGEID_TELEMMON) << "a sounding alarm opens the monitor";
    int count = 0;
    guiLabel_t *v = ValueLabel(PAGE_TelemLayout(TELEM_DEVO, &count)[4]);
    std::string pattern;
    for (int i = 0; i < 8; i++) {
        // The value is delivered again before each event, because a stale value has the same
        // highlighted background and would spoil the pattern.
        Arrive(TELEM_DEVO_VOLT1, 118);
        PAGE_Event();
        pattern += v->desc.fill_color == Display.font[NORMALBOXNEG_FONT].fill_color ? 'H' : '.';
    }
    // One event in four is highlighted. The loop does not advance the clock, so the rhythm follows
    // the number of events and not the time.
    EXPECT_EQ(pattern, "...H...H");
    // Enter mutes the alarm; the value stops blinking.
    Press(BUT_ENTER);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1));
}

// No alarm is set in this test, yet the call opens the monitor from the timer page: it does not
// check for an alarm itself. The set-up page is the exception, so editing is not interrupted.
TEST_F(TelemetryMonitor, AlarmDoesNotLeaveTheAlarmSetupPage) {
    Open(PAGEID_TELEMCFG);
    PAGE_ShowTelemetryAlarm();
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMCFG);
    Open(PAGEID_TIMER);
    PAGE_ShowTelemetryAlarm();
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
}
}  // namespace
