// The NRF24L01 family: the shared chip set-up, id, binding, options,
// sticks and switches, and the command entry's common answers.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "music.h"
#include "protocol/id_seed.h"
#include "protocol/nrf24_common.h"
#include "protocol/options.h"
#include "protocol_test_util.h"
#include "support/console_reader.h"
#include "support/emu_run.h"

using radio_test::RadioTest;
using Frames = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {
// Filled by watch_tune in playing order. The vector is global and outlives a single test, so SetUp
// empties it before the observer goes in.
std::vector<u16> tunes;
void watch_tune(u16 m) {
    tunes.push_back(m);
}
}  // namespace

// Base fixture of the NRF24 tests: it enables the module, records tunes and captures the console
// around each test. Tests then drive the driver and look at the recorded bus frames through buf,
// tx() and frames_starting().
class Nrf24Test : public RadioTest {
   protected:
    // The base set-up runs first, and the module entry, the tune observer and the console capture
    // are laid on top of it.
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.module_enable[NRF24L01].port = 0xBBBBBBBBu;
        tunes.clear();
        MUSIC_SetPlayObserver(watch_tune);
        CONSOLE_CaptureBegin();
    }
    // Undone in the reverse order of SetUp. The observer is a plain function pointer held outside
    // the fixture, so it has to be taken off here or later tests would still feed tunes.
    void TearDown() override {
        CONSOLE_CaptureEnd();
        MUSIC_SetPlayObserver(nullptr);
        RadioTest::TearDown();
    }
    // Sent bytes of the frames from `from` up to the first frame starting with `stop`.
    Frames until(u8 stop, unsigned from = 0) {
        // The stop frame itself is left out. When no frame starts with it, the result runs to the
        // end of the trace.
        Frames v;
        for (unsigned i = from; i < count() && buf[i].tx[0] != stop; i++) v.push_back(tx(i));
        return v;
    }
};

// Compares the set-up traffic frame by frame, since the order of the register writes matters here
// as much as their values. A register write starts with 0x20 plus the register number, so "25 05"
// is channel 5 in RF_CH.
TEST_F(Nrf24Test, ChipSetupWritesRegistersInOrderAndEndsInBankCheck) {
    const u8 addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    struct Case {
        u8 framing;
        u8 bitrate;
        Frames head;
    };
    // Plain framing writes CONFIG 0x0E (CRC on, two bytes, power up) and XN297 only 0x02 (power
    // up). The XN297 receive address is whitened with the first five bytes of the scramble table
    // further down, taken backwards: 0x11 ^ 0x85 = 0x94, up to 0x55 ^ 0xE3 = 0xB6.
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
        // Without a new trace the second case would still see the frames of the first, and until()
        // would start in the wrong place.
        restart_trace();
        Nrf24Setup s = NRF24_SETUP_DEFAULTS;
        s.framing = c.framing;
        s.bitrate = c.bitrate;
        s.rf_ch = 5;
        s.payload_width = 15;
        s.tx_addr = addr;
        s.rx_addr = addr;
        ConsoleReader con;
        // Drops whatever was printed earlier, so the exact comparison below sees the text of this
        // set-up alone.
        con.fresh();
        EXPECT_EQ(NRF24_ChipSetup(s), 1);  // every read answers 0xFF: the clone answers
        // 0x50 is the activate command that opens the bank check, so until() cuts the trace
        // exactly where the register writes end.
        EXPECT_EQ(until(0x50), c.head) << "framing " << (int)c.framing;
        Frames f = all_tx();
        // An ASSERT, because the next two checks index two frames past the expected head.
        ASSERT_GE(f.size(), c.head.size() + 2);
        EXPECT_EQ(f[c.head.size()], "50 53");
        EXPECT_EQ(f[c.head.size() + 1], "07 FF");  // STATUS read for the bank bit
        // Activate with 0x53 toggles the register bank, so the set-up has to finish on a toggle,
        // not on a write into the other bank.
        EXPECT_EQ(f.back(), "50 53");
        EXPECT_EQ(con.fresh(), "Trying to switch banks\nBK2421 detected\n");
        EXPECT_EQ(NRF24_Framing(), c.framing);
    }
}

TEST_F(Nrf24Test, BankSetFollowsTheBitRate) {
    // Register 14 (11 bytes) belongs to the 2 Mbps set only.
    for (u8 rate : {NRF24L01_BR_1M, NRF24L01_BR_2M, NRF24L01_BR_250K}) {
        restart_trace();
        // Runs the detection alone with a given rate, so the frames in the trace come from the
        // bank check and not from a full set-up.
        NRF24_DetectBK2421ForRate(rate);
        // 0x2E is the write command for register 14 (0x20 + 14), and 12 bytes are that command
        // plus the 11 data bytes.
        bool has14 = !frames_starting(0x2E, 12).empty();
        EXPECT_EQ(has14, rate == NRF24L01_BR_2M) << (int)rate;
    }
}

