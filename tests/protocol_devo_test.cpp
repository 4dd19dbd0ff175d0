// DEVO: start-up sequence, packet bytes, binding, hopping, beacons, timing
// and telemetry decoding.
#include <string>
#include <vector>

#include "protocol/devo.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol_test_util.h"

using radio_test::hex;
using radio_test::RadioTest;
using Frames = std::vector<std::string>;

namespace {
// Checks the DEVO protocol in both directions: the bus frames it sends as the emulated clock
// advances, and the telemetry values it decodes from receiver frames. DevoTest starts a link, then
// picks the packets, their times and their unscrambled bytes out of the recorded trace.
// DevoTelemetryTest builds on it, scrambling hand-made frames with the same manufacturing id and
// passing them straight to the parser. Transmitter id, channels and failsafe settings are set
// before the link starts, and the trace is restarted wherever start-up frames would disturb the
// counts.
enum { TELEM_ON = 0, TELEM_OFF = 1 };
}

class DevoTest : public RadioTest {
   protected:
    // A fixed_id of 0 makes the link derive its own id and bind by itself; any other value used
    // here starts it already bound. The assertion inside returns only from this helper, so a test
    // goes on even when the start failed.
    void start(u32 fixed_id, int telem, u8 channels = 8) {
        Model.protocol = PROTOCOL_DEVO;
        Model.fixed_id = fixed_id;
        Model.proto_opts[0] = (s16)telem;
        Model.num_channels = channels;
        PROTOCOL_Init(0);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    }
    // Every 16-byte packet written to the transmit buffer, as sent.
    std::vector<std::vector<u8>> packets() {
        std::vector<std::vector<u8>> v;
        // The length of 17 is the command byte plus 16 packet bytes; the copy starts at tx + 1 to
        // leave the command out.
        for (unsigned i : frames_starting(0x80 | CYRF_20_TX_BUFFER, 17))
            v.emplace_back(frame(i).tx + 1, frame(i).tx + 17);
        return v;
    }
    std::vector<u32> packet_times() {
        std::vector<u32> v;
        // Uses the same filter as packets(), so index i means the same packet in both lists.
        for (unsigned i : frames_starting(0x80 | CYRF_20_TX_BUFFER, 17)) v.push_back(frame(i).ms);
        return v;
    }
    std::vector<u8> mfg() {
        u8 m[6] = {0, 0, 0, 0, 0, 0};
        // Without a transmitter id the id is read from the echo bus and comes back as zeros, which
        // is what m already holds.
        if (Transmitter.txid) MCU_SerialNumber(m, 6);
        return std::vector<u8>(m, m + 6);
    }
    // Undo the scrambling of bytes 1 to 15 with the manufacturing id.
    std::vector<u8> plain(std::vector<u8> p) {
        std::vector<u8> m = mfg();
        // Only the first four id bytes are used, repeating along the packet; byte 0 travels in the
        // clear. XOR undoes itself, so the same loop scrambles and unscrambles, and a zero id
        // leaves the packet as it is.
        for (int k = 1; k < 16; k++) p[k] ^= m[(k - 1) % 4];
        return p;
    }
    static std::string h(const std::vector<u8> &p) { return hex(p.data(), (unsigned)p.size()); }
};

TEST_F(DevoTest, StartUpSequence) {
    start(0, TELEM_OFF);
    Frames f = all_tx();
    const Frames head = {"9D 38",
                         "83 0F",
                         "86 4A",
                         "8B 00",
                         "90 A4",
                         "91 05",
                         "92 0E",
                         "9B 55",
                         "9C 05",
                         "B2 3C",
                         "B5 14",
                         "B9 01",
                         "9E 10",
                         "9F 00",
                         "81 10",
                         "A7 02",
                         "A8 02",
                         "A5 FF",
                         "25 00 00 00 00 00 00",
                         "A5 00",
                         "8F 28",
                         "8E 80",
                         "95 00",
                         "96 00",
                         "A2 3C 37 CC 91 E2 F8 CC 91"};
    ASSERT_GT(f.size(), head.size());
    // Only the beginning is compared, because the long channel search follows these frames.
    EXPECT_EQ(Frames(f.begin(), f.begin() + (long)head.size()), head);
    // After the channel search (ending in transmit mode) the first channel is tuned.
    EXPECT_EQ(f[f.size() - 3], "8F 28");
    EXPECT_EQ(f.back(), "80 04");
    EXPECT_EQ(PROTOCOL_CurrentID(), 264204u);  // 0x04080C from channels 4, 8, 12 and a zero id
    // The bind countdown of 12000 ms equals five packet periods of 2400 ms.
    EXPECT_EQ(PROTOCOL_Binding(), 12000u);
}

