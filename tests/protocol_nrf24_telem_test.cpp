// Telemetry of the NRF24L01 modules: Bayang receiver packets, CFlie and
// iNAV acknowledge payloads, decoded in-process.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "common.h"
#include "protocol/nrf24_telem.h"
#include "protocol/protocol.h"
#include "telemetry.h"

namespace {
using Bytes = std::vector<u8>;

// Fixture for decoders that write into the global Telemetry record. Each test hands raw bytes to a
// parser, checks its return value (1 taken, 0 refused), then reads Telemetry values and updated
// flags. SetUp clears the record and the Bayang counting state; it makes no call that sets the
// iNAV channel count, so tests that change that count put it back themselves.
class Nrf24TelemTest : public ::testing::Test {
   protected:
    void SetUp() override {
        memset(&Telemetry, 0, sizeof(Telemetry));
        BAYANG_ResetTelemetry();
    }
    // Telemetry is global, so it is zeroed again to keep decoded values from reaching whatever
    // test runs next in the process.
    void TearDown() override { memset(&Telemetry, 0, sizeof(Telemetry)); }
    // Drops only the updated flags and leaves the values, so a flag seen afterwards must come from
    // a later call.
    static void clear_updated() {
        for (auto &w : Telemetry.updated) w = 0;
    }
};

// A Bayang receiver packet with its byte-14 sum.
Bytes bayang(u8 b3, u8 b4, u8 b5, u8 b6, u8 b7) {
    Bytes p = {0x85, 0x11, 0x22, b3, b4, b5, b6, b7, 0, 0, 0, 0, 0, 0, 0};
    u8 s = 0;
    for (int i = 0; i < 14; i++) s = (u8)(s + p[i]);
    p[14] = s;
    return p;
}
}  // namespace

TEST_F(Nrf24TelemTest, BayangFlightLogValues) {
    struct Case {
        Bytes p;
        s32 volt1, volt2, holds, fades;
    };
    // Each voltage is 11 bits, high byte first: 0x03, 0x52 gives 0x352. Holds is byte 7 doubled,
    // so 7 reads as 14 and 0xFF as 510 without wrapping. Fades is 100 when bit 3 of byte 3 is set;
    // the last row sets that bit in byte 5 only and expects 0.
    const Case cases[] = {
        {bayang(0x03, 0x52, 0x01, 0xF4, 7), 0x352, 0x1F4, 14, 0},
        {bayang(0xFF, 0xFF, 0xFF, 0xFF, 0xFF), 0x7FF, 0x7FF, 510, 100},  // high bits beyond 3 ignored
        {bayang(0x08, 0x00, 0x00, 0x00, 0), 0, 0, 0, 100},
        {bayang(0xF0, 0x10, 0xF8, 0x20, 1), 0x010, 0x020, 2, 0},
    };
    for (const Case &c : cases) {
        clear_updated();
        ASSERT_EQ(BAYANG_ParseTelemetry(c.p.data(), (int)c.p.size()), 1);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], c.volt1);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], c.volt2);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_HOLDS], c.holds);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESL], c.fades);
        // The flags mark arrival, not change: the row of zero values must raise them too.
        for (int idx :
             {TELEM_DSM_FLOG_VOLT1, TELEM_DSM_FLOG_VOLT2, TELEM_DSM_FLOG_HOLDS, TELEM_DSM_FLOG_FADESL})
            EXPECT_TRUE(TELEMETRY_IsUpdated(idx)) << idx;
    }
}

TEST_F(Nrf24TelemTest, BayangIgnoresWrongPackets) {
    Bytes good = bayang(0x01, 0x02, 0x03, 0x04, 5);
    Bytes wrong_head = good;
    // Head and sum are both raised by one, so the sum still matches and only the head check can
    // refuse this packet.
    wrong_head[0] = 0x86;
    wrong_head[14]++;  // sum still right for the new head
    Bytes wrong_sum = good;
    wrong_sum[14] ^= 1;
    Bytes short_one(good.begin(), good.end() - 1);
    for (const Bytes *p : {&wrong_head, &wrong_sum, &short_one}) {
        clear_updated();
        EXPECT_EQ(BAYANG_ParseTelemetry(p->data(), (int)p->size()), 0);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 0);
        EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_VOLT1));
    }
    // The length is valid here, so the null pointer must be refused on its own account; the next
    // call does the same for a negative length with good data.
    EXPECT_EQ(BAYANG_ParseTelemetry(nullptr, 15), 0);
    EXPECT_EQ(BAYANG_ParseTelemetry(good.data(), -1), 0);
}

