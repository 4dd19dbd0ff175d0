// RF test: the chip set-up of each radio read from the bus frames (register
// writes as the chips' datasheets frame them), the fixed packet at the chosen
// channel, power and rate, the power refresh, the restart on an option
// change, option repair and the reset of every fitted chip.
#include <string>
#include <vector>

#include "protocol_test_util.h"
#include "support/console_reader.h"

using radio_test::RadioTest;
using Frames = std::vector<std::string>;

namespace {
enum { OPT_RADIO = 0, OPT_POWER, OPT_CHANNEL, OPT_RATE };

std::string b2(u8 a, u8 b) {
    return radio_test::hex(std::vector<u8>{a, b}.data(), 2);
}
// "9D 38, 83 08" as {"9D 38", "83 08"}.
Frames split(const std::string &list) {
    Frames v;
    size_t from = 0;
    while (from < list.size()) {
        size_t to = list.find(',', from);
        if (to == std::string::npos) to = list.size();
        std::string f = list.substr(from, to - from);
        while (!f.empty() && f.front() == ' ') f.erase(f.begin());
        if (!f.empty()) v.push_back(f);
        from = to + 1;
    }
    return v;
}
// A command byte (or two) followed by the 16 zero bytes of the test packet.
std::string with_zeros(const std::string &head) {
    std::string s = head;
    for (int i = 0; i < 16; i++) s += " 00";
    return s;
}

// The A7105 register set-up, registers 0x00 to 0x32; FF leaves one alone.
constexpr u8 a7105_table[51] = {
    0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, 0xFF,
};
}  // namespace

class TestRfTest : public RadioTest {
   protected:
    ConsoleReader console;
    void SetUp() override {
        RadioTest::SetUp();
        fit({CYRF6936, A7105, CC2500, NRF24L01});
        CONSOLE_CaptureBegin();
        console.fresh();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        RadioTest::TearDown();
    }
    void fit(std::initializer_list<int> modules) {
        for (int m = CYRF6936; m <= NRF24L01; m++) Transmitter.module_enable[m] = {0, 0};
        const u32 ports[] = {0xBBBBBBBBu, 0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu};
        const u16 pins[] = {0x1000, 0x2000, 0x4000, 0x8000};
        for (int m : modules) Transmitter.module_enable[m] = {ports[m], pins[m]};
    }
    void start(s16 radio, s16 power, s16 channel, s16 rate) {
        Model.protocol = PROTOCOL_TESTRF;
        const s16 opts[] = {radio, power, channel, rate};
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = opts[i];
        PROTOCOL_Init(0);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    }
    // Sent bytes of the recorded frames of one chip, from frame `from` on.
    Frames of(int module, unsigned from = 0) {
        Frames v;
        for (unsigned i = from; i < count(); i++)
            if (frame(i).module == module) v.push_back(tx(i));
        return v;
    }
    std::vector<u32> times_of(int module, const std::string &head) {
        std::vector<u32> v;
        for (unsigned i = 0; i < count(); i++)
            if (frame(i).module == module && tx(i).rfind(head, 0) == 0) v.push_back(frame(i).ms);
        return v;
    }
};