TEST_F(DevoTest, AutobindSendsFourPacketsThenBinds) {
    start(0, TELEM_OFF);
    restart_trace();
    // Five periods bring the clock to exactly 12000 ms, so the fifth packet is sent as the bind
    // countdown runs out.
    EMU_ClockAdvance(2400 * 5);
    auto p = packets();
    ASSERT_EQ(p.size(), 5u);
    // Bind packets: counter, channels, id masked with the (zero) manufacturing id.
    EXPECT_EQ(h(p[0]), "8A 03 00 04 08 0C 00 00 00 00 03 08 0C 0C 08 04");
    // Channel packets (8B, 8C) alternate with the bind packets (8A), so the four packets hold two
    // of each. Byte 10 counts 3, 2, 1, 0 across both kinds and begins again at 3 in the fifth
    // packet.
    EXPECT_EQ(h(p[1]), "8B 00 00 00 00 00 00 00 00 0B 02 08 0C 0C 08 04");
    EXPECT_EQ(h(p[2]), "8A 01 00 04 08 0C 00 00 00 00 01 08 0C 0C 08 04");
    EXPECT_EQ(h(p[3]), "8C 00 00 00 00 00 00 00 00 0B 00 08 0C 0C 08 04");
    EXPECT_EQ(h(p[4]), "8B 00 00 00 00 00 00 00 00 0B 03 08 0C 0C 08 04");
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    // The desktop chip never reports the transmission complete: without
    // telemetry the link neither hops nor switches to the bound codes.
    EXPECT_EQ(frames_starting(0x80 | CYRF_00_CHANNEL, 2).size(), 0u);
}

TEST_F(DevoTest, DataPacketBytesAndScrambling) {
    Transmitter.txid = 0x2468ACE;  // manufacturing id from the serial number: scrambling shows
    // Magnitudes are scaled by 0.16 and sent low byte first: 10000 gives 1600, or 40 06, and 15000
    // gives 2400, or 60 09. The sign travels separately in the high nibble of byte 9, with 0x80
    // for the first channel of the group.
    Channels[0] = -10000;
    Channels[1] = 15000;
    Channels[2] = 0;
    Channels[3] = 5000;
    Channels[4] = -1;  // below one step: magnitude 0, no sign
    // 7 scales to 1.12 and is sent as 1; as the second channel of its group it sets sign bit 0x40,
    // which makes byte 9 of the second packet 4B.
    Channels[5] = -7;
    start(0x123456, TELEM_OFF);
    EMU_ClockAdvance(2400 * 2);
    auto p = packets();
    ASSERT_EQ(p.size(), 2u);
    // The fixed id 0x123456 closes the packet low byte first, and bit 0x80 in byte 10 accompanies
    // it, giving 83 and then 82 as the counter falls.
    EXPECT_EQ(h(plain(p[0])), "8B 40 06 60 09 00 00 20 03 8B 83 08 0C 56 34 12");
    EXPECT_EQ(h(plain(p[1])), "8C 00 00 01 00 00 00 00 00 4B 82 08 0C 56 34 12");
    EXPECT_NE(h(plain(p[0])), h(p[0]));
}

