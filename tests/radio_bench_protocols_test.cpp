// Protocols on the radio bench in whole headless runs: V202's sends complete
// (or wait) as the chip's acknowledge setting says, J6Pro's bind handshake
// with a receiver's echo, and telemetry received from a script reaching the
// monitor. Packets are written here from the layouts the modules document.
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
const fs::path bench_dir = fs::path(TARVIX_SOURCE_DIR) / "tests" / "bench_scripts";

// One trace line: "<ms>[.<us>] <MODULE> tx <hex> rx <hex>" or
// "<time> <MODULE> receive <hex>"; the time in microseconds.
struct Line {
    unsigned long long us = 0;
    std::string module, kind;
    std::vector<unsigned> tx, rx;
};

std::vector<Line> read_trace(const fs::path &p) {
    std::vector<Line> v;
    std::ifstream in(p);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        std::string time;
        Line l;
        if (!(words >> time >> l.module >> l.kind)) continue;  // PPM / USBHID have no chip frame
        const size_t dot = time.find('.');
        l.us = std::stoull(time.substr(0, dot)) * 1000 +
               (dot == std::string::npos ? 0 : std::stoull(time.substr(dot + 1)));
        std::string w;
        while (words >> w && w != "rx") l.tx.push_back((unsigned)std::stoul(w, nullptr, 16));
        while (words >> w) l.rx.push_back((unsigned)std::stoul(w, nullptr, 16));
        v.push_back(l);
    }
    return v;
}

// A fresh data directory from the shipped one, model 1 replaced by `model`.
fs::path prepare(const std::string &prefix, const std::string &model) {
    const fs::path dir = emurun::fresh_dir(prefix);
    emurun::copy_shipped_data(dir / "data");
    std::ofstream(dir / "data" / "models" / "model1.ini") << model;
    return dir;
}

