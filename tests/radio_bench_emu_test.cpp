// The radio bench in whole headless runs: DEVO's schedule in real
// microseconds, the default trace unchanged, telemetry received from a
// script, and the receive command's errors and queue limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"
#include "support/golden.h"
#include "support/png_io.h"

namespace fs = std::filesystem;

namespace {
// Runs the emulator on a script in a fresh directory and judges it from outside: by exit status,
// printed text, radio trace and screenshots. A test first fills data/, either with a small DEVO
// model from write_model or with the shipped files, and then starts the run. Where the trace
// matters as events, read_trace turns it into Line records through parse, and the test picks out
// the ones it needs by kind, length and first byte. Screenshots go through same_picture, which
// compares them with a golden or, in update mode, replaces the golden. Tests skip when the
// emulator is not built.
const fs::path bench_dir = fs::path(TARVIX_SOURCE_DIR) / "tests" / "bench_scripts";

// One trace line: "<ms>[.<us>] <MODULE> tx <hex> rx <hex>" or
// "<time> <MODULE> receive <hex>"; the time in microseconds.
struct Line {
    // Whole milliseconds are scaled up, so "102" gives 102000 and "102.400" gives 102400; the
    // fraction flag tells the two forms apart.
    unsigned long long us;
    bool fraction;  // the time had ".ddd"
    std::string module, kind;
    // For a "receive" line this holds the received packet's bytes, because they follow the kind
    // directly with no "rx" word before them.
    std::vector<unsigned> tx;
};

// Returns false for fewer than three words, a fraction that is not three characters long, or a
// kind other than "tx" and "receive". The kind is checked last, so l is already filled in by then.
bool parse(const std::string &text, Line &l) {
    std::istringstream in(text);
    std::string time;
    if (!(in >> time >> l.module >> l.kind)) return false;
    size_t dot = time.find('.');
    l.fraction = dot != std::string::npos;
    // Exactly three digits must follow the dot, as in "12.400" (dot at 2, size 6). That lets the
    // fraction be added as microseconds without scaling.
    if (l.fraction && time.size() != dot + 4) return false;
    l.us = std::stoull(time.substr(0, dot)) * 1000 + (l.fraction ? std::stoull(time.substr(dot + 1)) : 0);
    // Reading stops at "rx", so the chip's answer bytes are dropped; a "receive" line has no such
    // word and is read to its end.
    std::string w;
    while (in >> w && w != "rx") l.tx.push_back((unsigned)std::stoul(w, nullptr, 16));
    return l.kind == "tx" || l.kind == "receive";
}

std::vector<Line> read_trace(const fs::path &p) {
    std::vector<Line> v;
    std::ifstream in(p);
    for (std::string text; std::getline(in, text);) {
        Line l;
        // A bad line fails the test but does not stop the reading. A trace that cannot be opened
        // gives an empty vector, so callers need a minimum count of their own to notice it.
        EXPECT_TRUE(parse(text, l)) << text;
        v.push_back(l);
    }
    return v;
}

void write_model(const fs::path &data, const std::string &radio) {
    fs::create_directories(data / "models");
    // The text ends inside the [radio] section, so the caller's text can add keys to it, such as
    // fixed_id, or open a section of its own. The temporary stream closes at the end of the
    // statement, which puts the file on disk before the emulator starts.
    std::ofstream(data / "models" / "model1.ini") << "name=Bench\n[radio]\nprotocol=DEVO\nnum_channels=8\n"
                                                  << radio;
}

::testing::AssertionResult same_picture(const fs::path &got, const fs::path &want) {
    pngio::Image a, b;
    if (!pngio::read(got.string(), &a)) return ::testing::AssertionFailure() << "no screenshot " << got;
    // The screenshot has been read by now, so an unreadable one fails even in update mode and does
    // not replace the golden. In this mode nothing is compared.
    if (golden::updating()) {
        fs::copy_file(got, want, fs::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess();
    }
    if (!pngio::read(want.string(), &b)) return ::testing::AssertionFailure() << "no golden " << want;
    if (a.w != b.w || a.h != b.h || a.rgb != b.rgb)
        return ::testing::AssertionFailure() << want << " differs";
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST(RadioBenchRun, DevoKeepsItsScheduleInRealMicroseconds) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    // The echo bus never reports a finished transmission, so only the bench
    // shows the hops; the packet cadence is the same on both.
    for (const std::string bench : {"", "--radio-bench"}) {
        const fs::path dir = emurun::fresh_dir("tarvix-bench-devo");
        write_model(dir / "data", "[protocol_opts]\nTelemetry=Off\n");
        const auto r = emurun::run_script(dir, "wait 400\n", "data",
                                          "--mute --radio-time real --trace-radio trace " + bench);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<Line> packets, hops;
        // Keeps channel writes made before the first packet out of hops; otherwise hop 0 would no
        // longer pair with packet 3 in the checks below.
        bool started = false;
        for (const Line &l : read_trace(dir / "trace")) {
            // Millisecond times would make the exact 2400 and 1200 us differences below
            // meaningless, so a line without a fraction ends the test.
            ASSERT_TRUE(l.fraction);
            // TX_BUFFER bursts are the packets; CHANNEL writes after the first
            // packet are the hops.
            if (l.kind == "tx" && l.tx.size() == 17 && l.tx[0] == 0xA0) {
                packets.push_back(l);
                started = true;
            }
            if (started && l.kind == "tx" && l.tx.size() == 2 && l.tx[0] == 0x80) hops.push_back(l);
        }
        ASSERT_GE(packets.size(), 100u) << bench;
        for (size_t i = 1; i < packets.size(); i++)
            ASSERT_EQ(packets[i].us - packets[i - 1].us, 2400u) << bench << " packet " << i;
        // Autobind: bind packets (low nibble 0xA, unscrambled) at packets 0
        // and 2, then data.
        for (size_t i = 0; i < 8; i++) EXPECT_EQ((packets[i].tx[1] & 0x0F) == 0x0A, i == 0 || i == 2) << i;
        if (bench.empty()) {
            EXPECT_TRUE(hops.empty());
            continue;
        }
        // Every fourth packet moves on over the three channels 4, 8, 12,
        // 1200 us after the packet that completes the four.
        ASSERT_GE(hops.size(), 20u);
        // Starts at 8 because that is where the first hop after the first packet goes; 4 comes
        // round again with the third.
        const unsigned order[3] = {8, 12, 4};
        for (size_t i = 0; i < hops.size(); i++) {
            EXPECT_EQ(hops[i].tx[1], order[i % 3]) << "hop " << i;
            // Hop 0 belongs to packet 3, hop 1 to packet 7, and so on. The 1200 us offset is half
            // the packet interval, so a hop falls midway between two packets.
            EXPECT_EQ(hops[i].us, packets[4 * i + 3].us + 1200) << "hop " << i;
        }
    }
}

TEST(RadioBenchRun, WithoutTheOptionsTheTraceIsTodays) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path dir = emurun::fresh_dir("tarvix-bench-default");
    emurun::copy_shipped_data(dir / "data");
    const auto r = emurun::run(dir, "--mute --data data --trace-radio trace --script '" +
                                        (bench_dir / "devo_60s_default.script").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string got = emurun::slurp(dir / "trace");
    // Compared as a bool so that a mismatch prints the size instead of two whole traces.
    EXPECT_TRUE(got == emurun::slurp(bench_dir / "devo_60s_default.trace"))
        << "the default radio trace changed (" << got.size() << " bytes)";
}

TEST(RadioBenchRun, ReceivedDevoTelemetryShowsOnTheMonitor) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path dir = emurun::fresh_dir("tarvix-bench-telemetry");
    emurun::copy_shipped_data(dir / "data");
    // The frame carries the id the trainer binds with when it has no fixed
    // id of its own: take the shipped one away.
    const fs::path model = dir / "data" / "models" / "model1.ini";
    std::string text = emurun::slurp(model);
    const size_t at = text.find("\nfixed_id=");
    // Removes the whole line with its newline but keeps the newline before it. If fixed_id is on
    // the last line with no newline after it, the length runs past the end and erase stops at the
    // end of the text.
    if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
    std::ofstream(model) << text;
    const auto r = emurun::run(dir, "--mute --data data --radio-bench --trace-radio trace --script '" +
                                        (bench_dir / "bench_devo_telemetry.script").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Checked apart from the picture, so a script that ends up on the wrong page is reported as
    // such, together with the output.
    EXPECT_NE(r.out.find("page: 29 Telemetry monitor"), std::string::npos) << r.out;
    int delivered = 0;
    for (const Line &l : read_trace(dir / "trace"))
        if (l.kind == "receive") {
            delivered++;
            EXPECT_EQ(l.module, "CYRF6936");
            EXPECT_EQ(l.tx.size(), 16u);
        }
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(
        same_picture(dir / "bench_devo_telemetry.png", bench_dir / "golden" / "bench_devo_telemetry.png"));
}

TEST(RadioBenchRun, ScannerShowsTheBenchSpectrum) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path dir = emurun::fresh_dir("tarvix-bench-scanner");
    emurun::copy_shipped_data(dir / "data");
    const auto r = emurun::run(dir, "--mute --data data --radio-bench --radio-time real --script '" +
                                        (bench_dir / "bench_scanner.script").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("page: 33 Scanner"), std::string::npos) << r.out;
    EXPECT_TRUE(same_picture(dir / "bench_scanner.png", bench_dir / "golden" / "bench_scanner.png"));
}

TEST(RadioBenchRun, ReceiveErrorsStopTheScript) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    // 33 bytes, one more than the 32 that an nRF24L01 payload can hold.
    std::string too_long_for_nrf;
    for (int i = 0; i < 33; i++) too_long_for_nrf += " 5A";
    struct Case {
        std::string line, options, message;
    } cases[] = {
        {"receive CYRF 01 02", "--radio-bench", "script line 2: unknown module 'CYRF'"},
        {"receive MULTIMOD 01", "--radio-bench", "script line 2: unknown module 'MULTIMOD'"},
        {"receive CYRF6936 01 0G", "--radio-bench", "script line 2: bad hex '0G'"},
        {"receive CC2500 012", "--radio-bench", "script line 2: bad hex '012'"},
        {"receive A7105 xn297 01", "--radio-bench", "script line 2: bad hex 'xn297'"},
        {"receive NRF24L01 xn297", "--radio-bench", "script line 2: no bytes for 'NRF24L01'"},
        {"receive CC2500", "--radio-bench", "script line 2: wrong number of arguments for 'receive'"},
        {"receive NRF24L01" + too_long_for_nrf, "--radio-bench",
         "script line 2: packet too long for 'NRF24L01'"},
        {"receive CYRF6936 01", "", "script line 2: receive needs --radio-bench: 'CYRF6936'"},
    };
    for (const Case &c : cases) {
        const fs::path dir = emurun::fresh_dir("tarvix-bench-errors");
        write_model(dir / "data", "");
        const auto r =
            emurun::run_script(dir, "wait 10\n" + c.line + "\nwait 10\n", "data", "--mute " + c.options);
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << "\n" << r.err;
    }
}