TEST_F(DevoTest, BoundLinkParameters) {
    struct Case {
        u32 txid;
    } cases[] = {{0}, {0x2468ACE}};
    for (const auto &c : cases) {
        Transmitter.txid = c.txid;
        restart_trace();
        start(777, TELEM_OFF);
        std::vector<u8> m = mfg();
        // The sum wraps at 8 bits, and a result of 0 is replaced by 1. The zero id therefore gives
        // seed 1.
        u8 x = (u8)(m[0] + (m[1] >> 6) + m[2]);
        if (!x) x = 1;
        static const char *const sop[10] = {"3C 37 CC 91 E2 F8 CC 91", "9B C5 A1 0F AD 39 A2 0F",
                                            "EF 64 B0 2A D2 8F B1 2A", "66 CD 7C 50 DD 26 7C 50",
                                            "5C E1 F6 44 AD 16 F6 44", "5A CC AE 46 B6 31 AE 46",
                                            "A1 78 DC 3C 9E 82 DC 3C", "B9 8E 19 74 6F 65 18 74",
                                            "DF B1 C0 49 62 DF C1 49", "97 E5 14 72 7F 1A 14 72"};
        // The cast applies before the remainder, so the sum is first reduced to 8 bits and then to
        // a table row; the order matters once the sum passes 255. A zero id selects row 0, the
        // same code the start-up uses before binding.
        int idx = (u8)(4 * m[0] + m[1] + m[2]) % 10;
        Frames f = all_tx();
        char seed[16];
        snprintf(seed, sizeof(seed), "95 %02X", x);
        // The last seed, SOP code and power writes of the start-up are the bound ones.
        ASSERT_GE(f.size(), 7u);
        // Counted from the end, the last seven frames are two for transmit mode, two for the seed,
        // one for the SOP code, and a read and a write for the power.
        EXPECT_EQ(f[f.size() - 7], "8F 28");
        EXPECT_EQ(f[f.size() - 5], seed);
        EXPECT_EQ(f[f.size() - 3], std::string("A2 ") + sop[idx]);
        EXPECT_EQ(f[f.size() - 1], "83 07");  // 150mW on a TX_CFG that read back 0
        if (!c.txid) {
            EXPECT_EQ(seed, std::string("95 01"));
        }
        PROTOCOL_DeInit();
    }
}

// The high nibble grows by 4 for each group of four channels, rounded up, and the low nibble runs
// from B over the groups. Five channels need two groups (8B, 8C), twelve need three, and thirteen
// still give three.
TEST_F(DevoTest, ChannelGroupHeaders) {
    struct Case {
        u8 channels;
        const char *headers;
    } cases[] = {{5, "8B 8C 8B 8C"}, {12, "CB CC CD CB"}, {4, "4B 4B 4B 4B"}, {13, "CB CC CD CB"}};
    for (const auto &c : cases) {
        restart_trace();
        start(1, TELEM_OFF, c.channels);
        EMU_ClockAdvance(2400 * 4);
        std::vector<u8> heads;
        for (const auto &p : packets()) heads.push_back(p[0]);
        EXPECT_EQ(hex(heads.data(), (unsigned)heads.size()), c.headers) << int(c.channels) << " channels";
        PROTOCOL_DeInit();
    }
}

TEST_F(DevoTest, FailsafeBeaconEveryTenthPacket) {
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = 50;
    Model.limits[3].flags = CH_FAILSAFE_EN;
    Model.limits[3].failsafe = -20;
    Model.limits[9].flags = CH_FAILSAFE_EN;
    Model.limits[9].failsafe = 100;
    Model.limits[10].failsafe = 7;  // not enabled: not sent
    // A non-zero id keeps the link out of autobind, so no bind packets mix into the count of ten.
    start(1, TELEM_OFF, 12);
    EMU_ClockAdvance(2400 * 30);
    auto p = packets();
    ASSERT_EQ(p.size(), 30u);
    for (int i = 0; i < 30; i++) {
        bool beacon = i % 10 == 9;
        // Channel packets have a low nibble of B or above, while beacons use 7 for the lower half
        // and 8 for the upper.
        EXPECT_EQ((p[i][0] & 0x0F) < 0x0B, beacon) << "packet " << i;
    }
    // Each failsafe is one signed byte, so 50 is 32 and -20 is EC. Byte 9 flags the enabled
    // channels from the top bit down: 0x80 for the first plus 0x10 for the fourth makes 90.
    EXPECT_EQ(h(p[9]), "C7 32 00 00 EC 00 00 00 00 90 82 08 0C 01 00 00");
    // Channel index 9 is the second of the upper half, so its 100 (64) sits in byte 2 with flag
    // 40. Index 10 stays 0 without a flag.
    EXPECT_EQ(h(p[19]), "C8 00 64 00 00 00 00 00 00 40 80 08 0C 01 00 00");
    EXPECT_EQ(p[29][0], 0xC7);  // the halves alternate

    // With 8 channels every beacon carries the lower half, and a failsafe
    // beyond the model's channel count is not sent.
    PROTOCOL_DeInit();
    restart_trace();
    Model.limits[6].flags = CH_FAILSAFE_EN;
    Model.limits[6].failsafe = 11;
    start(1, TELEM_OFF, 5);
    EMU_ClockAdvance(2400 * 20);
    p = packets();
    ASSERT_EQ(p.size(), 20u);
    // 29 characters cover the first ten bytes, which are the header, eight values and the flags.
    // Byte 7 belongs to channel index 6 and stays 00, as the model has only five channels.
    EXPECT_EQ(h(p[9]).substr(0, 29), "87 32 00 00 EC 00 00 00 00 90");
    EXPECT_EQ(p[19][0], 0x87);
}

