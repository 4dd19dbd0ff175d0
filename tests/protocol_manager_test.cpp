// The protocol manager: table answers, safety check, start and stop, binding
// countdown and the dialogs' state, module check and switch routing.
#include <string>

#include "protocol/options.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol_test_util.h"
#include "mixer.h"

using radio_test::RadioTest;

class ManagerTest : public RadioTest {
   protected:
    void select(int protocol) {
        Model.protocol = (u8)protocol;
        PROTOCOL_Load(0);
    }
    // Frames that carry a packet to the CYRF6936 transmit buffer.
    unsigned packets() { return (unsigned)frames_starting(0x80 | CYRF_20_TX_BUFFER, 17).size(); }
};

TEST_F(ManagerTest, NoProtocolAnswersDefaults) {
    select(PROTOCOL_NONE);
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 12);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_UNSUPPORTED);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), 1);
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    PROTOCOL_Init(0);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(proto_state, PROTOSTATE_LOADED | PROTOSTATE_STARTED);
}

TEST_F(ManagerTest, ProtocolTable) {
    struct Row {
        int protocol;
        const char *name;
        int module;
        int numchan, defchan;
        int autobind;
        int telem;  // with all options 0
        const u8 *map;
    } rows[] = {
        {PROTOCOL_DEVO, "DEVO", CYRF6936, 12, 8, 1, PROTO_TELEM_ON, EATRG},
        {PROTOCOL_WK2601, "WK2601", CYRF6936, 7, 6, 1, PROTO_TELEM_UNSUPPORTED, EATRG},
        {PROTOCOL_DSMX, "DSMX", CYRF6936, 12, 7, 0, PROTO_TELEM_OFF, TAERG},
        {PROTOCOL_J6PRO, "J6Pro", CYRF6936, 12, 6, 0, PROTO_TELEM_UNSUPPORTED, AETRG},
        {PROTOCOL_AFHDS2A, "AFHDS-2A", A7105, 12, 8, 0, PROTO_TELEM_ON, AETRG},
        {PROTOCOL_HUBSAN, "Hubsan4", A7105, 11, 11, 1, PROTO_TELEM_ON, AETRG},
        {PROTOCOL_FRSKY1WAY, "Frsky-V8", CC2500, 8, 8, 0, PROTO_TELEM_UNSUPPORTED, AETRG},
        {PROTOCOL_SFHSS, "S-FHSS", CC2500, 8, 8, 1, PROTO_TELEM_UNSUPPORTED, AETRG},
        {PROTOCOL_V202, "V202", NRF24L01, 12, 6, 0, PROTO_TELEM_UNSUPPORTED, AETRG},
        {PROTOCOL_HM830, "HM830", NRF24L01, 5, 5, 1, PROTO_TELEM_UNSUPPORTED, TAERG},
        {PROTOCOL_ESKY150, "ESky150", NRF24L01, 7, 4, 0, PROTO_TELEM_UNSUPPORTED, TAERG},
        {PROTOCOL_CFlie, "CFlie", NRF24L01, 5, 5, 0, PROTO_TELEM_OFF, AETRG},
        {PROTOCOL_INAV, "iNAV", NRF24L01, 12, 12, 1, PROTO_TELEM_ON, AETRG},  // 16 capped
        {PROTOCOL_Q303, "Q303", NRF24L01, 11, 11, 1, PROTO_TELEM_UNSUPPORTED, AETRG},
        {PROTOCOL_PPM, "PPM", TX_MODULE_LAST, 10, 6, 1, PROTO_TELEM_UNSUPPORTED, nullptr},
        {PROTOCOL_USBHID, "USBHID", TX_MODULE_LAST, 12, 6, 1, PROTO_TELEM_UNSUPPORTED, nullptr},
        {PROTOCOL_TESTRF, "TESTRF", TX_MODULE_LAST, 12, 6, 1, PROTO_TELEM_UNSUPPORTED, nullptr},
    };
    for (int m = 0; m < 4; m++) Transmitter.module_enable[m].port = 0xAAAAAAAAu;
    for (const auto &r : rows) {
        select(r.protocol);
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(ProtocolNames[r.protocol], r.name);
        EXPECT_EQ(get_module(r.protocol), r.module);
        EXPECT_EQ(PROTOCOL_NumChannels(), r.numchan);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), r.defchan);
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), r.autobind);
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), r.telem);
        EXPECT_EQ(ProtocolChannelMap[r.protocol], r.map);
    }
    EXPECT_EQ(get_module(0), TX_MODULE_LAST);
    EXPECT_EQ(get_module(44), TX_MODULE_LAST);
    EXPECT_EQ(get_module(-1), TX_MODULE_LAST);
    EXPECT_STREQ(MODULE_NAME[NRF24L01], "NRF24l01");
    EXPECT_STREQ(RADIO_TX_POWER_VAL[TXPOWER_150mW], "150mW");
}

