// V202: set-up, id and hop channels, stick bytes, switch flags, LED blink,
// JXD-506 camera flags, checksum, the acknowledge wait and binding.
#include <algorithm>
#include <string>
#include <vector>

#include "music.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol_test_util.h"
#include "support/console_reader.h"

using radio_test::RadioTest;
using Frames = std::vector<std::string>;

namespace {
// Clock steps after a start: the first callback at 50000 finishes the set-up, the first packet
// follows 150 later, at 50150, and the others 4000 apart.
enum { FIRST_CALL = 50000, SETUP_STEP = 150, PERIOD = 4000 };

// STATUS with TX_DS: every packet counts as sent.
u8 acked() {
    // TX_DS is bit 5, the 0x20 in this value.
    return 0x2E;
}

// Kept outside the fixture because the observer is a plain function with no access to it; SetUp
// clears it so that tunes don't carry over between tests.
std::vector<u16> tunes;
void watch_tune(u16 m) {
    tunes.push_back(m);
}

// A V202 packet as the receiver reads it.
struct Packet {
    // The payload alone: packets() drops the command byte in front of it.
    u8 raw[16];
    int throttle() const { return raw[0]; }
    // Sign-magnitude stick byte back onto 0..255.
    static int stick(u8 b) { return b >= 128 ? b : 127 - b; }
    // Examples of the mapping: wire byte 127 is position 0, 63 is 127 - 63 = 64, and 128 and above
    // stay as they are, so 191 is 191.
    int rudder() const { return stick(raw[1]); }
    int elevator() const { return stick(raw[2]); }
    int aileron() const { return stick(raw[3]); }
    u32 id() const { return (u32)raw[7] << 16 | (u32)raw[8] << 8 | raw[9]; }
    // Byte 10 is the high half and byte 14 the low half, so 0x0200 is bit 1 of byte 10 and 0x00C0
    // lies in byte 14.
    u16 flags() const { return (u16)(raw[10] << 8 | raw[14]); }
    u8 jxd() const { return raw[11]; }
    bool sum_ok() const {
        // The checksum is the sum of the first 15 bytes modulo 256; the cast drops the carry at
        // each step.
        u8 s = 0;
        for (int i = 0; i < 15; i++) s = (u8)(s + raw[i]);
        return s == raw[15];
    }
    // Data packets have 0x40 in byte 4, so its 0 sets a bind packet apart. The flags must equal
    // 0x00C0 exactly: a switch or LED bit beside them fails the test.
    bool bind() const { return raw[0] == 0 && raw[1] == 0 && raw[4] == 0 && flags() == 0x00C0; }
};

// Hop channels as the receiver derives them from the id.
std::vector<u8> hop_channels(u32 id) {
    static const u8 rows[4][16] = {
        {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
        {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
        {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
        {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F},
    };
    // Adds the three id bytes modulo 256. For id 0x001234 that is 0x00 + 0x12 + 0x34 = 0x46.
    int sum = ((id >> 16) + (id >> 8) + id) & 0xFF;
    std::vector<u8> v;
    for (int i = 0; i < 16; i++) {
        // Bits 0 and 1 of the sum pick the row, and bits 2 to 4 give an offset of 0 to 7. Sum 0x46
        // takes row 2 with offset 1, so the first channel is 0x11 + 1 = 0x12.
        int c = (rows[sum & 3][i] + ((sum & 0x1E) >> 2)) & 0xFF;
        // No hop channel may end in 0. With sum 0x07, row 3 and offset 1 turn 0x1F into 0x20,
        // which becomes 0x1D.
        if ((c & 0x0F) == 0) c -= 3;
        v.push_back((u8)c);
    }
    return v;
}
}  // namespace

class V202Test : public RadioTest {
   protected:
    ConsoleReader con;
    void SetUp() override {
        RadioTest::SetUp();
        // The base SetUp clears the module table and fits only the CYRF6936, so the NRF24L01 needs
        // its port before a start.
        Transmitter.module_enable[NRF24L01].port = 0xBBBBBBBBu;
        tunes.clear();
        MUSIC_SetPlayObserver(watch_tune);
        CONSOLE_CaptureBegin();
        con.fresh();
    }
    void TearDown() override {
        // The status source and the tune observer outlive the fixture. Left in place, the source
        // would acknowledge packets in a later test that counts on the bare bus.
        NRF24_SetAckStatusSource(nullptr);
        CONSOLE_CaptureEnd();
        MUSIC_SetPlayObserver(nullptr);
        RadioTest::TearDown();
    }
    // Channels are left alone, so a test sets them before or after the call. The options go in as
    // 0 format, 1 rebind, 2 the 250 kbps rate.
    void start(u32 fixed_id, int format = 0, int rebind = 0, int rate250 = 0, u8 channels = 6) {
        Model.protocol = PROTOCOL_V202;
        Model.fixed_id = fixed_id;
        Model.num_channels = channels;
        Model.proto_opts[0] = (s16)format;
        Model.proto_opts[1] = (s16)rebind;
        Model.proto_opts[2] = (s16)rate250;
        PROTOCOL_Init(0);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    }
    // Runs until the set-up step and `n` packets are done.
    void run_packets(int n) { EMU_ClockAdvance(FIRST_CALL + SETUP_STEP + PERIOD * (u32)n - PERIOD / 2); }
    std::vector<Packet> packets() {
        std::vector<Packet> v;
        // 17 bytes are the command and the 16 of the payload.
        for (unsigned i : frames_starting(NRF24L01_A0_TX_PAYLOAD, 17)) {
            Packet p;
            memcpy(p.raw, frame(i).tx + 1, 16);
            v.push_back(p);
        }
        return v;
    }
    // The RF_CH written last before each payload.
    std::vector<u8> packet_channels() {
        std::vector<u8> v;
        // Stays 0 for a payload sent before the trace has seen an RF_CH write, as can happen after
        // restart_trace() in mid-flight.
        u8 ch = 0;
        for (unsigned i = 0; i < count(); i++) {
            if (buf[i].len == 2 && buf[i].tx[0] == 0x25) ch = buf[i].tx[1];
            if (buf[i].len == 17 && buf[i].tx[0] == NRF24L01_A0_TX_PAYLOAD) v.push_back(ch);
        }
        return v;
    }
};

TEST_F(V202Test, SetUpRegisterSequence) {
    for (int rate250 : {0, 1}) {
        restart_trace();
        start(0x1234, 0, 0, rate250);
        Frames f = all_tx();
        // Skip the reset of the previous run.
        auto at = std::find(f.begin(), f.end(), "20 0C");
        ASSERT_NE(at, f.end());
        f.erase(f.begin(), at);
        // The two rates differ only in bit 5 of RF_SETUP, 0x20; the power bits stay the same.
        const std::string rf = rate250 ? "26 27" : "26 07";
        const Frames head = {"20 0C",
                             "21 00",
                             "22 3F",
                             "23 03",
                             "24 FF",
                             "25 08",
                             rf,
                             rf,
                             "27 70",
                             "2C C3",
                             "2D C4",
                             "2E C5",
                             "2F C6",
                             "31 10",
                             "32 10",
                             "33 10",
                             "34 10",
                             "35 10",
                             "36 10",
                             "37 00",
                             "2A 66 88 68 68 68",
                             "2B 88 66 86 86 86",
                             "30 66 88 68 68 68",
                             "50 53",
                             "07 FF"};
        // Guards the range below, which would run past the end of a shorter list.
        ASSERT_GE(f.size(), head.size());
        EXPECT_EQ(Frames(f.begin(), f.begin() + (long)head.size()), head);
        // 2 Mbps bank-1 set: register 14 with 11 bytes, then back to bank 0.
        EXPECT_FALSE(frames_starting(0x2E, 12).empty());
        EXPECT_EQ(f.back(), "50 53");
        EXPECT_EQ(con.fresh(), "Trying to switch banks\nBK2421 detected\n");
        // Nothing more until the first callback 50000 later; then the second set-up step.
        unsigned before = count();
        EMU_ClockAdvance(FIRST_CALL - 1);
        EXPECT_EQ(count(), before);
        // Goes from one tick before the callback to one after it, still short of the first packet
        // 150 later, so the step holds set-up writes only.
        EMU_ClockAdvance(2);
        Frames all = all_tx();
        Frames step(all.begin() + before, all.end());
        EXPECT_EQ(step, (Frames{"E1", "27 70", "20 0E", "20 0E"}));
        PROTOCOL_DeInit();
    }
}

TEST_F(V202Test, StickBytesAndChecksum) {
    struct Case {
        s32 value;
        // -5000 is position 64 and goes out as 127 - 64 = 63; 5000 is 191 and goes out unchanged.
        // -20000 is held at position 0, the same as -10000.
        u8 throttle, stick_byte;
    };
    // The stick bytes are sign-magnitude on the wire: 0 goes out as 127.
    const Case cases[] = {{-10000, 0, 127}, {0, 128, 128},   {10000, 255, 255},
                          {-20000, 0, 127}, {-5000, 64, 63}, {5000, 191, 191}};
    for (const Case &c : cases) {
        restart_trace();
        for (int i = 0; i < 4; i++) Channels[i] = c.value;
        start(77);
        run_packets(1);
        auto p = packets();
        ASSERT_EQ(p.size(), 1u) << c.value;
        EXPECT_EQ(p[0].raw[0], c.throttle) << c.value;
        for (int b = 1; b <= 3; b++) EXPECT_EQ(p[0].raw[b], c.stick_byte) << c.value << " byte " << b;
        EXPECT_TRUE(p[0].sum_ok());
        // Bytes 4 and 6 hold 0x40 in data packets whatever the sticks do.
        EXPECT_EQ(p[0].raw[4], 0x40);
        EXPECT_EQ(p[0].raw[6], 0x40);
        PROTOCOL_DeInit();
    }
    // Each axis lands on its own byte.
    restart_trace();
    // Four different values, so that two swapped axes can't pass as they could above, where the
    // channels are equal.
    Channels[0] = 10000;   // aileron
    Channels[1] = -10000;  // elevator
    Channels[2] = 0;       // throttle
    Channels[3] = 5000;    // rudder
    start(77);
    run_packets(1);
    auto p = packets();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].aileron(), 255);
    EXPECT_EQ(p[0].elevator(), 0);
    EXPECT_EQ(p[0].throttle(), 128);
    EXPECT_EQ(p[0].rudder(), 191);
}

TEST_F(V202Test, EchoBusWaitsForTheAcknowledgeForEver) {
    // No acknowledge source is set here, so the status read from the bus never shows the packet as
    // sent.
    start(5);
    run_packets(1);
    EXPECT_EQ(packets().size(), 1u);
    EMU_ClockAdvance(PERIOD);  // the next send is due and finds the packet pending
    // Drops the lines printed since the second send fell due, leaving just those of the next 1000
    // to count.
    con.fresh();
    EMU_ClockAdvance(1000);
    EXPECT_EQ(packets().size(), 1u) << "no acknowledge: nothing more is sent";
    std::string out = con.fresh();
    int lines = 0;
    for (size_t at = out.find("Packet not sent yet\n"); at != std::string::npos;
         at = out.find("Packet not sent yet\n", at + 1))
        lines++;
    EXPECT_EQ(lines, 10) << "one line every 100";
    // The length of exactly ten lines shows that nothing else was printed between them.
    EXPECT_EQ(out.size(), 10 * strlen("Packet not sent yet\n"));
}

TEST_F(V202Test, IdAndHopChannelsTwoPacketsEach) {
    NRF24_SetAckStatusSource(acked);
    bool saw_low_nibble_rule = false;
    for (u32 fixed : {1u, 0x1234u, 0xDEADBEEFu, 987654u, 0u, 42u, 31337u, 0x80000000u}) {
        restart_trace();
        start(fixed);
        // A full cycle is 16 channels of two packets, 32 in all; 40 packets also cover the wrap,
        // where packet 32 is back on the first channel.
        run_packets(40);
        auto p = packets();
        ASSERT_EQ(p.size(), 40u);
        u32 id = p[0].id();
        // The expected channels come from the id seen on the air, not from the fixed id, so the
        // check doesn't depend on how the id is made.
        std::vector<u8> hops = hop_channels(id);
        std::vector<u8> ch = packet_channels();
        for (int i = 0; i < 40; i++) {
            EXPECT_EQ(p[i].id(), id);
            EXPECT_EQ(ch[i], hops[(i / 2) % 16]) << "fixed id " << fixed << " packet " << i;
            EXPECT_NE(ch[i] & 0x0F, 0);
        }
        // The unadjusted row value is one of those ending in 0: the rule fired.
        int sum = ((id >> 16) + (id >> 8) + id) & 0xFF;
        // Gathered over all the ids, since a single id may have no channel that needs the
        // adjustment.
        for (u8 c : hops) saw_low_nibble_rule |= ((c + 3) & 0x0F) == 0 && (sum & 0x1E) != 0;
        PROTOCOL_DeInit();
    }
    EXPECT_TRUE(saw_low_nibble_rule);
    // Different fixed ids give different ids.
    Model.fixed_id = 1;
    // Masked to 24 bits because a packet carries only three id bytes; a difference above them
    // would not show on the air.
    u32 a = NRF24_MakeId(nullptr) & 0xFFFFFF;
    Model.fixed_id = 2;
    EXPECT_NE(NRF24_MakeId(nullptr) & 0xFFFFFF, a);
}

TEST_F(V202Test, SwitchFlags) {
    NRF24_SetAckStatusSource(acked);
    struct Case {
        int format;
        u8 channels;
        int on_from, on_to;  // channels (1-based) held at +10000
        u16 flags;           // without FLAG_LED
        u8 jxd;
    };
    // Going from 12 to 10 channels loses 0x2000 in format 0 and 0x8000 in format 1: a switch
    // beyond the model's count reads as off even while its channel is held on.
    const Case cases[] = {
        {0, 12, 6, 12, 0x0004 | 0x0001 | 0x0002 | 0x0200 | 0x0800 | 0x2000, 0},
        {0, 10, 6, 12, 0x0004 | 0x0001 | 0x0002 | 0x0200 | 0x0800, 0},
        {0, 6, 6, 12, 0x0004, 0},  // flip needs no channel count
        {0, 12, 0, 0, 0, 0},
        {1, 12, 6, 11, 0x0004 | 0x0001 | 0x0002 | 0x0200 | 0x8000, 0x40},
        {1, 10, 6, 11, 0x0004 | 0x0001 | 0x0002 | 0x0200, 0x40},
    };
    for (const Case &c : cases) {
        restart_trace();
        // i counts from 0 and the case's range from 1, hence i + 1. A range of 0 to 0 turns none
        // of them on.
        for (int i = 5; i < 12; i++) Channels[i] = (i + 1 >= c.on_from && i + 1 <= c.on_to) ? 10000 : -10000;
        // In format 1 channel 12 drives the camera bits, where -10000 would add 0x02 to the jxd
        // byte; 0 keeps them clear.
        if (c.format == 1) Channels[11] = 0;
        Channels[4] = 10000;  // LED period 63: LED off
        start(9, c.format, 0, 0, c.channels);
        run_packets(3);
        auto p = packets();
        ASSERT_EQ(p.size(), 3u);
        for (const Packet &k : p) {
            EXPECT_EQ(k.flags(), c.flags) << "format " << c.format << " ch " << (int)c.channels;
            EXPECT_EQ(k.jxd(), c.jxd);
            EXPECT_EQ(k.raw[12], c.format ? 0x40 : 0);
            EXPECT_TRUE(k.sum_ok());
        }
        PROTOCOL_DeInit();
    }
}

TEST_F(V202Test, JxdCameraFlags) {
    NRF24_SetAckStatusSource(acked);
    struct Case {
        u8 channels;
        s32 ch12;
        u8 jxd;
    };
    // The camera bits switch at 5000 either way, with the limits included: -5000 gives 0x02 and
    // -4999 nothing. With 11 channels, channel 12 is ignored even at full throw.
    const Case cases[] = {{12, -5000, 0x02}, {12, -10000, 0x02}, {12, 4999, 0x00}, {12, -4999, 0x00},
                          {12, 5000, 0x01},  {11, -10000, 0x00}, {11, 10000, 0x00}};
    for (const Case &c : cases) {
        restart_trace();
        // Holds the other switches off, so that the 0x40 seen in SwitchFlags can't join the camera
        // bits.
        for (int i = 4; i < 12; i++) Channels[i] = -10000;
        Channels[11] = c.ch12;
        start(3, 1, 0, 0, c.channels);
        run_packets(1);
        auto p = packets();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].jxd(), c.jxd) << (int)c.channels << " " << c.ch12;
        PROTOCOL_DeInit();
    }
}

