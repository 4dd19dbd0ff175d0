// FlySky: chip start-up, ids and hop channels, binding, packet bytes with
// the channel scale, the WLToys extension flags, timing and power changes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/options.h"
#include "support/a7105_packets.h"

using a7105_test::A7105Test;
using a7105_test::le16;
using a7105_test::Packet;

namespace {
enum { OFF = 0, V9X9, V6X6, V912, CX20 };

// The chip's register values for this protocol, registers 0x00 to 0x32;
// -1 is not written.
constexpr int regs[0x33] = {
    -1,   0x42, 0x00, 0x14, 0x00, -1,   -1,   0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3,
    0x00, -1,   0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, -1,
};

// The packet's 8 channel slots, least significant byte first from byte 5.
std::vector<unsigned> slots(const Packet &p) {
    std::vector<unsigned> v;
    for (int i = 0; i < 8; i++) v.push_back(le16(p.bytes, 5 + 2 * i));
    return v;
}
}  // namespace

class FlyskyTest : public A7105Test {
   protected:
    void fly(u32 fixed_id, int ext, u8 channels = 8) {
        Model.fixed_id = fixed_id;
        Model.proto_opts[0] = (s16)ext;
        Model.num_channels = channels;
        start(PROTOCOL_FLYSKY);
    }
    // Packets sent over `n` callbacks from the start.
    std::vector<Packet> run(int n) {
        int period = Model.proto_opts[0] == CX20 ? 3984 : 1510;
        EMU_ClockAdvance(2400 + (u32)period * (u32)(n - 1));
        auto p = sent();
        EXPECT_EQ(p.size(), (size_t)n);
        return p;
    }
};

TEST_F(FlyskyTest, StartUpWritesTheRegisterTableAndCalibrates) {
    for (int ext : {OFF, CX20}) {
        restart_trace();
        fly(1, ext);
        std::vector<std::string> want = {"06 47 31 D0 3C"};
        for (int r = 0; r < 0x33; r++) {
            int v = regs[r];
            if (ext == CX20 && r == 0x0E) v = 0x01;
            if (ext == CX20 && r == 0x1F) v = 0x1F;
            if (ext == CX20 && r == 0x20) v = 0x1E;
            if (v < 0) continue;
            char t[8];
            snprintf(t, sizeof(t), "%02X %02X", r, v);
            want.push_back(t);
        }
        // Standby, IF filter calibration, VCO current and bank calibration at
        // both PLL settings; transmit mode, 150mW and standby; the power once
        // more as the link starts.
        for (const char *s : {"A0",    "02 01", "42 00", "42 00", "62 00", "24 13", "26 3B",
                              "0F 00", "02 02", "42 00", "65 00", "0F A0", "02 02", "42 00",
                              "65 00", "25 08", "0B 33", "0C 31", "28 1F", "A0",    "28 1F"})
            want.push_back(s);
        EXPECT_EQ(a7105_test::hex_frames(a7105()), want) << "option " << ext;
        PROTOCOL_DeInit();
    }
}