TEST_F(ManagerTest, AnswersThatDependOnModelFields) {
    for (int m = 0; m < 4; m++) Transmitter.module_enable[m].port = 0xAAAAAAAAu;
    select(PROTOCOL_DEVO);
    Model.fixed_id = 1234;
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    Model.proto_opts[0] = 1;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_OFF);

    select(PROTOCOL_DSM2);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);  // DSM: option 0 = 1 is on
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_DSM);

    select(PROTOCOL_HUBSAN);
    Model.proto_opts[0] = 1;
    Model.proto_opts[2] = 1;
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_OFF);
    EXPECT_EQ(PROTOCOL_CurrentID(), 1234u);
}

TEST_F(ManagerTest, OptionRepairsAndPpmChannelCount) {
    for (int m = 0; m < 4; m++) Transmitter.module_enable[m].port = 0xAAAAAAAAu;
    struct Case {
        int protocol;
        s16 before[4];
        s16 after[4];
        const char *const *table;
    } cases[] = {
        {PROTOCOL_AFHDS2A, {0, 20, 0, 0}, {0, 50, 0, 0}, afhds2a_opts},
        {PROTOCOL_AFHDS2A, {0, 405, 0, 0}, {0, 50, 0, 0}, afhds2a_opts},
        {PROTOCOL_AFHDS2A, {0, 400, 0, 0}, {0, 400, 0, 0}, afhds2a_opts},
        {PROTOCOL_HUBSAN, {0, 0, 0, 0}, {0, 5885, 0, 0}, hubsan4_opts},
        {PROTOCOL_FRSKYX, {0, 0, 0, 0}, {0, 100, 0, 0}, frskyx_opts},
        {PROTOCOL_PPM, {0, 0, 0, 0}, {1100, 400, 400, 22500}, ppm_opts},
        {PROTOCOL_PPM, {1500, 0, 0, 0}, {1500, 0, 0, 0}, ppm_opts},
    };
    for (const auto &c : cases) {
        select(c.protocol);
        for (int i = 0; i < 4; i++) Model.proto_opts[i] = c.before[i];
        EXPECT_EQ(PROTOCOL_GetOptions(), c.table);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(Model.proto_opts[i], c.after[i]) << ProtocolNames[c.protocol] << i;
    }
    select(PROTOCOL_PPM);
    Model.proto_opts[0] = 0;
    EXPECT_EQ(PROTOCOL_NumChannels(), 10);  // nothing set yet
    PROTOCOL_GetOptions();                  // defaults: (22500 - 400) / 1900 = 11
    EXPECT_EQ(PROTOCOL_NumChannels(), 11);
    Model.proto_opts[3] = 10000;
    Model.proto_opts[0] = 1000;
    Model.proto_opts[1] = -1400;  // a nonsensical slot width must not divide by zero:
    Model.proto_opts[2] = 400;    // taken as 100, (10000 - 400) / (1000 + 100 + 400) = 6
    EXPECT_EQ(PROTOCOL_NumChannels(), 6);
}

