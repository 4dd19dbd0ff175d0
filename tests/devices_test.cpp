// The stood-in devices: pins, identity, console texts, the radio bus and its
// trace, the data directory and the buzzer's tone table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "target.h"
#include "target/zadu12/backend.h"

namespace fs = std::filesystem;

namespace {
// Takes a plain function pointer, so a lambda passed here cannot capture. The text is copied
// before the capture ends.
std::string captured(void (*fn)()) {
    CONSOLE_CaptureBegin();
    fn();
    std::string s = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    return s;
}
}  // namespace

TEST(Pins, SetPin) {
    struct Case {
        const char *name;
        int accepted;
        u32 port;
        u16 pin;
        const char *console;
    };
    // For ports such as A, B and G the number names a bit, so b12 stores 1 << 12 = 0x1000, and
    // either letter case works. After F and S the digits are a hexadecimal value stored as it
    // stands: F1a gives 0x001A. The console repeats the name as it was passed.
    const Case cases[] = {
        {"b12", 1, 0xBBBBBBBB, 0x1000, "Set A7105 Enable: b12 port: bbbbbbbb pin: 1000\n"},
        {"A0", 1, 0xAAAAAAAA, 0x0001, "Set A7105 Enable: A0 port: aaaaaaaa pin: 0001\n"},
        {"g15", 1, 0xABCDEFAB, 0x8000, "Set A7105 Enable: g15 port: abcdefab pin: 8000\n"},
        {"F1a", 1, 0xFFFFFFFF, 0x001A, "Set A7105 Enable: F1a port: ffffffff pin: 001a\n"},
        {"S3", 1, 0xFFFFFFFF, 0x0003, "Set A7105 Enable: S3 port: ffffffff pin: 0003\n"},
        {"B16", 0, 0xBBBBBBBB, 0, ""},  // refused, but the port letter's code is kept
        {"NONE", 1, 0, 0, ""},
        {"X3", 0, 0x12345678, 0x4321, ""},  // unknown letter: the record is left alone
    };
    for (const Case &c : cases) {
        // The record is the transmitter's own and not a local one, because the console line names
        // the module to which the record belongs.
        struct mcu_pin &p = Transmitter.module_enable[A7105];
        p.port = 0x12345678;
        p.pin = c.accepted || c.port == 0x12345678 ? 0x4321 : 0;
        CONSOLE_CaptureBegin();
        int r = MCU_SetPin(&p, c.name);
        std::string out = CONSOLE_Captured();
        CONSOLE_CaptureEnd();
        EXPECT_EQ(r, c.accepted) << c.name;
        EXPECT_EQ(p.port, c.port) << c.name;
        if (c.accepted) {
            EXPECT_EQ(p.pin, c.pin) << c.name;
        }
        EXPECT_EQ(out, c.console) << c.name;
    }
    // Every module has its own line; the multi-module record stores but refuses.
    CONSOLE_CaptureBegin();
    EXPECT_EQ(MCU_SetPin(&Transmitter.module_enable[NRF24L01], "c3"), 1);
    EXPECT_STREQ(CONSOLE_Captured(), "Set NRF24L01 Enable: c3 port: cccccccc pin: 0008\n");
    // A new begin discards the line captured above; the check for empty text further down depends
    // on it.
    CONSOLE_CaptureBegin();
    EXPECT_EQ(MCU_SetPin(&Transmitter.module_enable[MULTIMOD], "c3"), 0);
    EXPECT_EQ(Transmitter.module_enable[MULTIMOD].pin, 0x0008);
    EXPECT_STREQ(CONSOLE_Captured(), "");
    CONSOLE_CaptureEnd();
}

TEST(Pins, GetPinName) {
    struct Case {
        u32 port;
        u16 pin;
        const char *name;
    };
    // The pin value must have exactly one bit set: 0x1000 is bit 12, while 0x0003 has two and
    // gives None. This holds on port F too, where 0x0004 reads F2, although MCU_SetPin stores the
    // digits after F as a number.
    const Case cases[] = {
        {0xBBBBBBBB, 0x1000, "B12"},
        {0xEEEEEEEE, 0x0001, "E0"},
        {0xABCDEFAB, 0x8000, "G15"},
        {0xFFFFFFFF, 0x0004, "F2"},
        {0xBBBBBBBB, 0x0003, "None"},
        {0x11111111, 0x0001, "None"},
        {0, 0, "None"},
    };
    for (const Case &c : cases) {
        struct mcu_pin p = {c.port, c.pin};
        char buf[16];
        EXPECT_STREQ(MCU_GetPinName(buf, &p), c.name) << std::hex << c.port << " " << c.pin;
    }
}

