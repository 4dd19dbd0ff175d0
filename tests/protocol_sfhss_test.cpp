// S-FHSS: chip set-up, per-channel calibration, packet bytes read back with
// a reader of the documented layout, the hop sequence the packets announce,
// the frame timing, the id rule and the trims.
#include <string>
#include <vector>

#include "protocol/spi/cc2500.h"
#include "support/cc2500_bus.h"
#include "target.h"

using cc2500_test::CC2500Test;
using cc2500_test::Packet;
using radio_test::hex;

namespace {
struct Decoded {
    int id, chan, code, phase, ch[4];
};
// Channel values are 10 bits wide and straddle bytes: the first takes bit 0 of byte 5, all of byte
// 6 and bit 7 of byte 7. The bits between the fields are skipped here and checked by the packet
// test. Reads up to p[12], so the packet needs 13 bytes.
Decoded decode(const std::vector<u8> &p) {
    Decoded d;
    d.id = p[1] << 8 | p[2];
    d.chan = p[5] >> 3;
    d.code = (p[11] & 0x07) << 2 | p[12] >> 6;
    d.phase = p[12] & 0x3F;
    d.ch[0] = (p[5] & 1) << 9 | p[6] << 1 | p[7] >> 7;
    d.ch[1] = (p[7] & 0x1F) << 5 | p[8] >> 3;
    d.ch[2] = (p[8] & 1) << 9 | p[9] << 1 | p[10] >> 7;
    d.ch[3] = (p[10] & 0x1F) << 5 | p[11] >> 3;
    return d;
}
// The scale runs downwards: 10000 gives 86, 0 gives 496 and -10000 gives 906, all within 10 bits.
// The division cuts toward zero, so -1 still gives 496 and 2345 gives 496 - 96 = 400.
int wire(s32 v) {
    if (v > 10000) v = 10000;
    if (v < -10000) v = -10000;
    return 496 - v * 410 / 10000;
}
// Steps by code + 2 modulo 31 and passes over 30, which is no channel. From 28 with code 0: 30 is
// skipped to 32, then 32 - 31 = 1. As 31 is prime, a step of 2 to 29 visits all 30 channels before
// repeating. One subtraction is enough because the sum stays below 62.
int next_chan(int c, int code) {
    c += code + 2;
    if (c == 30) c += code + 2;
    if (c >= 30) c -= 31;
    return c;
}
}  // namespace

class Sfhss : public CC2500Test {
   protected:
    // 72000: a wait of 10000, then 31 steps of 2000, since the result of the 30th channel is read
    // one step after it was tuned.
    enum { FIRST_DATA = 10000 + 2000 * 31 };
    void go(u32 fixed_id) { start(PROTOCOL_SFHSS, fixed_id); }
    // The id rule: the generator's first value, as a run-limited bit string.
    static int expected_id(u32 fixed_id) {
        u32 r = frsky_generator(fixed_id);
        // Starts with the opposite of the first bit to come, so that this first bit always counts
        // as a change and opens a run of its own. The extra bit ends up as bit 16 and is masked
        // off at the end.
        u32 bits = ~r & 1;
        int run = 0;
        for (int i = 0; i < 16; i++) {
            bits = bits << 1 | ((r >> i) & 1);
            if ((bits & 1) == ((bits >> 1) & 1)) {
                // run counts repeats, not bits: seven equal bits may stand, the eighth is inverted
                // and opens a new run. Sixteen zero bits thus become 0x0101. Bits are taken from
                // the low end of r, so its bit 0 lands in bit 15 of the id.
                if (++run > 6) {
                    bits ^= 1;
                    run = 0;
                }
            } else {
                run = 0;
            }
        }
        return (int)(bits & 0xFFFF);
    }
};

