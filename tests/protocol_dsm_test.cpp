// DSM2 and DSMX: bind packet, data slots and their scaling, the channel
// orders, frame timing, hopping and codes, binding with failsafe values, the
// options, and the telemetry decoder with its display texts.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "protocol/dsm2.h"
#include "protocol/options.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol_test_util.h"
#include "support/radio_trace.h"

using radio_test::hex;
using radio_test::RadioTest;

namespace {
// These index Model.proto_opts; each of these options is either 0 or 1, and 0 is what an
// out-of-range value is repaired to.
enum { OPT_TELEM = 0, OPT_ORANGE = 1, OPT_HIGHSPEED = 2, OPT_FILTER = 3 };
// Bit 7 of the command byte marks a register write. With the 16 payload bytes behind it, a packet
// load appears in the trace as one 17-byte frame.
constexpr u8 TX_BUFFER_WRITE = 0x80 | CYRF_20_TX_BUFFER;

struct Pkt {
    // Counts microseconds in spite of its name: the first packet is expected at the start time
    // plus 20000, which is 20 ms.
    u32 ms;
    // The 16 payload bytes, with the SPI command byte already taken off, so index 0 is the first
    // byte on air.
    std::vector<u8> b;
};

// One 16-bit slot of a data packet, read as the receiver would.
struct Slot {
    // Test this before the other fields. They are filled in for an unused slot too: 0xFFFF decodes
    // to channel 15 with 11 bits or 31 with 10 bits, with upper set.
    bool unused;
    int channel;
    int value;
    bool upper;
};

// The bits argument is the width of the value, 10 for DSM2 and 11 for DSMX, and a wrong width
// gives plausible nonsense: 0x0C00 is channel 1 at 1024 with 11 bits, but channel 3 at 0 with 10.
// The packet must hold 16 bytes, two of header and seven big-endian words.
std::vector<Slot> read_slots(const std::vector<u8> &p, int bits) {
    std::vector<Slot> v;
    for (int i = 0; i < 7; i++) {
        unsigned w = (unsigned)(p[2 + 2 * i] << 8 | p[3 + 2 * i]);
        Slot s{};
        s.unused = w == 0xFFFF;
        s.upper = (w & 0x8000) != 0;
        // Bit 15 is masked off first because it marks packet B and would otherwise be read as part
        // of the channel number.
        s.channel = (int)((w & 0x7FFF) >> bits);
        s.value = (int)(w & ((1u << bits) - 1));
        v.push_back(s);
    }
    return v;
}

// The DSMX hop sequence, worked out here from the id as the receiver does:
// a linear congruential walk, odd or even channels by the id's lowest bit,
// no repeats, at most 8, 7 and 8 channels in the three bands.
std::vector<int> dsmx_hops(const u8 m[4]) {
    // The walk starts from the complement of the id, so the parity test below also uses the
    // inverted lowest bit: an id of all zeros becomes 0xFFFFFFFF, which is odd, and yields even
    // channels.
    const u32 id = ~((u32)m[0] << 24 | (u32)m[1] << 16 | (u32)m[2] << 8 | m[3]);
    std::vector<int> v;
    int band[3] = {0, 0, 0};
    const int room[3] = {8, 7, 8};
    // The three bands have room for 8 + 7 + 8 = 23 channels, so the loop ends exactly when all of
    // them are full. The u32 arithmetic must wrap modulo 2^32 for the walk to match.
    for (u32 t = id; v.size() < 23;) {
        t = t * 0x0019660Du + 0x3C6EF35Fu;
        // The remainder is 0 to 72, which gives channels 3 to 75. The low 8 bits of the state are
        // dropped before the division.
        int c = (int)((t >> 8) % 73) + 3;
        int b = c <= 27 ? 0 : c <= 51 ? 1 : 2;
        // A rejected candidate still advances the walk, because t was updated before this test.
        // Stepping only on accepted channels would give another sequence.
        if ((c & 1) == (int)(id & 1) || std::find(v.begin(), v.end(), c) != v.end() || band[b] == room[b])
            continue;
        band[b]++;
        v.push_back(c);
    }
    return v;
}

// The radio id as the bind packet carries it: the CRC seed is NOT (m0 m1),
// bytes 2 and 3 are NOT m2 and NOT m3.
struct Id {
    u8 m[4];
};
// Undoes the inversion of the first four bind bytes. A packet starting 12 34 gives m0 = 0xED and
// m1 = 0xCB. The casts to u8 matter because ~ works on a promoted int and leaves high bits set.
Id id_from_bind(const std::vector<u8> &p) {
    u16 crc = (u16)(p[0] << 8 | p[1]);
    return Id{{(u8)(~crc >> 8), (u8)~crc, (u8)~p[2], (u8)~p[3]}};
}
}  // namespace

// Shared fixture for the protocol tests. A test sets options and channels, calls start(), advances
// the emulated clock and then reads back the SPI trace through packets() or packet_channels(). A
// test that starts the protocol several times must clear the trace between runs, or old packets
// are counted again.
class DsmTest : public RadioTest {
   protected:
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.mode = MODE_1;
        // Some tests move the sticks through the global gui, so its state is kept here and put
        // back in TearDown() before the base class cleans up.
        saved_gui = gui;
    }
    void TearDown() override {
        gui = saved_gui;
        RadioTest::TearDown();
    }
    struct Gui saved_gui;

    // The model is filled in before PROTOCOL_Init(), and the bind command comes after it because
    // it acts on a started protocol. A failed ASSERT here returns from this helper only; the
    // calling test goes on. Options other than telemetry keep what the test stored.
    void start(int protocol, u8 channels, bool telem = false, bool bind = false) {
        Model.protocol = (u8)protocol;
        Model.num_channels = channels;
        Model.proto_opts[OPT_TELEM] = telem ? 1 : 0;
        PROTOCOL_Init(1);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
        if (bind) DSM2_Cmds(PROTOCMD_BIND);
    }
    std::vector<Pkt> packets() {
        std::vector<Pkt> v;
        // Selecting by command byte and length keeps shorter register writes out. The copy starts
        // at tx + 1 to leave out the command byte.
        for (unsigned i : frames_starting(TX_BUFFER_WRITE, 17))
            v.push_back({frame(i).ms, std::vector<u8>(frame(i).tx + 1, frame(i).tx + 17)});
        return v;
    }
    // The channel tuned before each packet was sent.
    std::vector<int> packet_channels() {
        std::vector<int> v;
        // Stays -1 until the first channel write, so a packet sent without tuning shows up as
        // channel -1 in the result.
        int ch = -1;
        for (unsigned i = 0; i < count(); i++) {
            const EmuSpiFrame &f = frame(i);
            // A channel write is remembered until the next one, and both tests run in trace order,
            // so each packet is paired with the last tuning that came before it.
            if (f.len == 2 && f.tx[0] == (0x80 | CYRF_00_CHANNEL)) ch = f.tx[1];
            if (f.len == 17 && f.tx[0] == TX_BUFFER_WRITE) v.push_back(ch);
        }
        return v;
    }
    // The radio id, from a bind run of the same protocol.
    Id radio_id(int protocol) {
        // Binding is used because the bind packet carries the id in a form that can be inverted.
        // The protocol is stopped and the trace cleared before returning, so the caller starts
        // afresh. If no packet was sent, the failure is recorded and an all-zero id comes back.
        start(protocol, 7, false, true);
        EMU_ClockAdvance(15000);
        auto p = packets();
        EXPECT_FALSE(p.empty());
        Id id = p.empty() ? Id{} : id_from_bind(p[0].b);
        PROTOCOL_DeInit();
        restart_trace();
        return id;
    }
};