TEST_F(ManagerTest, OptionTablesAreWellFormed) {
    // Pages walk these lists to their end; a missing terminator reads past the table.
    for (int m = 0; m < 4; m++) Transmitter.module_enable[m].port = 0xAAAAAAAAu;
    for (int p = 1; p < PROTOCOL_COUNT; p++) {
        select(p);
        const char *const *t = PROTOCOL_GetOptions();
        if (!t) continue;
        int options = 0, i = 0;
        while (t[i]) {
            options++;
            int values = 0;
            for (i++; t[i]; i++) values++;
            EXPECT_GE(values, 1) << ProtocolNames[p];
            i++;
            ASSERT_LE(options, NUM_PROTO_OPTS) << ProtocolNames[p];
        }
        EXPECT_GE(options, 1) << ProtocolNames[p];
    }
}

TEST_F(ManagerTest, SafetyThresholds) {
    select(PROTOCOL_DEVO);
    s32 *raw = MIXER_GetInputs();
    struct Case {
        u8 kind;
        s32 value;
        bool violated;
    } cases[] = {
        // Percent truncates toward zero: -98.99 % counts as -98.
        {SAFE_MIN, -9900, false},  {SAFE_MIN, -9899, true},  {SAFE_MIN, -9800, true},
        {SAFE_MIN, -10000, false}, {SAFE_ZERO, -199, false}, {SAFE_ZERO, -200, true},
        {SAFE_ZERO, 199, false},   {SAFE_ZERO, 200, true},   {SAFE_MAX, 9900, false},
        {SAFE_MAX, 9899, true},    {SAFE_MAX, 10000, false},
    };
    for (const auto &c : cases) {
        memset(Model.safety, 0, sizeof(Model.safety));
        Model.safety[5] = c.kind;  // source 5: an input
        raw[5] = c.value;
        EXPECT_EQ(PROTOCOL_CheckSafe(), c.violated ? 1ull << 5 : 0ull) << int(c.kind) << " at " << c.value;
    }
}

TEST_F(ManagerTest, SafetyEntryZeroFollowsTheThrottleChannel) {
    for (int m = 0; m < 4; m++) Transmitter.module_enable[m].port = 0xAAAAAAAAu;
    s32 *raw = MIXER_GetInputs();
    Model.safety[0] = SAFE_MIN;
    // Channel values sit after the 31 inputs: raw[32 + channel].
    struct Case {
        int protocol;
        int channel;
    } cases[] = {{PROTOCOL_DEVO, 2}, {PROTOCOL_DSM2, 0}, {PROTOCOL_FLYSKY, 2}, {PROTOCOL_PPM, 2}};
    for (const auto &c : cases) {
        select(c.protocol);
        for (int ch = 0; ch < NUM_OUT_CHANNELS; ch++) raw[32 + ch] = -10000;
        EXPECT_EQ(PROTOCOL_CheckSafe(), 0ull);
        raw[32 + c.channel] = 0;
        EXPECT_EQ(PROTOCOL_CheckSafe(), 1ull) << ProtocolNames[c.protocol];
    }
    // An output channel source (entry 33 = channel 2) and a PPM input (entry 61).
    select(PROTOCOL_DEVO);
    memset(Model.safety, 0, sizeof(Model.safety));
    Model.safety[33] = SAFE_MAX;
    Model.safety[61] = SAFE_ZERO;
    raw[33] = 10000;
    raw[61] = 5000;
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1ull << 61);
}

TEST_F(ManagerTest, UnsafeThrottleHoldsTheStartUntilForced) {
    select(PROTOCOL_DEVO);
    s32 *raw = MIXER_GetInputs();
    Model.safety[0] = SAFE_MIN;
    raw[32 + 2] = 10000;  // throttle channel of DEVO at full
    PROTOCOL_Init(0);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(count(), 0u);  // nothing sent
    EMU_ClockAdvance(10000);
    EXPECT_EQ(count(), 0u);

    // Throttle low: the safety dialog starts it with force.
    raw[32 + 2] = -10000;
    EXPECT_EQ(PROTOCOL_CheckSafe(), 0ull);
    PROTOCOL_Init(1);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_GT(count(), 0u);
    EMU_ClockAdvance(2400 * 3);
    EXPECT_EQ(packets(), 3u);

    // Force starts even with the throttle high and the module dialog pending.
    raw[32 + 2] = 10000;
    PROTOCOL_DeInit();
    proto_state = PROTOSTATE_MODULE_DIALOG;
    PROTOCOL_Init(0);
    EXPECT_EQ(proto_state, PROTOSTATE_MODULE_DIALOG);  // held back by the dialog
    PROTOCOL_Init(1);
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
}

