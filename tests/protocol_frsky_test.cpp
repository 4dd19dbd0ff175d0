// FrSky two-way and one-way: chip set-up, bind and data packets read back
// from the bus, hopping, the send/receive cycle, frequency trims, options,
// and the two-way telemetry packets with their hub stream.
#include <string>
#include <vector>

#include "protocol/frsky.h"
#include "protocol/spi/cc2500.h"
#include "support/cc2500_bus.h"
#include "target.h"

using cc2500_test::CC2500Test;
using cc2500_test::Packet;
using radio_test::hex;

namespace {
// Hop channel i of the two-way family.
int two_way_hop(int i) {
    // Ten bind packets of five entries cover indexes 0 to 49, but the sequence ends at 47; the
    // last two entries are sent as 0.
    if (i >= 48) return 0;
    // Steps of 30 modulo 235, with three entries moved up by one. Index 3 gives 90 + 1 = 91. Index
    // 47 gives 1410 % 235 = 0, so without the extra one it would fall on the channel of index 0.
    return i * 30 % 235 + (i == 3 || i == 23 || i == 47 ? 1 : 0);
}
// The 12-bit channel n (0 to 7) of a two-way data packet.
int two_way_channel(const std::vector<u8> &p, int n) {
    int lo = n < 4 ? p[6 + n] : p[12 + n - 4];
    int hi_byte = n < 4 ? p[10 + n / 2] : p[16 + (n - 4) / 2];
    return lo | ((hi_byte >> (4 * (n % 2))) & 0x0F) << 8;
}
// Bitwise CRC with polynomial 0x07, highest bit first, over the first `n` bytes. `c` is the
// starting value, which differs between one-way bind and data packets.
u8 crc8(u8 c, const std::vector<u8> &p, int n) {
    for (int i = 0; i < n; i++) {
        c ^= p[(size_t)i];
        for (int b = 0; b < 8; b++) c = (u8)(c & 0x80 ? (c << 1) ^ 0x07 : c << 1);
    }
    return c;
}
bool updated(int idx) {
    return TELEMETRY_IsUpdated(idx);
}
}  // namespace

// Fixture for the two-way protocol. `go` starts it and works out the id it should be using;
// `telem` and `hub_packet` build receiver packets with that id, so `go` has to run before either
// of them.
class FrskyTwoWay : public CC2500Test {
   protected:
    u32 id = 0;
    void go(u32 fixed_id, bool bind = false) {
        start(PROTOCOL_FRSKY2WAY, fixed_id, bind);
        id = frsky_generator(fixed_id);
    }
    std::vector<u8> telem(std::vector<u8> body) {
        // body from byte 3 on; byte 0 is the length - 3, id in 1 and 2.
        std::vector<u8> p = {0, (u8)id, (u8)(id >> 8)};
        p.insert(p.end(), body.begin(), body.end());
        // Filled in last because it depends on the body: five body bytes make an 8-byte packet
        // with 5 in byte 0.
        p[0] = (u8)(p.size() - 3);
        return p;
    }
    void parse(const std::vector<u8> &p) { FRSKY2WAY_ParseTelemetry(p.data(), (int)p.size()); }
    // A full 20-byte receiver packet with `stream` bytes (at most 10) and stream sequence `seq`.
    std::vector<u8> hub_packet(const std::vector<u8> &stream, u8 seq) {
        std::vector<u8> p = {0x11, (u8)id, (u8)(id >> 8), 0x45, 0x10, 0x4B, (u8)stream.size(), seq};
        p.insert(p.end(), stream.begin(), stream.end());
        // Pads the stream area to its fixed ten bytes, so that the two link bytes added next land
        // at 18 and 19. A longer stream would be cut off here. 0xAD is the checksum flag 0x80 with
        // a link quality of 0x2D.
        p.resize(18, 0);
        p.push_back(0x40);
        p.push_back(0xAD);
        return p;
    }
};