TEST(RadioBenchRun, TenThousandPacketsMeetAStatedCap) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path dir = emurun::fresh_dir("tarvix-bench-flood");
    write_model(dir / "data", "fixed_id=123456\n");
    std::string script = "wait 10\n";
    for (int i = 0; i < 10000; i++)
        script += "receive CYRF6936 31 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n";
    // Gives the module time to take queued packets; without it the flood would be followed
    // directly by the end of the script.
    script += "wait 2000\n";
    const auto r = emurun::run_script(dir, script, "data", "--mute --radio-bench --trace-radio trace");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string refusal = "receive: CYRF6936 queue full (64 packets), packet refused\n";
    size_t refused = 0;
    for (size_t at = r.out.find(refusal); at != std::string::npos; at = r.out.find(refusal, at + 1))
        refused++;
    // 9936 refusals. The exact number holds only if no queued packet is taken while the receive
    // commands run, since a freed place would let one more in.
    EXPECT_EQ(refused, 10000u - 64u);
    // The queued ones are taken one per receive window: three windows of
    // every four packets of 2400 ms over the 2 s that follow.
    int delivered = 0;
    // Adds 1 for a "receive" line and 0 for a "tx" line.
    for (const Line &l : read_trace(dir / "trace")) delivered += l.kind == "receive";
    // The bounds are loose on purpose of counting windows: at least one packet must get through,
    // and no more than the 64 accepted ones can.
    EXPECT_GE(delivered, 1);
    EXPECT_LE(delivered, 64);
}
