// A7105 driver (chip select module A7105, three-wire bus).
#pragma once

#include "common.h"
#include "protocol/protocol.h"

// Names the A7105's registers, strobe commands and status masks, and declares the calls that use
// them. Single registers go through A7105_WriteReg and A7105_ReadReg, packets through the FIFO
// calls, and mode changes through A7105_Strobe with one of the state values.
enum A7105_Registers {
    A7105_00_MODE = 0x00,
    A7105_01_MODE_CONTROL,
    A7105_02_CALC,
    A7105_03_FIFOI,
    A7105_04_FIFOII,
    A7105_05_FIFO_DATA,
    A7105_06_ID_DATA,
    A7105_07_RC_OSC_I,
    A7105_08_RC_OSC_II,
    A7105_09_RC_OSC_III,
    A7105_0A_CK0_PIN,
    A7105_0B_GPIO1_PIN1,
    A7105_0C_GPIO2_PIN_II,
    A7105_0D_CLOCK,
    A7105_0E_DATA_RATE,
    A7105_0F_PLL_I,
    A7105_10_PLL_II,
    A7105_11_PLL_III,
    A7105_12_PLL_IV,
    A7105_13_PLL_V,
    A7105_14_TX_I,
    A7105_15_TX_II,
    A7105_16_DELAY_I,
    A7105_17_DELAY_II,
    A7105_18_RX,
    A7105_19_RX_GAIN_I,
    A7105_1A_RX_GAIN_II,
    A7105_1B_RX_GAIN_III,
    A7105_1C_RX_GAIN_IV,
    A7105_1D_RSSI_THOLD,
    A7105_1E_ADC,
    A7105_1F_CODE_I,
    A7105_20_CODE_II,
    A7105_21_CODE_III,
    A7105_22_IF_CALIB_I,
    A7105_23_IF_CALIB_II,
    A7105_24_VCO_CURCAL,
    A7105_25_VCO_SBCAL_I,
    A7105_26_VCO_SBCAL_II,
    A7105_27_BATTERY_DET,
    A7105_28_TX_TEST,
    A7105_29_RX_DEM_TEST_I,
    A7105_2A_RX_DEM_TEST_II,
    A7105_2B_CPC,
    A7105_2C_XTAL_TEST,
    A7105_2D_PLL_TEST,
    A7105_2E_VCO_TEST_I,
    A7105_2F_VCO_TEST_II,
    A7105_30_IFAT,
    A7105_31_RSCALE,
    A7105_32_FILTER_TEST,
};
// Only the first register has an explicit value, so a name added or dropped in the list would
// shift every later address; the last one landing on 0x32 confirms the count.
static_assert(A7105_32_FILTER_TEST == 0x32);

// All values have bit 7 set, which keeps them apart from the register addresses 0x00 to 0x32.
enum A7105_State {
    A7105_SLEEP = 0x80,
    A7105_IDLE = 0x90,
    A7105_STANDBY = 0xA0,
    A7105_PLL = 0xB0,
    A7105_RX = 0xC0,
    A7105_TX = 0xD0,
    A7105_RST_WRPTR = 0xE0,
    A7105_RST_RDPTR = 0xF0,
};

enum A7105_MASK { A7105_MASK_FBCF = 0x10, A7105_MASK_VBCF = 0x08 };

void A7105_WriteReg(u8 addr, u8 value);
// One chip set-up as data: register/value pairs, written in table order.
void A7105_WriteRegs(const u8 (*regs)[2], unsigned count);
// The same as a register file: entry r is the value of register r, 0xFF
// leaves that register alone.
void A7105_WriteRegFile(const u8 *values, unsigned count);
// Polls CALC until the chip clears it (a calibration done); false after 500 ms.
bool A7105_WaitCalc();
// Resets the chip and runs `setup` (a module's register set-up and
// calibration) until it succeeds, at most A7105_CAL_TRIES times: a chip that
// will not calibrate after a few resets is broken, and sending on an
// uncalibrated synthesiser would only jam the band. On giving up prints one
// console line and returns false.
enum { A7105_CAL_TRIES = 5 };
bool A7105_StartChip(bool (*setup)());
u8 A7105_ReadReg(u8 addr);
void A7105_Strobe(enum A7105_State state);
void A7105_WriteID(u32 id);
void A7105_WriteData(const u8 *packet, u8 len, u8 channel);
void A7105_ReadData(u8 *packet, u8 len);
void A7105_SetTxRxMode(enum TXRX_State mode);
void A7105_SetPower(int power);
// A7105_Reset comes from the board's host layer (target.h); this is the
// driver's own sequence for boards without one.
int A7105_DriverReset();
