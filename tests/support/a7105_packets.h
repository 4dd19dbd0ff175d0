// A7105 radio tests: bus frames (recorded in memory or read back from a
// --trace-radio file) turned into the packets the chip was given, each with
// the channel it went out on, and small readers for packet fields.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../protocol_test_util.h"

namespace a7105_test {

struct Frame {
    u32 ms;
    std::vector<u8> tx;
};

struct Packet {
    u32 ms;
    u8 channel;  // PLL_I written right after the FIFO
    std::vector<u8> bytes;
};

inline std::vector<Frame> frames(const std::vector<EmuSpiFrame> &buf, unsigned n) {
    std::vector<Frame> v;
    for (unsigned i = 0; i < n; i++)
        if (buf[i].module == A7105)
            v.push_back({buf[i].ms, std::vector<u8>(buf[i].tx, buf[i].tx + buf[i].len)});
    return v;
}

// The A7105 lines of a radio trace: "<ms> A7105 tx <hex...> rx <hex...>".
inline std::vector<Frame> trace_frames(const std::filesystem::path &file) {
    std::vector<Frame> v;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Frame f;
        std::string module, word;
        if (!(s >> f.ms >> module >> word) || module != "A7105" || word != "tx") continue;
        while (s >> word && word != "rx") f.tx.push_back((u8)std::stoul(word, nullptr, 16));
        v.push_back(f);
    }
    return v;
}

// FIFO writes (0xE0 0x05 then the bytes) with the channel of the 0x0F write
// that follows each.
inline std::vector<Packet> packets(const std::vector<Frame> &f) {
    std::vector<Packet> v;
    for (size_t i = 0; i < f.size(); i++) {
        if (f[i].tx.size() < 3 || f[i].tx[0] != 0xE0 || f[i].tx[1] != 0x05) continue;
        Packet p{f[i].ms, 0xFF, std::vector<u8>(f[i].tx.begin() + 2, f[i].tx.end())};
        if (i + 1 < f.size() && f[i + 1].tx.size() == 2 && f[i + 1].tx[0] == 0x0F) p.channel = f[i + 1].tx[1];
        v.push_back(p);
    }
    return v;
}

inline unsigned le16(const std::vector<u8> &p, size_t at) {
    return (unsigned)p[at] | ((unsigned)p[at + 1] << 8);
}
inline u32 be32(const std::vector<u8> &p, size_t at) {
    return ((u32)p[at] << 24) | ((u32)p[at + 1] << 16) | ((u32)p[at + 2] << 8) | p[at + 3];
}
inline u32 le32(const std::vector<u8> &p, size_t at) {
    return (u32)p[at] | ((u32)p[at + 1] << 8) | ((u32)p[at + 2] << 16) | ((u32)p[at + 3] << 24);
}
inline std::string hex(const std::vector<u8> &p) {
    return radio_test::hex(p.data(), (unsigned)p.size());
}
inline std::vector<std::string> hex_frames(const std::vector<Frame> &f) {
    std::vector<std::string> v;
    for (const auto &x : f) v.push_back(hex(x.tx));
    return v;
}

// The radio fixture with the A7105 fitted.
class A7105Test : public radio_test::RadioTest {
   protected:
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.module_enable[A7105].port = 0xAAAAAAAAu;
    }
    void start(u8 protocol) {
        Model.protocol = protocol;
        PROTOCOL_Init(1);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    }
    std::vector<Frame> a7105() { return frames(buf, count()); }
    std::vector<Packet> sent() { return packets(a7105()); }
};

}  // namespace a7105_test
