// USB joystick: the 9-byte report (8 signed axes, 4 button bits) read back
// from the radio trace ("<ms> USBHID tx <hex>"), its schedule, and the
// host side that takes every report.
#include <sstream>
#include <string>
#include <vector>

#include "protocol_test_util.h"
#include "support/emu_run.h"
#include "support/radio_trace_file.h"

using radio_test::RadioTest;
namespace fs = std::filesystem;

namespace {
struct Report {
    unsigned ms = 0;
    std::vector<int> axes;  // signed
    unsigned buttons = 0;
};

// "<ms> USBHID tx <9 hex bytes>": bytes 0-7 the axes (two's complement),
// byte 8 the buttons.
bool parse_report(const std::string &line, Report &r) {
    std::istringstream in(line);
    std::string module, tx;
    // A failed check can leave r partly filled: ms may already be set when false is returned, so a
    // caller has to look at the result before using the fields.
    if (!(in >> r.ms >> module >> tx) || module != "USBHID" || tx != "tx") return false;
    std::vector<unsigned> b;
    // Reads to the end of the line, so surplus bytes are gathered too and then fail the nine-byte
    // check below.
    for (std::string w; in >> w;) {
        if (w.size() != 2) return false;
        b.push_back((unsigned)std::stoul(w, nullptr, 16));
    }
    if (b.size() != 9) return false;
    r.axes.clear();
    // Bytes 128 to 255 become -128 to -1: FE is 254, and 254 - 256 = -2, while 7F stays 127.
    for (int i = 0; i < 8; i++) r.axes.push_back(b[i] < 128 ? (int)b[i] : (int)b[i] - 256);
    // The whole byte is kept, so a stray bit above the four button bits would fail the
    // comparisons.
    r.buttons = b[8];
    return true;
}
}  // namespace

class UsbHidTest : public RadioTest {
   protected:
    RadioTraceFile trace;
    void SetUp() override {
        RadioTest::SetUp();
        ASSERT_TRUE(trace.ok());
    }
    // ASSERT_TRUE in a helper leaves only the helper; the calling test still runs on after a
    // failed start.
    void start(u8 channels) {
        Model.protocol = PROTOCOL_USBHID;
        Model.num_channels = channels;
        PROTOCOL_Init(0);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    }
    // Includes reports from earlier starts in the same test. A line that doesn't parse raises a
    // failure but is still counted, so the size stays that of the trace.
    std::vector<Report> reports() {
        std::vector<Report> v;
        for (const std::string &line : trace.lines("USBHID")) {
            Report r;
            EXPECT_TRUE(parse_report(line, r)) << line;
            v.push_back(r);
        }
        return v;
    }
};

TEST_F(UsbHidTest, ReportBytesForChannelValuesAndCounts) {
    // An axis is the value / 100, cut toward zero and held to -127..127: 12800 gives 128, so 127;
    // -199 gives -1; 99 gives 0. Entries 9 to 12 feed the buttons: 10000 and 100 set bits 0 and 1,
    // 99 and -10000 set nothing, hence 0x03.
    const std::vector<s32> ends = {12800,  -12800, 10000, -199, 99, 25000,
                                   -25000, 12700,  10000, 100,  99, -10000};
    const std::vector<s32> all_on = {0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 100, 100};
    struct Case {
        const char *what;
        u8 num_channels;
        std::vector<s32> channels;
        std::vector<int> axes;
        unsigned buttons;
    } cases[] = {
        {"axes at and beyond the scale's ends; a button needs a whole percent above 0",
         12,
         ends,
         {127, -127, 100, -1, 0, 127, -127, 127},
         0x03},
        {"six channels: the other axes and every button stay 0",
         6,
         ends,
         {127, -127, 100, -1, 0, 127, 0, 0},
         0},
        {"ten channels: buttons of channels 9 and 10 only", 10, all_on, {0, 0, 0, 0, 0, 0, 0, 0}, 0x03},
        {"all twelve buttons", 12, all_on, {0, 0, 0, 0, 0, 0, 0, 0}, 0x0F},
        {"a model file with more than 12 channels", 40, ends, {127, -127, 100, -1, 0, 127, -127, 127}, 0x03},
        {"no channels", 0, ends, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Outputs beyond num_channels get values too, so the expected zeros show that the model's
        // count masks them, not that they were idle.
        for (size_t i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = c.channels[i];
        start(c.num_channels);
        // The trace still holds the reports of earlier cases, so the check is on growth by one.
        const size_t before = reports().size();
        // Just enough for the first report; the next would come 50000 later.
        EMU_ClockAdvance(1000);
        std::vector<Report> r = reports();
        ASSERT_EQ(r.size(), before + 1);
        EXPECT_EQ(r.back().axes, c.axes);
        EXPECT_EQ(r.back().buttons, c.buttons);
        PROTOCOL_DeInit();
    }
}

// The first report 1000 after the start, then one every 50000, each with the
// channels of its moment.
TEST_F(UsbHidTest, ReportEvery50000WithCurrentChannels) {
    const u32 t0 = CLOCK_getms();
    start(8);
    // Takes the first report while channel 4 is still 0, so the change below can show only from
    // the second one on.
    EMU_ClockAdvance(1000);
    Channels[3] = -5000;
    EMU_ClockAdvance(100000);
    std::vector<Report> r = reports();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].ms - t0, 1000u);
    EXPECT_EQ(r[1].ms - t0, 51000u);
    EXPECT_EQ(r[2].ms - t0, 101000u);
    EXPECT_EQ(r[0].axes[3], 0);
    EXPECT_EQ(r[1].axes[3], -50);
}

