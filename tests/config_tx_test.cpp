#include <cstring>
#include <string>

#include "config/tx.h"
#include "config_fixture.h"

namespace {
class TxFile : public ConfigDir {
   protected:
    std::string Load(const std::string &tx, const std::string &hardware = "") {
        // An empty string skips the write rather than emptying the file, so Load("") reads an
        // existing tx.ini or, if there is none, exercises the defaults.
        if (!tx.empty()) Write("tx.ini", tx);
        if (!hardware.empty()) Write("hardware.ini", hardware);
        // Drops output from earlier steps, so the returned text holds only what this load printed.
        Console();
        CONFIG_LoadTx();
        return Console();
    }
};

TEST_F(TxFile, DefaultsWithoutFile) {
    Load("");
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_EQ(Transmitter.mode, MODE_2);
    EXPECT_EQ(Transmitter.backlight, 5);
    EXPECT_EQ(Transmitter.contrast, 5);
    EXPECT_EQ(Transmitter.volume, 10);
    EXPECT_EQ(Transmitter.batt_alarm, 4000);
    EXPECT_EQ(Transmitter.batt_critical, 3500);
    EXPECT_EQ(Transmitter.batt_warning_interval, 30);
    EXPECT_EQ(Transmitter.splash_delay, 35);
    EXPECT_EQ(Transmitter.auto_dimmer.timer, 20000u);
    EXPECT_EQ(Transmitter.countdown_timer_settings.prealert_time, 30000u);
    EXPECT_EQ(Transmitter.countdown_timer_settings.prealert_interval, 10000);
    EXPECT_EQ(Transmitter.countdown_timer_settings.timeup_interval, 10000);
    EXPECT_EQ(Transmitter.language, 0);
    EXPECT_EQ(Transmitter.telem, 0);
    EXPECT_NE(Transmitter.module_enable[CYRF6936].port, 0u) << "built-in module stays enabled";

    // Saving depends on a difference from the loaded state: the first call must create no file,
    // and changing one field makes the second write it.
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(std::filesystem::exists("tx.ini")) << "nothing changed, nothing written";
    Transmitter.volume = 3;
    CONFIG_SaveTxIfNeeded();
    EXPECT_TRUE(std::filesystem::exists("tx.ini"));
}

TEST_F(TxFile, WrittenFileReadsBack) {
    EXPECT_EQ(
        Load("current_model=7\nlanguage=2\nmusic_shutdown=1\nmode=1\nBrightness=7\ncontrast=3\nvolume=0\n"
             "vibration=1\npower_alarm=15\nbatt_alarm=4100\nbatt_critical=3600\nbatt_warning_interval=60\n"
             "splash_delay=0\ntime_format=2\ndate_format=1\n[calibrate1]\nmax=4000\nmin=100\nzero=2000\n"
             "[calibrate10]\nmax=9\n[touch]\nxscale=-3\nyscale=4\nxoffset=5\nyoffset=-6\n"
             "[autodimmer]\ntimer=0\ndimvalue=2\n[countdowntimersettings]\nprealerttime=0\n"
             "prealertinterval=500\ntimeupinterval=700\n[telemetry]\ntemp=FARENHEIT\nlength=feet\n"),
        "");
    // Both formats share one byte: date_format=1 in the high nibble and time_format=2 in the low
    // one give 0x12.
    EXPECT_EQ(Transmitter.rtcflags, 0x12);
    EXPECT_EQ(Transmitter.backlight, 7);
    EXPECT_EQ(Transmitter.telem, TELEMUNIT_FAREN | TELEMUNIT_FEET);
    // Section numbers start at 1 and the array at 0, so [calibrate10] fills index 9.
    EXPECT_EQ(Transmitter.calibration[9].max, 9);
    EXPECT_EQ(Transmitter.touch.yoffset, -6);
    struct Transmitter first = Transmitter;
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    std::string text = Read("tx.ini");
    // The input had no [calibrate2], yet the section is written out with zeros.
    EXPECT_NE(text.find("[calibrate2]\n  max=0\n  min=0\n  zero=0\n"), std::string::npos);
    EXPECT_NE(text.find("[autodimmer]\ntimer=0\ndimvalue=2\n"), std::string::npos);
    EXPECT_NE(text.find("[telemetry]\ntemp=farenheit\nlength=feet\n"), std::string::npos);
    Load("");
    // Compares whole structs, so fields without their own check above must survive the round trip
    // too.
    EXPECT_EQ(memcmp(&first, &Transmitter, sizeof(first)), 0);
}

TEST_F(TxFile, TelemetryUnits) {
    // Matching ignores case and a trailing space, but needs the spelling "farenheit"; "fahrenheit"
    // sets no flag. That third case also shows that the flag from the preceding load is cleared.
    const struct {
        const char *temp;
        u8 flags;
    } cases[] = {
        {"celcius", 0}, {"FARENHEIT", TELEMUNIT_FAREN}, {"fahrenheit", 0}, {"farenheit ", TELEMUNIT_FAREN}};
    for (const auto &c : cases) {
        Load(std::string("[telemetry]\ntemp=") + c.temp + "\nlength=meters\n");
        EXPECT_EQ(Transmitter.telem, c.flags) << c.temp;
    }
}

TEST_F(TxFile, UnknownSectionsAndKeysAreReported) {
    std::string console = Load(
        "bogus=1\nvolume=4\n[calibrate11]\nmax=1\n[calibrate-1]\nmax=1\n[calibrate0]\nmax=1\n[calibrate]"
        "\nmax=1\n"
        "[calibrate3]\nmid=1\nmax=77\n[touch]\nzscale=1\n[weird]\nk=v\n");
    // Keys before the first section report an empty section name, hence the two spaces. Numbers 11
    // and -1 fail the range check, 0 has its own message, and a bare "calibrate" counts as an
    // unknown section.
    EXPECT_EQ(console,
              "Unknown values section:  key: bogus\n"
              "calibrate11: Only 10 calibrations are supported\n"
              "calibrate-1: Only 10 calibrations are supported\n"
              "calibrate0: Unknown Calibration\n"
              "Unknown values section: calibrate key: max\n"
              "Unknown values section: calibrate3 key: mid\n"
              "Unknown values section: touch key: zscale\n"
              "Unknown values section: weird key: k\n");
    EXPECT_EQ(Transmitter.volume, 4) << "reading goes on after bad lines";
    EXPECT_EQ(Transmitter.calibration[2].max, 77);
}

TEST_F(TxFile, Hardware) {
    Load("",
         "txid=0x1234abcd\nother=1\n[modules]\nenable-cc2500=None\nenable-a7105=A13\nhas_pa-nrf24l01=1\n"
         "has_pa-CYRF6936=0\nconfig-CC2500=1f\nforce=1\nenable-nosuch=A1\n[elsewhere]\nx=1\n");
    EXPECT_EQ(Transmitter.txid, 0x1234ABCDu);
    EXPECT_EQ(Transmitter.module_enable[CC2500].port, 0u);
    EXPECT_NE(Transmitter.module_enable[A7105].port, 0u);
    // The digits after the port letter become a bit mask: A13 gives 1 << 13.
    EXPECT_EQ(Transmitter.module_enable[A7105].pin, 1 << 13);
    EXPECT_EQ(Transmitter.module_poweramp, 1 << NRF24L01);
    // The value is read as hexadecimal without a prefix: 1f is 31.
    EXPECT_EQ(Transmitter.module_config[CC2500], 31);
    EXPECT_EQ(Transmitter.extra_hardware, FORCE_MODULES);
}

TEST_F(TxFile, FailedSaveKeepsTheOldFile) {
    Load("volume=4\n");
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    std::string old = Read("tx.ini");
    Transmitter.volume = 9;
    Console();
    int result = WithFileSizeLimit(32, [] { return CONFIG_WriteTx(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Console(), "Couldn't save tx.ini: File too large\n");
    EXPECT_EQ(Read("tx.ini"), old);
}
}  // namespace
