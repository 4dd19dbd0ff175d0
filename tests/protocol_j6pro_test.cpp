// J6Pro: data slots and scaling, the four-packet frame on three channels,
// the link codes derived from the id, and the bind exchange that the echo
// bus never answers.
#include <algorithm>
#include <string>
#include <vector>

#include "protocol/spi/cyrf6936.h"
#include "protocol_test_util.h"
#include "support/radio_trace.h"

using radio_test::hex;
using radio_test::RadioTest;

namespace {
// Bit 7 of a CYRF6936 address byte marks a write, so data packets appear in the trace as frames
// starting with A0.
constexpr u8 TX_BUFFER_WRITE = 0x80 | CYRF_20_TX_BUFFER;

// Slot values of a data packet: 12 x 10 bits, -1 for an empty slot (0xFF
// without high bits).
std::vector<int> read_slots(const std::vector<u8> &p) {
    // Byte 0 is the header, bytes 1 to 12 hold the low eight bits of each slot, and bytes 13 to 15
    // hold the top two bits of all twelve. The caller must pass at least 16 bytes without the SPI
    // address.
    std::vector<int> v;
    u32 upper = (u32)p[13] | (u32)p[14] << 8 | (u32)p[15] << 16;
    for (int i = 0; i < 12; i++) {
        // Slot 0 uses the lowest bit pair. For slot 5 the shift is 10, which lands in bits 2 and 3
        // of byte 14.
        int high = (int)((upper >> (2 * i)) & 3);
        // A slot value of 255 has the same bits as an empty slot and would also read as -1, so
        // expected values must avoid it.
        v.push_back(p[i + 1] == 0xFF && high == 0 ? -1 : (p[i + 1] | high << 8));
    }
    return v;
}
}  // namespace

class J6ProTest : public RadioTest {
   protected:
    // The model fields are set before the forced init, because the link codes are derived from the
    // id. A failed ASSERT leaves only this helper, and the calling test carries on.
    void start(u32 fixed_id = 0, bool bind = false) {
        Model.protocol = PROTOCOL_J6PRO;
        Model.fixed_id = fixed_id;
        PROTOCOL_Init(1);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
        if (bind) PROTOCOL_Bind();
    }
    struct Sent {
        u32 ms;
        int channel;
        std::vector<u8> b;
    };
    // Rebuilds the packets from the SPI trace. The chip gets channel and payload in separate
    // frames, so the last channel written is remembered and attached to each following packet; -1
    // means none was traced yet.
    std::vector<Sent> sent() {
        std::vector<Sent> v;
        int ch = -1;
        for (unsigned i = 0; i < count(); i++) {
            const EmuSpiFrame &f = frame(i);
            if (f.len == 2 && f.tx[0] == (0x80 | CYRF_00_CHANNEL)) ch = f.tx[1];
            if (f.len >= 2 && f.tx[0] == TX_BUFFER_WRITE)
                v.push_back({f.ms, ch, std::vector<u8>(f.tx + 1, f.tx + f.len)});
        }
        return v;
    }
};

TEST_F(J6ProTest, DataSlotsAndScaling) {
    // The results fit value * 512 / 10000 + 512, cut toward zero and limited to 0..1023. So 5000
    // gives 256 + 512 = 768, -1 gives 0 + 512, 9990 gives 511 + 512 = 1023, and 10000 would give
    // 1024 but is held at 1023.
    const s32 values[12] = {-10000, 0, 10000, -15000, 15000, 5000, -1, 9990, 10000, 10000, 10000, 10000};
    const int want[12] = {0, 512, 1023, 0, 1023, 768, 512, 1023, -1, -1, -1, -1};
    for (int i = 0; i < 12; i++) Channels[i] = values[i];
    Model.num_channels = 12;  // still only 8 slots carry values
    start();
    // The first packet leaves 2400 after the start, so this advance yields exactly one.
    EMU_ClockAdvance(2400);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].b.size(), 16u);
    EXPECT_EQ(s[0].b[0], 0xAA);
    auto v = read_slots(s[0].b);
    for (int i = 0; i < 12; i++) EXPECT_EQ(v[i], want[i]) << "slot " << i;
    // 0 gives 512: low byte 0x00, high bits 10.
    EXPECT_EQ(s[0].b[2], 0x00);
    // Slot 1 has bits 2 and 3 of byte 13; the shift binds tighter than the mask.
    EXPECT_EQ(s[0].b[13] >> 2 & 3, 2);
}

