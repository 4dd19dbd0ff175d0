// WK2801, WK2601 and WK2401: transmitter id, packet checks, binding, beacons,
// the three data layouts with the WK2601 channel modes, hopping and timing.
#include <algorithm>
#include <string>
#include <vector>

#include "protocol/options.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol_test_util.h"
#include "support/radio_trace.h"

using radio_test::hex;
using radio_test::RadioTest;

namespace {
// Register address with 0x80 set, the form each register write in these traces takes. A packet
// goes out as this byte followed by 16 data bytes, so the helpers below look for frames of length
// 17.
constexpr u8 TX_BUFFER_WRITE = 0x80 | CYRF_20_TX_BUFFER;
// Indexes into Model.proto_opts; the stored order matters because the tests write that array
// directly.
enum { OPT_CHANMODE = 0, OPT_COLINV = 1, OPT_COLLIMIT = 2 };
enum { MODE_5P1 = 0, MODE_HELI = 1, MODE_6P1 = 2 };

using Pkt = std::vector<u8>;

// The common tail: 20-bit id and packet number.
u32 tail_id(const Pkt &p) {
    // The id is stored low byte first, with its top four bits in the upper half of byte 12. For id
    // 0x48C45 byte 10 is 0x45, byte 11 is 0x8C and the upper half of byte 12 is 4.
    return (u32)p[10] | (u32)p[11] << 8 | (u32)(p[12] >> 4) << 16;
}
// Only four bits are carried, so the number runs from 0 to 15. Comparing it directly with a packet
// index works only for the first 16 packets.
int tail_num(const Pkt &p) {
    return p[12] & 0x0F;
}
// XOR and sum of bytes 0..13 from the kind's initial value.
bool checks_ok(const Pkt &p, u8 init) {
    // The initial value differs between some packet kinds, so this check also sorts packets:
    // WK2801 data passes with 0x25 and a beacon with 0x1C. Kinds that share a value need a second
    // test, as in read_sticks.
    u8 x = init, s = init;
    for (int i = 0; i < 14; i++) {
        x ^= p[i];
        s = (u8)(s + p[i]);
    }
    return p[14] == x && p[15] == s;
}

// Sign and magnitude are kept apart so a test can tell a zero with the sign bit set from a plain
// zero.
struct Signed {
    int magnitude;
    bool negative;
};
// WK2801: 8 channels of 10-bit magnitude and a sign bit.
std::vector<Signed> read_2801(const Pkt &p) {
    std::vector<Signed> v;
    // Bytes 4 and 9 hold the top two bits of all eight channels, channel 1 in the highest pair.
    // Joined into 16 bits, one shift formula serves both halves.
    unsigned high = (unsigned)(p[4] << 8 | p[9]);
    for (int i = 0; i < 8; i++) {
        // Byte 4 sits between the low bytes, so channels 5 to 8 are read one place further on,
        // from bytes 5 to 8.
        int low = p[i < 4 ? i : i + 1];
        // With 400 (0x190) on the first channel the low byte is 0x90 and the top pair is 01,
        // giving 0x90 + 0x100. The sign comes from bit i of byte 13.
        v.push_back({low | (int)((high >> (14 - 2 * i)) & 3) << 8, ((p[13] >> i) & 1) != 0});
    }
    return v;
}
// WK2601: 4 channels of 9-bit magnitude and sign, and the extra values.
std::vector<Signed> read_2601(const Pkt &p) {
    std::vector<Signed> v;
    for (int i = 0; i < 4; i++) {
        // Each channel owns two bits of byte 4, first channel highest: the lower one is magnitude
        // bit 8, the upper one the sign. The third channel, for example, uses bits 2 and 3.
        int bits = p[4] >> (6 - 2 * i);
        v.push_back({p[i] | (bits & 1) << 8, (bits & 2) != 0});
    }
    return v;
}
// Ten-bit value with its low byte in byte 5 and its top two bits in bits 6 and 7 of byte 9. What
// it means depends on the channel mode and on the frame, the packet number modulo 3.
int read_q(const Pkt &p) {
    return p[5] | ((p[9] >> 6) & 3) << 8;
}
// Companion of read_q, with the top bits in bits 4 and 5 of byte 9. The low half of that byte
// holds the frame marker and is left out.
int read_p(const Pkt &p) {
    return p[6] | ((p[9] >> 4) & 3) << 8;
}
}  // namespace

