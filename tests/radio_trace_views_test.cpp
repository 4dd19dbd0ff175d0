// tools/radio-trace --vcd and --timeline: the dump read back with a Value
// Change Dump reader and an SPI mode 0 receiver written here from the two
// formats gives every frame of the trace at its time; sigrok-cli's own
// nRF24L01 and CC1101 decoders read whole bench runs of V202 and FrSky X
// with no warning but the BK2421 bank switch and find the register writes
// of the trace; the timeline is a picture of the asked size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {
const fs::path fixtures = fs::path(TARVIX_SOURCE_DIR) / "tests" / "fixtures" / "radio-trace";

// One chip frame of a trace: its time in microseconds and, for the default
// millisecond clock, whether the time is a whole millisecond.
struct TraceFrame {
    std::string module;
    unsigned long long us = 0;
    bool whole_ms = false;
    bool in_order = true;  // no earlier line of the trace has a later time
    std::vector<unsigned> tx, rx;
};

std::vector<TraceFrame> trace_frames(const std::string &text) {
    std::vector<TraceFrame> v;
    std::istringstream in(text);
    unsigned long long latest = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string time, kind;
        TraceFrame f;
        if (!(w >> time >> f.module >> kind) || kind != "tx") continue;
        if (f.module == "USBHID" || f.module == "PPM") continue;
        const size_t dot = time.find('.');
        f.whole_ms = dot == std::string::npos;
        f.us = std::stoull(time.substr(0, dot)) * 1000 + (f.whole_ms ? 0 : std::stoull(time.substr(dot + 1)));
        f.in_order = f.us >= latest;
        latest = std::max(latest, f.us);
        std::string b;
        bool bad = false;
        while (w >> b && b != "rx") {
            if (b.size() != 2 || !isxdigit((unsigned char)b[0]) || !isxdigit((unsigned char)b[1])) bad = true;
            if (!bad) f.tx.push_back((unsigned)std::stoul(b, nullptr, 16));
        }
        while (w >> b && b[0] != '+') f.rx.push_back((unsigned)std::stoul(b, nullptr, 16));
        if (!bad && !f.tx.empty() && f.tx.size() == f.rx.size()) v.push_back(f);
    }
    return v;
}

// A Value Change Dump: the wires by name and their changes in file order.
struct Vcd {
    std::string timescale;
    std::map<std::string, std::string> code_of;  // name -> identifier code
    std::vector<std::string> names;              // in declaration order
    struct Change {
        unsigned long long t;
        std::string code;
        int value;
    };
    std::vector<Change> changes;
    bool ok = false;
};

Vcd read_vcd(const fs::path &p) {
    Vcd v;
    std::ifstream in(p);
    std::string word;
    unsigned long long now = 0;
    bool defs = true;
    while (in >> word) {
        if (defs) {
            if (word == "$timescale") {
                std::string part;
                while (in >> part && part != "$end") v.timescale += (v.timescale.empty() ? "" : " ") + part;
            } else if (word == "$var") {
                std::string type, width, code, name, end;
                in >> type >> width >> code >> name >> end;
                v.code_of[name] = code;
                v.names.push_back(name);
            } else if (word == "$enddefinitions") {
                in >> word;
                defs = false;
            }
            continue;
        }
        if (word[0] == '#') {
            const unsigned long long t = std::stoull(word.substr(1));
            if (t < now) return v;  // time must never run backwards
            now = t;
        } else if (word[0] == '0' || word[0] == '1') {
            v.changes.push_back({now, word.substr(1), word[0] - '0'});
        }
    }
    v.ok = true;
    return v;
}

struct SpiFrame {
    unsigned long long start;  // chip select falling, in dump ticks
    std::vector<unsigned> mosi, miso;
};