TEST_F(J6ProTest, FourCopiesOnThreeChannels) {
    const u32 t0 = CLOCK_getms();
    start();
    // Frames begin at 2400 + 24550 * k. Stopping one tick before the fifth leaves four frames of
    // four packets.
    EMU_ClockAdvance(2400 + 24550 * 4 - 1);
    auto s = sent();
    ASSERT_EQ(s.size(), 16u);
    const int chans[4] = {8, 13, 18, 8};
    // Copies are 3550 apart. The fourth goes out at 10650, which leaves 13900 until the next
    // frame.
    const u32 offs[4] = {0, 3550, 7100, 10650};
    for (size_t i = 0; i < s.size(); i++) {
        EXPECT_EQ(s[i].channel, chans[i % 4]) << i;
        EXPECT_EQ(s[i].ms, t0 + 2400 + 24550 * (u32)(i / 4) + offs[i % 4]) << i;
        // Integer division rounds down to the first copy of the frame: packet 6 is compared with
        // packet 4.
        EXPECT_EQ(s[i].b, s[i / 4 * 4].b);  // the same packet four times
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    // A power change is applied with the next packet.
    Model.tx_power = TXPOWER_3mW;
    // Clearing the trace makes sure a matching power write comes from after the change.
    restart_trace();
    EMU_ClockAdvance(24550);
    auto f = all_tx();
    EXPECT_NE(std::find(f.begin(), f.end(), "83 03"), f.end());
}

TEST_F(J6ProTest, LinkCodesFromId) {
    // The code rows fit the sum of the id bytes, kept to eight bits, modulo 19: 1 + 2 + 3 + 4 is
    // 10, while four times 0xFF is 1020, which leaves 252.
    struct Case {
        u32 fixed_id;
        const char *sop, *seed;
    } cases[] = {
        {0, "A2 3C 37 CC 91 E2 F8 CC 91", "95 00 96 00"},
        {0x04030201, "A2 82 C7 90 36 21 03 FF 17", "95 02 96 07"},  // row 10, seed 0x0702
        {0xFFFFFFFF, "A2 5A CC AE 46 B6 31 AE 46", "95 FF 96 FE"},  // row 252 mod 19 = 5, seed 0xFEFF
        {1, "A2 9B C5 A1 0F AD 39 A2 0F", "95 00 96 00"},           // row 1, seed 0
    };
    for (const auto &c : cases) {
        // Each case needs an empty trace, or the search below would stop at a packet of the case
        // before.
        restart_trace();
        start(c.fixed_id);
        EMU_ClockAdvance(2400);
        auto f = all_tx();
        // The last SOP code and seed written before the first packet.
        std::string sop, seed;
        // Later writes replace earlier ones, so what remains is the setting in force when the
        // first packet is loaded.
        for (size_t i = 0; i < f.size(); i++) {
            if (f[i].rfind("A0 ", 0) == 0) break;
            if (f[i].rfind("A2 ", 0) == 0) sop = f[i];
            // The two seed halves are written in consecutive frames, low byte first, and are
            // joined for one comparison.
            if (f[i].rfind("95 ", 0) == 0 && i + 1 < f.size()) seed = f[i] + " " + f[i + 1];
        }
        EXPECT_EQ(sop, c.sop) << c.fixed_id;
        EXPECT_EQ(seed, c.seed) << c.fixed_id;
        PROTOCOL_DeInit();
    }
}

TEST_F(J6ProTest, BindRepeatsWhileNoReceiverAnswers) {
    start(0x04030201, true);
    // All ones means binding without a time limit, so no countdown ends it.
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    const u32 t0 = CLOCK_getms();
    restart_trace();
    // The advance ends exactly on the fourth packet, at 2400 + 3 * 33500.
    EMU_ClockAdvance(2400 + 33500 * 3);
    auto s = sent();
    ASSERT_EQ(s.size(), 4u);  // every 3000 + 30000 + 500 us, never a data packet
    for (size_t i = 0; i < s.size(); i++) {
        EXPECT_EQ(s[i].ms, t0 + 2400 + 33500 * (u32)i);
        EXPECT_EQ(s[i].channel, 82);
        // The fixed id 0x04030201 travels low byte first, as 01 02 03 04.
        EXPECT_EQ(hex(s[i].b.data(), (unsigned)s[i].b.size()), "01 01 56 01 02 03 04 00 00");
    }
    auto f = all_tx();
    EXPECT_NE(std::find(f.begin(), f.end(), "81 09"), f.end());  // 9 bytes sent
    EXPECT_NE(std::find(f.begin(), f.end(), "A2 62 DF C1 49 DF B1 C0 49"), f.end());
    EXPECT_NE(std::find(f.begin(), f.end(), "83 07"), f.end());  // 150 mW while binding
    // It listens on channel 83 between bind packets.
    EXPECT_NE(std::find(f.begin(), f.end(), "80 53"), f.end());
    EXPECT_NE(std::find(f.begin(), f.end(), "85 80"), f.end());
    // Without an answer the bind state must not clear by itself.
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
}

TEST_F(J6ProTest, Commands) {
    Model.protocol = PROTOCOL_J6PRO;
    Model.fixed_id = 42;
    // Loading is enough for these queries; the protocol is never started here.
    PROTOCOL_Load(1);
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_UNSUPPORTED);
    EXPECT_EQ(J6PRO_Cmds(PROTOCMD_RESET), 1u);
    EXPECT_EQ(J6PRO_Cmds(PROTOCMD_DEINIT), 1u);
}