// Fixture that starts a WK protocol on the emulated clock and rebuilds the packets from the
// recorded SPI frames.
class WkTest : public RadioTest {
   protected:
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.mode = MODE_1;
        saved_gui = gui;
        // Gives the sticks a known position before binding starts, so that the later change of
        // gui.elevator to 8 counts as a movement.
        gui.elevator = gui.aileron = 5;
    }
    void TearDown() override {
        // The stick state is global, so it is put back to keep one test's positions out of the
        // next.
        gui = saved_gui;
        RadioTest::TearDown();
    }
    struct Gui saved_gui;

    // The model must be filled in before PROTOCOL_Init. A failed assertion here returns only from
    // this helper, so the calling test carries on.
    void start(int protocol, u32 fixed_id = 0) {
        Model.protocol = (u8)protocol;
        Model.fixed_id = fixed_id;
        PROTOCOL_Init(1);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    }
    // Returns the 16 data bytes of each buffer write in sending order; the register byte in front
    // is dropped so that indexes match the packet layout.
    std::vector<Pkt> packets() {
        std::vector<Pkt> v;
        for (unsigned i : frames_starting(TX_BUFFER_WRITE, 17))
            v.emplace_back(frame(i).tx + 1, frame(i).tx + 17);
        return v;
    }
    // Uses the same frame selection as packets(), so entry i of both lists belongs to the same
    // packet.
    std::vector<u32> times() {
        std::vector<u32> v;
        for (unsigned i : frames_starting(TX_BUFFER_WRITE, 17)) v.push_back(frame(i).ms);
        return v;
    }
    // Walks the whole trace and remembers the last channel written, since a packet does not name
    // its own channel. An entry of -1 means no channel was written before that packet.
    std::vector<int> packet_channels() {
        std::vector<int> v;
        int ch = -1;
        for (unsigned i = 0; i < count(); i++) {
            const EmuSpiFrame &f = frame(i);
            if (f.len == 2 && f.tx[0] == (0x80 | CYRF_00_CHANNEL)) ch = f.tx[1];
            if (f.len == 17 && f.tx[0] == TX_BUFFER_WRITE) v.push_back(ch);
        }
        return v;
    }
    // Runs n packets (2800 ms each) from a fresh start.
    std::vector<Pkt> run(int protocol, int n, u32 fixed_id = 0) {
        // Clearing the trace first keeps packets of an earlier run out of the result, so index 0
        // is the first packet after this start.
        restart_trace();
        start(protocol, fixed_id);
        EMU_ClockAdvance(2800 * (u32)n);
        return packets();
    }
};

TEST_F(WkTest, TransmitterIdFromModelOrChip) {
    // The fixed id is rearranged, not copied: 0x48C45 is 0x12300 shifted left by two, plus the
    // unchanged low byte 0x45. Ids with all bits set are cut to 20 bits.
    struct Case {
        int protocol;
        u32 fixed_id, id;
    } cases[] = {
        {PROTOCOL_WK2801, 0x12345, 0x48C45},    {PROTOCOL_WK2801, 1, 0x00001},
        {PROTOCOL_WK2801, 0xFFFFFFFF, 0xFFFFF}, {PROTOCOL_WK2601, 0x12345, 0x48C45},
        {PROTOCOL_WK2601, 0, 0x04080C},       // channels 4, 8, 12 and a zero chip id
        {PROTOCOL_WK2401, 0x12345, 0x48C45},  // bit 0 already set
        {PROTOCOL_WK2401, 0, 0x04080D},       // bit 0 forced
        {PROTOCOL_WK2401, 0xFFFFFFFF, 0xFFFFF},
    };
    for (const auto &c : cases) {
        // Four packets cover the three bind packets and the first data packet for the cases that
        // bind, so the id is checked in both kinds.
        auto p = run(c.protocol, 4, c.fixed_id);
        ASSERT_EQ(p.size(), 4u);
        for (const auto &k : p) {
            u32 id = tail_id(k);
            if (c.protocol == PROTOCOL_WK2401) {
                // Byte 10 carries id bits 1-3 with a kind marker.
                EXPECT_TRUE(k[10] == ((c.id & 0x0E) | 0x10) || k[10] == ((c.id & 0x0E) | 0xE0))
                    << hex(k.data(), 16);
                // The other bits of the low byte are not in the packet, so they are filled in from
                // the expected id. The comparison below then tests only the upper 12 bits for
                // WK2401.
                id = (id & ~0xFFu) | (c.id & 0xFF);
            }
            EXPECT_EQ(id, c.id) << c.protocol << " " << c.fixed_id;
        }
        PROTOCOL_DeInit();
    }
}

