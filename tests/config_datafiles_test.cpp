// Every text file shipped in the data directory loads without a single
// complaint from its reader.
#include <cstring>
#include <string>

#include "config/language.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/tx.h"
#include "config_fixture.h"

namespace {
namespace fs = std::filesystem;

class DataFiles : public ConfigDir {
   protected:
    void SetUp() override {
        ConfigDir::SetUp();
        fs::path data = fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12";
        for (const char *d : {"models", "layout", "template", "language"}) {
            fs::remove_all(d);
            fs::copy(data / d, d, fs::copy_options::recursive);
        }
        fs::copy_file(data / "tx.ini", "tx.ini");
        fs::copy_file(data / "hardware.ini", "hardware.ini");
        CONFIG_LoadTx();
        Console();
    }
    void TearDown() override {
        CONFIG_ReadLang(0);
        ConfigDir::TearDown();
    }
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
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_EQ(Transmitter.mode, MODE_2);
    EXPECT_EQ(Transmitter.touch.xscale, 65536);
    EXPECT_EQ(Transmitter.calibration[9].zero, 2048);
    EXPECT_NE(Transmitter.module_enable[CYRF6936].port, 0u);
    // The shipped file is in the form the program writes.
    std::string shipped = Read("tx.ini");
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(Read("tx.ini"), shipped);
}

TEST_F(DataFiles, ModelsLoadCleanly) {
    std::vector<std::string> names = Files("models");
    ASSERT_GE(names.size(), 4u);
    for (const std::string &name : names) {
        int num = name == "default.ini" ? 0 : std::stoi(name.substr(5));
        CONFIG_ReadModel(num);
        EXPECT_EQ(Console(), "") << name;
        EXPECT_TRUE(ELEM_USED(&Model.pagecfg2.elem[0])) << name << " has a main-screen layout";
        EXPECT_NE(Model.mixers[0].src, 0) << name;
        for (const struct Mixer &m : Model.mixers) {
            if (!m.src) break;
            EXPECT_NE(Model.templates[m.dest], MIXERTEMPLATE_NONE)
                << name << ": a mixer on a channel without template";
        }
    }
}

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
    EXPECT_GE(Count(4) + Count(6), 3) << "gyro";
    EXPECT_EQ(Count(12) + Count(13) + Count(3), 9) << "aileron, elevator, rudder";
    int cyclic = 0;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) cyclic += Model.templates[i] >= MIXERTEMPLATE_CYC1;
    EXPECT_EQ(cyclic, 3);
}

TEST_F(DataFiles, LayoutsLoadCleanly) {
    for (const std::string &name : Files("layout")) {
        EXPECT_EQ(CONFIG_ReadLayout(("layout/" + name).c_str()), 1) << name;
        EXPECT_EQ(Console(), "") << name;
        int n = 0;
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
        CONFIG_ReadModel(1);
        Console();
        EXPECT_EQ(CONFIG_ReadTemplate(name.c_str()), 1) << name;
        EXPECT_EQ(Console(), "") << name;
        EXPECT_NE(Model.mixers[0].src, 0) << name;
    }
}

TEST_F(DataFiles, GermanTranslation) {
    CONFIG_ReadLang(1);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("Model setup"), "Modelleinstellungen");
    EXPECT_STREQ(_tr("Do you really want\nto reset the\n permanent timer %d?"),
                 "Wollen Sie wirklich\nden Dauertimer %d\nzurücksetzen?");
}
}  // namespace
