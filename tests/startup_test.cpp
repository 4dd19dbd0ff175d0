// Start-up and the event loop: touch timing, the power key, and start-up
// itself through headless runs of the emulator.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "target.h"
#include "target/zadu12/backend.h"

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

void power_key_pass(int music_shutdown) {
    BACKEND_Use(&ticking);
    EMU_ClockSetVirtual(1);
    EMU_ClockReset();
    EMU_ClockSetMs(1000);
    Transmitter.music_shutdown = (u8)music_shutdown;
    gui.powerdown = 1;
    atexit(report_exit_time);
    EventLoop();
}
}  // namespace

TEST(PowerKey, EndsAtOnceWithoutShutdownTune) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(power_key_pass(0), ::testing::ExitedWithCode(0), "exit at 1000\n");
}

TEST(PowerKey, WaitsForTheShutdownTune) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(power_key_pass(1), ::testing::ExitedWithCode(0), "exit at 1700\n");
}

// ---------------------------------------------------------------- whole runs
namespace {
struct EmuResult {
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Emu : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        if (std::string(TARVIX_EMU).empty()) GTEST_SKIP() << "emulator not built";
        dir = fs::temp_directory_path() / ("tarvix-run-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    EmuResult run(const std::string &script, const std::string &extra = "", const std::string &data = "") {
        std::ofstream(dir / "script.txt") << script;
        std::string d = data.empty() ? (dir / "data").string() : data;
        std::string cmd = "cd '" + dir.string() + "' && '" TARVIX_EMU "' --headless --data '" + d +
                          "' --script script.txt " + extra + " >out.txt 2>err.txt";
        int st = system(cmd.c_str());
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(dir / "out.txt"), slurp(dir / "err.txt")};
    }
};

bool controls_linked() {
    return emu_shortcuts[0] != nullptr;
}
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

TEST_F(Emu, MissingDataDirectoryGivesUsbModeUntilThePowerKey) {
    EmuResult r = run("wait 2000\npower\nwait 100\nprint channels\n", "", (dir / "nothere").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Changing directory to: '"), std::string::npos);
    EXPECT_EQ(r.out.find("Contrast: "), std::string::npos) << "start-up stopped at the USB screen";
    EXPECT_EQ(r.out.find("channels:"), std::string::npos) << "the power key ended the process";
}

TEST_F(Emu, HeldEnterGivesUsbModeAndWritesNothing) {
    if (!controls_linked()) GTEST_SKIP() << "emulated controls not linked yet";
    std::ofstream(dir / "data" / "tx.ini") << "[general]\n";
    auto before = fs::last_write_time(dir / "data" / "tx.ini");
    EmuResult r = run("keydown enter\nwait 1000\npower\nwait 100\nprint channels\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Changing directory to"), std::string::npos) << "the data directory is not entered";
    EXPECT_EQ(r.out.find("channels:"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(dir / "data" / "tx.ini"), before);
    int files = 0;
    for (auto &e : fs::directory_iterator(dir / "data")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(Emu, KeysMoveInputsAsTheKeyMapSays) {
    if (!controls_linked()) GTEST_SKIP() << "emulated controls not linked yet";
    // Default stick mode: throttle (input 3) starts at the bottom, the
    // others at centre; e raises it two steps of 20 %, r moves the right
    // stick one step, x moves RUD DR to position 1, z turns GEAR1 on.
    EmuResult r =
        run("wait 200\nprint inputs\nkey e\nkey e 50\nkey r\nkey x\nkey z\nwait 20\nprint inputs\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("inputs: 0 0 -10000 0 0 0 0 0 0 0 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 "
                   "-10000 10000 -10000 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 10000 -10000\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("inputs: 2000 0 -6000 0 0 0 0 0 0 0 -10000 10000 -10000 10000 -10000 -10000 10000 -10000 "
                   "-10000 -10000 10000 10000 -10000 -10000 10000 -10000 -10000 10000 -10000 10000 -10000\n"),
        std::string::npos)
        << r.out;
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