TEST_F(FrskyTwoWay, ChipSetUpWithTrimsAndId) {
    Model.proto_opts[1] = -5;  // Freq-Fine
    Model.proto_opts[2] = 3;   // Freq-Course
    Model.tx_power = TXPOWER_10mW;
    go(0x1234);
    char addr[8];
    // The address register takes the low byte of the generated id, which is known only after `go`.
    snprintf(addr, sizeof(addr), "09 %02X", id & 0xFF);
    // The trims show up in two entries: -5 is written as 0C FB, and 3 is added to the base 0x27
    // for 0F 2A. The power table is first written with FF and gets the 10mW value A9 later. The
    // comparison is exact, so an added, missing or reordered bus write fails here.
    const std::vector<std::string> want = {
        "17 0C", "18 18", "06 19", "07 04", "08 05", "3E FF", "0B 08", "0C FB", "0D 5C", "0E 76", "0F 2A",
        "10 AA", "11 39", "12 11", "13 23", "14 7A", "15 42", "19 16", "1A 6C", "1B 03", "1C 40", "1D 91",
        "21 56", "22 10", "23 A9", "24 0A", "25 00", "26 11", "29 59", "2C 88", "2D 31", "2E 0B", "03 07",
        "09 00", "00 2F", "02 6F", "3E A9", "36",    addr,    "07 04", "36",    "0A 00", "23 89", "3A"};
    EXPECT_EQ(all_tx(), want);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(FrskyTwoWay, BindsWithTenPacketsThenSendsData) {
    go(77, true);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    EXPECT_EQ(writes(CC2500_1B_AGCCTRL2).back(), 0x43);
    // While binding, the address register matches byte 1 of the bind packets, 0x03. It must change
    // to the id's low byte before data is sent, which is checked at the end of this test.
    EXPECT_EQ(writes(CC2500_09_ADDR).back(), 0x03);
    restart_trace();
    u32 t0 = CLOCK_getms();
    // The first packet comes after 100 and the rest every 90, so the tenth goes out exactly at the
    // end of this advance.
    EMU_ClockAdvance(100 + 9 * 90);
    auto p = packets();
    ASSERT_EQ(p.size(), 10u);
    for (int k = 0; k < 10; k++) {
        const auto &b = p[(size_t)k].bytes;
        ASSERT_EQ(b.size(), 18u);
        int base = k * 5;
        // Length, the fixed bind address 03 01, the id, the index of the first hop entry, then
        // five hop channels. Packet 9 starts at 45 and carries 175, 205, 1, 0, 0.
        std::vector<u8> want = {0x11, 0x03, 0x01, (u8)id, (u8)(id >> 8), (u8)base};
        for (int i = 0; i < 5; i++) want.push_back((u8)two_way_hop(base + i));
        want.resize(17, 0);
        want.push_back(0x01);
        EXPECT_EQ(hex(b.data(), 18), hex(want.data(), 18)) << "bind packet " << k;
        EXPECT_EQ(p[(size_t)k].regs.at(CC2500_0A_CHANNR), 0);
        EXPECT_EQ(p[(size_t)k].ms, t0 + 100 + 90 * (u32)k);
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    EMU_ClockAdvance(90);  // the end of binding: set-up for data, first data packet
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    p = packets();
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[10].bytes[0], 0x11);
    EXPECT_EQ(p[10].bytes[1], (u8)id);
    EXPECT_EQ(p[10].regs.at(CC2500_1B_AGCCTRL2), 0x03);
    EXPECT_EQ(p[10].regs.at(CC2500_09_ADDR), (u8)id);
}

TEST_F(FrskyTwoWay, HopChannelsOfTheFamily) {
    const struct {
        int i, ch;
    } cases[] = {{0, 0}, {1, 30}, {3, 91}, {7, 210}, {8, 5}, {23, 221}, {46, 205}, {47, 1}, {48, 0}, {49, 0}};
    // Literal channel numbers pin down the helper itself, since other tests use it as their
    // reference for the bind and data packets.
    for (const auto &c : cases) EXPECT_EQ(two_way_hop(c.i), c.ch) << c.i;
    // The bind packets announce exactly these (checked above); the data
    // packets go out on get_chan_num(counter mod 47), for a full counter turn.
    go(5);
    // A cycle uses up four counts, so 48 cycles are 192 counts and pass the wrap at 188. At three
    // packets a cycle that also yields more than 140 packets.
    EMU_ClockAdvance(100 + 360 * 48);
    auto p = packets();
    ASSERT_GT(p.size(), 140u);
    std::vector<int> counters;
    for (const auto &k : p) {
        counters.push_back(k.bytes[3]);
        EXPECT_EQ(k.regs.at(CC2500_0A_CHANNR), two_way_hop(k.bytes[3] % 47)) << "counter " << (int)k.bytes[3];
    }
    // Counters 1, 2, then 4, 5, 6, 8, 9, 10 ...: every fourth is the receive slot's.
    EXPECT_EQ(counters[0], 1);
    EXPECT_EQ(counters[1], 2);
    EXPECT_EQ(counters[2], 4);
    for (size_t i = 3; i < counters.size(); i++) {
        // Adding 188 keeps the difference positive across the wrap: from 186 to 0 it gives 2, the
        // usual step over a receive slot.
        int step = (counters[i] - counters[i - 1] + 188) % 188;
        EXPECT_EQ(step, counters[i - 1] % 4 == 2 ? 2 : 1) << i;
        EXPECT_LT(counters[i], 188);
    }
}

TEST_F(FrskyTwoWay, CycleOfThreePacketsAndAReceiveSlot) {
    go(5);
    u32 t0 = CLOCK_getms();
    // The extra 10 lets the packet due at 1180 go out with some margin, while the next one at 1270
    // stays outside.
    EMU_ClockAdvance(100 + 360 * 3 + 10);
    auto p = packets();
    std::vector<u32> at;
    for (const auto &k : p) at.push_back(k.ms - t0);
    // The first cycle has only two packets because the counter starts at 1. Packets are 90 apart,
    // and 180 apart where the receive slot lies between them.
    EXPECT_EQ(at, (std::vector<u32>{100, 190, 370, 460, 550, 730, 820, 910, 1090, 1180}));
    // Receive: RX front end and tuning 75 after the third packet, receive
    // strobe 13 later, and 92 later the read and back to transmit.
    std::vector<u32> rx;
    for (u32 t : strobes(0x34)) rx.push_back(t - t0);
    // The first slot follows the packet at 190: 190 + 75 + 13 = 278, and 92 later the next packet
    // is sent at 370.
    EXPECT_EQ(rx, (std::vector<u32>{278, 638, 998}));
}

TEST_F(FrskyTwoWay, DataPacketChannelScale) {
    // The wire value is 2250 plus the channel times 600 / 10000, so full throw moves it by 600 and
    // 150 % by 900. 5001 gives 300.06 and is cut to 300.
    const struct {
        s32 value;
        int wire;
    } cases[] = {{10000, 2850},  {-10000, 1650}, {0, 2250},  {15000, 3150},
                 {-15000, 1350}, {5001, 2550},   {-17, 2249}};
    Model.num_channels = 6;
    for (size_t i = 0; i < 6; i++) Channels[i] = cases[i].value;
    Channels[6] = 10000;  // beyond the model's channels: centre
    Channels[7] = 10000;
    go(9);
    EMU_ClockAdvance(100);
    auto p = packets();
    ASSERT_EQ(p.size(), 1u);
    const auto &b = p[0].bytes;
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(b[1] | b[2] << 8, (int)(id & 0xFFFF));
    EXPECT_EQ(b[4], 8);  // stream sequence before any telemetry
    EXPECT_EQ(b[5], 0x01);
    for (int n = 0; n < 6; n++) EXPECT_EQ(two_way_channel(b, n), cases[n].wire) << "channel " << n + 1;
    EXPECT_EQ(two_way_channel(b, 6), 2250);
    EXPECT_EQ(two_way_channel(b, 7), 2250);
    // Raising the channel count while the link runs must show up in the very next packet, without
    // a restart.
    Model.num_channels = 8;
    Channels[6] = cases[6].value;
    Channels[7] = -10000;
    EMU_ClockAdvance(90);
    p = packets();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(two_way_channel(p[1].bytes, 6), 2249);  // -1.02 truncates toward zero
    EXPECT_EQ(two_way_channel(p[1].bytes, 7), 1650);
}

TEST_F(FrskyTwoWay, FrequencyTrimsTakeEffectOnTheNextPacket) {
    go(9);
    EMU_ClockAdvance(100);
    // Drops the start-up writes, so that a trim found in the trace was written after the change.
    restart_trace();
    Model.proto_opts[1] = 20;
    Model.proto_opts[2] = -40;
    EMU_ClockAdvance(90);
    auto p = packets();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].regs.at(CC2500_0C_FSCTRL0), 20);
    // The coarse trim is an offset on 0x27 and wraps in the byte: 39 - 40 = -1 is written as 0xFF.
    // The fine trim is written as it is.
    EXPECT_EQ(p[0].regs.at(CC2500_0F_FREQ0), (u8)(-40 + 0x27));
    restart_trace();
    EMU_ClockAdvance(360);
    EXPECT_TRUE(writes(CC2500_0C_FSCTRL0).empty());  // unchanged: not written again
}

