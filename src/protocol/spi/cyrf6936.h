// CYRF6936 driver (chip select module CYRF6936).
#pragma once

#include "common.h"
#include "protocol/protocol.h"

// Lists the CYRF6936's register addresses and declares the calls that configure the radio, move
// packets and search for quiet channels. Addresses are passed without the write bit, which the
// write calls add themselves.
enum CYRF_Registers {
    CYRF_00_CHANNEL = 0x00,
    CYRF_01_TX_LENGTH,
    CYRF_02_TX_CTRL,
    CYRF_03_TX_CFG,
    CYRF_04_TX_IRQ_STATUS,
    CYRF_05_RX_CTRL,
    CYRF_06_RX_CFG,
    CYRF_07_RX_IRQ_STATUS,
    CYRF_08_RX_STATUS,
    CYRF_09_RX_COUNT,
    CYRF_0A_RX_LENGTH,
    CYRF_0B_PWR_CTRL,
    CYRF_0C_XTAL_CTRL,
    CYRF_0D_IO_CFG,
    CYRF_0E_GPIO_CTRL,
    CYRF_0F_XACT_CFG,
    CYRF_10_FRAMING_CFG,
    CYRF_11_DATA32_THOLD,
    CYRF_12_DATA64_THOLD,
    CYRF_13_RSSI,
    CYRF_14_EOP_CTRL,
    CYRF_15_CRC_SEED_LSB,
    CYRF_16_CRC_SEED_MSB,
    CYRF_17_TX_CRC_LSB,
    CYRF_18_TX_CRC_MSB,
    CYRF_19_RX_CRC_LSB,
    CYRF_1A_RX_CRC_MSB,
    CYRF_1B_TX_OFFSET_LSB,
    CYRF_1C_TX_OFFSET_MSB,
    CYRF_1D_MODE_OVERRIDE,
    CYRF_1E_RX_OVERRIDE,
    CYRF_1F_TX_OVERRIDE,
    CYRF_20_TX_BUFFER,
    CYRF_21_RX_BUFFER,
    CYRF_22_SOP_CODE,
    CYRF_23_DATA_CODE,
    CYRF_24_PREAMBLE,
    CYRF_25_MFG_ID,
    CYRF_26_XTAL_CFG,
    CYRF_27_CLK_OVERRIDE,
    CYRF_28_CLK_EN,
    CYRF_29_RX_ABORT,
    // From here on the addresses have gaps, so each name carries its own value.
    CYRF_32_AUTO_CAL_TIME = 0x32,
    CYRF_35_AUTOCAL_OFFSET = 0x35,
    CYRF_39_ANALOG_CTRL = 0x39,
};
// Guards the counted run from 0x00; a name added or dropped there would move the addresses after
// it.
static_assert(CYRF_29_RX_ABORT == 0x29);

void CYRF_WriteRegister(u8 address, u8 data);
// One chip set-up as data: register/value pairs, written in table order.
void CYRF_WriteRegs(const u8 (*regs)[2], unsigned count);
u8 CYRF_ReadRegister(u8 address);
void WriteRegisterMulti(u8 address, const u8 *data, u8 length);
void ReadRegisterMulti(u8 address, u8 *data, u8 length);
void CYRF_ConfigRFChannel(u8 ch);
void CYRF_SetPower(u8 power);
void CYRF_ConfigCRCSeed(u16 crc);
void CYRF_ConfigSOPCode(const u8 *sopcodes);
void CYRF_ConfigDataCode(const u8 *datacodes, u8 len);
void CYRF_WritePreamble(u32 preamble);
void CYRF_StartReceive();
void CYRF_ReadDataPacketLen(u8 *dpbuffer, u8 length);
void CYRF_WriteDataPacketLen(const u8 *dpbuffer, u8 len);
void CYRF_WriteDataPacket(const u8 *dpbuffer);
u8 CYRF_ReadRSSI(u32 dodummyread);
void CYRF_GetMfgData(u8 data[]);
void CYRF_SetTxRxMode(enum TXRX_State mode);
void CYRF_FindBestChannels(u8 *channels, u8 len, u8 minspace, u8 min, u8 max);
// CYRF_Reset (reset and identity check) comes from the board's host layer
// (target.h); boards without their own use the driver's sequence below.
int CYRF_DriverReset();
