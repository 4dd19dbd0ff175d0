// Game controllers as the transmitter's controls: SDL's virtual joystick
// stands in for the device, so no hardware (and no /dev/input) is needed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/emu_run.h"
#include "support/scratch_dir.h"
#include "target.h"
#include "target/common/emu/joystick.h"

namespace {

namespace fs = std::filesystem;

// Input numbers of the control state.
enum { RIGHT_H = 1, LEFT_V, RIGHT_V, LEFT_H, AUX2, AUX3, AUX4, AUX5, AUX6, AUX7 };

// Builds a calibration with the fields not named here zeroed, the target among them. A caller that
// needs a target must set it afterwards. The dead zone is in per cent.
JoyAxis axis(s32 min, s32 centre, s32 max, u8 deadzone = 0, u8 invert = 0) {
    JoyAxis a = {};
    a.min = min;
    a.centre = centre;
    a.max = max;
    a.deadzone = deadzone;
    a.invert = invert;
    return a;
}

TEST(JoystickAxis, RawReadingsBecomeInputValues) {
    // Each side of the centre is scaled on its own: -9500 with centre 1000 and low end -20000 is
    // -10500 / 21000, so -5000. A dead zone is cut out and the rest stretched: with 10 %, 18022 is
    // about 14745 of the 29490 left, so 5000. When the centre equals one end, the travel is spread
    // from end to end.
    struct Case {
        const char *what;
        JoyAxis a;
        int raw;
        s32 want;
    } cases[] = {
        {"full range, low end", axis(-32768, 0, 32767), -32768, -10000},
        {"full range, high end", axis(-32768, 0, 32767), 32767, 10000},
        {"full range, centre", axis(-32768, 0, 32767), 0, 0},
        {"full resolution, not key steps", axis(-32768, 0, 32767), 3277, 1000},
        {"inverted", axis(-32768, 0, 32767, 0, 1), 32767, -10000},
        {"inside the dead zone", axis(-32768, 0, 32767, 10), 3000, 0},
        {"dead zone edge is still zero", axis(-32768, 0, 32767, 10), -3277, 0},
        {"past the dead zone, scaled to reach the end", axis(-32768, 0, 32767, 10), 32767, 10000},
        {"half-way past the dead zone", axis(-32768, 0, 32767, 10), 18022, 5000},
        {"calibrated ends", axis(-20000, 1000, 30000), 30000, 10000},
        {"calibrated centre", axis(-20000, 1000, 30000), 1000, 0},
        {"calibrated, each side its own scale", axis(-20000, 1000, 30000), -9500, -5000},
        {"beyond the calibrated end is held", axis(-20000, 1000, 30000), 32767, 10000},
        {"beyond the calibrated low end is held", axis(-20000, 1000, 30000), -32768, -10000},
        {"rests at one end: spread end to end", axis(-32768, -32768, 32767), -32768, -10000},
        {"rests at one end: middle of the travel", axis(-32768, -32768, 32767), 0, 0},
        {"broken calibration falls back to full range", axis(500, 0, 500), 32767, 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JOYMAP_AxisValue(&c.a, c.raw), c.want);
    }
}

TEST(JoystickTargets, NamesReadBackAsWritten) {
    // A switch name without a digit steps the switch; with one it selects that position. So GEAR
    // is switch 3 with no position, and FMODE2 is switch 5 at position 2. Letter case does not
    // matter, as "aux7" and "none" show.
    struct Case {
        const char *text;
        u8 kind, index, pos;
    } cases[] = {
        {"LEFT_V", JT_INPUT, LEFT_V, 0}, {"aux7", JT_INPUT, AUX7, 0},     {"THR", JT_FUNCTION, 3, 0},
        {"GEAR", JT_SWITCH_NEXT, 3, 0},  {"FMODE2", JT_SWITCH_POS, 5, 2}, {"RUD_DR0", JT_SWITCH_POS, 0, 0},
        {"ENTER", JT_BUTTON, 17, 0},     {"TRIM_R+", JT_BUTTON, 12, 0},   {"none", JT_NONE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        JoyTarget t;
        ASSERT_TRUE(JOYMAP_ParseTarget(c.text, &t));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.index, c.index);
        EXPECT_EQ(t.pos, c.pos);
        char buf[32];
        JoyTarget back;
        // Name and parser must be inverses. The comparison covers the whole struct, and both
        // targets start without an initialiser, so the parser has to fill pos even for kinds that
        // do not use it.
        ASSERT_TRUE(JOYMAP_ParseTarget(JOYMAP_TargetName(&t, buf, sizeof(buf)), &back));
        EXPECT_EQ(memcmp(&t, &back, sizeof(t)), 0);
    }
    JoyTarget t;
    // Positions count from 0, so GEAR ends at GEAR1 and FMODE at FMODE2. LEFT_VV and GEAR1x show
    // that the whole text must match, not just its beginning.
    for (const char *bad : {"", "GEAR2", "FMODE3", "WING", "LEFT_VV", "GEAR1x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(JOYMAP_ParseTarget(bad, &t));
    }
}

// A scratch configuration directory, SDL without video or sound, the
// control state zeroed, stick mode 2.
class Joystick : public ::testing::Test {
   protected:
    fs::path dir;
    std::string saved_xdg;
    // Tells a variable that was not set from one that was set but empty, since TearDown has to
    // unset the first and restore the second.
    bool had_xdg = false;
    u8 saved_mode = 0;

    void SetUp() override {
        dir = emurun::fresh_dir("tarvix-joystick");
        if (const char *x = getenv("XDG_CONFIG_HOME")) {
            had_xdg = true;
            // Copied at once, because the pointer from getenv may no longer be valid after the
            // setenv below.
            saved_xdg = x;
        }
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        memset(&gui, 0, sizeof(gui));
        // Device values are finer than the key steps in gui and are cleared by a call of their
        // own; zeroing gui alone could leave a value from an earlier test in force.
        EMU_ClearFineInputs();
        saved_mode = Transmitter.mode;
        Transmitter.mode = MODE_2;
    }
    void TearDown() override {
        // The device layer stops first, while the configuration directory and the stick mode it
        // ran with are still in place.
        JOYSTICK_Stop();
        EMU_ClearFineInputs();
        memset(&gui, 0, sizeof(gui));
        Transmitter.mode = saved_mode;
        if (had_xdg)
            setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(dir);
    }
    fs::path ini() const { return dir / "tarvix" / "joystick.ini"; }
    void write_ini(const std::string &text) {
        fs::create_directories(dir / "tarvix");
        scratch::write(ini(), text);
    }
    // Starts the device layer with a virtual transmitter (no game-controller
    // mapping) of 8 axes, 8 buttons and a hat; the console it printed.
    std::string start_transmitter() {
        // Capturing begins before the device appears, so the mapping line and complaints about
        // joystick.ini end up in the returned text. The layer starts with no device here, and the
        // Poll after the attach picks it up.
        CONSOLE_CaptureBegin();
        EXPECT_TRUE(JOYSTICK_Start(-1));
        EXPECT_TRUE(JOYSTICK_AttachVirtual(8, 8, 1, 0));
        JOYSTICK_Poll();
        // Copied into a string before the capture ends, so the text does not depend on the capture
        // buffer afterwards.
        std::string out = CONSOLE_Captured();
        CONSOLE_CaptureEnd();
        return out;
    }
    // Polls after each change, so the control state is up to date when the call returns. A failed
    // ASSERT leaves only this helper; the test itself goes on.
    static void set(char what, int n, int v) {
        ASSERT_TRUE(JOYSTICK_SetVirtual(what, n, v));
        JOYSTICK_Poll();
    }
};

TEST_F(Joystick, TransmitterAxesDriveSticksAndKnobsInStickMode) {
    std::string out = start_transmitter();
    EXPECT_NE(out.find("Virtual Joystick (8 axes, 8 buttons, 1 hats), transmitter mapping (AETR)"),
              std::string::npos)
        << out;
    // AETR: in mode 2 the throttle is the left vertical stick and the
    // elevator the right vertical one.
    struct Case {
        int axis, raw, input;
        s32 want;
    } cases[] = {
        {0, 32767, RIGHT_H, 10000}, {1, -32768, RIGHT_V, -10000}, {2, 16384, LEFT_V, 5000},
        {3, -16384, LEFT_H, -5000}, {4, 32767, AUX2, 10000},      {7, -32768, AUX5, -10000},
        {2, 0, LEFT_V, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.axis);
        set('a', c.axis, c.raw);
        EXPECT_EQ(CHAN_ReadInput(c.input), c.want);
    }
    // The keyboard takes over from where the device left the stick: the
    // nearest step, then one step.
    emu_key_down('q', "q", 0);  // left vertical up
    // The last case left the stick at raw 0, so the nearest key step is the centre, and one step
    // of 20 % up gives 2000.
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), 2000);
    // And the device wins again once its axis moves.
    set('a', 2, -32768);
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), -10000);
}

