// NRF24L01 driver (chip select module NRF24L01) and the BK2421 clone's
// register bank. The XN297 emulation sits on top of it (xn297.h).
#pragma once

#include "common.h"
#include "protocol/protocol.h"

enum NRF24L01_Registers {
    NRF24L01_00_CONFIG = 0x00,
    NRF24L01_01_EN_AA,
    NRF24L01_02_EN_RXADDR,
    NRF24L01_03_SETUP_AW,
    NRF24L01_04_SETUP_RETR,
    NRF24L01_05_RF_CH,
    NRF24L01_06_RF_SETUP,
    NRF24L01_07_STATUS,
    NRF24L01_08_OBSERVE_TX,
    NRF24L01_09_CD,
    NRF24L01_0A_RX_ADDR_P0,
    NRF24L01_0B_RX_ADDR_P1,
    NRF24L01_0C_RX_ADDR_P2,
    NRF24L01_0D_RX_ADDR_P3,
    NRF24L01_0E_RX_ADDR_P4,
    NRF24L01_0F_RX_ADDR_P5,
    NRF24L01_10_TX_ADDR,
    NRF24L01_11_RX_PW_P0,
    NRF24L01_12_RX_PW_P1,
    NRF24L01_13_RX_PW_P2,
    NRF24L01_14_RX_PW_P3,
    NRF24L01_15_RX_PW_P4,
    NRF24L01_16_RX_PW_P5,
    NRF24L01_17_FIFO_STATUS,
    NRF24L01_1C_DYNPD = 0x1C,
    NRF24L01_1D_FEATURE = 0x1D,
};
static_assert(NRF24L01_17_FIFO_STATUS == 0x17);

enum {
    NRF24L01_61_RX_PAYLOAD = 0x61,
    NRF24L01_A0_TX_PAYLOAD = 0xA0,
    NRF24L01_E1_FLUSH_TX = 0xE1,
    NRF24L01_E2_FLUSH_RX = 0xE2,
    NRF24L01_E3_REUSE_TX_PL = 0xE3,
    NRF24L01_50_ACTIVATE = 0x50,
    NRF24L01_60_R_RX_PL_WID = 0x60,
    NRF24L01_B0_TX_PYLD_NOACK = 0xB0,
    NRF24L01_FF_NOP = 0xFF,
    NRF24L01_A8_W_ACK_PAYLOAD0 = 0xA8,
    NRF24L01_A8_W_ACK_PAYLOAD1 = 0xA9,
    NRF24L01_A8_W_ACK_PAYLOAD2 = 0xAA,
    NRF24L01_A8_W_ACK_PAYLOAD3 = 0xAB,
    NRF24L01_A8_W_ACK_PAYLOAD4 = 0xAC,
    NRF24L01_A8_W_ACK_PAYLOAD5 = 0xAD,
};

// Bit numbers.
enum {
    NRF24L01_00_PRIM_RX = 0,
    NRF24L01_00_PWR_UP = 1,
    NRF24L01_00_CRCO = 2,
    NRF24L01_00_EN_CRC = 3,
    NRF24L01_00_MASK_MAX_RT = 4,
    NRF24L01_00_MASK_TX_DS = 5,
    NRF24L01_00_MASK_RX_DR = 6,
    NRF24L01_07_MAX_RT = 4,
    NRF24L01_07_TX_DS = 5,
    NRF24L01_07_RX_DR = 6,
    NRF24L01_17_RX_EMPTY = 0,
    NRF24L01_17_RX_FULL = 1,
    NRF24L01_17_TX_EMPTY = 4,
    NRF24L01_17_TX_FULL = 5,
};

enum { NRF24L01_BR_1M = 0, NRF24L01_BR_2M = 1, NRF24L01_BR_250K = 2 };

void NRF24L01_Initialize();
u8 NRF24L01_WriteReg(u8 reg, u8 data);
u8 NRF24L01_WriteRegisterMulti(u8 reg, const u8 *data, u8 length);
u8 NRF24L01_WritePayload(const u8 *data, u8 length);
u8 NRF24L01_ReadReg(u8 reg);
u8 NRF24L01_ReadRegisterMulti(u8 reg, u8 *data, u8 length);
u8 NRF24L01_ReadPayload(u8 *data, u8 length);
u8 NRF24L01_FlushTx();
u8 NRF24L01_FlushRx();
u8 NRF24L01_GetStatus();
u8 NRF24L01_GetDynamicPayloadSize();
u8 NRF24L01_Activate(u8 code);
u8 NRF24L01_SetBitrate(u8 bitrate);
u8 NRF24L01_SetPower(u8 power);
void NRF24L01_SetTxRxMode(enum TXRX_State mode);
int NRF24L01_Reset();

// Which of the two BK2421 bank-1 sets a protocol writes.
enum { BK2421_1MBPS = 0, BK2421_2MBPS = 1 };
// Detects the BK2421 clone and writes its bank-1 registers; true when found.
int NRF24L01_DetectBK2421(int bitrate_set);
