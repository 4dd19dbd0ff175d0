// Source numbers and names, switch geometry, stepping and the input watcher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inputs.h"
#include "target.h"

namespace {

// Fixture for the input tests. SetUp copies the two globals these tests change, empties the user
// names, the ignore mask and the keyboard state, forgets what the watcher saw before, and sends
// its reports to record(). TearDown takes the hook away first and then puts the globals back, so a
// test may change Model, Transmitter and gui freely.
class Inputs : public ::testing::Test {
   protected:
    void SetUp() override {
        saved_model = Model;
        saved_tx = Transmitter;
        memset(Model.virtname, 0, sizeof(Model.virtname));
        Transmitter.ignore_src = 0;
        Transmitter.mode = MODE_1;
        memset(&gui, 0, sizeof(gui));
        reports.clear();
        INPUT_ResetChanges();
        INPUT_SetReportHook(record);
    }
    void TearDown() override {
        INPUT_SetReportHook(nullptr);
        Model = saved_model;
        Transmitter = saved_tx;
        memset(&gui, 0, sizeof(gui));
    }
    // Static because the hook is a plain function pointer and carries no object; this is also why
    // the list it fills is a static member and has to be emptied in SetUp.
    static void record(int src, int value) { reports.push_back({src, value}); }
    // One watcher pass; returns what it reported as "src=value", or "".
    static std::string pass() {
        // Emptied before the check, so the result holds this pass alone and not what an earlier
        // one left behind.
        reports.clear();
        INPUT_CheckChanges();
        if (reports.empty()) return "";
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which does not
        // compile in a function that returns a string.
        EXPECT_EQ(reports.size(), 1u) << "at most one report per pass";
        return std::to_string(reports[0].first) + "=" + std::to_string(reports[0].second);
    }
    struct Report {
        int first, second;
    };
    static inline std::vector<Report> reports;
    // The word struct is needed here, since the global variable Model hides the type of the same
    // name. The same goes for Transmitter below.
    struct Model saved_model;
    struct Transmitter saved_tx;
};

// Runs one of the naming functions on a buffer filled with '#', so leftover filler shows up in the
// comparison if the function writes too little. The result becomes a std::string before buf goes
// out of scope.
std::string name(char *(*fn)(char *, unsigned), unsigned src) {
    char buf[SOURCE_NAME_SIZE];
    memset(buf, '#', sizeof(buf));
    return fn(buf, src);
}

TEST_F(Inputs, EverySourceHasItsFullAndAbbreviatedName) {
    // Indexed by source number, so the order is part of the test, and the loop below needs an
    // entry for each number under INP_LAST.
    const char *full[] = {
        "None",    "AIL",     "ELE",     "THR",     "RUD",     "AUX2",    "AUX3",    "AUX4",
        "AUX5",    "AUX6",    "AUX7",    "RUD DR0", "RUD DR1", "RUD DR2", "ELE DR0", "ELE DR1",
        "ELE DR2", "AIL DR0", "AIL DR1", "AIL DR2", "GEAR0",   "GEAR1",   "MIX0",    "MIX1",
        "MIX2",    "FMODE0",  "FMODE1",  "FMODE2",  "HOLD0",   "HOLD1",   "TRN0",    "TRN1",
    };
    for (unsigned s = 0; s < INP_LAST; s++) {
        EXPECT_EQ(name(INPUT_SourceName, s), full[s]);
        EXPECT_EQ(name(INPUT_SourceNameReal, s), full[s]);
        std::string abbrev = full[s];
        // SwitchPos decides, not the last character: RUD DR1 (12) has position 1 and becomes "RUD
        // DR", while AUX7 (10) gives -1 and keeps its digit.
        if (INPUT_SwitchPos(s) >= 0) abbrev.pop_back();  // the position digit goes
        EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitch, s), abbrev);
        EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitchReal, s), abbrev);
    }
    for (unsigned s = 32; s <= 61; s++) {
        // Three runs of numbers follow the inputs: 32..43 are Ch1..Ch12, 44..53 Virt1..Virt10,
        // 54..61 PPM1..PPM8. For example 43 - 31 = 12 gives "Ch12" and 44 - 43 = 1 gives "Virt1".
        std::string expect = s < 44   ? "Ch" + std::to_string(s - 31)
                             : s < 54 ? "Virt" + std::to_string(s - 43)
                                      : "PPM" + std::to_string(s - 53);
        EXPECT_EQ(name(INPUT_SourceName, s), expect);
        EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitchReal, s), expect);
    }
}