TEST_F(FrskyTwoWay, OptionsRepairedAndAnswers) {
    // The telemetry switch falls back to 0 when it is out of range, so 2 becomes 0 and not 1. The
    // two trims are limited to -127 and 127, and the gain to 1 and 255, which keeps a gain of 0
    // from blanking the second voltage.
    const struct {
        s16 in[4], out[4];
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{2, 300, -300, 256}, {0, 127, -127, 255}},
        {{1, -127, 127, 100}, {1, -127, 127, 100}},
        {{-1, 5, 6, -3}, {0, 5, 6, 1}},
    };
    Model.protocol = PROTOCOL_FRSKY2WAY;
    PROTOCOL_Load(0);
    for (const auto &c : cases) {
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.in[i];
        // Asking for the option list is what repairs the model's values, so this call has to come
        // before they are compared.
        const char *const *opts = PROTOCOL_GetOptions();
        ASSERT_NE(opts, nullptr);
        EXPECT_STREQ(opts[0], "Telemetry");
        for (int i = 0; i < 4; i++) EXPECT_EQ(Model.proto_opts[i], c.out[i]) << "option " << i;
    }
    Model.proto_opts[0] = 0;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    Model.proto_opts[0] = 1;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_OFF);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_FRSKY);
    EXPECT_EQ(PROTOCOL_NumChannels(), 8);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 8);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    Model.fixed_id = 4321;
    EXPECT_EQ(PROTOCOL_CurrentID(), 4321u);
    EXPECT_EQ(FRSKY2WAY_Cmds(PROTOCMD_RESET), 1u);
}

