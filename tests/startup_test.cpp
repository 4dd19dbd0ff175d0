// Start-up and the event loop: touch timing, the power key, and start-up
// itself through headless runs of the emulator.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "target.h"
#include "target/zadu12/backend.h"
#include "screen/480x272x16/lcd.h"
#include "support/emu_run.h"
#include "support/png_io.h"
#include "battery.h"
#include "config/tx.h"
#include "inputs.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------- touch
namespace {
int touches, long_touches, releases, wakes;
u32 first_long_at, last_long_at;
u8 count_touch(struct touch *, u8 long_press) {
    if (long_press) {
        if (!long_touches) first_long_at = CLOCK_getms();
        last_long_at = CLOCK_getms();
        long_touches++;
    } else {
        touches++;
    }
    return 1;
}
void count_release() {
    releases++;
}
void count_wake() {
    wakes++;
}

// Holds the pen for `hold` ms, running the handler every 10 ms like the
// event loop's passes, then lifts it and runs a few more passes.
void press_for(u32 hold) {
    touches = long_touches = releases = wakes = 0;
    first_long_at = last_long_at = 0;
    struct TouchSink saved = touch_sink;
    touch_sink = {count_touch, count_release, count_wake};
    EMU_ClockSetVirtual(1);
    EMU_ClockReset();
    EMU_ClockSetMs(10000);
    gui.mouse = 1;
    for (u32 t = 0; t < hold; t += 10) {
        TOUCH_Handler();
        EMU_ClockAdvance(10);
    }
    gui.mouse = 0;
    for (int i = 0; i < 3; i++) {
        TOUCH_Handler();
        EMU_ClockAdvance(10);
    }
    touch_sink = saved;
}
}  // namespace

TEST(Touch, ShortHoldGivesOneTouchAndOneRelease) {
    press_for(450);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(long_touches, 0);
    EXPECT_EQ(releases, 1);
}

TEST(Touch, LongHoldRepeatsEvery100MsAfterMoreThan500) {
    press_for(800);  // passes at 10000, 10010, ... 10790
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(long_touches, 3);
    EXPECT_EQ(first_long_at, 10510u) << "strictly past 500 ms";
    EXPECT_EQ(last_long_at, 10710u);
}

// ---------------------------------------------------------------- power key
namespace {
void advance_1ms() {
    EMU_ClockAdvance(1);
}
void nothing() {}
int no_sound() {
    return 2;
}
const Backend ticking = {nothing, nothing,  nothing,  nothing, advance_1ms,
                         nothing, no_sound, no_sound, nothing, nothing};

void report_exit_time() {
    fprintf(stderr, "exit at %u\n", (unsigned)CLOCK_getms());
}

void no_action() {}
const BatteryCriticalActions quiet_battery = {no_action, no_action, no_action, no_action};

// One event-loop pass with the power key down, in a scratch directory so
// that what shutdown saves lands there. The settings are first brought in
// step with their file and then changed, so a save is due.
void power_key_pass(int music_shutdown, int battery_critical, const fs::path &scratch) {
    if (chdir(scratch.c_str()) != 0) exit(3);
    BACKEND_Use(&ticking);
    EMU_ClockSetVirtual(1);
    EMU_ClockReset();
    EMU_ClockSetMs(1000);
    CONSOLE_SetQuiet(1);
    Transmitter.music_shutdown = (u8)music_shutdown;
    Transmitter.batt_alarm = 0;
    Transmitter.batt_critical = battery_critical ? 6000 : 0;  // the battery reads 5000 mV
    CONFIG_SaveTxIfNeeded();
    if (unlink("tx.ini") != 0) exit(4);
    Transmitter.contrast = (u8)(Transmitter.contrast + 1);
    BATTERY_SetCriticalActions(&quiet_battery);
    BATTERY_Init();
    BATTERY_Check();  // a critical battery has already saved and blocked writes
    gui.powerdown = 1;
    atexit(report_exit_time);
    EventLoop();
}
}  // namespace

