// The four A7105 modules' answers to the manager's questions, as the pages
// and the model file see them through the manager.
#include <vector>

#include "protocol/options.h"
#include "support/a7105_packets.h"

using a7105_test::A7105Test;

class A7105Modules : public A7105Test {};

TEST_F(A7105Modules, AnswersThroughTheManager) {
    struct Case {
        u8 protocol;
        s16 opt0, opt2;
        u32 fixed_id;
        u8 numchan, defchan, autobind;
        int telem_state;
        const char *const *opts;
    } cases[] = {
        {PROTOCOL_FLYSKY, 0, 0, 0, 12, 8, 1, PROTO_TELEM_UNSUPPORTED, flysky_opts},
        {PROTOCOL_FLYSKY, 3, 0, 99, 12, 8, 0, PROTO_TELEM_UNSUPPORTED, flysky_opts},
        {PROTOCOL_AFHDS2A, 0, 0, 0, 12, 8, 0, PROTO_TELEM_ON, afhds2a_opts},
        {PROTOCOL_HUBSAN, 0, 0, 0, 11, 11, 1, PROTO_TELEM_ON, hubsan4_opts},
        {PROTOCOL_HUBSAN, 1, 1, 5, 11, 11, 0, PROTO_TELEM_OFF, hubsan4_opts},
        {PROTOCOL_HUBSAN, 2, 0, 5, 11, 11, 0, PROTO_TELEM_ON, hubsan4_opts},
        {PROTOCOL_JOYSWAY, 0, 0, 5, 4, 4, 1, PROTO_TELEM_UNSUPPORTED, nullptr},
    };
    for (const auto &c : cases) {
        Model.protocol = c.protocol;
        Model.fixed_id = c.fixed_id;
        Model.proto_opts[0] = c.opt0;
        Model.proto_opts[2] = c.opt2;
        PROTOCOL_Load(1);
        const char *name = ProtocolNames[c.protocol];
        EXPECT_EQ(PROTOCOL_NumChannels(), c.numchan) << name;
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), c.defchan) << name;
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), c.autobind) << name << " " << c.opt0;
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), c.telem_state) << name;
        EXPECT_EQ(PROTOCOL_GetOptions(), c.opts) << name;
        if (c.telem_state != PROTO_TELEM_UNSUPPORTED) {
            EXPECT_EQ(PROTOCOL_GetTelemetryType(), c.protocol == PROTOCOL_AFHDS2A ? TELEM_FRSKY : TELEM_DEVO);
        }
        // The start-up module check: every module resets the chip and finds it.
        EXPECT_EQ(PROTO_Cmds(PROTOCMD_RESET), 1u) << name;
        EXPECT_EQ(PROTO_Cmds(PROTOCMD_DEINIT), 1u) << name;
        EXPECT_EQ(PROTO_Cmds(PROTOCMD_SETOPTIONS), 0u) << name;
    }
}

TEST_F(A7105Modules, StartUpCheckFindsTheChipWithoutListingIt) {
    // The first A7105 protocol answers the reset: the chip counts as present
    // and the model's protocol starts.
    Model.protocol = PROTOCOL_JOYSWAY;
    Model.fixed_id = 5;
    PROTOCOL_InitModules();
    EXPECT_EQ(proto_state & PROTOSTATE_MODULE_DIALOG, 0);
    EXPECT_NE(Transmitter.module_enable[A7105].port, 0u);
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    EMU_ClockAdvance(2400);
    auto p = sent();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].bytes.size(), 16u);
}