// The frames on one chip's four wires, read as SPI mode 0, most significant
// bit first: data read at each rising clock edge while chip select is low.
std::vector<SpiFrame> spi_frames(const Vcd &v, const std::string &prefix) {
    std::vector<SpiFrame> frames;
    const std::string cs = v.code_of.at(prefix + "cs"), clk = v.code_of.at(prefix + "clk"),
                      mosi = v.code_of.at(prefix + "mosi"), miso = v.code_of.at(prefix + "miso");
    std::map<std::string, int> now{{cs, 1}, {clk, 0}, {mosi, 0}, {miso, 0}}, before = now;
    SpiFrame f{};
    unsigned o = 0, i = 0, bits = 0;
    bool in_frame = false;
    size_t k = 0;
    while (k < v.changes.size()) {
        const unsigned long long t = v.changes[k].t;
        for (; k < v.changes.size() && v.changes[k].t == t; k++)
            if (now.count(v.changes[k].code)) now[v.changes[k].code] = v.changes[k].value;
        if (before[cs] == 1 && now[cs] == 0) {
            f = SpiFrame{t, {}, {}};
            o = i = bits = 0;
            in_frame = true;
        }
        if (in_frame && now[cs] == 0 && before[clk] == 0 && now[clk] == 1) {
            o = o << 1 | (unsigned)now[mosi];
            i = i << 1 | (unsigned)now[miso];
            if (++bits == 8) {
                f.mosi.push_back(o);
                f.miso.push_back(i);
                o = i = bits = 0;
            }
        }
        if (in_frame && before[cs] == 0 && now[cs] == 1) {
            if (bits == 0) frames.push_back(f);
            in_frame = false;
        }
        before = now;
    }
    return frames;
}

std::string hex(const std::vector<unsigned> &b) {
    std::string s;
    char t[4];
    for (unsigned x : b) {
        snprintf(t, sizeof t, "%02X", x);
        s += s.empty() ? t : std::string(" ") + t;
    }
    return s;
}

constexpr unsigned long long TICKS_PER_US = 100;  // the dump's 10 ns tick

// Every frame of `module` in the trace is on its wires in order, starting no
// earlier than its time; frames of one millisecond of the default clock lie
// within it (the fixtures never fill the bus), and frames at an exact
// microsecond start there unless the frame before still holds the bus. A
// frame whose time is earlier than a line before it (the fixtures are cut
// from several runs) comes after that line's frames.
void expect_frames(const std::vector<TraceFrame> &all, const Vcd &v, const std::string &module,
                   const std::string &prefix) {
    std::vector<TraceFrame> want;
    for (const TraceFrame &f : all)
        if (f.module == module) want.push_back(f);
    const std::vector<SpiFrame> got = spi_frames(v, prefix);
    ASSERT_EQ(got.size(), want.size()) << module;
    unsigned long long prev_end = 0;
    for (size_t k = 0; k < got.size(); k++) {
        EXPECT_EQ(hex(got[k].mosi), hex(want[k].tx)) << module << " frame " << k;
        EXPECT_EQ(hex(got[k].miso), hex(want[k].rx)) << module << " frame " << k;
        const unsigned long long at = want[k].us * TICKS_PER_US;
        EXPECT_GE(got[k].start, at) << module << " frame " << k;
        if (!want[k].in_order) {
            EXPECT_GE(got[k].start, k ? got[k - 1].start : 0) << module << " frame " << k;
        } else if (want[k].whole_ms) {
            EXPECT_LT(got[k].start, at + 1000 * TICKS_PER_US) << module << " frame " << k;
        } else if (got[k].start != at) {
            EXPECT_LT(got[k].start, prev_end + 50) << module << " frame " << k << " later than the bus needs";
        }
        // 10 ns ticks, 0.8 us a byte: the frame holds the bus about that long.
        prev_end = got[k].start + got[k].mosi.size() * 80;
    }
}

struct TraceToolTest : ::testing::Test {
    fs::path dir;
    void SetUp() override { dir = emurun::fresh_dir("tarvix-trace-views"); }
    void TearDown() override { fs::remove_all(dir); }
};

// A bench run of `model` for `wait_ms` with protocol time in microseconds;
// the trace's path.
fs::path bench_trace(const fs::path &dir, const std::string &model, int wait_ms) {
    emurun::copy_shipped_data(dir / "data");
    std::ofstream(dir / "data" / "models" / "model1.ini") << model;
    const auto r = emurun::run_script(dir, "wait " + std::to_string(wait_ms) + "\n", "data",
                                      "--mute --radio-bench --radio-time real --trace-radio trace");
    EXPECT_EQ(r.status, 0) << r.err;
    return dir / "trace";
}