TEST_F(DsmTest, BindPacketCarriesIdCountAndChecksums) {
    struct Case {
        int protocol;
        u8 channels;
        bool telem;
        // The count as transmitted can differ from the model's: 4 channels are announced as 6, and
        // 13 as 12. For DSMX the kind byte changes from 0xA2 to 0xB2 either with telemetry on or
        // with 8 or more channels.
        u8 sent_channels, kind;
    } cases[] = {
        {PROTOCOL_DSMX, 7, false, 7, 0xA2},   {PROTOCOL_DSMX, 7, true, 7, 0xB2},
        {PROTOCOL_DSMX, 8, false, 8, 0xB2},   {PROTOCOL_DSM2, 7, false, 7, 0x01},
        {PROTOCOL_DSM2, 12, false, 12, 0x02}, {PROTOCOL_DSM2, 4, false, 6, 0x01},
        {PROTOCOL_DSMX, 13, false, 12, 0xB2},
    };
    for (const auto &c : cases) {
        restart_trace();
        start(c.protocol, c.channels, c.telem, true);
        // The bind command sets the countdown at once, before the clock has moved.
        EXPECT_EQ(PROTOCOL_Binding(), 2000u);
        EMU_ClockAdvance(15000);
        auto p = packets();
        // 15 ms is long enough for one bind packet and too short for a second, so the checks below
        // can use index 0.
        ASSERT_EQ(p.size(), 1u);
        const auto &b = p[0].b;
        auto ch = packet_channels();
        EXPECT_EQ(ch[0], 13);
        // The first four bytes are sent twice, and both copies enter the first checksum.
        for (int i = 0; i < 4; i++) EXPECT_EQ(b[4 + i], b[i]);
        // Both checksums are one running sum starting at 0x170. The first covers bytes 0 to 7 and
        // is stored big-endian in bytes 8 and 9.
        unsigned s1 = 0x170;
        for (int i = 0; i < 8; i++) s1 += b[i];
        EXPECT_EQ((unsigned)(b[8] << 8 | b[9]), s1 & 0xFFFF);
        // The second sum continues from the first instead of starting over, and it includes the
        // two bytes of the first checksum as well as bytes 10 to 13.
        unsigned s2 = s1;
        for (int i = 8; i < 14; i++) s2 += b[i];
        EXPECT_EQ((unsigned)(b[14] << 8 | b[15]), s2 & 0xFFFF);
        EXPECT_EQ(b[10], 0x01);
        EXPECT_EQ(b[11], c.sent_channels) << int(c.channels);
        EXPECT_EQ(b[12], c.kind) << c.protocol << " " << int(c.channels) << " " << c.telem;
        EXPECT_EQ(b[13], 0x00);
        PROTOCOL_DeInit();
    }
}

TEST_F(DsmTest, DataSlotsScaleAndClamp) {
    // 10000 is 100 percent and moves a slot by 341 in 10 bits or 682 in 11. So -10000 gives 512 -
    // 341 = 171, and 15000 gives 512 + 511 = 1023 with the fraction dropped. 16000 would give 1057
    // and is held at 1023, while -16000 would go below zero and is held at 0.
    const s32 values[7] = {-16000, -15000, -10000, 0, 10000, 15000, 16000};
    struct Case {
        int protocol, bits;
        // Indexed by channel number, not by slot, which is why the check below goes through the
        // order table.
        int expect[7];
    } cases[] = {
        {PROTOCOL_DSM2, 10, {0, 1, 171, 512, 853, 1023, 1023}},
        {PROTOCOL_DSMX, 11, {0, 1, 342, 1024, 1706, 2047, 2047}},
    };
    for (const auto &c : cases) {
        Id id = radio_id(c.protocol);
        for (int i = 0; i < 7; i++) Channels[i] = values[i];
        start(c.protocol, 7);
        // The first transmission leaves at 20000 and its copy at 24010, so stopping at 21000
        // leaves exactly one packet.
        EMU_ClockAdvance(21000);
        auto p = packets();
        ASSERT_EQ(p.size(), 1u);
        const auto &b = p[0].b;
        bool x = c.protocol == PROTOCOL_DSMX;
        // DSMX sends the last two id bytes as they are, DSM2 sends them inverted.
        EXPECT_EQ(b[0], x ? id.m[2] : (u8)~id.m[2]);
        EXPECT_EQ(b[1], x ? id.m[3] : (u8)~id.m[3]);
        // Up to seven channels go in the order 1, 5, 2, 3, 0, 4, 6.
        const int order[7] = {1, 5, 2, 3, 0, 4, 6};
        auto s = read_slots(b, c.bits);
        for (int i = 0; i < 7; i++) {
            EXPECT_FALSE(s[i].unused);
            EXPECT_FALSE(s[i].upper);
            EXPECT_EQ(s[i].channel, order[i]);
            EXPECT_EQ(s[i].value, c.expect[order[i]]) << "protocol " << c.protocol << " ch " << order[i];
        }
        PROTOCOL_DeInit();
        // radio_id() takes the first packet in the trace, so data packets from this round must be
        // gone before the next protocol is bound.
        restart_trace();
    }
}

