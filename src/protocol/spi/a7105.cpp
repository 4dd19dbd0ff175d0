// A7105 register access, strobes, FIFO and power. The chip shares one data
// line for both directions, so reads go through the three-wire primitive.
#include "protocol/spi/a7105.h"

#include "target.h"

namespace {
void cs_lo() {
    PROTO_CS_LO(A7105);
}
void cs_hi() {
    PROTO_CS_HI(A7105);
}
}  // namespace

void A7105_WriteReg(u8 address, u8 data) {
    cs_lo();
    PROTOSPI_xfer(address);
    PROTOSPI_xfer(data);
    cs_hi();
}

void A7105_WriteRegs(const u8 (*regs)[2], unsigned count) {
    for (unsigned i = 0; i < count; i++) A7105_WriteReg(regs[i][0], regs[i][1]);
}

void A7105_WriteRegFile(const u8 *values, unsigned count) {
    for (unsigned r = 0; r < count; r++)
        if (values[r] != 0xFF) A7105_WriteReg((u8)r, values[r]);
}

u8 A7105_ReadReg(u8 address) {
    cs_lo();
    PROTOSPI_xfer(0x40 | address);
    u8 data = PROTOSPI_read3wire();
    cs_hi();
    return data;
}

void A7105_Strobe(enum A7105_State state) {
    cs_lo();
    PROTOSPI_xfer((u8)state);
    cs_hi();
}

void A7105_WriteID(u32 id) {
    cs_lo();
    PROTOSPI_xfer(A7105_06_ID_DATA);
    PROTOSPI_xfer((id >> 24) & 0xFF);
    PROTOSPI_xfer((id >> 16) & 0xFF);
    PROTOSPI_xfer((id >> 8) & 0xFF);
    PROTOSPI_xfer(id & 0xFF);
    cs_hi();
}

void A7105_WriteData(const u8 *packet, u8 len, u8 channel) {
    cs_lo();
    PROTOSPI_xfer(A7105_RST_WRPTR);
    PROTOSPI_xfer(A7105_05_FIFO_DATA);
    for (int i = 0; i < len; i++) PROTOSPI_xfer(packet[i]);
    cs_hi();
    A7105_WriteReg(A7105_0F_PLL_I, channel);
    A7105_Strobe(A7105_TX);
}

void A7105_ReadData(u8 *packet, u8 len) {
    A7105_Strobe(A7105_RST_RDPTR);
    for (int i = 0; i < len; i++) packet[i] = A7105_ReadReg(A7105_05_FIFO_DATA);
}

// GPIO1 and GPIO2 drive the antenna switch: 0x33 high, 0x31 low.
void A7105_SetTxRxMode(enum TXRX_State mode) {
    if (mode == TX_EN) {
        A7105_WriteReg(A7105_0B_GPIO1_PIN1, 0x33);
        A7105_WriteReg(A7105_0C_GPIO2_PIN_II, 0x31);
    } else if (mode == RX_EN) {
        A7105_WriteReg(A7105_0B_GPIO1_PIN1, 0x31);
        A7105_WriteReg(A7105_0C_GPIO2_PIN_II, 0x33);
    } else {
        A7105_WriteReg(A7105_0B_GPIO1_PIN1, 0x33);
        A7105_WriteReg(A7105_0C_GPIO2_PIN_II, 0x33);
    }
}

int A7105_DriverReset() {
    A7105_WriteReg(A7105_00_MODE, 0x00);
    _usleep(1000);
    A7105_SetTxRxMode(TXRX_OFF);
    int ok = A7105_ReadReg(A7105_10_PLL_II) == 0x9E;
    A7105_Strobe(A7105_STANDBY);
    return ok;
}

void A7105_SetPower(int power) {
    // (PA current, TX buffer gain) per power level; the top two levels share
    // the chip's maximum.
    static const u8 pac_tbg[TXPOWER_LAST][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 4},
                                                {1, 5}, {2, 7}, {3, 7}, {3, 7}};
    if (power < 0) power = 0;
    if (power >= TXPOWER_LAST) power = TXPOWER_LAST - 1;
    A7105_WriteReg(A7105_28_TX_TEST, (u8)((pac_tbg[power][0] << 3) | pac_tbg[power][1]));
}

bool A7105_WaitCalc() {
    u32 start = CLOCK_getms();
    for (;;) {
        if (A7105_ReadReg(A7105_02_CALC) == 0) return true;
        if (CLOCK_getms() - start >= 500) return false;
    }
}

bool A7105_StartChip(bool (*setup)()) {
    for (int i = 0; i < A7105_CAL_TRIES; i++) {
        A7105_Reset();
        CLOCK_ResetWatchdog();
        if (setup()) return true;
    }
    tfp_printf("A7105 calibration failed, radio off\n");
    return false;
}