TEST_F(FlyskyTest, HopChannelsAndPeriodFollowTheId) {
    struct Case {
        u32 fixed_id;
        int ext;
        u32 id;  // as sent in bytes 1-4
        std::vector<unsigned> hops;
    } cases[] = {
        // row 2, offset 2, odd id: the sequence runs backwards
        {0x25, OFF, 0x25, {148, 68, 128, 48, 138, 58, 108, 28, 98, 18, 158, 78, 88, 8, 118, 38}},
        // the same with the CX20 replacements for 10 and 160 (offset 3 or less)
        {0x25, CX20, 0x25, {148, 68, 128, 48, 138, 58, 108, 28, 98, 18, 53, 78, 88, 63, 118, 38}},
        // bits 4-7 of 0xB lose 0x70: 0x3B, row 5, offset 3
        {0xAB, OFF, 0x3B, {97, 17, 127, 47, 107, 27, 87, 7, 117, 37, 157, 77, 137, 57, 147, 67}},
        // row 0, offset 3, even id: in order
        {0x1230, OFF, 0x1230, {7, 87, 17, 97, 27, 107, 37, 117, 47, 127, 57, 137, 67, 147, 77, 157}},
        // CX20, offset 9 (160 becomes 41) and offset 5 (160 becomes 45)
        {0x90, CX20, 0x90, {56, 81, 11, 91, 21, 101, 31, 111, 41, 121, 51, 131, 61, 141, 71, 32}},
        {0x50, CX20, 0x50, {60, 85, 15, 95, 25, 105, 35, 115, 45, 125, 55, 135, 65, 145, 75, 40}},
    };
    for (const auto &c : cases) {
        restart_trace();
        fly(c.fixed_id, c.ext);
        u32 t0 = CLOCK_getms();
        auto p = run(17);
        ASSERT_EQ(p.size(), 17u);
        std::vector<unsigned> hops;
        for (int i = 0; i < 16; i++) hops.push_back(p[i].channel);
        EXPECT_EQ(hops, c.hops) << std::hex << c.fixed_id << " option " << c.ext;
        EXPECT_EQ(p[16].channel, c.hops[0]);  // the counter wraps after 16
        u32 period = c.ext == CX20 ? 3984 : 1510;
        for (size_t i = 0; i < p.size(); i++) {
            EXPECT_EQ(p[i].ms, t0 + 2400 + period * i);
            ASSERT_EQ(p[i].bytes.size(), 21u);
            EXPECT_EQ(p[i].bytes[0], 0x55);
            EXPECT_EQ(a7105_test::le32(p[i].bytes, 1), c.id);
        }
        EXPECT_EQ(PROTOCOL_CurrentID(), c.id);
        EXPECT_EQ(PROTOCOL_Binding(), 0u);
        PROTOCOL_DeInit();
    }
}

TEST_F(FlyskyTest, ChannelSlotsAcrossTheScale) {
    const s32 in[8] = {10000, -10000, 0, 15000, -30200, 1, -1, 5000};
    struct Case {
        int ext;
        u8 channels;
        std::vector<unsigned> slots;
    } cases[] = {
        {OFF, 8, {1994, 1000, 1497, 2242, 0, 1497, 1497, 1745}},
        // the slot at the channel count still carries its channel, the next is 0
        {OFF, 6, {1994, 1000, 1497, 2242, 0, 1497, 1497, 0}},
        {OFF, 0, {1994, 0, 0, 0, 0, 0, 0, 0}},
        // CX20 reverses slot 1; its counter byte overwrites the top of slot 7
        {CX20, 8, {1994, 2000, 1497, 2242, 0, 1497, 1497, 0x0A00}},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 8; i++) Channels[i] = in[i];
        restart_trace();
        fly(0x1230, c.ext, c.channels);
        auto p = run(1);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(slots(p[0]), c.slots) << "option " << c.ext << ", " << int(c.channels) << " channels";
        PROTOCOL_DeInit();
    }
    // A reversed full throw stays positive: 3000 - 1994.
    Channels[1] = 10000;
    restart_trace();
    fly(0x1230, CX20);
    auto p = run(1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(slots(p[0])[1], 1006u);
}