TEST_F(DsmTest, ChannelOrderAboveSevenChannels) {
    // -1: the slot is sent as 0xFFFF.
    struct Case {
        u8 channels;
        bool highspeed;
        // Channel numbers of packets A and B by slot. High speed with 9 channels repeats 1, 5, 2
        // and 3 in both packets, so these are refreshed twice per frame; with 11 channels the
        // option has no effect on the order.
        int a[7], b[7];
    } cases[] = {
        {8, false, {1, 5, 2, 4, 6, -1, -1}, {0, 7, 3, -1, -1, -1, -1}},
        {12, false, {1, 5, 2, 4, 6, 10, -1}, {0, 7, 3, 8, 9, 11, -1}},
        {9, true, {1, 5, 2, 3, 4, 6, 8}, {1, 5, 2, 3, 0, 7, -1}},
        {11, true, {1, 5, 2, 4, 6, 10, -1}, {0, 7, 3, 8, 9, -1, -1}},
    };
    for (const auto &c : cases) {
        restart_trace();
        Model.proto_opts[OPT_HIGHSPEED] = c.highspeed;
        // A different value per channel lets the scaling check below catch a slot that has the
        // right number but another channel's value.
        for (int i = 0; i < 12; i++) Channels[i] = i * 1000;
        start(PROTOCOL_DSMX, c.channels);
        // Packet A leaves at 20000 and 24010, packet B at 31000 and 35010. Stopping at 36000
        // therefore gives both pairs and nothing from the next frame.
        EMU_ClockAdvance(20000 + 11000 + 5000);
        auto p = packets();
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[0].b, p[1].b);  // each packet goes out twice
        EXPECT_EQ(p[2].b, p[3].b);
        auto sa = read_slots(p[0].b, 11), sb = read_slots(p[2].b, 11);
        for (int i = 0; i < 7; i++) {
            EXPECT_EQ(sa[i].unused ? -1 : sa[i].channel, c.a[i]) << int(c.channels) << " A slot " << i;
            // Bit 15 marks packet B; an unused first slot of B still reads 0xFFFF.
            EXPECT_EQ(sb[i].unused ? -1 : sb[i].channel, c.b[i]) << int(c.channels) << " B slot " << i;
            if (!sa[i].unused) {
                // Channel 3 holds 3000, and 3000 * 682 / 10000 is 204 after truncation, so its
                // slot must read 1228.
                EXPECT_EQ(sa[i].value, 1024 + sa[i].channel * 1000 * 682 / 10000);
            }
        }
        EXPECT_FALSE(sa[0].upper);
        // Slot 0 of packet B is in use in each case here, so the set bit comes from the packet
        // marking and not from a 0xFFFF filler.
        EXPECT_TRUE(sb[0].upper);
        PROTOCOL_DeInit();
        // The option is not touched by start(), so it is cleared here to keep it from leaking out
        // of the loop.
        Model.proto_opts[OPT_HIGHSPEED] = 0;
    }
}

TEST_F(DsmTest, FrameTimingAndPacketCount) {
    struct Case {
        int protocol;
        u8 channels;
        bool telem;
        // A 22 ms frame carries one pair up to 7 channels and two pairs above that, so 220 ms
        // holds ten frames with 20 or 40 packets.
        unsigned packets_in_220ms;
    } cases[] = {
        {PROTOCOL_DSMX, 7, false, 20}, {PROTOCOL_DSMX, 7, true, 20},  {PROTOCOL_DSM2, 6, false, 20},
        {PROTOCOL_DSMX, 8, false, 40}, {PROTOCOL_DSM2, 12, true, 40},
    };
    for (const auto &c : cases) {
        restart_trace();
        start(c.protocol, c.channels, c.telem);
        const u32 t0 = CLOCK_getms();
        // Stopping one microsecond early also fixes the end of the count: the window closes at t0
        // + 239999, just before the eleventh frame at t0 + 240000 would add a packet.
        EMU_ClockAdvance(20000 - 1);  // the first packet leaves 20 ms after the start
        EXPECT_TRUE(packets().empty());
        restart_trace();
        EMU_ClockAdvance(220000);
        auto p = packets();
        ASSERT_EQ(p.size(), c.packets_in_220ms) << c.protocol << " " << int(c.channels) << " " << c.telem;
        EXPECT_EQ(p[0].ms, t0 + 20000);
        const bool two = c.channels > 7;
        for (size_t i = 0; i + 1 < p.size(); i++) {
            u32 gap = p[i + 1].ms - p[i].ms;
            // The copy follows after the first transmission is checked.
            u32 want = i % 2 == 0 ? 1550 + 2460 : (two ? 11000 : 22000) - 1550 - 2460;
            EXPECT_EQ(gap, want) << "packet " << i;
            // Packets come in the order A, A, B, B, so indexes 2, 3, 6 and 7 are B. Bit 7 of byte
            // 2 is bit 15 of the first slot.
            bool b_packet = two && (i / 2) % 2 == 1;
            EXPECT_EQ((p[i].b[2] & 0x80) != 0, b_packet) << "packet " << i;
        }
        // One frame later is four packets on with two pairs per frame, and two packets on with
        // one.
        EXPECT_EQ(p[two ? 4 : 2].ms - p[0].ms, 22000u);  // one frame
        // The echo bus never reports a received frame: nothing is decoded.
        for (u32 w : Telemetry.updated) EXPECT_EQ(w, 0u);
        PROTOCOL_DeInit();
    }
}

TEST_F(DsmTest, DsmxHopSetForAnyId) {
    const u8 ids[][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0xFF, 0xFF, 0xFF, 0xFF}, {0x12, 0x34, 0x56, 0x78}};
    for (const auto &m : ids) {
        u8 ch[23];
        DSM2_DsmxChannels(m, ch);
        // Compares the order as well as the members, since both ends have to hop through the list
        // in step. The checks below test the properties of the set without relying on dsmx_hops().
        EXPECT_EQ(std::vector<int>(ch, ch + 23), dsmx_hops(m));
        u32 id = ~((u32)m[0] << 24 | (u32)m[1] << 16 | (u32)m[2] << 8 | m[3]);
        std::set<int> seen;
        int band[3] = {0, 0, 0};
        for (u8 c : ch) {
            EXPECT_GE(c, 3);
            EXPECT_LE(c, 75);
            // The id is the inverted one, so the raw id 0, 0, 0, 1 has an even value here and must
            // give odd channels.
            EXPECT_NE(c & 1, (int)(id & 1)) << "channel " << int(c);
            seen.insert(c);
            band[c < 28 ? 0 : c < 52 ? 1 : 2]++;
        }
        // The set drops duplicates, so a size of 23 proves that no channel occurs twice.
        EXPECT_EQ(seen.size(), 23u);
        EXPECT_EQ(band[0], 8);
        EXPECT_EQ(band[1], 7);
        EXPECT_EQ(band[2], 8);
    }
}

