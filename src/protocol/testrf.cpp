// RF test: one fitted radio chip sends a fixed 16-byte packet of zeros over
// and over at the channel, power and rate of the options, for range and
// spectrum checks. Options: "Radio" (the chip), "Tx Power" (0-7), "RF Channel"
// (1-85) and "Rate(ms)" (5-50); they take effect at the restart that every
// option change causes.
#include "protocol/flysky.h"
#include "protocol/module_entry.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "protocol/skyartec.h"
#include "protocol/spi/a7105.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/nrf24l01.h"
#include "target.h"

namespace {
enum TestRfOpt { OPT_RADIO = 0, OPT_POWER, OPT_CHANNEL, OPT_RATE, TESTRF_OPT_COUNT };
static_assert((int)TESTRF_OPT_COUNT <= (int)NUM_PROTO_OPTS);

struct OptRange {
    s16 min, max;
};
constexpr OptRange ranges[TESTRF_OPT_COUNT] = {
    {CYRF6936, NRF24L01},  // the four chips, in module order
    {TXPOWER_100uW, TXPOWER_150mW},
    {1, 85},
    {5, 50},
};
static_assert(CYRF6936 == 0 && A7105 == 1 && CC2500 == 2 && NRF24L01 == 3);

enum { PKT_LEN = 16, FIRST_PACKET = 20000, US_PER_MS = 1000, A7105_CAL_MS = 500 };
// The calibration waits poll the clock; this bounds them also where the clock
// stands still while firmware code runs (the virtual clock of a headless run).
constexpr u32 A7105_CAL_MAX_POLLS = 1000000;

const u8 packet[PKT_LEN] = {};
u8 calls;

struct RegValue {
    u8 reg, value;
};

constexpr u8 cyrf_regs[][2] = {
    {CYRF_1D_MODE_OVERRIDE, 0x38}, {CYRF_03_TX_CFG, 0x08},         {CYRF_06_RX_CFG, 0x4A},
    {CYRF_0B_PWR_CTRL, 0x00},      {CYRF_10_FRAMING_CFG, 0xA4},    {CYRF_11_DATA32_THOLD, 0x05},
    {CYRF_12_DATA64_THOLD, 0x0E},  {CYRF_1B_TX_OFFSET_LSB, 0x55},  {CYRF_1C_TX_OFFSET_MSB, 0x05},
    {CYRF_32_AUTO_CAL_TIME, 0x3C}, {CYRF_35_AUTOCAL_OFFSET, 0x14}, {CYRF_39_ANALOG_CTRL, 0x01},
    {CYRF_1E_RX_OVERRIDE, 0x10},   {CYRF_1F_TX_OVERRIDE, 0x00},    {CYRF_01_TX_LENGTH, 0x10},
    {CYRF_0F_XACT_CFG, 0x10},      {CYRF_27_CLK_OVERRIDE, 0x02},   {CYRF_28_CLK_EN, 0x02},
    {CYRF_0F_XACT_CFG, 0x28},
};
constexpr u8 cyrf_sop_code[8] = {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91};

// Command strobes (datasheet names SFTX, SFRX, SXOFF, SIDLE).
constexpr u8 cc2500_strobes[] = {0x3B, 0x3A, 0x32, 0x36};

constexpr RegValue nrf_regs[] = {
    {NRF24L01_00_CONFIG, 0x0A},     {NRF24L01_01_EN_AA, 0x3F},       {NRF24L01_02_EN_RXADDR, 0x3F},
    {NRF24L01_03_SETUP_AW, 0x03},   {NRF24L01_04_SETUP_RETR, 0x1A},  {NRF24L01_07_STATUS, 0x70},
    {NRF24L01_0C_RX_ADDR_P2, 0xC3}, {NRF24L01_0D_RX_ADDR_P3, 0xC4},  {NRF24L01_0E_RX_ADDR_P4, 0xC5},
    {NRF24L01_0F_RX_ADDR_P5, 0xC6}, {NRF24L01_11_RX_PW_P0, 0x10},    {NRF24L01_12_RX_PW_P1, 0x10},
    {NRF24L01_13_RX_PW_P2, 0x10},   {NRF24L01_14_RX_PW_P3, 0x10},    {NRF24L01_15_RX_PW_P4, 0x10},
    {NRF24L01_16_RX_PW_P5, 0x10},   {NRF24L01_17_FIFO_STATUS, 0x00}, {NRF24L01_1C_DYNPD, 0x3F},
};
// The BK2421 clone's bank-1 registers, the 1 Mbps values; register 4 ends
// with its two-step write.
struct BankRow {
    u8 reg;
    u8 value[4];
};
constexpr BankRow bk2421_bank1[] = {
    {0, {0x40, 0x4B, 0x01, 0xE2}},  {1, {0xC0, 0x4B, 0x00, 0x00}},  {2, {0xD0, 0xFC, 0x8C, 0x02}},
    {3, {0x99, 0x00, 0x39, 0x21}},  {4, {0xD9, 0x96, 0x82, 0x1B}},  {5, {0x24, 0x06, 0x7F, 0xA6}},
    {12, {0x00, 0x12, 0x73, 0x00}}, {13, {0x46, 0xB4, 0x80, 0x00}}, {4, {0xDF, 0x96, 0x82, 0x1B}},
    {4, {0xD9, 0x96, 0x82, 0x1B}},
};
enum { NRF_ACTIVATE_FEATURES = 0x73, NRF_TOGGLE_BANK = 0x53 };

int opt(int k) {
    return Model.proto_opts[k];
}
u8 channel() {
    return (u8)opt(OPT_CHANNEL);
}
u8 power() {
    return (u8)opt(OPT_POWER);
}

// Values a model file put outside their ranges are pulled to the nearest end
// (a fresh model's zeros give channel 1 and 5 ms), as the option page shows them.
void repair_options() {
    for (int i = 0; i < TESTRF_OPT_COUNT; i++) {
        s16 &v = Model.proto_opts[i];
        if (v < ranges[i].min) v = ranges[i].min;
        if (v > ranges[i].max) v = ranges[i].max;
    }
}

bool fitted(int module) {
    return Transmitter.module_enable[module].port != 0;
}

void cyrf_setup() {
    CYRF_WriteRegs(cyrf_regs, ARRAY_COUNT(cyrf_regs));
    CYRF_ConfigRFChannel(channel());
    CYRF_ConfigCRCSeed(0);
    CYRF_ConfigSOPCode(cyrf_sop_code);
    CYRF_SetTxRxMode(TX_EN);
}

// Waits for the calibration under way to end; false after 500 ms.
bool a7105_calibration_done() {
    u32 start = CLOCK_getms();
    CLOCK_ResetWatchdog();
    for (u32 polls = 0; A7105_ReadReg(A7105_02_CALC); polls++)
        if (CLOCK_getms() - start > A7105_CAL_MS || polls >= A7105_CAL_MAX_POLLS) return false;
    return true;
}

// IF filter bank, then the VCO current and the VCO bank; false at the first failure.
bool a7105_calibrations() {
    A7105_WriteReg(A7105_02_CALC, 0x01);
    A7105_ReadReg(A7105_02_CALC);
    if (!a7105_calibration_done() || (A7105_ReadReg(A7105_22_IF_CALIB_I) & A7105_MASK_FBCF)) return false;
    A7105_WriteReg(A7105_24_VCO_CURCAL, 0x13);
    A7105_WriteReg(A7105_26_VCO_SBCAL_II, 0x3B);
    static constexpr u8 vco_bank_plls[] = {0x00, 0xA0};
    for (u8 pll : vco_bank_plls) {
        A7105_WriteReg(A7105_0F_PLL_I, pll);
        A7105_WriteReg(A7105_02_CALC, 0x02);
        if (!a7105_calibration_done() || (A7105_ReadReg(A7105_25_VCO_SBCAL_I) & A7105_MASK_VBCF))
            return false;
    }
    return true;
}

void a7105_setup() {
    A7105_WriteID(FLYSKY_RADIO_ID);
    A7105_WriteRegFile(FLYSKY_A7105_REGS, sizeof(FLYSKY_A7105_REGS));
    // A chip that fails to calibrate is left as it is, without a message:
    // the packets still go to it and the bench shows what it makes of them.
    if (!a7105_calibrations()) return;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x08);
    A7105_SetTxRxMode(TX_EN);
    A7105_Strobe(A7105_STANDBY);
}