TEST_F(DevoTest, ScheduleKeeps2400PerPacket) {
    for (int telem : {TELEM_OFF, TELEM_ON}) {
        restart_trace();
        // Taken before the start, because the first packet is due one full period after it.
        u32 t0 = CLOCK_getms();
        start(99, telem);
        EMU_ClockAdvance(30000);
        auto t = packet_times();
        ASSERT_EQ(t.size(), 12u) << "telemetry " << telem;  // 30 s at one packet per 2.4 s
        for (size_t i = 0; i < t.size(); i++) EXPECT_EQ(t[i], t0 + 2400 * (i + 1));
        PROTOCOL_DeInit();
    }
}

TEST_F(DevoTest, TelemetryModeHopsAndListens) {
    start(99, TELEM_ON);
    restart_trace();
    // The extra 1000 ms lets the check that follows the twelfth packet run, and with it the third
    // hop.
    EMU_ClockAdvance(2400 * 12 + 1000);
    // Three receive windows per channel (after the first three packets), then a hop
    // with the power set again.
    auto rx = frames_starting(0x80 | CYRF_0F_XACT_CFG, 2);
    unsigned windows = 0;
    for (unsigned i : rx)
        if (frame(i).tx[1] == 0x2C) windows++;
    EXPECT_EQ(windows, 9u);
    std::vector<u8> hops;
    for (unsigned i : frames_starting(0x80 | CYRF_00_CHANNEL, 2)) {
        hops.push_back(frame(i).tx[1]);
        // The frame directly before each channel write must be the power setting.
        EXPECT_EQ(tx(i - 1), "83 07");
    }
    EXPECT_EQ(hex(hops.data(), (unsigned)hops.size()), "08 0C 04");
    // Every packet names the next two channels.
    auto p = packets();
    // Packets 0 to 3 go out on channel 4, 4 to 7 on channel 8 and 8 to 11 on channel 0C, so the
    // announced pair moves on with every fourth packet and wraps back to 4.
    ASSERT_EQ(p.size(), 12u);
    EXPECT_EQ(p[0][11], 0x08);
    EXPECT_EQ(p[4][11], 0x0C);
    EXPECT_EQ(p[4][12], 0x04);
    EXPECT_EQ(p[8][11], 0x04);
    EXPECT_EQ(p[8][12], 0x08);
    // The made-up receiver frames keep the telemetry pages fed.
    for (u32 w : Telemetry.updated) EXPECT_EQ(w, 0xFFu);
}

TEST_F(DevoTest, NoReceiveWindowWhileBinding) {
    start(0, TELEM_ON);
    restart_trace();             // the channel search listens too
    EMU_ClockAdvance(2400 * 4);  // the four autobind packets
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    // 0x2C is the receive-mode value, so its absence shows that the link did not listen while the
    // bind countdown was running.
    for (unsigned i : frames_starting(0x80 | CYRF_0F_XACT_CFG, 2)) EXPECT_NE(frame(i).tx[1], 0x2C);
    EMU_ClockAdvance(2400 + 1000);  // the fifth packet and its check
    bool listened = false;
    for (unsigned i : frames_starting(0x80 | CYRF_0F_XACT_CFG, 2)) listened |= frame(i).tx[1] == 0x2C;
    EXPECT_TRUE(listened);
}

TEST_F(DevoTest, ExplicitBindMarksPackets) {
    start(0x5555, TELEM_OFF);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EMU_ClockAdvance(2400);
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), 12000u);
    EMU_ClockAdvance(2400 * 5);
    auto p = packets();
    ASSERT_EQ(p.size(), 6u);
    // In byte 10, bit 0x80 goes with the fixed id and bit 0x40 is added while an explicit bind
    // runs. Packet 0 was sent before the bind request, and packet 5 falls on the end of the
    // countdown, so both lack 0x40.
    EXPECT_EQ(p[0][10] & 0xC0, 0x80);
    for (int i = 1; i <= 4; i++) EXPECT_EQ(p[i][10] & 0xC0, 0xC0) << i;
    EXPECT_EQ(p[5][10] & 0xC0, 0x80);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(DevoTest, StopAndReset) {
    start(1, TELEM_ON);
    EMU_ClockAdvance(5000);
    PROTOCOL_DeInit();
    // Dropping everything recorded up to the stop means that any frame counted below came from a
    // callback that survived it.
    restart_trace();
    EMU_ClockAdvance(20000);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(DEVO_Cmds(PROTOCMD_RESET), 1u);
    EXPECT_EQ(DEVO_Cmds(PROTOCMD_NUMCHAN), 12u);
    EXPECT_EQ(DEVO_Cmds(PROTOCMD_DEFAULT_NUMCHAN), 8u);
}