TEST_F(V202Test, LedBlink) {
    NRF24_SetAckStatusSource(acked);
    // Long enough for two changes at the slowest blink, 2 * 288 = 576 packets.
    enum { N = 600 };
    struct Case {
        s32 ch5;
        // Packets between two changes of the LED, so a whole on-off cycle takes twice as many.
        int period;  // 0: steadily off, -1: steadily on
    };
    const Case cases[] = {{10000, 0}, {-10000, -1}, {0, 288}, {9999, 65}};
    for (const Case &c : cases) {
        restart_trace();
        Channels[4] = c.ch5;
        start(11);
        run_packets(N);
        auto p = packets();
        ASSERT_EQ(p.size(), (size_t)N);
        std::vector<int> changes;
        // The LED step runs before the packet reads channel 5: the first
        // packet still has the start-up period.
        for (int i = 1; i < N; i++) {
            bool led = p[i].flags() & 0x0010;
            if (c.period == 0) {
                EXPECT_FALSE(led) << i;
            }
            if (c.period == -1) {
                EXPECT_TRUE(led) << i;
            }
            // The cast matters: the masked value is 0 or 16, while led compares as 0 or 1.
            // Starting at i = 2 keeps the first packet, with its start-up period, out of the
            // comparison.
            if (i > 1 && led != (bool)(p[i - 1].flags() & 0x0010)) changes.push_back(i);
        }
        if (c.period > 0) {
            // With fewer than two changes the loop below would have nothing to compare and would
            // pass silently.
            ASSERT_GE(changes.size(), 2u) << c.ch5;
            for (size_t k = 1; k < changes.size(); k++)
                EXPECT_EQ(changes[k] - changes[k - 1], c.period) << c.ch5;
        }
        PROTOCOL_DeInit();
    }
}

