// The four A7105 protocols flown in the headless emulator: sticks moved with
// keys, and the channel values read back from the packets in the radio trace
// must follow them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/a7105_packets.h"
#include "support/emu_run.h"

namespace fs = std::filesystem;
using a7105_test::le16;
using a7105_test::Packet;

namespace {
// Aileron, elevator, throttle and rudder on channels 1 to 4.
const char *const mixers =
    "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
    "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
    "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
    "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n";

// Stick mode 1: r aileron up, q elevator up, e throttle up, w rudder up, 20 % a press.
const char *const sticks = "key r\nkey r\nkey q\nkey w\nkey e\nkey e\n";

// Percent per channel 1 to 4, read from one packet.
using Reader = std::function<std::vector<int>(const Packet &)>;

// The cast to int truncates towards zero, so half a unit is added away from zero first, which
// rounds to the nearest percent on both sides. With centre 1497 and 497 per 100 %, 1695 gives
// 39.84 and returns 40, and 1200 gives -59.76 and returns -60.
int percent(int value, int centre, int per_100) {
    double v = (value - centre) * 100.0 / per_100;
    return (int)(v < 0 ? v - 0.5 : v + 0.5);
}

class A7105Trace : public emurun::EmuTest {
   protected:
    // Writes a fresh data directory, runs the script in the emulator and parses the trace it
    // leaves. The status is checked with EXPECT because gtest's ASSERT macros need a function that
    // returns void, so after a failed run the caller still gets whatever packets were parsed.
    std::vector<Packet> fly(const std::string &model, const std::string &script) {
        fs::create_directories(dir / "data" / "models");
        // Each stream is a temporary that ends with its statement, so the files are flushed and
        // closed before the emulator reads them.
        std::ofstream(dir / "data" / "hardware.ini") << "[modules]\nenable-A7105=A13\n";
        std::ofstream(dir / "data" / "tx.ini") << "mode=1\n";
        std::ofstream(dir / "data" / "models" / "model1.ini") << model;
        auto r = emurun::run_script(dir, script, "data", "--mute --trace-radio trace");
        EXPECT_EQ(r.status, 0) << r.err;
        return a7105_test::packets(a7105_test::trace_frames(dir / "trace"));
    }
    // Packets of one kind before the keys (sent before `keys_at`) show the
    // sticks at rest, the last one their new places.
    void check_sticks(const std::vector<Packet> &p, u32 keys_at, const Reader &read, int tolerance) {
        // This also keeps front() and back() below off an empty vector. A failed ASSERT returns
        // from this helper, not from the test that called it.
        ASSERT_GT(p.size(), 4u);
        // At least one packet must come before the keys, or the loop below would check nothing.
        ASSERT_LT(p.front().ms, keys_at);
        for (const Packet &x : p) {
            // The packets are taken to be in time order, so the first one at or after the keys
            // ends the rest phase.
            if (x.ms >= keys_at) break;
            EXPECT_NEAR(read(x)[0], 0, tolerance) << x.ms;
            EXPECT_NEAR(read(x)[1], 0, tolerance) << x.ms;
            // Throttle rests at the bottom of its travel, the other three sticks in the middle.
            EXPECT_NEAR(read(x)[2], -100, tolerance) << x.ms;
            EXPECT_NEAR(read(x)[3], 0, tolerance) << x.ms;
        }
        // The last packet must be well clear of the key presses, so a script has to wait more than
        // 1000 ms after them.
        ASSERT_GT(p.back().ms, keys_at + 1000);
        std::vector<int> now = read(p.back());
        // At 20 % a press, two aileron presses give 40 and one elevator or rudder press gives 20.
        // Two throttle presses lift it from -100 to -60.
        EXPECT_NEAR(now[0], 40, tolerance);
        EXPECT_NEAR(now[1], 20, tolerance);
        EXPECT_NEAR(now[2], -60, tolerance);
        EXPECT_NEAR(now[3], 20, tolerance);
    }
};

// Keeps the packets of one length and first byte, in their order and with their times. The length
// is compared first, so with a non-zero len an empty packet is never indexed.
std::vector<Packet> with_head(const std::vector<Packet> &p, size_t len, u8 head) {
    std::vector<Packet> v;
    for (const Packet &x : p)
        if (x.bytes.size() == len && x.bytes[0] == head) v.push_back(x);
    return v;
}
}  // namespace

TEST_F(A7105Trace, FlyskySticks) {
    auto p = fly(
        std::string("name=F\nmixermode=Advanced\n[radio]\nprotocol=Flysky\nnum_channels=8\nfixed_id=4656\n") +
            mixers,
        std::string("wait 20000\n") + sticks + "wait 20000\n");
    auto data = with_head(p, 21, 0x55);
    ASSERT_EQ(data.size(), p.size());  // a fixed id: no bind packets
    // Packets are 1510 apart on the trace's clock, which is why the waits run to tens of
    // thousands: 20000 leaves room for about 13 packets before the keys.
    for (size_t i = 1; i < data.size(); i++) EXPECT_EQ(data[i].ms - data[i - 1].ms, 1510u);
    check_sticks(
        data, 20000,
        [](const Packet &x) {
            std::vector<int> v;
            // Channels are little-endian words from byte 5. With 1497 as centre and 497 per 100 %,
            // full travel runs from 1000 to 1994.
            for (int i = 0; i < 4; i++) v.push_back(percent((int)le16(x.bytes, 5 + 2 * i), 1497, 497));
            return v;
        },
        1);
    // The hop channels of id 0x1230: row 0, offset 3, in order.
    const unsigned hops[4] = {7, 87, 17, 97};
    for (int i = 0; i < 4; i++) EXPECT_EQ(data[i].channel, hops[i]);
}

