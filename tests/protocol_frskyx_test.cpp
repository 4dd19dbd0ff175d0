// FrSky X: chip set-up and calibration, bind and data frames read back from
// the bus (channel packing, scale, CRC), the hop step, the 90-unit cycle,
// fail-safe rotation, the fine trim, and the telemetry frames.
#include <string>
#include <vector>

#include "protocol/frsky.h"
#include "protocol/spi/cc2500.h"
#include "support/cc2500_bus.h"
#include "target.h"

using cc2500_test::CC2500Test;
using radio_test::hex;

namespace {
// Values of protocol option 0, the fail-safe mode. FineTrimOnTheNextFrameAndOptions shows that a
// number outside 0 to 2 is repaired to HOLD.
enum { HOLD = 0, NOPULSE = 1, RX = 2 };

// Entry i of the 50-entry hop table. The first 47 step down by 25 modulo 235, and adding 235
// before the second % keeps them positive: hop(0) is 2, and hop(1) is -23, which becomes 212. As
// 25 * 47 is a multiple of 235, the series closes after exactly 47 different channels. Entry 47 is
// the bind channel; 48 and 49 fill up the last bind frame.
int hop(int i) {
    if (i < 47) return ((2 - 25 * i) % 235 + 235) % 235;
    return i == 47 ? 0 : i == 48 ? 29 : 3;
}
// CRC of the family: reflected CCITT table, shift-left update.
u16 crc(const u8 *p, int n) {
    u16 table[256];
    for (int i = 0; i < 256; i++) {
        u16 c = (u16)i;
        for (int b = 0; b < 8; b++) c = (u16)(c & 1 ? (c >> 1) ^ 0x8408 : c >> 1);
        table[i] = c;
    }
    u16 c = 0;
    // The table is built for a reflected CRC, yet the update shifts left and indexes with the high
    // byte. The mix is part of the format, so a standard CCITT routine cannot replace it.
    for (int i = 0; i < n; i++) c = (u16)((c << 8) ^ table[((c >> 8) ^ p[i]) & 0xFF]);
    return c;
}
// The eight 12-bit slots of a data frame.
std::vector<int> slots(const std::vector<u8> &f) {
    std::vector<int> v;
    for (int i = 0; i < 4; i++) {
        // Channel data starts at byte 9, and each three bytes hold two slots, low bits first. For
        // 1775 (0x6EF) and 273 (0x111) the bytes are EF 16 11: the middle byte gives its low
        // nibble to the first slot and its high nibble to the second.
        const u8 *q = f.data() + 9 + 3 * i;
        v.push_back(q[0] | (q[1] & 0x0F) << 8);
        v.push_back(q[1] >> 4 | q[2] << 4);
    }
    return v;
}
// Maps a channel value to its lower-bank slot value; the upper bank adds 2048. 10000 gives 751 +
// 1024 = 1775, and -15000 gives -102, which is clamped to 1. The division truncates toward zero,
// so -1 and 7 both give 1024. The clamp to 1..2046 leaves 0 and 2047 free for the fail-safe codes
// "no pulse" and "hold".
int scale(s32 v) {
    int r = v * 751 / 10000 + 1024;
    return r < 1 ? 1 : r > 2046 ? 2046 : r;
}
}  // namespace

// Fixture that starts the protocol and works out on its own which id and hop step the frames must
// carry. Call go() before telem(), which builds its header from id.
class FrskyX : public CC2500Test {
   protected:
    u16 id = 0;
    // Hop step in table entries, 1 to 46 after go().
    int skip = 0;
    void go(u32 fixed_id, bool bind = false) {
        start(PROTOCOL_FRSKYX, fixed_id, bind);
        u32 lfsr;
        u32 v = frsky_generator(fixed_id, &lfsr);
        // The id comes from the first draw. The loop below may replace v while it looks for a
        // usable step, but must not change the id.
        id = (u16)v;
        while ((v & 0xFEFEFEFE) % 47 == 0) v = rand32_r(&lfsr, 0);
        // The loop above has excluded zero, which would keep the radio on one channel.
        skip = (int)((v & 0xFEFEFEFE) % 47);
    }
    std::vector<std::vector<u8>> frames() {
        std::vector<std::vector<u8>> v;
        for (auto &p : packets()) v.push_back(p.bytes);
        return v;
    }
    // Builds a received telemetry frame of 17 bytes: header, id, 0x02, b4, b5, stream count, six
    // stream bytes, CRC, and the two status bytes. The count is taken before padding, so a short
    // stream keeps its true length. More than six bytes would be cut off by the resize while the
    // count still named them all.
    std::vector<u8> telem(u8 b4, u8 b5, std::vector<u8> stream, u8 level = 0xC4, u8 lqi = 0x28) {
        std::vector<u8> f = {0x0E, (u8)id, (u8)(id >> 8), 0x02, b4, b5, (u8)stream.size()};
        f.insert(f.end(), stream.begin(), stream.end());
        f.resize(13, 0);
        // The CRC covers bytes 3 to 12, so neither the header and id nor the level and lqi bytes
        // added last are protected by it.
        u16 c = crc(f.data() + 3, 10);
        f.push_back((u8)(c >> 8));
        f.push_back((u8)c);
        f.push_back(level);
        f.push_back(lqi);
        return f;
    }
    void check(const std::vector<u8> &f) { FRSKYX_CheckTelemetry(f.data(), (int)f.size()); }
};