TEST_F(Joystick, GameControllerSticksAndTriggersByDefault) {
    CONSOLE_CaptureBegin();
    // Attached before the start this time, so JOYSTICK_Start itself has to find the device;
    // start_transmitter() covers the other order.
    ASSERT_TRUE(JOYSTICK_AttachVirtual(6, 15, 0, 1));
    ASSERT_TRUE(JOYSTICK_Start(-1));
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_NE(out.find("game controller mapping"), std::string::npos) << out;
    JOYSTICK_Poll();
    // SDL's virtual controller: leftx a0, lefty a1, rightx a2, righty a3,
    // triggers a4 and a5; up on a stick is the negative end.
    struct Case {
        int axis, raw, input;
        s32 want;
    } cases[] = {
        {0, 32767, LEFT_H, 10000},   {1, -32768, LEFT_V, 10000}, {2, -32768, RIGHT_H, -10000},
        {3, 32767, RIGHT_V, -10000}, {4, 32767, AUX2, 10000},    {5, -32768, AUX3, -10000},
        {0, 1000, LEFT_H, 0},  // inside the sticks' 5 % dead zone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.axis);
        set('a', c.axis, c.raw);
        EXPECT_EQ(CHAN_ReadInput(c.input), c.want);
    }
    // Button a steps GEAR; start is Enter, held while held.
    set('b', 0, 1);
    // GEAR was at position 0 (source 20), and one press moves it to position 1, which is source
    // 21.
    EXPECT_EQ(CHAN_ReadInput(21), 10000);
    set('b', 6, 1);
    // Enter is button 17, and the mask bit is the number less one.
    EXPECT_EQ(ScanButtons(), 1u << 16);
    set('b', 6, 0);
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(Joystick, ButtonsAndHatStepSwitchesAndHoldButtons) {
    // The section name differs in case from the device's own name and still has to match. Button 0
    // is left out on purpose and keeps its default, stepping RUD DR.
    write_ini(
        "[virtual joystick]\n"
        "button1 = FMODE2\n"
        "button2 = FMODE0\n"
        "button3 = TRIMLV+\n"
        "hat0up = UP\n"
        "hat0left = HOLD\n");
    start_transmitter();
    // Default: buttons step the switches, one step per press, not per poll.
    set('b', 0, 1);
    set('b', 0, 1);
    // The second press call polls again without a release in between and must not step: the switch
    // is on source 12, not yet on 13.
    EXPECT_EQ(CHAN_ReadInput(12), 10000) << "RUD DR one step on";
    set('b', 0, 0);
    set('b', 0, 1);
    EXPECT_EQ(CHAN_ReadInput(13), 10000) << "RUD DR two steps on";
    // A position per button.
    set('b', 1, 1);
    // FMODE2 is source 27 and FMODE0 is 25. A button with a fixed position sets the switch on the
    // press, and its release changes nothing.
    EXPECT_EQ(CHAN_ReadInput(27), 10000);
    set('b', 1, 0);
    EXPECT_EQ(CHAN_ReadInput(27), 10000) << "a position stays after release";
    set('b', 2, 1);
    EXPECT_EQ(CHAN_ReadInput(25), 10000);
    // A held button, and hat directions.
    set('b', 3, 1);
    EXPECT_EQ(ScanButtons(), 1u << 1);
    set('b', 3, 0);
    set('h', 0, 1 /* up */);
    EXPECT_EQ(ScanButtons(), 1u << 15);
    set('h', 0, 8 /* left */);
    // Moving the hat from up to left releases UP in the same poll that steps HOLD, so no button is
    // held although the hat is off centre.
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_EQ(CHAN_ReadInput(29), 10000) << "HOLD stepped to position 1";
}

TEST_F(Joystick, MappingFileWithBadLinesLoadsTheRest) {
    write_ini(
        "; my sticks\n"
        "stray = 1\n"
        "[Other Device]\n"
        "axis0 = WING\n"
        "[VIRTUAL JOYSTICK]\n"
        "axis0 = AUX7\n"
        "invert1 = 1\n"
        "axis2 = WING\n"
        "deadzone3 = 20\n"
        "deadzone4 = 95\n"
        "invert5 = 2\n"
        "calibration6 = 5 0 1\n"
        "calibration7 = -1000 0 1000\n"
        "just some words\n"
        "axis99 = AUX2\n");
    std::string out = start_transmitter();
    // One complaint per bad line, for a different reason each: 2 stands before any section, 8
    // names an unknown target, 10 is out of range, 11 is neither 0 nor 1, 12 has its centre
    // outside the two ends, 14 has no "=", and 15 has an axis number too high. Comments and blank
    // lines must count too, or these numbers shift.
    for (const char *line :
         {"joystick.ini line 2:", "joystick.ini line 8:", "joystick.ini line 10:", "joystick.ini line 11:",
          "joystick.ini line 12:", "joystick.ini line 14:", "joystick.ini line 15:"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("line 4:"), std::string::npos)
        << "another device's section is not this one's to judge";
    EXPECT_NE(out.find("mapping from joystick.ini"), std::string::npos);
    set('a', 0, 32767);
    EXPECT_EQ(CHAN_ReadInput(AUX7), 10000) << "axis0 remapped";
    // gui was zeroed in SetUp, which puts the stick at the bottom. With axis 0 sent to AUX7
    // nothing moves it from there.
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), -10000) << "no longer on the aileron stick";
    set('a', 1, 32767);
    EXPECT_EQ(CHAN_ReadInput(RIGHT_V), -10000) << "inverted elevator";
    set('a', 2, 32767);
    EXPECT_EQ(CHAN_ReadInput(LEFT_V), 10000) << "a bad line keeps the default throttle";
    set('a', 3, 6000);
    // 6000 of 32767 is about 18 %, just inside the 20 % dead zone.
    EXPECT_EQ(CHAN_ReadInput(LEFT_H), 0) << "20 % dead zone";
    set('a', 4, 6000);
    // With no dead zone, 6000 / 32767 * 10000 is 1831. The rejected 95 would have given 0.
    EXPECT_EQ(CHAN_ReadInput(AUX2), 1831) << "a dead zone out of range is not taken";
    set('a', 7, 500);
    // Half of the calibrated 1000, so 5000; on the full range 500 would read as about 153.
    EXPECT_EQ(CHAN_ReadInput(AUX5), 5000) << "calibrated";
}

