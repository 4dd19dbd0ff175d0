// Skyartec: chip set-up, the id and its link settings, the cycle of six
// packets with the bind packet in front, and the packet bytes read back.
#include <string>
#include <vector>

#include "protocol/id_seed.h"
#include "protocol/spi/cc2500.h"
#include "support/cc2500_bus.h"
#include "target.h"

using cc2500_test::CC2500Test;
using radio_test::hex;

namespace {
// Each zero byte takes the fill value of its own position, fill[0] being for the lowest byte;
// other bytes stay. 0x00123400 becomes 0xB212342F.
u32 with_nonzero_bytes(u32 id) {
    const u8 fill[4] = {0x2F, 0x4A, 0xC5, 0xB2};
    for (int i = 3; i >= 0; i--)
        if (((id >> (8 * i)) & 0xFF) == 0) id |= (u32)fill[i] << (8 * i);
    return id;
}
// The fixed id that makes the id computation give `want` before the fix-up.
u32 fixed_for(u32 want) {
    // Undoes id = seed ^ (fixed + (fixed << 16)). The low half of that sum is the low half of
    // fixed; the high half is both halves added modulo 0x10000, so the low half is subtracted
    // again. For x = 0x00010001 this gives lo = 1, hi = 0 and a fixed id of 1.
    u32 x = PROTO_ID_SEED ^ want;
    u32 lo = x & 0xFFFF, hi = ((x >> 16) - lo) & 0xFFFF;
    return hi << 16 | lo;
}
}  // namespace

class Skyartec : public CC2500Test {
   protected:
    void go(u32 fixed_id) { start(PROTOCOL_SKYARTEC, fixed_id); }
    // The link id as the data packets show it: sync1, sync0, address, channel.
    u32 link_id(const cc2500_test::Packet &p) {
        // Sync1 is the lowest byte of the id and the channel the highest. This holds for data
        // packets only: during a bind packet all four registers are 0x7D.
        return (u32)p.regs.at(CC2500_04_SYNC1) | (u32)p.regs.at(CC2500_05_SYNC0) << 8 |
               (u32)p.regs.at(CC2500_09_ADDR) << 16 | (u32)p.regs.at(CC2500_0A_CHANNR) << 24;
    }
};

TEST_F(Skyartec, ChipSetUp) {
    Model.tx_power = TXPOWER_100uW;
    go(0);
    const std::vector<std::string> want = {
        "16 07", "17 30", "1E 87", "1F 6B", "20 F8", "2A 7F", "2B 3F", "0B 09", "0C 00", "0D 5D",
        "0E 93", "0F B1", "10 2D", "11 20", "12 73", "13 22", "14 F8", "0A CD", "15 50", "21 B6",
        "22 10", "18 18", "19 1D", "1A 1C", "1B C7", "1C 00", "1D B2", "23 EA", "24 0A", "25 00",
        "26 11", "29 59", "2C 88", "2D 31", "2E 0B", "07 05", "08 05", "09 43", "06 FF", "04 13",
        "05 18", "00 2F", "02 6F", "3E C6", "3B",    "3A",    "32",    "36",    "F0 00", "F1 00"};
    // Compares the complete list, so the order of the writes and strobes counts as well as their
    // values.
    EXPECT_EQ(all_tx(), want);
}

TEST_F(Skyartec, IdGivesTheLinkSettings) {
    const struct {
        u32 fixed, id;
    } cases[] = {
        {0, PROTO_ID_SEED},  // the chip reads 0 here: the seed itself
        {1, with_nonzero_bytes(PROTO_ID_SEED ^ 0x00010001u)},
        {0xABCD1234u, with_nonzero_bytes(PROTO_ID_SEED ^ (0xABCD1234u + (0xABCD1234u << 16)))},
        {fixed_for(0x00123400u), 0xB212342Fu},
        {fixed_for(0x00000000u), 0xB2C54A2Fu},
        {fixed_for(0x11000022u), 0x11C54A22u},
    };
    for (const auto &c : cases) {
        restart_trace();
        go(c.fixed);
        // Just long enough for the bind packet at 10000 and the first data packet at 16000.
        EMU_ClockAdvance(10000 + 6000);
        auto p = packets();
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(link_id(p[1]), c.id) << std::hex << c.fixed;
        // The bind packet carries the id for the receiver to learn.
        const auto &b = p[0].bytes;
        // Here the id goes highest byte first, so the channel byte leads and sync1 comes last.
        EXPECT_EQ((u32)b[4] << 24 | (u32)b[5] << 16 | (u32)b[6] << 8 | b[7], c.id);
        PROTOCOL_DeInit();
    }
}

