// The CC2500 protocols end to end in the headless emulator: a model with
// the protocol, a fixed id and one mixer per stick; the sticks move with key
// commands, and the channel values read back from the packets in the radio
// trace follow the channels the firmware prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
struct TracePacket {
    unsigned ms;
    std::vector<int> b;  // bytes after the FIFO header
};

// Transmit FIFO bursts of the CC2500 in "<ms> CC2500 tx <hex> rx <hex>" lines.
std::vector<TracePacket> fifo_writes(const fs::path &trace) {
    // Collects the transmit bursts in file order and passes over lines that do not have the
    // expected shape. A burst counts when its first byte is 0x7F and data follows, and that first
    // byte is dropped, so the readers index from the packet's own first byte.
    std::vector<TracePacket> v;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        unsigned ms;
        std::string module, word;
        if (!(s >> ms >> module >> word) || module != "CC2500" || word != "tx") continue;
        std::vector<int> bytes;
        while (s >> word && word != "rx") bytes.push_back(std::stoi(word, nullptr, 16));
        if (bytes.size() > 1 && bytes[0] == 0x7F)
            v.push_back({ms, std::vector<int>(bytes.begin() + 1, bytes.end())});
    }
    return v;
}

// Parses the first "channels:" line in the text, so a later print is reached by passing the text
// from that point on. The 9 skips the label itself. Without a label the result is empty, which the
// caller's size check catches.
std::vector<long> printed_channels(const std::string &out) {
    std::vector<long> v;
    const size_t at = out.find("channels:");
    if (at == std::string::npos) return v;
    std::istringstream s(out.substr(at + 9, out.find('\n', at) - at - 9));
    long x;
    while (s >> x) v.push_back(x);
    return v;
}

// Channel number -> value on the wire, for the data packets a reader knows.
using Reader = std::function<std::map<int, int>(const std::vector<int> &)>;
// Expected wire value of a channel value.
using Scale = std::function<int(long)>;

// One protocol under test. `read` returns an empty map for packets that are not the kind it
// decodes, and the test passes over them. `scale` restates the conversion from a channel value to
// the number on the wire. `after` must exceed the 1500 ms that the test lets pass after the keys.
struct Case {
    const char *protocol;
    unsigned before, after;  // ms of firmware time before and after the keys
    Reader read;
    Scale scale;
};

long clampl(long v, long lo, long hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

const Case cases[] = {
    {"Frsky", 3000, 3000,
     [](const std::vector<int> &b) {
         std::map<int, int> m;
         if (b.size() != 18 || b[0] != 0x11 || (b[1] == 0x03 && b[2] == 0x01)) return m;
         // Values have 12 bits: the low byte stands alone, and two channels share a byte for their
         // high nibbles, the even one in its lower half. Channel index 3 is b[9] plus the upper
         // half of b[11]. A channel value of 4000 is expected as 240 + 2250 = 2490.
         for (int n = 0; n < 4; n++) m[n] = b[6 + n] | ((b[10 + n / 2] >> (4 * (n % 2))) & 0x0F) << 8;
         return m;
     },
     [](long v) { return (int)(v * 600 / 10000 + 2250); }},
    {"Frsky-V8", 60000, 60000,
     [](const std::vector<int> &b) {
         std::map<int, int> m;
         if (b.size() != 15 || b[0] != 0x0E || b[1] == 0x03 || (b[5] != 0x0F && b[5] != 0x00)) return m;
         for (int n = 0; n < 4; n++) m[n] = b[6 + 2 * n] | b[7 + 2 * n] << 8;
         return m;
     },
     [](long v) { return (int)clampl(v * 1536 / 10000 + 2248, 0, 65535); }},
    {"FrskyX", 3000, 3000,
     [](const std::vector<int> &b) {
         std::map<int, int> m;
         if (b.size() != 30 || b[0] != 0x1D || b[3] != 0x02 || b[7] != 0) return m;
         // The first value tells which bank the packet carries. The lower bank is limited to 1 to
         // 2046, so 2048 or more means other channels, which must not be compared with the sticks.
         int first = b[9] | (b[10] & 0x0F) << 8;
         if (first >= 2048) return m;  // the upper bank
         for (int n = 0; n < 4; n++) {
             // Two 12-bit values are packed into three bytes, so each pair of channels starts
             // three bytes after the last.
             const int *q = &b[9 + 3 * (n / 2)];
             m[n] = n % 2 ? (q[1] >> 4 | q[2] << 4) : (q[0] | (q[1] & 0x0F) << 8);
         }
         return m;
     },
     [](long v) { return (int)clampl(v * 751 / 10000 + 1024, 1, 2046); }},
    {"S-FHSS", 120000, 60000,
     [](const std::vector<int> &b) {
         std::map<int, int> m;
         if (b.size() != 13 || b[0] != 0x81 || (b[12] & 0x3F) != 2) return m;
         // Four 10-bit values lie across byte borders. The first takes one bit of b[5], all of
         // b[6] and the top bit of b[7], and the second takes five bits from each of b[7] and
         // b[8]. The wire value falls as the channel rises: 4000 is expected as 496 - 164 = 332.
         m[0] = (b[5] & 1) << 9 | b[6] << 1 | b[7] >> 7;
         m[1] = (b[7] & 0x1F) << 5 | b[8] >> 3;
         m[2] = (b[8] & 1) << 9 | b[9] << 1 | b[10] >> 7;
         m[3] = (b[10] & 0x1F) << 5 | b[11] >> 3;
         return m;
     },
     [](long v) { return (int)(496 - clampl(v, -10000, 10000) * 410 / 10000); }},
    {"Skyartec", 40000, 40000,
     [](const std::vector<int> &b) {
         std::map<int, int> m;
         if (b.size() != 20 || b[0] != 0x13) return m;
         // The high byte comes first here, unlike in the Frsky-V8 reader.
         for (int n = 0; n < 4; n++) m[n] = b[3 + 2 * n] << 8 | b[4 + 2 * n];
         return m;
     },
     [](long v) { return (int)clampl(v * 640 / 10000 + 640, 0, 1280); }},
};

// gtest finds this by argument lookup, so it must stay in the namespace of Case. It makes a
// failure report show the protocol's name.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.protocol;
}