void cc2500_setup() {
    // The same radio settings as the Skyartec link.
    CC2500_WriteRegs(SKYARTEC_CC2500_REGS, ARRAY_COUNT(SKYARTEC_CC2500_REGS));
    CC2500_WriteReg(CC2500_0A_CHANNR, channel());
    CC2500_SetTxRxMode(TX_EN);
    CC2500_SetPower(power());
    for (u8 s : cc2500_strobes) CC2500_Strobe(s);
}

// The clone answers with bit 7 of STATUS set once switched to bank 1.
void bk2421_bank1_setup() {
    NRF24L01_Activate(NRF_TOGGLE_BANK);
    if (NRF24L01_ReadReg(NRF24L01_07_STATUS) & 0x80)
        for (const BankRow &r : bk2421_bank1) NRF24L01_WriteRegisterMulti(r.reg, r.value, sizeof(r.value));
    NRF24L01_Activate(NRF_TOGGLE_BANK);
}

void nrf_setup() {
    NRF24L01_Initialize();
    for (const RegValue &r : nrf_regs) NRF24L01_WriteReg(r.reg, r.value);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    NRF24L01_Activate(NRF_ACTIVATE_FEATURES);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
    bk2421_bank1_setup();
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel());
    NRF24L01_SetPower(power());
    NRF24L01_SetTxRxMode(TX_EN);
}