TEST_F(FrskyTwoWay, LinkValuesFromTelemetryPackets) {
    Model.proto_opts[3] = 10;  // AD2GAIN
    go(3);
    // The last two body bytes are the link report. The lower seven bits of the final byte are the
    // quality and bit 7 says the checksum was good, so 0x85 is quality 5 and 0x05 is refused.
    const struct {
        const char *why;
        std::vector<u8> body;  // from byte 3
        bool taken;
    } cases[] = {
        {"link only", {100, 50, 0x4B, 0x90, 0x85}, true},
        {"with an empty stream", {100, 50, 0x4B, 0x00, 0x00, 0x90, 0x85}, true},
        {"checksum flag clear", {100, 50, 0x4B, 0x90, 0x05}, false},
        {"too short (byte 0 = 4)", {100, 50, 0x4B, 0x85}, false},
    };
    for (const auto &c : cases) {
        // Without this the flags set by an accepted row would make the rejected rows after it look
        // accepted.
        memset(&Telemetry, 0, sizeof(Telemetry));
        parse(telem(c.body));
        EXPECT_EQ(updated(TELEM_FRSKY_VOLT1), c.taken) << c.why;
        if (!c.taken) continue;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 520) << c.why;  // 100 x 52 / 10
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 66) << c.why;   // 50 x 10 x 132 / 1000
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x4B) << c.why;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 5) << c.why;
        // The raw byte is signed: 0x90 is -112, halved to -56, less 70 gives -126.
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -0x70 / 2 - 70) << c.why;
        EXPECT_TRUE(updated(TELEM_FRSKY_LQI) && updated(TELEM_FRSKY_LRSSI) && updated(TELEM_FRSKY_RSSI));
    }
    // Foreign id, and lengths that disagree with byte 0.
    auto p = telem({100, 50, 0x4B, 0x90, 0x85});
    // In turn: a changed high id byte, one byte too many, one too few, and nothing at all. An
    // empty vector may return a null pointer, so the length has to be checked before a byte is
    // read.
    std::vector<std::vector<u8>> bad = {p, p, p, {}};
    bad[0][2] ^= 1;
    bad[1].push_back(0);
    bad[2].pop_back();
    for (auto &b : bad) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        FRSKY2WAY_ParseTelemetry(b.data(), (int)b.size());
        EXPECT_FALSE(updated(TELEM_FRSKY_VOLT1)) << hex(b.data(), (unsigned)b.size());
    }
}

