// Every text file shipped in the data directory loads without a single
// complaint from its reader.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "config/display.h"
#include "config/language.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/tx.h"
#include "config_fixture.h"
#include "protocol/protocol.h"
#include "pages/480x272x16/pages.h"
#include "support/emu_run.h"

namespace {
namespace fs = std::filesystem;

// Works on a copy of the shipped files in the fixture's own directory, so tests can write settings
// and models without touching the source tree. Readers report problems on the console, and most
// checks are that it stayed empty.
class DataFiles : public ConfigDir {
   protected:
    // The base fixture has to run first, because the paths below are relative to the directory it
    // prepares. Existing folders are removed before the copy so that only shipped files are in
    // them.
    void SetUp() override {
        ConfigDir::SetUp();
        fs::path data = fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12";
        for (const char *d : {"models", "layout", "template", "language"}) {
            fs::remove_all(d);
            fs::copy(data / d, d, fs::copy_options::recursive);
        }
        fs::copy_file(data / "tx.ini", "tx.ini");
        fs::copy_file(data / "hardware.ini", "hardware.ini");
        fs::copy_file(data / "media" / "config.ini", "media/config.ini");
        CONFIG_LoadTx();
        load_console = Console();
    }
    // Kept from SetUp because Console() hands out the text once: a later call returns only what
    // was printed since.
    std::string load_console;
    // A test may have chosen another language. Language 0 is put back before the directory goes,
    // so that no translation reaches the next test.
    void TearDown() override {
        CONFIG_ReadLang(0);
        ConfigDir::TearDown();
    }
    // Directory order is unspecified, so the names are sorted to visit files in the same order on
    // each run.
    static std::vector<std::string> Files(const char *dir) {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Used replace mixers per destination.
    static int Count(int dest) {
        int n = 0;
        for (const struct Mixer &m : Model.mixers)
            n += m.src && m.dest == dest && MIXER_MUX(&m) == MUX_REPLACE;
        return n;
    }
};

TEST_F(DataFiles, TransmitterSettings) {
    // Only the pin lines of the four fitted chips, no complaint.
    EXPECT_EQ(load_console,
              "Set CYRF6936 Enable: B12 port: bbbbbbbb pin: 1000\n"
              "Set A7105 Enable: A13 port: aaaaaaaa pin: 2000\n"
              "Set CC2500 Enable: A14 port: aaaaaaaa pin: 4000\n"
              "Set NRF24L01 Enable: A15 port: aaaaaaaa pin: 8000\n")
        << "tx.ini and hardware.ini load without a complaint";
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_TRUE(fs::exists("models/model" + std::to_string(Transmitter.current_model) + ".ini"))
        << "the model the transmitter starts with is shipped";
    EXPECT_EQ(Transmitter.mode, MODE_2);
    EXPECT_EQ(Transmitter.touch.xscale, 65536);
    EXPECT_EQ(Transmitter.calibration[9].zero, 2048);
    // Relies on the module numbers of the four chips being consecutive, from CYRF6936 to NRF24L01.
    for (int m = CYRF6936; m <= NRF24L01; m++) {
        EXPECT_NE(Transmitter.module_enable[m].port, 0u) << MODULE_NAME[m] << " is fitted";
        EXPECT_TRUE(Transmitter.module_poweramp & (1u << m)) << MODULE_NAME[m] << " has an amplifier";
    }
    // The shipped file is in the form the program writes.
    std::string shipped = Read("tx.ini");
    // The shipped text has to be read before this call, which overwrites the same file. The
    // comparison covers the whole text, so order and formatting count as well as values.
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(Read("tx.ini"), shipped);
}

TEST_F(DataFiles, ModelsLoadCleanly) {
    std::vector<std::string> names = Files("models");
    ASSERT_GE(names.size(), 4u);
    for (const std::string &name : names) {
        // Skips the five letters of "model"; stoi then stops at the dot, so "model2.ini" gives 2.
        // A file named in another way would make stoi throw or give a wrong number. default.ini is
        // model 0.
        int num = name == "default.ini" ? 0 : std::stoi(name.substr(5));
        CONFIG_ReadModel(num);
        EXPECT_EQ(Console(), "") << name;
        EXPECT_TRUE(ELEM_USED(&Model.pagecfg2.elem[0])) << name << " has a main-screen layout";
        EXPECT_NE(Model.mixers[0].src, 0) << name;
        // Used mixers stand at the front of the array, so the first one without a source ends the
        // list.
        for (const struct Mixer &m : Model.mixers) {
            if (!m.src) break;
            EXPECT_NE(Model.templates[m.dest], MIXERTEMPLATE_NONE)
                << name << ": a mixer on a channel without template";
        }
        // Saved as the program writes it, the model reads back the same.
        const u32 crc = Crc(&Model, sizeof(Model));
        // Number 200 keeps the shipped models from being overwritten. The checksum covers the
        // whole record, so a field that is lost or altered on the way through the file shows up.
        ASSERT_EQ(CONFIG_WriteModel(200), 1);
        CONFIG_ReadModel(200);
        EXPECT_EQ(Console(), "") << name;
        EXPECT_EQ(Crc(&Model, sizeof(Model)), crc) << name << " as written:\n" << Read("models/model200.ini");
        std::filesystem::remove("models/model200.ini");
    }
}

// The type checks tie each model number to its kind of aircraft: 1 is a plane, 2 a helicopter and
// 3 a multirotor.
TEST_F(DataFiles, ReadyModelsAreWhatTheySay) {
    CONFIG_ReadModel(1);
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    CONFIG_ReadModel(3);
    EXPECT_EQ(Model.type, MODELTYPE_MULTI);

    // The helicopter follows the traditional layout the standard mixer needs.
    CONFIG_ReadModel(2);
    EXPECT_EQ(Model.type, MODELTYPE_HELI);
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_120);
    EXPECT_EQ(Count(21), 0);
    EXPECT_EQ(Count(2), 3) << "throttle";
    EXPECT_EQ(Count(14), 4) << "pitch with hold";
    // The two destinations are added up, so the gyro mixers may be on either of them or split
    // between both.
    EXPECT_GE(Count(4) + Count(6), 3) << "gyro";
    EXPECT_EQ(Count(12) + Count(13) + Count(3), 9) << "aileron, elevator, rudder";
    int cyclic = 0;
    // Counts the channels whose template is a cyclic one, which works because those values come
    // last in the template numbering. The 120 degree swash type is expected to have three.
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) cyclic += Model.templates[i] >= MIXERTEMPLATE_CYC1;
    EXPECT_EQ(cyclic, 3);
}