// Each radio's set-up, frame by frame, with "RF Channel" 42 (2A).
TEST_F(TestRfTest, ChipSetUps) {
    const Frames cyrf = split(
        "9D 38, 83 08, 86 4A, 8B 00, 90 A4, 91 05, 92 0E, 9B 55, 9C 05, B2 3C, B5 14, B9 01, 9E 10, 9F 00,"
        "81 10, 8F 10, A7 02, A8 02, 8F 28,"
        "80 2A, 95 00, 96 00,"               // channel, CRC seed 0
        "A2 3C 37 CC 91 E2 F8 CC 91, 8F 28"  // SOP code, transmit mode
    );
    Frames a7105 = {"06 47 31 D0 3C"};
    for (int r = 0; r < 51; r++)
        if (a7105_table[r] != 0xFF) a7105.push_back(b2((u8)r, a7105_table[r]));
    const Frames calibration = split(
        "02 01, 42 00, 42 00, 62 00,"                       // IF filter bank: start, read, done, flag
        "24 13, 26 3B, 0F 00, 02 02, 42 00, 65 00,"         // VCO current
        "0F A0, 02 02, 42 00, 65 00, 25 08, 0B 33, 0C 31,"  // VCO bank, transmit mode
        "A0"                                                // standby
    );
    a7105.insert(a7105.end(), calibration.begin(), calibration.end());
    const Frames cc2500 = split(
        "16 07, 17 30, 1E 87, 1F 6B, 20 F8, 2A 7F, 2B 3F, 0B 09, 0C 00, 0D 5D, 0E 93, 0F B1, 10 2D, 11 20,"
        "12 73, 13 22, 14 F8, 0A CD, 15 50, 21 B6, 22 10, 18 18, 19 1D, 1A 1C, 1B C7, 1C 00, 1D B2, 23 EA,"
        "24 0A, 25 00, 26 11, 29 59, 2C 88, 2D 31, 2E 0B, 07 05, 08 05, 09 43, 06 FF, 04 13, 05 18,"
        "0A 2A, 00 2F, 02 6F,"  // channel; transmit: GDO2 low, GDO0 high
        "3E A9,"                // 10mW
        "3B, 3A, 32, 36"        // flush TX, flush RX, crystal off, idle
    );
    const Frames nrf = split(
        "20 0A, 21 3F, 22 3F, 23 03, 24 1A, 27 70, 2C C3, 2D C4, 2E C5, 2F C6,"
        "31 10, 32 10, 33 10, 34 10, 35 10, 36 10, 37 00, 3C 3F,"
        "26 07,"                // 1 Mbps
        "50 73, 3C 3F, 3D 07,"  // feature registers
        "50 53, 07 FF,"         // to bank 1; the clone answers with bit 7
        "20 40 4B 01 E2, 21 C0 4B 00 00, 22 D0 FC 8C 02, 23 99 00 39 21, 24 D9 96 82 1B, 25 24 06 7F A6,"
        "2C 00 12 73 00, 2D 46 B4 80 00, 24 DF 96 82 1B, 24 D9 96 82 1B,"
        "50 53,"         // back to bank 0
        "25 2A, 26 03,"  // channel, 10mW
        "27 70, 20 0E"   // transmit, powered up
    );
    struct Case {
        int radio;
        const Frames &setup;
    } cases[] = {{CYRF6936, cyrf}, {A7105, a7105}, {CC2500, cc2500}, {NRF24L01, nrf}};
    for (const Case &c : cases) {
        SCOPED_TRACE(MODULE_NAME[c.radio]);
        restart_trace();
        start((s16)c.radio, TXPOWER_10mW, 42, 10);
        EXPECT_EQ(console.fresh(), "TestRF: Proto: " + std::to_string(c.radio) + "\n");
        Frames got = of(c.radio);
        if (c.radio == NRF24L01) {
            // The reset of the stop comes first: flushes, status reads, then powered down.
            ASSERT_GE(got.size(), 6u);
            EXPECT_EQ(Frames(got.begin(), got.begin() + 4), (Frames{"E1", "E2", "FF", "07 FF"}));
            while (!got.empty() && got.front() != "20 0A") got.erase(got.begin());
        }
        if (c.radio == CYRF6936) {
            ASSERT_GE(got.size(), c.setup.size());
            got.resize(c.setup.size());  // the front end's amplifier pin follows
        }
        EXPECT_EQ(got, c.setup);
        PROTOCOL_DeInit();
    }
}