// ---- end to end through the headless emulator

TEST(J6ProEndToEnd, ChannelsFollowTheSticks) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const auto dir = emurun::fresh_dir("tarvix-j6pro-e2e");
    auto r = radiotrace::run(
        dir, "name=J6\n[radio]\nprotocol=J6Pro\nnum_channels=6\nfixed_id=99\n" + radiotrace::stick_mixers(),
        radiotrace::stick_script(60000));
    ASSERT_EQ(r.status, 0) << r.out;
    auto p = radiotrace::packets(r.lines, 16);
    ASSERT_GT(p.size(), 30u);
    std::vector<int> ail, thr;
    for (size_t i = 0; i < p.size(); i++) {
        // The traced frame still carries the address byte, which read_slots does not expect.
        std::vector<u8> b(p[i].tx.begin() + 1, p[i].tx.end());
        auto v = read_slots(b);
        ail.push_back(v[0]);
        thr.push_back(v[2]);
        if (i + 1 < p.size()) {
            // Only the gap after a fourth copy is long, 24550 - 3 * 3550 = 13900. This relies on
            // the trace beginning with a first copy.
            EXPECT_EQ(p[i + 1].ms - p[i].ms, i % 4 == 3 ? 13900u : 3550u) << i;
        }
    }
    // A stick step is 2000 on the 10000 scale, or 102 after truncation: 512, then 512 + 102, then
    // 512 + 204 for 4000.
    EXPECT_EQ(radiotrace::steps(ail), (std::vector<int>{512, 614, 716}));
    // One step up from the bottom is -8000, which gives -409 + 512 = 103.
    EXPECT_EQ(radiotrace::steps(thr), (std::vector<int>{0, 103}));
}