TEST_F(ManagerTest, BindOnStoppedProtocolInitialisesFirst) {
    select(PROTOCOL_DEVO);
    Model.fixed_id = 4242;  // no autobind: only an explicit bind starts binding
    s32 *raw = MIXER_GetInputs();
    Model.safety[0] = SAFE_MIN;
    raw[32 + 2] = 10000;
    PROTOCOL_Bind();
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(PROTOCOL_Binding(), 0u);  // safety held the start: no bind command

    raw[32 + 2] = -10000;
    PROTOCOL_DeInit();
    PROTOCOL_Bind();
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    EXPECT_EQ(PROTOCOL_Binding(), 12000u);
}

TEST_F(ManagerTest, BindingCountdown) {
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    PROTOCOL_SetBindState(5000);
    EXPECT_EQ(PROTOCOL_Binding(), 5000u);
    EMU_ClockAdvance(1200);
    EXPECT_EQ(PROTOCOL_Binding(), 3800u);
    EMU_ClockAdvance(3800);
    EXPECT_EQ(PROTOCOL_Binding(), 1u);  // past the deadline: still binding
    EMU_ClockAdvance(60000);
    EXPECT_EQ(PROTOCOL_Binding(), 1u);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);

    PROTOCOL_SetBindState(0xFFFFFFFFu);
    EMU_ClockAdvance(100000);
    EXPECT_EQ(PROTOCOL_Binding(), 0xFFFFFFFFu);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);

    // Across the 32-bit wrap of the clock the time left still counts down.
    EMU_ClockSetMs(0xFFFFFF00u);
    PROTOCOL_SetBindState(1000);
    EMU_ClockAdvance(0x200);
    EXPECT_EQ(PROTOCOL_Binding(), 1000u - 0x200u);
}

TEST_F(ManagerTest, DialogStateFollowsBinding) {
    select(PROTOCOL_DEVO);
    PROTOCOL_Init(0);  // autobind: 4 packets
    EXPECT_EQ(PROTOCOL_Binding(), 12000u);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(proto_state & PROTOSTATE_BIND_DIALOG);
    EMU_ClockAdvance(2400 * 4);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EXPECT_TRUE(proto_state & PROTOSTATE_BIND_DIALOG);
    PROTOCOL_CheckDialogs();  // closes the dialog (and plays the done tune)
    EXPECT_FALSE(proto_state & PROTOSTATE_BIND_DIALOG);

    // A pending module dialog starts the protocol once it has closed.
    PROTOCOL_DeInit();
    proto_state = PROTOSTATE_MODULE_DIALOG;
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(proto_state & PROTOSTATE_MODULE_DIALOG, 0);
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
}

TEST_F(ManagerTest, ProtocolChangeStopsTheOldModule) {
    Transmitter.module_enable[NRF24L01].port = 0xAAAAAAAAu;
    select(PROTOCOL_DEVO);
    PROTOCOL_Init(0);
    EMU_ClockAdvance(2400 * 5);
    EXPECT_EQ(packets(), 5u);

    // As the model page does it: stop, store the new number, load.
    PROTOCOL_DeInit();
    Model.protocol = PROTOCOL_V202;
    PROTOCOL_Load(0);
    restart_trace();
    EMU_ClockAdvance(2400 * 5);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(proto_state, 0);

    // The stick functions move to the new order: throttle from channel 3 to 3
    // (AETRG), and from channel 1 on DSM (TAERG).
    EXPECT_EQ(PROTOCOL_MapChannel(3, 99), 33);
    EXPECT_EQ(PROTOCOL_MapChannel(2, 99), 32);  // elevator: channel 2
    Model.protocol = PROTOCOL_DSM2;
    EXPECT_EQ(PROTOCOL_MapChannel(3, 99), 31);
    EXPECT_EQ(PROTOCOL_MapChannel(21, 99), 35);  // gear switch on channel 5
    EXPECT_EQ(PROTOCOL_MapChannel(7, 99), 99);   // not in the table
    Model.protocol = PROTOCOL_USBHID;
    EXPECT_EQ(PROTOCOL_MapChannel(3, 33), 33);

    // A protocol whose module is missing: a console line and nothing sent.
    Transmitter.module_enable[NRF24L01].port = 0;
    Model.protocol = PROTOCOL_V202;
    CONSOLE_CaptureBegin();
    PROTOCOL_Init(0);
    EXPECT_STREQ(CONSOLE_Captured(), "Module is not defined!\n");
    CONSOLE_CaptureEnd();
    EXPECT_EQ(PROTO_Cmds, nullptr);
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_V202));
    EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_PPM));
}