TEST_F(V202Test, BindingSendsFiveBindPacketsThenData) {
    NRF24_SetAckStatusSource(acked);
    struct Case {
        enum ProtoCmds cmd;
        int rebind;
        bool binds;
    };
    // Binding starts on the explicit command or on a start with the rebind option set; a plain
    // start with a fixed id goes straight to data.
    const Case cases[] = {{PROTOCMD_BIND, 0, true}, {PROTOCMD_INIT, 1, true}, {PROTOCMD_INIT, 0, false}};
    for (const Case &c : cases) {
        restart_trace();
        tunes.clear();
        Model.protocol = PROTOCOL_V202;
        Model.fixed_id = 0x55;
        Model.num_channels = 6;
        Model.proto_opts[1] = (s16)c.rebind;
        PROTOCOL_Init(1);
        if (c.cmd == PROTOCMD_BIND) PROTOCOL_Bind();
        EXPECT_EQ(PROTOCOL_Binding() != 0, c.binds);
        if (c.binds) {
            EXPECT_LE(PROTOCOL_Binding(), 20u);
        }
        // Room for five bind packets and three data packets.
        run_packets(8);
        auto p = packets();
        ASSERT_EQ(p.size(), 8u);
        // Counts the unbroken run at the front. Data packets can't be mistaken for bind ones:
        // channels at 0 give throttle byte 128, not 0.
        int bind = 0;
        while (bind < 8 && p[bind].bind()) bind++;
        EXPECT_EQ(bind, c.binds ? 5 : 0);
        for (int i = 0; i < bind; i++) {
            EXPECT_TRUE(p[i].sum_ok());
            // Packet 7 is a data packet, so the id announced while binding must be the one used in
            // flight.
            EXPECT_EQ(p[i].id(), p[7].id());
        }
        for (int i = bind; i < 8; i++) EXPECT_EQ(p[i].flags() & 0x00C0, 0);
        EXPECT_EQ(PROTOCOL_Binding(), 0u);
        if (c.binds) {
            // Order counts: one tune when binding begins, the other when it ends.
            EXPECT_EQ(tunes, (std::vector<u16>{MUSIC_TELEMALARM1, MUSIC_DONE_BINDING}));
        } else {
            EXPECT_TRUE(tunes.empty());
        }
        PROTOCOL_DeInit();
    }
}