TEST_F(Nrf24Test, IdFeedsFixedIdLeastSignificantByteFirst) {
    // An independent model of the id generator: start from the seed, mix in the four bytes of the
    // fixed id, lowest first, then draw four numbers. 0x01020304 is mixed as 04, 03, 02, 01.
    auto reference = [](u32 fixed) {
        u32 s = PROTO_ID_SEED;
        // A fixed id of 0 mixes nothing in, which differs from mixing four zero bytes. The draws
        // then depend on the seed alone.
        if (fixed) {
            const u8 b[4] = {(u8)fixed, (u8)(fixed >> 8), (u8)(fixed >> 16), (u8)(fixed >> 24)};
            for (u8 x : b) rand32_r(&s, x);
        }
        u32 v[4];
        for (auto &x : v) x = rand32_r(&s, 0);
        return std::vector<u32>(v, v + 4);
    };
    // The list holds zero, a pair with mirrored bytes and the all-ones value, so a skipped mix, a
    // wrong byte order or a lost high byte each shows up.
    for (u32 fixed : {0u, 1u, 0x01020304u, 0x04030201u, 0xFFFFFFFFu, 123456u}) {
        Model.fixed_id = fixed;
        u32 draws[4];
        u32 id = NRF24_MakeId(draws);
        EXPECT_EQ(std::vector<u32>(draws, draws + 4), reference(fixed)) << fixed;
        // The id is the last of the four draws. A caller that needs no draws may pass null and
        // still gets the same id, as the next check shows.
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
    NRF24_BindBegin(3, 40);
    EXPECT_NE(PROTOCOL_Binding(), 0u);
    EXPECT_EQ(tunes, std::vector<u16>{MUSIC_TELEMALARM1});
    int sent = 0;
    while (NRF24_BindActive() && sent < 10) {
        bool ended = NRF24_BindSent();
        sent++;
        EXPECT_EQ(ended, sent == 3);
    }
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EXPECT_EQ(tunes, (std::vector<u16>{MUSIC_TELEMALARM1, MUSIC_DONE_BINDING}));

    NRF24_BindBegin(0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    for (int i = 0; i < 50; i++) EXPECT_FALSE(NRF24_BindSent(0));
    EXPECT_TRUE(NRF24_BindActive());
    NRF24_BindEnd(0);
    EXPECT_FALSE(NRF24_BindActive());
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(Nrf24Test, PowerIsReappliedOnlyWhenChanged) {
    Model.tx_power = TXPOWER_150mW;
    NRF24_PowerInit();
    EXPECT_FALSE(NRF24_PowerUpdate());
    EXPECT_TRUE(frames_starting(0x26).empty());
    Model.tx_power = TXPOWER_1mW;
    NRF24L01_Initialize();
    EXPECT_TRUE(NRF24_PowerUpdate());
    EXPECT_FALSE(NRF24_PowerUpdate());  // 1 mW is now the applied power
    auto w = frames_starting(0x26);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(tx(w[0]), "26 09");  // power bits 2-1 at 0
}

// Sticks are held to -10000..10000 before scaling, so an overdriven mixer output cannot leave the
// target range of a packet field.
TEST_F(Nrf24Test, SticksClampAndScale) {
    struct Case {
        s32 in;
        s32 stick, to_0_255, to_1000_2000;
    };
    // Scaling is lo + (stick + 10000) * (hi - lo) / 20000, cut down to an integer. Centre on
    // 0..255 gives 127.5, so 127; stick 5000 gives 15000 * 255 / 20000 = 191.25, so 191, and 1750
    // on 1000..2000.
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
    // Indexes just outside the 12 channels read as a centred stick. Code that maps a missing
    // function to such an index gets neutral.
    EXPECT_EQ(NRF24_Stick(-1), 0);
    EXPECT_EQ(NRF24_Stick(12), 0);
}

TEST_F(Nrf24Test, SwitchFunctionsNeedTheChannelAndItsValueAboveZero) {
    // Each entry pairs a channel number counted from 1 with the flag it sets. The gaps between 6,
    // 9 and 12 tell a lookup by channel number from one by table position.
    const Nrf24SwitchFlag table[] = {{5, 0x01}, {6, 0x02}, {9, 0x04}, {12, 0x08}};
    struct Case {
        u8 num_channels;
        s32 ch5, ch6, ch9, ch12;
        u32 flags;
    };
    // In the second case channel 5 is at 0 and channel 6 below it, both off, while a value of 1 is
    // already on: 0x04 + 0x08 = 0x0C. With 8 channels in the model, 9 and 12 do not count however
    // high they stand, which leaves 0x03.
    const Case cases[] = {
        {12, 10000, 10000, 10000, 10000, 0x0F}, {12, 0, -10000, 1, 1, 0x0C},
        {8, 10000, 10000, 10000, 10000, 0x03},  {5, 10000, 10000, 10000, 10000, 0x01},
        {12, -1, 0, -10000, 0, 0x00},
    };
    for (const Case &c : cases) {
        Model.num_channels = c.num_channels;
        // Channels[] counts from 0 and the flag table from 1, so channel 5 is stored at index 4.
        Channels[4] = c.ch5;
        Channels[5] = c.ch6;
        Channels[8] = c.ch9;
        Channels[11] = c.ch12;
        EXPECT_EQ(NRF24_SwitchFlags(table, 4), c.flags) << (int)c.num_channels << " " << c.ch5;
    }
    // Channel numbers count from 1 to 12, and the neighbours on both sides answer off.
    EXPECT_FALSE(NRF24_ChannelOn(0));
    EXPECT_FALSE(NRF24_ChannelOn(13));
}

// Three rules apply. A list value outside its list goes back to entry 0, a number is clamped to
// the nearer limit, and a slot without an option is left alone.
TEST_F(Nrf24Test, OptionsOutsideTheirTableAreRepaired) {
    struct Case {
        const char *const *opts;
        s16 in[4];
        s16 out[4];
    };
    // The last row shows both limits: in testrf_opts 9 falls to 7, 0 rises to 1 and 51 falls to
    // 50. The cx10_opts rows sit on either side of the list end, since its 8 values run from 0 to
    // 7.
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
    // The count is the number of list entries. A number range and a slot with no option both count
    // 0, so 0 alone does not tell these two apart.
    EXPECT_EQ(NRF24_OptionCount(cx10_opts, 0), 8);
    EXPECT_EQ(NRF24_OptionCount(inav_opts, 1), 0);
    EXPECT_EQ(NRF24_OptionCount(v202_opts, 3), 0);
}

namespace {
// The argument of the last start, with -1 for "not started". Neither 0 nor 1 would do as the idle
// value, because both are real arguments.
int started = -1;
void fake_start(int bind) {
    started = bind;
}
// Differs from the fixed id set in the test, so the answer shows which of the two sources was
// used.
u32 fake_id() {
    return 0xABCDEF;
}
// Differs from both channel counts of the module entry, for the same reason as the id above.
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
    NRF24_BindBegin(0, 0xFFFFFFFFu, 0);  // a binding left over from the module before
    EXPECT_EQ(NRF24_Cmds(plain, PROTOCMD_INIT), 0u);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(NRF24_BindActive()) << "each start begins unbound";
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
    // Fills the buffer with a value that differs from the 0xFF the bus returns, so any byte
    // written by a read can be seen.
    memset(out, 0xAA, sizeof(out));
    NRF24_SetFraming(NRF24_PLAIN);
    // A width of 255 exceeds both the chip's 32-byte payload and the room offered. Cutting it down
    // would hand out rubbish as a packet, so the result is 0 and no payload read goes out.
    EXPECT_EQ(NRF24_ReceiveDynamic(out, 32), 0);
    EXPECT_TRUE(frames_starting(0x61).empty());
    EXPECT_EQ(out[0], 0xAA);
    restart_trace();
    // Asking for 40 bytes is cut to the chip's 32. The frame is then 33 long with its command
    // byte, and out[32] keeps its fill.
    EXPECT_EQ(NRF24_Receive(out, 40), 32);
    auto r = frames_starting(0x61);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(frame(r[0]).len, 33);
    EXPECT_EQ(out[32], 0xAA);
}

// ---------------------------------------------------------------- the modules over one table

namespace {
// STATUS with TX_DS only: every packet counts as acknowledged.
u8 acked() {
    // Bit 5 is TX_DS. The 0x0E below it is the pipe number field at 7, which means an empty
    // receive FIFO, so a driver finds nothing to read.
    return 0x2E;
}

using Bytes = std::vector<u8>;

// XN297 frames as a receiver sees them: 5 address bytes, the payload
// (bit-reversed, whitened) and a CRC-16.
constexpr u8 scramble[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                             0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                             0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
// CRC output XOR of whitened frames with a 5-byte address, by payload length.
u16 xn297_xorout(unsigned len) {
    // The constants exist for the payload lengths the modules below send: 15 for most, 19 for CX10
    // "Blue-A" and 21 for Q282. Another length needs its own entry here, as 0 leaves the CRC
    // unchanged and xn297_payload then has nothing valid to compare with.
    switch (len) {
        case 15:
            return 0x9BA7;
        case 19:
            return 0x61B1;
        case 21:
            return 0x7401;
        default:
            return 0;
    }
}
// Bit 0 of the input becomes bit 7 of the result, so 0xA4 (10100100) turns into 0x25 (00100101).
// Applying it twice gives the byte back.
u8 reverse(u8 b) {
    u8 r = 0;
    for (int i = 0; i < 8; i++) r = (u8)(r << 1 | ((b >> i) & 1));
    return r;
}
// CRC-16 with polynomial 0x1021, highest bit first. The caller gives the start value and applies
// any final XOR, which lets the XN297 and FQ777 readers share it.
u16 crc16(const u8 *p, size_t n, u16 crc) {
    for (size_t i = 0; i < n; i++) {
        crc ^= (u16)(p[i] << 8);
        for (int b = 0; b < 8; b++) crc = (crc & 0x8000) ? (u16)(crc << 1 ^ 0x1021) : (u16)(crc << 1);
    }
    return crc;
}
// The payload of an XN297 frame; empty when its CRC is wrong.
Bytes xn297_payload(const Bytes &f) {
    // Five address bytes, two CRC bytes and at least one payload byte make 8. The check also keeps
    // the subtraction below from wrapping around.
    if (f.size() < 8) return {};
    size_t n = f.size() - 7;
    // The CRC is taken over the address and payload as sent, still whitened, so it has to be
    // checked before the bytes are decoded.
    u16 crc = (u16)(crc16(f.data(), f.size() - 2, 0xB5D2) ^ xn297_xorout((unsigned)n));
    if (f[f.size() - 2] != (crc >> 8) || f[f.size() - 1] != (crc & 0xFF)) return {};
    Bytes p;
    // The whitening runs on from the address, so payload byte 0 uses scramble[5]. Whitening comes
    // off before the bits are turned round; the other order would give different bytes.
    for (size_t i = 0; i < n; i++) p.push_back(reverse((u8)(f[5 + i] ^ scramble[5 + i])));
    return p;
}
// FQ777 frames: whitened address, payload and CRC-16 from 0x3C18.
Bytes fq777_payload(const Bytes &f) {
    static const u8 white[15] = {0x70, 0x4F, 0x93, 0x40, 0x64, 0x74, 0x6D, 0x30,
                                 0x2B, 0xE7, 0x2D, 0x54, 0x5F, 0x8A, 0x1D};
    // The length is fixed: 5 address bytes, 8 of payload and 2 of CRC.
    if (f.size() != 15) return {};
    Bytes d(15);
    // Here the order is the opposite of XN297: the CRC covers the plain bytes and is itself
    // whitened, so all 15 bytes are decoded before the check.
    for (int i = 0; i < 15; i++) d[i] = f[i] ^ white[i];
    u16 crc = crc16(d.data(), 13, 0x3C18);
    if (d[13] != (crc >> 8) || d[14] != (crc & 0xFF)) return {};
    return Bytes(d.begin() + 5, d.begin() + 13);
}

enum Framing { PLAIN, XN297, FQ777_FRAMES };

// Readers from the layouts the modules document, giving Channels[0..3] back.
s32 from(s32 v, s32 lo, s32 hi) {
    // Maps lo..hi back to -10000..10000. For example 1750 on 1000..2000 is 750 * 20000 / 1000 -
    // 10000 = 5000. The division drops the rest, which the tolerances of the callers allow for.
    return (s32)((s64)(v - lo) * 20000 / (hi - lo)) - 10000;
}
s32 be16(const Bytes &p, int i) {
    return p[i] << 8 | p[i + 1];
}
s32 le16(const Bytes &p, int i) {
    return p[i] | p[i + 1] << 8;
}
// One step on 0..1023 is worth about 19.6 stick units, which is why this reader goes with a
// tolerance of 25.
void read_bayang(const Bytes &p, s32 *c) {
    for (int k = 0; k < 4; k++) c[k] = from(be16(p, 3 + 2 * k), 0, 1023);
}
// Three fields carry the stick value itself as a signed number. le16 returns 0..65535, so without
// the s16 cast -6000 would read as 59536. The fourth is a 0..60000 field where a step is a third
// of a unit, hence the tolerance of 1.
void read_cflie(const Bytes &p, s32 *c) {
    c[0] = (s16)le16(p, 1);
    c[1] = (s16)le16(p, 3);
    c[3] = (s16)le16(p, 5);
    c[2] = from(le16(p, 7), 0, 60000);
}
void read_inav(const Bytes &p, s32 *c) {
    for (int k = 0; k < 4; k++) c[k] = from(be16(p, 2 + 2 * k), 1000, 2000);
}
// The centre is 1497 and full travel is 497 counts either side, so 1994 reads as 10000.
void read_assan(const Bytes &p, s32 *c) {
    for (int k = 0; k < 4; k++) c[k] = (be16(p, 2 * k) - 1497) * 10000 / 497;
}
// Ten-bit values split in two: the upper eight bits are byte k, and the lower two are packed in
// byte 6 with the first channel in bits 7-6 and the fourth in bits 1-0.
void read_bluefly(const Bytes &p, s32 *c) {
    for (int k = 0; k < 4; k++) c[k] = from(p[k] << 2 | ((p[6] >> (6 - 2 * k)) & 3), 0, 1023);
}
// The bytes hold channels 3, 4, 2, 1 in this order. One step of an 8-bit field is about 78 stick
// units, so the cases allow 100.
void read_cg023(const Bytes &p, s32 *c) {
    c[2] = from(p[3], 0, 255);
    c[3] = from(p[4], 0, 255);
    c[1] = from(p[5], 0, 255);
    c[0] = from(p[6], 0, 255);
}
void read_cx10(const Bytes &p, s32 *c) {
    for (int k = 0; k < 4; k++) c[k] = from(le16(p, 5 + 2 * k), 1000, 2000);
}
void read_esky150(const Bytes &p, s32 *c) {
    for (int k = 0; k < 4; k++) c[k] = from(be16(p, 4 + 2 * k), 1000, 2000);
}
void read_esky(const Bytes &p, s32 *c) {
    for (int k = 0; k < 4; k++) c[k] = from(be16(p, 2 * k), 1000, 2000);
}
// The same channel order as read_cg023, but starting at byte 0.
void read_fq777(const Bytes &p, s32 *c) {
    c[2] = from(p[0], 0, 255);
    c[3] = from(p[1], 0, 255);
    c[1] = from(p[2], 0, 255);
    c[0] = from(p[3], 0, 255);
}

// Switch functions recovered: bit k for channel 5 + k.
u32 sw_byte(const Bytes &p, int i) {
    return p[i];
}

struct ModuleCase {
    const char *name;
    int protocol;
    s16 opts[4];
    u32 fixed_id;
    bool bind_cmd;  // PROTOCMD_BIND after the start
    bool ack;       // an acknowledging chip
    Framing framing;
    bool (*is_bind)(const Bytes &);
    unsigned data_len;
    std::vector<u32> gaps;  // repeating pattern of gaps between data packets
    int bind_packets;       // -1: binding never ends in the run
    void (*read)(const Bytes &, s32 *);
    int tolerance;
    int switch_byte;  // byte of the switch functions, -1 none
    u8 sw_value;      // its low 4 bits with channels 6 and 8 on, 5 and 7 off
    const char *console;
    u32 run_ms;
    bool binds_past_run = false;  // the binding outlasts the run (interleaved bind packets)
};

// An empty payload, which is what a failed frame check gives, matches nothing.
bool first_is(const Bytes &p, u8 v) {
    return !p.empty() && p[0] == v;
}
}  // namespace

class Nrf24ModulesTest : public Nrf24Test {
   protected:
    // The status source is global. Clearing it here also covers a test that leaves early through
    // an ASSERT.
    void TearDown() override {
        NRF24_SetAckStatusSource(nullptr);
        Nrf24Test::TearDown();
    }
    struct Sent {
        u32 ms;
        Bytes payload;
    };
    // Collects the payload writes of the trace with their times, decoded by the framing the module
    // uses.
    std::vector<Sent> sent(Framing framing) {
        std::vector<Sent> v;
        for (unsigned i : frames_starting(NRF24L01_A0_TX_PAYLOAD, 2)) {
            // The first byte on the bus is the write command and not part of the payload.
            Bytes raw(frame(i).tx + 1, frame(i).tx + frame(i).len);
            Bytes p = framing == XN297          ? xn297_payload(raw)
                      : framing == FQ777_FRAMES ? fq777_payload(raw)
                                                : raw;
            EXPECT_FALSE(p.empty()) << "frame check failed: " << tx(i);
            // A frame that fails its check is still added, with an empty payload, so the later
            // time and count checks keep their alignment.
            v.push_back({frame(i).ms, p});
        }
        return v;
    }
};

TEST_F(Nrf24ModulesTest, PacketsPeriodsBindingAndChannels) {
    static const ModuleCase cases[] = {
        {"Bayang",
         PROTOCOL_BAYANG,
         {0, 0, 0, 0},
         0x1234,
         false,
         false,
         XN297,
         [](const Bytes &p) { return first_is(p, 0xA4); },
         15,
         {450},
         10,
         read_bayang,
         25,
         1,
         0x0A,
         "",
         60000},
        {"Bayang telemetry",
         PROTOCOL_BAYANG,
         {1, 0, 0, 0},
         99,
         false,
         false,
         XN297,
         [](const Bytes &p) { return first_is(p, 0xA4); },
         15,
         {450},
         10,
         read_bayang,
         25,
         1,
         0x0A,
         "",
         60000},
        {"CFlie",
         PROTOCOL_CFlie,
         {1, 0, 0, 0},
         105,
         false,
         true,
         PLAIN,
         [](const Bytes &) { return false; },
         10,
         {10000},
         0,
         read_cflie,
         1,
         9,
         0x00,
         "cflie init\n",
         300000},
        {"iNAV",
         PROTOCOL_INAV,
         {0, 0, 0, 0},
         77,
         false,
         false,
         PLAIN,
         [](const Bytes &p) { return first_is(p, 0xAE); },
         26,
         {4000},
         4,
         read_inav,
         25,
         -1,
         0,
         "",
         200000},
        {"ASSAN",
         PROTOCOL_ASSAN,
         {0, 0, 0, 0},
         5,
         false,
         false,
         PLAIN,
         [](const Bytes &) { return false; },
         20,
         {5000, 2000},
         0,
         read_assan,
         25,
         -1,
         0,
         "",
         200000},
        {"BlueFly",
         PROTOCOL_BLUEFLY,
         {0, 0, 0, 0},
         6,
         false,
         false,
         PLAIN,
         [](const Bytes &p) { return first_is(p, 0xB1); },
         12,
         {600},
         50,  // one a period: binding lasts 8 s of protocol time, past this run
         read_bluefly,
         25,
         -1,
         0,
         "Effective id: ",
         30000,
         true},
        {"CG023",
         PROTOCOL_CG023,
         {0, 1, 0, 0},
         0,
         false,
         false,
         XN297,
         [](const Bytes &p) { return first_is(p, 0xAA); },
         15,
         {8200},
         20,
         read_cg023,
         100,
         10,
         0x0A,
         "",
         400000},
        {"YD-829",
         PROTOCOL_CG023,
         {1, 0, 0, 0},
         0,
         false,
         false,
         XN297,
         [](const Bytes &p) { return first_is(p, 0xAA); },
         15,
         {4100},
         20,
         read_cg023,
         100,
         10,
         0x0A,
         "",
         200000},
        {"CX10 Green",
         PROTOCOL_CX10,
         {0, 0, 0, 0},
         8,
         false,
         false,
         XN297,
         [](const Bytes &p) { return first_is(p, 0xAA); },
         15,
         {1316},
         4,
         read_cx10,
         25,
         13,
         0x0A,
         "",
         40000},
        {"CX10 Q282",
         PROTOCOL_CX10,
         {3, 0, 0, 0},
         8,
         false,
         false,
         XN297,
         [](const Bytes &p) { return first_is(p, 0xAA); },
         21,
         {1316},
         4,
         read_cx10,
         25,
         13,
         0x0A,
         "",
         40000},
        {"CX10 Blue-A",
         PROTOCOL_CX10,
         {1, 0, 0, 0},
         8,
         false,
         false,
         XN297,
         [](const Bytes &p) { return first_is(p, 0xAA); },
         19,
         {},
         -1,
         nullptr,
         0,
         -1,
         0,
         "",
         100000},
        {"ESky150",
         PROTOCOL_ESKY150,
         {0, 0, 0, 0},
         9,
         false,
         false,
         PLAIN,
         [](const Bytes &p) { return p.size() == 15 && p[13] == 0xBB; },
         15,
         {4800},
         0,
         read_esky150,
         25,
         12,
         0x02,
         "ESky2 protocol started\nUsing channels ",
         100000},
        {"ESky150 re-bind",
         PROTOCOL_ESKY150,
         {1, 0, 0, 0},
         9,
         false,
         false,
         PLAIN,
         [](const Bytes &p) { return p.size() == 15 && p[13] == 0xBB; },
         15,
         {4800},
         5,
         read_esky150,
         25,
         12,
         0x02,
         "ESky2 protocol started\n",
         100000},
        {"ESky",
         PROTOCOL_ESKY,
         {0, 0, 0, 0},
         10,
         false,
         false,
         PLAIN,
         [](const Bytes &p) { return p.size() == 13 && p[12] == 0xEB; },
         13,
         {3333},
         0,
         read_esky,
         25,
         -1,
         0,
         "",
         100000},
        {"ESky bind",
         PROTOCOL_ESKY,
         {0, 0, 0, 0},
         10,
         true,
         false,
         PLAIN,
         [](const Bytes &p) { return p.size() == 13 && p[12] == 0xEB; },
         13,
         {3333},
         1000,
         read_esky,
         25,
         -1,
         0,
         "",
         3400000},
        {"FQ777",
         PROTOCOL_FQ777,
         {0, 0, 0, 0},
         11,
         false,
         false,
         FQ777_FRAMES,
         [](const Bytes &p) { return first_is(p, 0x20); },
         8,
         {2000},
         20,
         read_fq777,
         100,
         4,
         0x0A,
         "",
         100000},
    };
    const s32 sticks[4] = {-6000, 3000, 8000, -2500};
    for (const ModuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        restart_trace();
        ConsoleReader con;
        con.fresh();
        NRF24_SetAckStatusSource(c.ack ? acked : nullptr);
        Model.protocol = (u8)c.protocol;
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.opts[i];
        Model.fixed_id = c.fixed_id;
        PROTOCOL_Load(0);
        Model.num_channels = (u8)PROTOCOL_NumChannels();
        for (int i = 0; i < 4; i++) Channels[i] = sticks[i];
        for (int i = 4; i < 12; i++) Channels[i] = (i % 2) ? 10000 : -10000;  // channels 6, 8, ... on
        PROTOCOL_Init(1);
        if (c.bind_cmd) PROTOCOL_Bind();
        EMU_ClockAdvance(c.run_ms);
        std::vector<Sent> s = sent(c.framing);
        ASSERT_GE(s.size(), 3u);
        std::string out = con.fresh();
        EXPECT_NE(out.find("Trying to switch banks\nBK2421 detected\n"), std::string::npos);
        if (*c.console) {
            EXPECT_NE(out.find(c.console), std::string::npos) << out.substr(0, 300);
        }

        int binds = 0;
        std::vector<Sent> data;
        for (const Sent &k : s) {
            if (c.is_bind(k.payload))
                binds++;
            else
                data.push_back(k);
        }
        if (c.bind_packets < 0) {
            EXPECT_TRUE(data.empty());
            EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
            continue;
        }
        EXPECT_EQ(binds, c.bind_packets);
        if (c.binds_past_run) {
            EXPECT_NE(PROTOCOL_Binding(), 0u) << "binding goes on";
        } else {
            EXPECT_EQ(PROTOCOL_Binding(), 0u) << "binding is over";
        }
        ASSERT_GE(data.size(), 2 * c.gaps.size() + 1);
        for (size_t i = 1; i < data.size(); i++) {
            EXPECT_EQ(data[i].payload.size(), c.data_len);
            EXPECT_EQ(data[i].ms - data[i - 1].ms, c.gaps[(i - 1) % c.gaps.size()]) << "packet " << i;
        }
        s32 got[4];
        c.read(data.back().payload, got);
        for (int k = 0; k < 4; k++) EXPECT_NEAR(got[k], sticks[k], c.tolerance) << "channel " << k + 1;
        if (c.switch_byte >= 0) {
            EXPECT_EQ(sw_byte(data.back().payload, c.switch_byte) & 0x0F, c.sw_value);
        }
        PROTOCOL_DeInit();
    }
}

// ---------------------------------------------------------------- end to end in the headless emulator

namespace {
// Trace line "<ms> NRF24L01 tx <bytes> rx <bytes>": the payload writes.
std::vector<std::pair<u32, Bytes>> trace_payloads(const std::string &text) {
    std::vector<std::pair<u32, Bytes>> v;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        u32 ms;
        std::string module, word;
        // Lines of other modules, or with another layout, are skipped without an error, so the
        // trace may mix several sources.
        if (!(in >> ms >> module >> word) || module != "NRF24L01" || word != "tx") continue;
        Bytes b;
        while (in >> word && word != "rx") b.push_back((u8)std::stoul(word, nullptr, 16));
        // The command byte is cut off, which leaves the same bytes that Nrf24ModulesTest::sent()
        // hands to the decoders.
        if (b.size() > 1 && b[0] == NRF24L01_A0_TX_PAYLOAD) v.push_back({ms, Bytes(b.begin() + 1, b.end())});
    }
    return v;
}

std::vector<std::vector<s32>> printed_channels(const std::string &out) {
    std::vector<std::vector<s32>> v;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests for a prefix only. The 9 in the substr below is the length
        // of that prefix.
        if (line.rfind("channels:", 0) != 0) continue;
        std::istringstream in(line.substr(9));
        std::vector<s32> c;
        s32 x;
        while (in >> x) c.push_back(x);
        v.push_back(c);
    }
    return v;
}
}  // namespace

// Follows a stick from a key press through the mixer to the transmitted packet by comparing the
// channels the emulator prints with those decoded from its radio trace.
TEST(Nrf24EndToEnd, SticksMovedByKeysReachThePackets) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    struct Case {
        const char *name;
        Framing framing;
        // Leaves out bind packets, and also frames that failed their check, since these decode to
        // an empty payload. The count of seen packets below makes sure that not everything was
        // dropped.
        bool (*is_data)(const Bytes &);
        void (*read)(const Bytes &, s32 *);
        int tolerance;
    };
    const Case cases[] = {
        {"Bayang", XN297, [](const Bytes &p) { return first_is(p, 0xA5); }, read_bayang, 25},
        {"iNAV", PLAIN, [](const Bytes &p) { return first_is(p, 0x11); }, read_inav, 25},
        {"ESky", PLAIN, [](const Bytes &p) { return p.size() == 13 && p[12] != 0xEB; }, read_esky, 25},
        {"FQ777", FQ777_FRAMES, [](const Bytes &p) { return p.size() == 8 && p[0] != 0x20; }, read_fq777,
         100},
    };
    // The first print at 45000 (after the longest binding), the keys take 100
    // each, the second print at 55400.
    const std::string script =
        "wait 45000\nprint channels\nkey r\nkey r\nkey e\nkey w\nwait 10000\nprint channels\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each module keeps its model file and trace apart from those of the other
        // cases.
        const fs::path dir = emurun::fresh_dir(std::string("tarvix-nrf24-") + c.name);
        fs::create_directories(dir / "data" / "models");
        std::ofstream(dir / "data" / "hardware.ini") << "[modules]\nenable-NRF24L01=A15\nhas_pa-NRF24L01=1\n";
        std::ofstream model(dir / "data" / "models" / "model1.ini");
        model << "name=Trace\nmixermode=Advanced\ntype=plane\n[radio]\nprotocol=" << c.name
              << "\nnum_channels=6\nfixed_id=4242\n";
        const char *src[4] = {"AIL", "ELE", "THR", "RUD"};
        for (int i = 0; i < 4; i++)
            model << "[channel" << i + 1 << "]\ntemplate=simple\n[mixer]\nsrc=" << src[i] << "\ndest=Ch"
                  << i + 1 << "\n";
        // The file has to be written out before the emulator starts and reads it.
        model.close();
        auto r = emurun::run_script(dir, script, "data", "--mute --trace-radio trace", true);
        ASSERT_EQ(r.status, 0) << r.out.substr(0, 400);
        auto printed = printed_channels(r.out);
        ASSERT_EQ(printed.size(), 2u);
        // If the keys had no effect, both windows would hold the same sticks and the second would
        // prove nothing new.
        ASSERT_NE(printed[0], printed[1]) << "the keys moved the sticks";
        auto sent = trace_payloads(scratch::slurp(dir / "trace"));
        // The first window closes just before the print at 45000. The four keys end at 45400, so
        // the second opens at 46000 with the sticks at rest and closes before the print at 55400.
        const u32 windows[2][2] = {{42000, 44950}, {46000, 55350}};
        for (int w = 0; w < 2; w++) {
            int seen = 0;
            for (const auto &[ms, raw] : sent) {
                if (ms < windows[w][0] || ms > windows[w][1]) continue;
                Bytes p = c.framing == XN297          ? xn297_payload(raw)
                          : c.framing == FQ777_FRAMES ? fq777_payload(raw)
                                                      : raw;
                if (!c.is_data(p)) continue;
                s32 got[4];
                c.read(p, got);
                for (int k = 0; k < 4; k++)
                    EXPECT_NEAR(got[k], printed[w][k], c.tolerance) << "print " << w << " ch " << k;
                seen++;
            }
            EXPECT_GT(seen, 0) << "data packets in window " << w;
        }
    }
}