TEST(Pins, InitModulesEnablesTheCyrf) {
    Transmitter.module_poweramp = 0;
    MCU_InitModules();
    EXPECT_EQ(Transmitter.module_enable[CYRF6936].port, 0xBBBBBBBBu);
    EXPECT_EQ(Transmitter.module_enable[CYRF6936].pin, 0x1000);
    EXPECT_EQ(Transmitter.module_poweramp & 1, 1);
}

TEST(Identity, SerialNumber) {
    u8 buf[16];
    // The fill byte shows where writing stops: asked for 6, the call must leave byte 6 alone;
    // asked for 16, it must still leave byte 12.
    memset(buf, 0x77, sizeof(buf));
    // Id 0 selects the fixed serial number, AA BB CC and so on. The setting is global, so the test
    // puts 0 back when it is done with other ids.
    Transmitter.txid = 0;
    MCU_SerialNumber(buf, 6);
    const u8 six[] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x77};
    EXPECT_EQ(memcmp(buf, six, 7), 0) << "six bytes, nothing beyond";
    MCU_SerialNumber(buf, 16);
    EXPECT_EQ(buf[11], 0x66);
    EXPECT_EQ(buf[12], 0x77) << "never more than 12 bytes";

    // With an id the number comes from the generator: fixed per id, and
    // different ids give different numbers.
    u8 a[12], b[12], c[12];
    Transmitter.txid = 0x12345678;
    MCU_SerialNumber(a, 12);
    MCU_SerialNumber(b, 12);
    Transmitter.txid = 0x12345679;
    MCU_SerialNumber(c, 12);
    Transmitter.txid = 0;
    EXPECT_EQ(memcmp(a, b, 12), 0);
    EXPECT_NE(memcmp(a, c, 12), 0);
    EXPECT_NE(memcmp(a, six, 6), 0);
}

TEST(Identity, NamesAndFixedValues) {
    // The name is 11 characters and just fits with its terminator. With room for 5 it is cut to 4,
    // and the terminator stays.
    u8 name[12];
    TxName(name, sizeof(name));
    EXPECT_STREQ((const char *)name, "ZODE-12-Did");
    u8 small[5];
    TxName(small, sizeof(small));
    EXPECT_STREQ((const char *)small, "ZODE");
    EXPECT_STREQ(BOOTLOADER_Read(0), "ZODE-12-Did");
    EXPECT_STREQ(BOOTLOADER_Read(1), "");
    EXPECT_EQ(SPIFlash_ReadID(), 0x12345678u);
    EXPECT_EQ(PWR_ReadVoltage(), 5000u);
    EXPECT_EQ(HID_Write(nullptr, 17), 17);
    EXPECT_EQ(CYRF_Reset(), 1);
}

TEST(Console, DeviceLines) {
    struct Case {
        void (*fn)();
        const char *text;
    };
    const Case cases[] = {
        {[] { BACKLIGHT_Brightness(7); }, "Backlight: 7\n"},
        {[] { LCD_Contrast(3); }, "Contrast: 3\n"},
        {[] { VIDEO_SetChannel(12); }, "Video Channel: 12\n"},
        {[] { VIDEO_Enable(1); }, "Video Enable: On\n"},
        {[] { VIDEO_Enable(0); }, "Video Enable: Off\n"},
        {[] { VIDEO_Brightness(-2); }, "Video Brightness: -2\n"},
        {[] { VIDEO_Contrast(9); }, "Video Contrast: 9\n"},
        {[] {
             // The 0 ends the list, so 999 is not printed. Pulses are padded to four digits, 12
             // becoming 0012, but low is not.
             volatile u16 pulses[] = {400, 1500, 12, 0, 999};
             PPM_Enable(300, pulses);
         },
         "PPM: low=300 0400 1500 0012 \n"},
    };
    for (const Case &c : cases) EXPECT_EQ(captured(c.fn), c.text);
}