// Tests decoding without waiting for the link: the clock stays still after the start, so the
// values found in Telemetry come from the frames a test passes in.
class DevoTelemetryTest : public DevoTest {
   protected:
    // A receiver frame for id 0x123456 with `body` from byte 0, scrambled as sent.
    std::vector<u8> frame_of(std::vector<u8> body) {
        // Pads or cuts the body to 16 bytes. Bytes 13 to 15 are then overwritten with the id, low
        // byte first, so a test can use bytes 0 to 12 only.
        body.resize(16, 0);
        body[13] = 0x56;
        body[14] = 0x34;
        body[15] = 0x12;
        std::vector<u8> m = mfg();
        for (int k = 1; k < 16; k++) body[k] ^= m[(k - 1) % 4];
        return body;
    }
    void parse(std::vector<u8> body) {
        std::vector<u8> f = frame_of(std::move(body));
        DEVO_ParseTelemetry(f.data());
    }
    // Text starting at byte 1 may have at most 12 characters, since frame_of() replaces whatever
    // lies from byte 13 on. The date and time string fills that space exactly.
    static std::vector<u8> text(u8 type, const char *s, int at = 1) {
        std::vector<u8> b(16, 0);
        b[0] = type;
        for (int i = 0; s[i]; i++) b[at + i] = (u8)s[i];
        return b;
    }
    // Flags are packed 32 to a word: index 59 is bit 27 of word 1.
    bool updated(int idx) { return (Telemetry.updated[idx / 32] >> (idx % 32)) & 1; }
    void SetUp() override {
        DevoTest::SetUp();
        Transmitter.txid = 0x1357;  // a non-zero manufacturing id, so descrambling matters
        // The transmitter id has to be in place before this start, which sets up the id that
        // incoming frames are checked and descrambled with.
        start(0x123456, TELEM_OFF);
        memset(&Telemetry, 0, sizeof(Telemetry));
    }
};

TEST_F(DevoTelemetryTest, VoltageAndTemperature) {
    // Bytes 1, 3 and 5 give values 1 to 3 unchanged. Bytes 7 and 9 are multiplied by 120, so 0x0A
    // becomes 1200 and 5 becomes 600.
    parse({0x30, 0x7B, 0x11, 0x00, 0x22, 0x64, 0, 0x0A, 0, 0x05});
    EXPECT_EQ(Telemetry.value[1], 0x7B);
    EXPECT_EQ(Telemetry.value[2], 0);
    EXPECT_EQ(Telemetry.value[3], 0x64);
    EXPECT_EQ(Telemetry.value[8], 1200);
    EXPECT_EQ(Telemetry.value[9], 600);
    EXPECT_TRUE(updated(1));
    EXPECT_FALSE(updated(2));  // volt 2 byte was 0
    EXPECT_TRUE(updated(3) && updated(8) && updated(9));

    parse({0x31, 20, 0xFF, 30, 40});
    EXPECT_EQ(Telemetry.value[4], 20);
    EXPECT_EQ(Telemetry.value[5], 255);  // stored, but marks no reading
    EXPECT_EQ(Telemetry.value[7], 40);
    EXPECT_TRUE(updated(4) && updated(6) && updated(7));
    EXPECT_FALSE(updated(5));
}