TEST_F(Skyartec, CycleBindThenData) {
    go(99);
    u32 t0 = CLOCK_getms();
    // Two cycles of 36000 and the first packet of a third: 13 packets, with bind packets at 0, 6
    // and 12.
    EMU_ClockAdvance(10000 + 36000 * 2);
    auto p = packets();
    ASSERT_EQ(p.size(), 13u);
    for (size_t n = 0; n < p.size(); n++) {
        EXPECT_EQ(p[n].ms - t0, 10000 + 6000 * n) << n;
        bool bind = n % 6 == 0;
        EXPECT_EQ(p[n].bytes.size(), bind ? 12u : 20u) << n;
        if (bind) {
            for (u8 r : {CC2500_04_SYNC1, CC2500_05_SYNC0, CC2500_09_ADDR, CC2500_0A_CHANNR})
                EXPECT_EQ(p[n].regs.at(r), 0x7D);
        }
    }
    // Idle strobes between packets; the power again at the end of each cycle.
    std::vector<u32> idle;
    // Leaves out the idle strobe of the chip set-up, which falls right after the start. The others
    // come 3000 after each packet, so the sixth is at 13000 + 5 * 6000 = 43000.
    for (u32 t : strobes(0x36))
        if (t > t0 + 1000) idle.push_back(t - t0);
    ASSERT_GE(idle.size(), 6u);
    EXPECT_EQ(idle[0], 13000u);
    EXPECT_EQ(idle[5], 43000u);
    Model.tx_power = TXPOWER_3mW;
    restart_trace();
    EMU_ClockAdvance(36000);
    // The span holds the end of one cycle, so the new power is written once, although six packets
    // go out.
    EXPECT_EQ(writes(CC2500_3E_PATABLE), (std::vector<u8>{0x7F}));
    EXPECT_EQ(PROTOCOL_NumChannels(), 7);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_UNSUPPORTED);
}

TEST_F(Skyartec, PacketBytes) {
    const s32 values[7] = {-10000, 0, 10000, -15000, 15000, 5000, -1};
    // The scale is 640 + value * 640 / 10000 with the input held within 10000 either way: 5000
    // gives 960, 15000 gives 1280, and -1 is cut to 640.
    const int wire[7] = {0, 640, 1280, 0, 1280, 960, 640};
    for (int i = 0; i < 7; i++) Channels[i] = values[i];
    Channels[7] = 10000;  // not sent
    go(0);
    EMU_ClockAdvance(10000 + 6000);
    auto p = packets();
    ASSERT_EQ(p.size(), 2u);
    const u32 id = PROTO_ID_SEED;
    const auto &b = p[0].bytes;
    // The first byte equals the number of bytes after it: 0x0B in a packet of 12, and 0x13 in the
    // data packet of 20. The check byte appended below is the XOR of bytes 3 to 10.
    std::vector<u8> bind = {0x0B,          0x7D,   0x01, 0x01, (u8)(id >> 24), (u8)(id >> 16),
                            (u8)(id >> 8), (u8)id, 0,    0,    (u8)(id >> 16)};
    u8 x = 0;
    for (int i = 3; i <= 10; i++) x ^= bind[(size_t)i];
    bind.push_back(x);
    EXPECT_EQ(hex(b.data(), (unsigned)b.size()), hex(bind.data(), (unsigned)bind.size()));

    const auto &d = p[1].bytes;
    ASSERT_EQ(d.size(), 20u);
    EXPECT_EQ(d[0], 0x13);
    EXPECT_EQ(d[1], (u8)(id >> 16));
    EXPECT_EQ(d[2], 0x01);
    for (int i = 0; i < 7; i++) EXPECT_EQ(d[3 + 2 * i] << 8 | d[4 + 2 * i], wire[i]) << "channel " << i + 1;
    // Literal bytes for 0, 640 and 1280, which pin the high byte first without going through the
    // loop above.
    EXPECT_EQ(hex(d.data() + 3, 6), "00 00 02 80 05 00");
    // Three checks over different spans: x1 covers all seven channels, x2 leaves out the seventh,
    // and sum adds just the high bytes of the first six, modulo 256. For these channels they are
    // 0xC3, 0x41 and 0x0F.
    u8 x1 = 0, x2 = 0, sum = 0;
    for (int i = 3; i <= 16; i++) x1 ^= d[(size_t)i];
    for (int i = 3; i <= 14; i++) x2 ^= d[(size_t)i];
    for (int i = 3; i <= 13; i += 2) sum = (u8)(sum + d[(size_t)i]);
    EXPECT_EQ(d[17], x1);
    EXPECT_EQ(d[18], x2);
    EXPECT_EQ(d[19], sum);
}

TEST_F(Skyartec, BindsFor10000CyclesThenSendsDataOnly) {
    go(99);
    CONSOLE_CaptureBegin();
    // Slot by slot, without the idle milliseconds between them.
    auto slots = [](int n) {
        for (int i = 0; i < n; i++) {
            // Jumps to one millisecond before the next slot; the last one goes through
            // EMU_ClockAdvance so that the due work runs. A cycle is 12 slots of 3000: six
            // packets, each followed by an idle strobe.
            EMU_ClockSetMs(CLOCK_getms() + 2999);
            EMU_ClockAdvance(1);
        }
    };
    EMU_ClockAdvance(10000);  // the first slot: a bind packet
    // With the first slot already run, this completes exactly 9999 cycles. The message must not
    // have appeared yet.
    slots(12 * 9999 - 1);
    EXPECT_STREQ(CONSOLE_Captured(), "");
    restart_trace();
    // The 10000th cycle, still with its bind packet, and one more that has a data packet in its
    // place. Hence one short packet followed by eleven long ones, and the message printed once.
    slots(12 * 2);
    EXPECT_STREQ(CONSOLE_Captured(), "Done binding\n");
    CONSOLE_CaptureEnd();
    auto p = packets();
    ASSERT_EQ(p.size(), 12u);
    EXPECT_EQ(p[0].bytes.size(), 12u);  // the last bind packet
    for (size_t n = 1; n < p.size(); n++) EXPECT_EQ(p[n].bytes.size(), 20u) << n;
}
