/*
 * Runs the data logger on a datalog.bin in a scratch directory and compares the file byte by byte.
 * The log is a 19-byte header (three bytes and a 16-byte item mask) followed by records, each a
 * 0xFF marker and the chosen items in item order; a 0 where a block should start ends it. A test
 * typically prepares the file, picks the items, calls init() and then run(), which moves a virtual
 * clock in 100 ms steps. Model, Telemetry, the mixer inputs and the clock are globals that SetUp
 * puts into a known state.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datalog.h"
#include "support/scratch_dir.h"
#include "target.h"
#include "telemetry.h"
#include "timer.h"
#include "mixer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<u8>;

constexpr u8 ENABLE_INPUT = 5;

class DatalogTest : public ::testing::Test {
   protected:
    scratch::Cwd scratch_;
    void SetUp() override {
        // The log is opened by a relative name, so the working directory must be the scratch one
        // first; a fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(scratch_.enter("tarvix-dlog"));
        memset(&Model, 0, sizeof(Model));
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (int i = 0; i <= NUM_SOURCES; i++) MIXER_GetInputs()[i] = 0;
        MIXER_GetInputs()[ENABLE_INPUT] = 10000;
        Model.datalog.enable = ENABLE_INPUT;
        // The virtual clock is running before RTC_Init and TIMER_Init, so a start time they take
        // does not depend on real time.
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        EMU_ClockSetMs(100000);
        RTC_Init();
        TIMER_Init();
    }
    void TearDown() override {
        // Closes the log before its directory is left, then switches the virtual clock off for
        // later tests.
        DATALOG_Close();
        EMU_ClockSetVirtual(0);
        scratch_.leave();
    }
    // Writes size zero bytes with content laid over the front, so content must not be longer than
    // size. The temporary stream closes at the end of its statement, and the logger finds the
    // whole file.
    static void make_file(size_t size, const Bytes &content = {}) {
        Bytes b(size, 0);
        std::copy(content.begin(), content.end(), b.begin());
        std::ofstream("datalog.bin", std::ios::binary)
            .write((const char *)b.data(), (std::streamsize)b.size());
    }
    static Bytes file() {
        std::ifstream f("datalog.bin", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    static void init() {
        CONSOLE_CaptureBegin();
        DATALOG_Init();
        CONSOLE_CaptureEnd();
    }
    // The clock moves before each update, so run(100) is one update 100 ms later. Timers are not
    // updated here.
    static void run(u32 ms) {
        for (u32 t = 0; t < ms; t += 100) {
            EMU_ClockSetMs(CLOCK_getms() + 100);
            DATALOG_Update();
        }
    }
    // Replaces the whole mask without telling the logger that it changed.
    static void set_items(std::initializer_list<unsigned> items) {
        memset(Model.datalog.source, 0, sizeof(Model.datalog.source));
        for (unsigned i : items) DATALOG_ApplyMask(i, 1);
    }
    static Bytes header(u8 rate, const u8 *mask) {
        Bytes h = {2, 12, rate};
        h.insert(h.end(), mask, mask + NUM_DATALOG_SOURCE_BYTES);
        return h;
    }
    static Bytes le32(u32 v) { return {(u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)}; }
};

TEST_F(DatalogTest, SizesNamesAndMask) {
    // A null mask gives the size of all items: 62 of 2 bytes, 61 of 1, one of 8 and 4 of 4 make
    // 209, without the marker.
    EXPECT_EQ(DATALOG_GetSize(nullptr), 209u);
    set_items({DLOG_TIMERS, DLOG_TIME});
    EXPECT_EQ(DATALOG_GetSize(Model.datalog.source), 6u);
    EXPECT_EQ(Model.datalog.source[0], 0x01);
    // Item i is bit i % 8 of byte i / 8; DLOG_TIME is item 127, hence bit 7 of byte 15.
    EXPECT_EQ(Model.datalog.source[15], 0x80);
    DATALOG_ApplyMask(DLOG_TIME, 0);
    DATALOG_ApplyMask(200, 1);  // no such item: nothing changes
    EXPECT_EQ(DATALOG_GetSize(Model.datalog.source), 2u);

    struct Case {
        unsigned item;
        const char *name;
    } names[] = {{0, "Timer1"},
                 {3, "Timer4"},
                 {4, "TelemV1"},
                 {DLOG_GPSLOC, "GPS Coords"},
                 {DLOG_GPSALT, "GPS Alt."},
                 {DLOG_GPSSPEED, "GPS Speed"},
                 {DLOG_GPSTIME, "GPS Time"},
                 {DLOG_TIME, "RTC Time"}};
    TELEMETRY_SetType(TELEM_DEVO);
    char buf[40];
    for (const auto &n : names) EXPECT_STREQ(DATALOG_Source(buf, n.item), n.name) << n.item;
    EXPECT_STREQ(DATALOG_RateString(DLOG_RATE_1MIN), "60 sec");
    EXPECT_STREQ(DATALOG_RateString(DLOG_RATE_1SEC), "1 sec");
    EXPECT_STREQ(DATALOG_RateString(5), "");
}

TEST_F(DatalogTest, RecordOfATimerAndTheClock) {
    make_file(100);
    // Reset loads a permanent timer with its stored value. 12345678 ms is logged as 12345 whole
    // seconds, 0x3039, low byte first: 39 30.
    Model.timer[0] = {0, 0, 0, 12345678, TIMER_PERMANENT};
    TIMER_Reset(0);
    set_items({DLOG_TIMERS, DLOG_TIME});
    RTC_SetValue(0x0A0B0C0D);
    init();
    EXPECT_EQ(DATALOG_Remaining(), 100);
    run(100);
    const u32 clock = RTC_GetValue();
    Bytes want = header(0, Model.datalog.source);
    Bytes rec = {0xFF, 0x39, 0x30};  // 12345 s
    Bytes c = le32(clock);
    rec.insert(rec.end(), c.begin(), c.end());
    want.insert(want.end(), rec.begin(), rec.end());
    want.resize(100, 0);
    EXPECT_EQ(file(), want);
    EXPECT_EQ(DATALOG_Remaining(), 100 - 19 - 7);
}

TEST_F(DatalogTest, EveryItemInItsPlace) {
    make_file(400);
    memset(Model.datalog.source, 0xFF, sizeof(Model.datalog.source));
    TELEMETRY_SetType(TELEM_DEVO);
    Model.timer[3] = {0, 0, 0, 2000000, TIMER_PERMANENT};  // 2000 s
    TIMER_Reset(3);
    Telemetry.value[1] = 0x12345;   // low 16 bits are kept
    Telemetry.value[58] = -2;       // the last telemetry item
    MIXER_GetInputs()[1] = -10000;  // input 1
    MIXER_GetInputs()[31] = 4567;   // the last input
    Telemetry.gps = {-1000, 2000, 3000, 4000, 5000, 0, 0};
    init();
    run(100);
    const Bytes f = file();
    ASSERT_EQ(f.size(), 400u);
    // Offsets from here count the marker as 0: timers start at 1, telemetry at 1 + 4 * 2 = 9,
    // inputs at 9 + 58 * 2 = 125 and GPS at 125 + 61 = 186. Telemetry and inputs are numbered from
    // 1, so telemetry value k is at 9 + (k - 1) * 2.
    const u8 *r = f.data() + 19;
    EXPECT_EQ(r[0], 0xFF);
    EXPECT_EQ(r[1 + 6], 0xD0);  // timer 4: 2000 = 0x07D0
    EXPECT_EQ(r[1 + 7], 0x07);
    EXPECT_EQ(r[9], 0x45);  // telemetry 1
    EXPECT_EQ(r[10], 0x23);
    EXPECT_EQ(r[9 + 57 * 2], 0xFE);  // telemetry 58
    EXPECT_EQ(r[9 + 57 * 2 + 1], 0xFF);
    EXPECT_EQ((s8)r[125], -100);  // input 1
    EXPECT_EQ((s8)r[125 + 30], 45);
    EXPECT_EQ((s8)r[125 + ENABLE_INPUT - 1], 100);
    // Latitude and longitude form one 8-byte item; -1000 is 0xFFFFFC18, low byte first.
    EXPECT_EQ(Bytes(r + 186, r + 194), (Bytes{0x18, 0xFC, 0xFF, 0xFF, 0xD0, 0x07, 0, 0}));
    EXPECT_EQ(Bytes(r + 194, r + 198), le32(3000));
    EXPECT_EQ(Bytes(r + 198, r + 202), le32(4000));
    EXPECT_EQ(Bytes(r + 202, r + 206), le32(5000));
    EXPECT_EQ(Bytes(r + 206, r + 210), le32(RTC_GetValue()));
    EXPECT_EQ(f[19 + 210], 0);
}

TEST_F(DatalogTest, SourceItemsArePercentClamped) {
    make_file(200);
    set_items({DLOG_INPUTS + 0});
    // The value is divided by 100 towards zero and held to the range of a signed byte: -150
    // becomes -1, -50 becomes 0, and 20000 stops at 127.
    struct Case {
        s32 value;
        s8 logged;
    } cases[] = {{10000, 100}, {-12800, -128}, {-30000, -128}, {12799, 127},
                 {20000, 127}, {-50, 0},       {-150, -1}};
    init();
    for (const auto &c : cases) {
        MIXER_GetInputs()[1] = c.value;
        // The first record comes at 0.1 s and the next ones a second apart, so each run adds
        // exactly one record of marker and value, 2 bytes.
        run(1000);
    }
    const Bytes f = file();
    for (size_t i = 0; i < ARRAY_COUNT(cases); i++) {
        EXPECT_EQ(f[19 + 2 * i], 0xFF);
        EXPECT_EQ((s8)f[19 + 2 * i + 1], cases[i].logged) << cases[i].value;
    }
}

TEST_F(DatalogTest, FillsTheFileAndStops) {
    make_file(1000);
    memset(Model.datalog.source, 0xFF, sizeof(Model.datalog.source));
    init();
    run(20000);
    const Bytes f = file();
    ASSERT_EQ(f.size(), 1000u);
    // A full record takes 210 bytes: 19 + 4 * 210 = 859, and the 141 bytes left cannot hold a
    // fifth.
    EXPECT_EQ(DATALOG_Remaining(), 1000 - 859);
    for (int i = 0; i < 4; i++) EXPECT_EQ(f[19 + 210 * i], 0xFF) << i;
    for (size_t i = 859; i < f.size(); i++) ASSERT_EQ(f[i], 0) << i;
}

TEST_F(DatalogTest, NeverWritesPastThePreparedEnd) {
    // Room for the data of a record but not for its marker and header.
    make_file(19 + 6);
    set_items({DLOG_TIMERS, DLOG_TIME});
    init();
    run(5000);
    // Header, marker and data need 19 + 1 + 6 = 26 bytes. With 25 nothing is written, not even the
    // header.
    EXPECT_EQ(file(), Bytes(25, 0));
    EXPECT_EQ(DATALOG_Remaining(), 25);
}

TEST_F(DatalogTest, ContinuesAfterTheRecordsAlreadyThere) {
    set_items({DLOG_TIMERS, DLOG_TIME});
    Bytes old = header(0, Model.datalog.source);
    for (int i = 0; i < 3; i++) old.insert(old.end(), {0xFF, 1, 2, 3, 4, 5, 6});
    make_file(200, old);
    set_items({DLOG_TIME});  // this model logs something else: a new header follows
    CONSOLE_CaptureBegin();
    DATALOG_Init();
    EXPECT_STREQ(CONSOLE_Captured(), "num data: 128 data size: 209\n");
    CONSOLE_CaptureEnd();
    // The old blocks take 19 + 3 * 7 = 40 bytes. To step over them the logger must size the
    // records by the mask in the old header, not by the model's.
    EXPECT_EQ(DATALOG_Remaining(), 200 - 40);
    run(100);
    const Bytes f = file();
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 40), old);
    EXPECT_EQ(Bytes(f.begin() + 40, f.begin() + 59), header(0, Model.datalog.source));
    EXPECT_EQ(f[59], 0xFF);
    EXPECT_EQ(Bytes(f.begin() + 60, f.begin() + 64), le32(RTC_GetValue()));
    EXPECT_EQ(f[64], 0);
}

TEST_F(DatalogTest, BrokenFilesGiveAFullLogNotACrash) {
    // The field remaining is what the scan of the old content leaves. Without a header a marker
    // counts as a block of one byte, so 10 - 3 = 7. In the third case the mask bytes FF FF select
    // items 0 to 15, whose 32 data bytes do not fit behind the marker at 19 in a file of 30, and
    // the log counts as full.
    struct Case {
        const char *what;
        Bytes content;
        size_t size;
        int remaining;
    } cases[] = {
        {"cut header", {2, 12, 0, 1}, 4, 0},
        {"records with no header", {0xFF, 0xFF, 0xFF}, 10, 7},
        {"record running past the end",
         {2, 12, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF},
         30,
         0},
        {"all garbage", Bytes(64, 0x55), 64, 0},
    };
    set_items({DLOG_TIME});
    for (const auto &c : cases) {
        // The previous case's log may still be open and must be let go before its file is
        // overwritten.
        DATALOG_Close();
        make_file(c.size, c.content);
        init();
        EXPECT_EQ(DATALOG_Remaining(), c.remaining) << c.what;
        run(2000);
        EXPECT_EQ(file().size(), c.size) << c.what;
    }
}

TEST_F(DatalogTest, ChangeOfItemsGetsAHeaderAfterFourSeconds) {
    make_file(300);
    set_items({DLOG_TIME});
    init();
    run(2000);  // records at 0.1 s and 1.1 s
    set_items({DLOG_TIMERS + 1});
    // Announcing the change starts a pause of 4 s: at 3.9 s nothing is added, and the next update
    // writes the new header at 19 + 2 * 5 = 29 with a record right behind it.
    DATALOG_UpdateState();
    run(3900);
    EXPECT_EQ(DATALOG_Remaining(), 300 - 19 - 2 * 5);
    run(100);
    const Bytes f = file();
    EXPECT_EQ(Bytes(f.begin() + 29, f.begin() + 48), header(0, Model.datalog.source));
    EXPECT_EQ(Bytes(f.begin() + 48, f.begin() + 52), (Bytes{0xFF, 0, 0, 0}));
}

TEST_F(DatalogTest, RateAndEnableSwitch) {
    make_file(300);
    set_items({DLOG_TIME});
    Model.datalog.rate = DLOG_RATE_5SEC;
    init();
    run(20000);  // at 0.1, 5.1, 10.1 and 15.1 s
    EXPECT_EQ(DATALOG_Remaining(), 300 - 19 - 4 * 5);
    EXPECT_EQ(file()[2], DLOG_RATE_5SEC);
    MIXER_GetInputs()[ENABLE_INPUT] = -10000;
    run(20000);
    EXPECT_EQ(DATALOG_Remaining(), 300 - 19 - 4 * 5);
    Model.datalog.enable = 0;  // no source: never on
    MIXER_GetInputs()[ENABLE_INPUT] = 10000;
    run(20000);
    EXPECT_EQ(DATALOG_Remaining(), 300 - 19 - 4 * 5);
}

TEST_F(DatalogTest, ResetErasesTheLogAndKeepsItsSize) {
    make_file(300);
    set_items({DLOG_TIME});
    init();
    run(3000);
    DATALOG_Reset();
    EXPECT_EQ(file(), Bytes(300, 0));
    EXPECT_EQ(DATALOG_Remaining(), 300);
    // Erasing is followed by the same 4 s pause, and then the empty log gets a new header at its
    // start.
    run(3900);
    EXPECT_EQ(DATALOG_Remaining(), 300);
    run(100);
    const Bytes f = file();
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 19), header(0, Model.datalog.source));
    EXPECT_EQ(f[19], 0xFF);
}

TEST_F(DatalogTest, NoFileNoLogging) {
    set_items({DLOG_TIME});
    init();
    EXPECT_EQ(DATALOG_Remaining(), 0);
    run(3000);
    DATALOG_Reset();
    // The logger fills a file prepared beforehand; neither updates nor a reset may create one.
    EXPECT_FALSE(fs::exists("datalog.bin"));
}

// A reader of its own for the file: blocks from the front to the first 0.
struct Decoded {
    u8 rate;
    std::vector<unsigned> items;
    // One row per record, widened to s64 so that signed items of each size fit; a GPS position
    // adds two values.
    std::vector<std::vector<s64>> records;
};
std::vector<Decoded> decode(const Bytes &f) {
    static const auto size_of = [](unsigned item) -> unsigned {
        return item < 62 ? 2 : item < 123 ? 1 : item == 123 ? 8 : 4;
    };
    std::vector<Decoded> out;
    size_t pos = 0;
    while (pos < f.size() && f[pos] != 0) {
        if (f[pos] == 0xFF) {
            EXPECT_FALSE(out.empty()) << "record before any header";
            // EXPECT does not stop the function, and out.back() needs at least one header.
            if (out.empty()) break;
            std::vector<s64> rec;
            size_t p = pos + 1;
            for (unsigned item : out.back().items) {
                const u8 *b = f.data() + p;
                switch (size_of(item)) {
                    case 1:
                        rec.push_back((s8)b[0]);
                        break;
                    case 2:
                        rec.push_back((s16)(b[0] | b[1] << 8));
                        break;
                    case 4:
                        // The top byte is widened to u32 before the shift, since shifting it as
                        // int could run into the sign bit.
                        rec.push_back((s32)(b[0] | b[1] << 8 | b[2] << 16 | (u32)b[3] << 24));
                        break;
                    default:
                        rec.push_back((s32)(b[0] | b[1] << 8 | b[2] << 16 | (u32)b[3] << 24));
                        rec.push_back((s32)(b[4] | b[5] << 8 | b[6] << 16 | (u32)b[7] << 24));
                }
                p += size_of(item);
            }
            out.back().records.push_back(rec);
            pos = p;
        } else {
            EXPECT_EQ(f[pos], 2) << "version";
            EXPECT_EQ(f[pos + 1], 12);
            Decoded d{f[pos + 2], {}, {}};
            // The items come out in ascending order, which is the order of their data in a record.
            for (unsigned i = 0; i < 128; i++)
                if ((f[pos + 3 + i / 8] >> (i % 8)) & 1) d.items.push_back(i);
            out.push_back(d);
            pos += 19;
        }
    }
    return out;
}

TEST_F(DatalogTest, DecodesBackWhatWasLoggedAcrossAModelChange) {
    make_file(300);
    TELEMETRY_SetType(TELEM_FRSKY);
    Model.timer[0].type = TIMER_STOPWATCH;
    TIMER_Reset(0);
    TIMER_StartStop(0);
    set_items({DLOG_TIMERS, DLOG_INPUTS + 0, DLOG_TIME});
    init();
    std::vector<std::vector<s64>> first, second;
    const s32 positions[] = {-10000, -4000, 2500, 9999};
    for (s32 v : positions) {
        MIXER_GetInputs()[1] = v;
        for (int t = 0; t < 10; t++) {
            EMU_ClockSetMs(CLOCK_getms() + 100);
            TIMER_Update();
            // The room left shrinks exactly when something was written, so the expected values are
            // taken in the tick of the record itself, before the timer or the clock moves on.
            int before = DATALOG_Remaining();
            DATALOG_Update();
            if (DATALOG_Remaining() != before)
                first.push_back({TIMER_GetValue(0) / 1000, v / 100, (s64)(s32)RTC_GetValue()});
        }
    }
    // Another model is loaded: other items, and nobody announces the change.
    memset(&Model, 0, sizeof(Model));
    Model.datalog.enable = ENABLE_INPUT;
    Model.datalog.rate = DLOG_RATE_5SEC;
    // Item DLOG_TELEMETRY + k - 1 carries telemetry value k.
    const unsigned volt2_item = (unsigned)DLOG_TELEMETRY + (unsigned)TELEM_FRSKY_VOLT2 - 1;
    set_items({volt2_item, DLOG_GPSLOC});
    Telemetry.gps.latitude = -4;
    for (s32 volt : {1200, 1100, 1000, 900, 800, 700, 600, 500}) {
        Telemetry.value[TELEM_FRSKY_VOLT2] = volt;
        Telemetry.gps.longitude = volt * 7;
        for (int t = 0; t < 50; t++) {
            EMU_ClockSetMs(CLOCK_getms() + 100);
            int before = DATALOG_Remaining();
            DATALOG_Update();
            if (DATALOG_Remaining() != before) second.push_back({volt, -4, volt * 7});
        }
    }
    const Bytes f = file();
    ASSERT_EQ(f.size(), 300u);
    auto d = decode(f);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].items, (std::vector<unsigned>{DLOG_TIMERS, DLOG_INPUTS, DLOG_TIME}));
    EXPECT_EQ(d[0].rate, DLOG_RATE_1SEC);
    EXPECT_EQ(d[0].records.size(), 4u);
    EXPECT_EQ(d[0].records, first);
    EXPECT_EQ(d[1].items, (std::vector<unsigned>{volt2_item, DLOG_GPSLOC}));
    EXPECT_EQ(d[1].rate, DLOG_RATE_5SEC);
    // 300 - 19 - 4 * 8 - 19 = 230 bytes leave room for 20 records of 11
    // bytes; the eight values at 5 s fit, the file is not full yet.
    EXPECT_EQ(d[1].records, second);
    EXPECT_EQ(d[1].records.size(), 8u);

    // Keep logging until the file is full: the records stop at the last
    // whole block that fits (marker included), the 10 bytes left stay zero
    // and the prepared size never grows.
    for (int t = 0; t < 2000; t++) {
        // 2000 steps are 200 s, time for 40 records at this rate while only 12 more fit.
        EMU_ClockSetMs(CLOCK_getms() + 100);
        DATALOG_Update();
    }
    const Bytes full = file();
    d = decode(full);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].records.size(), 20u);
    EXPECT_EQ(DATALOG_Remaining(), 300 - 19 - 4 * 8 - 19 - 20 * 11);
    EXPECT_EQ(full.size(), 300u);
    EXPECT_EQ(Bytes(full.end() - 10, full.end()), Bytes(10, 0));

    DATALOG_Reset();
    EXPECT_TRUE(decode(file()).empty());
    // The last of these updates falls just at the end of the 4 s pause, so there is one record.
    run(4000);
    d = decode(file());
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].records.size(), 1u);
}

TEST_F(DatalogTest, ShippedLogIsEmptyAndPrepared) {
    const fs::path shipped = fs::path(TARVIX_SOURCE_DIR) / "filesystem/zadu12/datalog.bin";
    std::ifstream f(shipped, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(f)), {});
    EXPECT_GE(b.size(), 16384u);
    EXPECT_EQ(b, Bytes(b.size(), 0));
}

}  // namespace