TEST_F(FlyskyTest, BindingSendsThreeBindPacketsOnChannelOne) {
    struct Case {
        u32 fixed_id;
        int ext;
        bool explicit_bind;
        u32 dialog_ms;
    } cases[] = {{0, OFF, false, 3775}, {0, CX20, false, 9960}, {0x1230, OFF, true, 3775}};
    for (const auto &c : cases) {
        restart_trace();
        Model.fixed_id = c.fixed_id;
        Model.proto_opts[0] = (s16)c.ext;
        EXPECT_EQ(FLYSKY_Cmds(PROTOCMD_CHECK_AUTOBIND), c.fixed_id ? 0u : 1u);
        start(PROTOCOL_FLYSKY);
        if (c.explicit_bind) {
            EXPECT_EQ(PROTOCOL_Binding(), 0u);
            PROTOCOL_Bind();
        }
        EXPECT_EQ(PROTOCOL_Binding(), c.dialog_ms);
        auto p = run(5);
        ASSERT_EQ(p.size(), 5u);
        for (int i = 0; i < 5; i++) {
            bool bind = i < 3;
            EXPECT_EQ(p[i].bytes[0], bind ? 0xAA : 0x55) << i;
            if (bind) {
                EXPECT_EQ(p[i].channel, 1) << i;
            }
            EXPECT_EQ(a7105_test::le32(p[i].bytes, 1), PROTOCOL_CurrentID());
        }
        // The bind packets advance the hop counter too: the first data packet
        // uses the fourth hop channel.
        if (c.fixed_id == 0x1230) {
            EXPECT_EQ(p[3].channel, 97);
        }
        EXPECT_EQ(PROTOCOL_Binding(), 0u);
        PROTOCOL_DeInit();
    }
}

TEST_F(FlyskyTest, IdWithoutFixedIdFollowsModelAndTransmitter) {
    strcpy(Model.name, "One");
    fly(0, OFF);
    u32 a = PROTOCOL_CurrentID();
    PROTOCOL_DeInit();
    fly(0, OFF);
    EXPECT_EQ(PROTOCOL_CurrentID(), a);
    PROTOCOL_DeInit();
    strcpy(Model.name, "Two");
    fly(0, OFF);
    u32 b = PROTOCOL_CurrentID();
    PROTOCOL_DeInit();
    Transmitter.backlight = 3;
    fly(0, OFF);
    u32 c = PROTOCOL_CurrentID();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    for (u32 id : {a, b, c}) {
        EXPECT_LT(id, 999999u);
        EXPECT_LT(id & 0xF0, 0xA0u);
    }
}

TEST_F(FlyskyTest, ExtensionFlagsFollowChannelsFiveAndUp) {
    struct Case {
        int ext;
        int channel;  // 1-based, switched on
        u8 channels;  // the model's channel count
        int byte;
        u8 mask;
        bool set;
    } cases[] = {
        {V9X9, 5, 8, 12, 0x20, true},
        {V9X9, 6, 8, 10, 0x40, true},
        {V9X9, 7, 8, 10, 0x80, true},
        {V9X9, 8, 8, 12, 0x10, true},
        {V6X6, 5, 8, 14, 0x40, true},
        {V6X6, 6, 8, 14, 0x80, true},
        {V6X6, 7, 8, 14, 0x10, true},
        {V6X6, 8, 8, 14, 0x01, true},
        {V6X6, 9, 12, 13, 0x80, true},
        {V6X6, 9, 12, 14, 0x20, true},
        {V6X6, 10, 12, 14, 0x08, true},
        {V6X6, 11, 12, 14, 0x04, true},
        {V6X6, 12, 12, 14, 0x02, true},
        {V912, 5, 8, 14, 0x80, true},
        {V912, 6, 8, 14, 0x40, true},
        // channels 9 to 12 count only when the model has them
        {V6X6, 9, 8, 13, 0x80, false},
        {V6X6, 9, 8, 14, 0x20, false},
        {V6X6, 10, 9, 14, 0x08, false},
        {V6X6, 11, 10, 14, 0x04, false},
        {V6X6, 12, 11, 14, 0x02, false},
    };
    for (const auto &c : cases) {
        for (auto &ch : Channels) ch = -10000;
        Channels[c.channel - 1] = 10000;
        restart_trace();
        fly(0x1230, c.ext, c.channels);
        auto on = run(1);
        PROTOCOL_DeInit();
        Channels[c.channel - 1] = 0;  // 0 is not on
        restart_trace();
        fly(0x1230, c.ext, c.channels);
        auto off = run(1);
        PROTOCOL_DeInit();
        ASSERT_EQ(on.size(), 1u);
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ((on[0].bytes[c.byte] & c.mask) == c.mask, c.set)
            << "option " << c.ext << " ch" << c.channel << " byte " << c.byte;
        EXPECT_EQ(off[0].bytes[c.byte] & c.mask, 0) << "option " << c.ext << " ch" << c.channel;
    }
}

