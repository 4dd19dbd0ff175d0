// A DEVO model flown for 30 s of firmware time in the headless emulator: the
// radio trace must show the packets on their schedule with the right bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
struct Line {
    unsigned ms;
    std::string module;
    std::vector<unsigned> tx, rx;
};

std::vector<unsigned> bytes(std::istringstream &in, std::string &next) {
    std::vector<unsigned> v;
    std::string w;
    next.clear();
    while (in >> w) {
        if (w.size() != 2 || !isxdigit((unsigned char)w[0]) || !isxdigit((unsigned char)w[1])) {
            next = w;
            break;
        }
        v.push_back((unsigned)std::stoul(w, nullptr, 16));
    }
    return v;
}

// "<ms> <MODULE> tx <hex bytes> rx <hex bytes>"
bool parse(const std::string &text, Line &l) {
    std::istringstream in(text);
    std::string tx, rx;
    if (!(in >> l.ms >> l.module >> tx) || tx != "tx") return false;
    l.tx = bytes(in, rx);
    if (rx != "rx") return false;
    std::string rest;
    l.rx = bytes(in, rest);
    return rest.empty() && l.rx.size() == l.tx.size();
}
}  // namespace

TEST(ProtocolTrace, DevoModelFor30Seconds) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path dir = emurun::fresh_dir("tarvix-devo-trace");
    fs::create_directories(dir / "data" / "models");
    std::ofstream(dir / "data" / "models" / "model1.ini") << "name=Trace\n[radio]\nprotocol=DEVO\n"
                                                             "num_channels=8\nfixed_id=123456\n";
    ASSERT_EQ(emurun::run_script(dir, "wait 30000\n", "data", "--mute --trace-radio trace", true).status, 0);

    std::ifstream in(dir / "trace");
    std::vector<Line> lines;
    std::string text;
    while (std::getline(in, text)) {
        Line l;
        ASSERT_TRUE(parse(text, l)) << text;
        EXPECT_EQ(l.module, "CYRF6936");
        EXPECT_EQ(l.rx, l.tx);  // the stand-in chip echoes
        lines.push_back(l);
    }
    ASSERT_FALSE(lines.empty());
    unsigned start = lines.front().ms;

    std::vector<Line> packets;
    std::vector<unsigned> channels;
    for (const auto &l : lines) {
        if (l.tx.size() == 17 && l.tx[0] == 0xA0) packets.push_back(l);
        if (l.tx.size() == 2 && l.tx[0] == 0x80 && l.ms > start) channels.push_back(l.tx[1]);
    }
    // One packet every 2400 ms from the start: 12 fit in 30 s.
    ASSERT_EQ(packets.size(), 12u);
    unsigned data_packets = 0;
    for (size_t i = 0; i < packets.size(); i++) {
        const Line &p = packets[i];
        EXPECT_EQ(p.ms, start + 2400 * (i + 1)) << "packet " << i;
        // The fixed id 123456 (0x01E240) closes every packet; nine data packets
        // (two groups for 8 channels) and then a failsafe beacon.
        EXPECT_EQ(p.tx[14], 0x40u);
        EXPECT_EQ(p.tx[15], 0xE2u);
        EXPECT_EQ(p.tx[16], 0x01u);
        // The groups alternate over the data packets; the beacon does not count.
        unsigned expect_head = i == 9 ? 0x87 : 0x8B + data_packets++ % 2;
        EXPECT_EQ(p.tx[1], expect_head) << "packet " << i;
        EXPECT_EQ(p.tx[11], 0x80u | (3 - i % 4)) << "packet " << i;
    }
    // Telemetry is on by default: the link hops after every fourth packet.
    EXPECT_EQ(channels, (std::vector<unsigned>{0x08, 0x0C, 0x04}));
    fs::remove_all(dir);
}
