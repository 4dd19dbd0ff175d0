// The browser build's data directory: a model file the page brings in is
// read with the model reader before it takes a slot, and the model that runs
// is left alone unless the file is for its own slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/model.h"
#include "pages/480x272x16/pages.h"
#include "pages_env.h"
#include "protocol/protocol.h"
#include "support/scratch_dir.h"
#include "target/zadu12/browser/browser.h"
#include "telemetry.h"

namespace {

constexpr const char *IMPORT = "import.ini";
const std::string PNG("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\1\xe0", 20);

class BrowserFiles : public ::testing::Test {
   protected:
    pagesenv::Env env;
    void SetUp() override { env.start(); }
    void TearDown() override { env.stop(); }
    static std::string Read(const char *path) { return scratch::slurp(path); }
    static void Write(const char *path, const std::string &text) { scratch::write(path, text); }
};

// Refused files name why; no file, refused or taken, changes the model that
// runs: not its settings, its protocol, its telemetry or its saved state.
TEST_F(BrowserFiles, CheckReadsWithTheModelReaderAndLeavesTheLoadedModel) {
    Model.trims[0].value[0] = 17;  // an unsaved change that must stay unsaved
    CONFIG_SaveModelIfNeeded();
    Model.trims[0].value[0] = 23;
    Telemetry.value[0] = 555;
    static struct Model before;
    before = Model;
    const ProtoCmd cmds = PROTO_Cmds;
    struct Case {
        const char *what;
        std::string text;
        int expect;
    } cases[] = {
        {"a PNG", PNG, 1},
        {"a broken line", "name=Broken\n[radio]\nprotocol=DSMX\nnot a setting\n", 4},
        {"an unknown key", "name=X\nwings=2\n", 2},
        {"an empty file", "", MODEL_CHECK_EMPTY},
        {"comments only", "; nothing\n\n", MODEL_CHECK_EMPTY},
        {"another protocol's model", Read("models/model3.ini"), 0},
        {"a model", Read("models/model2.ini"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Write(IMPORT, c.text);
        EXPECT_EQ(CONFIG_CheckModelFile(IMPORT), c.expect);
        EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
        EXPECT_EQ(PROTO_Cmds, cmds);
        EXPECT_EQ(Telemetry.value[0], 555);
        EXPECT_TRUE(CONFIG_IsModelChanged());
    }
    EXPECT_EQ(CONFIG_CheckModelFile("no-such-file.ini"), MODEL_CHECK_UNREADABLE);
}

// Into another slot: the file's bytes as they came, the running model kept.
// Refused: the old file of the slot stays byte for byte.
TEST_F(BrowserFiles, ImportIntoAnotherSlotCopiesTheFileOrNothing) {
    const std::string heli = Read("models/model2.ini");
    const std::string quad = Read("models/model3.ini");
    static struct Model before;
    before = Model;
    Write(IMPORT, heli);
    ASSERT_EQ(BROWSER_ImportModel(IMPORT, 3), 0);
    EXPECT_EQ(Read("models/model3.ini"), heli);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    EXPECT_EQ(BROWSER_ImportModel(IMPORT, 40), 0);
    EXPECT_EQ(Read("models/model40.ini"), heli);

    Write("models/model3.ini", quad);
    for (const std::string &bad : {PNG, std::string("name=X\nnonsense\n"), std::string()}) {
        Write(IMPORT, bad);
        EXPECT_NE(BROWSER_ImportModel(IMPORT, 3), 0);
        EXPECT_EQ(Read("models/model3.ini"), quad);
    }
    Write(IMPORT, heli);
    EXPECT_EQ(BROWSER_ImportModel(IMPORT, 0), BROWSER_IMPORT_BAD_SLOT);
    EXPECT_EQ(BROWSER_ImportModel(IMPORT, 256), BROWSER_IMPORT_BAD_SLOT);
    EXPECT_FALSE(std::filesystem::exists("models/model256.ini"));
}

// Into the current slot, from an editor page: the transmitter runs the new
// file at once, back on the main page, and the next save writes nothing
// over it (the model in memory before was not kept).
TEST_F(BrowserFiles, ImportIntoTheCurrentSlotLoadsItAgain) {
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    Model.trims[0].value[0] = 31;  // unsaved, and replaced by the file
    const std::string heli = Read("models/model2.ini");
    Write(IMPORT, heli);
    ASSERT_EQ(CONFIG_GetCurrentModel(), 1);
    ASSERT_EQ(BROWSER_ImportModel(IMPORT, 1), 0);
    EXPECT_STREQ(Model.name, "Heli 450");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_FALSE(CONFIG_IsModelChanged());
    BROWSER_SaveIfChanged();
    EXPECT_EQ(Read("models/model1.ini"), heli);
}

// A refused file for the current slot leaves everything as it was.
TEST_F(BrowserFiles, RefusedFileForTheCurrentSlotChangesNothing) {
    const std::string trainer = Read("models/model1.ini");
    Write(IMPORT, "name=Half\n[radio]\nbogus=1\n");
    EXPECT_EQ(BROWSER_ImportModel(IMPORT, 1), 3);
    EXPECT_STREQ(Model.name, "Trainer");
    EXPECT_EQ(Read("models/model1.ini"), trainer);
}

// What changed is written; what did not is left alone (the file's bytes
// and its time stay, so the page has nothing to store).
TEST_F(BrowserFiles, SaveWritesOnlyWhatChanged) {
    Write("models/model1.ini", "; left as it is\n");
    BROWSER_SaveIfChanged();
    EXPECT_EQ(Read("models/model1.ini"), "; left as it is\n");
    Model.trims[0].value[0] = 9;
    BROWSER_SaveIfChanged();
    EXPECT_NE(Read("models/model1.ini"), "; left as it is\n");
    EXPECT_NE(Read("models/model1.ini").find("value=9"), std::string::npos);
}

}  // namespace