TEST_F(WkTest, BindPacketsThenData) {
    // t0 to t3 are the fixed bytes at positions 0, 1, 4 and 13 of a bind packet, and t4 is the
    // initial value of its checks. WK2801 is run without a fixed id because with one it starts
    // bound and sends no bind packets.
    struct Case {
        int protocol;
        u32 fixed_id;
        u8 t0, t1, t2, t3, t4;
        u8 data_check;
    } cases[] = {
        {PROTOCOL_WK2801, 0, 0xC5, 0x34, 0x60, 0x00, 0x25, 0x25},
        {PROTOCOL_WK2601, 777, 0xB9, 0x45, 0xB0, 0xF1, 0x3A, 0x3A},
        {PROTOCOL_WK2401, 0, 0xA5, 0x23, 0xD0, 0xF0, 0x00, 0x00},
    };
    for (const auto &c : cases) {
        restart_trace();
        start(c.protocol, c.fixed_id);
        // 8344 lies just below three packet periods, 3 * 2800 = 8400, which agrees with the three
        // bind packets expected next.
        EXPECT_EQ(PROTOCOL_Binding(), 8344u);
        EMU_ClockAdvance(2800 * 6);
        auto p = packets();
        ASSERT_EQ(p.size(), 6u);
        for (int i = 0; i < 3; i++) {
            const Pkt &b = p[i];
            EXPECT_EQ(b[0], c.t0);
            EXPECT_EQ(b[1], c.t1);
            // Bytes 2, 3 and 5 announce the hop channels 4, 8 and 12, split around the type byte
            // at position 4.
            EXPECT_EQ(b[2], 4);
            EXPECT_EQ(b[3], 8);
            EXPECT_EQ(b[4], c.t2);
            EXPECT_EQ(b[5], 12);
            EXPECT_EQ(hex(b.data() + 6, 4), "FF 00 00 32");
            EXPECT_EQ(b[13], c.t3);
            EXPECT_TRUE(checks_ok(b, c.t4)) << c.protocol << " bind " << i;
            EXPECT_EQ(tail_num(b), i);
        }
        for (int i = 3; i < 6; i++) {
            EXPECT_TRUE(checks_ok(p[i], c.data_check)) << c.protocol << " data " << i;
            // The packet number runs on from binding into data: the first data packet is number 3,
            // not 0. The WK2601 frame tests depend on this.
            EXPECT_EQ(tail_num(p[i]), i);
        }
        EXPECT_EQ(PROTOCOL_Binding(), 0u);
        PROTOCOL_DeInit();
    }
    // Moving the sticks ends binding after the packet in flight.
    restart_trace();
    start(PROTOCOL_WK2601);
    // One packet is out when the stick moves. The next, p[1], is still a bind packet and p[2] is
    // already data, whereas without the movement p[2] would be the third bind packet.
    EMU_ClockAdvance(2800);
    gui.elevator = 8;
    EMU_ClockAdvance(2800 * 3);
    auto p = packets();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1][0], 0xB9);
    EXPECT_TRUE(checks_ok(p[2], 0x3A));
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(WkTest, Wk2801DataAndScaling) {
    // The scale is 400 for 10000, that is value / 25: 15000 gives 600 and 30000 would give 1200
    // but is held at 1023. The value -1 scales to zero and must lose its sign, so no negative zero
    // is sent.
    const s32 values[8] = {10000, -10000, 0, 15000, -15000, 5000, -1, 30000};
    const Signed want[8] = {{400, false}, {400, true},  {0, false}, {600, false},
                            {600, true},  {200, false}, {0, false}, {1023, false}};
    for (int i = 0; i < 8; i++) Channels[i] = values[i];
    // Seven packets stop just short of the eighth, which would be a beacon and fail the data
    // check.
    auto p = run(PROTOCOL_WK2801, 7, 0x12345);  // a fixed id starts bound
    ASSERT_EQ(p.size(), 7u);
    for (const auto &k : p) {
        EXPECT_TRUE(checks_ok(k, 0x25));
        auto v = read_2801(k);
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(v[i].magnitude, want[i].magnitude) << "channel " << i;
            EXPECT_EQ(v[i].negative, want[i].negative) << "channel " << i;
        }
    }
    EXPECT_EQ(p[0][0], 0x90);  // 400: low byte 0x90, top bits 01
    EXPECT_EQ(p[0][4] >> 6, 1);
}