TEST_F(DsmTest, HoppingAndCrcSeeds) {
    Id id = radio_id(PROTOCOL_DSMX);
    const std::vector<int> hop = dsmx_hops(id.m);
    start(PROTOCOL_DSMX, 7);
    // The clock stops exactly as the sixteenth frame begins. Its first transmission is counted but
    // its copy is not, which makes 15 * 2 + 1 = 31 packets.
    EMU_ClockAdvance(20000 + 22000 * 15);
    auto ch = packet_channels();
    ASSERT_EQ(ch.size(), 31u);
    // The hop index moves on with every transmission, so the two copies of a packet use different
    // channels. After 23 packets the list starts over, and 31 packets are enough to see the wrap.
    for (size_t i = 0; i < ch.size(); i++) EXPECT_EQ(ch[i], hop[i % 23]) << "packet " << i;
    // Seeds alternate between the seed and its complement.
    std::vector<std::string> seeds;
    // The low byte of the seed is written first and the high byte in the very next frame, so the
    // two are joined into one string for the comparison.
    for (unsigned i = 0; i < count(); i++)
        if (frame(i).len == 2 && frame(i).tx[0] == (0x80 | CYRF_15_CRC_SEED_LSB))
            seeds.push_back(tx(i) + " " + tx(i + 1));
    // The same value as the first two bytes of the bind packet, rebuilt from the recovered id.
    const u16 crc = (u16) ~((id.m[0] << 8) + id.m[1]);
    ASSERT_GE(seeds.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        u16 want = i % 2 ? (u16)~crc : crc;
        u8 b[4] = {0x80 | CYRF_15_CRC_SEED_LSB, (u8)want, 0x80 | CYRF_16_CRC_SEED_MSB, (u8)(want >> 8)};
        EXPECT_EQ(seeds[i], hex(b, 2) + " " + hex(b + 2, 2)) << i;
    }
    PROTOCOL_DeInit();

    // DSM2 keeps two different channels of the scan (all equally quiet here:
    // 4, 9, ..., 49) and alternates between them.
    restart_trace();
    start(PROTOCOL_DSM2, 7);
    // Five frames begin within this time, at 20000, 42000 and so on up to 108000, and the last
    // copy is out at 112010. That makes the ten packets.
    EMU_ClockAdvance(30000 + 22000 * 4);
    ch = packet_channels();
    ASSERT_EQ(ch.size(), 10u);
    EXPECT_NE(ch[0], ch[1]);
    for (size_t i = 0; i < ch.size(); i++) {
        // Even packets stay on the first channel and odd ones on the second, so a packet and its
        // copy never share a channel.
        EXPECT_EQ(ch[i], ch[i % 2]);
        EXPECT_EQ((ch[i] - 4) % 5, 0);
        EXPECT_LE(ch[i], 49);
    }
}

TEST_F(DsmTest, LinkCodesFollowTheChannelRow) {
    // Columns 0, 7 and 8 of the receivers' PN table, rows 0 to 4: the
    // module's id selects SOP column 0 and data column 7.
    const char *const col0[5] = {"03 BC 6E 8A EF BD FE F8", "83 F7 A8 2D 7A 44 64 D3",
                                 "40 56 32 D9 0F D9 5D 97", "C0 90 8F BB 7C 8E 2B 8E",
                                 "E1 D6 31 26 5F BD 40 93"};
    const char *const col7[5] = {"40 BA 97 D5 86 4F CC D1", "62 F5 2B AA FC 33 BF AF",
                                 "9E 08 D1 AE 59 5E E8 F0", "35 D1 FC 97 23 D4 C9 88",
                                 "5F 30 3B 56 96 45 F4 A1"};
    const char *const col8[5] = {"D7 A1 54 B1 5E 89 AE 86", "40 56 32 D9 0F D9 5D 97",
                                 "C0 90 8F BB 7C 8E 2B 8E", "E1 D6 31 26 5F BD 40 93",
                                 "03 BC 6E 8A EF BD FE F8"};
    for (int protocol : {PROTOCOL_DSMX, PROTOCOL_DSM2}) {
        restart_trace();
        start(protocol, 7);
        // Twelve full pairs and the first packet of a thirteenth frame, the 25 packets counted at
        // the end.
        EMU_ClockAdvance(20000 + 22000 * 12);
        // The codes written since the last tune, checked at each packet.
        int ch = -1, checked = 0;
        std::vector<std::string> codes;
        for (unsigned i = 0; i < count(); i++) {
            const EmuSpiFrame &f = frame(i);
            if (f.len == 2 && f.tx[0] == (0x80 | CYRF_00_CHANNEL)) {
                ch = f.tx[1];
                // Codes written before a tuning do not count for the packet after it. Together
                // with the size check this requires all three code writes to follow every channel
                // change.
                codes.clear();
            }
            if (f.len == 9 && (f.tx[0] == (0x80 | CYRF_22_SOP_CODE) || f.tx[0] == (0x80 | CYRF_23_DATA_CODE)))
                codes.push_back(tx(i));
            if (f.len == 17 && f.tx[0] == TX_BUFFER_WRITE) {
                // The row depends on the protocol: channel 14 is row 2 for DSMX and row 4 for
                // DSM2. The DSM2 channels found in this setup, 4 to 49 in steps of 5, all fall in
                // row 4. DSMX channels start at 3, so the subtraction cannot go negative.
                int row = protocol == PROTOCOL_DSMX ? (ch - 2) % 5 : ch % 5;
                // One SOP code and two data code writes: the data code is 16 bytes long and goes
                // out as two halves of 8, column 7 first and column 8 second.
                ASSERT_EQ(codes.size(), 3u) << "packet on channel " << ch;
                EXPECT_EQ(codes[0], std::string("A2 ") + col0[row]) << ch;
                EXPECT_EQ(codes[1], std::string("A3 ") + col7[row]) << ch;
                EXPECT_EQ(codes[2], std::string("A3 ") + col8[row]) << ch;
                checked++;
            }
        }
        EXPECT_EQ(checked, 25) << protocol;
        PROTOCOL_DeInit();
    }
}