TEST_F(DataFiles, LayoutsLoadCleanly) {
    for (const std::string &name : Files("layout")) {
        EXPECT_EQ(CONFIG_ReadLayout(("layout/" + name).c_str()), 1) << name;
        EXPECT_EQ(Console(), "") << name;
        int n = 0;
        // Elements are filled from the front, so the first unused one ends the layout. The size
        // check stops the walk when all slots are taken.
        while (n < NUM_ELEMS && ELEM_USED(&Model.pagecfg2.elem[n])) {
            const struct elem &e = Model.pagecfg2.elem[n++];
            EXPECT_LT(ELEM_X(&e), 480) << name;
            EXPECT_LT(ELEM_Y(&e), 272) << name;
        }
        EXPECT_GT(n, 5) << name;
    }
}

TEST_F(DataFiles, TemplatesLoadCleanly) {
    std::vector<std::string> names = Files("template");
    ASSERT_NE(std::find(names.begin(), names.end(), "heli_std.ini"), names.end());
    for (const std::string &name : names) {
        // Model 1 is loaded before each template, so a template is not tested on top of what the
        // previous one left behind. The console text of that load is dropped, leaving only the
        // template's own complaints.
        CONFIG_ReadModel(1);
        Console();
        EXPECT_EQ(CONFIG_ReadTemplate(name.c_str()), 1) << name;
        EXPECT_EQ(Console(), "") << name;
        EXPECT_NE(Model.mixers[0].src, 0) << name;
    }
}

// The switches a model file gives its mixers and its channels' safety
// switches, read from the text: one "src switch" entry per mixer section
// ("-" without a switch) and one "safetysw" entry per channel that has one,
// sorted, whatever channels the entries sit on.
std::vector<std::string> SwitchesInFile(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line, section, src, sw;
    auto flush = [&] {
        if (section == "[mixer]" && !src.empty())
            out.push_back("mixer " + src + " " + (sw.empty() ? "-" : sw));
        src.clear();
        sw.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            flush();
            section = line;
        } else if (section == "[mixer]" && line.rfind("src=", 0) == 0) {
            src = line.substr(4);
        } else if (section == "[mixer]" && line.rfind("switch=", 0) == 0) {
            sw = line.substr(7);
        } else if (section.rfind("[channel", 0) == 0 && line.rfind("safetysw=", 0) == 0) {
            out.push_back("safety " + line.substr(9));
        }
    }
    flush();
    std::sort(out.begin(), out.end());
    return out;
}