TEST_F(WkTest, Wk2801BeaconEveryEighthPacket) {
    // The four failsafe settings cover a middle value, both ends of the range and a value whose
    // enable flag is off.
    Model.limits[4].flags = CH_FAILSAFE_EN;
    Model.limits[4].failsafe = 100;
    Model.limits[7].flags = CH_FAILSAFE_EN;
    Model.limits[7].failsafe = -128;
    Model.limits[2].flags = CH_FAILSAFE_EN;
    Model.limits[2].failsafe = 127;
    Model.limits[0].failsafe = 50;  // not enabled
    auto p = run(PROTOCOL_WK2801, 24, 555);
    ASSERT_EQ(p.size(), 24u);
    // The initial value alone separates the kinds: indexes 7, 15 and 23 must pass as beacons and
    // the rest as data.
    for (int i = 0; i < 24; i++) EXPECT_EQ(checks_ok(p[i], i % 8 == 7 ? 0x1C : 0x25), true) << i;
    // First beacon: channels 5-8 (fail_map upper half 4, 5, 6, 7).
    const Pkt &b1 = p[7];
    // One enable bit for each position in the group: channel 5 is first (0x01) and channel 8 is
    // fourth (0x08).
    EXPECT_EQ(b1[0], 0x01 | 0x08);
    // Failsafe values are sent with 128 added: 100 becomes 228, and 127 becomes 255 in the second
    // beacon.
    EXPECT_EQ(b1[1], 228);
    EXPECT_EQ(b1[2], 0);
    // Bit 6 tells which half the beacon describes. It is set here, clear in the second beacon and
    // set again in the third, so the halves alternate.
    EXPECT_EQ(b1[4], 0x40);
    EXPECT_EQ(b1[5], p[6][4]);  // the previous packet's byte 4
    EXPECT_EQ(hex(b1.data() + 6, 3), "04 08 0C");
    EXPECT_EQ(b1[9], 0x1B);
    EXPECT_EQ(b1[13], 0x00);
    // Second beacon: channels 3, 2, 1, 4.
    const Pkt &b2 = p[15];
    EXPECT_EQ(b2[0], 0x01);
    EXPECT_EQ(b2[1], 255);
    EXPECT_EQ(b2[2], 0);
    // Channel 1 has a failsafe of 50 stored but not enabled, so its value is sent as 0 and its
    // enable bit stays clear.
    EXPECT_EQ(b2[3], 0);
    EXPECT_EQ(b2[4], 0x00);
    EXPECT_EQ(p[23][4], 0x40);

    // Explicit bind on a fixed id: the next beacon says so once.
    PROTOCOL_DeInit();
    restart_trace();
    start(PROTOCOL_WK2801, 555);
    // With a fixed id WK2801 does not bind by itself, so the countdown checked below comes from
    // the explicit PROTOCOL_Bind call.
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), 8344u);
    EMU_ClockAdvance(2800 * 16);
    p = packets();
    ASSERT_EQ(p.size(), 16u);
    // The beacon stays at index 7: an explicit bind puts no three bind packets in front, unlike
    // the run without a fixed id below, where it moves to index 10.
    EXPECT_EQ(p[7][9], 0xE4);
    EXPECT_EQ(p[15][9], 0x1B);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    // Without a fixed id the beacon marks the unbound transmitter.
    p = run(PROTOCOL_WK2801, 3 + 8, 0);
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[10][9], 0x99);
}