void set_power() {
    switch (opt(OPT_RADIO)) {
        case CYRF6936:
            CYRF_SetPower(power());
            break;
        case A7105:
            A7105_SetPower(power());
            break;
        case CC2500:
            CC2500_SetPower(power());
            break;
        default:
            NRF24L01_SetPower(power());
            break;
    }
}

void send_packet() {
    switch (opt(OPT_RADIO)) {
        case CYRF6936:
            CYRF_WriteDataPacketLen(packet, PKT_LEN);
            break;
        case A7105:
            A7105_WriteData(packet, PKT_LEN, channel());
            break;
        case CC2500:
            CC2500_WriteData(packet, PKT_LEN);
            break;
        default:
            NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x30);
            NRF24L01_FlushTx();
            NRF24L01_WritePayload(packet, PKT_LEN);
            break;
    }
}

u16 testrf_cb() {
    // The power is set again now and then, so a chip that reset itself
    // (a brown-out on the bench) comes back to the chosen level.
    if (calls == 0) set_power();
    calls++;
    send_packet();
    return (u16)(opt(OPT_RATE) * US_PER_MS);
}

void testrf_stop() {
    CLOCK_StopTimer();
    if (fitted(CYRF6936)) CYRF_Reset();
    if (fitted(NRF24L01)) NRF24L01_Reset();
    if (fitted(A7105)) A7105_Reset();
    if (fitted(CC2500)) CC2500_Reset();
}

void (*const setups[])() = {cyrf_setup, a7105_setup, cc2500_setup, nrf_setup};
static_assert(sizeof(setups) / sizeof(setups[0]) == NRF24L01 + 1);

void testrf_start(int = 0) {
    testrf_stop();
    repair_options();
    int radio = opt(OPT_RADIO);
    if (!fitted(radio)) return;
    tfp_printf("TestRF: Proto: %d\n", radio);
    setups[radio]();
    calls = 0;
    CLOCK_StartTimer(FIRST_PACKET, testrf_cb);
}
// New options take effect at once: the test starts again with them.
uintptr_t testrf_own(enum ProtoCmds cmd, bool *done) {
    if (cmd != PROTOCMD_SETOPTIONS) return 0;
    *done = true;
    testrf_start();
    return 0;
}

// The options are repaired at each start.
constexpr ProtoModule module = {.start = testrf_start,
                                .num_channels = NUM_OUT_CHANNELS,
                                .default_channels = 6,
                                .opts = testrf_opts,
                                .autobind = MODULE_AutobindAlways,
                                .current_id = MODULE_NoId,
                                .stop = testrf_stop,
                                .own = testrf_own};
}  // namespace

uintptr_t TESTRF_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