TEST_F(Inputs, InversionAndUserNames) {
    // Slot 3 belongs to source 44 + 3 = 47, whose numbered name is Virt4.
    strcpy(Model.virtname[3], "Pitch");
    // Bit 0x80 inverts a source and shows as a leading "!": 0x99 is 0x80 + 25, so FMODE0 inverted.
    // The Real functions pass over the user's name, and the abbreviating ones drop the position
    // digit.
    struct Case {
        unsigned src;
        const char *full, *real, *abbrev, *abbrev_real;
    } cases[] = {
        {0x99, "!FMODE0", "!FMODE0", "!FMODE", "!FMODE"},
        {47, "Pitch", "Virt4", "Pitch", "Virt4"},
        {0x80 | 47, "!Pitch", "!Virt4", "!Pitch", "!Virt4"},
        {48, "Virt5", "Virt5", "Virt5", "Virt5"},  // no user name: by number
        {0x80, "None", "None", "None", "None"},    // no "!" on None
        {0x80 | 32, "!Ch1", "!Ch1", "!Ch1", "!Ch1"},
        {0x80 | 61, "!PPM8", "!PPM8", "!PPM8", "!PPM8"},
        {0x80 | 3, "!THR", "!THR", "!THR", "!THR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(name(INPUT_SourceName, c.src), c.full);
        EXPECT_EQ(name(INPUT_SourceNameReal, c.src), c.real);
        EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitch, c.src), c.abbrev);
        EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitchReal, c.src), c.abbrev_real);
    }
}

TEST_F(Inputs, DamagedNamesStayInsideTheBuffer) {
    // The whole field is filled, so a reader that waits for a terminator would run on into
    // whatever follows the array.
    memset(Model.virtname[0], 'W', sizeof(Model.virtname[0]));  // no end mark
    EXPECT_EQ(name(INPUT_SourceName, 0x80 | 44), "!WWWWWWWWWW");
    // 62 is one past PPM8, the last source. 0xFF is 127 with the inversion bit set, and gives an
    // empty name without a "!".
    for (unsigned bad : {62u, 100u, 127u, 0xFFu}) EXPECT_EQ(name(INPUT_SourceName, bad), "") << bad;
}

TEST_F(Inputs, SwitchGeometry) {
    // A source that is no switch has position -1, no positions, and itself as first. For a switch,
    // first is the source less its position: 13 has position 2, so 13 - 2 = 11.
    struct Case {
        unsigned src;
        int pos, num;
        unsigned first;
    } cases[] = {
        {0, -1, 0, 0},  {1, -1, 0, 1},  {10, -1, 0, 10}, {11, 0, 3, 11},  {12, 1, 3, 11}, {13, 2, 3, 11},
        {16, 2, 3, 14}, {19, 2, 3, 17}, {20, 0, 2, 20},  {21, 1, 2, 20},  {24, 2, 3, 22}, {26, 1, 3, 25},
        {28, 0, 2, 28}, {31, 1, 2, 30}, {32, -1, 0, 32}, {61, -1, 0, 61},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(INPUT_SwitchPos(c.src), c.pos);
        EXPECT_EQ(INPUT_NumSwitchPos(c.src), c.num);
        EXPECT_EQ(INPUT_GetFirstSwitch(c.src), c.first);
    }
}

