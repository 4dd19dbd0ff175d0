// Keyboard and mouse as the transmitter's controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/emu_run.h"
#include "target.h"

namespace {

class Controls : public ::testing::Test {
   protected:
    void SetUp() override {
        memset(&gui, 0, sizeof(gui));
        SPITouch_Calibrate(65536, 65536, 0, 0);
        saved_mode = Transmitter.mode;
    }
    void TearDown() override {
        memset(&gui, 0, sizeof(gui));
        SPITouch_Calibrate(65536, 65536, 0, 0);
        Transmitter.mode = saved_mode;
    }
    // A letter or punctuation key typed without modifiers.
    static void tap(char key, int times = 1) {
        char text[2] = {key, 0};
        for (int i = 0; i < times; i++) {
            emu_key_down((u8)key, text, 0);
            emu_key_up((u8)key, text, 0);
        }
    }
    static std::string inputs() {
        std::string s;
        for (int i = 1; i <= NUM_TX_INPUTS; i++) s += std::to_string(CHAN_ReadInput(i)) + " ";
        return s;
    }
    u8 saved_mode = 0;
};

TEST_F(Controls, KeymapHoldsEveryButtonInOrder) {
    struct Case {
        int code;
        const char *text;
        int shift;
        int button;  // 1..18
    } cases[] = {
        {'a', "A", 1, 1},
        {'q', "Q", 1, 2},
        {'d', "D", 1, 3},
        {'e', "E", 1, 4},
        {'s', "S", 1, 5},
        {'w', "W", 1, 6},
        {'f', "F", 1, 7},
        {'r', "R", 1, 8},
        {'g', "G", 1, 9},
        {'t', "T", 1, 10},
        {'h', "H", 1, 11},
        {'y', "Y", 1, 12},
        {EMU_KEY_LEFT, "", 0, 13},
        {EMU_KEY_RIGHT, "", 0, 14},
        {EMU_KEY_DOWN, "", 0, 15},
        {EMU_KEY_UP, "", 0, 16},
        {EMU_KEY_RETURN, "\r", 0, 17},
        {EMU_KEY_ESCAPE, "\x1b", 0, 18},
        // Shift held on a navigation key still presses the button.
        {EMU_KEY_UP, "", 1, 16},
        {EMU_KEY_RETURN, "", 0, 17},  // Return without its text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        std::string before = inputs();
        emu_key_down(c.code, c.text, c.shift);
        EXPECT_EQ(ScanButtons(), 1u << (c.button - 1));
        EXPECT_EQ(inputs(), before) << "a button key must not move a stick";
        emu_key_up(c.code, c.text, c.shift);
        EXPECT_EQ(ScanButtons(), 0u);
    }
    EXPECT_EQ(keymap[NUM_TX_BUTTONS], 0);
}

TEST_F(Controls, CapsLockTurnsLettersIntoTrimButtons) {
    // Caps Lock: no Shift, but the key types an upper-case letter.
    emu_key_down('a', "A", 0);
    EXPECT_EQ(ScanButtons(), 1u);
    emu_key_up('a', "A", 0);
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_EQ(gui.elevator, 0);
}

TEST_F(Controls, PlainLetterMovesStickInsteadOfButton) {
    gui.elevator = 5;
    emu_key_down('a', "a", 0);
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_EQ(gui.elevator, 4);
    emu_key_up('a', "a", 0);
    EXPECT_EQ(gui.elevator, 4) << "release does nothing to a stick";
}

TEST_F(Controls, ReleasingAfterShiftFreesTheButton) {
    emu_key_down('a', "A", 1);
    EXPECT_EQ(ScanButtons(), 1u);
    // Shift let go first: the key-up now types a lower-case letter.
    emu_key_up('a', "a", 0);
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(Controls, TwoButtonsHeldTogether) {
    emu_key_down(EMU_KEY_LEFT, "", 0);
    emu_key_down('e', "E", 1);
    EXPECT_EQ(ScanButtons(), (1u << 12) | (1u << 3));
    emu_key_up(EMU_KEY_LEFT, "", 0);
    EXPECT_EQ(ScanButtons(), 1u << 3);
}

TEST_F(Controls, StickKeysStepAndStopAtTheEnds) {
    struct Case {
        char up, down;
        int input;
    } cases[] = {
        {'r', 'f', 1}, {'q', 'a', 2}, {'e', 'd', 3}, {'w', 's', 4}, {'o', 'l', 5},
        {'p', ';', 6}, {'t', 'g', 7}, {'y', 'h', 8}, {'u', 'j', 9}, {'i', 'k', 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        memset(&gui, 0, sizeof(gui));
        EXPECT_EQ(CHAN_ReadInput(c.input), -10000);
        tap(c.up);
        EXPECT_EQ(CHAN_ReadInput(c.input), -8000);
        tap(c.up, 4);
        EXPECT_EQ(CHAN_ReadInput(c.input), 0);
        tap(c.up, 6);
        EXPECT_EQ(CHAN_ReadInput(c.input), 10000);
        tap(c.up);
        EXPECT_EQ(CHAN_ReadInput(c.input), 10000);
        tap(c.down);
        EXPECT_EQ(CHAN_ReadInput(c.input), 8000);
        tap(c.down, 12);
        EXPECT_EQ(CHAN_ReadInput(c.input), -10000);
        // Only this input moved: every other analogue input is still at the bottom.
        for (int i = 1; i <= 10; i++) {
            if (i != c.input) {
                EXPECT_EQ(CHAN_ReadInput(i), -10000) << i;
            }
        }
    }
}

TEST_F(Controls, SwitchKeysCycleThroughPositions) {
    struct Case {
        char key;
        int first, positions;
    } cases[] = {
        {'x', 11, 3}, {'c', 14, 3}, {'v', 17, 3}, {'z', 20, 2},
        {'b', 22, 3}, {'n', 25, 3}, {'m', 28, 2}, {',', 30, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        memset(&gui, 0, sizeof(gui));
        // Counter 0..5 wraps; six presses come back to the start.
        for (int press = 0; press <= 6; press++) {
            int on = press % c.positions;
            for (int p = 0; p < c.positions; p++)
                EXPECT_EQ(CHAN_ReadInput(c.first + p), p == on ? 10000 : -10000) << "press " << press;
            for (int i = 11; i <= 31; i++) {
                if (i >= c.first && i < c.first + c.positions) continue;
                int within = 0;  // other switches sit at position 0
                static const int firsts[] = {11, 14, 17, 20, 22, 25, 28, 30};
                for (int f : firsts)
                    if (i >= f) within = i - f;
                EXPECT_EQ(CHAN_ReadInput(i), within == 0 ? 10000 : -10000) << "input " << i;
            }
            tap(c.key);
        }
    }
}

// A counter set beyond the keys' 0..5 (a test, a back-end writing the record)
// still reads as the position it stands for.
TEST_F(Controls, SwitchCounterBeyondTheKeysReadsItsPosition) {
    struct Case {
        int Gui::*counter;
        int value;
        int first, positions;  // the switch's inputs
        int on;                // the one that reads on
    } cases[] = {
        {&Gui::fmod, 6, 25, 3, 25}, {&Gui::fmod, 7, 25, 3, 26}, {&Gui::fmod, 11, 25, 3, 27},
        {&Gui::hold, 6, 28, 2, 28}, {&Gui::hold, 9, 28, 2, 29},
    };
    for (const Case &c : cases) {
        gui.*c.counter = c.value;
        for (int i = c.first; i < c.first + c.positions; i++)
            EXPECT_EQ(CHAN_ReadInput(i), i == c.on ? 10000 : -10000)
                << "counter " << c.value << " input " << i;
        gui.*c.counter = 0;
    }
}

TEST_F(Controls, AileronDualRateKeepsItsCopy) {
    tap('v', 2);
    EXPECT_EQ(gui.ail_dr, 2);
    EXPECT_EQ(gui.dr, 2);
    tap('v', 4);
    EXPECT_EQ(gui.ail_dr, 0);
    EXPECT_EQ(gui.dr, 0);
}

TEST_F(Controls, OtherInputNumbersReadZero) {
    for (int i : {0, -1, 32, 100}) EXPECT_EQ(CHAN_ReadInput(i), 0) << i;
    gui.throttle = 7;
    EXPECT_EQ(CHAN_ReadRawInput(3), CHAN_ReadInput(3));
}

TEST_F(Controls, PowerKeysAndUnmappedKeys) {
    emu_key_down('\\', "\\", 0);
    EXPECT_EQ(gui.powerdown, 1);
    emu_key_up('\\', "\\", 0);
    EXPECT_EQ(gui.powerdown, 1) << "the power key cannot be taken back";
    memset(&gui, 0, sizeof(gui));
    emu_key_down('\'', "'", 0);
    EXPECT_EQ(gui.powerdown, 1);
    memset(&gui, 0, sizeof(gui));
    std::string before = inputs();
    for (char k : {'1', '/', '.', '['}) tap(k);
    EXPECT_EQ(inputs(), before);
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_EQ(gui.powerdown, 0);
}

TEST_F(Controls, MouseBecomesCalibratedTouch) {
    struct Case {
        s32 xs, ys, xo, yo;
        int wx, wy;
        u16 x, y;
    } cases[] = {
        {65536, 65536, 0, 0, 600, 100, 479, 23},   // right of the image: nearest edge
        {65536, 65536, 0, 0, -20, 10, 0, 0},       // above the image
        {65536, 65536, 0, 0, 100, 500, 100, 271},  // below it
        {65536, 65536, 0, 0, 240, 77 + 136, 240, 136},
        {32768, 131072, 10, -5, 101, 77 + 50, 60, 95},  // half and double, then offsets
        {-65536, 65536, 0, 0, 3, 77, 0, 0},             // negative result held at 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wx);
        SPITouch_Calibrate(c.xs, c.ys, c.xo, c.yo);
        emu_mouse_press(c.wx, c.wy);
        EXPECT_EQ(SPITouch_IRQ(), 1);
        struct touch t = SPITouch_GetCoords();
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, c.y);
        EXPECT_EQ(t.z1, 0);
        EXPECT_EQ(t.z2, 0);
        emu_mouse_release();
        EXPECT_EQ(SPITouch_IRQ(), 0);
    }
}

// A click shorter than the gap between two polls (press and release handled in
// the same host event pass) is still one touch: pressed at the next poll,
// released at the poll after the following event pass. A press already read
// is released at once.
TEST_F(Controls, ShortClickBetweenPollsIsOneTouch) {
    struct Case {
        const char *name;
        bool read_before_release;  // a poll saw the press before the mouse was let go
        int polls_before_settle;   // polls between the release and the next event pass
    } cases[] = {
        {"click between two polls", false, 1},
        {"click, several reads in one pass", false, 3},
        {"press read, then released", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emu_touch_settle();
        emu_mouse_press(100, 77 + 40);
        if (c.read_before_release) {
            EXPECT_EQ(SPITouch_IRQ(), 1);
        }
        emu_mouse_release();
        emu_touch_settle();  // the rest of the event pass that carried both events
        for (int i = 0; i < c.polls_before_settle; i++) {
            EXPECT_EQ(SPITouch_IRQ(), c.read_before_release ? 0 : 1) << "poll " << i;
            if (!c.read_before_release) {
                EXPECT_EQ(SPITouch_GetCoords().y, 40);
            }
        }
        emu_touch_settle();
        EXPECT_EQ(SPITouch_IRQ(), 0);
        EXPECT_EQ(SPITouch_IRQ(), 0);
    }
    // A second click before any poll read the first: still one touch, at the
    // second place, and then a release.
    emu_mouse_press(10, 77 + 10);
    emu_mouse_release();
    emu_mouse_press(20, 77 + 30);
    emu_mouse_release();
    emu_touch_settle();
    EXPECT_EQ(SPITouch_IRQ(), 1);
    EXPECT_EQ(SPITouch_GetCoords().x, 20);
    emu_touch_settle();
    EXPECT_EQ(SPITouch_IRQ(), 0);
}

TEST_F(Controls, CalibrationDivisionTruncatesTowardZero) {
    // x: 1.5 * 3 = 4.5 gives 4. y: -1.5 * 3 = -4.5 gives -4 (not -5), plus 10.
    SPITouch_Calibrate(98304, -98304, 0, 10);
    emu_mouse_press(3, 77 + 3);
    EXPECT_EQ(SPITouch_GetCoords().x, 4);
    EXPECT_EQ(SPITouch_GetCoords().y, 6);
}

TEST_F(Controls, DragFollowsTheMouse) {
    emu_mouse_press(10, 77 + 10);
    emu_mouse_drag(50, 77 + 60);
    EXPECT_EQ(SPITouch_IRQ(), 1);
    EXPECT_EQ(SPITouch_GetCoords().x, 50);
    EXPECT_EQ(SPITouch_GetCoords().y, 60);
}

TEST_F(Controls, StickStartPositionsPerMode) {
    // Mode -> the physical input that holds the throttle at the bottom.
    struct Case {
        u8 mode;
        int throttle_input;
    } cases[] = {{MODE_1, 3}, {MODE_2, 2}, {MODE_3, 3}, {MODE_4, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        memset(&gui, 0, sizeof(gui));
        gui.rud_dr = 2;
        gui.init = 1;
        Transmitter.mode = c.mode;
        set_stick_positions();
        for (int i = 1; i <= 10; i++) EXPECT_EQ(CHAN_ReadInput(i), i == c.throttle_input ? -10000 : 0) << i;
        EXPECT_EQ(gui.rud_dr, 2) << "switches keep their counters";
        EXPECT_EQ(gui.init, 0);
    }
}

TEST(ControlsShortcuts, NameTheKeysOfEachInput) {
    std::string all;
    for (const char *s : emu_shortcuts) all += std::string(s) + " ";
    EXPECT_EQ(all, "r/f q/a e/d w/s o/l p/; t/g y/h u/j i/k x x x c c c v v v z z b b b n n n m m , , ");
}

// A whole headless run: keys typed by the script move a switch and a stick,
// and the very next reading of the inputs shows where they now stand.
class ControlsRun : public emurun::EmuTest {};

TEST_F(ControlsRun, ScriptKeysReadAtOnce) {
    emurun::copy_shipped_data(dir / "data");
    const emurun::EmuResult r =
        emurun::run_script(dir, "wait 1000\nprint inputs\nkey x\nprint inputs\nkey r\nkey z\nprint inputs\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Sticks and knobs (the throttle of stick mode 2 at the bottom), then the
    // switches: RUD DR, ELE DR, AIL DR, GEAR, MIX, FMODE, HOLD, TRN.
    const std::string knobs = "0 0 0 0 0 0 0 0 ";
    const std::string rest =
        "10000 -10000 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 10000 -10000\n";
    const std::string rud0 = "10000 -10000 -10000 ", rud1 = "-10000 10000 -10000 ";
    const std::string ele_ail = "10000 -10000 -10000 10000 -10000 -10000 ";
    const std::string gear1_rest =
        "-10000 10000 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 10000 -10000\n";
    const std::string want = "inputs: 0 -10000 " + knobs + rud0 + ele_ail + rest + "inputs: 0 -10000 " +
                             knobs + rud1 + ele_ail + rest + "inputs: 2000 -10000 " + knobs + rud1 + ele_ail +
                             gear1_rest;
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
}

}  // namespace
