// Hubsan: chip set-up, session id and channel, the bind handshake, the data
// packets of the three formats, the video frequency, telemetry and options;
// and a protocol change between two A7105 modules.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/hubsan.h"
#include "protocol/options.h"
#include "support/a7105_packets.h"

using a7105_test::A7105Test;
using a7105_test::be32;
using a7105_test::Packet;

namespace {
enum { H107 = 0, H301, H501 };
enum { TELEM_ON = 0, TELEM_OFF = 1 };
constexpr u32 SEED = 0x4C5D3A7Bu;
constexpr u8 allowed[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};

u32 session(u32 fixed_id) {
    u32 s = SEED;
    if (fixed_id)
        for (int i = 0; i < 4; i++) rand32_r(&s, (u8)(fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    return s;
}

bool sums_to_zero(const std::vector<u8> &p) {
    unsigned sum = 0;
    for (u8 b : p) sum += b;
    return p.size() == 16 && sum % 256 == 0;
}

// A report from the model with a valid checksum.
std::vector<u8> report(u8 head, u8 volts10) {
    std::vector<u8> p(16, 0);
    p[0] = head;
    p[13] = volts10;
    unsigned sum = 0;
    for (int i = 0; i < 15; i++) sum += p[i];
    p[15] = (u8)(256 - sum % 256);
    return p;
}
}  // namespace

class HubsanTest : public A7105Test {
   protected:
    void SetUp() override {
        A7105Test::SetUp();
        buf.resize(60000);
        restart_trace();
        Model.num_channels = 11;
    }
    void fly(int format, u32 fixed_id = 0x1234, int telem = TELEM_OFF) {
        Model.fixed_id = fixed_id;
        Model.proto_opts[0] = (s16)format;
        Model.proto_opts[2] = (s16)telem;
        start(PROTOCOL_HUBSAN);
        t0 = CLOCK_getms();
    }
    // H107 binds at every start; the model's last answer completes it.
    void bind_h107(u32 fixed_id = 0x1234, int telem = TELEM_OFF) {
        fly(H107, fixed_id, telem);
        EMU_ClockAdvance(10000 + 8000 * 3 + 3000);  // BIND_7 sent, BIND_8 waits
        std::vector<u8> answer(16, 0);
        answer[1] = 9;
        HUBSAN_ReceivePacket(answer.data(), 16);
        EXPECT_EQ(PROTOCOL_Binding(), 0u);
        restart_trace();
        t0 = CLOCK_getms();
    }
    // The first `n` data packets. The data cycle's position outlives a
    // restart, so the first packet may come up to 7 quiet steps later.
    std::vector<Packet> data(u32 n, u32 first = 10000) {
        EMU_ClockAdvance(first + 7000 + 10000 * (n - 1));
        auto p = sent();
        EXPECT_EQ(p.size(), n);
        if (p.size() > n) p.resize(n);
        return p;
    }
    u32 t0 = 0;
};

TEST_F(HubsanTest, SetUpAndCalibration) {
    fly(H301);
    const std::vector<std::string> want = {
        "06 55 20 10 41", "01 63", "03 0F", "0D 05", "0E 04", "15 2B", "18 62", "19 80", "1C 0A", "1F 07",
        "20 17",          "29 47", "A0",    "02 01", "42 00", "42 00", "62 00", "64 00", "0F 00", "02 02",
        "42 00",          "65 00", "0F A0", "02 02", "42 00", "0B 33", "0C 31", "28 1F", "A0"};
    auto f = a7105_test::hex_frames(a7105());
    ASSERT_EQ(f.size(), want.size() + 2);
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + (long)want.size()), want);
    // H301 flies at once under the session id.
    char id[32];
    snprintf(id, sizeof(id), "06 %02X %02X %02X %02X", session(0x1234) >> 24, (session(0x1234) >> 16) & 0xFF,
             (session(0x1234) >> 8) & 0xFF, session(0x1234) & 0xFF);
    EXPECT_EQ(f[f.size() - 2], id);
    EXPECT_EQ(f.back(), "1F 0F");
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(HubsanTest, SessionIdAndChannelFollowTheFixedId) {
    for (u32 fixed_id : {0u, 1u, 0x1234u, 0xFFFFFFFFu, 0x80000000u}) {
        restart_trace();
        fly(H107, fixed_id);
        auto p = data(1);
        ASSERT_EQ(p.size(), 1u);
        u32 s = session(fixed_id);
        EXPECT_EQ(p[0].channel, allowed[s % 12]) << fixed_id;
        EXPECT_EQ(p[0].bytes[1], allowed[s % 12]);
        EXPECT_EQ(be32(p[0].bytes, 2), s);
        EXPECT_EQ(PROTOCOL_CurrentID(), fixed_id);
        PROTOCOL_DeInit();
    }
}

TEST_F(HubsanTest, HandshakeWithoutModelRepeatsItsLastStep) {
    EXPECT_EQ(HUBSAN_Cmds(PROTOCMD_CHECK_AUTOBIND), 1u);
    fly(H107);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    EMU_ClockAdvance(10000 + 8000 * 3 + 22500 * 3);
    auto p = sent();
    ASSERT_EQ(p.size(), 7u);
    // Codes 1, 3, 1, 9, and then 9 again: every read answers 0, so each step
    // "hears" an answer, but never the one that ends binding.
    const u8 codes[7] = {1, 3, 1, 9, 9, 9, 9};
    const u32 at[7] = {10000, 18000, 26000, 34000, 56500, 79000, 101500};
    u32 s = session(0x1234);
    for (int i = 0; i < 7; i++) {
        const auto &b = p[i].bytes;
        EXPECT_EQ(p[i].ms, t0 + at[i]) << i;
        EXPECT_EQ(b[0], codes[i]) << i;
        EXPECT_EQ(b[1], allowed[s % 12]);
        EXPECT_EQ(be32(b, 2), s);
        EXPECT_EQ(a7105_test::hex(std::vector<u8>(b.begin() + 6, b.begin() + 15)),
                  "08 E4 EA 9E 50 DB 04 26 79");
        EXPECT_TRUE(sums_to_zero(b)) << i;
    }
    // After the fourth step the model's id (bytes 2-5 of its answer) is used.
    auto f = a7105_test::hex_frames(a7105());
    EXPECT_NE(std::find(f.begin(), f.end(), "06 00 00 00 00"), f.end());
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
}

TEST_F(HubsanTest, H107DataPackets) {
    Channels[0] = 10000;                            // aileron
    Channels[1] = -10000;                           // elevator, sent inverted
    Channels[2] = 0;                                // throttle
    Channels[3] = 5000;                             // rudder, sent inverted
    for (int ch : {4, 5, 7}) Channels[ch] = 10000;  // LED, flip, video
    bind_h107();
    auto p = data(106, 4500);  // the step after the answer sends
    ASSERT_EQ(p.size(), 106u);
    u32 s = session(0x1234);
    for (size_t i = 0; i < p.size(); i++) {
        const auto &b = p[i].bytes;
        ASSERT_TRUE(sums_to_zero(b)) << i;
        EXPECT_EQ(p[i].ms, p[0].ms + 10000 * i);
        // every fifth packet goes out 0x23 above the channel
        EXPECT_EQ(p[i].channel, allowed[s % 12] + (i % 5 == 4 ? 0x23 : 0)) << i;
        bool vtx = i == 0 || i == 99;  // first, and once the count reaches 100
        EXPECT_EQ(a7105_test::hex(std::vector<u8>(b.begin(), b.begin() + 4)),
                  vtx ? "40 16 FD 82" : "20 00 80 00")
            << i;
        EXPECT_EQ(b[4], 0xFF - 192) << i;
        EXPECT_EQ(b[6], 0xFF);
        EXPECT_EQ(b[8], 255);
        EXPECT_EQ(b[9], i < 99 ? 0x0E : 0x0F) << i;
        EXPECT_EQ(a7105_test::hex(std::vector<u8>(b.begin() + 10, b.begin() + 15)), "64 DB 04 26 79");
    }
}

TEST_F(HubsanTest, StickValuesAcrossTheScale) {
    struct Case {
        s32 value;
        u8 plain, inverted;
    } cases[] = {{10000, 255, 0},  {-10000, 0, 255}, {0, 128, 127},   {20000, 255, 0},
                 {-30000, 0, 255}, {5000, 192, 63},  {-78, 128, 127}, {-79, 127, 128}};
    for (const auto &c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.value;
        restart_trace();
        fly(H301);
        auto p = data(2);
        ASSERT_EQ(p.size(), 2u);
        const auto &b = p[1].bytes;
        EXPECT_EQ(b[2], c.plain) << c.value;     // throttle
        EXPECT_EQ(b[4], c.inverted) << c.value;  // rudder
        EXPECT_EQ(b[6], c.inverted) << c.value;  // elevator
        EXPECT_EQ(b[8], c.plain) << c.value;     // aileron
        PROTOCOL_DeInit();
    }
}

TEST_F(HubsanTest, SwitchFlagsOfH301AndH501) {
    struct Case {
        int format;
        int channel;  // 1-based, switched on
        int byte;
        u8 mask;
    } cases[] = {
        {H301, 5, 9, 0x10}, {H301, 6, 9, 0x02},  {H301, 8, 9, 0x01},  {H301, 10, 9, 0x40},
        {H501, 5, 9, 0x04}, {H501, 8, 9, 0x01},  {H501, 10, 9, 0x20}, {H501, 11, 9, 0x80},
        {H501, 9, 9, 0x40}, {H501, 9, 13, 0x02}, {H501, 6, 13, 0x08}, {H501, 7, 13, 0x01},
    };
    for (const auto &c : cases) {
        for (auto &ch : Channels) ch = -10000;
        Channels[c.channel - 1] = 10000;
        restart_trace();
        fly(c.format);
        auto p = data(103);
        ASSERT_EQ(p.size(), 103u);
        PROTOCOL_DeInit();
        // during the first packets the switches do not count
        u8 base = c.byte != 9 ? 0x00 : c.format == H301 ? 0x02 : 0x06;
        EXPECT_EQ(p[50].bytes[c.byte] & c.mask, base & c.mask) << c.format << " ch" << c.channel;
        EXPECT_EQ(p[101].bytes[c.byte] & c.mask, c.mask) << c.format << " ch" << c.channel;
        EXPECT_EQ(p[102].bytes[c.byte] & c.mask, c.mask) << c.format << " ch" << c.channel;
    }
    // With every switch off: the formats' fixed bytes and base flags.
    for (auto &ch : Channels) ch = -10000;
    restart_trace();
    fly(H301);
    auto p = data(102);
    ASSERT_EQ(p.size(), 102u);
    PROTOCOL_DeInit();
    EXPECT_EQ(a7105_test::hex(std::vector<u8>(p[50].bytes.begin() + 9, p[50].bytes.begin() + 15)),
              "02 18 00 5C 00 F6");
    EXPECT_EQ(a7105_test::hex(std::vector<u8>(p[101].bytes.begin() + 9, p[101].bytes.begin() + 15)),
              "00 18 00 5C 00 F6");
    for (const auto &x : p) EXPECT_NE(x.channel, p[0].channel + 0x23);  // no shifted channel outside H107
}

TEST_F(HubsanTest, H501CycleOfTwentyAndStartPhase) {
    for (int i = 0; i < 4; i++) Channels[i] = 10000;
    fly(H501);
    auto p = data(122);
    ASSERT_EQ(p.size(), 122u);
    for (size_t i = 0; i < p.size(); i++) {
        const auto &b = p[i].bytes;
        ASSERT_TRUE(sums_to_zero(b)) << i;
        // the counter restarts with each video-frequency packet (0 and 99)
        size_t n = i < 99 ? i + 1 : i - 98;
        if (n % 20 == 10 || n % 20 == 0) {
            std::vector<u8> zeros(16, 0);
            zeros[0] = n % 20 == 10 ? 0xE8 : 0xE9;
            zeros[15] = (u8)(256 - zeros[0]);
            EXPECT_EQ(b, zeros) << i;
            continue;
        }
        // the format's zeros in bytes 3, 5 and 7 cover the frequency packet's 0x82
        EXPECT_EQ(b[0], i == 0 || i == 99 ? 0x40 : 0x20) << i;
        EXPECT_EQ(b[3], 0x00) << i;
        EXPECT_EQ(b[5], 0x00);
        EXPECT_EQ(b[7], 0x00);
        if (i < 99) {
            // sticks held at the centre, base flags only
            EXPECT_EQ(b[2], 0x80) << i;  // also over the frequency's low byte
            EXPECT_EQ(b[4], 0x80) << i;
            EXPECT_EQ(b[6], 0x80);
            EXPECT_EQ(b[8], 0x80);
            EXPECT_EQ(b[9], 0x06);
            EXPECT_EQ(b[13], 0x00);
        } else {
            EXPECT_EQ(b[4], 0x00) << i;  // full rudder, inverted
            EXPECT_EQ(b[8], 0xFF) << i;
            EXPECT_EQ(b[9], 0x02) << i;
        }
    }
}

TEST_F(HubsanTest, VideoFrequencyPacketAfterAChange) {
    fly(H301);
    EXPECT_EQ(Model.proto_opts[1], 5885);  // 0 became the default at start
    auto p = data(3);
    Model.proto_opts[1] = 5800;
    restart_trace();
    EMU_ClockAdvance(10000 * 2);
    p = sent();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(a7105_test::hex(std::vector<u8>(p[0].bytes.begin(), p[0].bytes.begin() + 4)), "40 16 A8 82");
    EXPECT_EQ(p[1].bytes[0], 0x20);
}

TEST_F(HubsanTest, OptionsOutsideTheirTableAreRepaired) {
    struct Case {
        s16 before[3], after[3];
    } cases[] = {
        {{0, 0, 0}, {0, 5885, 0}},    {{2, 5645, 1}, {2, 5645, 1}}, {{1, 5647, 0}, {1, 5645, 0}},
        {{0, 5944, 1}, {0, 5940, 1}}, {{3, 6000, 2}, {0, 5885, 0}}, {{-1, 5640, -1}, {0, 5885, 0}},
        {{0, 5945, 0}, {0, 5945, 0}},
    };
    Model.protocol = PROTOCOL_HUBSAN;
    PROTOCOL_Load(1);
    for (const auto &c : cases) {
        for (int i = 0; i < 3; i++) Model.proto_opts[i] = c.before[i];
        EXPECT_EQ(PROTOCOL_GetOptions(), hubsan4_opts);
        for (int i = 0; i < 3; i++) EXPECT_EQ(Model.proto_opts[i], c.after[i]) << c.before[1] << " " << i;
    }
    // At start too: the first packet carries the repaired frequency.
    Model.proto_opts[1] = 5701;
    fly(H301);
    auto p = data(1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ((p[0].bytes[1] << 8) | p[0].bytes[2], 5700);
}

TEST_F(HubsanTest, TelemetryReports) {
    Model.protocol = PROTOCOL_HUBSAN;
    PROTOCOL_Load(1);
    Model.proto_opts[2] = TELEM_ON;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_DEVO);
    Model.proto_opts[2] = TELEM_OFF;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_OFF);
    TELEMETRY_SetType(TELEM_DEVO);
    struct Case {
        std::vector<u8> packet;
        unsigned len;
        s32 volts;  // -1: nothing changes
        const char *text;
    } cases[] = {
        {report(0xE1, 42), 16, 42, "4.2V"},  {report(0xE7, 118), 16, 118, "11.8V"},
        {report(0xE2, 42), 16, -1, nullptr}, {report(0xE1, 42), 15, -1, nullptr},
        {report(0xE1, 42), 0, -1, nullptr},
    };
    for (const auto &c : cases) {
        memset((void *)Telemetry.updated, 0, sizeof(Telemetry.updated));
        Telemetry.value[TELEM_DEVO_VOLT1] = -1;
        HUBSAN_ParseTelemetry(c.packet.data(), c.len);
        EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], c.volts) << radio_test::hex(c.packet.data(), 16);
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1) != 0, c.volts != -1);
        char text[40];
        if (c.text) {
            EXPECT_STREQ(TELEMETRY_GetValueStr(text, TELEM_DEVO_VOLT1), c.text);
        }
    }
    std::vector<u8> bad = report(0xE1, 42);
    bad[15]++;
    Telemetry.value[TELEM_DEVO_VOLT1] = 7;
    HUBSAN_ParseTelemetry(bad.data(), 16);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 7);

    // In flight the receive path decodes; while binding it does not.
    fly(H107, 0x1234, TELEM_ON);
    EMU_ClockAdvance(10000);
    Telemetry.value[TELEM_DEVO_VOLT1] = 7;
    std::vector<u8> r = report(0xE1, 50);
    HUBSAN_ReceivePacket(r.data(), 16);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 7);
    PROTOCOL_DeInit();
    fly(H301, 0x1234, TELEM_ON);
    EMU_ClockAdvance(10000);
    HUBSAN_ReceivePacket(r.data(), 16);
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], 50);
}