TEST_F(FrskyTwoWay, HubStreamAcrossPacketsWithStuffingAndSequence) {
    go(3);
    memset(&Telemetry, 0, sizeof(Telemetry));
    // Fuel 0x5E stuffed, split over two packets; then RPM.
    parse(hub_packet({0x5E, 0x04, 0x5D}, 1));
    // The packet ends right after the escape byte 5D. Both the half-read frame and the pending
    // escape have to survive until the next packet brings 3E.
    EXPECT_FALSE(updated(TELEM_FRSKY_FUEL));
    parse(hub_packet({0x3E, 0x00, 0x5E, 0x03, 0xB0, 0x04, 0x5E}, 2));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_FUEL], 0x5E);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 1200);
    // The packet byte 4 carries the last stream sequence seen.
    EMU_ClockAdvance(100);
    // Data packets echo this number back to the receiver. Here it is 2, from the second packet
    // parsed above.
    EXPECT_EQ(packets().back().bytes[4], 2);

    // A gap in the sequence drops the half-read frame.
    memset(&Telemetry, 0, sizeof(Telemetry));
    parse(hub_packet({0x5E, 0x02, 0x1A}, 3));
    // Joined to the previous bytes, 00 5E would complete a temperature of 26. With sequence 4
    // missing, the start of the frame may not belong to this end, so nothing may be stored.
    parse(hub_packet({0x00, 0x5E}, 5));  // 4 lost
    EXPECT_FALSE(updated(TELEM_FRSKY_TEMP1));
    parse(hub_packet({0x5E, 0x02, 0x1A, 0x00, 0x5E}, 6));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 26);

    // A stream count beyond the packet: link values only.
    memset(&Telemetry, 0, sizeof(Telemetry));
    auto p = hub_packet({0x5E, 0x04, 0x10, 0x00, 0x5E}, 7);
    p[6] = 11;  // byte 0 - 7 is 10
    parse(p);
    EXPECT_TRUE(updated(TELEM_FRSKY_VOLT1));
    EXPECT_FALSE(updated(TELEM_FRSKY_FUEL));
}

TEST_F(FrskyTwoWay, DesktopSampleTelemetryFillsTheRecord) {
    go(3);
    memset(&Telemetry, 0, sizeof(Telemetry));
    // Nothing is passed to the parser by hand here; the values come in through the receive slots.
    // This time covers 17 of them, the last one read at 370 + 16 x 360 = 6130.
    EMU_ClockAdvance(100 + 360 * 17);
    const struct {
        int idx;
        s32 value;
    } cases[] = {
        {TELEM_FRSKY_VOLT1, 0x45 * 52 / 10},
        {TELEM_FRSKY_RSSI, 0x4B},
        {TELEM_FRSKY_LQI, 0x2D},
        {TELEM_FRSKY_LRSSI, 0x40 / 2 - 70},
        {TELEM_FRSKY_FUEL, 94},
        {TELEM_FRSKY_TEMP1, 26},
        {TELEM_FRSKY_TEMP2, 30},
        {TELEM_FRSKY_RPM, 1200},
        {TELEM_FRSKY_CELL1, 412},
        {TELEM_FRSKY_CELL2, 410},
        {TELEM_FRSKY_CELL3, 408},
        {TELEM_FRSKY_MIN_CELL, 408},
        {TELEM_FRSKY_ALL_CELL, 1230},
        {TELEM_FRSKY_ALTITUDE, 300},
        {TELEM_FRSKY_VARIO, -25},
        {TELEM_FRSKY_VOLT3, 1160},
        {TELEM_FRSKY_VOLTA, 2386},
        {TELEM_FRSKY_CURRENT, 85},
    };
    // Both value and update flag are checked, so an item that was set without being announced to
    // the display also fails.
    for (const auto &c : cases) {
        EXPECT_EQ(Telemetry.value[c.idx], c.value) << "item " << c.idx;
        EXPECT_TRUE(updated(c.idx)) << "item " << c.idx;
    }
    EXPECT_EQ(Telemetry.gps.altitude, 120050);
    EXPECT_EQ(Telemetry.gps.velocity, 1250u * 5556 / 1080);
    EXPECT_EQ(Telemetry.gps.longitude, (11 * 60 + 22) * 60000 + 3456 * 6);
    EXPECT_EQ(Telemetry.gps.latitude, (47 * 60 + 22) * 60000 + 5083 * 6);
    EXPECT_EQ(Telemetry.gps.time, (26u << 26) | (12u << 22) | (24u << 17) | (14u << 12) | (30u << 6) | 45u);
}