TEST_F(WkTest, Wk2601ChannelModes) {
    // Each case sets the options and channels, then names the one frame to examine. p, q, b7 and
    // b8 are the values expected in that frame.
    struct Case {
        const char *what;
        s16 mode, inv, limit;
        s32 ch2, ch4, ch5, ch6;
        int frame;
        int p, q;
        u8 b7, b8;
        int thr_low;  // byte 2 plus bit 2 of byte 4 (6+1), or -1
    } cases[] = {
        {"5+1 frame 0", MODE_5P1, 0, 0, 0, 5000, 0, 10000, 0, 1023, 0, 0x00, 0x01, -1},
        {"5+1 frame 1", MODE_5P1, 0, 0, 0, 0, 0, 0, 1, 512, 0, 0x00, 0x00, -1},
        {"5+1 frame 2", MODE_5P1, 0, 0, 0, 0, 0, 0, 2, 512, 512, 0x00, 0x00, -1},
        {"heli frame 1", MODE_HELI, 1, 50, 0, 0, -5000, 0, 1, 512, 1023, 0x04, 0x00, -1},
        {"heli frame 1 low limit", MODE_HELI, 0, -75, 0, 0, 2500, 0, 1, 256, 256, 0x00, 0x02, -1},
        {"heli frame 0", MODE_HELI, 0, 0, 0, 0, 0, -10000, 0, 0, 0, 0x00, 0x02, -1},
        {"6+1 full throttle frame 2", MODE_6P1, 0, 0, 10000, 0, 0, 0, 2, 0, 512, 0x00, 0x00, 511},
        {"6+1 low throttle frame 2", MODE_6P1, 0, 0, -10000, 0, 0, 0, 2, 1023, 512, 0x20, 0x00, 511},
        {"6+1 mid throttle frame 2", MODE_6P1, 0, 0, 3900, 0, 0, 0, 2, 512, 512, 0x00, 0x00, 218},
        {"6+1 idle frame 1", MODE_6P1, 0, 0, 0, 0, -5000, 0, 1, 0, 512, 0x24, 0x00, 218},
        {"6+1 full throttle frame 1", MODE_6P1, 0, 0, 10000, 0, 10000, 0, 1, 0,
         1024 - 16 * 1024 * 293 / 29300, 0x00, 0x00, 511},
    };
    for (const auto &c : cases) {
        // Channels are global, so values from the previous case are cleared before the four
        // relevant ones are set.
        for (auto &ch : Channels) ch = 0;
        Channels[2] = c.ch2;
        Channels[4] = c.ch4;
        Channels[5] = c.ch5;
        Channels[6] = c.ch6;
        Model.proto_opts[OPT_CHANMODE] = c.mode;
        Model.proto_opts[OPT_COLINV] = c.inv;
        Model.proto_opts[OPT_COLLIMIT] = c.limit;
        // Packet numbers 3.. are data after the three bind packets: frame = number mod 3.
        auto p = run(PROTOCOL_WK2601, 6);
        ASSERT_EQ(p.size(), 6u);
        // Packet 3 is frame 0 because 3 mod 3 = 0, so six packets hold one data packet of each
        // frame, at indexes 3, 4 and 5.
        const Pkt &k = p[3 + c.frame];
        ASSERT_EQ(tail_num(k) % 3, c.frame) << c.what;
        EXPECT_TRUE(checks_ok(k, 0x3A)) << c.what;
        // The low half of byte 9 marks the frame, as 4, 5 or 6.
        EXPECT_EQ(k[9] & 0x0F, 4 + c.frame) << c.what;
        EXPECT_EQ(read_p(k), c.p) << c.what;
        EXPECT_EQ(read_q(k), c.q) << c.what;
        EXPECT_EQ(k[7], c.b7) << c.what;
        EXPECT_EQ(k[8], c.b8) << c.what;
        EXPECT_EQ(k[13], 0xFF);
        // Only the 6+1 cases set thr_low. In that mode the throttle follows its own curve: 10000
        // gives 511 where the plain scale would give 400.
        if (c.thr_low >= 0) {
            EXPECT_EQ(k[2] | ((k[4] >> 2) & 1) << 8, c.thr_low) << c.what;
        }
        PROTOCOL_DeInit();
    }
    // The sticks: 9-bit magnitude and sign.
    Model.proto_opts[OPT_CHANMODE] = MODE_5P1;
    // The scale is again value / 25, but the limit is 511: 12775 reaches it exactly, while 15000
    // (600) and 20000 (800) are cut to it.
    const s32 values[4] = {10000, -15000, 12775, -20000};
    const Signed want[4] = {{400, false}, {511, true}, {511, false}, {511, true}};
    for (int i = 0; i < 4; i++) Channels[i] = values[i];
    auto p = run(PROTOCOL_WK2601, 4);
    auto v = read_2601(p[3]);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(v[i].magnitude, want[i].magnitude) << i;
        EXPECT_EQ(v[i].negative, want[i].negative) << i;
    }
}

