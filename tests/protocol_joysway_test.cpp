// Joysway: chip set-up under both ids, the id, packet bytes and checksum,
// the channel walk and the announcement every 254 packets.
#include <string>
#include <vector>

#include "support/a7105_packets.h"

using a7105_test::A7105Test;
using a7105_test::be32;
using a7105_test::Packet;

namespace {
constexpr u32 SEED = 0x4C5D3A7Bu;

// Works out the id independently of the driver. The generator state is what counts; the returned
// numbers are dropped. Fixed id bytes are mixed in low byte first, and an id of 0 skips that
// stage.
u32 expected_id(u32 fixed_id) {
    u32 s = SEED;
    if (fixed_id)
        for (int i = 0; i < 4; i++) rand32_r(&s, (u8)(fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    // The shift leaves 24 bits, so the top byte of the id is always F8.
    return (s >> 8) | 0xF8000000u;
}

// Text of the frame that loads an id: register 06, then four bytes, high byte first. The masks
// matter because %02X sets only a minimum width.
std::string id_frame(u32 id) {
    char t[32];
    snprintf(t, sizeof(t), "06 %02X %02X %02X %02X", id >> 24, (id >> 16) & 0xFF, (id >> 8) & 0xFF,
             id & 0xFF);
    return t;
}
}  // namespace

class JoyswayTest : public A7105Test {
   protected:
    // Id and channel count must be in the model before the start. The time is taken afterwards, as
    // the base for the expected packet times.
    void fly(u32 fixed_id, u8 channels = 4) {
        Model.fixed_id = fixed_id;
        Model.num_channels = channels;
        start(PROTOCOL_JOYSWAY);
        t0 = CLOCK_getms();
    }
    // Call this right after a start with a fresh trace, since sent() covers the whole trace. The
    // first packet comes at 2400 and the rest 6000 apart. n must be at least 1, because n - 1 is
    // unsigned. The size check here does not stop the test, so callers assert it again before
    // indexing.
    std::vector<Packet> run(u32 n) {
        EMU_ClockAdvance(2400 + 6000 * (n - 1));
        auto p = sent();
        EXPECT_EQ(p.size(), n);
        return p;
    }
    u32 t0 = 0;
};

TEST_F(JoyswayTest, SetUpCalibratesUnderBothIds) {
    fly(77);
    // Indexed by register number; -1 marks a register the plain table load skips. Registers 02 and
    // 06 are among them and appear in the calibration and id frames below.
    const int regs[0x33] = {
        0x00, 0x62, -1,   0x0F, 0x00, -1,   -1,   0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0xF5, 0x00, 0x15, 0x9E,
        0x4B, 0x00, 0x03, 0x56, 0x2B, 0x12, 0x4A, 0x02, 0x80, 0x80, 0x00, 0x0E, 0x91, 0x03, 0x0F, 0x16, 0x2A,
        0x00, -1,   -1,   -1,   0x3A, 0x06, 0x1F, 0x47, 0x80, 0x01, 0x05, 0x45, 0x18, 0x00, 0x01, 0x0F, 0x00,
    };
    std::vector<std::string> want;
    for (int r = 0; r < 0x33; r++) {
        if (regs[r] < 0) continue;
        char t[8];
        snprintf(t, sizeof(t), "%02X %02X", r, regs[r]);
        want.push_back(t);
    }
    // Bit 6 of an A7105 address byte marks a read, so 42 reads back register 02 after the write
    // that starts the calibration. The whole sequence is expected once per id.
    const std::vector<std::string> cal = {"B0", "02 01", "42 00", "42 00", "A0", "62 00", "24 13", "25 09"};
    want.push_back("06 47 31 D0 3C");
    want.insert(want.end(), cal.begin(), cal.end());
    want.push_back(id_frame(expected_id(77)));
    want.insert(want.end(), cal.begin(), cal.end());
    for (const char *s : {"0B 33", "0C 31", "28 1F", "A0"}) want.push_back(s);
    // Comparing complete lists also catches extra, missing or reordered frames. The clock has not
    // moved since the start, so no packet is mixed in.
    EXPECT_EQ(a7105_test::hex_frames(a7105()), want);
}

TEST_F(JoyswayTest, IdFromTheFixedIdOnly) {
    for (u32 fixed_id : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        for (u32 txid : {0u, 0x2468ACEu}) {
            Transmitter.txid = txid;  // the transmitter's identity plays no part
            // Without this, sent() would also return packets of earlier rounds and the count of
            // one would fail.
            restart_trace();
            fly(fixed_id);
            auto p = run(1);
            ASSERT_EQ(p.size(), 1u);
            // The id sits in bytes 1 to 4, high byte first.
            u32 id = be32(p[0].bytes, 1);
            EXPECT_EQ(id, expected_id(fixed_id)) << fixed_id;
            EXPECT_EQ(id & 0xF8000000u, 0xF8000000u);
            EXPECT_EQ(PROTOCOL_CurrentID(), fixed_id);
            PROTOCOL_DeInit();
        }
    }
}

TEST_F(JoyswayTest, ChannelBytesAndChecksum) {
    // The outputs fit value * 102 / 10000 + 102, cut toward zero and limited to 0..255. So -9900
    // gives -100 + 102 = 2, 99 gives 1 + 102 = 103, and 20000 gives 408, held at 255. Channels
    // beyond the model's count send 100, not the centre value 102.
    struct Case {
        s32 in[4];
        u8 channels;
        u8 out[4];
    } cases[] = {
        {{10000, 0, -10000, 5000}, 4, {204, 102, 0, 153}},
        {{15000, 20000, -10100, -9900}, 4, {255, 255, 0, 2}},
        {{10000, -5000, 10000, 10000}, 2, {204, 51, 100, 100}},
        {{1, -1, 99, -99}, 4, {102, 102, 103, 101}},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.in[i];
        restart_trace();
        fly(9, c.channels);
        auto p = run(2);
        ASSERT_EQ(p.size(), 2u);
        for (int k = 0; k < 2; k++) {
            const auto &b = p[k].bytes;
            ASSERT_EQ(b.size(), 16u);
            // The four channels are not contiguous: bytes 8, 9, 12 and 13 between and after them
            // stay at 100.
            const int at[4] = {6, 7, 10, 11};
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(b[at[i]], c.out[i]) << "channel " << i + 1 << " in " << c.in[i];
            for (int i : {8, 9, 12, 13}) EXPECT_EQ(b[i], 100);
            EXPECT_EQ(b[5], 0x00);
            unsigned sum = 0;
            // The sum covers everything before the last byte, including the marker in byte 14.
            for (int i = 0; i < 15; i++) sum += b[i];
            EXPECT_EQ(b[15], sum % 256);
        }
        // the first packet (counter 0) is marked, the next is plain
        EXPECT_EQ(p[0].bytes[0], 0xDD);
        EXPECT_EQ(p[0].bytes[14], 0x30);
        EXPECT_EQ(p[1].bytes[0], 0xFF);
        EXPECT_EQ(p[1].bytes[14], 0xAA);
        PROTOCOL_DeInit();
    }
}

TEST_F(JoyswayTest, ChannelWalkAndAnnouncement) {
    // The trace has to hold every frame of 260 packets as well as the set-up.
    buf.resize(8000);
    restart_trace();
    fly(9);
    auto f = a7105();
    // Remembers where the set-up ends, so its two id loads are left out of the list below.
    size_t set_up = f.size();
    auto p = run(260);
    ASSERT_EQ(p.size(), 260u);
    for (size_t i = 0; i < p.size(); i++) EXPECT_EQ(p[i].ms, t0 + 2400 + 6000 * i);
    // Packets 2 and 4 jump from 48 to 50, which is why the step check below starts at packet 4.
    const std::vector<unsigned> head = {48, 48, 48, 48, 50, 48, 51, 48, 52, 48, 53};
    for (size_t i = 0; i < head.size(); i++) EXPECT_EQ(p[i].channel, head[i]) << i;
    // Odd packets stay on 48; even ones walk 48..68 and wrap.
    for (size_t i = 4; i + 2 < 254; i += 2) {
        EXPECT_EQ(p[i + 1].channel, 48);
        unsigned next = p[i].channel == 68 ? 48 : p[i].channel + 1;
        EXPECT_EQ(p[i + 2].channel, next) << i;
    }
    // Packet 254 is the announcement under the common id on channel 10; the
    // next still goes out under it, the own id returns with the one after.
    u32 id = expected_id(9);
    EXPECT_EQ(p[254].channel, 10);
    EXPECT_EQ(p[254].bytes[0], 0xDD);
    EXPECT_EQ(p[254].bytes[14], 0x30);
    EXPECT_EQ(be32(p[254].bytes, 1), id);  // the packet still names the transmitter
    EXPECT_EQ(p[255].channel, 48);
    EXPECT_EQ(p[255].bytes[0], 0xFF);
    EXPECT_EQ(p[256].channel, 48);
    // Which id was loaded before each packet:
    f = a7105();
    std::vector<std::string> ids;
    for (size_t i = set_up; i < f.size(); i++) {
        // An id load is the register byte plus four id bytes, five in all.
        if (f[i].tx.size() == 5 && f[i].tx[0] == 0x06)
            ids.push_back(a7105_test::hex(f[i].tx) + " @" + std::to_string(f[i].ms));
    }
    const u32 at2 = t0 + 2400 + 6000 * 2, at254 = t0 + 2400 + 6000 * 254, at256 = t0 + 2400 + 6000 * 256;
    // Three loads are expected in the whole run. The own id is written again at packet 2 although
    // set-up ended with it, just as it is two packets after the announcement. The time in each
    // string ties the load to its packet.
    EXPECT_EQ(ids, (std::vector<std::string>{id_frame(id) + " @" + std::to_string(at2),
                                             "06 47 31 D0 3C @" + std::to_string(at254),
                                             id_frame(id) + " @" + std::to_string(at256)}));
}

TEST_F(JoyswayTest, CommandAnswers) {
    Model.fixed_id = 4321;
    // The answer is 1 even though a fixed id is set.
    EXPECT_EQ(JOYSWAY_Cmds(PROTOCMD_CHECK_AUTOBIND), 1u);
    EXPECT_EQ(JOYSWAY_Cmds(PROTOCMD_NUMCHAN), 4u);
    EXPECT_EQ(JOYSWAY_Cmds(PROTOCMD_DEFAULT_NUMCHAN), 4u);
    EXPECT_EQ(JOYSWAY_Cmds(PROTOCMD_CURRENT_ID), 4321u);
    EXPECT_EQ(JOYSWAY_Cmds(PROTOCMD_GETOPTIONS), 0u);
    EXPECT_EQ((intptr_t)JOYSWAY_Cmds(PROTOCMD_TELEMETRYSTATE), PROTO_TELEM_UNSUPPORTED);
    EXPECT_EQ(JOYSWAY_Cmds(PROTOCMD_RESET), 1u);
    // bind is a plain start: the packets run from counter 0 again
    fly(4321);
    // Lets packets 0 and 1 pass, so the counter has moved on before the bind.
    EMU_ClockAdvance(2400 + 6000);
    restart_trace();
    PROTOCOL_Bind();
    auto p = run(1);
    ASSERT_EQ(p.size(), 1u);
    // In a running sequence DD marks packets 0 and 254, so seeing it here shows that the count
    // began again.
    EXPECT_EQ(p[0].bytes[0], 0xDD);
}
