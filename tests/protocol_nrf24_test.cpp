// The NRF24L01 family: the shared chip set-up, id, binding, options,
// sticks and switches, and the command entry's common answers.
#include <string>
#include <vector>

#include "music.h"
#include "protocol/id_seed.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "protocol_test_util.h"
#include "support/console_reader.h"

using radio_test::RadioTest;
using Frames = std::vector<std::string>;

namespace {
std::vector<u16> tunes;
void watch_tune(u16 m) {
    tunes.push_back(m);
}
}  // namespace

class Nrf24Test : public RadioTest {
   protected:
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.module_enable[NRF24L01].port = 0xBBBBBBBBu;
        tunes.clear();
        MUSIC_SetPlayObserver(watch_tune);
        CONSOLE_CaptureBegin();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        MUSIC_SetPlayObserver(nullptr);
        RadioTest::TearDown();
    }
    // Sent bytes of the frames from `from` up to the first frame starting with `stop`.
    Frames until(u8 stop, unsigned from = 0) {
        Frames v;
        for (unsigned i = from; i < count() && buf[i].tx[0] != stop; i++) v.push_back(tx(i));
        return v;
    }
};

TEST_F(Nrf24Test, ChipSetupWritesRegistersInOrderAndEndsInBankCheck) {
    const u8 addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    struct Case {
        u8 framing;
        u8 bitrate;
        Frames head;
    };
    const Case cases[] = {
        {NRF24_PLAIN,
         NRF24L01_BR_250K,
         {"20 0E", "21 00", "22 01", "23 03", "24 00", "25 05", "26 27", "26 27", "27 70", "31 0F",
          "30 11 22 33 44 55", "2A 11 22 33 44 55", "E1", "E2"}},
        // XN297: the chip's CRC stays off, the address goes behind the XN297 preamble.
        {NRF24_XN297,
         NRF24L01_BR_1M,
         {"20 02", "21 00", "22 01", "24 00", "25 05", "26 07", "26 07", "27 70", "31 0F", "23 03",
          "30 55 0F 71 0C 00", "23 03", "2A 94 C8 78 F5 B6", "E1", "E2"}},
    };
    for (const Case &c : cases) {
        restart_trace();
        Nrf24Setup s = NRF24_SETUP_DEFAULTS;
        s.framing = c.framing;
        s.bitrate = c.bitrate;
        s.rf_ch = 5;
        s.payload_width = 15;
        s.tx_addr = addr;
        s.rx_addr = addr;
        ConsoleReader con;
        con.fresh();
        EXPECT_EQ(NRF24_ChipSetup(s), 1);  // every read answers 0xFF: the clone answers
        EXPECT_EQ(until(0x50), c.head) << "framing " << (int)c.framing;
        Frames f = all_tx();
        ASSERT_GE(f.size(), c.head.size() + 2);
        EXPECT_EQ(f[c.head.size()], "50 53");
        EXPECT_EQ(f[c.head.size() + 1], "07 FF");  // STATUS read for the bank bit
        EXPECT_EQ(f.back(), "50 53");
        EXPECT_EQ(con.fresh(), "Trying to switch banks\nBK2421 detected\n");
        EXPECT_EQ(NRF24_Framing(), c.framing);
    }
}

TEST_F(Nrf24Test, BankSetFollowsTheBitRate) {
    // Register 14 (11 bytes) belongs to the 2 Mbps set only.
    for (u8 rate : {NRF24L01_BR_1M, NRF24L01_BR_2M, NRF24L01_BR_250K}) {
        restart_trace();
        NRF24_DetectBK2421ForRate(rate);
        bool has14 = !frames_starting(0x2E, 12).empty();
        EXPECT_EQ(has14, rate == NRF24L01_BR_2M) << (int)rate;
    }
}

TEST_F(Nrf24Test, IdFeedsFixedIdLeastSignificantByteFirst) {
    auto reference = [](u32 fixed) {
        u32 s = PROTO_ID_SEED;
        if (fixed) {
            const u8 b[4] = {(u8)fixed, (u8)(fixed >> 8), (u8)(fixed >> 16), (u8)(fixed >> 24)};
            for (u8 x : b) rand32_r(&s, x);
        }
        u32 v[4];
        for (auto &x : v) x = rand32_r(&s, 0);
        return std::vector<u32>(v, v + 4);
    };
    for (u32 fixed : {0u, 1u, 0x01020304u, 0x04030201u, 0xFFFFFFFFu, 123456u}) {
        Model.fixed_id = fixed;
        u32 draws[4];
        u32 id = NRF24_MakeId(draws);
        EXPECT_EQ(std::vector<u32>(draws, draws + 4), reference(fixed)) << fixed;
        EXPECT_EQ(id, draws[3]);
        EXPECT_EQ(NRF24_MakeId(nullptr), id) << "the same fixed id gives the same id";
    }
    Model.fixed_id = 0x01020304u;
    u32 a = NRF24_MakeId(nullptr);
    Model.fixed_id = 0x04030201u;
    EXPECT_NE(NRF24_MakeId(nullptr), a) << "byte order matters";
    u32 r = NRF24_IdFromRecords();
    Model.fixed_id = 7;
    EXPECT_NE(NRF24_IdFromRecords(), r) << "the record checksums follow the model";
}