TEST_F(WkTest, Wk2401CoarseAndFine) {
    // a is the coarse and b the fine value, both centred on 512. Past full travel the coarse value
    // stays at 1023 or 1 and the fine value takes up the excess, as 12500 and -12500 show.
    struct Case {
        s32 value;
        int a, b;
    } cases[] = {
        {0, 512, 512},       {10000, 1023, 512}, {-10000, 1, 512},
        {12500, 1023, 1024}, {-12500, 1, 0},     {1003, 512 + 51, 512 + 1},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.value;
        auto p = run(PROTOCOL_WK2401, 4);
        ASSERT_EQ(p.size(), 4u);
        // The first data packet, after the three bind packets.
        const Pkt &k = p[3];
        EXPECT_TRUE(checks_ok(k, 0x00));
        EXPECT_EQ(k[13], 0xF0);
        EXPECT_EQ(k[10] & 0xF0, 0xE0);
        // Bytes 4 and 9 hold the top bits of the eight values, two bits each. Every channel uses
        // four: coarse at 14 - 4i and fine at 12 - 4i, so the third channel has its coarse bits at
        // 6 and 7.
        unsigned bits = (unsigned)(k[4] << 8 | k[9]);
        // Position of each coarse low byte, with the fine one right after it. The step from 2 to 5
        // skips byte 4, which holds top bits.
        const int pos[4] = {0, 2, 5, 7};
        for (int i = 0; i < 4; i++) {
            int a = k[pos[i]] | (int)((bits >> (14 - 4 * i)) & 3) << 8;
            int b = k[pos[i] + 1] | (int)((bits >> (12 - 4 * i)) & 3) << 8;
            // The masks matter for 1024, which has no room in ten bits and reads back as 0. The
            // fine values for 12500 and -12500 therefore look alike, and only the coarse value
            // tells them apart.
            EXPECT_EQ(a, c.a & 0x3FF) << c.value << " channel " << i;
            EXPECT_EQ(b, c.b & 0x3FF) << c.value << " channel " << i;
        }
        PROTOCOL_DeInit();
    }
}

TEST_F(WkTest, HoppingTimingAndPower) {
    CONSOLE_CaptureBegin();
    // A fixed id starts WK2801 bound, so the timing is measured without a bind phase.
    start(PROTOCOL_WK2801, 9);
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_NE(out.find("Radio Channels: 04 08 0c\n"), std::string::npos) << out;
    // Taken right after the start; the first packet is due one full period later.
    const u32 t0 = CLOCK_getms();
    // The extra 100 ms puts the power change between two packets. The four periods that follow
    // bring the total to 16 packets.
    EMU_ClockAdvance(2800 * 12 + 100);
    Model.tx_power = TXPOWER_10mW;
    EMU_ClockAdvance(2800 * 4);
    auto t = times();
    auto ch = packet_channels();
    ASSERT_EQ(t.size(), 16u);
    for (size_t i = 0; i < t.size(); i++) {
        EXPECT_EQ(t[i], t0 + 2800 * (u32)(i + 1));
        // The channel is held for four packets and then moves on: packets 0 to 3 use 4, the next
        // four 8, then 12, and packet 12 is back on 4.
        EXPECT_EQ(ch[i], 4 + 4 * (int)((i / 4) % 3)) << "packet " << i;
    }
    // The power is rewritten with each hop; the echo bus never completes a
    // transmission, so each finish spends its 21 status reads.
    auto f = all_tx();
    EXPECT_NE(std::find(f.begin(), f.end(), "83 2C"), f.end());
    EXPECT_EQ(std::count(f.begin(), f.end(), "04 00"), 21 * 15);  // the last finish is still due
}