// Fixture for the one-way protocol. Besides the id it works out `id_crc`, which is printed on the
// console at start and is also the starting value of the checksum in data packets.
class FrskyOneWay : public CC2500Test {
   protected:
    u32 id = 0;
    u8 id_crc = 0;
    void go(u32 fixed_id, bool bind = false) {
        // The id line is printed during the start, so capturing has to begin before it and end
        // after it.
        CONSOLE_CaptureBegin();
        start(PROTOCOL_FRSKY1WAY, fixed_id, bind);
        console = CONSOLE_Captured();
        CONSOLE_CaptureEnd();
        // One-way uses only the lower 15 bits of the generated id.
        id = frsky_generator(fixed_id) & 0x7FFF;
        u8 c = 0xD6;  // 0x6B bit-reversed
        // The high byte goes in first, but each byte is shifted out lowest bit first, the reverse
        // of `crc8` above. Swapping either order gives a different checksum.
        for (u8 b : {(u8)(id >> 8), (u8)id}) {
            c ^= b;
            for (int i = 0; i < 8; i++) c = (u8)(c & 1 ? (c >> 1) ^ 0x83 : c >> 1);
        }
        id_crc = c;
    }
    std::string console;
};

TEST_F(FrskyOneWay, IdLineAndBindPackets) {
    go(0xABCDEF, true);
    char line[32];
    snprintf(line, sizeof(line), "%04x - %02x\n", id, id_crc);
    // Binding prints the id twice: once for the plain start, once for the bind.
    EXPECT_NE(console.find(line), std::string::npos) << console;
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    restart_trace();
    // The first packet comes after 10000. Twelve packets go past the tenth, so the hop table is
    // seen starting over: packets 10 and 11 repeat entries 0 and 5.
    EMU_ClockAdvance(10000 + 53460 * 11);
    auto p = packets();
    ASSERT_EQ(p.size(), 12u);
    for (size_t k = 0; k < p.size(); k++) {
        const auto &b = p[k].bytes;
        ASSERT_EQ(b.size(), 15u);
        int base = (int)(k % 10) * 5;
        std::vector<u8> want = {0x0E, 0x03, 0x01, (u8)id, (u8)(id >> 8), (u8)base};
        // Entry h of the table is channel 5h + 6. The last one, 49, gives 251 and still fits in a
        // byte.
        for (int i = 0; i < 5; i++) want.push_back((u8)(5 * base + 6 + 5 * i));
        want.resize(14, 0);
        EXPECT_EQ(hex(b.data(), 14), hex(want.data(), 14)) << k;
        // Bind packets use the fixed starting value 0x93, whereas data packets start from
        // `id_crc`.
        EXPECT_EQ(b[14], crc8(0x93, b, 14)) << k;
        EXPECT_EQ(p[k].regs.at(CC2500_0A_CHANNR), 0);
    }
    EXPECT_EQ(p[1].ms - p[0].ms, 53460u);
}