TEST_F(UsbHidTest, HostTakesEveryReportWhole) {
    s8 report[9] = {1, -2, 3, -4, 5, -6, 7, -8, 9};
    // A size of 0 is accepted as well and still leaves a line, only without bytes.
    for (u8 size : {(u8)9, (u8)3, (u8)0}) EXPECT_EQ(HID_Write(report, size), size);
    std::vector<std::string> lines = trace.lines("USBHID");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" USBHID tx 01 FE 03 FC 05 FA 07 F8 09"), std::string::npos) << lines[0];
    // The substring runs to the end of the line, so equality also rules out extra bytes after the
    // third.
    EXPECT_EQ(lines[1].substr(lines[1].find(" USBHID")), " USBHID tx 01 FE 03");
    EXPECT_EQ(lines[2].substr(lines[2].find(" USBHID")), " USBHID tx");
}

class UsbHidRun : public emurun::EmuTest {};

// The whole program: the shipped first model flown as a joystick with five
// channels; the sticks moved with keys show in the next report.
TEST_F(UsbHidRun, TraceLinesOfAHeadlessRun) {
    emurun::copy_shipped_data(dir / "data");
    const fs::path model = dir / "data" / "models" / "model1.ini";
    std::string text = emurun::slurp(model);
    for (auto [from, to] : {std::pair<std::string, std::string>{"protocol=DEVO\n", "protocol=USBHID\n"},
                            {"num_channels=7\n", "num_channels=5\n"}}) {
        const size_t at = text.find(from);
        // Stops here if the shipped model no longer has the text; otherwise the run would fly an
        // unchanged model.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the emulator reads it.
    std::ofstream(model) << text;
    // The waits add up to 60000, which covers the reports at 1000 and 51000 but not a third at
    // 101000. The keys fall between the two, so the second report can be compared with the
    // channels printed at the end.
    const emurun::EmuResult r =
        emurun::run_script(dir, "wait 3000\nkey e\nkey e\nkey e\nwait 57000\nprint channels\n", "data",
                           "--mute --trace-radio trace", true);
    ASSERT_EQ(r.status, 0);
    std::istringstream in(emurun::slurp(dir / "trace"));
    std::vector<Report> reports;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" USBHID ") == std::string::npos) continue;
        Report rep;
        ASSERT_TRUE(parse_report(line, rep)) << line;
        reports.push_back(rep);
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].ms - reports[0].ms, 50000u);
    const size_t at = r.out.find("channels:");
    ASSERT_NE(at, std::string::npos);
    // Skips the 9 characters of "channels:".
    std::istringstream ch(r.out.substr(at + 9));
    std::vector<s32> channels(NUM_OUT_CHANNELS);
    for (s32 &v : channels) ASSERT_TRUE(ch >> v);
    // With idle channels the comparison below would also pass on a report of zeros. Channel 6 must
    // be nonzero to show that the count of five holds its axis at 0.
    ASSERT_NE(channels[0], 0) << "the keys moved channel 1";
    ASSERT_NE(channels[5], 0) << "channel 6 is in use, beyond the model's five";
    for (int i = 0; i < 8; i++) {
        s32 want = i < 5 ? channels[i] / 100 : 0;
        if (want > 127) want = 127;
        if (want < -127) want = -127;
        EXPECT_EQ(reports[1].axes[i], want) << i;
    }
    EXPECT_EQ(reports[1].buttons, 0u);
}
