// PPM output: pulse widths, the frame schedule, the channel count the model
// page offers, option repair and the port shared with the PPM input. Frames
// are read back from the radio trace ("<ms> PPM <low> <pulse>...") and the
// console ("PPM: low=%d " and "%04d " per pulse).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/options.h"
#include "protocol_test_util.h"
#include "support/console_reader.h"
#include "support/emu_run.h"
#include "support/radio_trace_file.h"

using radio_test::RadioTest;

namespace {
// The low of -1 stands for a value not yet read; the expected lows in these tests are all
// positive, so a default frame cannot pass for a real one.
struct PpmFrame {
    unsigned ms = 0;
    int low = -1;
    std::vector<int> pulses;
};

// "<ms> PPM <low> <pulse> ...", every number decimal.
bool parse_ppm(const std::string &line, PpmFrame &f) {
    std::istringstream in(line);
    std::string module;
    // The low time is a required field, but the pulses after it are not: a frame of a model
    // without channels ends right here.
    if (!(in >> f.ms >> module >> f.low) || module != "PPM") return false;
    f.pulses.clear();
    for (int p; in >> p;) f.pulses.push_back(p);
    // The loop above stops at the end of the text or at a token that is no number. Only the first
    // sets eof, so a line such as "1000 PPM 400 1100 x" is refused rather than cut short.
    return in.eof();
}

// Builds the exact text expected for one frame, with the space after the last pulse: 400 and {967}
// give "PPM: low=400 0967 " and a newline. The buffer holds a low time of up to five digits: 9
// characters of label, the digits, a space and the terminator.
std::string console_line(int low, const std::vector<int> &pulses) {
    char t[16];
    snprintf(t, sizeof(t), "PPM: low=%d ", low);
    std::string s = t;
    for (int p : pulses) {
        snprintf(t, sizeof(t), "%04d ", p);
        s += t;
    }
    return s + "\n";
}
}  // namespace

class PpmTest : public RadioTest {
   protected:
    RadioTraceFile trace;
    ConsoleReader console;

    void SetUp() override {
        RadioTest::SetUp();
        ASSERT_TRUE(trace.ok());
        CONSOLE_CaptureBegin();
        // Drops whatever was printed so far, so that the next read starts at the protocol's own
        // output.
        console.fresh();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        RadioTest::TearDown();
    }
    // The model must be filled in before PROTOCOL_Init, because the start reads the options and
    // repairs them in place in Model.proto_opts. A failed ASSERT here leaves only this helper; the
    // calling test goes on.
    void start(const s16 (&opts)[4], u8 channels) {
        Model.protocol = PROTOCOL_PPM;
        Model.num_channels = channels;
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = opts[i];
        PROTOCOL_Init(0);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    }
    // Returns the frames of the trace since SetUp, not just the new ones, so a test with several
    // starts has to compare against an earlier count.
    std::vector<PpmFrame> frames() {
        std::vector<PpmFrame> v;
        for (const std::string &line : trace.lines("PPM")) {
            PpmFrame f;
            EXPECT_TRUE(parse_ppm(line, f)) << line;
            v.push_back(f);
        }
        return v;
    }
};