TEST_F(FrskyX, ChipSetUpAndCalibration) {
    // Must be set before go(), as set-up already writes it: -9 appears as 0xF7 in register 0C,
    // once in the list and once after calibration.
    Model.proto_opts[2] = -9;  // Freq-Fine
    go(1000);
    auto f = all_tx();
    const std::vector<std::string> head = {
        "02 06", "00 06", "17 0C", "18 18", "06 1E", "07 04", "08 01", "3E FF", "0B 0A", "0C 00",
        "0D 5C", "0E 76", "0F 27", "10 7B", "11 61", "12 13", "13 23", "14 7A", "15 51", "19 16",
        "1A 6C", "1B 43", "1C 40", "1D 91", "21 56", "22 10", "23 A9", "24 0A", "25 00", "26 11",
        "29 59", "2C 88", "2D 31", "2E 0B", "03 07", "09 00", "07 04", "0C F7", "36"};
    ASSERT_GT(f.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + (long)head.size()), head);
    // Calibration of the 47 hop channels and the bind channel.
    size_t at = head.size();
    // Each channel takes six bus transfers: idle (36), channel number, calibrate (33), then the
    // three result reads. For c = 1 the channel write is "0A D4", since hop(1) is 212.
    for (int c = 0; c < 48; c++) {
        char chan[8];
        snprintf(chan, sizeof(chan), "0A %02X", c == 47 ? 0 : hop(c));
        ASSERT_LT(at + 5, f.size());
        EXPECT_EQ(f[at], "36");
        EXPECT_EQ(f[at + 1], chan) << c;
        EXPECT_EQ(f[at + 2], "33");
        EXPECT_EQ(f[at + 3], "A3 00");  // FSCAL3 to FSCAL1 read back
        EXPECT_EQ(f[at + 5], "A5 00");
        at += 6;
    }
    char addr[8];
    snprintf(addr, sizeof(addr), "09 %02X", id & 0xFF);
    EXPECT_EQ(std::vector<std::string>(f.begin() + (long)at, f.end()),
              (std::vector<std::string>{"00 2F", "02 6F", "0C F7", "18 08", addr, "07 05"}));
    EXPECT_EQ(FRSKYX_HopStep(), skip);
}