std::vector<std::string> lines_with(const std::string &text, const std::string &what) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find(what) != std::string::npos) v.push_back(l);
    return v;
}
}  // namespace

TEST_F(TraceToolTest, DumpCarriesEveryFrameOfEachChip) {
    TOOLRUN_NEED_PYTHON();
    struct Case {
        const char *fixture, *chip, *module;
    } cases[] = {
        {"cyrf6936", "cyrf6936", "CYRF6936"}, {"a7105", "A7105", "A7105"},
        {"cc2500", "cc2500", "CC2500"},       {"nrf24l01", "nrf24l01", "NRF24L01"},
        {"other", "nrf24l01", "NRF24L01"},  // a frame the trace cut: its first 256 bytes
    };
    for (const Case &c : cases) {
        const fs::path trace = fixtures / (std::string(c.fixture) + ".trace");
        const auto r =
            toolrun::tool("radio-trace", toolrun::quote(trace) + " --vcd " + toolrun::quote(dir / "one.vcd") +
                                             " --chip " + c.chip);
        ASSERT_EQ(r.status, 0) << c.fixture;
        const Vcd v = read_vcd(dir / "one.vcd");
        ASSERT_TRUE(v.ok) << c.fixture;
        EXPECT_EQ(v.timescale, "10 ns");
        // The names and order of sigrok's SPI decoder inputs.
        EXPECT_EQ(v.names, (std::vector<std::string>{"clk", "miso", "mosi", "cs"})) << c.fixture;
        expect_frames(trace_frames(scratch::slurp(trace)), v, c.module, "");
    }
}

TEST_F(TraceToolTest, DumpOfAWholeTraceHasFourWiresPerChip) {
    TOOLRUN_NEED_PYTHON();
    // Every chip, the switch board, PPM and USB lines, and a real-time part
    // with several frames at one microsecond.
    std::string text;
    for (const char *f : {"cyrf6936", "a7105", "cc2500", "nrf24l01", "other"})
        text += scratch::slurp(fixtures / (std::string(f) + ".trace"));
    text +=
        "150000.000 NRF24L01 tx E1 rx 0E\n"
        "150000.000 NRF24L01 tx 27 70 rx 0E 00\n"
        "150000.150 NRF24L01 tx 25 14 rx 0E 00\n"
        "150000.150 NRF24L01 tx A0 01 02 03 04 05 06 07 08 rx 0E 00 00 00 00 00 00 00 00\n"
        "150004.150 NRF24L01 tx 07 FF rx 2E 2E\n"
        "150004.150 NRF24L01 receive 01 02 03\n";
    scratch::write(dir / "all.trace", text);
    const auto r = toolrun::tool(
        "radio-trace", toolrun::quote(dir / "all.trace") + " --vcd " + toolrun::quote(dir / "all.vcd"));
    ASSERT_EQ(r.status, 0);
    const Vcd v = read_vcd(dir / "all.vcd");
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.names.size(), 5u * 4u);
    const std::vector<TraceFrame> frames = trace_frames(text);
    for (const char *m : {"CYRF6936", "A7105", "CC2500", "NRF24L01", "MULTIMOD"})
        expect_frames(frames, v, m, std::string(m) + "_");
    // The frames at 150000.150 ms: the first exactly there, the payload
    // right after it.
    const std::vector<SpiFrame> nrf = spi_frames(v, "NRF24L01_");
    ASSERT_GE(nrf.size(), 3u);
    EXPECT_EQ(nrf[nrf.size() - 3].start, 150000150ull * TICKS_PER_US);
    EXPECT_EQ(hex(nrf[nrf.size() - 1].mosi), "07 FF");
    EXPECT_EQ(nrf[nrf.size() - 1].start, 150004150ull * TICKS_PER_US);
}