TEST_F(Nrf24TelemTest, BayangFrameLossPerSpan) {
    // Packets taken per span of 1000 calls; updated only when fewer than before.
    struct Span {
        int received;
        bool updated;
    };
    // Each count is compared with the span before it, starting from zero after the reset: 40 is no
    // drop from 0, 30 is below 40, 35 is above 30, the second 35 is equal, and 0 is below 35.
    const Span spans[] = {{40, false}, {30, true}, {35, false}, {35, false}, {0, true}};
    Bytes p = bayang(0, 0, 0, 0, 0);
    for (const Span &s : spans) {
        clear_updated();
        for (int i = 0; i < s.received; i++) BAYANG_ParseTelemetry(p.data(), (int)p.size());
        clear_updated();
        // The span closes on call 1000 exactly, so 999 calls must not raise the flag. The value is
        // then stored whether or not the flag goes up, and counting starts afresh for the next
        // span.
        for (int i = 0; i < 999; i++) BAYANG_CountTelemetrySpan();
        EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_FRAMELOSS));
        BAYANG_CountTelemetrySpan();
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], s.received);
        EXPECT_EQ(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_FRAMELOSS) != 0, s.updated) << s.received;
    }
}

TEST_F(Nrf24TelemTest, CflieAcknowledgePayloads) {
    struct Case {
        Bytes p;
        int taken;
        int idx;
        s32 value;
    };
    // Kind 1 carries two little-endian words and a byte: 0x9A, 0x01 is 410 and 0x2C, 0x01 is 300.
    // Kind 2 carries a signed word, so 0x38, 0xFF is -200. Refused payloads must leave value and
    // flag at zero.
    const Case cases[] = {
        {{0x01, 0x9A, 0x01, 0x2C, 0x01, 7}, 1, TELEM_DSM_FLOG_VOLT2, 410},
        {{0x01, 0x9A, 0x01, 0x2C, 0x01, 7}, 1, TELEM_DSM_FLOG_VOLT1, 300},
        {{0x01, 0x9A, 0x01, 0x2C, 0x01, 7}, 1, TELEM_DSM_FLOG_FRAMELOSS, 7},
        {{0x02, 0x38, 0xFF}, 1, TELEM_DSM_ALTITUDE, -200},
        {{0x01, 0x9A, 0x01, 0x2C, 0x01}, 0, TELEM_DSM_FLOG_VOLT2, 0},  // one byte short
        {{0x02, 0x38}, 0, TELEM_DSM_ALTITUDE, 0},
        {{0x7E, 1, 2, 3, 4, 5, 6}, 0, TELEM_DSM_FLOG_VOLT2, 0},
        {{}, 0, TELEM_DSM_FLOG_VOLT2, 0},
    };
    for (const Case &c : cases) {
        // Clears the record between cases; otherwise values from an accepted row would still be
        // there when a refused row expects 0.
        SetUp();
        EXPECT_EQ(CFLIE_ParseAck(c.p.data(), (int)c.p.size()), c.taken);
        EXPECT_EQ(Telemetry.value[c.idx], c.value) << c.idx;
        EXPECT_EQ(TELEMETRY_IsUpdated(c.idx) != 0, c.taken == 1) << c.idx;
    }
}