// A pulse is centre + channel * delta / 10000, but at least 1. With 1100 and 400, a channel of
// -3333 gives -133.32, cut to -133, hence 967; with 1000 and 700, -15000 gives -50, hence 1. The
// notch is reported as the low time and does not shorten the pulse.
TEST_F(PpmTest, PulseWidthsPerOptionsAndChannels) {
    struct Case {
        const char *what;
        // Order: centre, delta, notch, frame size. Four zeros become the defaults, but a lone zero
        // delta beside a set centre is pulled to its lower limit of 100.
        s16 opts[4];
        u8 num_channels;
        // 10000 is 100 %. The list may be shorter than num_channels; the remaining channels are
        // then 0 and give the centre pulse.
        std::vector<s32> channels;
        int low;
        std::vector<int> pulses;
        s16 repaired[4];
    } cases[] = {
        {"unset options take the defaults; fractions go toward zero",
         {0, 0, 0, 0},
         8,
         {10000, -10000, 0, 5000, -3333, 3333, 12500, -1},
         400,
         {1500, 700, 1100, 1300, 967, 1233, 1600, 1100},
         {1100, 400, 400, 22500}},
        {"far below -100 % a pulse neither wraps nor ends the list",
         {1000, 700, 100, 30000},
         4,
         {-15000, -14286, 15000, 10000},
         100,
         {1, 1, 2050, 1700},
         {1000, 700, 100, 30000}},
        {"out-of-range options are pulled into their ranges",
         {5000, 0, 9000, 100},
         2,
         {10000, -10000},
         500,
         {1900, 1700},
         {1800, 100, 500, 10000}},
        {"a model with more channels than the port carries sends 12",
         {1100, 400, 400, 22500},
         20,
         {},
         400,
         std::vector<int>(12, 1100),
         {1100, 400, 400, 22500}},
        {"no channels: the low time alone", {1200, 400, 300, 22500}, 0, {}, 300, {}, {1200, 400, 300, 22500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Channels is global and keeps the values of the previous case, which would show up in a
        // case that lists fewer channels.
        for (auto &ch : Channels) ch = 0;
        for (size_t i = 0; i < c.channels.size(); i++) Channels[i] = c.channels[i];
        start(c.opts, c.num_channels);
        for (int i = 0; i < 4; i++) EXPECT_EQ(Model.proto_opts[i], c.repaired[i]) << "option " << i;
        // The trace still holds the frames of earlier cases, so the check below is for one frame
        // more than this count.
        const size_t before = frames().size();
        console.fresh();
        EMU_ClockAdvance(1000);
        std::vector<PpmFrame> f = frames();
        ASSERT_EQ(f.size(), before + 1);
        EXPECT_EQ(f.back().low, c.low);
        EXPECT_EQ(f.back().pulses, c.pulses);
        EXPECT_EQ(console.fresh(), console_line(c.low, c.pulses));
        // Stops the protocol so that the next case begins with a start of its own and its first
        // frame again comes after 1000.
        PROTOCOL_DeInit();
    }
}

// A frame 1000 after the start, then one every 3000; each takes the channels
// and the pulse options of its moment.
TEST_F(PpmTest, FrameEvery3000WithCurrentValues) {
    const u32 t0 = CLOCK_getms();
    start({1100, 400, 400, 22500}, 3);
    // Reaches the frames at 1000 and 4000, both sent with the old values. The changes below
    // therefore show first in the frame at 7000.
    EMU_ClockAdvance(4000);
    Channels[0] = 10000;
    // Written straight into the model with no new PROTOCOL_Init: the running protocol has to read
    // its options again. Channel 1 then gives 1100 + 10000 * 200 / 10000 = 1300.
    Model.proto_opts[1] = 200;  // "Delta PW", as the option page changes it
    Model.proto_opts[2] = 250;  // "Notch PW"
    EMU_ClockAdvance(6000);
    std::vector<PpmFrame> f = frames();
    ASSERT_EQ(f.size(), 4u);
    const unsigned at[] = {1000, 4000, 7000, 10000};
    for (size_t i = 0; i < f.size(); i++) EXPECT_EQ(f[i].ms - t0, at[i]) << i;
    EXPECT_EQ(f[1].low, 400);
    EXPECT_EQ(f[1].pulses, (std::vector<int>{1100, 1100, 1100}));
    EXPECT_EQ(f[2].low, 250);
    EXPECT_EQ(f[2].pulses, (std::vector<int>{1300, 1100, 1100}));
    EXPECT_EQ(f[3].pulses, f[2].pulses);
}

// The count the model page offers: whole slots (pulse and notch) in a frame
// after its last notch, at most 12.
TEST_F(PpmTest, ChannelCountFromTheOptions) {
    // The count is (frame - notch) / (centre + delta + notch), rounded down, on options pulled
    // into range. For the widest slots that is (10000 - 500) / (1800 + 700 + 500) = 3.17, so 3. A
    // negative delta counts as 100: 9600 / 1500 gives 6.
    struct Case {
        const char *what;
        s16 opts[4];
        u8 count;
    } cases[] = {
        {"defaults: 22100 / 1900", {1100, 400, 400, 22500}, 11},
        {"unset options", {0, 400, 400, 22500}, 10},
        {"24 slots fit; the port carries 12", {1000, 100, 100, 30000}, 12},
        {"the widest slots in the shortest frame", {1800, 700, 500, 10000}, 3},
        {"a frame too small for one channel is taken as 10000", {1100, 400, 400, 100}, 5},
        {"a negative notch is taken as 100: 9900 / 1200", {1000, 100, -30000, 10000}, 8},
        {"a negative delta cannot make the slot zero or negative", {1000, -1400, 400, 10000}, 6},
        {"a negative centre is taken as 1000: 22100 / 1800", {-5, 400, 400, 22500}, 12},
    };
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    for (const Case &c : cases) {
        // No PROTOCOL_Init runs in this test, so nothing has repaired these options; the count
        // must cope with raw values itself, or a slot of zero would be a division by zero.
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.opts[i];
        EXPECT_EQ(PROTOCOL_NumChannels(), c.count) << c.what;
    }
}

TEST_F(PpmTest, NothingWhileThePortIsAnInput) {
    for (int mode : {PPM_IN_TRAIN1, PPM_IN_TRAIN2, PPM_IN_SOURCE}) {
        SCOPED_TRACE(mode);
        // The input mode sits in the bits from 6 up, the channel count in the low six bits. A mode
        // of 0 there leaves the port to the output, as the end of this test shows.
        Model.num_ppmin = (u8)((mode << 6) | 8);
        start({0, 0, 0, 0}, 8);
        EMU_ClockAdvance(10000);
        EXPECT_TRUE(frames().empty());
        EXPECT_EQ(console.fresh().find("PPM:"), std::string::npos);
        // The start still succeeds in these modes, but the zeros are not replaced by the defaults.
        EXPECT_EQ(Model.proto_opts[0], 0) << "the options stay as they are";
        PROTOCOL_DeInit();
    }
    Model.num_ppmin = 8;  // the count alone: the port is free again
    start({0, 0, 0, 0}, 8);
    EMU_ClockAdvance(1000);
    // One frame in the whole trace, which also confirms that the three input modes above left none
    // behind.
    EXPECT_EQ(frames().size(), 1u);
}

// The whole program: a PPM model from a model file, its frames in the trace file.
class PpmRun : public emurun::EmuTest {};

TEST_F(PpmRun, TraceLinesOfAHeadlessRun) {
    emurun::copy_shipped_data(dir / "data");
    // Written after the copy so that it replaces any shipped model1.ini. The temporary stream
    // closes at the end of the statement, so the file is complete before the program starts.
    std::ofstream(dir / "data" / "models" / "model1.ini")
        << "name=Cable\n[radio]\nprotocol=PPM\nnum_channels=6\n"
           "[protocol_opts]\nCenter PW=1200\nDelta PW=500\nNotch PW=300\nFrame Size=20000\n";
    const emurun::EmuResult r =
        emurun::run_script(dir, "wait 20000\n", "data", "--mute --trace-radio trace", true);
    ASSERT_EQ(r.status, 0);
    std::istringstream in(emurun::slurp(dir / "trace"));
    std::vector<PpmFrame> f;
    for (std::string line; std::getline(in, line);) {
        PpmFrame frame;
        // The trace may hold lines of other modules; a PPM line that fails to parse is an error,
        // not a line to skip.
        if (line.find(" PPM ") == std::string::npos) continue;
        ASSERT_TRUE(parse_ppm(line, frame)) << line;
        f.push_back(frame);
    }
    // A lower bound: 20000 has room for seven frames when the first comes at 1000, and the exact
    // start within the run is not checked.
    ASSERT_GE(f.size(), 5u);
    for (size_t i = 0; i < f.size(); i++) {
        EXPECT_EQ(f[i].low, 300);
        ASSERT_EQ(f[i].pulses.size(), 6u);
        if (i) {
            EXPECT_EQ(f[i].ms - f[i - 1].ms, 3000u);
        }
    }
    EXPECT_EQ(r.out.find("Module is not defined"), std::string::npos);
    EXPECT_NE(r.out.find(console_line(f.back().low, f.back().pulses)), std::string::npos);
}