TEST_F(ManagerTest, TelemetryRecordClearedForTelemetryProtocols) {
    Telemetry.value[3] = 77;
    Telemetry.capabilities = 0x0100;
    select(PROTOCOL_USBHID);  // no telemetry: record kept
    EXPECT_EQ(Telemetry.value[3], 77);
    Transmitter.module_enable[CYRF6936].port = 0xAAAAAAAAu;
    select(PROTOCOL_DSM2);
    EXPECT_EQ(Telemetry.value[3], 0);
    EXPECT_EQ(Telemetry.capabilities & 3, 1);  // DSM family
}

TEST_F(ManagerTest, PowerAmpAndModuleCheck) {
    Transmitter.module_poweramp = 1 << A7105;
    EXPECT_TRUE(PROTOCOL_HasPowerAmp(PROTOCOL_FLYSKY));
    EXPECT_FALSE(PROTOCOL_HasPowerAmp(PROTOCOL_DEVO));
    EXPECT_FALSE(PROTOCOL_HasPowerAmp(PROTOCOL_PPM));

    // Chips that answer the reset: no dialog, the model's protocol starts.
    Transmitter.module_enable[A7105].port = 0xAAAAAAAAu;  // no A7105 module does the check yet
    Transmitter.module_enable[MULTIMOD].port = 0xFFFFFFFFu;
    Model.protocol = PROTOCOL_DEVO;
    PROTOCOL_InitModules();
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
    EXPECT_EQ(proto_state & PROTOSTATE_MODULE_DIALOG, 0);
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    EXPECT_NE(Transmitter.module_enable[A7105].port, 0u);
    EMU_ClockAdvance(2400);
    EXPECT_EQ(packets(), 1u);
}

TEST_F(ManagerTest, SticksMovedSumsElevatorAndAileron) {
    // Emulated sticks move in steps of 2000 on the 10000 scale.
    struct Gui saved = gui;
    Transmitter.mode = MODE_1;
    struct Case {
        int d_ele, d_ail;
        bool moved;
    } cases[] = {{0, 0, false}, {1, 0, false}, {0, -1, false}, {1, 1, true}, {2, 0, true}, {-1, 1, true}};
    for (const auto &c : cases) {
        gui.elevator = 5;
        gui.aileron = 5;
        PROTOCOL_SticksMoved(1);
        gui.elevator += c.d_ele;
        gui.aileron += c.d_ail;
        EXPECT_EQ(PROTOCOL_SticksMoved(0), c.moved) << c.d_ele << "," << c.d_ail;
    }
    // Binding takes the snapshot itself; in mode 2 the elevator is the left stick.
    Transmitter.mode = MODE_2;
    gui.elevator = gui.aileron = gui.throttle = 5;
    PROTOCOL_SetBindState(1000);
    gui.elevator = 10;  // right stick: the throttle in mode 2
    EXPECT_FALSE(PROTOCOL_SticksMoved(0));
    gui.throttle = 7;
    EXPECT_TRUE(PROTOCOL_SticksMoved(0));
    PROTOCOL_SetBindState(0);
    gui = saved;
}
