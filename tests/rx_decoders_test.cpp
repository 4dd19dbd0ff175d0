// The bench receivers of the CC2500 and NRF24L01 families on packets written
// here by hand from the layouts: what a bind packet teaches, how a data
// packet reads, which channel the receiver listens on next, and what it
// answers in the telemetry slots.
#include <gtest/gtest.h>

#include <vector>

#include "common.h"
#include "protocol/spi/nrf24l01.h"
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_decode.h"
#include "telemetry.h"

namespace {
using Bytes = std::vector<u8>;

struct Rx {
    const RxDecoder *d;
    explicit Rx(int protocol) : d(RXD_Find(protocol)) {
        Model = {};
        Model.protocol = (u8)protocol;
        Model.num_channels = 12;
        EMU_RadioReceiver(1);
        AirPacket p;
        while (AIR_Take(CC2500, &p) || AIR_Take(NRF24L01, &p)) {
        }
        d->reset();
    }
    ~Rx() { EMU_RadioReceiver(0); }
    int cc2500(u8 channel, const Bytes &b, u8 sync1 = 0xD3, u8 sync0 = 0x91) {
        RxFrame f = {CC2500, channel, 0, 2, {sync1, sync0}, (u8)b.size(), b.data(), us += 1000};
        return d->air(&f);
    }
    int nrf(u8 channel, u8 rate, const Bytes &addr, const Bytes &b) {
        RxFrame f = {NRF24L01, channel, rate, (u8)addr.size(), {}, (u8)b.size(), b.data(), us += 1000};
        for (size_t i = 0; i < addr.size(); i++) f.addr[i] = addr[i];
        return d->air(&f);
    }
    std::vector<s32> servos() {
        std::vector<s32> v(RX_SERVOS);
        d->servos(v.data());
        return v;
    }
    Bytes answer(int chip) {
        AirPacket p;
        if (!AIR_Take(chip, &p)) return {};
        return Bytes(p.data, p.data + p.len);
    }
    u64 us = 0;
};

// ---- FrSky X ------------------------------------------------------------

// CRC of the X frames: the reflected CCITT table (entry 1 is 0x1189) in the
// shift-left update.
u16 x_crc(const u8 *p, size_t n) {
    u16 table[256];
    for (int e = 0; e < 256; e++) {
        u16 t = (u16)e;
        for (int b = 0; b < 8; b++) t = (u16)(t & 1 ? (t >> 1) ^ 0x8408 : t >> 1);
        table[e] = t;
    }
    EXPECT_EQ(table[1], 0x1189);
    u16 crc = 0;
    for (size_t i = 0; i < n; i++) crc = (u16)((crc << 8) ^ table[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

Bytes x_frame(Bytes b) {
    b.resize(28);
    u16 crc = x_crc(b.data() + 3, 25);
    b.push_back((u8)(crc >> 8));
    b.push_back((u8)crc);
    return b;
}

u8 x_hop(int i) {
    return (u8)(i < 47 ? 2 + 5 * i : 0);  // any 47 channels will do
}

// Channels a, b packed in three bytes: a low byte, a high nibble | b low
// nibble, b high byte.
void x_pair(Bytes &f, int at, int a, int b) {
    f[at] = (u8)a;
    f[at + 1] = (u8)((a >> 8) | (b & 0x0F) << 4);
    f[at + 2] = (u8)(b >> 4);
}

TEST(RxDecodersFrskyX, BindsFromTenFramesThenFollowsTheHopStep) {
    Rx rx(PROTOCOL_FRSKYX);
    for (int k = 0; k < 10; k++) {
        Bytes b = {0x1D, 0x03, 0x01, 0x34, 0x12, (u8)(5 * k)};
        for (int i = 0; i < 5; i++) b.push_back(x_hop(5 * k + i));
        b.push_back(0x02);
        b.push_back(0x10);
        EXPECT_EQ(rx.cc2500(0, x_frame(b)), RX_HEARD);
        EXPECT_EQ(rx.d->bound(), k == 9);
    }
    // Hop index 0, step 13 (ctr 1, counter_rst 3); channel 1 at +100 %
    // (1775), channel 2 at -100 % (273), 3 centred, 8 a fail-safe slot.
    auto data = [](int index, int fs_flag) {
        Bytes f = {0x1D, 0x34, 0x12, 0x02, (u8)(1 << 6 | index), 3, 0x10, (u8)fs_flag, 0};
        f.resize(28);
        x_pair(f, 9, 1775, 273);
        x_pair(f, 12, 1024, 1024);
        x_pair(f, 15, 1024, 1024);
        x_pair(f, 18, 1024, 1500);
        return x_frame(f);
    };
    EXPECT_EQ(rx.cc2500(x_hop(0), data(0, 0x1E)), RX_HEARD);  // fail-safe in slot 7
    std::vector<s32> s = rx.servos();
    EXPECT_EQ(s[0], 10000);
    EXPECT_EQ(s[1], -10000);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[7], RX_NO_SERVO) << "a fail-safe value is no position";
    // The answer: 15 bytes with the id and a good CRC over bytes 3-12.
    Bytes a = rx.answer(CC2500);
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a[0], 0x0E);
    EXPECT_EQ(a[1], 0x34);
    EXPECT_EQ(a[2], 0x12);
    EXPECT_EQ(a[5] >> 4, 8) << "the first answer restarts the stream";
    EXPECT_EQ((u16)(a[13] << 8 | a[14]), x_crc(a.data() + 3, 10));
    // Next on index 13; a frame on index 1 went where it did not listen.
    EXPECT_EQ(rx.cc2500(x_hop(1), data(1, 0)), RX_MISSED);
    Bytes broken = data(13, 0);
    broken[10] ^= 1;
    EXPECT_EQ(rx.cc2500(x_hop(26), broken), RX_BAD) << "after the miss it listens on 13 + 13";
    EXPECT_EQ(rx.cc2500(x_hop(39), data(39, 0)), RX_HEARD);
    EXPECT_EQ(rx.cc2500(x_hop(6), data(6, 0)), RX_MISSED) << "39 + 13: index 5 is next";
}

// The S.Port frames in the answers' stream bytes, unstuffed: 8 bytes after
// each 0x7E.
std::vector<Bytes> sport_frames(const Bytes &stream) {
    std::vector<Bytes> out;
    Bytes cur;
    bool in = false, x = false;
    for (u8 b : stream) {
        if (b == 0x7E) {
            in = true;
            cur.clear();
            continue;
        }
        if (!in) continue;
        if (b == 0x7D) {
            x = true;
            continue;
        }
        cur.push_back(x ? b ^ 0x20 : b);
        x = false;
        if (cur.size() == 8) {
            out.push_back(cur);
            in = false;
        }
    }
    return out;
}

TEST(RxDecodersFrskyX, AnswersCarryTheRequestedValuesAsSportFrames) {
    Rx rx(PROTOCOL_FRSKYX);
    for (int k = 0; k < 10; k++) {
        Bytes b = {0x1D, 0x03, 0x01, 0x7E, 0x00, (u8)(5 * k)};
        for (int i = 0; i < 5; i++) b.push_back(x_hop(5 * k + i));
        rx.cc2500(0, x_frame(b));
    }
    ASSERT_EQ(EMU_RxSetTelemetry(TELEM_FRSKY_VOLTA, 1110), RX_TELEM_OK);
    ASSERT_EQ(EMU_RxSetTelemetry(TELEM_FRSKY_RPM, 0x7E7D), RX_TELEM_OK);  // both stuffed
    Bytes stream;
    int index = 0, seq = -1;
    for (int n = 0; n < 12; n++) {
        Bytes f = {0x1D, 0x7E, 0x00, 0x02, (u8)(1 << 6 | index), 0, 0x10, 0, 0};
        f.resize(28);
        ASSERT_EQ(rx.cc2500(x_hop(index), x_frame(f)), RX_HEARD);
        index = (index + 1) % 47;
        Bytes a = rx.answer(CC2500);
        ASSERT_EQ(a.size(), 15u);
        int s = a[5] >> 4;
        if (seq >= 0) {
            EXPECT_EQ(s, seq == 8 ? 1 : (seq + 1) % 4);
        }
        seq = s;
        ASSERT_LE(a[6], 6);
        stream.insert(stream.end(), a.begin() + 7, a.begin() + 7 + a[6]);
    }
    bool volta = false, rpm = false;
    for (const Bytes &f : sport_frames(stream)) {
        EXPECT_EQ(f[1], 0x10);
        u32 v = f[4] | f[5] << 8 | f[6] << 16 | (u32)f[7] << 24;
        if ((f[2] | f[3] << 8) == 0x0210) volta = v == 1110;
        if ((f[2] | f[3] << 8) == 0x0500) rpm = v == 0x7E7D;
    }
    EXPECT_TRUE(volta);
    EXPECT_TRUE(rpm);
    EMU_RxClearTelemetry();
}

// ---- FrSky two-way ------------------------------------------------------

TEST(RxDecodersFrsky2Way, DataOnTheCounterHopAndAnAnswerEveryFourthSlot) {
    Rx rx(PROTOCOL_FRSKY2WAY);
    auto hop = [](int i) { return (u8)(i * 30 % 235 + (i == 3 || i == 23 || i == 47)); };
    for (int b = 0; b < 50; b += 5) {
        Bytes p = {0x11, 0x03, 0x01, 0xCD, 0xAB, (u8)b};
        for (int i = 0; i < 5; i++) p.push_back(b + i < 48 ? hop(b + i) : 0);
        p.resize(17);
        p.push_back(0x01);
        EXPECT_EQ(rx.cc2500(0, p), RX_HEARD);
    }
    ASSERT_TRUE(rx.d->bound());
    // Channel 1 at +100 % (2850 = B22), channel 6 at -100 % (1650 = 672).
    auto data = [](int counter) {
        Bytes p = {0x11, 0xCD, 0xAB, (u8)counter, 8,    0x01, 0x22, 0xCA, 0xCA,
                   0xCA, 0x8B, 0x88, 0xCA,        0x72, 0xCA, 0xCA, 0x68, 0x88};
        return p;
    };
    EXPECT_EQ(rx.cc2500(hop(1), data(1)), RX_HEARD);
    EXPECT_TRUE(rx.answer(CC2500).empty());
    std::vector<s32> s = rx.servos();
    EXPECT_EQ(s[0], 10000);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[5], -10000);
    EXPECT_EQ(rx.cc2500(hop(2), data(2)), RX_HEARD);
    Bytes a = rx.answer(CC2500);  // slot 3 is the receiver's
    ASSERT_EQ(a.size(), 18u);
    EXPECT_EQ(a[0] + 1u, a.size()) << "length byte of the answer (without the status bytes)";
    EXPECT_EQ(a[1], 0xCD);
    EXPECT_EQ(a[2], 0xAB);
    EXPECT_EQ(rx.cc2500(hop(3), data(3)), RX_MISSED) << "slot 3 carries no data: next is 4";
    EXPECT_EQ(rx.cc2500(hop(5), data(5)), RX_HEARD);
}

TEST(RxDecodersFrsky2Way, HubStreamIsStuffedAndFramed) {
    Rx rx(PROTOCOL_FRSKY2WAY);
    for (int b = 0; b < 50; b += 5) {
        Bytes p = {0x11, 0x03, 0x01, 0x01, 0x00, (u8)b, 1, 2, 3, 4, 5};
        p.resize(18);
        rx.cc2500(0, p);
    }
    ASSERT_EQ(EMU_RxSetTelemetry(TELEM_FRSKY_TEMP1, 0x5E), RX_TELEM_OK);
    ASSERT_EQ(EMU_RxSetTelemetry(TELEM_FRSKY_VOLT1, 1040), RX_TELEM_OK);
    Bytes p = {0x11, 0x01, 0x00, 1, 8, 0x01};
    p.resize(18);
    ASSERT_EQ(rx.cc2500(2, p), RX_HEARD);  // counter 1 on hop 1
    EXPECT_TRUE(rx.answer(CC2500).empty());
    p[3] = 2;
    ASSERT_EQ(rx.cc2500(3, p), RX_HEARD);  // counter 2, before the answer slot
    Bytes a = rx.answer(CC2500);
    ASSERT_EQ(a.size(), 18u);
    EXPECT_EQ(a[3] * 52 / 10, 1040) << "A1 as the module scales it";
    const Bytes want = {0x5E, 0x02, 0x5D, 0x3E, 0x00, 0x5E};  // id 2, 0x5E stuffed
    ASSERT_EQ(a[6], want.size());
    EXPECT_EQ(Bytes(a.begin() + 8, a.begin() + 8 + a[6]), want);
    EMU_RxClearTelemetry();
}

// ---- FrSky one-way, S-FHSS, Skyartec ------------------------------------

u8 crc8(u8 crc, const Bytes &p, size_t n) {
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (u8)(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

TEST(RxDecodersFrsky1Way, FollowsTheSeedFromTheStart) {
    Rx rx(PROTOCOL_FRSKY1WAY);
    Bytes bind = {0x0E, 0x03, 0x01, 0x21, 0x43, 0, 6, 11, 16, 21, 26, 0, 0, 0};
    bind.push_back(crc8(0x93, bind, 14));
    EXPECT_EQ(rx.cc2500(0, bind), RX_HEARD);
    // The id checksum: 0x6B bit-reversed, the id high byte first, reflected 0x83.
    u8 c = 0xD6;
    for (u8 b : {0x43, 0x21}) {
        c ^= b;
        for (int i = 0; i < 8; i++) c = (u8)(c & 1 ? (c >> 1) ^ 0x83 : c >> 1);
    }
    // Seed 170 first: hop (170 AND FF) mod 50 = 20, channel 106.
    Bytes d = {0x0E, 0x21, 0x43, 170, 0, 0x0F, 0xC8, 0x0E, 0xC8, 0x08, 0xC8, 0x02, 0xC8, 0x08};
    d.push_back(crc8(c, d, 14));  // 3784 (+100 %), 2248, 712 (-100 %), 2248
    EXPECT_EQ(rx.cc2500(105, d), RX_MISSED);
    EXPECT_EQ(rx.cc2500(106, d), RX_MISSED) << "the miss moved it on to seed 170 x 170";
    Rx again(PROTOCOL_FRSKY1WAY);
    again.cc2500(0, bind);
    EXPECT_EQ(again.cc2500(106, d), RX_HEARD);
    std::vector<s32> s = again.servos();
    EXPECT_EQ(s[0], 10000);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], -10000);
    d[14] ^= 1;
    u16 next = (u16)(170 * 170 % 30323);
    EXPECT_EQ(again.cc2500((u8)((next & 0xFF) % 50 * 5 + 6), d), RX_BAD);
}

TEST(RxDecodersSfhss, LearnsFromTheFirstPacketAndHopsByItsCode) {
    Rx rx(PROTOCOL_SFHSS);
    // Channel index 29, hop code 0 (next: 29 + 2 = 31 - 31 = 0); a = 86
    // (+100 %), b = 906 (-100 %), c = d = 496.
    auto packet = [](int index, int state) {
        int a = 86, b = 906, c = 496, d = 496, code = 0;
        return Bytes{0x81,
                     0x5A,
                     0xA5,
                     0,
                     0,
                     (u8)((a >> 9) | 0x02 | index << 3),
                     (u8)(a >> 1),
                     (u8)((b >> 5) | 0x20 | (a & 1) << 7),
                     (u8)((c >> 9) | 0x02 | b << 3),
                     (u8)(c >> 1),
                     (u8)((d >> 5) | 0x20 | (c & 1) << 7),
                     (u8)(d << 3 | (code >> 2)),
                     (u8)(code << 6 | state)};
    };
    EXPECT_EQ(rx.cc2500(29 * 6 + 16, packet(29, 2)), RX_IGNORED) << "it waits on index 0";
    EXPECT_EQ(rx.cc2500(16, packet(0, 2)), RX_HEARD);
    EXPECT_EQ(rx.cc2500(16, packet(0, 11)), RX_HEARD) << "both packets on one channel";
    std::vector<s32> s = rx.servos();
    EXPECT_EQ(s[0], 10000);
    EXPECT_EQ(s[1], -10000);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[4], 10000);
    EXPECT_EQ(rx.cc2500(2 * 6 + 16, packet(2, 2)), RX_HEARD) << "index 0 + code 0 + 2";
    EXPECT_EQ(rx.cc2500(2 * 6 + 16, packet(2, 11)), RX_HEARD);
    EXPECT_EQ(rx.cc2500(5 * 6 + 16, packet(5, 2)), RX_MISSED) << "4 is next";
}