TEST_F(Joystick, UnplugKeepsValuesAndAnotherDeviceIsTaken) {
    start_transmitter();
    set('a', 0, 32767);
    set('b', 3, 1);  // GEAR one step
    CONSOLE_CaptureBegin();
    ASSERT_TRUE(JOYSTICK_DetachVirtual());
    // Polled twice to show that the removal is announced once: the whole captured text is
    // compared, so a repeated line would fail.
    JOYSTICK_Poll();
    JOYSTICK_Poll();
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_EQ(out, "Joystick removed: Virtual Joystick; its controls stay where they are\n");
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), 10000);
    EXPECT_EQ(CHAN_ReadInput(21), 10000);
    // The keys still work, and a device plugged in later drives again.
    emu_key_down('r', "r", 0);
    // The stick is already at the top, so a step up is held at 10000. The step down then starts
    // from the value the device left and gives 8000.
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), 10000);
    emu_key_down('f', "f", 0);
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), 8000);
    ASSERT_TRUE(JOYSTICK_AttachVirtual(4, 0, 0, 0));
    JOYSTICK_Poll();
    set('a', 0, -32768);
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), -10000);
}

TEST_F(Joystick, CalibrationLearnsEndsAndCentreAndIsSaved) {
    write_ini("[Another]\naxis0 = AUX2\n\n[Virtual Joystick]\naxis1 = AUX6\n");
    ASSERT_TRUE(JOYSTICK_AttachVirtual(3, 2, 0, 0));
    CONSOLE_CaptureBegin();
    // Works without JOYSTICK_Start: calibration opens the device by itself, and -1 leaves the
    // choice of device open.
    ASSERT_TRUE(JOYSTICK_CalibrateBegin(-1));
    // The lowest and highest samples become the ends and the last one the centre, so the order
    // matters: the stick has to be let go before the finish. JOYSTICK_SetVirtual is called
    // directly because CalibrateSample, not Poll, does the reading here.
    for (int raw : {-20000, 30000, 1000}) {
        ASSERT_TRUE(JOYSTICK_SetVirtual('a', 0, raw));
        JOYSTICK_CalibrateSample();
    }
    // The last sample equals the lowest, so centre and low end are both -32768, which
    // JOYMAP_AxisValue spreads from end to end.
    for (int raw : {-32768, 32767, -32768}) {  // a trigger: rests at one end
        ASSERT_TRUE(JOYSTICK_SetVirtual('a', 1, raw));
        JOYSTICK_CalibrateSample();
    }
    ASSERT_TRUE(JOYSTICK_CalibrateFinish());
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_NE(out.find("Axis 2: not moved"), std::string::npos) << out;
    std::string text = scratch::slurp(ini());
    // Saving rewrites the file, so the section of another device must come through unchanged, and
    // the calibration joins the settings already in this device's section.
    EXPECT_NE(text.find("[Another]\naxis0 = AUX2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("calibration0 = -20000 1000 30000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("axis1 = AUX6\n"), std::string::npos) << "the section's own settings stay";
    EXPECT_EQ(text.find("calibration2"), std::string::npos) << "an axis not moved keeps the full range";
    // No temporary file may be left beside the saved one.
    EXPECT_FALSE(fs::exists(ini().string() + ".tmp"));
    JOYSTICK_Stop();

    // The next start reads it back.
    ASSERT_TRUE(JOYSTICK_AttachVirtual(3, 2, 0, 0));
    ASSERT_TRUE(JOYSTICK_Start(-1));
    set('a', 0, 30000);
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), 10000);
    set('a', 0, 1000);
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), 0);
    set('a', 0, -9500);
    // -9500 lies 10500 below the centre of 1000, half of the 21000 down to the low end.
    EXPECT_EQ(CHAN_ReadInput(RIGHT_H), -5000);
    set('a', 1, -32768);
    EXPECT_EQ(CHAN_ReadInput(AUX6), -10000);
    set('a', 1, 0);
    // Raw 0 is the middle of a trigger's travel, so it reads 0, while its rest position reads
    // -10000. That it arrives on AUX6 shows the mapping line survived the save.
    EXPECT_EQ(CHAN_ReadInput(AUX6), 0);
}