TEST_F(DsmTest, OrangeRxDataCode) {
    // The receivers' code for PN row 3, column 8, and its OrangeRx variant.
    const std::string normal = "A3 E1 D6 31 26 5F BD 40 93", orange = "A3 88 E1 D6 31 26 5F BD 40";
    Id id = radio_id(PROTOCOL_DSMX);
    // The expected strings hold for data column 7 alone. With another id the comparison below
    // would fail for a reason unrelated to the option, so the test stops here instead.
    ASSERT_EQ((id.m[0] + id.m[1] + id.m[2] + 2) & 7, 0) << "the module's id gives data column 7";
    for (int orx = 0; orx <= 1; orx++) {
        restart_trace();
        Model.proto_opts[OPT_ORANGE] = (s16)orx;
        start(PROTOCOL_DSMX, 7);
        EMU_ClockAdvance(20000 + 22000 * 12);
        // Second data code write after each tune, by channel row.
        int ch = -1, half = 0, checked = 0;
        for (unsigned i = 0; i < count(); i++) {
            const EmuSpiFrame &f = frame(i);
            if (f.len == 2 && f.tx[0] == (0x80 | CYRF_00_CHANNEL)) {
                ch = f.tx[1];
                half = 0;
            }
            // The order of the conditions matters: half is incremented only for data code frames,
            // so it counts them since the last tuning. The first half is passed over and the
            // second one is compared.
            if (f.len == 9 && f.tx[0] == (0x80 | CYRF_23_DATA_CODE) && ++half == 2 && ch >= 0) {
                bool row3 = (ch - 2) % 5 == 3;
                if (row3) {
                    EXPECT_EQ(tx(i), orx ? orange : normal) << "channel " << ch;
                    checked++;
                } else {
                    // The option changes one table entry. The other rows must never show the
                    // variant, with the option on or off.
                    EXPECT_NE(tx(i), orange);
                }
            }
        }
        // Without this the test would pass when no hop landed on row 3.
        EXPECT_GT(checked, 0);
        PROTOCOL_DeInit();
    }
}

TEST_F(DsmTest, BindingSendsFailsafeUntilSticksMove) {
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = 50;
    Model.limits[2].flags = CH_FAILSAFE_EN;
    Model.limits[2].failsafe = -100;
    // Channels 0 and 2 get a live value that differs from their failsafe, so the slot shows which
    // source was used. Channel 1 has no failsafe and must follow the live value throughout.
    for (int i = 0; i < 3; i++) Channels[i] = -5000;
    gui.elevator = gui.aileron = 5;
    start(PROTOCOL_DSM2, 7, false, true);
    // The first four terms add up to 30000, when the data packets begin. Three frames follow, and
    // the last term stops the clock 1 ms before a fourth.
    EMU_ClockAdvance(10000 + 8500 + 1500 + 10000 + 22000 * 3 - 1000);
    auto p = packets();
    ASSERT_EQ(p.size(), 7u);  // one bind packet, then pairs
    for (size_t i = 1; i < p.size(); i++) {
        auto s = read_slots(p[i].b, 10);
        EXPECT_EQ(s[4].channel, 0);
        // Channel 0 sits in slot 4 and its failsafe of 50 percent gives 512 + 170 = 682. The live
        // value of -5000 would read 342.
        EXPECT_EQ(s[4].value, 512 + 50 * 341 / 100);
        EXPECT_EQ(s[2].channel, 2);
        EXPECT_EQ(s[2].value, 512 - 341);
        EXPECT_EQ(s[0].value, 512 - 170);  // no failsafe: the channel itself
    }
    EXPECT_EQ(PROTOCOL_Binding(), 1u);  // past its 2 s, waiting for the sticks
    // Moving one of the two sticks away from where it stood is enough to end the wait.
    gui.elevator = 7;
    restart_trace();
    EMU_ClockAdvance(22000);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    p = packets();
    ASSERT_EQ(p.size(), 2u);
    // Channel 0 has dropped its failsafe value and sends the live -5000, which is 342.
    EXPECT_EQ(read_slots(p[0].b, 10)[4].value, 512 - 170);
}

TEST_F(DsmTest, PowerAndTelemetryWindow) {
    start(PROTOCOL_DSMX, 7, true);
    // 21 ms is after the first transmission and before its copy at 24010, so the power change
    // falls in the middle of a pair.
    EMU_ClockAdvance(20000 + 1000);
    Model.tx_power = TXPOWER_1mW;
    restart_trace();
    EMU_ClockAdvance(22000);
    auto f = all_tx();
    // After the second copy: the new power, receive mode and the receiver on.
    auto it = std::find(f.begin(), f.end(), "83 2A");
    ASSERT_NE(it, f.end());
    EXPECT_EQ(*(it + 1), "8F 2C");
    EXPECT_NE(std::find(it, it + 4, "85 80"), it + 4);
    // The window polls the receive status and goes back to transmit.
    EXPECT_NE(std::find(it, f.end(), "07 00"), f.end());
    EXPECT_NE(std::find(it, f.end(), "8F 28"), f.end());
}

TEST_F(DsmTest, CommandsAndOptionRepair) {
    Model.protocol = PROTOCOL_DSMX;
    Model.fixed_id = 0xFFFFFFFF;
    PROTOCOL_Load(1);
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 7);
    EXPECT_EQ(PROTOCOL_CurrentID(), 0xFFFFFFFFu);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_DSM);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_OFF);
    Model.proto_opts[OPT_TELEM] = 1;
    // The state follows the stored option directly; no restart comes between the change and this
    // call.
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    struct Case {
        // Anything other than 0 or 1 is replaced by 0, each option separately: 0, 1, 5, 1 becomes
        // 0, 1, 0, 1.
        s16 stored[4], repaired[4];
    } cases[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 1}}, {{2, -1, 300, -32768}, {0, 0, 0, 0}}, {{0, 1, 5, 1}, {0, 1, 0, 1}}};
    for (const auto &c : cases) {
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.stored[i];
        // The call both returns the option table and repairs the stored values as a side effect,
        // which the next line checks.
        EXPECT_EQ(PROTOCOL_GetOptions(), dsm_opts);
        for (int i = 0; i < 4; i++) EXPECT_EQ(Model.proto_opts[i], c.repaired[i]) << i;
        // A start repairs them too.
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.stored[i];
        PROTOCOL_Init(1);
        for (int i = 0; i < 4; i++) EXPECT_EQ(Model.proto_opts[i], c.repaired[i]) << i;
    }
    EXPECT_EQ(DSM2_Cmds(PROTOCMD_RESET), 1u);
    EXPECT_EQ(DSM2_Cmds(PROTOCMD_SETOPTIONS), 0u);
}

// ---- telemetry

class DsmTelemetryTest : public DsmTest {
   protected:
    void SetUp() override {
        DsmTest::SetUp();
        TELEMETRY_SetType(TELEM_DSM);
        Model.protocol = PROTOCOL_DSMX;
    }
    // Entry k of rest lands in frame byte k + 2, and byte 1 stays zero. Fourteen entries fill the
    // frame, further ones are dropped, and missing ones are left at zero, which reads as a value
    // and not as a missing reading.
    static std::vector<u8> frame16(u8 type, std::vector<u8> rest) {
        std::vector<u8> f(16, 0);
        f[0] = type;
        for (size_t i = 0; i < rest.size() && i + 2 < 16; i++) f[i + 2] = rest[i];
        return f;
    }
    static void feed(const std::vector<u8> &f) { DSM2_ParseTelemetry(f.data(), (unsigned)f.size()); }
    // The marks are packed 32 to a word: index 40 is bit 8 of word 1.
    static bool updated(int idx) { return (Telemetry.updated[idx / 32] >> (idx % 32)) & 1; }
    static std::string text(int idx) {
        char buf[64];
        // The text is copied into the returned string before the local buffer goes out of scope.
        return TELEMETRY_GetValueStr(buf, (unsigned)idx);
    }
    void clear() {
        // This wipes the whole struct, so the type is set again afterwards and not before.
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(TELEM_DSM);
    }
};