// Asks each module's command function directly, without starting the module, so the answers must
// come from its table and the model alone.
TEST_F(Nrf24Test, CommandAnswersOfEachModule) {
    struct Case {
        int protocol;
        ProtoCmd cmds;
        uintptr_t numchan, defchan, autobind;
        const char *const *opts;
        intptr_t telem;  // with all options 0
        uintptr_t telem_type;
    };
    const intptr_t U = PROTO_TELEM_UNSUPPORTED;
    const Case cases[] = {
        {PROTOCOL_V202, V202_Cmds, 12, 6, 0, v202_opts, U, 0},
        {PROTOCOL_CFlie, CFlie_Cmds, 5, 5, 0, cflie_opts, PROTO_TELEM_OFF, TELEM_DSM},
        {PROTOCOL_ESKY150, ESKY150_Cmds, 7, 4, 0, ESKY2_PROTOCOL_OPTIONS, U, 0},
        {PROTOCOL_ESKY, ESKY_Cmds, 6, 6, 0, nullptr, U, 0},
        {PROTOCOL_BLUEFLY, BlueFly_Cmds, 6, 6, 0, nullptr, U, 0},
        {PROTOCOL_CX10, CX10_Cmds, 12, 5, 1, cx10_opts, U, 0},
        {PROTOCOL_CG023, CG023_Cmds, 9, 9, 1, cg023_opts, U, 0},
        {PROTOCOL_BAYANG, Bayang_Cmds, 11, 11, 1, bay_opts, PROTO_TELEM_OFF, TELEM_DSM},
        {PROTOCOL_ASSAN, ASSAN_Cmds, 8, 8, 0, nullptr, U, 0},
        {PROTOCOL_FQ777, FQ777_Cmds, 10, 10, 1, fq777_opts, U, 0},
        {PROTOCOL_INAV, INAV_Cmds, 16, 16, 1, inav_opts, PROTO_TELEM_ON, TELEM_DSM},
    };
    for (const Case &c : cases) {
        Model.protocol = (u8)c.protocol;
        Model.fixed_id = 0x5A5A;
        // The telemetry answer follows option 0, so the options go to 0 to match the expected
        // column.
        for (auto &o : Model.proto_opts) o = 0;
        SCOPED_TRACE(ProtocolNames[c.protocol]);
        EXPECT_EQ(c.cmds(PROTOCMD_NUMCHAN), c.numchan);
        EXPECT_EQ(c.cmds(PROTOCMD_DEFAULT_NUMCHAN), c.defchan);
        EXPECT_EQ(c.cmds(PROTOCMD_CHECK_AUTOBIND), c.autobind);
        EXPECT_EQ(c.cmds(PROTOCMD_GETOPTIONS), reinterpret_cast<uintptr_t>(c.opts));
        EXPECT_EQ((intptr_t)c.cmds(PROTOCMD_TELEMETRYSTATE), c.telem);
        EXPECT_EQ(c.cmds(PROTOCMD_TELEMETRYTYPE), c.telem_type);
        if (c.protocol != PROTOCOL_ESKY) {
            EXPECT_EQ(c.cmds(PROTOCMD_CURRENT_ID), 0x5A5Au);
        }
        EXPECT_EQ(c.cmds(PROTOCMD_SETOPTIONS), 0u);
        EXPECT_EQ((intptr_t)c.cmds(PROTOCMD_RESET), 1);
    }
    // Through the manager, as the pages ask: iNAV's count is capped at 12.
    Model.protocol = PROTOCOL_INAV;
    PROTOCOL_Load(0);
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 12);
}