TEST_F(Inputs, IgnoredPositionsShortenASwitch) {
    // Bit n of the mask ignores source n. With 13 gone, RUD DR keeps 11 and 12, which makes 2; ELE
    // DR, starting at 14, is not touched.
    Transmitter.ignore_src = 1u << 13;  // RUD DR2 not fitted
    EXPECT_EQ(INPUT_NumSwitchPos(11), 2);
    EXPECT_EQ(INPUT_NumSwitchPos(14), 3);
    // The count is the last usable position plus one, not the number of usable ones: 11 and 13
    // remain, and the answer is still 3.
    Transmitter.ignore_src = 1u << 12;  // a gap in the middle still counts the last one
    EXPECT_EQ(INPUT_NumSwitchPos(11), 3);
}

TEST_F(Inputs, SelectSourceStepsAndKeepsInversion) {
    // Only the sign of dir matters, and the inversion bit is carried along untouched. From 10
    // upward with bits 11 and 12 ignored, the step passes both and stops at 13. At either end of
    // the range the source stays and changed is 0.
    struct Case {
        unsigned src;
        int dir;
        u32 ignore;
        unsigned expect;
        u8 changed;
    } cases[] = {
        {10, 1, 0, 11, 1},
        {10, -1, 0, 9, 1},
        {10, 2, 0, 11, 1},  // a long step is also one source
        {10, -2, 0, 9, 1},
        {61, 1, 0, 61, 0},  // stays inside 0..61
        {0, -1, 0, 0, 0},
        {0x80 | 5, 1, 0, 0x80 | 6, 1},
        {0x80 | 61, 1, 0, 0x80 | 61, 0},
        {10, 1, (1u << 11) | (1u << 12), 13, 1},  // ignored inputs are skipped
        {14, -1, 1u << 13, 12, 1},
        {31, 1, 0, 32, 1},
        {33, -1, 0, 32, 1},
        {30, 1, 1u << 31, 32, 1},  // past the last input to the first channel
        {2, -1, 1u << 1, 0, 1},    // down to None, which is never skipped
        {5, 0, 1u << 5, 4, 1},     // direction 0 on an ignored input moves down
        {5, 0, 0, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " dir " << c.dir);
        Transmitter.ignore_src = c.ignore;
        // Neither 0 nor 1, so a call that never writes the flag fails the check. The last call in
        // the loop shows that a null pointer is accepted in its place.
        u8 changed = 99;
        EXPECT_EQ(INPUT_SelectSource(c.src, c.dir, &changed), c.expect);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(INPUT_SelectSource(c.src, c.dir, nullptr), c.expect);
    }
}

TEST_F(Inputs, AbbreviatedSteppingTreatsASwitchAsOne) {
    // Walk the whole abbreviated list up and back down.
    std::vector<unsigned> up;
    // A step that returns its own argument marks the end of the list, which is how both walks
    // stop. Stepping must therefore not wrap round, or the loop would never finish.
    for (unsigned s = 0;;) {
        up.push_back(s);
        unsigned n = INPUT_SelectAbbrevSource(s, 1);
        if (n == s) break;
        s = n;
    }
    // A switch appears once, by its first position: 11 is followed by 14 and then 17. Plain inputs
    // and the sources from 32 up appear one by one.
    std::vector<unsigned> expect_up = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 17, 20, 22, 25, 28, 30};
    for (unsigned s = 32; s <= 61; s++) expect_up.push_back(s);
    EXPECT_EQ(up, expect_up);
    std::vector<unsigned> down;
    for (unsigned s = 61;;) {
        down.push_back(s);
        unsigned n = INPUT_SelectAbbrevSource(s, -1);
        if (n == s) break;
        s = n;
    }
    // Going down has to visit the same sources in reverse. From 14 a single step reaches 13, the
    // last position of RUD DR, and must end on 11 for the lists to match.
    std::vector<unsigned> expect_down(expect_up.rbegin(), expect_up.rend());
    EXPECT_EQ(down, expect_down);
    EXPECT_EQ(INPUT_SelectAbbrevSource(0x80 | 10, 1), 0x80u | 11) << "inversion kept";
}