TEST_F(A7105Trace, FlyskyV912StartsAtStepOne) {
    auto p =
        fly("name=F\n[radio]\nprotocol=Flysky\nnum_channels=8\nfixed_id=4656\n[protocol_opts]\nWLToys "
            "ext.=V912\n",
            "wait 20000\n");
    // Packet index 9 is read below. No mixers or keys are needed, as the checks look at bytes 17
    // and 18 alone.
    ASSERT_GE(p.size(), 10u);
    EXPECT_EQ(p[0].bytes[17], 49);
    EXPECT_EQ(p[9].bytes[17], 20);
    EXPECT_EQ(p[9].bytes[18], 0x02);
}

TEST_F(A7105Trace, Afhds2aSticksToTheStoredReceiver) {
    auto p =
        fly(std::string("name=A\nmixermode=Advanced\n[radio]\nprotocol=AFHDS-2A\nnum_channels=8\nfixed_id=5\n"
                        "[protocol_opts]\nOutputs=PPM/SBUS\nServo Hz=100\nRX ID=4660\nRX ID2=-292\n") +
                mixers,
            std::string("wait 60000\n") + sticks + "wait 60000\n");
    auto data = with_head(p, 38, 0x58);
    // The loop covers all packets, the settings one included. RX ID 4660 is 0x1234 and RX ID2 -292
    // is 0xFEDC as 16 bits, both sent high byte first.
    for (const Packet &x : p)
        EXPECT_EQ(a7105_test::hex(std::vector<u8>(x.bytes.begin() + 5, x.bytes.begin() + 9)), "12 34 FE DC");
    for (size_t i = 1; i < p.size(); i++) EXPECT_EQ(p[i].ms - p[i - 1].ms, 3850u);
    auto settings = with_head(p, 38, 0xAA);
    // The flight lasts about 31 packets, far too short for the settings packet to come round a
    // second time.
    ASSERT_EQ(settings.size(), 1u);
    // The servo rate is a little-endian word. Byte 13 is 1 for the PPM half of the Outputs option,
    // and byte 21 is 0xDD for the SBUS half.
    EXPECT_EQ(le16(settings[0].bytes, 11), 100u);
    EXPECT_EQ(settings[0].bytes[13], 0x01);
    EXPECT_EQ(settings[0].bytes[21], 0xDD);
    check_sticks(
        data, 60000,
        [](const Packet &x) {
            std::vector<int> v;
            for (int i = 0; i < 4; i++) v.push_back(percent((int)le16(x.bytes, 9 + 2 * i), 1497, 497));
            return v;
        },
        1);
}

TEST_F(A7105Trace, HubsanSticksAndEndlessHandshake) {
    auto p = fly(
        std::string("name=H\nmixermode=Advanced\n[radio]\nprotocol=Hubsan4\nnum_channels=11\nfixed_id=77\n"
                    "[protocol_opts]\nFormat=H301\nTelemetry=Off\n") +
            mixers,
        std::string("wait 100000\n") + sticks + "wait 100000\n");
    auto data = with_head(p, 16, 0x20);
    ASSERT_EQ(p.size(), data.size() + 1);  // and the first, video frequency, packet
    EXPECT_EQ(p[0].bytes[0], 0x40);
    for (size_t i = 1; i < p.size(); i++) EXPECT_EQ(p[i].ms - p[i - 1].ms, 10000u);
    check_sticks(
        data, 100000,
        [](const Packet &x) {
            const auto &b = x.bytes;
            // Elevator and rudder travel inverted. The complement is computed as an int, so it
            // must be cut back to a byte: 0x66 becomes 0x99, or 153, which reads as 20 %, while
            // the uncut value would be -103.
            return std::vector<int>{percent(b[8], 128, 128), percent((u8)~b[6], 128, 128),
                                    percent(b[2], 128, 128), percent((u8)~b[4], 128, 128)};
        },
        1);

    // H107 binds at start; with no model answering, the last two steps repeat.
    fs::remove_all(dir / "data");
    p = fly("name=H\n[radio]\nprotocol=Hubsan4\nfixed_id=77\n", "wait 150000\n");
    ASSERT_GE(p.size(), 7u);
    std::vector<unsigned> codes;
    for (const Packet &x : p) codes.push_back(x.bytes[0]);
    // The exact comparison covers the first seven packets, whose presence the size check above
    // guarantees. The loop after it extends the repeating step to the end of the flight.
    EXPECT_EQ(std::vector<unsigned>(codes.begin(), codes.begin() + 7),
              (std::vector<unsigned>{1, 3, 1, 9, 9, 9, 9}));
    for (size_t i = 4; i < codes.size(); i++) EXPECT_EQ(codes[i], 9u);
}

TEST_F(A7105Trace, JoyswaySticks) {
    auto p = fly(
        std::string("name=J\nmixermode=Advanced\n[radio]\nprotocol=Joysway\nnum_channels=4\nfixed_id=9\n") +
            mixers,
        std::string("wait 20000\n") + sticks + "wait 20000\n");
    for (size_t i = 1; i < p.size(); i++) EXPECT_EQ(p[i].ms - p[i - 1].ms, 6000u);
    check_sticks(
        p, 20000,
        [](const Packet &x) {
            const auto &b = x.bytes;
            // Bytes 8 and 9 lie between the two pairs and are not read. A channel runs from 0 to
            // 204 around 102, so a 20 % step arrives as about 122.
            return std::vector<int>{percent(b[6], 102, 102), percent(b[7], 102, 102),
                                    percent(b[10], 102, 102), percent(b[11], 102, 102)};
        },
        1);
}