TEST_F(Nrf24Test, AnyFixedIdGivesUsableChannels) {
    // Every RF_CH written stays inside the chip's 126 channels and the
    // packets carry what the module documents, whatever the fixed id.
    const int protocols[] = {PROTOCOL_V202,    PROTOCOL_BAYANG,  PROTOCOL_CFlie, PROTOCOL_INAV,
                             PROTOCOL_ASSAN,   PROTOCOL_BLUEFLY, PROTOCOL_CG023, PROTOCOL_CX10,
                             PROTOCOL_ESKY150, PROTOCOL_ESKY,    PROTOCOL_FQ777};
    // Small values, neighbours such as 99 and 100, and both sides of the sign bit. An id held in a
    // signed 32-bit number would turn negative from 0x80000000 on, and a remainder taken from it
    // could fall outside the channel range.
    const u32 ids[] = {0, 1, 99, 100, 299, 300, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 123456789};
    for (int p : protocols) {
        for (u32 id : ids) {
            restart_trace();
            Model.protocol = (u8)p;
            Model.fixed_id = id;
            for (auto &o : Model.proto_opts) o = 0;
            Model.num_channels = 8;
            PROTOCOL_Init(1);
            EMU_ClockAdvance(100000);
            unsigned writes = 0;
            for (unsigned i : frames_starting(0x25, 2)) {
                if (frame(i).len != 2) continue;  // the BK2421 bank-1 register 5
                // The register counts from 0, so 125 is the last of the 126 channels.
                EXPECT_LE(frame(i).tx[1], 125) << ProtocolNames[p] << " id " << id;
                writes++;
            }
            // Makes sure the range check above ran at least once for this id.
            EXPECT_GT(writes, 0u) << ProtocolNames[p];
            // Fails only for a module other than ASSAN that wrote no payload at all. ASSAN may
            // stay silent here.
            EXPECT_FALSE(frames_starting(NRF24L01_A0_TX_PAYLOAD, 2).empty() && p != PROTOCOL_ASSAN)
                << ProtocolNames[p] << " sends";
            PROTOCOL_DeInit();
        }
    }
}