TEST_F(Joystick, SavedMapReadsBackTheSame) {
    JoyMap map, back;
    JOYMAP_DefaultTransmitter(&map);
    map.axis[0].invert = 1;
    // The file must say "none" for this axis. If the line were simply left out, the default loaded
    // into back beforehand would bring the elevator back.
    map.axis[1].target = {JT_NONE, 0, 0};  // unmapped stays unmapped over the default
    map.axis[2].deadzone = 7;
    // Replaces the whole axis, target included, so the target has to be set after it.
    map.axis[3] = axis(-100, 3, 200);
    map.axis[3].target = {JT_INPUT, AUX4, 0};
    map.button[0] = {JT_SWITCH_POS, 5, 1};
    map.button[9] = {JT_BUTTON, 18, 0};
    map.hat[0][2] = {JT_BUTTON, 15, 0};
    // The last three numbers say how many axes, buttons and hats are written. They have to cover
    // each entry changed above, or the comparison at the end fails. The brackets inside the device
    // name must not end the section header early.
    ASSERT_TRUE(JOYMAP_Save(ini().c_str(), "Pad [v2]", &map, 16, 32, 4));
    // Loading lays the file over what the map already holds, so back starts from the same default
    // as map did.
    JOYMAP_DefaultTransmitter(&back);
    CONSOLE_CaptureBegin();
    EXPECT_TRUE(JOYMAP_Load(ini().c_str(), "pad [V2]", &back));
    EXPECT_STREQ(CONSOLE_Captured(), "");
    CONSOLE_CaptureEnd();
    // Compares the whole map byte by byte, so entries the test never changed must come back equal
    // as well.
    EXPECT_EQ(memcmp(&map, &back, sizeof(map)), 0) << scratch::slurp(ini());
    // Saving again replaces the section instead of adding a second one.
    ASSERT_TRUE(JOYMAP_Save(ini().c_str(), "Pad [v2]", &map, 16, 32, 4));
    std::string text = scratch::slurp(ini());
    // First and last occurrence at the same place means there is no second header.
    EXPECT_EQ(text.find("[Pad [v2]]"), text.rfind("[Pad [v2]]"));
}