TEST(PowerKey, SavesThenWaitsForTheShutdownTuneOnlyWhenEnabled) {
    // A plain fork, so the child works in the directory made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    fs::path scratch = fs::temp_directory_path() / ("tarvix-power-" + std::to_string(getpid()));
    struct Case {
        int music_shutdown, battery_critical;
        const char *exit_line;
        bool saved;
    };
    const Case cases[] = {
        {0, 0, "exit at 1000\n", true},  // at once, after saving
        {1, 0, "exit at 1700\n", true},  // 700 ms for the tune
        {0, 1, "exit at 1000\n", false},
        {1, 1, "exit at 1700\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "music " << c.music_shutdown << " critical " << c.battery_critical);
        fs::remove_all(scratch);
        fs::create_directories(scratch / "models");
        EXPECT_EXIT(power_key_pass(c.music_shutdown, c.battery_critical, scratch),
                    ::testing::ExitedWithCode(0), c.exit_line);
        EXPECT_EQ(fs::exists(scratch / "tx.ini"), c.saved);
    }
    fs::remove_all(scratch);
}

// ---------------------------------------------------------------- diagnostics
namespace {
// A host whose busy-wait steps play a fixed list of control changes, the
// last of which is the power key.
void (*const *steps)();
int step;
void next_step() {
    if (steps[step]) steps[step++]();
}
const Backend stepping = {nothing, nothing,  nothing,  nothing, next_step,
                          nothing, no_sound, no_sound, nothing, nothing};

void print_console_at_exit() {
    fputs(CONSOLE_Captured(), stderr);
}

[[noreturn]] void run_diagnostic(void (*diagnostic)(), void (*const *list)()) {
    BACKEND_Use(&stepping);
    steps = list;
    step = 0;
    memset(&gui, 0, sizeof(gui));
    CONSOLE_SetQuiet(1);
    CONSOLE_CaptureBegin();
    atexit(print_console_at_exit);
    diagnostic();
    exit(5);  // the diagnostics end only through the power key
}

std::string name_of(unsigned input) {
    char name[32];
    return INPUT_SourceName(name, input);
}
}  // namespace

TEST(Diagnostics, BannerNamesTheHardware) {
    u32 saved_txid = Transmitter.txid;
    Transmitter.txid = 0x12345678;  // identity data from the serial number
    u8 mfg[6];
    MCU_SerialNumber(mfg, 6);
    CONSOLE_CaptureBegin();
    Banner();
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    Transmitter.txid = saved_txid;
    char mfg_line[64];
    snprintf(mfg_line, sizeof(mfg_line), "CYRF Mfg Data : '%02X %02X %02X %02X %02X %02X'\n", mfg[0], mfg[1],
             mfg[2], mfg[3], mfg[4], mfg[5]);
    std::string power = CYRF_MaxPower() == TXPOWER_10mW ? "10mW" : "100mW";
    EXPECT_EQ(out, std::string("\nTarvix\nBootLoader    : 'ZODE-12-Did'\nPower         : '") + power +
                       "'\nSPI Flash     : '12345678'\n" + mfg_line);
}

TEST(Diagnostics, SwitchesPrintWhatChangedUntilThePowerKey) {
    GTEST_FLAG_SET(death_test_style, "fast");
    static void (*const list[])() = {
        [] {},                     // a pass without changes prints nothing
        [] { gui.rud_dr = 1; },    // RUD DR to position 1: two inputs change
        [] { gui.throttle = 3; },  // a stick is not a switch
        [] { gui.gear = 1; },
        [] { gui.powerdown = 1; },
        nullptr,
    };
    std::string expected = name_of(11) + "=-10000  " + name_of(12) + "=10000  \n" + name_of(20) +
                           "=-10000  " + name_of(21) + "=10000  \n";
    EXPECT_EXIT(run_diagnostic(debug_switches, list), ::testing::ExitedWithCode(0), "^" + expected + "$");
}

TEST(Diagnostics, ButtonsPrintDownAndUpUntilThePowerKey) {
    GTEST_FLAG_SET(death_test_style, "fast");
    static void (*const list[])() = {
        [] { gui.buttons = 1; },  // button 1 down
        [] {},
        [] { gui.buttons = 1u << 17 | 1u << 16; },  // 1 up, Enter and Exit down
        [] { gui.buttons = 0; },
        [] { gui.powerdown = 1; },
        nullptr,
    };
    std::string b1 = INPUT_ButtonName(1), b17 = INPUT_ButtonName(17), b18 = INPUT_ButtonName(18);
    std::string expected = b1 + "\\(Down\\)  \n" + b1 + "\\(Up\\)  " + b17 + "\\(Down\\)  " + b18 +
                           "\\(Down\\)  \n" + b17 + "\\(Up\\)  " + b18 + "\\(Up\\)  \n";
    EXPECT_EXIT(run_diagnostic(debug_buttons, list), ::testing::ExitedWithCode(0), "^" + expected + "$");
}

// ---------------------------------------------------------------- whole runs
namespace {
using emurun::EmuResult;
using emurun::slurp;

struct Emu : emurun::EmuTest {
    void SetUp() override {
        emurun::EmuTest::SetUp();
        if (!IsSkipped()) fs::create_directories(dir / "data");
    }
    EmuResult run(const std::string &script, const std::string &extra = "", const std::string &data = "") {
        return emurun::run_script(dir, script, data.empty() ? (dir / "data").string() : data, extra);
    }
};
}  // namespace

TEST_F(Emu, StartsAndRunsTheScriptThenEndsWithoutSaving) {
    EmuResult r = run("wait 300\nprint channels\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Start-up order as the console shows it.
    size_t start = r.out.find("Start\n");
    size_t mount = r.out.find("Changing directory to: '");
    size_t contrast = r.out.find("Contrast: ");
    size_t chans = r.out.find("channels: 0 0 0 0 0 0 0 0 0 0 0 0\n");
    ASSERT_NE(start, std::string::npos) << r.out;
    ASSERT_NE(mount, std::string::npos);
    ASSERT_NE(contrast, std::string::npos);
    ASSERT_NE(chans, std::string::npos) << r.out;
    EXPECT_LT(start, mount);
    EXPECT_LT(mount, contrast);
    EXPECT_LT(contrast, chans);
    EXPECT_TRUE(fs::is_empty(dir / "data")) << "a run that ends with its script writes nothing";
}

// The USB screen: the logo centred on black and nothing else.
void expect_usb_screen(const fs::path &shot) {
    pngio::Image img;
    ASSERT_TRUE(pngio::read(shot.string(), &img)) << shot;
    memset(&gui, 0, sizeof(gui));
    LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
    ASSERT_EQ(img.rgb.size(), sizeof(gui.image));
    EXPECT_EQ(memcmp(img.rgb.data(), gui.image, sizeof(gui.image)), 0);
    int lit = 0;
    for (u8 v : img.rgb) lit += v != 0;
    EXPECT_GT(lit, 1000) << "a logo is drawn";
    memset(&gui, 0, sizeof(gui));
}

TEST_F(Emu, MissingDataDirectoryGivesUsbModeUntilThePowerKey) {
    EmuResult r = run("wait 2000\nscreenshot usb.png\npower\nwait 100\nprint channels\n", "",
                      (dir / "nothere").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Changing directory to: '"), std::string::npos);
    EXPECT_EQ(r.out.find("Contrast: "), std::string::npos) << "start-up stopped at the USB screen";
    EXPECT_EQ(r.out.find("channels:"), std::string::npos) << "the power key ended the process";
    expect_usb_screen(dir / "usb.png");
}

TEST_F(Emu, HeldEnterGivesUsbModeAndWritesNothing) {
    std::ofstream(dir / "data" / "tx.ini") << "[general]\n";
    auto before = fs::last_write_time(dir / "data" / "tx.ini");
    EmuResult r = run("keydown enter\nwait 1000\nscreenshot usb.png\npower\nwait 100\nprint channels\n");
    EXPECT_EQ(r.status, 0) << r.err;
    expect_usb_screen(dir / "usb.png");
    EXPECT_EQ(r.out.find("Changing directory to"), std::string::npos) << "the data directory is not entered";
    EXPECT_EQ(r.out.find("channels:"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(dir / "data" / "tx.ini"), before);
    int files = 0;
    for (auto &e : fs::directory_iterator(dir / "data")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(Emu, ProtocolStartsAfterTheFirstSlowTickWithChannelsComputed) {
    // The shipped data: model 1 flies DEVO on the CYRF6936, which is traced.
    fs::remove_all(dir / "data");
    fs::copy(TARVIX_SOURCE_DIR "/filesystem/zadu12", dir / "data", fs::copy_options::recursive);
    EmuResult r = run("wait 300\nprint channels\n", "--trace-radio trace.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    // Every fitted chip is checked at start-up; the protocol's own chip is
    // among them.
    std::ifstream trace(dir / "trace.txt");
    unsigned first_ms = 0, ms = 0;
    std::string module, line;
    bool cyrf = false;
    while (std::getline(trace, line)) {
        std::istringstream fields(line);
        if (!(fields >> ms >> module)) continue;
        if (!first_ms) first_ms = ms;
        cyrf = cyrf || module == "CYRF6936";
    }
    ASSERT_NE(first_ms, 0u) << "the protocol talks to its chip";
    EXPECT_TRUE(cyrf);
    // Virtual time starts at 0 and start-up takes none of it: the slots are
    // armed at 0, so the slow tick comes at 100.
    EXPECT_GE(first_ms, 100u) << "no chip traffic before the first 100 ms tick";
    EXPECT_LT(first_ms, 200u);
    // The throttle channel of a mode-2 transmitter with its stick at the
    // bottom: the mixer ran before the protocol started.
    size_t at = r.out.find("channels: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.compare(at, 22, "channels: 0 0 0 0 0 0 "), 0) << r.out.substr(at, 80);
}

TEST_F(Emu, KeysMoveInputsAsTheKeyMapSays) {
    // The throttle stick starts at the bottom (input 3 in mode 1, input 2 in
    // mode 2), the others at centre; e raises input 3 two steps of 20 %, r
    // moves input 1 one step, x moves RUD DR to position 1, z turns GEAR1 on.
    const std::string switches_before =
        " 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 10000 -10000 -10000 10000 "
        "-10000 -10000 10000 -10000 10000 -10000\n";
    const std::string switches_after =
        " -10000 10000 -10000 10000 -10000 -10000 10000 -10000 -10000 -10000 10000 10000 -10000 -10000 10000 "
        "-10000 -10000 10000 -10000 10000 -10000\n";
    struct Case {
        int mode;
        const char *sticks_before, *sticks_after;
    };
    const Case cases[] = {
        {1, "inputs: 0 0 -10000 0 0 0 0 0 0 0", "inputs: 2000 0 -6000 0 0 0 0 0 0 0"},
        {2, "inputs: 0 -10000 0 0 0 0 0 0 0 0", "inputs: 2000 -10000 4000 0 0 0 0 0 0 0"},
    };
    for (const Case &c : cases) {
        std::ofstream(dir / "data" / "tx.ini") << "mode=" << c.mode << "\n";
        EmuResult r =
            run("wait 200\nprint inputs\nkey e\nkey e 50\nkey r\nkey x\nkey z\nwait 20\nprint inputs\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.sticks_before + switches_before), std::string::npos)
            << "mode " << c.mode << r.out;
        EXPECT_NE(r.out.find(c.sticks_after + switches_after), std::string::npos)
            << "mode " << c.mode << r.out;
    }
}

TEST_F(Emu, PowerAndCloseSaveWhatChangedEndingTheScriptSavesNothing) {
    // Without a model file the model starts from defaults; shutdown writes
    // it out when it is asked to save.
    struct Case {
        const char *ending;
        bool saved;
    };
    const Case cases[] = {
        {"power\n", true},  // the last command: the firmware still shuts down in order
        {"power\nwait 500\n", true}, {"close save\n", true},
        {"close nosave\n", false},   {"", false},  // the script just ends
    };
    for (const Case &c : cases) {
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data" / "models");
        EmuResult r = run(std::string("wait 300\nkey shift+e\n") + c.ending);
        EXPECT_EQ(r.status, 0) << c.ending << r.err;
        EXPECT_EQ(fs::exists(dir / "data" / "models" / "model1.ini"), c.saved) << "ending: " << c.ending;
    }
}

TEST_F(Emu, ScriptErrorsNameTheLineAndExit2) {
    struct Case {
        const char *script;
        const char *message;
    };
    const Case cases[] = {
        {"wait 10\n# fine\nfly away\n", "script line 3: unknown command 'fly'"},
        {"wait ten\n", "script line 1: bad number 'ten'"},
        {"wait -5\n", "script line 1: bad number '-5'"},
        {"\n\nkey\n", "script line 3: wrong number of arguments for 'key'"},
        {"key f1\n", "script line 1: unknown key 'f1'"},
        {"touch 480 10\n", "script line 1: bad number '480'"},
        {"print everything\n", "script line 1: unknown print 'everything'"},
        {"close maybe\n", "script line 1: close takes save or nosave, not 'maybe'"},
    };
    for (const Case &c : cases) {
        EmuResult r = run(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave: " << r.err;
    }
    std::string huge = "wait 1 " + std::string(10000, '#') + "\n";
    EXPECT_EQ(run(std::string(10000, 'w') + "\n").status, 2) << "a huge line is an error";
    EXPECT_EQ(run(huge).status, 2);
}

TEST_F(Emu, SameScriptSameBytes) {
    const char *script = "wait 150\nkey e\ntouch 100 100 600\nwait 300\nscreenshot shot.png\nprint inputs\n";
    std::string outs[2], shots[2], traces[2], wavs[2];
    for (int i = 0; i < 2; i++) {
        EmuResult r = run(script, "--trace-radio trace.txt --audio-wav sound.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        outs[i] = r.out;
        shots[i] = slurp(dir / "shot.png");
        traces[i] = slurp(dir / "trace.txt");
        wavs[i] = slurp(dir / "sound.wav");
    }
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_FALSE(shots[0].empty()) << "screenshot written relative to the start directory";
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(wavs[0], wavs[1]);
}

TEST_F(Emu, WavCaptureFollowsVirtualTime) {
    EmuResult r = run("wait 1000\n", "--audio-wav sound.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string w = slurp(dir / "sound.wav");
    ASSERT_GE(w.size(), 44u);
    auto le32 = [&](size_t o) {
        return (u32)(u8)w[o] | (u32)(u8)w[o + 1] << 8 | (u32)(u8)w[o + 2] << 16 | (u32)(u8)w[o + 3] << 24;
    };
    EXPECT_EQ(w.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(w.compare(8, 8, "WAVEfmt "), 0);
    EXPECT_EQ(le32(24), 44100u);
    EXPECT_EQ(le32(4), w.size() - 8);
    EXPECT_EQ(le32(40), w.size() - 44);
    u32 frames = le32(40) / 8;
    // At least the scripted second, and no more than start-up could add.
    EXPECT_GE(frames, 44100u);
    EXPECT_LE(frames, 44100u * 2);

    EmuResult m = run("wait 100\n", "--audio-wav muted.wav --mute");
    EXPECT_EQ(m.status, 0);
    EXPECT_FALSE(fs::exists(dir / "muted.wav")) << "--mute drops the sound";
}