// Decoding and display are checked separately, because the stored value is often raw. The g-force
// word 0xFF9C is stored as 65436 and turns into -100 only for the text, -1.00g. A current of 100
// units is shown as 19.6A.
TEST_F(DsmTelemetryTest, ValuesAndTexts) {
    struct Case {
        // Speed sensor words are a period: 0x03E8 is 1000 and gives 60000000 / 1000 = 60000 rpm,
        // while 199 and 0xFFFF give 0. The temperature 0xD4 is 212 Fahrenheit, stored as 100. The
        // turbine speed bytes 45 F3 form 0xF345, of which the lower 12 bits are read as the
        // decimal digits 345.
        std::vector<u8> frame;
        int idx;
        // Alarm bits keep their position: byte 15 holds 0x05, and the alarm on bit 2 is stored as
        // 4, not as 1.
        s32 value;
        // A null pointer leaves out the display check for that case.
        const char *text;
    } cases[] = {
        // flight log, big-endian words: fades A, B, L, R, loss, holds, receiver volts
        {frame16(0x7F, {0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 1, 0x01, 0xEF}), TELEM_DSM_FLOG_FADESA, 3, "3"},
        {frame16(0x7F, {0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 1, 0x01, 0xEF}), TELEM_DSM_FLOG_HOLDS, 1, "1"},
        {frame16(0xFF, {0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 1, 0x01, 0xEF}), TELEM_DSM_FLOG_VOLT1, 495, "4.95V"},
        {frame16(0x03, {0x00, 0x64}), TELEM_DSM_AMPS1, 100, "19.6A"},
        {frame16(0x11, {0x00, 0x2A}), TELEM_DSM_AIRSPEED, 42, "42"},
        {frame16(0x12, {0x01, 0x00, 0x02, 0x00}), TELEM_DSM_ALTITUDE_MAX, 512, "51.2m"},
        {frame16(0x14, {0xFF, 0x9C}), TELEM_DSM_GFORCE_X, 0xFF9C, "-1.00g"},
        // receiver and flight pack, little-endian words
        {frame16(0x18, {0x10, 0x00, 0x20, 0x00, 0xF4, 0x01}), TELEM_DSM_RXPCAP_VOLT, 500, "5.00V"},
        {frame16(0x34, {0x10, 0x00, 0x20, 0x00, 0x2C, 0x01}), TELEM_DSM_FPCAP_TEMP, 300, "30.0C"},
        {frame16(0x40, {0x00, 0x10, 0x00, 0x05}), TELEM_DSM_VARIO_CLIMBRATE1, 5, "0.5m"},
        // power box: volts and capacities, alarm bits in byte 15
        {frame16(0x0A, {0x01, 0xF4, 0x02, 0x58, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0x05}), TELEM_DSM_PBOX_VOLT2,
         600, "6.00V"},
        {frame16(0x0A, {0x01, 0xF4, 0x02, 0x58, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0x05}), TELEM_DSM_PBOX_ALARMC1,
         4, nullptr},
        {frame16(0x0A, {0x01, 0xF4, 0x02, 0x58, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0x05}), TELEM_DSM_PBOX_ALARMV2,
         0, nullptr},
        // turbine: status, BCD throttle, BCD volts (little-endian), BCD rpm of 12 bits, off condition
        {frame16(0x15, {0x0B, 0x99, 0x34, 0x12, 0, 0, 0x45, 0xF3, 0, 0, 0, 0, 0, 0x02}),
         TELEM_DSM_JETCAT_STATUS, 11, "RUN"},
        {frame16(0x15, {0x0B, 0x99, 0x34, 0x12, 0, 0, 0x45, 0xF3, 0, 0, 0, 0, 0, 0x02}),
         TELEM_DSM_JETCAT_THROTTLE, 99, "99%"},
        {frame16(0x15, {0x0B, 0x99, 0x34, 0x12, 0, 0, 0x45, 0xF3, 0, 0, 0, 0, 0, 0x02}),
         TELEM_DSM_JETCAT_PACKVOLT, 1234, "12.3V"},
        {frame16(0x15, {0x0B, 0x99, 0x34, 0x12, 0, 0, 0x45, 0xF3, 0, 0, 0, 0, 0, 0x02}), TELEM_DSM_JETCAT_RPM,
         345, "345"},
        {frame16(0x15, {0x0B, 0x99, 0x34, 0x12, 0, 0, 0x45, 0xF3, 0, 0, 0, 0, 0, 0x02}),
         TELEM_DSM_JETCAT_OFFCOND, 2, "OVER TEMPERATURE"},
        // ESC: rpm x 10, volts, temps, amps; bytes 12 to 15 scaled
        {frame16(0x20, {0x01, 0x00, 0x04, 0xB0, 0, 0, 0, 0, 0, 0, 7, 10, 20, 30}), TELEM_DSM_ESC_RPM, 2560,
         "2560"},
        {frame16(0x20, {0x01, 0x00, 0x04, 0xB0, 0, 0, 0, 0, 0, 0, 7, 10, 20, 30}), TELEM_DSM_ESC_VOLT1, 1200,
         "12.0V"},
        {frame16(0x20, {0x01, 0x00, 0x04, 0xB0, 0, 0, 0, 0, 0, 0, 7, 10, 20, 30}), TELEM_DSM_ESC_AMPS2, 7,
         "0.7A"},
        {frame16(0x20, {0x01, 0x00, 0x04, 0xB0, 0, 0, 0, 0, 0, 0, 7, 10, 20, 30}), TELEM_DSM_ESC_OUTPUT, 150,
         "15.0%"},
        // RPM, volts, temperature (Fahrenheit in, Celsius kept)
        {frame16(0x7E, {0x03, 0xE8, 0x04, 0xB0, 0x00, 0xD4}), TELEM_DSM_FLOG_RPM1, 60000, "60000"},
        {frame16(0x7E, {0x00, 0xC7, 0x04, 0xB0, 0x00, 0xD4}), TELEM_DSM_FLOG_RPM1, 0, "0"},
        {frame16(0xFE, {0xFF, 0xFF, 0x04, 0xB0, 0x00, 0xD4}), TELEM_DSM_FLOG_RPM1, 0, "0"},
        {frame16(0x7E, {0x03, 0xE8, 0x04, 0xB0, 0x00, 0xD4}), TELEM_DSM_FLOG_TEMP1, 100, "100C"},
        {frame16(0x7E, {0x03, 0xE8, 0x04, 0xB0, 0x7F, 0xFF}), TELEM_DSM_FLOG_TEMP1, 0, "0C"},
        {frame16(0x7E, {0x03, 0xE8, 0x04, 0xB0, 0x00, 0xD4}), TELEM_DSM_FLOG_VOLT2, 1200, "12.0V"},
    };
    for (const auto &c : cases) {
        clear();
        feed(c.frame);
        EXPECT_EQ(Telemetry.value[c.idx], c.value) << "type " << int(c.frame[0]) << " index " << c.idx;
        // Needed beside the value check: after clear() all values are 0, so for the cases that
        // expect 0 the mark is the sole proof that the field was decoded.
        EXPECT_TRUE(updated(c.idx)) << c.idx;
        if (c.text) {
            EXPECT_EQ(text(c.idx), c.text) << c.idx;
        }
    }
}