TEST_F(FlyskyTest, ExtensionConstantBytes) {
    for (auto &ch : Channels) ch = -10000;
    fly(0x1230, V6X6, 12);
    auto p = run(1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(a7105_test::hex(std::vector<u8>(p[0].bytes.begin() + 13, p[0].bytes.end())),
              "03 00 10 10 AA AA 60 02");
    PROTOCOL_DeInit();

    // V912: byte 17 walks its ten-step sequence; byte 18 marks step 0.
    restart_trace();
    fly(0x1230, V912);
    p = run(20);
    ASSERT_EQ(p.size(), 20u);
    const u8 seq[10] = {20, 49, 64, 73, 73, 73, 73, 73, 73, 73};
    // The step survives restarts: find where step 0 falls in this run.
    int k = -1;
    for (int j = 0; j < 10 && k < 0; j++)
        if (p[j].bytes[17] == seq[0]) k = (10 - j) % 10;
    ASSERT_GE(k, 0);
    for (int j = 0; j < 20; j++) {
        const auto &b = p[j].bytes;
        int pos = (k + j) % 10;
        EXPECT_EQ(b[17], seq[pos]) << j;
        EXPECT_EQ(b[18], pos == 0 ? 0x02 : 0x00) << j;
        EXPECT_EQ(b[12] & 0x20, 0x20);
        EXPECT_EQ(a7105_test::hex(std::vector<u8>{b[13], b[14], b[15], b[16], b[19], b[20]}),
                  "00 00 27 03 00 00");
    }
    PROTOCOL_DeInit();

    // CX20: byte 20 carries the packet counter's low nibble.
    restart_trace();
    fly(0x1230, CX20);
    p = run(18);
    ASSERT_EQ(p.size(), 18u);
    for (int j = 0; j < 18; j++) {
        EXPECT_EQ(p[j].bytes[19], 0x00);
        EXPECT_EQ(p[j].bytes[20], (u8)(((j << 4) & 0xFF) | 0x0A)) << j;
    }
}

TEST_F(FlyskyTest, PowerChangeTakesEffectAfterTheNextDataPacket) {
    fly(0x1230, OFF);
    EMU_ClockAdvance(2400);
    Model.tx_power = TXPOWER_10mW;
    restart_trace();
    EMU_ClockAdvance(1510 * 2);
    auto f = a7105_test::hex_frames(a7105());
    // packet, channel, transmit strobe, then the new power (PAC 1, TBG 5)
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[3], "28 0D");
    EXPECT_EQ(std::count(f.begin(), f.end(), "28 0D"), 1);
}

TEST_F(FlyskyTest, OptionOutsideItsTableIsRepaired) {
    for (s16 bad : {5, -1, 300}) {
        Model.protocol = PROTOCOL_FLYSKY;
        PROTOCOL_Load(1);
        Model.proto_opts[0] = bad;
        EXPECT_EQ(PROTOCOL_GetOptions(), flysky_opts);
        EXPECT_EQ(Model.proto_opts[0], OFF) << bad;
        // and at start: a plain packet at the plain period
        Model.proto_opts[0] = bad;
        restart_trace();
        Model.fixed_id = 0x1230;
        start(PROTOCOL_FLYSKY);
        EXPECT_EQ(Model.proto_opts[0], OFF);
        EMU_ClockAdvance(2400 + 1510);
        auto p = sent();
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(le16(p[0].bytes, 19), 1497u);  // slot 7 untouched by any variant
        PROTOCOL_DeInit();
    }
}