// A template loaded onto a model of any protocol keeps every switch it
// gives: the channels may move to the protocol's order, the switches may not
// (the standard helicopter's throttle hold once moved to the gear switch for
// protocols that send the throttle first). The saved model keeps them too,
// and reads back to the same file.
TEST_F(DataFiles, TemplatesKeepTheirSwitchesOnEveryProtocol) {
    for (const std::string &name : Files("template")) {
        const std::vector<std::string> want = SwitchesInFile(Read("template/" + name));
        ASSERT_FALSE(want.empty()) << name;
        for (int p = PROTOCOL_NONE; p < PROTOCOL_COUNT; p++) {
            SCOPED_TRACE(name + " on " + ProtocolNames[p]);
            Write("models/model1.ini",
                  std::string("name=T\ntype=heli\n[radio]\nprotocol=") + ProtocolNames[p] + "\n");
            CONFIG_ReadModel(1);
            ASSERT_EQ(Model.protocol, p);
            ASSERT_EQ(CONFIG_ReadTemplate(name.c_str()), 1);
            ASSERT_EQ(CONFIG_WriteModel(1), 1);
            const std::string saved = Read("models/model1.ini");
            EXPECT_EQ(SwitchesInFile(saved), want) << saved;
            CONFIG_ReadModel(1);
            ASSERT_EQ(CONFIG_WriteModel(1), 1);
            EXPECT_EQ(Read("models/model1.ini"), saved);
        }
    }
    Console();
}

TEST_F(DataFiles, DisplayStyle) {
    // Success is 0 here, whereas the layout and template readers return 1.
    EXPECT_EQ(CONFIG_ReadDisplay(), 0);
    EXPECT_EQ(Console(), "");
    // Every label role gets a font, and the page header has room.
    for (int i = 0; i < LAST_FONT; i++) EXPECT_NE(Display.font[i].font, 0) << "role " << i;
    EXPECT_NE(Display.listbox.font, 0);
    EXPECT_NE(Display.keyboard.font, 0);
    EXPECT_GT(Display.metrics.header_height, 0);
    EXPECT_GT(Display.metrics.line_height, 0);
}

TEST_F(DataFiles, GermanTranslation) {
    CONFIG_ReadLang(1);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("Model setup"), "Modelleinstellungen");
    // The lookup key is the complete English string with its line breaks and its %d. The
    // translation may break the lines elsewhere, but it keeps the %d for the number.
    EXPECT_STREQ(_tr("Do you really want\nto reset the\n permanent timer %d?"),
                 "Wollen Sie wirklich\nden Dauertimer %d\nzurücksetzen?");
}