TEST_F(Nrf24Test, ModulesThatWaitForTheReceiver) {
    // On the echo bus no receiver ever answers: these bind for ever without
    // sending data (ASSAN listens, CFlie searches, CX10 "Blue-A" asks).
    struct Case {
        int protocol;
        s16 opt0;
        u32 fixed_id;
        bool bind_cmd;
        u8 channel;    // the RF_CH they stay on
        int max_sent;  // payloads written in the run
    };
    // The limits differ because waiting differs: ASSAN writes no payload, CFlie at most the one
    // search packet, and CX10 keeps sending its request, bounded here at 1000.
    const Case cases[] = {
        {PROTOCOL_ASSAN, 0, 5, true, 3, 0},
        {PROTOCOL_CFlie, 0, 0, false, 0, 1},
        {PROTOCOL_CX10, 1, 5, false, 2, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ProtocolNames[c.protocol]);
        restart_trace();
        Model.protocol = (u8)c.protocol;
        Model.fixed_id = c.fixed_id;
        for (auto &o : Model.proto_opts) o = 0;
        Model.proto_opts[0] = c.opt0;
        PROTOCOL_Init(1);
        if (c.bind_cmd) PROTOCOL_Bind();
        EMU_ClockAdvance(100000);
        // The mark of a binding without an end, still standing after the whole run.
        EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
        unsigned sent = (unsigned)frames_starting(NRF24L01_A0_TX_PAYLOAD, 2).size();
        EXPECT_LE(sent, (unsigned)c.max_sent);
        for (unsigned i : frames_starting(0x25, 2)) {
            if (frame(i).len != 2) continue;  // the BK2421 bank-1 register 5
            // Checks each channel write in the run, so a module that hopped away while waiting and
            // came back would fail as well.
            EXPECT_EQ(frame(i).tx[1], c.channel);
        }
        PROTOCOL_DeInit();
    }
    // The CFlie search packet: one byte at 250 kbps; an acknowledge ends the search.
    restart_trace();
    // Set before the start, so the first search packet already meets an acknowledging chip.
    NRF24_SetAckStatusSource(acked);
    Model.protocol = PROTOCOL_CFlie;
    Model.fixed_id = 0;
    PROTOCOL_Init(1);
    EMU_ClockAdvance(20000);
    auto w = frames_starting(NRF24L01_A0_TX_PAYLOAD, 2);
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(tx(w[0]), "A0 FF");
    // The command byte and the 10 payload bytes that the CFlie row of the packet test expects.
    EXPECT_EQ(frame(w[1]).len, 11);  // then data packets
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    // This test uses the plain Nrf24Test fixture, whose TearDown does not reset the status source.
    NRF24_SetAckStatusSource(nullptr);
}