TEST_F(FrskyOneWay, DataPacketsHopFlagsAndChannels) {
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[3] = 5000;
    Channels[4] = -15000;
    Channels[7] = 10000;
    Model.num_channels = 7;  // channel 8 not sent: centre
    go(0x42);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EMU_ClockAdvance(10000 + 9006 * 9);
    auto p = packets();
    ASSERT_EQ(p.size(), 10u);
    u32 seed = 1;
    // 0x0F marks channels 1 to 4 and 0xF0 channels 5 to 8. The fifth packet of each cycle has 0
    // and carries channels 1 to 4 again.
    const u8 flags[5] = {0x0F, 0xF0, 0x0F, 0xF0, 0x00};
    for (size_t k = 0; k < p.size(); k++) {
        const auto &b = p[k].bytes;
        // The test runs the same generator alongside, starting from 1: 170, 28900, 674 and so on.
        // The second packet has the low byte 228, so hop 28 and channel 146.
        seed = seed * 170 % 30323;
        int hop = (int)((seed & 0xFF) % 50);
        EXPECT_EQ(p[k].regs.at(CC2500_0A_CHANNR), hop * 5 + 6) << k;
        EXPECT_EQ(b[0], 0x0E);
        EXPECT_EQ(b[1] | b[2] << 8, (int)id);
        EXPECT_EQ(b[3] | b[4] << 8, (int)seed);
        EXPECT_EQ(b[5], flags[k % 5]) << k;
        bool upper = b[5] == 0xF0;
        for (int i = 0; i < 4; i++) {
            int ch = (upper ? 4 : 0) + i;
            // Full throw is 1536 steps around 2248, so 10000 gives 3784. At -15000 the result
            // would be 2248 - 2304 = -56, which as an unsigned 16-bit value would read as a very
            // high one.
            int want = ch < 7 ? Channels[ch] * 1536 / 10000 + 2248 : 2248;
            if (want < 0) want = 0;  // -150 %: held at the bottom instead of wrapping
            EXPECT_EQ(b[6 + 2 * i] | b[7 + 2 * i] << 8, want) << "packet " << k << " channel " << ch + 1;
        }
        EXPECT_EQ(b[14], crc8(id_crc, b, 14)) << k;
    }
    EXPECT_EQ(p[0].regs.at(CC2500_0A_CHANNR), 106);  // seed 170: hop 20
    EXPECT_EQ(p[0].bytes[6] | p[0].bytes[7] << 8, 3784);
    // The second packet carries the upper group, so its first slot is channel 5, set to -15000.
    EXPECT_EQ(p[1].bytes[6] | p[1].bytes[7] << 8, 0);  // -150 %
}

TEST_F(FrskyOneWay, BindingEndsAfter200PacketsAndDataFollows) {
    go(0x42, true);
    EMU_ClockAdvance(10000 + 53460 * 198);  // 199 bind packets
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    restart_trace();
    // Two steps cover the change-over: the last bind packet, then the first data packet.
    EMU_ClockAdvance(53460 * 2);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    auto p = packets();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].bytes[1], 0x03);  // the 200th bind packet
    // The 200th packet is number 199 counted from 0, so it is the tenth of its round and starts at
    // entry 45.
    EXPECT_EQ(p[0].bytes[5], 45);
    EXPECT_EQ(p[1].bytes[5], 0x0F);  // then channels 1 to 4 on the first hop
    // The hop sequence starts from its first value, 170, so the packets sent while binding have
    // not used any of it up.
    EXPECT_EQ(p[1].regs.at(CC2500_0A_CHANNR), 106);
}

class FrskyFamily : public CC2500Test {};

TEST_F(FrskyFamily, PowerChangesTakeEffectOncePerCycle) {
    // Two-way: at the end of each receive slot; one-way: every fifth packet;
    // X: before every frame.
    const struct {
        // `first` is the delay to the first packet and `cycle` the time between two power updates.
        // Together they let one loop body serve all three protocols.
        int protocol;
        u32 first, cycle;
        size_t writes_per_cycle;
    } cases[] = {{PROTOCOL_FRSKY2WAY, 100, 360, 1},
                 {PROTOCOL_FRSKY1WAY, 10000, 9006 * 5, 1},
                 {PROTOCOL_FRSKYX, 100, 90, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        restart_trace();
        start(c.protocol, 5);
        EMU_ClockAdvance(c.first + c.cycle);
        Model.tx_power = TXPOWER_3mW;
        // Cleared after the power change, so that the trace holds only the three cycles that
        // follow.
        restart_trace();
        EMU_ClockAdvance(c.cycle * 3);
        // An exact match: one write per cycle, each with the 3mW value. It fails if the power is
        // written for every two-way or one-way packet, or only once after the change.
        EXPECT_EQ(writes(CC2500_3E_PATABLE), std::vector<u8>(c.writes_per_cycle * 3, 0x7F));
        // Puts the power back so that the next protocol starts at 150mW and really sees a change.
        Model.tx_power = TXPOWER_150mW;
        PROTOCOL_DeInit();
    }
}