TEST_F(WkTest, CommandsAndOptions) {
    struct Case {
        int protocol;
        u32 fixed_id;
        int numchan, defchan, autobind;
        bool opts;
    } cases[] = {
        {PROTOCOL_WK2801, 0, 8, 8, 1, false},
        {PROTOCOL_WK2801, 5, 8, 8, 0, false},
        {PROTOCOL_WK2601, 5, 7, 6, 1, true},
        {PROTOCOL_WK2401, 5, 4, 4, 1, false},
    };
    for (const auto &c : cases) {
        Model.protocol = (u8)c.protocol;
        Model.fixed_id = c.fixed_id;
        // The protocol is loaded but not started here, so these answers must not depend on a
        // running transmitter.
        PROTOCOL_Load(1);
        EXPECT_EQ(PROTOCOL_NumChannels(), c.numchan);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), c.defchan);
        // Only WK2801 lets a fixed id turn automatic binding off; WK2601 and WK2401 report 1
        // although their cases have one.
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), c.autobind) << c.protocol;
        EXPECT_EQ(PROTOCOL_GetOptions(), c.opts ? wk2601_opts : nullptr);
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_UNSUPPORTED);
        EXPECT_EQ(WK2x01_Cmds(PROTOCMD_RESET), 0u);
    }
    // A choice outside its list falls back to 0, while the limit is clamped to -100..100. The
    // second row turns 3 and 2 into 0 and 500 into 100.
    struct Repair {
        s16 stored[3], repaired[3];
    } repairs[] = {
        {{2, 1, -100}, {2, 1, -100}}, {{3, 2, 500}, {0, 0, 100}}, {{-1, -1, -32768}, {0, 0, -100}}};
    Model.protocol = PROTOCOL_WK2601;
    for (const auto &r : repairs) {
        for (int i = 0; i < 3; i++) Model.proto_opts[i] = r.stored[i];
        PROTOCOL_GetOptions();
        for (int i = 0; i < 3; i++) EXPECT_EQ(Model.proto_opts[i], r.repaired[i]) << i;
        // PROTOCOL_GetOptions has already repaired the array, so the bad values are written again
        // to show that PROTOCOL_Init repairs them on its own.
        for (int i = 0; i < 3; i++) Model.proto_opts[i] = r.stored[i];
        PROTOCOL_Init(1);
        for (int i = 0; i < 3; i++) EXPECT_EQ(Model.proto_opts[i], r.repaired[i]) << i;
    }
}

TEST_F(WkTest, ProtocolChangeStopsTheOldModule) {
    Model.protocol = PROTOCOL_DSMX;
    Model.num_channels = 7;
    PROTOCOL_Init(1);
    EMU_ClockAdvance(50000);
    // Shows that the first protocol really was sending; otherwise the checks after the switch
    // would prove nothing.
    ASSERT_FALSE(packets().empty());
    // As the model page does it: stop, store the new number, start again.
    PROTOCOL_DeInit();
    restart_trace();
    Model.protocol = PROTOCOL_WK2401;
    PROTOCOL_Init(1);
    const u32 t0 = CLOCK_getms();
    EMU_ClockAdvance(2800 * 10);
    auto t = times();
    ASSERT_EQ(t.size(), 10u);
    // A timer left over from the first protocol would add packets or shift their times, so an
    // exact 2800 ms grid shows it has stopped.
    for (size_t i = 0; i < t.size(); i++) EXPECT_EQ(t[i], t0 + 2800 * (u32)(i + 1));
    // No DSM set-up after the switch: no 16-byte data codes, no bind channel.
    for (const auto &s : all_tx()) EXPECT_NE(s.substr(0, 2), "A3");
}

// ---- end to end through the headless emulator

// Aileron and throttle as each variant's data packet carries them; false
// for packets that are not data (bind packets, beacons).
bool read_sticks(int protocol, const Pkt &b, int &ail, int &thr) {
    switch (protocol) {
        case PROTOCOL_WK2801: {
            // Beacons fail here because their checks start from 0x1C.
            if (!checks_ok(b, 0x25)) return false;
            auto v = read_2801(b);
            ail = v[0].negative ? -v[0].magnitude : v[0].magnitude;
            thr = v[2].negative ? -v[2].magnitude : v[2].magnitude;
            return true;
        }
        case PROTOCOL_WK2601: {
            // WK2601 bind packets pass the same checks, so byte 13 decides: 0xFF in data, 0xF1 in
            // bind packets.
            if (!checks_ok(b, 0x3A) || b[13] != 0xFF) return false;
            auto v = read_2601(b);
            ail = v[0].negative ? -v[0].magnitude : v[0].magnitude;
            thr = v[2].negative ? -v[2].magnitude : v[2].magnitude;
            return true;
        }
        default: {  // WK2401: the coarse values
            // Bind and data packets both start their checks from 0, so the marker in the upper
            // half of byte 10 is needed to pick out data.
            if (!checks_ok(b, 0x00) || (b[10] & 0xF0) != 0xE0) return false;
            unsigned bits = (unsigned)(b[4] << 8 | b[9]);
            ail = b[0] | (int)((bits >> 14) & 3) << 8;
            thr = b[5] | (int)((bits >> 6) & 3) << 8;
            return true;
        }
    }
}