// ESky sends its next packet only after STATUS shows the last one as sent. The test runs it with
// the flag, then without it, then with it again.
TEST_F(Nrf24Test, EskyWaitsForTheSentFlag) {
    Model.protocol = PROTOCOL_ESKY;
    Model.fixed_id = 3;
    PROTOCOL_Init(1);
    // Four periods and a margin of 100, too short for a fifth packet.
    EMU_ClockAdvance(3333 * 4 + 100);
    EXPECT_EQ(frames_starting(NRF24L01_A0_TX_PAYLOAD, 2).size(), 4u) << "the echo bus shows TX_DS";
    // STATUS without TX_DS: no packet more, a poll every 100.
    NRF24_SetAckStatusSource([]() -> u8 { return 0x0E; });
    restart_trace();
    EMU_ClockAdvance(13333);
    EXPECT_TRUE(frames_starting(NRF24L01_A0_TX_PAYLOAD, 2).empty());
    auto polls = frames_starting(NRF24L01_07_STATUS, 2);
    // 13333 at a poll every 100 would be about 133 polls. The lower limit of 90 leaves room while
    // the exact spacing is checked below.
    ASSERT_GE(polls.size(), 90u);
    for (size_t i = 1; i < polls.size(); i++) EXPECT_EQ(frame(polls[i]).ms - frame(polls[i - 1]).ms, 100u);
    NRF24_SetAckStatusSource(nullptr);
    restart_trace();
    // Long enough for the next poll to find the flag, and far shorter than the period of 3333, so
    // exactly one packet fits.
    EMU_ClockAdvance(200);
    EXPECT_EQ(frames_starting(NRF24L01_A0_TX_PAYLOAD, 2).size(), 1u) << "sends again once the flag shows";
}