TEST_F(FrskyX, BindFramesThenData) {
    go(0xBEEF, true);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    restart_trace();
    // The clock is read after set-up, so that time spent in go() does not shift the expected frame
    // times.
    u32 t0 = CLOCK_getms();
    // The first frame comes at 100 and the 50th at 100 + 49 * 90, so the clock stops just on the
    // last bind frame.
    EMU_ClockAdvance(100 + 49 * 90);
    auto p = packets();
    ASSERT_EQ(p.size(), 50u);
    for (size_t n = 0; n < 50; n++) {
        const auto &b = p[n].bytes;
        ASSERT_EQ(b.size(), 30u);
        // Ten frames with five entries each carry the whole 50-entry table, and 50 frames repeat
        // it five times. Byte 5 is the index of the first entry: frame 9 has index 45 and entries
        // 52, 27, 0, 29, 3.
        int k = (int)n % 10;
        std::vector<u8> want = {0x1D, 0x03, 0x01, (u8)id, (u8)(id >> 8), (u8)(k * 5)};
        for (int i = 0; i < 5; i++) want.push_back((u8)hop(5 * k + i));
        want.push_back(0x02);
        want.push_back(0x10);
        // Pads with zeros up to the CRC, which covers the 25 bytes from byte 3, id included.
        want.resize(28, 0);
        u16 c = crc(want.data() + 3, 25);
        want.push_back((u8)(c >> 8));
        want.push_back((u8)c);
        EXPECT_EQ(hex(b.data(), 30), hex(want.data(), 30)) << n;
        EXPECT_EQ(p[n].regs.at(CC2500_0A_CHANNR), 0);
        EXPECT_EQ(p[n].ms, t0 + 100 + 90 * (u32)n);
    }
    EMU_ClockAdvance(90 + 1);  // bind done after 1, then the first data frame
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    p = packets();
    ASSERT_EQ(p.size(), 51u);
    EXPECT_EQ(p[50].bytes[0], 0x1D);
    EXPECT_EQ(p[50].bytes[3], 0x02);
    // The gap is 91 and not 90: one full period ends binding, and the first data frame follows 1
    // later.
    EXPECT_EQ(p[50].ms, p[49].ms + 91);
    EXPECT_EQ(p[50].regs.at(CC2500_09_ADDR), id & 0xFF);
}

TEST_F(FrskyX, DataFramesChannelsAndCrc) {
    // Full throw both ways, overshoot to hit both clamps, centre, half, and two values so small
    // that they scale to the centre.
    const s32 values[8] = {10000, -10000, -15000, 15000, 0, 5000, -1, 7};
    for (int i = 0; i < 8; i++) Channels[i] = values[i];
    go(321);
    EMU_ClockAdvance(100 + 90 * 3);
    auto f = frames();
    ASSERT_EQ(f.size(), 4u);
    for (size_t n = 0; n < f.size(); n++) {
        const auto &b = f[n];
        ASSERT_EQ(b.size(), 30u);
        EXPECT_EQ(b[0], 0x1D);
        EXPECT_EQ(b[1] | b[2] << 8, id);
        EXPECT_EQ(b[3], 0x02);
        // The hop step is split: its low two bits sit at the top of byte 4 and the rest in byte 5.
        // A step of 46 is sent as 2 and 11.
        EXPECT_EQ(b[4] >> 6, skip % 4);
        EXPECT_EQ(b[5], skip / 4);
        EXPECT_EQ(b[6], 0x10);
        EXPECT_EQ(b[7], 0);
        u16 c = crc(b.data() + 3, 25);
        EXPECT_EQ(b[28] << 8 | b[29], c);
        // Eight channels: the lower bank, then copies in the upper bank.
        auto s = slots(b);
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(s[(size_t)i], scale(values[i]) + (n % 2 ? 2048 : 0)) << n << " " << i;
    }
    EXPECT_EQ(slots(f[0])[0], 1775);
    EXPECT_EQ(slots(f[0])[2], 1);
    EXPECT_EQ(slots(f[0])[3], 2046);
    // Telemetry sequence: none received yet, then restarted by the sample frames.
    EXPECT_EQ(f[0][21], 0x08);
}

TEST_F(FrskyX, ChannelsBeyondTheModelAndTwelveChannels) {
    // With four channels in the model, slots 5 to 8 must send the centre, 1024 or 3072 in the
    // upper bank, even though Channels holds other values there.
    Model.num_channels = 4;
    for (int i = 0; i < 12; i++) Channels[i] = 1000 * (i + 1);
    go(7);
    EMU_ClockAdvance(100 + 90);
    auto f = frames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(slots(f[0]),
              (std::vector<int>{scale(1000), scale(2000), scale(3000), scale(4000), 1024, 1024, 1024, 1024}));
    EXPECT_EQ(slots(f[1]), (std::vector<int>{scale(1000) + 2048, scale(2000) + 2048, scale(3000) + 2048,
                                             scale(4000) + 2048, 3072, 3072, 3072, 3072}));
    // The running protocol has to be stopped before go() starts it again with another channel
    // count.
    PROTOCOL_DeInit();
    restart_trace();
    Model.num_channels = 12;
    go(7);
    EMU_ClockAdvance(100 + 90);
    f = frames();
    ASSERT_EQ(f.size(), 2u);
    auto s = slots(f[1]);
    // In the second frame the slots carry channels 9 to 16, so slot 0 holds channel 9, whose value
    // is 9000.
    for (int i = 0; i < 4; i++) EXPECT_EQ(s[(size_t)i], scale(1000 * (i + 9)) + 2048);
    for (int i = 4; i < 8; i++)
        EXPECT_EQ(s[(size_t)i], scale(1000 * (i + 1)) + 2048) << i;  // 13-16 repeat 5-8
}

