// The mixer pages end to end in the headless emulator: a mix built on the
// screen moves the channels, the power key saves it into the model file, and
// a restart on the same data directory runs the same mix.
#include <gtest/gtest.h>

#include <string>

#include "support/emu_run.h"

namespace {
namespace fs = std::filesystem;
using emurun::slurp;

class MixerPagesEmu : public emurun::EmuTest {
   protected:
    void SetUp() override {
        emurun::EmuTest::SetUp();
        if (!IsSkipped()) emurun::copy_shipped_data(dir / "data");
    }
    // Console output of one run of the script text on the data directory.
    std::string run(const std::string &script) {
        const emurun::EmuResult r = emurun::run_script(dir, script, "data", "--mute", true);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }
    static std::string script(const char *name) {
        return slurp(fs::path(TARVIX_SOURCE_DIR) / "tests" / "scripts" / name);
    }
};

constexpr const char *MIXED = "channels: 0 3328 -10000 -2488 -10000 -10500 0 0 0 0 0 0\n";

TEST_F(MixerPagesEmu, MixBuiltOnScreenIsSavedAndRunsAgainAfterARestart) {
    const std::string first = run(script("mixpages_adv.script"));
    EXPECT_NE(first.find(MIXED), std::string::npos) << first;

    const std::string ini = slurp(dir / "data" / "models" / "model1.ini");
    const size_t ch4 = ini.find("[channel4]");
    ASSERT_NE(ch4, std::string::npos) << ini;
    EXPECT_EQ(ini.find("template=complex", ch4), ini.find("template=", ch4)) << ini;
    EXPECT_NE(ini.find("[mixer]\nsrc=AIL\ndest=Ch4\nusetrim=0\nmuxtype=add\ncurvetype=expo\npoints=45,45\n"),
              std::string::npos)
        << ini;

    // Same stick, same data directory: the same channels, without touching a page.
    const std::string second = run("wait 3500\nkey r\nkey r\nwait 100\nprint channels\n");
    EXPECT_NE(second.find(MIXED), std::string::npos) << second;
}

TEST_F(MixerPagesEmu, StandardPageEditsAreSavedIntoTheModelFile) {
    run(script("mixpages_std.script") + "power\nwait 1000\n");
    const std::string ini = slurp(dir / "data" / "models" / "model2.ini");
    struct Expect {
        const char *section, *key;
    };
    for (const Expect &e : {Expect{"[channel1]", "reverse=1\n"}, Expect{"[channel2]", "subtrim=1\n"},
                            Expect{"[channel3]", "failsafe=0\n"}}) {
        const size_t at = ini.find(e.section);
        ASSERT_NE(at, std::string::npos) << e.section;
        const size_t next = ini.find("\n[", at + 1);
        EXPECT_LT(ini.find(e.key, at), next) << e.section << " " << e.key << "\n" << ini;
    }
    EXPECT_NE(ini.find("switch=AIL DR1\nscalar=79\n"), std::string::npos) << ini;
    const std::string second = run("wait 3500\nprint channels\n");
    EXPECT_NE(second.find("channels: 1800 -1790 -10000 0 2000 -1800 0 0 0 0 0 0\n"), std::string::npos)
        << second;
}
}  // namespace