// With a language chosen, files are still written with the English names
// the readers look for, and they read back into the same records.
TEST_F(DataFiles, FilesAreWrittenInEnglishWhateverTheLanguage) {
    // The two checks below stop the test if the translation is not in force, since English files
    // would then prove nothing.
    CONFIG_ReadLang(1);
    ASSERT_STREQ(_tr("Advanced"), "Erweitert");
    ASSERT_STREQ(_tr("Clock"), "Uhr");
    for (int num : {1, 2, 3}) {
        CONFIG_ReadModel(num);
        // Gives the file names that have a translation: a page name here and a telemetry box
        // source below. Array index 0 is written as quickpage1. The checksum is taken after these
        // changes, so they must survive the round trip too.
        Model.pagecfg2.quickpage[0] = PAGEID_TELEMMON;
        for (struct elem &e : Model.pagecfg2.elem) {
            if (ELEM_USED(&e) && ELEM_TYPE(&e) == ELEM_SMALLBOX) {
                e.src = 1;  // the clock
                break;
            }
        }
        const u32 crc = Crc(&Model, sizeof(Model));
        ASSERT_EQ(CONFIG_WriteModel(9), 1);
        const std::string text = Read("models/model9.ini");
        EXPECT_NE(text.find("quickpage1=Telemetry monitor\n"), std::string::npos) << text;
        EXPECT_NE(text.find(",Clock\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("Erweitert"), std::string::npos) << text;
        EXPECT_EQ(text.find("Keine"), std::string::npos) << text;
        CONFIG_ReadModel(9);
        EXPECT_EQ(Console(), "") << text;
        EXPECT_EQ(Crc(&Model, sizeof(Model)), crc) << text;
        EXPECT_STREQ(_tr("Clock"), "Uhr") << "the language is back after the write";
    }
    // Copied while language 1 is chosen, so loading the written file must bring back that choice
    // with the other settings.
    const struct Transmitter before = Transmitter;
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(Read("tx.ini").find("Keine"), std::string::npos);
    CONFIG_LoadTx();
    EXPECT_EQ(memcmp(&before, &Transmitter, sizeof(before)), 0);
}

// Runs of the emulator on a copy of the shipped directory.
class ShippedData : public emurun::EmuTest {
   protected:
    const fs::path data = emurun::shipped_data;
    // A skip in the base SetUp only leaves that function, so it has to be checked here before
    // anything is copied.
    void SetUp() override {
        emurun::EmuTest::SetUp();
        if (!IsSkipped()) emurun::copy_shipped_data(dir / "data");
    }
    // The console lines of a run of the script.
    std::vector<std::string> Run(const std::string &script) {
        const emurun::EmuResult r = emurun::run_script(dir, script, "data", "", true);
        EXPECT_EQ(r.status, 0);
        std::istringstream in(r.out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// Start-up prints only its usual lines (no reader complains about a shipped
// file), reaches the main page once the splash page and the first model's
// bind dialog have gone, and leaves every file as it was.
TEST_F(ShippedData, StartsCleanAndWritesNothing) {
    // A line is accepted if it begins with one of these texts; what follows, such as a value or a
    // pin, is not checked.
    const char *usual[] = {"Start",
                           "Backlight: ",
                           "Changing directory to: 'data'",
                           "Contrast: ",
                           "num data: ",
                           "page: ",
                           "channels: ",
                           "Set CYRF6936 Enable: ",
                           "Set A7105 Enable: ",
                           "Set CC2500 Enable: ",
                           "Set NRF24L01 Enable: "};
    std::string last_page;
    // The page is printed twice and only the last answer is kept: after 3000 ms the splash page or
    // the dialog may still be up, after 15000 ms in total the main page must be there.
    for (const std::string &line : Run("wait 3000\nprint page\nprint channels\nwait 12000\nprint page\n")) {
        bool known = false;
        for (const char *u : usual) known |= line.rfind(u, 0) == 0;
        EXPECT_TRUE(known) << "unexpected console line: " << line;
        if (line.rfind("page: ", 0) == 0) last_page = line;
    }
    EXPECT_EQ(last_page, "page: 0 Main page");
    for (const auto &e : fs::recursive_directory_iterator(data)) {
        if (!e.is_regular_file()) continue;
        // The walk goes over the shipped directory and opens the file with the same relative path
        // in the copy. A file missing there reads as empty and so differs from any shipped file
        // with content.
        const fs::path copy = dir / "data" / fs::relative(e.path(), data);
        std::ifstream a(e.path(), std::ios::binary), b(copy, std::ios::binary);
        std::stringstream sa, sb;
        sa << a.rdbuf();
        sb << b.rdbuf();
        // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
        EXPECT_TRUE(sa.str() == sb.str()) << copy << " changed";
    }
}

// A style file of the user's own in mymedia/ is read instead of the shipped one.
TEST_F(ShippedData, UserStyleFileWins) {
    fs::create_directories(dir / "data" / "mymedia");
    std::ifstream shipped(data / "media" / "config.ini");
    std::stringstream style;
    style << shipped.rdbuf() << "[font:mine]\nfont_color=ffffff\n";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the emulator starts. The added font section is one the reader does not know, and its
    // complaint serves as the sign that this file was read.
    std::ofstream(dir / "data" / "mymedia" / "config.ini") << style.str();
    int seen = 0;
    for (const std::string &line : Run("wait 500\nprint page\n"))
        seen += line == "Couldn't parse font: font:mine";
    // Exactly one complaint also shows that the style file is not read twice.
    EXPECT_EQ(seen, 1);
}
}  // namespace