TEST_F(Sfhss, SetUpAndCalibration) {
    Model.tx_power = TXPOWER_1mW;
    go(5);
    auto f = all_tx();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], "36");
    EXPECT_EQ(f[1],
              "40 2F 2E 2F 07 D3 91 0D 04 0C 29 10 06 00 5C 4E C4 7C 43 83 23 3B 44 07 0C 08 1D 1C 43 40 91 "
              "57 6B F8 B6 10 EA 0A 11 11");
    EXPECT_EQ(f[2], "00 2F");
    EXPECT_EQ(f[3], "02 6F");
    EXPECT_EQ(f[4], "3E 6E");
    restart_trace();
    u32 t0 = CLOCK_getms();
    // Stops one millisecond short of the first packet, so the list below holds the whole
    // calibration and nothing else.
    EMU_ClockAdvance(FIRST_DATA - 1);
    EXPECT_TRUE(packets().empty());
    // Tune (idle, channel, calibrate) every 2000, read the result back 2000 later.
    std::vector<std::string> want;
    for (int c = 0; c < 30; c++) {
        char chan[8];
        // Channels lie 6 apart from 16 on, so the last is 29 * 6 + 16 = 190. The data packets must
        // use the same mapping.
        snprintf(chan, sizeof(chan), "0A %02X", c * 6 + 16);
        for (const char *s : {"36", (const char *)chan, "33", "E3 00 00 00"}) want.push_back(s);
    }
    EXPECT_EQ(all_tx(), want);
    EXPECT_EQ(frame(0).ms, t0 + 10000);
    // The last entry is the read-back for channel 29, which was tuned at 10000 + 2000 * 29.
    EXPECT_EQ(frame(count() - 1).ms, t0 + 10000 + 2000 * 30);
}

TEST_F(Sfhss, PacketsChannelsAndHopping) {
    // Covers both ends, values beyond them that must be clamped, and -1, which must round to the
    // centre.
    const s32 values[8] = {10000, 0, -10000, 15000, -15000, 5000, -1, 2345};
    for (int i = 0; i < 8; i++) Channels[i] = values[i];
    go(5);
    u32 t0 = CLOCK_getms();
    // Ends exactly on the first packet of frame 40: 41 first packets and 40 second ones make 81.
    EMU_ClockAdvance(FIRST_DATA + 6800 * 40);
    auto p = packets();
    ASSERT_EQ(p.size(), 81u);
    Decoded first = decode(p[0].bytes);
    // Codes stop at 27, a step of 29. A step of 31 would stay on the same channel for good.
    ASSERT_LT(first.code, 28);
    EXPECT_EQ(first.id, expected_id(5));
    int chan = 0;
    for (size_t n = 0; n < p.size(); n++) {
        const auto &b = p[n].bytes;
        ASSERT_EQ(b.size(), 13u);
        Decoded d = decode(b);
        EXPECT_EQ(b[0], 0x81);
        EXPECT_EQ(b[3], 0);
        EXPECT_EQ(b[4], 0);
        EXPECT_EQ(b[5] & 0x02, 0x02);
        EXPECT_EQ(b[7] & 0x20, 0x20);
        EXPECT_EQ(b[8] & 0x02, 0x02);
        EXPECT_EQ(b[10] & 0x20, 0x20);
        EXPECT_EQ(d.id, first.id);
        EXPECT_EQ(d.code, first.code);
        // The first packet of a frame carries channels 1 to 4 with phase 2, the second channels 5
        // to 8 with phase 11.
        bool second = n % 2;
        EXPECT_EQ(d.phase, second ? 11 : 2);
        for (int i = 0; i < 4; i++) EXPECT_EQ(d.ch[i], wire(values[(second ? 4 : 0) + i])) << n << " " << i;
        // Both packets of a frame on one channel; the hop comes after the second.
        EXPECT_EQ(d.chan, chan) << n;
        EXPECT_EQ(p[n].regs.at(CC2500_0A_CHANNR), chan * 6 + 16);
        EXPECT_EQ(p[n].ms - t0, FIRST_DATA + 6800 * (n / 2) + (second ? 1650 : 0)) << n;
        if (second) chan = next_chan(chan, d.code);
    }
    // Literal values for 10000, 0 and -10000, so that the scale does not rest on wire() alone.
    EXPECT_EQ(decode(p[0].bytes).ch[0], 86);
    EXPECT_EQ(decode(p[0].bytes).ch[1], 496);
    EXPECT_EQ(decode(p[0].bytes).ch[2], 906);
}