TEST_F(TraceToolTest, WrongArgumentsAndFiles) {
    TOOLRUN_NEED_PYTHON();
    const std::string trace = toolrun::quote(fixtures / "cc2500.trace");
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {trace + " --vcd " + toolrun::quote(dir / "x.vcd") + " --chip NOSUCH", 2},
        {trace + " --chip cc2500", 2},
        {trace + " --vcd", 2},
        {trace + " --timeline " + toolrun::quote(dir / "x.png") + " --size 20x20", 2},
        {trace + " --bogus x", 2},
        {toolrun::quote(dir / "missing") + " --vcd " + toolrun::quote(dir / "x.vcd"), 1},
        {trace + " --vcd " + toolrun::quote(dir / "no" / "such" / "dir.vcd"), 1},
    };
    for (const Case &c : cases) EXPECT_EQ(toolrun::tool("radio-trace", c.args).status, c.status) << c.args;
    // A chip absent from the trace: an idle dump and a word about it.
    const auto r = toolrun::tool(
        "radio-trace", trace + " --vcd " + toolrun::quote(dir / "idle.vcd") + " --chip a7105", true);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("no A7105 frames"), std::string::npos) << r.out;
    const Vcd v = read_vcd(dir / "idle.vcd");
    EXPECT_TRUE(v.ok);
    EXPECT_TRUE(spi_frames(v, "").empty());
}

// Lines that are no frame a chip could have moved are left out of the dump
// and counted; the good lines around them still come through.
TEST_F(TraceToolTest, BrokenLinesAreLeftOutAndCounted) {
    TOOLRUN_NEED_PYTHON();
    const std::string bad[] = {
        "1.2345 CC2500 tx 01 rx 00",    // four digits after the dot
        "abc CC2500 tx 01 rx 00",       // no time
        "5 CC2500 tx rx",               // no bytes
        "5 CC2500 tx 01 02 rx 00",      // fewer answered than sent
        "5 CC2500 tx 01 rx 00 +x",      // a cut count that is no number
        "5 CC2500 tx 1 rx 00",          // one digit
        "5 CC2500 receive",             // an empty packet
        "5 CC2500 receive ZZ",          // no hex
        "5 CC2500 tx 0\xc3\xa9 rx 00",  // not ASCII
    };
    std::string text = "1 CC2500 tx 0A 22 rx 0F 0F\n";
    for (const std::string &b : bad) text += b + "\n";
    text += std::string("\x01\x02\xff binary\n") + "7 CC2500 tx 35 rx 0F\n";
    scratch::write(dir / "bad.trace", text);
    const auto r = toolrun::tool(
        "radio-trace",
        toolrun::quote(dir / "bad.trace") + " --vcd " + toolrun::quote(dir / "bad.vcd") + " --chip cc2500",
        true);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "radio-trace: 9 lines not understood, left out\n");
    const Vcd v = read_vcd(dir / "bad.vcd");
    ASSERT_TRUE(v.ok);
    const std::vector<SpiFrame> got = spi_frames(v, "");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(hex(got[0].mosi), "0A 22");
    EXPECT_EQ(hex(got[1].mosi), "35");
    EXPECT_EQ(got[1].start, 7ull * 1000 * TICKS_PER_US);  // at 7 ms
}