TEST(RxDecodersSkyartec, TheIdIsTheDataLink) {
    Rx rx(PROTOCOL_SKYARTEC);
    Bytes bind = {0x0B, 0x7D, 0x01, 0x01, 0x4C, 0x5D, 0x3A, 0x7B, 0, 0, 0x5D};
    u8 x = 0;
    for (int i = 3; i <= 10; i++) x ^= bind[i];
    bind.push_back(x);
    EXPECT_EQ(rx.cc2500(0x7D, bind, 0x7D, 0x7D), RX_HEARD);
    // Channels: 1280, 0, 640 and four more at 640.
    Bytes d = {0x13, 0x5D, 0x01, 0x05, 0x00, 0x00, 0x00, 0x02, 0x80, 0x02,
               0x80, 0x02, 0x80, 0x02, 0x80, 0x02, 0x80, 0,    0,    0};
    for (int i = 3; i <= 16; i++) d[17] ^= d[i];
    for (int i = 3; i <= 14; i++) d[18] ^= d[i];
    d[19] = (u8)(d[3] + d[5] + d[7] + d[9] + d[11] + d[13]);
    EXPECT_EQ(rx.cc2500(0x4C, d, 0x3A, 0x7B), RX_IGNORED) << "sync words: id bits 0-7, 8-15";
    EXPECT_EQ(rx.cc2500(0x3A, d, 0x7B, 0x3A), RX_MISSED) << "channel: id bits 24-31";
    EXPECT_EQ(rx.cc2500(0x4C, d, 0x7B, 0x3A), RX_HEARD);
    std::vector<s32> s = rx.servos();
    EXPECT_EQ(s[0], 10000);
    EXPECT_EQ(s[1], -10000);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[7], RX_NO_SERVO);
}