TEST_F(Inputs, AbbreviatedSteppingWithIgnoredSources) {
    // new_src is where a plain step from old_src arrived; the function moves it to the first
    // position of a switch. Going up from 11 to 12 is still inside RUD DR, so the result is 14, or
    // 17 when bits 14 to 16 are ignored.
    struct Case {
        unsigned old_src, new_src;
        int dir;
        u32 ignore;
        unsigned expect;
    } cases[] = {
        {11, 12, 1, 0, 14},
        {14, 13, -1, 0, 11},
        {20, 19, -1, 0, 17},
        {10, 10, 1, 0, 10},         // no step: returned as is
        {1, 0, -1, 0, 0},           // None: as is
        {11, 12, 1, 1u << 13, 14},  // RUD DR2 ignored: the switch still ends at 13
        {11, 12, 1, (1u << 14) | (1u << 15) | (1u << 16), 17},  // whole ELE DR ignored
        // Down past the ignored ELE DR lands on RUD DR2, which becomes RUD DR0.
        {17, 16, -1, (1u << 14) | (1u << 15) | (1u << 16), 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.old_src << "->" << c.new_src);
        Transmitter.ignore_src = c.ignore;
        EXPECT_EQ(INPUT_GetAbbrevSource(c.old_src, c.new_src, c.dir), c.expect);
    }
}

TEST_F(Inputs, SelectInputKeepsTheInversionFlag) {
    u8 changed = 9;
    // The flag comes from the old source and the number from the new one: 0x83 with 12 gives 0x8C.
    // Choosing 3 again counts as no change, although the argument itself lacks the flag.
    EXPECT_EQ(INPUT_SelectInput(0x80 | 3, 12, &changed), 0x80u | 12);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(INPUT_SelectInput(0x80 | 3, 3, &changed), 0x80u | 3);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(INPUT_SelectInput(7, 40, &changed), 40u);
    EXPECT_EQ(changed, 1);
}

TEST_F(Inputs, OldNamesAndButtonNames) {
    std::string old;
    unsigned val = 0;
    // The null pointer after the last entry ends the loop. A name without a position stands for
    // position 1 of its switch, as GEAR=21 and RUD DR=12 show.
    for (unsigned i = 0; const char *n = INPUT_MapSourceName(i, &val); i++)
        old += std::string(n) + "=" + std::to_string(val) + " ";
    EXPECT_EQ(old, "DR=18 AIL DR=18 RUD DR=12 ELE DR=15 GEAR=21 DR0=17 DR1=18 ");
    EXPECT_EQ(INPUT_MapSourceName(7, &val), nullptr);
    EXPECT_EQ(INPUT_MapSourceName(1000, &val), nullptr);

    std::string buttons;
    for (unsigned b = 0; b < BUT_LAST; b++) buttons += std::string(INPUT_ButtonName(b)) + " ";
    EXPECT_EQ(buttons,
              "None TRIMLV- TRIMLV+ TRIMRV- TRIMRV+ TRIMLH- TRIMLH+ TRIMRH- TRIMRH+ TRIM_L- TRIM_L+ TRIM_R- "
              "TRIM_R+ Left Right Down Up Enter Exit ");
    EXPECT_STREQ(INPUT_ButtonName(19), "");
    EXPECT_STREQ(INPUT_ButtonName(1000), "");
    // The mask bit is the button number less one: Enter is number 17, so 1 << 16 = 0x10000.
    // BUT_NONE has number 0 and no bit.
    EXPECT_EQ(CHAN_ButtonMask(BUT_ENTER), 0x10000u);
    EXPECT_EQ(CHAN_ButtonMask(BUT_NONE), 0u);
}