// sigrok's nRF24L01 decoder knows the ACTIVATE command only with 0x73 (the
// nRF24L01's feature switch), so the BK2421 bank switch (ACTIVATE 0x53)
// that V202 sends is reported as "wrong data"; nothing else may be.
TEST_F(TraceToolTest, SigrokDecodesV202OnTheNrf24l01) {
    TOOLRUN_NEED_PYTHON();
    TOOLRUN_NEED_SIGROK();
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path trace = bench_trace(
        dir, "name=V2\n[radio]\nprotocol=V202\nnum_channels=8\n[protocol_opts]\nRe-bind=Yes\n", 400);
    ASSERT_EQ(toolrun::tool("radio-trace", toolrun::quote(trace) + " --vcd " + toolrun::quote(dir / "v.vcd") +
                                               " --chip nrf24l01")
                  .status,
              0);
    const std::string in = "sigrok-cli -I vcd -i " + toolrun::quote(dir / "v.vcd") + " -P spi,nrf24l01 ";
    const auto warn = toolrun::shell(in + "-A nrf24l01=warnings", true);
    ASSERT_EQ(warn.status, 0) << warn.out;
    std::vector<TraceFrame> frames = trace_frames(scratch::slurp(trace));
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const TraceFrame &f) { return f.module != "NRF24L01"; }),
                 frames.end());
    size_t bank_switches = 0;
    for (const TraceFrame &f : frames)
        bank_switches += f.tx.size() == 2 && f.tx[0] == 0x50 && f.tx[1] == 0x53;
    ASSERT_GT(bank_switches, 0u);
    const std::vector<std::string> warnings = lines_with(warn.out, "nrf24l01-1:");
    EXPECT_EQ(warnings.size(), bank_switches) << warn.out;
    for (const std::string &w : warnings) EXPECT_EQ(w, "nrf24l01-1: wrong data for \"ACTIVATE\" command");

    // Register writes: W_REGISTER (0x20 + register) and its bytes, which the
    // decoder shows as one number, the last byte sent first.
    static const char *const regs[] = {"CONFIG",     "EN_AA",      "EN_RXADDR",  "SETUP_AW",   "SETUP_RETR",
                                       "RF_CH",      "RF_SETUP",   "STATUS",     "OBSERVE_TX", "RPD",
                                       "RX_ADDR_P0", "RX_ADDR_P1", "RX_ADDR_P2", "RX_ADDR_P3", "RX_ADDR_P4",
                                       "RX_ADDR_P5", "TX_ADDR",    "RX_PW_P0",   "RX_PW_P1",   "RX_PW_P2",
                                       "RX_PW_P3",   "RX_PW_P4",   "RX_PW_P5",   "FIFO_STATUS"};
    std::vector<std::string> want;
    for (const TraceFrame &f : frames) {
        if (f.tx[0] < 0x20 || f.tx[0] >= 0x20 + 24 || f.tx.size() < 2) continue;
        std::string value;
        char b[3];
        for (size_t k = f.tx.size() - 1; k >= 1; k--) {
            snprintf(b, sizeof b, "%02X", f.tx[k]);
            value += b;
        }
        want.push_back(std::string("nrf24l01-1: Cmd W_REGISTER: ") + regs[f.tx[0] - 0x20] + " = \"" + value +
                       "\"");
    }
    ASSERT_GT(want.size(), 50u);
    const auto cmds = toolrun::shell(in + "-A nrf24l01=commands", true);
    EXPECT_EQ(lines_with(cmds.out, "W_REGISTER:"), want);
    // And every payload the module sent.
    size_t payloads = 0;
    for (const TraceFrame &f : frames) payloads += f.tx[0] == 0xA0;
    EXPECT_EQ(lines_with(cmds.out, "Cmd W_TX_PAYLOAD").size(), payloads);
}

// The CC2500 speaks the CC1101's register map; sigrok's CC1101 decoder
// reads a FrSky X run with no warning and finds every register write.
// sigrok-cli 0.7.2 crashes when asked for that decoder's warning row alone,
// so every one of its lines must be one of its decoded forms.
TEST_F(TraceToolTest, SigrokDecodesFrskyXOnTheCc1101) {
    TOOLRUN_NEED_PYTHON();
    TOOLRUN_NEED_SIGROK();
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path trace = bench_trace(
        dir,
        "name=FX\n[radio]\nprotocol=FrskyX\nnum_channels=8\nfixed_id=123456\n[protocol_opts]\nTelemetry=On\n",
        160);
    ASSERT_EQ(toolrun::tool("radio-trace", toolrun::quote(trace) + " --vcd " + toolrun::quote(dir / "x.vcd") +
                                               " --chip cc2500")
                  .status,
              0);
    const std::string in = "sigrok-cli -I vcd -i " + toolrun::quote(dir / "x.vcd") + " -P spi,cc1101 ";
    const auto all = toolrun::shell(in + "-A cc1101", true);
    ASSERT_EQ(all.status, 0) << all.out.substr(0, 2000);
    const std::regex decoded(
        R"(cc1101-1: (Strobe S[A-Z]+|(Burst )?(write|read): [A-Z0-9_]+ \([0-9A-F]{2}\) = [0-9A-F ]+|)"
        R"(Write: [A-Z0-9_]+ \([0-9A-F]{2}\) = [0-9A-F]{2}|Read: [A-Z0-9_]+ \([0-9A-F]{2}\) = [0-9A-F]{2}|)"
        R"(Status read: [A-Z0-9_]+ \([0-9A-F]{2}\) = [0-9A-F]{2}|Status = [0-9A-F]{2}; STATE is [A-Z_]+, .*))");
    size_t lines = 0;
    for (const std::string &l : lines_with(all.out, "")) {
        lines++;
        EXPECT_TRUE(std::regex_match(l, decoded)) << l;
    }
    EXPECT_GT(lines, 1000u);
    // Writes of a register or a burst from one (header without the read
    // bit, below the strobes, or the PA table and FIFO): "(AA) = VV ...".
    std::vector<std::string> want;
    for (const TraceFrame &f : trace_frames(scratch::slurp(trace))) {
        if (f.module != "CC2500" || f.tx.size() < 2 || (f.tx[0] & 0x80)) continue;
        const unsigned addr = f.tx[0] & 0x3F;
        if (addr >= 0x30 && addr <= 0x3D) continue;
        char a[8];
        snprintf(a, sizeof a, "(%02X)", addr);
        want.push_back(std::string(a) + " = " + hex({f.tx.begin() + 1, f.tx.end()}));
    }
    ASSERT_GT(want.size(), 100u);
    std::vector<std::string> got;
    const std::regex write(R"(cc1101-1: (Burst write|Write): .* (\([0-9A-F]{2}\) = .*))");
    std::smatch m;
    for (const std::string &l : lines_with(all.out, "rite: "))
        if (std::regex_match(l, m, write)) got.push_back(m[2]);
    EXPECT_EQ(got, want);
}

