// AFHDS-2A: transmitter id and hop channels, the bind handshake and the
// learnt receiver id, the sticks, settings and failsafe packets and their
// schedule, telemetry decoding and option repair.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "config/model.h"
#include "protocol/flysky.h"
#include "protocol/options.h"
#include "support/a7105_packets.h"
#include "support/console_reader.h"
#include "support/scratch_dir.h"

using a7105_test::A7105Test;
using a7105_test::le16;
using a7105_test::Packet;

namespace {
// Values of option 0. Bit 0 selects PPM over PWM and bit 1 selects SBUS over IBUS, so the order of
// the names matters.
enum { PWM_IBUS = 0, PPM_IBUS, PWM_SBUS, PPM_SBUS };
constexpr u32 SEED = 0x4C5AB1E7u;
// Packet i of a flight is due at FIRST + CYCLE * i after the start, counted from 0.
constexpr u32 CYCLE = 3850, FIRST = 50000;

struct Ids {
    u8 txid[4];
    std::vector<unsigned> hops;
};

// The id and hop channels as the protocol defines them, from the serial
// number and the fixed id.
Ids expected_ids(u32 fixed_id) {
    // A second implementation of the derivation, to compare with what the module sends. One
    // generator state runs through all the steps, so moving, adding or dropping a single draw
    // changes every value after it.
    Ids ids;
    u32 s = SEED;
    u8 serial[12];
    MCU_SerialNumber(serial, 12);
    for (u8 b : serial) rand32_r(&s, b);
    // A fixed id of 0 is skipped, not mixed in as four zero bytes, because even a zero byte
    // advances the state. Other ids go in lowest byte first: 123456 is 0x0001E240 and is mixed as
    // 40, E2, 01, 00.
    if (fixed_id)
        for (int i = 0; i < 4; i++) rand32_r(&s, (u8)(fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    for (int i = 0; i < 4; i++) {
        // The low byte is taken before the index is mixed in, so the first id byte comes straight
        // from the state left by the four rounds above.
        ids.txid[i] = (u8)s;
        rand32_r(&s, (u8)i);
    }
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    // The hop search steps its own copy. s must stay as it is, since its lowest bit decides the
    // parity of the whole hop set.
    u32 rnd = s;
    int band[4] = {0, 0, 0, 0};
    while (ids.hops.size() < 16) {
        rnd = rnd * 1664525u + 1013904223u;
        // The shift is the number of channels accepted so far, so a rejected candidate is followed
        // by a new random number at the same shift. The result lies in 1 to 168.
        unsigned next = ((rnd >> (ids.hops.size() % 32)) % 168) + 1;
        // The bands are 1 to 42, 43 to 85, 86 to 128 and 129 to 168, so 85 falls in band 1 and 86
        // in band 2.
        int b = next <= 42 ? 0 : next <= 85 ? 1 : next <= 128 ? 2 : 3;
        bool dup = false;
        for (unsigned h : ids.hops) dup = dup || h == next;
        // Accepted channels have the parity opposite to s, are distinct and number at most five to
        // a band. Four bands of five leave room for 20, so the 16 wanted fit. A rejected candidate
        // leaves the band counts alone.
        if ((next & 1) == (s & 1) || dup || band[b] >= 5) continue;
        band[b]++;
        ids.hops.push_back(next);
    }
    return ids;
}

// The 14 slots are little-endian words in bytes 9 to 36. Byte 37, the last of the packet, is not
// part of them.
std::vector<unsigned> slots(const Packet &p) {
    std::vector<unsigned> v;
    for (int i = 0; i < 14; i++) v.push_back(le16(p.bytes, 9 + 2 * i));
    return v;
}

// The range excludes `to`, so 5 and 9 select the four bytes of the receiver id.
std::string bytes(const Packet &p, size_t from, size_t to) {
    return a7105_test::hex(std::vector<u8>(p.bytes.begin() + (long)from, p.bytes.begin() + (long)to));
}

// A received frame: 0xAA, ids, then sensor entries from byte 9.
std::vector<u8> telemetry_frame(std::vector<std::vector<u8>> entries) {
    // The 0xFF filling ends the sensor list after the last entry given, since an entry starting
    // with 0xFF closes it. There is room for seven entries of four bytes, and bytes beyond that
    // are dropped.
    std::vector<u8> f(37, 0xFF);
    f[0] = 0xAA;
    size_t at = 9;
    for (const auto &e : entries)
        for (u8 b : e)
            if (at < f.size()) f[at++] = b;
    return f;
}
}  // namespace

// A test starts the module with fly, moves the emulated clock and looks at the packets sent.
// Packets pile up in the trace, so restart_trace comes before a further flight whose packets are
// counted or indexed from 0.
class Afhds2aTest : public A7105Test {
   protected:
    void SetUp() override {
        A7105Test::SetUp();
        buf.resize(60000);
        restart_trace();
        Model.proto_opts[1] = 50;
    }
    // The fixed id is stored before the start, so that the ids sent follow from it. t0 is read
    // last, and the packet times are measured from there.
    void fly(u32 fixed_id, bool bind = false) {
        Model.fixed_id = fixed_id;
        start(PROTOCOL_AFHDS2A);
        if (bind) PROTOCOL_Bind();
        t0 = CLOCK_getms();
    }
    // Packets of the first `n` cycles.
    std::vector<Packet> run(u32 n) {
        // Stops the clock exactly when packet n is due: 17 packets take 50000 + 16 * 3850 =
        // 111600. n must be at least 1, and the call must follow fly with no clock movement in
        // between.
        EMU_ClockAdvance(FIRST + CYCLE * (n - 1));
        auto p = sent();
        EXPECT_EQ(p.size(), n);
        return p;
    }
    // Hands the frame directly to the module's parser, because the emulated chip never delivers
    // one itself.
    void receive(const std::vector<u8> &f) { AFHDS2A_ReceivePacket(f.data(), (unsigned)f.size()); }
    u32 t0 = 0;
};

TEST_F(Afhds2aTest, IdAndHopChannelsFromSerialNumberAndFixedId) {
    struct Case {
        u32 txid;  // the transmitter's identity, behind the serial number
        u32 fixed_id;
    } cases[] = {{0, 0}, {0, 1}, {0, 0xDEADBEEF}, {0x2468ACE, 0}, {0x2468ACE, 123456}};
    for (const auto &c : cases) {
        // This has to be set before the start and before expected_ids, as both sides work from the
        // serial number that depends on it.
        Transmitter.txid = c.txid;
        restart_trace();
        CONSOLE_CaptureBegin();
        ConsoleReader console;
        fly(c.fixed_id);
        std::string out = console.fresh();
        CONSOLE_CaptureEnd();
        u8 serial[12];
        MCU_SerialNumber(serial, 12);
        std::string line = "Manufacturer id: ";
        for (u8 b : serial) {
            char t[3];
            snprintf(t, sizeof(t), "%02X", b);
            line += t;
        }
        EXPECT_EQ(out, line + "\r\n");
        Ids want = expected_ids(c.fixed_id);
        // One packet more than there are hop channels, to see the sequence return to its first
        // channel.
        auto p = run(17);
        ASSERT_EQ(p.size(), 17u);
        std::vector<unsigned> hops;
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(p[i].ms, t0 + FIRST + CYCLE * i);
            EXPECT_EQ(bytes(p[i], 1, 5), a7105_test::hex(std::vector<u8>(want.txid, want.txid + 4)));
            hops.push_back(p[i].channel);
        }
        EXPECT_EQ(hops, want.hops) << std::hex << c.txid << " " << c.fixed_id;
        EXPECT_EQ(p[16].channel, want.hops[0]);
        // The id reported is the fixed id from the model, not the four derived bytes sent on air.
        EXPECT_EQ(PROTOCOL_CurrentID(), c.fixed_id);
        PROTOCOL_DeInit();
    }
}

TEST_F(Afhds2aTest, AnyFixedIdGivesAValidHopSet) {
    for (u32 k = 0; k < 300; k++) {
        // The product wraps at 32 bits, and since the factor is odd the 300 ids are all different.
        // k = 0 gives id 0, which covers the case without a fixed id.
        u32 id = k * 0x9E3779B9u;
        Ids ids = expected_ids(id);  // the sequence the module sends
        std::set<unsigned> seen;
        int band[4] = {0, 0, 0, 0};
        for (unsigned h : ids.hops) {
            ASSERT_GE(h, 1u);
            ASSERT_LE(h, 168u);
            seen.insert(h);
            band[h <= 42 ? 0 : h <= 85 ? 1 : h <= 128 ? 2 : 3]++;
        }
        // A set drops duplicates, so a size of 16 shows that the channels are distinct.
        EXPECT_EQ(seen.size(), 16u) << id;
        for (int b : band) EXPECT_LE(b, 5) << id;
        for (unsigned h : ids.hops) EXPECT_EQ(h & 1, ids.hops[0] & 1) << id;
    }
    // and the module agrees on a few of them
    for (u32 id : {0xFFFFFFFFu, 0x80000000u, 7u}) {
        restart_trace();
        fly(id);
        auto p = run(16);
        ASSERT_EQ(p.size(), 16u);
        Ids ids = expected_ids(id);
        for (int i = 0; i < 16; i++) EXPECT_EQ(p[i].channel, ids.hops[i]) << id;
        PROTOCOL_DeInit();
    }
}

TEST_F(Afhds2aTest, BindingWithoutAnswerCyclesTheFirstThreeSteps) {
    fly(0, true);
    // 0xFFFFFFFF is what an open-ended bind reports. It changes to 0 once binding is over.
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    Ids ids = expected_ids(0);
    std::string txid = a7105_test::hex(std::vector<u8>(ids.txid, ids.txid + 4));
    std::string hops;
    for (unsigned h : ids.hops) hops += (hops.empty() ? "" : " ") + a7105_test::hex(std::vector<u8>{(u8)h});
    auto p = run(7);
    ASSERT_EQ(p.size(), 7u);
    for (int i = 0; i < 7; i++) {
        int step = i % 3;  // BIND1, BIND2, BIND3, BIND1, ...
        const auto &b = p[i].bytes;
        ASSERT_EQ(b.size(), 38u);
        EXPECT_EQ(p[i].ms, t0 + FIRST + CYCLE * i);
        // The channel alternates with every packet while the step repeats every three, so six
        // packets take each step through both channels: BIND1 goes out on 140 at packet 0 and on
        // 13 at packet 3. The seventh packet shows the pattern starting again.
        EXPECT_EQ(p[i].channel, i % 2 ? 13 : 140) << i;
        EXPECT_EQ(b[0], step == 0 ? 0xBB : 0xBC) << i;
        EXPECT_EQ(bytes(p[i], 1, 5), txid);
        EXPECT_EQ(bytes(p[i], 5, 9), "FF FF FF FF");
        // BIND1 carries 1 here, BIND2 carries 0 and BIND3 carries 1, so the first byte is needed
        // to tell BIND1 from BIND3.
        EXPECT_EQ(b[9], step == 0 ? 0x01 : step - 1) << i;
        EXPECT_EQ(b[10], 0x00);
        EXPECT_EQ(bytes(p[i], 11, 27), hops);
        EXPECT_EQ(bytes(p[i], 27, 38),
                  step == 0 ? "FF FF FF FF FF FF FF FF FF FF 00" : "01 80 FF FF FF FF FF FF FF FF 00")
            << i;
    }
    // Between packets the chip listens.
    auto f = a7105_test::hex_frames(a7105());
    // Seven packets have six gaps between them, hence at least six of these commands.
    EXPECT_GE(std::count(f.begin(), f.end(), "C0"), 6);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
}

TEST_F(Afhds2aTest, BindAnswerTeachesTheReceiverIdAndEndsBinding) {
    scratch::Cwd dir;
    // The model file is written and read back below, so the test works in a scratch directory with
    // a models folder of its own.
    ASSERT_TRUE(dir.enter("tarvix-afhds2a"));
    std::filesystem::create_directory("models");
    fly(0, true);
    EMU_ClockAdvance(FIRST);  // the first bind packet is out; the window is open
    std::vector<u8> answer(37, 0);
    answer[0] = 0xBB;  // not an answer: ignored
    answer[5] = 0x12;
    receive(answer);
    EXPECT_EQ(Model.proto_opts[2], 0);
    answer[0] = 0xBC;
    answer[5] = 0x12, answer[6] = 0x34, answer[7] = 0xFE, answer[8] = 0xDC;
    answer[9] = 0x00;  // learnt, but the receiver is not done yet
    receive(answer);
    EXPECT_EQ(Model.proto_opts[2], 0x1234);
    // Options are signed 16-bit values, so the id's lower half is stored as -292. Without the cast
    // the comparison would be with 65244 and fail.
    EXPECT_EQ(Model.proto_opts[3], (s16)0xFEDC);
    EMU_ClockAdvance(CYCLE);
    EXPECT_EQ(sent().back().bytes[0], 0xBC);
    EXPECT_EQ(sent().back().bytes[9], 0x00);  // BIND2
    answer[9] = 0x01;
    receive(answer);
    // The final answer does not end binding at once: four more bind packets, now addressed to the
    // learnt receiver, have to go out first.
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    restart_trace();
    // Six cycles cover the four closing bind packets, the first data packet and the settings
    // packet.
    EMU_ClockAdvance(CYCLE * 6);
    auto p = sent();
    ASSERT_EQ(p.size(), 6u);
    Ids ids = expected_ids(0);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(p[i].bytes[0], 0xBC);
        EXPECT_EQ(bytes(p[i], 5, 9), "12 34 FE DC");
        EXPECT_EQ(p[i].bytes[9], 0x02);
        // The closing packets carry filler where the earlier bind packets had the hop list.
        EXPECT_EQ(bytes(p[i], 11, 27), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
        EXPECT_EQ(bytes(p[i], 27, 29), "01 80");
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    // Data from the second hop channel, to the learnt receiver.
    EXPECT_EQ(p[4].bytes[0], 0x58);
    EXPECT_EQ(p[4].channel, ids.hops[1]);
    EXPECT_EQ(bytes(p[4], 5, 9), "12 34 FE DC");
    EXPECT_EQ(p[5].bytes[0], 0xAA);  // settings follow the first data packet

    // The model file keeps the receiver; a plain start talks to it at once.
    ASSERT_EQ(CONFIG_WriteModel(1), 1);
    std::string ini = scratch::slurp("models/model1.ini");
    EXPECT_NE(ini.find("RX ID=4660\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("RX ID2=-292\n"), std::string::npos) << ini;
    PROTOCOL_DeInit();
    // With the options cleared, the receiver id checked below can only have come from the file.
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    ASSERT_EQ(CONFIG_ReadModel(1), 1);
    EXPECT_EQ(Model.protocol, PROTOCOL_AFHDS2A);
    restart_trace();
    fly(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    p = run(1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(bytes(p[0], 5, 9), "12 34 FE DC");
}

TEST_F(Afhds2aTest, SticksPacketAcrossTheScale) {
    // A value v is sent as 1497 + v * 497 / 10000, cut to whole units and limited to 875 to 2125.
    // So 5000 gives 1745, 1 and -1 both stay at 1497, and 30000 would give 2988 but is held at
    // 2125. Slots without a channel hold 1500, which tells them from a channel at 0. A count of
    // 200 gives the same packet as 12.
    const s32 in[12] = {10000, -10000, 0, -30000, 30000, -40000, 5000, 1, -1, 20000, 7, -7};
    struct Case {
        u8 channels;
        std::vector<unsigned> slots;
    } cases[] = {
        {12, {1994, 1000, 1497, 875, 2125, 875, 1745, 1497, 1497, 2125, 1497, 1497, 1500, 1500}},
        {4, {1994, 1000, 1497, 875, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500}},
        {200, {1994, 1000, 1497, 875, 2125, 875, 1745, 1497, 1497, 2125, 1497, 1497, 1500, 1500}},
    };
    for (int i = 0; i < 12; i++) Channels[i] = in[i];
    Model.proto_opts[2] = 0x0102;
    Model.proto_opts[3] = 0x0304;
    for (const auto &c : cases) {
        Model.num_channels = c.channels;
        restart_trace();
        fly(5);
        auto p = run(1);
        ASSERT_EQ(p.size(), 1u);
        ASSERT_EQ(p[0].bytes.size(), 38u);
        EXPECT_EQ(p[0].bytes[0], 0x58);
        EXPECT_EQ(bytes(p[0], 5, 9), "01 02 03 04");
        EXPECT_EQ(slots(p[0]), c.slots) << int(c.channels) << " channels";
        EXPECT_EQ(p[0].bytes[37], 0x00);
        PROTOCOL_DeInit();
    }
}

TEST_F(Afhds2aTest, SettingsPacketFollowsTheOptions) {
    // Rates are cut down to a multiple of 5, so 333 is sent as 330, and rates outside 50 to 400
    // become 50. An output option outside the four values is sent as PWM_IBUS.
    struct Case {
        s16 outputs, hz;
        u8 byte13, byte21;
        unsigned hz_sent;
    } cases[] = {
        {PWM_IBUS, 50, 0x00, 0xDE, 50}, {PPM_IBUS, 400, 0x01, 0xDE, 400}, {PWM_SBUS, 333, 0x00, 0xDD, 330},
        {PPM_SBUS, 55, 0x01, 0xDD, 55}, {9, 7, 0x00, 0xDE, 50},           {-1, 401, 0x00, 0xDE, 50},
    };
    for (const auto &c : cases) {
        Model.proto_opts[0] = c.outputs;
        Model.proto_opts[1] = c.hz;
        restart_trace();
        fly(5);
        // Three packets, so that the settings packet at index 1 is seen with a data packet on
        // either side.
        auto p = run(3);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0].bytes[0], 0x58);
        EXPECT_EQ(p[2].bytes[0], 0x58);
        const Packet &s = p[1];
        EXPECT_EQ(s.bytes[0], 0xAA);
        EXPECT_EQ(bytes(s, 9, 11), "FD FF");
        EXPECT_EQ(le16(s.bytes, 11), c.hz_sent) << c.hz;
        EXPECT_EQ(s.bytes[13], c.byte13) << c.outputs;
        EXPECT_EQ(bytes(s, 14, 22), std::string("00 FF FF FF 05 DC 05 ") + (c.byte21 == 0xDD ? "DD" : "DE"));
        EXPECT_EQ(bytes(s, 22, 38), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 00");
        PROTOCOL_DeInit();
    }
}

TEST_F(Afhds2aTest, OptionsOutsideTheirTableAreRepairedWhenFetched) {
    // An output choice outside 0 to 3 becomes 0. A rate outside 50 to 400 becomes 50, and one
    // between steps drops to the multiple of 5 below, as 399 does to 395. The two receiver id
    // halves accept any 16-bit value and must come through unchanged.
    struct Case {
        s16 before[4], after[4];
    } cases[] = {
        {{0, 7, 0, 0}, {0, 50, 0, 0}},
        {{3, 401, -5, 9}, {3, 50, -5, 9}},
        {{4, 52, 0, 0}, {0, 50, 0, 0}},
        {{-2, 399, 0, 0}, {0, 395, 0, 0}},
        {{1, 400, -32768, 32767}, {1, 400, -32768, 32767}},
    };
    Model.protocol = PROTOCOL_AFHDS2A;
    PROTOCOL_Load(1);
    for (const auto &c : cases) {
        memcpy(Model.proto_opts, c.before, sizeof(c.before));
        // The repair happens in Model itself as a side effect of asking for the option table, so
        // this call must come before the values are compared.
        EXPECT_EQ(PROTOCOL_GetOptions(), afhds2a_opts);
        for (int i = 0; i < 4; i++) EXPECT_EQ(Model.proto_opts[i], c.after[i]) << c.before[1] << " " << i;
    }
}

TEST_F(Afhds2aTest, ScheduleOfSettingsAndFailsafePackets) {
    Model.num_channels = 4;
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -100;
    Model.limits[1].failsafe = 20;  // not enabled
    Model.limits[2].flags = CH_FAILSAFE_EN;
    Model.limits[2].failsafe = 50;
    Model.limits[5].flags = CH_FAILSAFE_EN;  // beyond the channel count
    Model.limits[5].failsafe = 10;
    fly(5);
    auto p = run(1575);
    ASSERT_EQ(p.size(), 1575u);
    for (size_t k = 0; k < p.size(); k++) {
        // packet k's type is chosen when packet k-1 goes out
        u8 want = k == 1 || k == 1314 ? 0xAA : k == 1570 ? 0x56 : 0x58;
        ASSERT_EQ(p[k].bytes[0], want) << "packet " << k;
    }
    // Failsafe percentages are sent as 1500 + 5 * percent, so -100 gives 1000 and 50 gives 1750.
    // 0xFFFF marks a channel without failsafe: here the second, which is not enabled, and the
    // sixth, which is enabled but lies beyond the four channels in use.
    EXPECT_EQ(slots(p[1570]),
              (std::vector<unsigned>{1000, 0xFFFF, 1750, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                     0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(Afhds2aTest, SettingsRequestAndTelemetryFromTheReceiver) {
    Model.protocol = PROTOCOL_AFHDS2A;
    PROTOCOL_Load(1);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_FRSKY);
    TELEMETRY_SetType(TELEM_FRSKY);
    fly(5);
    EMU_ClockAdvance(FIRST + CYCLE * 3);  // settings went out as packet 1
    std::vector<u8> request = telemetry_frame({});
    // 0xFC is also 252, the RSSI sensor's id. In byte 9 it makes the frame a settings request, and
    // the check after it shows that no sensor value was taken from it.
    request[9] = 0xFC;
    receive(request);
    EXPECT_EQ(Telemetry.updated[0], 0u);
    restart_trace();
    EMU_ClockAdvance(CYCLE * 2);
    auto p = sent();
    // The request is answered with a single settings packet in the next cycle, after which data
    // continues.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].bytes[0], 0xAA);
    EXPECT_EQ(p[1].bytes[0], 0x58);

    // An entry is the sensor id, a byte that does not affect the result here, and the value low
    // byte first. Voltage is in hundredths: 0x2C, 0x01 is 300, or 3.00V. RSSI is the low byte
    // negated. Entries start at byte 9, so the first needs 13 bytes and the second 17, and a
    // length of 16 yields one entry and 12 none.
    struct Case {
        std::vector<std::vector<u8>> entries;
        unsigned len;
        s32 volt, rssi;  // -1: not updated
        const char *volt_text, *rssi_text;
    } cases[] = {
        {{{0, 1, 0x2C, 0x01}, {252, 1, 60, 0}}, 37, 300, -60, "3.00V", "-60d"},
        // other sensors are skipped, the value's high byte is no part of RSSI
        {{{250, 0, 9, 9}, {251, 0, 1, 1}, {252, 0, 0x50, 0x7F}, {0, 0, 0xD2, 0x01}},
         37,
         466,
         -80,
         "4.66V",
         "-80d"},
        // the list ends at 0xFF (an RSSI entry first would read as a settings request)
        {{{254, 0, 1, 0}, {252, 0, 70, 0}, {0xFF, 0, 0, 0}, {0, 0, 5, 0}}, 37, -1, -70, nullptr, "-70d"},
        // only whole entries of a short frame count
        {{{0, 0, 99, 0}, {252, 0, 33, 0}}, 16, 99, -1, "0.99V", nullptr},
        {{{0, 0, 99, 0}}, 12, -1, -1, nullptr, nullptr},
        {{{0, 0, 99, 0}}, 0, -1, -1, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // Flags and values are reset for each case, so that a reading left by the one before
        // cannot pass for a new one.
        memset((void *)Telemetry.updated, 0, sizeof(Telemetry.updated));
        Telemetry.value[TELEM_FRSKY_VOLT1] = -1;
        Telemetry.value[TELEM_FRSKY_RSSI] = -1;
        std::vector<u8> f = telemetry_frame(c.entries);
        AFHDS2A_ReceivePacket(f.data(), c.len);
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], c.volt);
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], c.rssi) << radio_test::hex(f.data(), c.len);
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1) != 0, c.volt >= 0);
        // A real RSSI is negative, so it is compared with the marker -1, not with zero as the
        // voltage is.
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_FRSKY_RSSI) != 0, c.rssi != -1);
        char text[40];
        if (c.volt_text) {
            EXPECT_STREQ(TELEMETRY_GetValueStr(text, TELEM_FRSKY_VOLT1), c.volt_text);
        }
        if (c.rssi_text) {
            EXPECT_STREQ(TELEMETRY_GetValueStr(text, TELEM_FRSKY_RSSI), c.rssi_text);
        }
    }
    // A frame that does not start with 0xAA is someone else's.
    Telemetry.value[TELEM_FRSKY_VOLT1] = 0;
    std::vector<u8> f = telemetry_frame({{0, 0, 50, 0}});
    f[0] = 0xAB;
    receive(f);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0);
}

TEST_F(Afhds2aTest, SensorFramesWhileBindingAreIgnored) {
    fly(0, true);
    EMU_ClockAdvance(FIRST);
    receive(telemetry_frame({{0, 0, 50, 0}}));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0);
    // Bytes 5 and 6 of this frame are 0xFF, so taking it for a bind answer would have stored -1
    // here.
    EXPECT_EQ(Model.proto_opts[2], 0);
}

TEST_F(Afhds2aTest, DesktopChipNeverAnswers) {
    // Every read is 0: binding goes on, the data link hears no telemetry.
    fly(0, true);
    EMU_ClockAdvance(FIRST + CYCLE * 50);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    for (const auto &p : sent()) EXPECT_NE(p.bytes[0], 0x58);
    PROTOCOL_DeInit();
    fly(5);
    EMU_ClockAdvance(FIRST + CYCLE * 50);
    // The trace still holds the bind packets of the first flight, so only the last packet is
    // looked at.
    EXPECT_EQ(sent().back().bytes[0], 0x58);
    for (u32 w : Telemetry.updated) EXPECT_EQ(w, 0u);
}