TEST_F(Inputs, WatcherReportsSwitchPositionsOnce) {
    set_stick_positions();
    pass();  // first look: whatever is on now is news
    EXPECT_EQ(pass(), "") << "nothing moved";
    // Only the position that comes on is reported, with the value 10000; source 11 going off at
    // the same moment gives no report of its own.
    gui.rud_dr = 1;  // RUD DR to position 1
    EXPECT_EQ(pass(), "12=10000");
    EXPECT_EQ(pass(), "") << "a switch that stays put is not reported again";
    gui.rud_dr = 0;  // back to position 0
    EXPECT_EQ(pass(), "11=10000");
    EXPECT_EQ(pass(), "");
    gui.gear = 1;
    // GEAR1 is source 21 and TRN1 is 31, so 21 is reported. The next pass stays empty because 31
    // was recorded without a report.
    gui.trn = 1;  // two at once: only the lower number, the other counts as seen
    EXPECT_EQ(pass(), "21=10000");
    EXPECT_EQ(pass(), "");
    gui.trn = 0;
    EXPECT_EQ(pass(), "30=10000");
}

TEST_F(Inputs, WatcherReportsBigStickMovesOnly) {
    set_stick_positions();  // mode 1: throttle (input 3) at the bottom
    pass();
    EXPECT_EQ(pass(), "");
    gui.aux4 = 7;  // input 7: 0 % -> +40 %, coarse 0 -> 31: too small
    EXPECT_EQ(pass(), "");
    // The comparison is with the last reported value, not the last pass. From 31 to 46 is only 15
    // coarse steps, but the reference is still 0, so slow movement adds up until it is reported.
    gui.aux4 = 8;  // +60 %: coarse 46, more than 35 from the last report
    EXPECT_EQ(pass(), "7=6000");
    // +20 % is 2000, about 15 coarse steps, so the distance from the reported 46 is about 31 and
    // stays under the limit.
    gui.aux4 = 6;  // back by 40 %: not far enough from the reported +60 %
    EXPECT_EQ(pass(), "");
    gui.aux4 = 5;  // 0 %: 46 coarse steps from the report
    EXPECT_EQ(pass(), "7=0");
}

TEST_F(Inputs, WatcherReportsTheLogicalInputOfAStick) {
    struct Case {
        u8 mode;
        int Gui::*stick;  // physical stick moved from centre to the top
        int logical;
    } cases[] = {
        {MODE_1, &Gui::elevator, 2}, {MODE_2, &Gui::elevator, 3}, {MODE_2, &Gui::throttle, 2},
        {MODE_3, &Gui::aileron, 4},  {MODE_4, &Gui::rudder, 1},   {MODE_4, &Gui::elevator, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logical);
        memset(&gui, 0, sizeof(gui));
        Transmitter.mode = c.mode;
        // Centre is 5 on the 0..10 scale. After the memset these controls would be at the bottom,
        // and the move to 10 would then not start from centre.
        for (int Gui::*f : {&Gui::aileron, &Gui::elevator, &Gui::throttle, &Gui::rudder}) gui.*f = 5;
        for (int Gui::*f : {&Gui::aux2, &Gui::aux3, &Gui::aux4, &Gui::aux5, &Gui::aux6, &Gui::aux7})
            gui.*f = 5;
        // Each case starts with a fresh watcher, or the stick position reported in the case before
        // would still be its reference.
        INPUT_ResetChanges();
        pass();  // switch positions 0 come on
        EXPECT_EQ(pass(), "");
        gui.*c.stick = 10;
        EXPECT_EQ(pass(), std::to_string(c.logical) + "=10000");
    }
}

TEST_F(Inputs, WatcherGoesToTheGuiWithoutAHook) {
    set_stick_positions();
    pass();
    INPUT_SetReportHook(nullptr);
    // Moved while no hook is set. The watcher's memory is the same for both destinations, so the
    // pass after the hook returns finds nothing new.
    gui.gear = 1;
    INPUT_CheckChanges();  // must reach GUI_HandleInput without trouble
    INPUT_SetReportHook(record);
    EXPECT_EQ(pass(), "") << "the switch was already taken as seen";
}

}  // namespace