// EmuTest is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class Cc2500Emu : public emurun::EmuTest, public ::testing::WithParamInterface<Case> {};
}  // namespace

TEST_P(Cc2500Emu, PacketsFollowTheSticks) {
    const Case &c = GetParam();
    fs::create_directories(dir / "data" / "models");
    std::ofstream(dir / "data" / "hardware.ini") << "[modules]\nenable-CC2500=A14\n";
    std::ofstream(dir / "data" / "models" / "model1.ini")
        << "name=CC2500\nmixermode=Advanced\n[radio]\nprotocol=" << c.protocol
        << "\nnum_channels=8\nfixed_id=4321\n"
           "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
           "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
           "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
           "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n";
    // Aileron two steps up, elevator and throttle one, rudder three down.
    const std::string script = "wait " + std::to_string(c.before) +
                               "\nprint channels\nkey r\nkey r\nkey q\nkey e\nkey s\nkey s\nkey s\nwait " +
                               std::to_string(c.after) + "\nprint channels\n";
    std::ofstream(dir / "script.txt") << script;
    const emurun::EmuResult r =
        emurun::run(dir, "--data data --script script.txt --mute --trace-radio trace", false, 60);
    ASSERT_EQ(r.status, 0) << r.out;
    // Finds the second print. If there is none at all, npos + 1 wraps to 0, the search fails again
    // and the ASSERT stops the test.
    const size_t second = r.out.find("channels:", r.out.find("channels:") + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::vector<long> ch0 = printed_channels(r.out), ch1 = printed_channels(r.out.substr(second));
    ASSERT_EQ(ch0.size(), 12u);
    ASSERT_EQ(ch1.size(), 12u);
    // Had the keys done nothing, both prints would be equal and the packets would match them
    // anyway, so the movement itself is checked first.
    for (int n = 0; n < 4; n++) EXPECT_NE(ch0[(size_t)n], ch1[(size_t)n]) << "channel " << n + 1 << " moved";

    unsigned early = 0, late = 0;
    for (const TracePacket &p : fifo_writes(dir / "trace")) {
        const std::map<int, int> m = c.read(p.b);
        if (m.empty()) continue;
        const std::vector<long> *want = nullptr;
        // Packets from the first half of the opening wait and from the first 1500 ms after it are
        // left out, so values still settling are not compared. For Frsky, with 3000 before the
        // keys, that means times between 1500 and 3000, then those after 4500.
        if (p.ms > c.before / 2 && p.ms < c.before) {
            want = &ch0;
            early++;
        } else if (p.ms > c.before + 1500) {
            want = &ch1;
            late++;
        }
        if (!want) continue;
        for (auto [n, v] : m)
            EXPECT_EQ(v, c.scale((*want)[(size_t)n])) << "channel " << n + 1 << " at " << p.ms;
    }
    // The loop checks nothing if the reader recognises no packet, so both phases must have
    // supplied some.
    EXPECT_GT(early, 0u);
    EXPECT_GT(late, 0u);
}

INSTANTIATE_TEST_SUITE_P(Protocols, Cc2500Emu, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             // Test names may hold only letters, digits and underscores, so
                             // Frsky-V8 becomes Frsky_V8. The cast in the check is needed because
                             // isalnum is undefined for negative char values.
                             std::string n = i.param.protocol;
                             for (char &ch : n)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return n;
                         });