// The picture, and the numbers it shows for each chip that sent or
// listened: packets sent (each chip's transmit command), the channels they
// went out on, packets received, receive slots and addresses in use.
TEST_F(TraceToolTest, TimelineIsAPictureOfTheAskedSize) {
    TOOLRUN_NEED_PYTHON();
    TOOLRUN_NEED_MATPLOTLIB();
    std::string fixtures_text;
    for (const char *f : {"cyrf6936", "a7105", "cc2500", "nrf24l01", "other"})
        fixtures_text += scratch::slurp(fixtures / (std::string(f) + ".trace"));
    // Bind on one address and channel, then data on another address hopping
    // over two channels, then a receive slot with a packet in it.
    const std::string phases =
        "0 NRF24L01 tx 30 66 88 68 68 68 rx 0E 00 00 00 00 00\n"
        "0 NRF24L01 tx 25 02 rx 0E 00\n"
        "1 NRF24L01 tx A0 01 rx 0E 00\n"
        "2 NRF24L01 tx A0 02 rx 0E 00\n"
        "3 NRF24L01 tx 30 11 22 33 44 55 rx 0E 00 00 00 00 00\n"
        "3 NRF24L01 tx 25 10 rx 0E 00\n"
        "4 NRF24L01 tx A0 03 rx 0E 00\n"
        "4 NRF24L01 tx 25 20 rx 0E 00\n"
        "5 NRF24L01 tx A0 04 rx 0E 00\n"
        "5 NRF24L01 tx 20 0F rx 0E 00\n"
        "6 NRF24L01 receive 01 02\n"
        "6 NRF24L01 tx 20 0E rx 40 00\n";
    struct Case {
        std::string trace, args;
        int w, h;
        std::string summary;
    } cases[] = {
        {fixtures_text, "", 1200, 800,
         "CYRF6936: 1 packet sent on 1 channel, 1 received, receiver on 1 time, 1 address\n"
         "A7105: 1 packet sent on 1 channel, 1 received, receiver on 1 time, 1 address\n"
         "CC2500: 1 packet sent on 1 channel, 1 received, receiver on 1 time, 1 address\n"
         "NRF24L01: 2 packets sent on 1 channel, 1 received, receiver on 1 time, 1 address\n"},
        {phases, " --size 640x480", 640, 480,
         "NRF24L01: 4 packets sent on 3 channels, 1 received, receiver on 1 time, 2 addresses\n"},
    };
    for (const Case &c : cases) {
        scratch::write(dir / "t.trace", c.trace);
        const auto r = toolrun::tool("radio-trace", toolrun::quote(dir / "t.trace") + " --timeline " +
                                                        toolrun::quote(dir / "t.png") + c.args);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, c.summary) << c.args;
        EXPECT_TRUE(toolrun::picture_of_size(dir / "t.png", c.w, c.h)) << c.args;
        fs::remove(dir / "t.png");
    }
}