TEST_F(DsmTelemetryTest, NoReadingWordsAreNotMarked) {
    feed(frame16(0x7F, {0, 1, 0xFF, 0xFF, 0, 2, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_TRUE(updated(TELEM_DSM_FLOG_FADESA));
    EXPECT_FALSE(updated(TELEM_DSM_FLOG_FADESB));
    // Follows a missing word and is still taken, so each word is judged separately and a gap does
    // not end the frame.
    EXPECT_TRUE(updated(TELEM_DSM_FLOG_FADESL));
    EXPECT_FALSE(updated(TELEM_DSM_FLOG_FADESR));
    EXPECT_FALSE(updated(TELEM_DSM_FLOG_VOLT1));
    // Frames the decoder does not know, empty or overlong frames: nothing.
    clear();
    std::vector<u8> odd = frame16(0x55, {1, 2, 3, 4});
    feed(odd);
    std::vector<u8> longer(17, 0x11);
    // The type is one the decoder knows, so nothing but the length can make it refuse this frame.
    longer[0] = 0x7F;
    DSM2_ParseTelemetry(longer.data(), 17);
    DSM2_ParseTelemetry(odd.data(), 0);
    for (u32 w : Telemetry.updated) EXPECT_EQ(w, 0u);
    for (s32 v : Telemetry.value) EXPECT_EQ(v, 0);
    // A short frame: the missing words read as no reading.
    DSM2_ParseTelemetry(std::vector<u8>{0x7F, 0, 0, 9}.data(), 4);
    // Bytes 2 and 3 hold the first word, so four bytes are just enough for one reading.
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESA], 9);
    EXPECT_TRUE(updated(TELEM_DSM_FLOG_FADESA));
    EXPECT_FALSE(updated(TELEM_DSM_FLOG_FADESB));
}

TEST_F(DsmTelemetryTest, FlightLogFilter) {
    // Stored before each case: fades 10 each, loss 20, holds 2.
    struct Case {
        // With the filter on, a rise of more than 510 rejects the frame: from 10, 520 passes and
        // 521 does not; from 20, 530 passes and 531 does not. A rise in holds from 2 to 3 lets
        // even 999 through, and 0xFFFF is not compared. Holds going from 2 to 16 is itself
        // rejected.
        u16 a, b, l, r, loss, holds;
        bool filter, taken;
    } cases[] = {
        {10, 10, 10, 10, 20, 16, false, true}, {10, 10, 10, 10, 20, 16, true, false},
        {999, 10, 10, 10, 20, 3, true, true},  {521, 10, 10, 10, 20, 2, true, false},
        {520, 10, 10, 10, 20, 2, true, true},  {0xFFFF, 10, 10, 10, 20, 2, true, true},
        {10, 10, 10, 700, 20, 1, true, false}, {10, 10, 10, 10, 531, 2, true, false},
        {10, 10, 10, 10, 530, 2, true, true},
    };
    for (const auto &c : cases) {
        clear();
        Model.proto_opts[OPT_FILTER] = c.filter;
        // The baseline goes through the filter as well; starting from zero, its steps are small
        // enough to be accepted.
        feed(frame16(0x7F, {0, 10, 0, 10, 0, 10, 0, 10, 0, 20, 0, 2, 0, 0}));
        // Drops the marks left by the baseline frame, so a mark seen below must come from the
        // second one.
        Telemetry.updated[0] = 0;
        const u16 w[6] = {c.a, c.b, c.l, c.r, c.loss, c.holds};
        std::vector<u8> rest;
        for (u16 x : w) {
            rest.push_back((u8)(x >> 8));
            rest.push_back((u8)x);
        }
        feed(frame16(0x7F, rest));
        // A refused frame is dropped as a whole: holds keeps its 2 although another field may have
        // caused the refusal.
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_HOLDS], c.taken ? c.holds : 2)
            << c.a << " " << c.r << " " << c.loss << " " << c.holds << " filter " << c.filter;
        EXPECT_EQ(updated(TELEM_DSM_FLOG_HOLDS), c.taken);
    }
}