TEST_F(Nrf24Test, BindCountsPacketsThenEndsWithTune) {
    Nrf24Bind b;
    NRF24_BindBegin(&b, 3, 40);
    EXPECT_NE(PROTOCOL_Binding(), 0u);
    EXPECT_EQ(tunes, std::vector<u16>{MUSIC_TELEMALARM1});
    int sent = 0;
    while (NRF24_BindActive(&b) && sent < 10) {
        bool ended = NRF24_BindSent(&b);
        sent++;
        EXPECT_EQ(ended, sent == 3);
    }
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EXPECT_EQ(tunes, (std::vector<u16>{MUSIC_TELEMALARM1, MUSIC_DONE_BINDING}));

    NRF24_BindBegin(&b, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    for (int i = 0; i < 50; i++) EXPECT_FALSE(NRF24_BindSent(&b, 0));
    EXPECT_TRUE(NRF24_BindActive(&b));
    NRF24_BindEnd(&b, 0);
    EXPECT_FALSE(NRF24_BindActive(&b));
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(Nrf24Test, PowerIsReappliedOnlyWhenChanged) {
    Model.tx_power = TXPOWER_150mW;
    u8 applied;
    NRF24_PowerInit(&applied);
    EXPECT_FALSE(NRF24_PowerUpdate(&applied));
    EXPECT_TRUE(frames_starting(0x26).empty());
    Model.tx_power = TXPOWER_1mW;
    NRF24L01_Initialize();
    EXPECT_TRUE(NRF24_PowerUpdate(&applied));
    EXPECT_EQ(applied, TXPOWER_1mW);
    auto w = frames_starting(0x26);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(tx(w[0]), "26 09");  // power bits 2-1 at 0
}

TEST_F(Nrf24Test, SticksClampAndScale) {
    struct Case {
        s32 in;
        s32 stick, to_0_255, to_1000_2000;
    };
    const Case cases[] = {
        {-10000, -10000, 0, 1000}, {0, 0, 127, 1500},         {10000, 10000, 255, 2000},
        {-32000, -10000, 0, 1000}, {25000, 10000, 255, 2000}, {5000, 5000, 191, 1750},
    };
    for (const Case &c : cases) {
        Channels[NRF24_RUD] = c.in;
        EXPECT_EQ(NRF24_Stick(NRF24_RUD), c.stick) << c.in;
        EXPECT_EQ(NRF24_Scale(NRF24_RUD, 0, 255), c.to_0_255) << c.in;
        EXPECT_EQ(NRF24_Scale(NRF24_RUD, 1000, 2000), c.to_1000_2000) << c.in;
    }
    EXPECT_EQ(NRF24_Stick(-1), 0);
    EXPECT_EQ(NRF24_Stick(12), 0);
}

TEST_F(Nrf24Test, SwitchFunctionsNeedTheChannelAndItsValueAboveZero) {
    const Nrf24SwitchFlag table[] = {{5, 0x01}, {6, 0x02}, {9, 0x04}, {12, 0x08}};
    struct Case {
        u8 num_channels;
        s32 ch5, ch6, ch9, ch12;
        u32 flags;
    };
    const Case cases[] = {
        {12, 10000, 10000, 10000, 10000, 0x0F}, {12, 0, -10000, 1, 1, 0x0C},
        {8, 10000, 10000, 10000, 10000, 0x03},  {5, 10000, 10000, 10000, 10000, 0x01},
        {12, -1, 0, -10000, 0, 0x00},
    };
    for (const Case &c : cases) {
        Model.num_channels = c.num_channels;
        Channels[4] = c.ch5;
        Channels[5] = c.ch6;
        Channels[8] = c.ch9;
        Channels[11] = c.ch12;
        EXPECT_EQ(NRF24_SwitchFlags(table, 4), c.flags) << (int)c.num_channels << " " << c.ch5;
    }
    EXPECT_FALSE(NRF24_ChannelOn(0));
    EXPECT_FALSE(NRF24_ChannelOn(13));
}

TEST_F(Nrf24Test, OptionsOutsideTheirTableAreRepaired) {
    struct Case {
        const char *const *opts;
        s16 in[4];
        s16 out[4];
    };
    const Case cases[] = {
        {v202_opts, {2, -1, 7, 99}, {0, 0, 0, 99}},                 // three lists; the fourth slot is unused
        {v202_opts, {1, 1, 1, 0}, {1, 1, 1, 0}},                    // valid values stay
        {cx10_opts, {7, 0, 0, 0}, {7, 0, 0, 0}},                    // last list value
        {cx10_opts, {8, 0, 0, 0}, {0, 0, 0, 0}},                    // one past it
        {inav_opts, {2, -32768, 32767, 5}, {0, -32768, 32767, 5}},  // numbers span all of s16
        {testrf_opts, {0, 9, 0, 51}, {0, 7, 1, 50}},                // numbers clamped into range
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.in[i];
        NRF24_RepairOptions(c.opts);
        for (int i = 0; i < 4; i++) EXPECT_EQ(Model.proto_opts[i], c.out[i]) << c.opts[0] << " " << i;
    }
    EXPECT_EQ(NRF24_OptionCount(cx10_opts, 0), 8);
    EXPECT_EQ(NRF24_OptionCount(inav_opts, 1), 0);
    EXPECT_EQ(NRF24_OptionCount(v202_opts, 3), 0);
}

namespace {
int started = -1;
void fake_start(int bind) {
    started = bind;
}
u32 fake_id() {
    return 0xABCDEF;
}
u8 fake_channels() {
    return 9;
}
}  // namespace

TEST_F(Nrf24Test, CommandEntryCommonAnswers) {
    const Nrf24Module plain = {fake_start, 11, 6, bay_opts, -1, 0, 0, 1, nullptr, nullptr};
    const Nrf24Module telem = {fake_start, 16, 16, inav_opts, 0, 0, TELEM_DSM, 0, fake_id, fake_channels};
    Model.fixed_id = 4242;
    Model.proto_opts[0] = 5;  // outside "Off"/"On": repaired at start
    started = -1;
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_INIT), 0u);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(Model.proto_opts[0], 0);
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_BIND), 0u);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_NUMCHAN), 11u);
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_DEFAULT_NUMCHAN), 6u);
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_CURRENT_ID), 4242u);
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_CHECK_AUTOBIND), 1u);
    EXPECT_EQ((intptr_t)NRF24_Cmds(plain, PROTOCMD_TELEMETRYSTATE), PROTO_TELEM_UNSUPPORTED);
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_SETOPTIONS), 0u);
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_GETOPTIONS), reinterpret_cast<uintptr_t>(bay_opts));
    restart_trace();
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_DEINIT), 1u);
    EXPECT_EQ(until(0xFF), (Frames{"E1", "E2"}));  // reset: flush both FIFOs first
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_RESET), 1u);

    EXPECT_EQ(NRF24_Cmds(telem, PROTOCMD_NUMCHAN), 9u);
    EXPECT_EQ(NRF24_Cmds(telem, PROTOCMD_CURRENT_ID), 0xABCDEFu);
    EXPECT_EQ(NRF24_Cmds(telem, PROTOCMD_CHECK_AUTOBIND), 0u);
    EXPECT_EQ(NRF24_Cmds(telem, PROTOCMD_TELEMETRYSTATE), (uintptr_t)PROTO_TELEM_ON);
    EXPECT_EQ(NRF24_Cmds(telem, PROTOCMD_TELEMETRYTYPE), (uintptr_t)TELEM_DSM);
    Model.proto_opts[0] = 1;
    EXPECT_EQ(NRF24_Cmds(telem, PROTOCMD_TELEMETRYSTATE), (uintptr_t)PROTO_TELEM_OFF);
}

TEST_F(Nrf24Test, ReceiveNeverReadsMoreThanAsked) {
    // On the echo bus the payload width reads 0xFF: too long, dropped unread.
    u8 out[40];
    memset(out, 0xAA, sizeof(out));
    NRF24_SetFraming(NRF24_PLAIN);
    EXPECT_EQ(NRF24_ReceiveDynamic(out, 32), 0);
    EXPECT_TRUE(frames_starting(0x61).empty());
    EXPECT_EQ(out[0], 0xAA);
    restart_trace();
    EXPECT_EQ(NRF24_Receive(out, 40), 32);
    auto r = frames_starting(0x61);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(frame(r[0]).len, 33);
    EXPECT_EQ(out[32], 0xAA);
}
