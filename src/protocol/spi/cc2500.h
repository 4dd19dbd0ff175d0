// CC2500 driver (chip select module CC2500).
#pragma once

#include "common.h"
#include "protocol/protocol.h"

// Lists the CC2500's register addresses and declares its driver calls. Configuration registers are
// plain addresses, while status registers include the burst bit, so both kinds can be passed to
// CC2500_ReadReg. Packets go through the FIFO calls.
enum CC2500_Registers {
    CC2500_00_IOCFG2 = 0x00,
    CC2500_01_IOCFG1,
    CC2500_02_IOCFG0,
    CC2500_03_FIFOTHR,
    CC2500_04_SYNC1,
    CC2500_05_SYNC0,
    CC2500_06_PKTLEN,
    CC2500_07_PKTCTRL1,
    CC2500_08_PKTCTRL0,
    CC2500_09_ADDR,
    CC2500_0A_CHANNR,
    CC2500_0B_FSCTRL1,
    CC2500_0C_FSCTRL0,
    CC2500_0D_FREQ2,
    CC2500_0E_FREQ1,
    CC2500_0F_FREQ0,
    CC2500_10_MDMCFG4,
    CC2500_11_MDMCFG3,
    CC2500_12_MDMCFG2,
    CC2500_13_MDMCFG1,
    CC2500_14_MDMCFG0,
    CC2500_15_DEVIATN,
    CC2500_16_MCSM2,
    CC2500_17_MCSM1,
    CC2500_18_MCSM0,
    CC2500_19_FOCCFG,
    CC2500_1A_BSCFG,
    CC2500_1B_AGCCTRL2,
    CC2500_1C_AGCCTRL1,
    CC2500_1D_AGCCTRL0,
    CC2500_1E_WOREVT1,
    CC2500_1F_WOREVT0,
    CC2500_20_WORCTRL,
    CC2500_21_FREND1,
    CC2500_22_FREND0,
    CC2500_23_FSCAL3,
    CC2500_24_FSCAL2,
    CC2500_25_FSCAL1,
    CC2500_26_FSCAL0,
    CC2500_27_RCCTRL1,
    CC2500_28_RCCTRL0,
    CC2500_29_FSTEST,
    CC2500_2A_PTEST,
    CC2500_2B_AGCTEST,
    CC2500_2C_TEST2,
    CC2500_2D_TEST1,
    CC2500_2E_TEST0,
    // Status registers carry the burst bit in their value.
    CC2500_30_PARTNUM = 0x70,
    CC2500_31_VERSION,
    CC2500_32_FREQEST,
    CC2500_33_LQI,
    CC2500_34_RSSI,
    CC2500_35_MARCSTATE,
    CC2500_36_WORTIME1,
    CC2500_37_WORTIME0,
    CC2500_38_PKTSTATUS,
    CC2500_39_VCO_VC_DAC,
    CC2500_3A_TXBYTES,
    CC2500_3B_RXBYTES,
    // An explicit value is needed because counting on from the status registers would carry the
    // burst bit along.
    CC2500_3E_PATABLE = 0x3E,
    CC2500_3F_TXFIFO = 0x3F,
    // Both FIFOs share one address; the read bit of the header byte picks the receive side.
    CC2500_3F_RXFIFO = 0x3F,
    CC2500_3F_FIFO = 0x3F,
};
// Checks the ends of both counted runs: 0x3B with the burst bit 0x40 is 0x7B.
static_assert(CC2500_2E_TEST0 == 0x2E && CC2500_3B_RXBYTES == 0x7B);

void CC2500_WriteReg(u8 address, u8 data);
// One chip set-up as data: register/value pairs, written in table order.
void CC2500_WriteRegs(const u8 (*regs)[2], unsigned count);
u8 CC2500_ReadReg(u8 address);
void CC2500_WriteRegisterMulti(u8 address, const u8 *data, u8 length);
void CC2500_ReadRegisterMulti(u8 address, u8 *data, u8 length);
void CC2500_Strobe(u8 state);
void CC2500_WriteData(const u8 *packet, u8 length);
void CC2500_ReadData(u8 *dpbuffer, int len);
void CC2500_SetTxRxMode(enum TXRX_State mode);
void CC2500_SetPower(int power);
// CC2500_Reset comes from the board's host layer (target.h); this is the
// driver's own sequence for boards without one.
int CC2500_DriverReset();
