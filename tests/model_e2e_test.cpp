// End to end through the emulator: the model setup script builds a model from
// a template, renames it on the on-screen keyboard, changes its protocol,
// saves it, loads another model and comes back. The files must show it.
#include <gtest/gtest.h>

#include <string>

#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
using emurun::slurp;

// The block that starts with header `name` and ends at the next empty line
// (a channel's header is followed by its mixers' sections).
std::string section(const std::string &ini, const std::string &name) {
    size_t at = ini.find("[" + name + "]\n");
    if (at == std::string::npos) return "";
    size_t end = ini.find("\n\n", at);
    return ini.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

TEST(ModelSetupEndToEnd, TemplateRenameProtocolSaveAndReload) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path src = fs::path(TARVIX_SOURCE_DIR);
    const fs::path dir = emurun::fresh_dir("tarvix-model-e2e");
    emurun::copy_shipped_data(dir / "data");
    const emurun::EmuResult r =
        emurun::run(dir, "--mute --data data --script '" +
                             (src / "tests" / "scripts" / "model_e2e.script").string() + "'");
    const std::string &out = r.out;
    ASSERT_EQ(r.status, 0) << r.err << out;

    const fs::path models = dir / "data" / "models";
    const std::string model3 = slurp(models / "model3.ini");
    // The new model: renamed, the plane template's functions in DSM2's order
    // (throttle first), the protocol's options back to their defaults.
    EXPECT_EQ(model3.rfind("name=Glider\n", 0), 0u) << model3;
    EXPECT_NE(model3.find("\ntype=plane\n"), std::string::npos);
    EXPECT_NE(section(model3, "radio").find("protocol=DSM2\n"), std::string::npos) << model3;
    EXPECT_NE(section(model3, "channel1").find("src=THR\ndest=Ch1\n"), std::string::npos) << model3;
    EXPECT_NE(section(model3, "channel2").find("src=AIL\ndest=Ch2\n"), std::string::npos) << model3;
    EXPECT_NE(section(model3, "channel3").find("src=ELE\ndest=Ch3\nswitch=ELE DR1\nscalar=75\n"),
              std::string::npos)
        << model3;
    EXPECT_NE(section(model3, "protocol_opts").find("Telemetry=Off\n"), std::string::npos) << model3;
    EXPECT_EQ(model3.find("Quad"), std::string::npos) << "the reset left the old model behind";

    // The others are as shipped, and no file appeared.
    for (const char *name : {"model1.ini", "model2.ini", "default.ini"})
        EXPECT_EQ(slurp(models / name), slurp(src / "filesystem" / "zadu12" / "models" / name)) << name;
    EXPECT_FALSE(fs::exists(models / "model4.ini"));
    // Loading models saves the transmitter settings: model 3 is current.
    EXPECT_EQ(slurp(dir / "data" / "tx.ini").rfind("current_model=3\n", 0), 0u);
    EXPECT_NE(out.rfind("page: 9 Model setup"), std::string::npos) << out;
    if (!HasFailure()) fs::remove_all(dir);
}
}  // namespace