TEST(WkEndToEnd, ChannelsFollowTheSticks) {
    // The remaining tests run the separately built emulator and are skipped, not failed, when it
    // is absent.
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    // WK2801 runs with a fixed id and so starts bound; its bind packets would pass the 0x25 check
    // in read_sticks. A step of 80 is 2000 in channel units (2000 / 25), and the same travel is
    // 102 in WK2401 coarse units.
    struct Case {
        const char *name;
        int protocol;
        const char *fixed_id;
        std::vector<int> ail, thr;
    } cases[] = {
        {"WK2801", PROTOCOL_WK2801, "4660", {0, 80, 160}, {-400, -320}},
        {"WK2601", PROTOCOL_WK2601, "0", {0, 80, 160}, {-400, -320}},
        {"WK2401", PROTOCOL_WK2401, "77", {512, 614, 716}, {1, 103}},
    };
    for (const auto &c : cases) {
        const auto dir = emurun::fresh_dir(std::string("tarvix-wk-e2e-") + c.name);
        auto r = radiotrace::run(dir,
                                 std::string("name=WK\n[radio]\nprotocol=") + c.name +
                                     "\nfixed_id=" + c.fixed_id + "\n" + radiotrace::stick_mixers(),
                                 radiotrace::stick_script(20000));
        ASSERT_EQ(r.status, 0) << r.out;
        auto p = radiotrace::packets(r.lines, 16);
        ASSERT_GT(p.size(), 25u);
        std::vector<int> ail, thr;
        for (size_t i = 0; i < p.size(); i++) {
            Pkt b(p[i].tx.begin() + 1, p[i].tx.end());
            if (i + 1 < p.size()) {
                // The spacing is checked before packets are sorted, so bind packets and beacons
                // must keep the same 2800 ms period as data.
                EXPECT_EQ(p[i + 1].ms - p[i].ms, 2800u) << c.name << " " << i;
            }
            int a = 0, t = 0;
            if (!read_sticks(c.protocol, b, a, t)) continue;
            ail.push_back(a);
            thr.push_back(t);
        }
        EXPECT_EQ(radiotrace::steps(ail), c.ail) << c.name;
        EXPECT_EQ(radiotrace::steps(thr), c.thr) << c.name;
        EXPECT_NE(r.out.find("Radio Channels: 04 08 0c\n"), std::string::npos) << r.out;
    }
}

TEST(WkEndToEnd, Wk2601OptionsChangeBetweenRuns) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    // The options go through the model file as text, unlike the unit tests above, which write
    // Model.proto_opts. For negative collective limits q1 is 1024 * (100 + limit) / 100: -75 gives
    // 256 and -100 gives 0.
    struct Case {
        const char *opts;
        u8 b7, b8;  // mode flags of every data packet (channel 6 centred)
        int q1;     // extra value q of frame 1
    } cases[] = {
        {"Chan mode=5+1\n", 0x00, 0x00, 0},
        {"Chan mode=Heli\nCOL Inv=Inverted\nCOL Limit=-75\n", 0x04, 0x02, 256},
        {"Chan mode=Heli\nCOL Inv=Normal\nCOL Limit=-100\n", 0x00, 0x02, 0},
        {"Chan mode=6+1\n", 0x20, 0x00, 0},  // throttle at the bottom: the reversed flag
    };
    for (const auto &c : cases) {
        const auto dir = emurun::fresh_dir("tarvix-wk2601-opts");
        auto r = radiotrace::run(dir,
                                 std::string("name=WK\n[radio]\nprotocol=WK2601\n[protocol_opts]\n") +
                                     c.opts + radiotrace::stick_mixers(),
                                 "wait 40000\n");
        ASSERT_EQ(r.status, 0) << r.out;
        auto p = radiotrace::packets(r.lines, 16);
        int data = 0;
        for (const auto &l : p) {
            Pkt b(l.tx.begin() + 1, l.tx.end());
            // Both conditions are needed: the bind packets at the start pass the checks but do not
            // have 0xFF in byte 13.
            if (!checks_ok(b, 0x3A) || b[13] != 0xFF) continue;
            data++;
            EXPECT_EQ(b[7], c.b7) << c.opts;
            EXPECT_EQ(b[8], c.b8) << c.opts;
            // The value q changes meaning with the frame, so it is compared in frame 1 only, while
            // the flag bytes are compared in every data packet.
            if (tail_num(b) % 3 == 1) {
                EXPECT_EQ(read_q(b), c.q1) << c.opts;
            }
        }
        // Guards against a loop that skipped every packet and so compared nothing.
        EXPECT_GT(data, 5) << c.opts;
    }
}