TEST_F(Sfhss, HopRuleAtTheEnds) {
    const struct {
        int from, code, to;
    } cases[] = {{29, 0, 0}, {28, 0, 1}, {0, 27, 29}, {1, 27, 28}, {2, 27, 0}, {3, 0, 5}};
    // Checks the test's own helper against results worked out by hand, because the packet test
    // relies on it.
    for (const auto &c : cases) EXPECT_EQ(next_chan(c.from, c.code), c.to) << c.from << " " << c.code;
    // Whatever step the start drew, 30 frames use all 30 channels.
    for (u32 fixed : {1u, 2u, 3u}) {
        restart_trace();
        go(fixed);
        // 30 first packets and 29 second ones. Both packets of a frame share a channel, so the
        // loop below looks at the even entries only.
        EMU_ClockAdvance(FIRST_DATA + 6800 * 29);
        auto p = packets();
        ASSERT_EQ(p.size(), 59u);
        std::vector<bool> seen(30, false);
        for (size_t n = 0; n < p.size(); n += 2) seen[(size_t)decode(p[n].bytes).chan] = true;
        for (int c = 0; c < 30; c++) EXPECT_TRUE(seen[(size_t)c]) << "channel " << c;
        PROTOCOL_DeInit();
    }
}

TEST_F(Sfhss, IdsNeverHoldLongRuns) {
    for (u32 fixed : {0u, 1u, 2u, 77u, 0x12345678u, 0xFFFFFFFFu, 0x80000000u, 424242u}) {
        int id = expected_id(fixed);
        // Counts bits, where expected_id counts repeats; the limit of 7 here is the same as 6
        // repeats there. The loop starts at bit 14 because each bit is compared with the one above
        // it.
        int run = 1, longest = 1;
        for (int i = 14; i >= 0; i--) {
            run = ((id >> i) & 1) == ((id >> (i + 1)) & 1) ? run + 1 : 1;
            if (run > longest) longest = run;
        }
        EXPECT_LE(longest, 7) << fixed;
        restart_trace();
        go(fixed);
        EMU_ClockAdvance(FIRST_DATA);
        auto p = packets();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(decode(p[0].bytes).id, id) << fixed;
        PROTOCOL_DeInit();
    }
}

TEST_F(Sfhss, TrimsAndPowerAtTheTuneStep) {
    go(5);
    EMU_ClockAdvance(FIRST_DATA + 1650);  // both packets of the first frame
    restart_trace();
    u32 t0 = CLOCK_getms();
    Model.proto_opts[0] = 5;  // Freq-Fine; Freq-Coarse stays 0
    Model.tx_power = TXPOWER_3mW;
    // The new trims and power wait for the tune step 2000 after the second packet; nothing may go
    // to the chip before that.
    EMU_ClockAdvance(1999);
    EXPECT_EQ(count(), 0u);
    EMU_ClockAdvance(1);
    // The coarse trim is sent with an offset of -60 in one byte: 0 - 60 wraps to 0xC4.
    EXPECT_EQ(all_tx(), (std::vector<std::string>{"0C 05", "0F C4", "3E 7F"}));
    EXPECT_EQ(frame(0).ms, t0 + 2000);
    restart_trace();
    Model.proto_opts[1] = -100;
    EMU_ClockAdvance(6800);
    // -100 - 60 = -160 wraps to 0x60. The power is unchanged since the last tune step, so it is
    // not written again.
    EXPECT_EQ(writes(CC2500_0F_FREQ0), (std::vector<u8>{(u8)(-100 - 60)}));
    EXPECT_TRUE(writes(CC2500_3E_PATABLE).empty());

    Model.proto_opts[0] = 500;
    Model.proto_opts[1] = -500;
    // Asking for the options also pulls the model's stored values into -127 to 127.
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[0], 127);
    EXPECT_EQ(Model.proto_opts[1], -127);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_NumChannels(), 8);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_UNSUPPORTED);
}