TEST_F(Nrf24TelemTest, InavStatusAndGps) {
    // Words are little-endian, and the second is signed: 0x7E, 0x04 is 1150 and 0x0C, 0xFE is
    // -500.
    const Bytes status = {0x01, 0x7E, 0x04, 0x0C, 0xFE, 0x2C, 0x01, 9, 0x64, 0x00};
    ASSERT_EQ(INAV_ParseAck(status.data(), (int)status.size()), 1);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 1150);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_AMPS1], -500);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 300);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 9);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ALTITUDE], 100);

    // 48.5 degrees north, 11.25 degrees west, 520 m, 12.34 m/s, 270.5 degrees, 9 satellites.
    const s32 lat = 48 * 3600000 + 30 * 60000, lon = -(11 * 3600000 + 15 * 60000);
    Bytes gps = {0x02};
    for (s32 v : {lat, lon})
        for (int i = 0; i < 4; i++) gps.push_back((u8)((u32)v >> (8 * i)));
    for (u16 v : {(u16)520, (u16)1234, (u16)2705}) {
        gps.push_back((u8)v);
        gps.push_back((u8)(v >> 8));
    }
    gps.push_back(9);
    ASSERT_EQ(gps.size(), 16u);
    ASSERT_EQ(INAV_ParseAck(gps.data(), (int)gps.size()), 1);
    EXPECT_EQ(Telemetry.gps.latitude, lat);
    EXPECT_EQ(Telemetry.gps.longitude, lon);
    // Altitude is scaled by 1000 and speed by 10 on the way in, while heading stays in tenths of a
    // degree.
    EXPECT_EQ(Telemetry.gps.altitude, 520000);
    EXPECT_EQ(Telemetry.gps.velocity, 12340u);
    EXPECT_EQ(Telemetry.gps.heading, 2705);
    EXPECT_EQ(Telemetry.gps.satcount, 9);
    // The position payload must leave the time flag alone, since time arrives in a payload of its
    // own.
    for (int idx = TELEM_GPS_LAT; idx <= TELEM_GPS_HEADING; idx++)
        EXPECT_EQ(TELEMETRY_IsUpdated(idx) != 0, idx != TELEM_GPS_TIME) << idx;

    const Bytes time = {0x03, 0x78, 0x56, 0x34, 0x12};
    ASSERT_EQ(INAV_ParseAck(time.data(), (int)time.size()), 1);
    EXPECT_EQ(Telemetry.gps.time, 0x12345678u);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));

    // One byte short of each kind: nothing changes.
    SetUp();
    for (const Bytes *p : std::initializer_list<const Bytes *>{&status, &gps, &time}) {
        Bytes cut(p->begin(), p->end() - 1);
        EXPECT_EQ(INAV_ParseAck(cut.data(), (int)cut.size()), 0);
    }
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 0);
    EXPECT_EQ(Telemetry.gps.latitude, 0);
    EXPECT_EQ(Telemetry.gps.time, 0u);
}

TEST_F(Nrf24TelemTest, InavReceiverChannelCount) {
    struct Case {
        u8 announced;
        uintptr_t numchan;
    };
    // The announced count is held between 4 and 16: 2 becomes 4 and 200 becomes 16.
    const Case cases[] = {{8, 8}, {16, 16}, {2, 4}, {200, 16}, {4, 4}};
    for (const Case &c : cases) {
        const u8 p[2] = {0x04, c.announced};
        EXPECT_EQ(INAV_ParseAck(p, 2), 1);
        EXPECT_EQ(INAV_Cmds(PROTOCMD_NUMCHAN), c.numchan) << (int)c.announced;
    }
    // The count outlives the test, and the last case left it at 4, so 16 is announced again.
    const u8 p[2] = {0x04, 16};
    INAV_ParseAck(p, 2);
}

TEST_F(Nrf24TelemTest, PayloadsOfAnyLengthStayInsideTheirBuffer) {
    // Each payload sits in a buffer of exactly its length (checked by the
    // address sanitizer); every kind byte and length up to 32. A payload is
    // only taken when it is long enough for its kind.
    auto cflie_min = [](u8 kind) { return kind == 1 ? 6 : kind == 2 ? 3 : 99; };
    auto inav_min = [](u8 kind) {
        return kind == 1 ? 10 : kind == 2 ? 16 : kind == 3 ? 5 : kind == 4 ? 2 : 99;
    };
    for (int len = 0; len <= 32; len++) {
        for (int kind = 0; kind < 256; kind++) {
            std::vector<u8> p((size_t)len);
            // Byte 0 selects the kind and the rest vary with kind and position, cut to 8 bits. For
            // kind 4, byte 1 is 125, which also exercises the upper channel limit checked below.
            for (int i = 0; i < len; i++) p[(size_t)i] = (u8)(i == 0 ? kind : kind * 31 + i);
            if (BAYANG_ParseTelemetry(p.data(), len)) {
                EXPECT_GE(len, 15);
                EXPECT_EQ(p[0], 0x85);
            }
            if (CFLIE_ParseAck(p.data(), len)) {
                EXPECT_GE(len, cflie_min((u8)kind)) << kind;
            }
            if (INAV_ParseAck(p.data(), len)) {
                EXPECT_GE(len, inav_min((u8)kind)) << kind;
            }
            EXPECT_GE(INAV_Cmds(PROTOCMD_NUMCHAN), 4u);
            EXPECT_LE(INAV_Cmds(PROTOCMD_NUMCHAN), 16u);
        }
    }
    const u8 p[2] = {0x04, 16};
    INAV_ParseAck(p, 2);
}