// The explicit length 27 keeps the NUL byte in the text; built from the pointer alone, the string
// would end before its first character.
TEST_F(Joystick, SaveOverABrokenFileKeepsTheOtherSections) {
    // A NUL byte at the start of a line, a line far longer than any real
    // one, and no newline at the end.
    write_ini(std::string("\0junk\n[Other]\naxis0 = AUX2\n", 27) + std::string(3000, 'x') +
              "\n[Last]\nbutton0 = GEAR");
    JoyMap map;
    JOYMAP_DefaultTransmitter(&map);
    // Counts of 2, 1 and 0 limit the new section to two axes and one button, which is all the text
    // check below expects in it.
    ASSERT_TRUE(JOYMAP_Save(ini().c_str(), "Virtual Joystick", &map, 2, 1, 0));
    std::string text = scratch::slurp(ini());
    EXPECT_NE(text.find("[Other]\naxis0 = AUX2\n"), std::string::npos) << text;
    // The file ended without a newline. One has to be added, or the next section header would be
    // glued to this line.
    EXPECT_NE(text.find("[Last]\nbutton0 = GEAR\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Virtual Joystick]\naxis0 = AIL\naxis1 = ELE\nbutton0 = RUD_DR\n"),
              std::string::npos)
        << text;
    JoyMap back;
    // Starts from an empty map and not from the default, so what is found in it afterwards came
    // from the file.
    JOYMAP_Clear(&back);
    CONSOLE_CaptureBegin();
    EXPECT_TRUE(JOYMAP_Load(ini().c_str(), "Other", &back));
    CONSOLE_CaptureEnd();
    EXPECT_EQ(back.axis[0].target.kind, JT_INPUT);
    EXPECT_EQ(back.axis[0].target.index, AUX2);
}