TEST_F(FrskyX, HopsByTheIdsStepOverAll47Channels) {
    for (u32 fixed : {0u, 1u, 0xFFFFFFFFu, 123456u}) {
        restart_trace();
        go(fixed);
        ASSERT_GE(skip, 1);
        ASSERT_LE(skip, 46);
        // Exactly 47 frames, one full round. As 47 is prime, a step from 1 to 46 must visit each
        // table entry once before it returns to 0.
        EMU_ClockAdvance(100 + 90 * 46);
        auto p = packets();
        ASSERT_EQ(p.size(), 47u);
        std::vector<bool> seen(47, false);
        int ch = 0;
        for (const auto &k : p) {
            // The low six bits of byte 4 hold the table index, not the channel number; the index
            // is at most 46, so it fits beside the step bits.
            EXPECT_EQ(k.bytes[4] & 0x3F, ch);
            EXPECT_EQ(k.regs.at(CC2500_0A_CHANNR), hop(ch));
            seen[(size_t)ch] = true;
            ch = (ch + skip) % 47;
        }
        for (int i = 0; i < 47; i++) EXPECT_TRUE(seen[(size_t)i]) << "fixed id " << fixed << " hop " << i;
        PROTOCOL_DeInit();
    }
}

TEST_F(FrskyX, CycleOfSendAndReceive) {
    go(8);
    u32 t0 = CLOCK_getms();
    // Stops at 340, after the third receive strobe at 337 and before the next frame at 370.
    EMU_ClockAdvance(100 + 90 * 2 + 60);
    std::vector<u32> sent, rx;
    for (auto &p : packets()) sent.push_back(p.ms - t0);
    // Strobe 0x34 switches the CC2500 to receive. It comes 57 after each frame, 2 after the front
    // end was turned round.
    for (u32 t : strobes(0x34)) rx.push_back(t - t0);
    EXPECT_EQ(sent, (std::vector<u32>{100, 190, 280}));
    EXPECT_EQ(rx, (std::vector<u32>{157, 247, 337}));
    // Front end: transmit before each frame, receive 55 later.
    std::vector<std::string> io;
    // Keeps two-byte writes to registers 0 to 2 within the first period, from 100 up to but not
    // including 190. The set-up writes to the same registers came before t0 and fall outside this
    // window.
    for (unsigned i = 0; i < count(); i++)
        if (frame(i).len == 2 && frame(i).tx[0] <= CC2500_02_IOCFG0 && frame(i).ms - t0 >= 100 &&
            frame(i).ms - t0 < 190)
            io.push_back(std::to_string(frame(i).ms - t0) + " " + tx(i));
    EXPECT_EQ(io, (std::vector<std::string>{"100 00 2F", "100 02 6F", "155 02 2F", "155 00 6F"}));
}