std::string hex(const std::vector<unsigned> &bytes) {
    std::string s;
    char b[4];
    for (unsigned v : bytes) {
        snprintf(b, sizeof b, " %02X", v & 0xFF);
        s += b;
    }
    return s;
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

::testing::AssertionResult same_picture(const fs::path &got, const fs::path &want) {
    pngio::Image a, b;
    if (!pngio::read(got.string(), &a)) return ::testing::AssertionFailure() << "no screenshot " << got;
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

// V202 turns auto-acknowledge off (EN_AA 0), so a bench chip reports every
// payload sent whether or not a receiver answers; the echo bus never does.
TEST(RadioBenchProtocols, V202SendsPacketAfterPacketOnTheBench) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    struct Case {
        std::string options;
        bool completes;
    } cases[] = {
        {"--radio-bench --radio-time real", true},
        {"--radio-bench noack --radio-time real", true},
        {"--radio-time real", false},
    };
    for (const Case &c : cases) {
        const fs::path dir = prepare("tarvix-bench-v202",
                                     "name=V2\n[radio]\nprotocol=V202\nnum_channels=8\n"
                                     "[protocol_opts]\nRe-bind=Yes\n");
        const auto r =
            emurun::run_script(dir, "wait 1000\n", "data", "--mute --trace-radio trace " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<Line> packets;
        for (const Line &l : read_trace(dir / "trace"))
            if (l.module == "NRF24L01" && l.kind == "tx" && l.tx.size() == 17 && l.tx[0] == 0xA0)
                packets.push_back(l);
        const size_t waits = count(r.out, "Packet not sent yet\n");
        if (!c.completes) {
            // The first payload never leaves: the module retries every 100 us.
            EXPECT_EQ(packets.size(), 1u) << c.options;
            EXPECT_GT(waits, 1000u) << c.options;
            continue;
        }
        EXPECT_EQ(waits, 0u) << c.options << "\n" << r.out.substr(0, 2000);
        // Started at 100 ms, 50 ms to the first callback, 150 us to power
        // up, then one every 4000 us.
        ASSERT_GE(packets.size(), 200u) << c.options;
        EXPECT_EQ(packets[0].us, 150150u) << c.options;
        for (size_t i = 1; i < packets.size(); i++)
            ASSERT_EQ(packets[i].us - packets[i - 1].us, 4000u) << c.options << " packet " << i;
        for (size_t i = 0; i < 8; i++) {
            const std::vector<unsigned> &p = packets[i].tx;  // p[1..16] the payload
            unsigned sum = 0;
            for (int k = 1; k <= 15; k++) sum += p[k];
            EXPECT_EQ(p[16], sum & 0xFF) << c.options << " packet " << i;
            // Five bind packets: controls and trims zero, 0xC0 in the low
            // flag byte; then data with the trims centred at 0x40.
            const bool bind = i < 5;
            EXPECT_EQ(p[5], bind ? 0x00u : 0x40u) << c.options << " packet " << i << hex(p);
            EXPECT_EQ(p[15], bind ? 0xC0u : 0x00u) << c.options << " packet " << i << hex(p);
            EXPECT_EQ(hex({p[8], p[9], p[10]}), hex({packets[0].tx[8], packets[0].tx[9], packets[0].tx[10]}));
        }
    }
}

// CFlie keeps auto-acknowledge on (SETUP_RETR 0x13: 3 retransmits, 500 us
// apart) and looks at STATUS every 500 us after a packet. With a receiver
// the first look finds TX_DS; without one (noack) the chip sends the 10
// bytes four times, 180 us each, so MAX_RT shows 4 x 180 + 3 x 500 = 2220 us
// after the payload: the fifth look, after four that find nothing yet.
TEST(RadioBenchProtocols, CflieWaitsForItsAcknowledge) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    for (const std::string bench : {"--radio-bench", "--radio-bench noack"}) {
        const bool ack = bench == "--radio-bench";
        const fs::path dir =
            prepare("tarvix-bench-cflie", "name=CF\n[radio]\nprotocol=CFlie\nnum_channels=6\nfixed_id=110\n");
        const auto r = emurun::run_script(dir, "wait 400\n", "data",
                                          "--mute --radio-time real --trace-radio trace " + bench);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<unsigned long long> sent;
        std::vector<std::vector<std::pair<unsigned long long, unsigned>>> looks;  // per payload: time, STATUS
        for (const Line &l : read_trace(dir / "trace")) {
            if (l.module != "NRF24L01" || l.kind != "tx") continue;
            if (l.tx.size() == 11 && l.tx[0] == 0xA0) {
                sent.push_back(l.us);
                looks.emplace_back();
            } else if (!sent.empty() && l.tx.size() == 2 && l.tx[0] == 0x07 && l.rx.size() == 2) {
                looks.back().push_back({l.us - sent.back(), l.rx[1] & 0x70u});
            }
        }
        ASSERT_GE(sent.size(), 20u) << bench;
        for (size_t i = 0; i + 1 < sent.size(); i++) {
            ASSERT_FALSE(looks[i].empty()) << bench << " packet " << i;
            // The first STATUS that is not "still sending" and when it came.
            size_t k = 0;
            while (k < looks[i].size() && looks[i][k].second == 0) k++;
            ASSERT_LT(k, looks[i].size()) << bench << " packet " << i;
            EXPECT_EQ(looks[i][k].second, ack ? 0x20u : 0x10u) << bench << " packet " << i;
            EXPECT_EQ(looks[i][k].first, ack ? 500u : 2500u) << bench << " packet " << i;
            EXPECT_EQ(k, ack ? 0u : 4u) << bench << " packet " << i;
        }
    }
}

// J6Pro binds only when the receiver echoes the transmitter's id (the bench
// chip's manufacturing id, unchanged by a model without a fixed id) in a
// complete 15-byte reply starting 0x03; the transmitter then sends the reply
// back six times with 0x05 first and goes on to data on its own link codes.
TEST(RadioBenchProtocols, J6ProBindsOnTheReceiversEcho) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const std::vector<unsigned> mfg = {0x4E, 0x1B, 0x72, 0xC3, 0x09, 0x5D};
    struct Case {
        std::string reply;
        bool binds;
    } cases[] = {
        {"03 11 22 4E 1B 72 C3 09 5D A1 A2 A3 A4 A5 A6", true},
        {"03 11 22 4E 1B 72 C3 09 5E A1 A2 A3 A4 A5 A6", false},  // not our id
        {"04 11 22 4E 1B 72 C3 09 5D A1 A2 A3 A4 A5 A6", false},  // not a reply
        {"03 11 22 4E 1B 72 C3 09 5D A1 A2 A3 A4 A5", false},     // 14 bytes
        {"03 11 22 4E 1B 72 C3 09 5D A1 A2 A3 A4 A5 A6 A7", false},
    };
    for (const Case &c : cases) {
        const fs::path dir =
            prepare("tarvix-bench-j6pro", "name=J6\n[radio]\nprotocol=J6Pro\nnum_channels=6\n");
        // Model menu, Model setup, its Bind button; the reply goes on the air
        // while the transmitter calls.
        const std::string script =
            "wait 1000\nkey enter\nwait 200\nkey enter\nwait 200\nkey enter\nwait 200\nkey enter\nwait 300\n"
            "print page\ntouch 348 236\nwait 100\nreceive CYRF6936 " +
            c.reply + "\nwait 500\n";
        const auto r = emurun::run_script(dir, script, "data",
                                          "--mute --radio-bench --radio-time real --trace-radio trace");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_NE(r.out.find("page: 9 Model setup"), std::string::npos) << r.out;
        const std::vector<Line> trace = read_trace(dir / "trace");
        size_t calls = 0, echoes = 0, data = 0, received = 0;
        bool seed_lsb = false, seed_msb = false, sop = false;
        for (const Line &l : trace) {
            if (l.module != "CYRF6936") continue;
            if (l.kind == "receive") {
                received++;
                continue;
            }
            const std::vector<unsigned> &t = l.tx;
            if (t.size() == 10 && t[0] == 0xA0) {
                // 0x01 0x01 0x56 and the id: nothing else may follow data.
                EXPECT_EQ(hex(t),
                          hex({0xA0, 0x01, 0x01, 0x56, mfg[0], mfg[1], mfg[2], mfg[3], mfg[4], mfg[5]}));
                EXPECT_EQ(data, 0u);
                calls++;
            }
            if (t.size() == 16 && t[0] == 0xA0) {
                std::vector<unsigned> want = {0xA0, 0x05};
                std::istringstream in(c.reply);
                for (std::string b; in >> b;) want.push_back((unsigned)std::stoul(b, nullptr, 16));
                want.erase(want.begin() + 2);  // the reply's own 0x03
                EXPECT_EQ(hex(t), hex(want));
                echoes++;
            }
            // The model starts sending data at power-on; count what follows
            // the Bind button.
            if (calls && t.size() == 17 && t[0] == 0xA0 && t[1] == 0xAA) data++;
            // The data link's CRC seed and SOP row from the id:
            // ((m2 + m3 - m4 + m5) << 8 | (m1 - m4 + m5)) = 0x896F, row
            // (m0 + m1 + m2 + m3 - m5) mod 19 = 8.
            if (data == 0 && echoes == 6) {
                if (t.size() == 2 && t[0] == 0x95 && t[1] == 0x6F) seed_lsb = true;
                if (t.size() == 2 && t[0] == 0x96 && t[1] == 0x89) seed_msb = true;
                if (hex(t) == hex({0xA2, 0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49})) sop = true;
            }
        }
        EXPECT_EQ(received, 1u) << c.reply;
        EXPECT_GE(calls, 3u) << c.reply;
        if (c.binds) {
            EXPECT_EQ(echoes, 6u) << c.reply;
            EXPECT_GE(data, 20u) << c.reply;
            EXPECT_TRUE(seed_lsb && seed_msb && sop) << c.reply;
        } else {
            EXPECT_EQ(echoes, 0u) << c.reply;
            EXPECT_EQ(data, 0u) << c.reply;
            EXPECT_GE(calls, 10u) << c.reply;  // still calling
        }
    }
}