TEST_F(DevoTelemetryTest, GpsFrames) {
    // Positions are expected in thousandths of an arc second: a degree is 3600000, a minute 60000
    // and a ten-thousandth of a minute 6. South and west are negative.
    struct Case {
        std::vector<u8> frame;
        s64 (*field)();
        s64 value;
        int idx;
    } cases[] = {
        {text(0x32, "12225.1234W"), []() -> s64 { return Telemetry.gps.longitude; },
         -(122 * 3600000 + 25 * 60000 + 1234 * 6), 60},
        {text(0x32, "00701.0500E"), []() -> s64 { return Telemetry.gps.longitude; },
         7 * 3600000 + 1 * 60000 + 500 * 6, 60},
        {text(0x33, "3746.5678S"), []() -> s64 { return Telemetry.gps.latitude; },
         -(37 * 3600000 + 46 * 60000 + 5678 * 6), 59},
        {text(0x33, "5130.0001N"), []() -> s64 { return Telemetry.gps.latitude; },
         51 * 3600000 + 30 * 60000 + 6, 59},
        {text(0x34, "123.45"), []() -> s64 { return Telemetry.gps.altitude; }, 123450,
         61},  // metres to millimetres
        {text(0x34, "17"), []() -> s64 { return Telemetry.gps.altitude; }, 17000, 61},
        {text(0x34, "2.34567"), []() -> s64 { return Telemetry.gps.altitude; }, 2345,
         61},  // three decimals at most
        {text(0x35, "5.5", 7), []() -> s64 { return Telemetry.gps.velocity; }, 5500, 62},
    };
    for (const auto &c : cases) {
        // Clearing between cases stops a value or flag left by the previous frame from satisfying
        // this one.
        memset(&Telemetry, 0, sizeof(Telemetry));
        parse(c.frame);
        EXPECT_EQ(c.field(), c.value) << h(c.frame);
        EXPECT_TRUE(updated(c.idx)) << h(c.frame);
    }

    parse(text(0x36, "123456241299"));
    // The digits are hour, minute, second, day, month and year, packed with the seconds lowest.
    // Six bits remain above bit 26, so year 99 appears as 35, its low six bits.
    EXPECT_EQ(Telemetry.gps.time, (35u << 26) | (12u << 22) | (24u << 17) | (12u << 12) | (34u << 6) | 56u);
    EXPECT_TRUE(updated(63));
}

TEST_F(DevoTelemetryTest, ForeignOrUnknownFramesChangeNothing) {
    struct Case {
        const char *why;
        std::vector<u8> frame;
    } cases[] = {
        {"wrong type nibble", frame_of({0x40, 9, 9, 9})},
        {"other family frame", frame_of({0x37, 9, 9, 9})},
        {"foreign id",
         [this] {
             auto f = frame_of({0x30, 9, 9, 9});
             // Flipping a bit after scrambling turns the decoded top id byte from 0x12 into 0x13,
             // while the rest of the frame stays valid.
             f[15] ^= 0x01;
             return f;
         }()},
        {"unscrambled",
         [] {
             std::vector<u8> f = {0x30, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x56, 0x34, 0x12};
             return f;
         }()},
    };
    for (auto &c : cases) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        // Calls the parser directly, because parse() would write the correct id and scramble the
        // frame again.
        DEVO_ParseTelemetry(c.frame.data());
        EXPECT_EQ(Telemetry.value[1], 0) << c.why;
        EXPECT_EQ(Telemetry.updated[0], 0u) << c.why;
    }
}

TEST_F(DevoTest, TenMinutesOnSchedule) {
    // Long enough for the made-up receiver frames to hit every GPS reader with
    // random digits (the sanitizer build checks the arithmetic).
    start(0, TELEM_ON, 12);
    u32 t0 = CLOCK_getms();
    restart_trace();
    EMU_ClockAdvance(600000);
    auto t = packet_times();
    // 600000 ms divided by 2400 ms gives 250 packets.
    ASSERT_EQ(t.size(), 250u);
    EXPECT_EQ(t.back(), t0 + 2400 * 250);
    unsigned hops = (unsigned)frames_starting(0x80 | CYRF_00_CHANNEL, 2).size();
    // One hop follows every fourth packet. The integer division gives 62, since the last two
    // packets do not complete a group.
    EXPECT_EQ(hops, 250u / 4);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(DevoTest, OptionChangeRestartsWithTheOtherCallback) {
    start(77, TELEM_OFF);
    EMU_ClockAdvance(2400 * 4 + 1000);
    EXPECT_EQ(frames_starting(0x80 | CYRF_00_CHANNEL, 2).size(), 81u);  // search and first tune only
    Model.proto_opts[0] = TELEM_ON;
    restart_trace();
    // Restarts the link so that the changed option takes effect, which is why the whole channel
    // search appears in the trace again.
    PROTOCOL_SetOptions();
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    EXPECT_EQ(frames_starting(0x80 | CYRF_00_CHANNEL, 2).size(), 81u);  // the search runs again
    restart_trace();
    // Four packets plus time for the check after the fourth, which is just enough for one hop.
    EMU_ClockAdvance(2400 * 4 + 1000);
    // With telemetry the link hops even though the desktop chip never reports completion.
    EXPECT_EQ(frames_starting(0x80 | CYRF_00_CHANNEL, 2).size(), 1u);
}