// Pairs each packet with the channel last written before it and compares that with the hop
// sequence, counted from the first packet after the start.
TEST_F(Nrf24ModulesTest, HopChannelsFollowTheId) {
    // The channel written before each packet, against the channels a
    // receiver derives from what the packets carry.
    struct Case {
        const char *name;
        int protocol;
        s16 opt0;
        Framing framing;
        // Expected channel of packet i (bind packets included), from the packets.
        int (*expect)(const std::vector<Bytes> &all, size_t i);
    };
    static const Case cases[] = {
        {"Bayang", PROTOCOL_BAYANG, 0, XN297,
         [](const std::vector<Bytes> &all, size_t i) {
             // The address byte is read from packet 0, which has to be a bind packet. A byte of
             // 0x25 gives 5 + 16 = 21 and the cycle 0, 21, 53, 85. The largest value is 47 + 64 =
             // 111.
             int a = (all[0][1] & 0x1F) + 16;  // bind packet: address byte 0
             const int cycle[4] = {0, a, a + 32, a + 64};
             return cycle[i % 4];
         }},
        {"ESky150", PROTOCOL_ESKY150, 0, PLAIN,
         [](const std::vector<Bytes> &all, size_t i) {
             // The seed is the first four payload bytes, lowest first. Each channel serves two
             // packets in a row: a seed of 100 leaves 100 % 37 = 26, so the sequence is 28, 28,
             // 68, 68.
             u32 seed = (u32)all[i][0] | (u32)all[i][1] << 8 | (u32)all[i][2] << 16 | (u32)all[i][3] << 24;
             return (int)(seed % 37) + ((i / 2) % 2 ? 42 : 2);
         }},
        {"ESky", PROTOCOL_ESKY, 0, PLAIN,
         [](const std::vector<Bytes> &all, size_t i) {
             // Byte 12 carries the channel code. With 10 in it the six steps are 12, 12, 50, 12,
             // 50, 50, so the two channels do not simply alternate.
             int c = all[i][12];
             const int seq[6] = {2 + c, 2 + c, 40 + c, 2 + c, 40 + c, 40 + c};
             return seq[i % 6];
         }},
        {"CX10 Green", PROTOCOL_CX10, 0, XN297,
         [](const std::vector<Bytes> &all, size_t i) {
             if (i < 4) return 2;  // bind channel
             // The four bind packets are taken off first, since the hop cycle starts anew with the
             // first data packet.
             size_t k = (i - 4) % 4;
             // Each channel uses the low half of its own payload byte and has its own block of 16,
             // from 3..18 for the first up to 51..66 for the fourth, so two of them cannot
             // coincide.
             return 3 + (all[i][1 + k] & 0x0F) + 16 * (int)k;
         }},
        {"CX10 Q282", PROTOCOL_CX10, 3, XN297,
         [](const std::vector<Bytes> &, size_t i) { return i < 4 ? 2 : 70 + 2 * (int)((i - 4) % 4); }},
        {"CX10 MK33041", PROTOCOL_CX10, 6, XN297,
         [](const std::vector<Bytes> &, size_t i) { return i < 4 ? 2 : 72 + 2 * (int)((i - 4) % 4); }},
    };
    for (u32 id : {7u, 0xC0FFEEu, 0xFFFFFFFFu}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(id));
            restart_trace();
            Model.protocol = (u8)c.protocol;
            for (auto &o : Model.proto_opts) o = 0;
            Model.proto_opts[0] = c.opt0;
            Model.fixed_id = id;
            Model.num_channels = 6;
            PROTOCOL_Init(1);
            EMU_ClockAdvance(60000);
            std::vector<Bytes> all;
            std::vector<int> channel;
            // No channel written yet. A packet sent before the first channel write would keep -1
            // and fail the comparison.
            int ch = -1;
            for (unsigned i = 0; i < count(); i++) {
                // The length test skips the longer write to the same register number in the other
                // bank.
                if (buf[i].len == 2 && buf[i].tx[0] == 0x25) ch = buf[i].tx[1];
                if (buf[i].len > 1 && buf[i].tx[0] == NRF24L01_A0_TX_PAYLOAD) {
                    Bytes raw(buf[i].tx + 1, buf[i].tx + buf[i].len);
                    all.push_back(c.framing == XN297 ? xn297_payload(raw) : raw);
                    channel.push_back(ch);
                }
            }
            // Twelve packets give two rounds of the six-step ESky sequence, and two hop cycles
            // after the four CX10 bind packets.
            ASSERT_GE(all.size(), 12u);
            for (size_t i = 0; i < all.size(); i++) {
                // An ASSERT, because the expected-channel functions index into the payload.
                ASSERT_FALSE(all[i].empty());
                EXPECT_EQ(channel[i], c.expect(all, i)) << "packet " << i;
            }
            PROTOCOL_DeInit();
        }
    }
}