TEST_F(FrskyX, FailsafeRotation) {
    Model.limits[0].flags = CH_FAILSAFE_EN;
    // Fail-safe is in percent, while Channels uses 10000 for full throw: 50 here is checked as
    // scale(5000), which is 1399.
    Model.limits[0].failsafe = 50;
    Model.limits[9].flags = CH_FAILSAFE_EN;
    Model.limits[9].failsafe = -100;
    const struct {
        int mode;
        int channels;
        int unset;  // what a channel without its own failsafe sends (lower bank)
    } cases[] = {{HOLD, 12, 2047}, {NOPULSE, 12, 0}, {RX, 12, -1}, {HOLD, 8, 2047}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        restart_trace();
        Model.proto_opts[0] = (s16)c.mode;
        Model.num_channels = (u8)c.channels;
        go(11);
        // 91 frames are enough for one whole rotation of 12 channels but end before a second one,
        // so the number of fail-safe frames must equal the channel count.
        EMU_ClockAdvance(100 + 90 * 90);
        auto f = frames();
        ASSERT_EQ(f.size(), 91u);
        std::vector<int> fs_frames;
        for (size_t n = 0; n < f.size(); n++)
            if (f[n][7]) fs_frames.push_back((int)n);
        // In this mode byte 7 stays 0 in all frames, so the -1 in the table is not used. The early
        // continue needs its own DeInit.
        if (c.mode == RX) {
            EXPECT_TRUE(fs_frames.empty());
            PROTOCOL_DeInit();
            continue;
        }
        // From the 65th frame on, one channel per frame.
        ASSERT_EQ(fs_frames.size(), (size_t)c.channels);
        for (int k = 0; k < c.channels; k++) {
            const auto &b = f[(size_t)fs_frames[(size_t)k]];
            EXPECT_EQ(fs_frames[(size_t)k], fs_frames[0] + k);
            // The channel number sits in bits 1 to 3, so it wraps after eight: k = 1 gives 0x12, k
            // = 7 gives 0x1E, and k = 8 gives 0x10 again.
            EXPECT_EQ(b[7], 0x10 | ((2 * k) & 0x0F)) << k;
            int offset = (fs_frames[(size_t)k] % 2) ? 8 : 0;
            int slot = (k & 7) | offset;
            // Channel k is read from slot k & 7, so channel 10 (k = 9) is found in slot 1. Its
            // bank shows in the value, as 2048 is added from k = 8 on.
            int v = slots(b)[(size_t)(slot - offset)];
            // Channels 1 and 10 have their own failsafe; the others hold or send no pulse.
            int want = k == 0   ? scale(5000)
                       : k == 9 ? scale(-10000) + 2048
                       : k < 8  ? c.unset
                                : c.unset + 2048;
            EXPECT_EQ(v, want) << "channel " << k + 1;
        }
        EXPECT_EQ(fs_frames[0] % 2, 0);  // starts with the lower bank
        PROTOCOL_DeInit();
    }
}

TEST_F(FrskyX, FineTrimOnTheNextFrameAndOptions) {
    go(8);
    // Lets the first frame go out before the trace restarts, so the trim write seen below must
    // come from the change in flight.
    EMU_ClockAdvance(100);
    restart_trace();
    Model.proto_opts[2] = 42;
    EMU_ClockAdvance(90);
    auto p = packets();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].regs.at(CC2500_0C_FSCTRL0), 42);
    restart_trace();
    EMU_ClockAdvance(90);
    // An unchanged trim is not written again.
    EXPECT_TRUE(writes(CC2500_0C_FSCTRL0).empty());

    // The scale option does not clamp at its lower end: 0 and -5 both become the default 100,
    // while 1 is valid and 2001 is cut to 2000. The trim is clamped to -127..127, so -200 gives
    // -127.
    const struct {
        s16 in[3], out[3];
    } cases[] = {{{0, 0, 0}, {0, 100, 0}},
                 {{3, 2001, 128}, {0, 2000, 127}},
                 {{-1, -5, -200}, {0, 100, -127}},
                 {{2, 1, 5}, {2, 1, 5}}};
    for (const auto &c : cases) {
        for (int i = 0; i < 3; i++) Model.proto_opts[i] = c.in[i];
        // Reading the options also repairs Model.proto_opts in place, which is what the loop below
        // checks.
        const char *const *o = PROTOCOL_GetOptions();
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o[0], "Failsafe");
        for (int i = 0; i < 3; i++) EXPECT_EQ(Model.proto_opts[i], c.out[i]) << i;
    }
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 8);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_FRSKY);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
}

TEST_F(FrskyX, TelemetryFrameCheck) {
    go(8);
    memset(&Telemetry, 0, sizeof(Telemetry));
    // Bit 7 of b4 is clear, so the byte is a voltage: 0x2D is 45, stored as 450. The level byte is
    // signed: 0xC4 is -60, which gives -30 - 70 = -100.
    check(telem(0x2D, 0x80, {}, 0xC4, 0x28));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 450);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x28);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -60 / 2 - 70);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_RSSI));
    // With bit 7 set, b4 carries the RSSI in its low seven bits, 0x27, and the voltage keeps its
    // old value. The top bit of the lqi byte is dropped too: 0x85 gives 5.
    check(telem(0xA7, 0x10, {}, 0x41, 0x85));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x27);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 450);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], 0x41 / 2 - 70);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 5);

    auto good = telem(0x11, 0x20, {});
    std::vector<std::vector<u8>> bad(5, good);
    bad[0][13] ^= 1;      // CRC
    bad[1][0] = 0x0F;     // header
    // Header and id lie outside the CRC, so these two frames still have a valid one and must be
    // refused by their own checks.
    bad[2][1] ^= 1;       // id
    bad[3].push_back(0);  // length
    bad[4].resize(3);
    for (auto &b : bad) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        check(b);
        // LQI serves as the marker because it comes with each accepted frame, whatever b4 holds.
        EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_LQI)) << hex(b.data(), (unsigned)b.size());
    }
}