// Whole runs: without a device, and a virtual one driven by the script.
class JoystickRun : public emurun::EmuTest {};

TEST_F(JoystickRun, NoDeviceSaysSoAndKeysWork) {
    emurun::copy_shipped_data(dir / "data");
    fs::create_directories(dir / "cfg");
    scratch::write(dir / "script.txt", "wait 1000\nkey e\nprint inputs\n");
    // The run works inside the scratch directory, so data, script and output are relative paths,
    // and it gets its own configuration directory. Both output streams go to out.txt. TARVIX_EMU
    // must be a string literal, since it is joined to its neighbours by the compiler.
    std::string cmd = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" + (dir / "cfg").string() +
                      "' '" TARVIX_EMU
                      "' --headless --joystick --data data --script script.txt >out.txt 2>&1";
    // A missing device is no error: the run must still end with status 0.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out = scratch::slurp(dir / "out.txt");
    EXPECT_NE(
        out.find("Joystick: no game controller found; the keyboard works, and one plugged in is taken\n"),
        std::string::npos)
        << out;
    // The values are in input order from 1, so the third is the right vertical stick, moved one 20
    // % step up from centre by the key.
    EXPECT_NE(out.find("inputs: 0 -10000 2000 0 "), std::string::npos) << out;
}

TEST_F(JoystickRun, ScriptedDeviceUnpluggedMidRunKeepsItsValues) {
    emurun::copy_shipped_data(dir / "data");
    fs::create_directories(dir / "cfg/tarvix");
    // Written before the run starts, though the device is attached by the script only later; the
    // inverted aileron in the printed inputs shows the file was used.
    scratch::write(dir / "cfg/tarvix/joystick.ini", "[Virtual Joystick]\ninvert0 = 1\n");
    scratch::write(dir / "script.txt",
                   "wait 1000\n"
                   "joystick attach 4 8 0\n"
                   "joystick axis 0 32767\n"
                   "joystick axis 2 -32768\n"
                   "joystick button 3 1\n"
                   "wait 10\n"
                   "print inputs\n"
                   "print channels\n"
                   "joystick detach\n"
                   "wait 100\n"
                   "print inputs\n");
    std::string cmd = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" + (dir / "cfg").string() +
                      "' '" TARVIX_EMU
                      "' --headless --joystick --data data --script script.txt >out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out = scratch::slurp(dir / "out.txt");
    // Aileron inverted to -100 %, throttle (left vertical) at the bottom,
    // elevator and rudder centred, knobs where the keyboard put them, GEAR
    // (button 4) one step on; the same after the unplug.
    const std::string want =
        "inputs: -10000 -10000 0 0 0 0 0 0 0 0 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 -10000 "
        "-10000 10000 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 10000 -10000\n";
    // The list starts with input 1, so its values 20 and 21 are GEAR0 and GEAR1: -10000 then 10000
    // means GEAR is in position 1. The full line is compared, so a stray change on another input
    // fails too.
    size_t first = out.find(want);
    ASSERT_NE(first, std::string::npos) << out;
    size_t removed = out.find("Joystick removed: Virtual Joystick; its controls stay where they are\n");
    ASSERT_NE(removed, std::string::npos) << out;
    EXPECT_GT(removed, first);
    // The search starts at the removal message, so the line printed before the unplug cannot
    // satisfy it.
    EXPECT_NE(out.find(want, removed), std::string::npos) << "values kept after the unplug:\n" << out;
    // The mixer sees them (the model's channel 3 is the throttle).
    EXPECT_NE(out.find("channels: 0 -10000 -10000 0 "), std::string::npos) << out;
}

}  // namespace