// Telemetry end to end: each script navigates to the telemetry monitor,
// puts the receiver's packets (written from the module's documented layout,
// in the script's comments) on the air while the module runs, and takes a
// screenshot; the golden shows the values decoded from them.
TEST(RadioBenchProtocols, ReceivedTelemetryShowsOnTheMonitor) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    // Models with a fixed id bind no receiver at power-on (Hubsan's script
    // answers the handshake it always runs); CFlie's 110 is 1 Mbps, channel 10.
    const std::string on = "[protocol_opts]\nTelemetry=On\n";
    struct Case {
        std::string name, protocol, rest;
    } cases[] = {
        {"frsky", "Frsky", "fixed_id=123456\n" + on}, {"frskyx", "FrskyX", "fixed_id=123456\n" + on},
        {"dsm", "DSMX", "fixed_id=123456\n" + on},    {"afhds2a", "AFHDS-2A", "fixed_id=123456\n"},
        {"hubsan", "Hubsan4", "fixed_id=123456\n"},   {"bayang", "Bayang", "fixed_id=123456\n" + on},
        {"cflie", "CFlie", "fixed_id=110\n" + on},    {"inav", "iNAV", "fixed_id=123456\n" + on},
    };
    for (const Case &c : cases) {
        const fs::path dir =
            prepare("tarvix-bench-telem-" + c.name,
                    "name=Telem\n[radio]\nprotocol=" + c.protocol + "\nnum_channels=7\n" + c.rest);
        const std::string script = "bench_" + c.name + "_telemetry";
        const auto r = emurun::run(dir, "--mute --data data --radio-bench --radio-time real --script '" +
                                            (bench_dir / (script + ".script")).string() + "'");
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_NE(r.out.find("page: 29 Telemetry monitor"), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_TRUE(same_picture(dir / (script + ".png"), bench_dir / "golden" / (script + ".png")))
            << c.name;
    }
}