TEST(RadioBus, EchoesAndTracesFrames) {
    EmuSpiFrame frames[4];
    EMU_SpiTraceBegin(frames, 4);
    // mkstemp writes the unique name into this array, which is why it is not a pointer to a
    // literal. Only the name is wanted, so the descriptor is closed again.
    char path[] = "/tmp/tarvix-trace-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(EMU_TraceRadioOpen(path), 1);
    EMU_ClockSetVirtual(1);
    EMU_ClockSetMs(4242);

    EXPECT_EQ(PROTOSPI_xfer(0x10), 0x10);  // outside a frame: echoed, not traced
    EMU_SpiSelect(CC2500, 1);
    EXPECT_EQ(PROTOSPI_xfer(0x3F), 0x3F);
    EXPECT_EQ(PROTOSPI_xfer(0xA5), 0xA5);
    EMU_SpiSelect(CC2500, 0);
    EMU_SpiSelect(CYRF6936, 1);
    EMU_SpiSelect(CYRF6936, 0);  // an empty frame is not a line
    EMU_SpiSelect(CYRF6936, 1);
    PROTOSPI_xfer(0x01);
    EXPECT_EQ(PROTOSPI_read3wire(), 0);
    EMU_SpiSelect(CYRF6936, 0);
    // The trace must be closed before the file is read below, or its last lines might still sit in
    // a buffer.
    EMU_TraceRadioClose();
    EMU_SpiTraceEnd();

    ASSERT_EQ(EMU_SpiTraceGet(), 2u);
    EXPECT_EQ(frames[0].module, CC2500);
    EXPECT_EQ(frames[0].len, 2);
    EXPECT_EQ(frames[0].ms, 4242u);
    EXPECT_EQ(frames[0].tx[1], 0xA5);
    EXPECT_EQ(frames[1].module, CYRF6936);

    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "4242 CC2500 tx 3F A5 rx 3F A5\n4242 CYRF6936 tx 01 00 rx 01 00\n");
    unlink(path);
}

TEST(DataDirectory, ListingAndMount) {
    fs::path dir = fs::temp_directory_path() / ("tarvix-fs-" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "model1.ini") << "x";
    std::ofstream(dir / "averyverylongname.ini") << "x";
    ASSERT_EQ(FS_OpenDir(dir.c_str()), 1);
    std::set<std::string> names;
    char name[64];
    // Filled without a terminator so that FS_ReadDir must write its own; otherwise the Zs would
    // show up in the names.
    memset(name, 'Z', sizeof(name));
    while (FS_ReadDir(name)) names.insert(name);
    FS_CloseDir();
    EXPECT_EQ(names, (std::set<std::string>{"model1.ini", "averyverylon", "sub"}));
    EXPECT_EQ(FS_OpenDir((dir / "missing").c_str()), 0);
    EXPECT_EQ(FS_ReadDir(name), 0);

    // FS_Mount changes the working directory of the whole process, so the old one is kept and
    // restored below before the directory is removed.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // data_dir is only a pointer, so the strings behind it must outlive its use; it is cleared
    // before they go out of scope.
    std::string d = dir.string();
    emu_options.data_dir = d.c_str();
    CONSOLE_CaptureBegin();
    EXPECT_EQ(FS_Mount(), 1);
    EXPECT_EQ(CONSOLE_Captured(), "Changing directory to: '" + d + "'\n");
    EXPECT_TRUE(fs::exists("model1.ini")) << "files now open relative to the data directory";
    std::string missing = d + "/nothere";
    emu_options.data_dir = missing.c_str();
    EXPECT_EQ(FS_Mount(), 0);
    CONSOLE_CaptureEnd();
    emu_options.data_dir = nullptr;
    ASSERT_EQ(chdir(cwd), 0);
    fs::remove_all(dir);
}

TEST(DataDirectory, FemptyZeroesKeepingTheSize) {
    FILE *fh = tmpfile();
    ASSERT_NE(fh, nullptr);
    fputs("datalog contents", fh);
    fempty(fh);
    EXPECT_EQ(ftell(fh), 0) << "rewound";
    char buf[32];
    size_t n = fread(buf, 1, sizeof(buf), fh);
    EXPECT_EQ(n, strlen("datalog contents"));
    for (size_t i = 0; i < n; i++) EXPECT_EQ(buf[i], 0);
    fclose(fh);
}