TEST_F(DsmTelemetryTest, GpsFrames) {
    // Status first: speed 12.3 knots, 14:25:36, 9 satellites, altitude high byte 0x01.
    feed(frame16(0x17, {0x23, 0x01, 0, 0x36, 0x25, 0x14, 0x09, 0x01}));
    // The speed is kept in mm/s. 12.3 knots arrive as 123 tenths, and the integer steps give
    // 170847 / 27 = 6327.
    EXPECT_EQ(Telemetry.gps.velocity, (123u * 5556 / 4) / 27);
    // Hours start at bit 12, minutes at bit 6 and seconds at bit 0, so 14:25:36 is 57344 + 1600 +
    // 36 = 58980.
    EXPECT_EQ(Telemetry.gps.time, (14u << 12) | (25u << 6) | 36u);
    EXPECT_EQ(Telemetry.gps.satcount, 9);
    for (int idx : {TELEM_GPS_SPEED, TELEM_GPS_TIME, TELEM_GPS_SATCOUNT}) EXPECT_TRUE(updated(idx)) << idx;
    EXPECT_EQ(text(TELEM_GPS_SATCOUNT), "9");
    struct Case {
        // Bit 0 means north, bit 1 east, bit 2 adds 100 degrees to the longitude and bit 7 makes
        // the altitude negative. 0x86 therefore gives south, 108 degrees east and below zero.
        u8 flags;
        // Angles are in thousandths of an arc second, 3600000 to the degree. A ten-thousandth of a
        // minute is 6 of them, so 12.3456 minutes are 740736, or 12' 20.736".
        s32 lat, lon, alt;
        const char *lat_text;
    } cases[] = {
        // 47 deg 12.3456 min north, 8 deg 30.0000 min east; altitude 0x01 2345 00 -> 1234500 mm
        {0x03, 47 * 3600000 + 123456 * 6, 8 * 3600000 + 300000 * 6, 1234500, "N  47\xC2\xB0 12' 20.736\""},
        {0x00, -(47 * 3600000 + 123456 * 6), -(8 * 3600000 + 300000 * 6), 1234500,
         "S  47\xC2\xB0 12' 20.736\""},
        {0x86, -(47 * 3600000 + 123456 * 6), 108 * 3600000 + 300000 * 6, -1234500, nullptr},
    };
    for (const auto &c : cases) {
        // The marks are cleared for each case so that those left by the previous one cannot
        // satisfy the checks. The altitude's high digits are kept in the decoder from the status
        // frame fed above.
        Telemetry.updated[1] = 0;
        Telemetry.updated[2] = 0;
        // Digits are BCD with the lowest byte first: 56 34 12 reads as 12.3456 minutes and 60 12
        // as a heading of 1260.
        feed(frame16(
            0x16, {0x45, 0x23, 0x56, 0x34, 0x12, 0x47, 0x00, 0x00, 0x30, 0x08, 0x60, 0x12, 0x00, c.flags}));
        EXPECT_EQ(Telemetry.gps.latitude, c.lat) << int(c.flags);
        EXPECT_EQ(Telemetry.gps.longitude, c.lon) << int(c.flags);
        EXPECT_EQ(Telemetry.gps.altitude, c.alt) << int(c.flags);
        EXPECT_EQ(Telemetry.gps.heading, 1260);
        for (int idx : {TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_ALT, TELEM_GPS_HEADING})
            EXPECT_TRUE(updated(idx)) << idx;
        if (c.lat_text) {
            EXPECT_EQ(text(TELEM_GPS_LAT), c.lat_text);
        }
    }
    // A garbled status frame keeps the time fields within their bits.
    feed(frame16(0x17, {0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    // The fields take 5 + 6 + 6 = 17 bits, so anything from bit 17 up would be an overflow from
    // the hours.
    EXPECT_EQ(Telemetry.gps.time >> 17, 0u);
}

// ---- end to end through the headless emulator

TEST(DsmEndToEnd, ChannelsFollowTheSticks) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const auto dir = emurun::fresh_dir("tarvix-dsm-e2e");
    auto r = radiotrace::run(
        dir, "name=DSM\n[radio]\nprotocol=DSMX\nnum_channels=7\nfixed_id=1\n" + radiotrace::stick_mixers(),
        radiotrace::stick_script(60000));
    ASSERT_EQ(r.status, 0) << r.out;
    auto p = radiotrace::packets(r.lines, 16);
    ASSERT_GT(p.size(), 20u);
    std::vector<int> ail, thr;
    for (size_t i = 0; i < p.size(); i++) {
        // The traced frame still begins with the command byte, and read_slots() expects the
        // payload alone.
        std::vector<u8> b(p[i].tx.begin() + 1, p[i].tx.end());
        for (const Slot &s : read_slots(b, 11)) {
            // No check for unused slots is needed: 0xFFFF decodes as channel 15 and matches
            // neither number.
            if (s.channel == 0) ail.push_back(s.value);
            if (s.channel == 2) thr.push_back(s.value);
        }
        // Pairs 4010 ms apart, one pair per 22 ms frame.
        if (i + 1 < p.size()) {
            // Starting from an even index, odd gaps run from a copy to the next frame: 22000 -
            // 4010 = 17990.
            EXPECT_EQ(p[i + 1].ms - p[i].ms, i % 2 ? 17990u : 4010u) << i;
        }
    }
    // Centre 1024, 682 per 100 %: aileron 0, 20, 40 %; throttle -100, -80 %.
    EXPECT_EQ(radiotrace::steps(ail), (std::vector<int>{1024, 1160, 1296}));
    // -80 percent is 1024 - 545 = 479, the fraction of 545.6 being dropped, and -100 percent is
    // 1024 - 682 = 342.
    EXPECT_EQ(radiotrace::steps(thr), (std::vector<int>{342, 479}));
}

TEST(DsmEndToEnd, OptionsChangeBetweenRuns) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    struct Case {
        const char *opts;
        u8 channels;
        bool listens;
        // This slot tells the two layouts apart: with 9 channels it carries channel 3 in high
        // speed and channel 4 otherwise.
        int slot3;  // channel of packet A's fourth slot
        // Text expected in the emulator's output, or null for no check. An unknown option value is
        // reported and the run goes on with the option off, as the slot of that case shows.
        const char *console;
    } cases[] = {
        {"Telemetry=Off\nHighSpeed=Off\n", 9, false, 4, nullptr},
        {"Telemetry=On\nHighSpeed=On\n", 9, true, 3, nullptr},
        // HighSpeed applies to 8 to 10 channels only; 13 channels are sent as 12.
        {"HighSpeed=On\n", 13, false, 4, nullptr},
        {"HighSpeed=Fast\n", 9, false, 4, "Unknown protocol option 'Fast' for 'HighSpeed'"},
    };
    for (const auto &c : cases) {
        const auto dir = emurun::fresh_dir("tarvix-dsm-opts");
        auto r =
            radiotrace::run(dir,
                            "name=DSM\n[radio]\nprotocol=DSMX\nnum_channels=" + std::to_string(c.channels) +
                                "\n[protocol_opts]\n" + c.opts,
                            "wait 100000\n");
        ASSERT_EQ(r.status, 0) << r.out;
        if (c.console) {
            EXPECT_NE(r.out.find(c.console), std::string::npos) << r.out;
        }
        auto p = radiotrace::packets(r.lines, 16);
        ASSERT_GE(p.size(), 4u) << c.opts;
        std::vector<u8> a(p[0].tx.begin() + 1, p[0].tx.end());
        EXPECT_EQ(read_slots(a, 11)[3].channel, c.slot3) << c.opts;
        if (c.channels > 12) {
            // Channel numbers count from 0, so 10 is the eleventh channel.
            EXPECT_EQ(read_slots(a, 11)[5].channel, 10) << "channel 11 is sent";
        }
        // Receive mode (XACT_CFG 0x2C) after the first data packet only with telemetry.
        bool rx = false;
        // Frames up to the first data packet are left out, so a receive setting written earlier
        // cannot count as listening.
        for (const auto &l : r.lines)
            if (l.ms > p[0].ms && l.tx == std::vector<unsigned>{0x8F, 0x2C}) rx = true;
        EXPECT_EQ(rx, c.listens) << c.opts;
    }
}