TEST_F(HubsanTest, ListeningBetweenPacketsOnlyWithTelemetry) {
    for (int telem : {TELEM_ON, TELEM_OFF}) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        restart_trace();
        fly(H301, 0x1234, telem);
        auto p = data(3);
        ASSERT_EQ(p.size(), 3u);
        long rx = 0;
        for (const auto &f : a7105())
            if (f.ms > p[0].ms && f.ms < p[2].ms && f.tx == std::vector<u8>{0xC0}) rx++;
        // Each of the seven quiet steps after a packet listens: the first
        // switches to receive, each reads what came (zeros here) and listens on.
        EXPECT_EQ(rx, telem == TELEM_ON ? 2 * (2 + 6) : 0) << telem;
        for (u32 w : Telemetry.updated) EXPECT_EQ(w, 0u);
        PROTOCOL_DeInit();
    }
}

TEST_F(HubsanTest, ProtocolChangeStopsTheOldModule) {
    // What the model page does: stop, switch, load, defaults; then the bind
    // button (autobind) starts the new module.
    Model.fixed_id = 0x1230;
    start(PROTOCOL_FLYSKY);
    EMU_ClockAdvance(2400 + 1510 * 3);
    ASSERT_EQ(sent().size(), 4u);
    PROTOCOL_DeInit();
    Model.protocol = PROTOCOL_HUBSAN;
    PROTOCOL_Load(1);
    Model.num_channels = PROTOCOL_DefaultNumChannels();
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    restart_trace();
    EMU_ClockAdvance(20000);
    EXPECT_EQ(count(), 0u);  // stopped means silent
    EXPECT_EQ(Model.num_channels, 11);
    ASSERT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    PROTOCOL_Init(1);
    u32 at = CLOCK_getms();
    EMU_ClockAdvance(40000);
    auto p = sent();
    ASSERT_EQ(p.size(), 4u);
    for (const auto &x : p) EXPECT_EQ(x.bytes.size(), 16u);
    EXPECT_EQ(p[0].ms, at + 10000);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);

    // and back to a module that sends at once
    PROTOCOL_DeInit();
    Model.protocol = PROTOCOL_JOYSWAY;
    PROTOCOL_Load(1);
    PROTOCOL_Init(1);
    restart_trace();
    EMU_ClockAdvance(2400 + 6000);
    p = sent();
    ASSERT_EQ(p.size(), 2u);
    for (const auto &x : p) EXPECT_EQ(x.bytes.size(), 16u);
    EXPECT_EQ(p[0].bytes[0], 0xDD);
}