TEST_F(V202Test, PowerChangeTakesEffectAfterAFullHopCycle) {
    NRF24_SetAckStatusSource(acked);
    start(8);
    // Leaves the 32-packet cycle partly done, so that a power change applied at once would show as
    // an early write.
    run_packets(5);
    Model.tx_power = TXPOWER_1mW;
    restart_trace();
    // Sends packets 6 to 45, past the end of the first cycle at 32 but short of the second at 64,
    // hence a single write.
    EMU_ClockAdvance(PERIOD * 40);
    auto ch = packet_channels();
    ASSERT_GE(ch.size(), 32u);
    // One RF_SETUP write, right after the 32nd packet of the cycle.
    auto w = frames_starting(0x26);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(tx(w[0]), "26 01");
    unsigned payloads_before = 0;
    // The comparison adds 1 for a payload ahead of the power write and 0 for one behind it; 32 - 5
    // = 27 are expected.
    for (unsigned i : frames_starting(NRF24L01_A0_TX_PAYLOAD, 17)) payloads_before += i < w[0];
    EXPECT_EQ(payloads_before, 27u) << "packets 6 to 32 of the cycle";
}

TEST_F(V202Test, CommandAnswers) {
    Model.fixed_id = 31337;
    // Both values are out of range; they must read 0 once the options have been fetched below.
    Model.proto_opts[0] = 3;
    Model.proto_opts[2] = -2;
    EXPECT_EQ(V202_Cmds(PROTOCMD_NUMCHAN), 12u);
    EXPECT_EQ(V202_Cmds(PROTOCMD_DEFAULT_NUMCHAN), 6u);
    EXPECT_EQ(V202_Cmds(PROTOCMD_CURRENT_ID), 31337u);
    EXPECT_EQ(V202_Cmds(PROTOCMD_CHECK_AUTOBIND), 0u);
    EXPECT_EQ((intptr_t)V202_Cmds(PROTOCMD_TELEMETRYSTATE), PROTO_TELEM_UNSUPPORTED);
    // The command interface returns an integer, which here carries the address of the option list.
    const char *const *opts = reinterpret_cast<const char *const *>(V202_Cmds(PROTOCMD_GETOPTIONS));
    ASSERT_NE(opts, nullptr);
    EXPECT_STREQ(opts[0], "Format");
    EXPECT_EQ(Model.proto_opts[0], 0);
    EXPECT_EQ(Model.proto_opts[2], 0);
    // Nothing has been started in this test, so these commands must answer 1 on an idle protocol
    // too.
    EXPECT_EQ((intptr_t)V202_Cmds(PROTOCMD_DEINIT), 1);
    EXPECT_EQ((intptr_t)V202_Cmds(PROTOCMD_RESET), 1);
}

TEST_F(V202Test, ConsoleShowsChannelsEvery256Packets) {
    NRF24_SetAckStatusSource(acked);
    const s32 ch[8] = {-10000, 0, 10000, 5000, 0, 1, -1, 7};
    // Eight values although the model flies six channels, because the printed line shows eight.
    for (int i = 0; i < 8; i++) Channels[i] = ch[i];
    start(21);
    con.fresh();
    run_packets(2);
    // The stick figures are wire bytes, so aileron at -10000 prints 127, not 0. The blink count
    // 288 comes from channel 5 at 0.
    const std::string line =
        "Raw channels: -10000, 0, 10000, 5000, 0, 1, -1, 7\n"
        "Aileron 127, elevator 128, throttle 255, rudder 191, led_blink_count 288\n";
    EXPECT_EQ(con.fresh(), line) << "printed while building the second packet";
    // Takes the count to 2 + 255 = 257; one more period brings packet 258, which is 256 after the
    // first line.
    EMU_ClockAdvance(PERIOD * 255);
    EXPECT_EQ(con.fresh(), "") << "not before packet 258";
    EMU_ClockAdvance(PERIOD);
    EXPECT_EQ(con.fresh(), line);
}