// ---- NRF24L01: XN297 frames (Bayang) ----------------------------------

constexpr u8 scramble[] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                           0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA};

u8 reverse(u8 b) {
    u8 r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i)) r |= (u8)(0x80 >> i);
    return r;
}

// An XN297 frame as the NRF24L01 payload: the 5-byte address last byte
// first and whitened, the message bit-reversed and whitened, the CRC-16
// (0x1021 from 0xB5D2) XORed with the constant of a 15-byte message.
Bytes xn297(const Bytes &addr, const Bytes &msg) {
    Bytes f;
    for (int i = 0; i < 5; i++) f.push_back(addr[4 - i] ^ scramble[i]);
    for (size_t i = 0; i < msg.size(); i++) f.push_back(reverse(msg[i]) ^ scramble[5 + i]);
    u16 crc = 0xB5D2;
    for (u8 b : f) {
        crc ^= (u16)(b << 8);
        for (int k = 0; k < 8; k++) crc = (u16)(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    crc ^= 0x9BA7;  // whitened, address 5 + message 15: entry 17
    f.push_back((u8)(crc >> 8));
    f.push_back((u8)crc);
    return f;
}

Bytes with_sum(Bytes p) {
    u8 s = 0;
    for (u8 b : p) s = (u8)(s + b);
    p.push_back(s);
    return p;
}

TEST(RxDecodersBayang, XN297FramesBindThenFlyAndAnswerWithTelemetry) {
    Rx rx(PROTOCOL_BAYANG);
    const Bytes preamble = {0x55, 0x0F, 0x71, 0x0C, 0x00};
    const Bytes bind_addr = {0x42, 0x59, 0x41, 0x4E, 0x47};
    const Bytes data_addr = {0x11, 0x22, 0x33, 0x44, 0x55};
    Bytes bind = {0xA4, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 33, 65, 97, 1, 0, 0, 0};
    EXPECT_EQ(rx.nrf(7, NRF24L01_BR_1M, preamble, xn297(data_addr, with_sum(bind))), RX_IGNORED)
        << "not to the bind address";
    EXPECT_EQ(rx.nrf(7, NRF24L01_BR_250K, preamble, xn297(bind_addr, with_sum(bind))), RX_IGNORED)
        << "another bit rate";
    EXPECT_EQ(rx.nrf(7, NRF24L01_BR_1M, preamble, xn297(bind_addr, with_sum(bind))), RX_HEARD);
    ASSERT_TRUE(rx.d->bound());
    ASSERT_EQ(EMU_RxSetTelemetry(TELEM_DSM_FLOG_VOLT1, 1234), RX_TELEM_OK);
    // Aileron 1023, elevator 0, throttle 512, rudder 511; channel 5 on.
    Bytes data = {0xA5, 0x01, 0x01, 0x03, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x01, 0xFF, 7, 0x11, 0x22};
    EXPECT_EQ(rx.nrf(0, NRF24L01_BR_1M, preamble, xn297(data_addr, with_sum(data))), RX_HEARD);
    std::vector<s32> s = rx.servos();
    EXPECT_EQ(s[0], 10000);
    EXPECT_EQ(s[1], -10000);
    EXPECT_LE(std::abs(s[2]), 10);
    EXPECT_EQ(s[4], 10000);
    EXPECT_EQ(s[5], -10000);
    Bytes a = rx.answer(NRF24L01);
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a[0], 0x85);
    EXPECT_EQ((a[3] & 7) << 8 | a[4], 1234);
    EXPECT_EQ(a[14], with_sum(Bytes(a.begin(), a.begin() + 14)).back());
    Bytes broken = xn297(data_addr, with_sum(data));
    broken[9] ^= 0x10;
    EXPECT_EQ(rx.nrf(33, NRF24L01_BR_1M, preamble, broken), RX_BAD) << "the CRC catches it";
    EXPECT_EQ(rx.nrf(97, NRF24L01_BR_1M, preamble, xn297(data_addr, with_sum(data))), RX_MISSED)
        << "65 is next";
    EMU_RxClearTelemetry();
}

// ---- Telemetry formats: what fits ---------------------------------------

TEST(RxDecodersTelemetry, RefusesWhatTheFormatCannotCarry) {
    struct Case {
        int protocol, idx;
        s32 value;
        int verdict;
    };
    const Case cases[] = {
        {PROTOCOL_FRSKY2WAY, TELEM_FRSKY_VOLT1, 1326, 1},  // A1: 255 x 52 / 10
        {PROTOCOL_FRSKY2WAY, TELEM_FRSKY_VOLT1, 1327, -1},
        {PROTOCOL_FRSKYX, TELEM_FRSKY_VOLT1, 1270, 1},  // seven bits of tenths
        {PROTOCOL_FRSKYX, TELEM_FRSKY_VOLT1, 1280, -1},
        {PROTOCOL_FRSKYX, TELEM_FRSKY_VOLT2, 100, 0},  // no A2 in X answers
        {PROTOCOL_FRSKYX, TELEM_FRSKY_CELL1, 819, 1},  // 12 bits of 1/500 V
        {PROTOCOL_FRSKYX, TELEM_FRSKY_CELL1, 820, -1},
        {PROTOCOL_FRSKYX, TELEM_GPS_LAT, -648000000, 1},
        {PROTOCOL_FRSKYX, TELEM_GPS_LAT, 648000001, -1},
        {PROTOCOL_FRSKY2WAY, TELEM_FRSKY_ALTITUDE, -100010, 1},  // below the hub's ground
        {PROTOCOL_FRSKY2WAY, TELEM_FRSKY_ALTITUDE, -100011, -1},
        {PROTOCOL_BAYANG, TELEM_DSM_FLOG_VOLT1, 2047, 1},  // 11 bits
        {PROTOCOL_BAYANG, TELEM_DSM_FLOG_VOLT1, 2048, -1},
        {PROTOCOL_BAYANG, TELEM_DSM_FLOG_HOLDS, 3, -1},  // sent halved
        {PROTOCOL_BAYANG, TELEM_DSM_AMPS1, 10, 0},
        {PROTOCOL_CFlie, TELEM_DSM_ALTITUDE, -32768, 1},
        {PROTOCOL_CFlie, TELEM_GPS_LAT, 0, 0},
        {PROTOCOL_INAV, TELEM_GPS_HEADING, 3601, -1},
        {PROTOCOL_INAV, TELEM_DSM_AMPS1, -32769, -1},
        {PROTOCOL_FRSKY1WAY, TELEM_FRSKY_VOLT1, 100, 0},
        {PROTOCOL_V202, TELEM_DSM_FLOG_VOLT1, 100, 0},
    };
    for (const Case &c : cases) {
        Rx rx(c.protocol);
        EXPECT_EQ(rx.d->telemetry(c.idx, c.value), c.verdict)
            << "protocol " << c.protocol << " value " << c.idx << " = " << c.value;
    }
}
}  // namespace