// ---------------------------------------------------------------- buzzer
namespace {
int test_open_result;
int test_sound_init() {
    return 0;
}
int test_sound_open() {
    return test_open_result;
}
void nothing() {}
// The functions are placed by position: sound init is the seventh member of Backend and sound open
// the eighth.
const Backend sound_backend = {nothing, nothing,         nothing,         nothing, nothing,
                               nothing, test_sound_init, test_sound_open, nothing, nothing};
int notes_asked;
// Tune callbacks return the length of the next note in ms, and 0 ends the tune. The counter
// records how often they were asked.
u16 one_note_only() {
    notes_asked++;
    return 0;
}
u16 two_notes() {
    return notes_asked++ == 0 ? 5 : 0;
}

struct Buzzer : ::testing::Test {
    void SetUp() override {
        // The backend must be in place before SOUND_Init, which calls its sound init.
        BACKEND_Use(&sound_backend);
        test_open_result = 0;
        notes_asked = 0;
        SOUND_Init();
    }
    void TearDown() override { BACKEND_Use(nullptr); }
};

// Frames rendered until the tune reports it is complete.
unsigned frames_played(unsigned max) {
    float out[2];
    // A result of max also stands for a tune that did not end, so callers pass a limit well above
    // the length they expect.
    for (unsigned i = 1; i <= max; i++)
        if (!SOUND_Render(out, 1)) return i;
    return max;
}
}  // namespace

TEST_F(Buzzer, ToneTablePeriod) {
    // At 44100 frames a second one period of 1000 Hz is 44.1 frames, cut to 44. The output holds
    // left and right in turn, so frame n is at out[2 * n]; frame 11 is the crest and frame 44
    // starts again from 0.
    SOUND_SetFrequency(1000, 100);  // 44 samples a period
    SOUND_Start(1000, nullptr);
    float out[2 * 100];
    SOUND_Render(out, 100);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[2 * 11], 1.0f, 1e-6) << "a quarter period in";
    EXPECT_FLOAT_EQ(out[2 * 11 + 1], out[2 * 11]) << "both channels";
    EXPECT_FLOAT_EQ(out[2 * 44], out[0]);
    EXPECT_FLOAT_EQ(out[2 * 55], out[2 * 11]);
    EXPECT_NE(out[2 * 43], out[0]);

    SOUND_SetFrequency(2000, 50);
    SOUND_Render(out, 100);
    float peak = 0;
    for (int i = 0; i < 100; i++) peak = std::fmax(peak, out[2 * i]);
    // The tolerance is needed because a period of 22 frames has its crest between frames 5 and 6;
    // the highest sample is near 0.495.
    EXPECT_NEAR(peak, 0.5f, 0.01f) << "volume scales the table";

    SOUND_SetFrequency(0, 100);
    SOUND_Render(out, 100);
    for (int i = 0; i < 200; i++) EXPECT_EQ(out[i], 0.0f) << "frequency 0 is silence";
}

TEST_F(Buzzer, NoteLengthsAndTuneEnd) {
    SOUND_SetFrequency(1000, 100);
    SOUND_Start(10, one_note_only);  // 441 samples, then the tune says it is done
    EXPECT_EQ(frames_played(2000), 441u);
    EXPECT_EQ(notes_asked, 1);

    // two_notes picks its answer by this counter, so it must start from 0 again.
    notes_asked = 0;
    SOUND_Start(10, two_notes);  // 441 + 5 ms (220 samples)
    EXPECT_EQ(frames_played(2000), 661u);
    EXPECT_EQ(notes_asked, 2);
}

TEST_F(Buzzer, FailuresDisableSound) {
    test_open_result = 1;
    CONSOLE_CaptureBegin();
    SOUND_Start(10, nullptr);
    SOUND_Start(10, nullptr);  // disabled now: no second message
    EXPECT_STREQ(CONSOLE_Captured(), "Sound Failed.  Disabling\n");
    CONSOLE_CaptureEnd();
    EXPECT_EQ(SOUND_Playing(), 0);
}

TEST(BuzzerInit, MessagesWhenNoSound) {
    struct Case {
        int init_result;
        const char *text;
    };
    // Static so that the lambda in the backend can read it without a capture, as it must convert
    // to a function pointer. It is read at call time, so the one static backend serves both cases.
    static int result;
    const Case cases[] = {
        {1, "Sound initialization failed.  Disabling sound\n"},
        {2, "Error: No default output device.\n"},
    };
    for (const Case &c : cases) {
        result = c.init_result;
        static const Backend b = {
            nothing,         nothing, nothing, nothing, nothing, nothing, [] { return result; },
            test_sound_open, nothing, nothing};
        BACKEND_Use(&b);
        CONSOLE_CaptureBegin();
        SOUND_Init();
        SOUND_Start(100, nullptr);
        EXPECT_EQ(CONSOLE_Captured(), std::string(c.text));
        CONSOLE_CaptureEnd();
        EXPECT_EQ(SOUND_Playing(), 0);
    }
    BACKEND_Use(nullptr);
}