TEST_F(Nrf24ModulesTest, PowerChangesReachTheChipWhileFlying) {
    const int protocols[] = {PROTOCOL_V202,    PROTOCOL_BAYANG,  PROTOCOL_CFlie, PROTOCOL_INAV,
                             PROTOCOL_ASSAN,   PROTOCOL_BLUEFLY, PROTOCOL_CG023, PROTOCOL_CX10,
                             PROTOCOL_ESKY150, PROTOCOL_ESKY,    PROTOCOL_FQ777};
    // Some modules wait for an acknowledge or the sent flag, so the chip reports every packet as
    // sent to keep them all running.
    NRF24_SetAckStatusSource(acked);
    for (int p : protocols) {
        SCOPED_TRACE(ProtocolNames[p]);
        Model.protocol = (u8)p;
        for (auto &o : Model.proto_opts) o = 0;
        Model.fixed_id = 105;
        Model.num_channels = 6;
        Model.tx_power = TXPOWER_150mW;
        PROTOCOL_Init(1);
        EMU_ClockAdvance(200000);  // past binding
        // Drops the start-up writes to RF_SETUP. What is left shows whether the periodic code
        // writes the register again without need.
        restart_trace();
        EMU_ClockAdvance(200000);
        EXPECT_TRUE(frames_starting(0x26, 2).empty()) << "unchanged power is not written again";
        Model.tx_power = TXPOWER_3mW;
        EMU_ClockAdvance(200000);
        auto w = frames_starting(0x26, 2);
        // Many packets go out in this time, and still one write is expected: the new power is
        // remembered once it is applied.
        ASSERT_EQ(w.size(), 1u);
        // The mask keeps the two power bits. 1mW uses 0 there, so 3mW is the next step.
        EXPECT_EQ(frame(w[0]).tx[1] & 0x06, 0x02) << "power bits for 3mW";
        PROTOCOL_DeInit();
    }
}

TEST_F(Nrf24ModulesTest, BayangListensFourTimesPerPacketWithTelemetry) {
    for (int telem : {0, 1}) {
        SCOPED_TRACE(telem);
        restart_trace();
        // Clears values left by earlier runs, so the checks below show what this run stored.
        memset(&Telemetry, 0, sizeof(Telemetry));
        Model.protocol = PROTOCOL_BAYANG;
        for (auto &o : Model.proto_opts) o = 0;
        Model.proto_opts[0] = (s16)telem;
        Model.fixed_id = 3;
        Model.num_channels = 11;
        PROTOCOL_Init(1);
        // Time for 200 packets at the Bayang period of 450. With telemetry on that means about 800
        // payload reads, and without it next to none.
        EMU_ClockAdvance(450 * 200);
        size_t packets = frames_starting(NRF24L01_A0_TX_PAYLOAD, 2).size();
        size_t reads = frames_starting(NRF24L01_61_RX_PAYLOAD, 2).size();
        EXPECT_NEAR((double)packets, 200.0, 1.0);
        EXPECT_NEAR((double)reads, telem ? 4.0 * (double)packets : 0.0, 4.0);
        // What the echo bus hands back is no receiver packet.
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 0);
        EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_VOLT1));
        EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_FRAMELOSS));
        PROTOCOL_DeInit();
    }
}
