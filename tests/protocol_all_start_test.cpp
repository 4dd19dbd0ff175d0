// Every protocol of the table, picked on a model from the shipped data
// directory, passes the start-up module check and starts (or, while its
// module is still being built, says so), and the three protocols without a
// radio protocol of their own fall silent when the model changes protocol.
#include <string>
#include <vector>

#include "config/model.h"
#include "config/tx.h"
#include "protocol_test_util.h"
#include "support/console_reader.h"
#include "support/radio_trace_file.h"
#include "support/scratch_dir.h"

using radio_test::RadioTest;

class AllProtocols : public RadioTest {
   protected:
    scratch::Cwd cwd;
    ConsoleReader console;
    void SetUp() override {
        RadioTest::SetUp();
        ASSERT_TRUE(cwd.enter("tarvix-allstart", true));
        CONSOLE_CaptureBegin();
        CONFIG_LoadTx();  // the shipped hardware.ini
        console.fresh();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        RadioTest::TearDown();
        cwd.leave();
    }
};

TEST_F(AllProtocols, EveryProtocolStartsFromTheShippedData) {
    for (int p = PROTOCOL_DEVO; p < PROTOCOL_COUNT; p++) {
        const std::string name = ProtocolNames[p];
        SCOPED_TRACE(name);
        scratch::write("models/model1.ini", "name=Any\n[radio]\nprotocol=" + name + "\n");
        ASSERT_EQ(CONFIG_ReadModel(1), 1);
        ASSERT_EQ(Model.protocol, p);
        console.fresh();
        PROTOCOL_InitModules();  // the start-up check of the fitted chips, then the start
        EMU_ClockAdvance(200);
        const std::string out = console.fresh();
        EXPECT_TRUE(PROTOCOL_HasModule(p));
        EXPECT_EQ(out.find("Module is not defined"), std::string::npos) << out;
        EXPECT_FALSE(proto_state & PROTOSTATE_MODULE_DIALOG) << "no missing-module dialog";
        EXPECT_TRUE(proto_state & PROTOSTATE_STARTED) << out;
        PROTOCOL_DeInit();
    }
}

// Output of each of the three before and after the model page switches the
// protocol to DEVO (stop, load, start the new one).
TEST_F(AllProtocols, NoRadioProtocolsFallSilentOnProtocolChange) {
    RadioTraceFile trace;
    ASSERT_TRUE(trace.ok());
    struct Case {
        int protocol;
        const char *trace_module;  // its own trace lines, or none
        int chip;                  // the chip it keeps busy, or none
    } cases[] = {
        {PROTOCOL_PPM, "PPM", -1},
        {PROTOCOL_USBHID, "USBHID", -1},
        {PROTOCOL_TESTRF, nullptr, CC2500},
    };
    auto chip_frames = [&](int chip) {
        unsigned n = 0;
        for (unsigned i = 0; i < count(); i++) n += frame(i).module == chip;
        return n;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ProtocolNames[c.protocol]);
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        Model.protocol = (u8)c.protocol;
        if (c.protocol == PROTOCOL_TESTRF) Model.proto_opts[0] = CC2500;  // "Radio"
        PROTOCOL_Init(0);
        ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
        EMU_ClockAdvance(120000);
        const size_t lines = c.trace_module ? trace.lines(c.trace_module).size() : 0;
        if (c.trace_module) {
            EXPECT_GE(lines, 2u);
        }
        if (c.chip >= 0) {
            EXPECT_GT(chip_frames(c.chip), 0u);
        }

        PROTOCOL_DeInit();
        Model.protocol = PROTOCOL_DEVO;
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        PROTOCOL_Load(1);
        restart_trace();
        PROTOCOL_Init(0);
        console.fresh();
        EMU_ClockAdvance(120000);
        if (c.trace_module) {
            EXPECT_EQ(trace.lines(c.trace_module).size(), lines);
        }
        if (c.chip >= 0) {
            EXPECT_EQ(chip_frames(c.chip), 0u);
        }
        EXPECT_EQ(console.fresh().find("PPM:"), std::string::npos);
        EXPECT_GT(chip_frames(CYRF6936), 0u) << "the new protocol runs";
        PROTOCOL_DeInit();
    }
}