TEST_F(FrskyX, SportStreamAcrossFramesAndSequence) {
    go(8);
    memset(&Telemetry, 0, sizeof(Telemetry));
    // Fuel 0x7E (stuffed as 7D 5E, the pair split over two frames).
    check(telem(0x2D, 0x80, {0x7E, 0x1A, 0x10, 0x00, 0x06, 0x7D}));
    check(telem(0x2D, 0x10, {0x5E, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_FUEL], 0x7E);
    // Sequence 2 expected; 3 breaks it and drops the frame begun before.
    check(telem(0x2D, 0x20, {0x7E, 0x1A, 0x10, 0x00, 0x04, 0x19}));
    // These three zeros would complete the Temp1 value, but 0x00 does not follow 0x20, so nothing
    // may be stored.
    check(telem(0x2D, 0x00, {0x00, 0x00, 0x00}));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_TEMP1));
    // A count above 6 feeds nothing.
    check(telem(0x2D, 0x80, {0x7E, 0x1A, 0x10, 0x00, 0x04, 0x19}));
    auto f = telem(0x2D, 0x10, {0x00, 0x00, 0x00});
    f[6] = 7;
    // The CRC is worked out again after the count was changed; otherwise the frame would fail on
    // its CRC and the count would not be tested.
    u16 c = crc(f.data() + 3, 10);
    f[13] = (u8)(c >> 8);
    f[14] = (u8)c;
    check(f);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_TEMP1));
    // The frame with the bad count still used up sequence 0x10, so 0x20 is next. Its zeros
    // complete the Temp1 frame begun under 0x80, which gives 0x19.
    check(telem(0x2D, 0x20, {0x00, 0x00, 0x00}));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 0x19);
}

TEST_F(FrskyX, DesktopSampleTelemetry) {
    // The scale in percent for VOLT2, the factor 100 in its expected value: 126 * 132 * 100 /
    // 10000 is 166.
    Model.proto_opts[1] = 100;
    go(8);
    // Runs 20 frames, so that the sample telemetry between them can deliver all the items below.
    EMU_ClockAdvance(100 + 90 * 19);
    const struct {
        int idx;
        s32 value;
    } cases[] = {
        {TELEM_FRSKY_VOLT1, 450},   {TELEM_FRSKY_RSSI, 0x27},    {TELEM_FRSKY_LQI, 0x48},
        {TELEM_FRSKY_LRSSI, -100},  {TELEM_FRSKY_CELL1, 412},    {TELEM_FRSKY_CELL2, 410},
        {TELEM_FRSKY_CELL3, 408},   {TELEM_FRSKY_MIN_CELL, 408}, {TELEM_FRSKY_ALL_CELL, 1230},
        {TELEM_FRSKY_CURRENT, 123}, {TELEM_FRSKY_ALTITUDE, 520}, {TELEM_FRSKY_TEMP1, 35},
        {TELEM_FRSKY_RPM, 3200},    {TELEM_FRSKY_FUEL, 70},      {TELEM_FRSKY_VOLT2, 126 * 132 * 100 / 10000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Telemetry.value[c.idx], c.value) << "item " << c.idx;
        EXPECT_TRUE(TELEMETRY_IsUpdated(c.idx)) << "item " << c.idx;
    }
    const s32 lat = 0x01B1BA7B;  // ten-thousandths of a minute
    // Converts to thousandths of an arc second, 60000 to the minute. 0x01B1BA7B is 28424827, or
    // 2842 minutes and 4827 ten-thousandths, which gives 170520000 + 28962 = 170548962.
    EXPECT_EQ(Telemetry.gps.latitude, lat / 10000 * 60000 + lat % 10000 * 6);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VARIO));  // its rows fail the CRC
    // Stop: the serial port is switched off with the radio.
    EXPECT_EQ(FRSKYX_Cmds(PROTOCMD_DEINIT), 1u);
}