// The first packet 20000 after the start, with the power set first; then one
// every "Rate(ms)" x 1000 on the chosen channel.
TEST_F(TestRfTest, FixedPacketAtChannelPowerAndRate) {
    struct Case {
        int radio;
        Frames power;
        Frames packet;
    } cases[] = {
        {CYRF6936, {"03 00", "83 03"}, {"81 10", "82 40", with_zeros("A0"), "82 80"}},
        {A7105, {"28 04"}, {with_zeros("E0 05"), "0F 07", "D0"}},
        {CC2500, {"3E 7F"}, {"3B", with_zeros("7F"), "35"}},
        {NRF24L01, {"26 03"}, {"27 30", "E1", with_zeros("A0")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(MODULE_NAME[c.radio]);
        start((s16)c.radio, TXPOWER_3mW, 7, 12);
        const u32 t0 = CLOCK_getms();
        restart_trace();
        EMU_ClockAdvance(19999);
        EXPECT_EQ(count(), 0u) << "nothing before the first packet";
        EMU_ClockAdvance(1);
        Frames first = c.power;
        first.insert(first.end(), c.packet.begin(), c.packet.end());
        EXPECT_EQ(of(c.radio), first);
        const unsigned after_first = count();
        EMU_ClockAdvance(12000 * 2);
        Frames next = c.packet;
        next.insert(next.end(), c.packet.begin(), c.packet.end());
        EXPECT_EQ(of(c.radio, after_first), next) << "no power refresh between";
        std::vector<u32> at = times_of(c.radio, c.packet[0]);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_EQ(at[0] - t0, 20000u);
        EXPECT_EQ(at[1] - at[0], 12000u);
        EXPECT_EQ(at[2] - at[1], 12000u);
        for (unsigned i = 0; i < count(); i++) EXPECT_EQ(frame(i).module, c.radio) << "only the chosen chip";
        PROTOCOL_DeInit();
    }
}

// The power is set at the first packet and again every 256 packets.
TEST_F(TestRfTest, PowerRefreshEvery256Packets) {
    start(CC2500, TXPOWER_150mW, 30, 5);
    restart_trace();
    EMU_ClockAdvance(20000 + 5000 * 257);
    unsigned packets = 0;
    std::vector<unsigned> refreshed_before;
    for (const std::string &f : of(CC2500)) {
        if (f == "3E FF") refreshed_before.push_back(packets + 1);
        if (f.rfind("7F", 0) == 0) packets++;
    }
    EXPECT_EQ(packets, 258u);
    EXPECT_EQ(refreshed_before, (std::vector<unsigned>{1, 257}));
}

TEST_F(TestRfTest, OptionChangeRestartsWithNewValues) {
    start(A7105, TXPOWER_1mW, 10, 10);
    EMU_ClockAdvance(25000);
    console.fresh();
    restart_trace();
    Model.proto_opts[OPT_CHANNEL] = 60;  // as the option page changes it
    Model.proto_opts[OPT_RATE] = 30;
    PROTOCOL_SetOptions();
    EXPECT_EQ(console.fresh(), "TestRF: Proto: 1\n");
    const u32 t0 = CLOCK_getms();
    EXPECT_EQ(of(A7105).front(), "06 47 31 D0 3C") << "set up again";
    EMU_ClockAdvance(20000 + 30000);
    std::vector<u32> at = times_of(A7105, "E0 05");
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0] - t0, 20000u);
    EXPECT_EQ(at[1] - at[0], 30000u);
    Frames f = of(A7105);
    EXPECT_EQ(std::count(f.begin(), f.end(), "0F 3C"), 2) << "each packet on channel 60";

    // Another radio: the A7105 falls silent, the CYRF6936 starts over.
    restart_trace();
    Model.proto_opts[OPT_RADIO] = CYRF6936;
    PROTOCOL_SetOptions();
    EXPECT_EQ(console.fresh(), "TestRF: Proto: 0\n");
    EMU_ClockAdvance(60000);
    EXPECT_TRUE(of(A7105).empty());
    EXPECT_EQ(times_of(CYRF6936, "A0").size(), 2u);
}

// Values a model file put out of range never reach a chip.
TEST_F(TestRfTest, OutOfRangeOptionsAreRepaired) {
    struct Case {
        s16 in[4], out[4];
        const char *channel_write;
        const char *packet_head;
    } cases[] = {
        {{0, 9, 200, 0}, {0, 7, 85, 5}, "80 55", "A0"},
        {{-3, -1, 0, 900}, {0, 0, 1, 50}, "80 01", "A0"},
        {{8, 3, 85, 50}, {3, 3, 85, 50}, "25 55", "A0"},
        {{2, 8, -7, 4}, {2, 7, 1, 5}, "0A 01", "7F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3]);
        restart_trace();
        start(c.in[0], c.in[1], c.in[2], c.in[3]);
        for (int i = 0; i < 4; i++) EXPECT_EQ(Model.proto_opts[i], c.out[i]) << "option " << i;
        const int radio = c.out[OPT_RADIO];
        Frames f = of(radio);
        EXPECT_NE(std::find(f.begin(), f.end(), c.channel_write), f.end());
        EMU_ClockAdvance(20000 + 2 * 1000 * c.out[OPT_RATE]);
        std::vector<u32> at = times_of(radio, c.packet_head);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_EQ(at[1] - at[0], 1000u * c.out[OPT_RATE]);
        PROTOCOL_DeInit();
    }
}

TEST_F(TestRfTest, RadioNotFittedSendsNothingButResetsTheFitted) {
    fit({CYRF6936, NRF24L01});
    start(CC2500, TXPOWER_10mW, 42, 10);
    EXPECT_EQ(console.fresh(), "") << "no set-up, no line";
    // Flushes, status reads, then CONFIG with PWR_UP clear: powered down.
    EXPECT_EQ(of(NRF24L01), (Frames{"E1", "E2", "FF", "07 FF", "20 08"}));
    EXPECT_TRUE(of(CC2500).empty());
    restart_trace();
    EMU_ClockAdvance(100000);
    EXPECT_EQ(count(), 0u);
    // The stop resets the fitted chips again and leaves them quiet.
    PROTOCOL_DeInit();
    EXPECT_EQ(of(NRF24L01).front(), "E1");
    EXPECT_TRUE(of(CC2500).empty());
}
