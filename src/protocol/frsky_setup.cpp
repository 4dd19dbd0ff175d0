// The CC2500 set-up the one-way and two-way FrSky links share: one table,
// with the few registers in which the two links differ taken from the link.
#include "protocol/frsky_setup.h"

#include "protocol/spi/cc2500.h"
#include "target.h"

void FRSKY_SetupCC2500(const FrskyRadio &r, s8 fine, s8 course) {
    CC2500_Reset();
    const u8 regs[][2] = {
        {CC2500_17_MCSM1, 0x0C},
        {CC2500_18_MCSM0, 0x18},
        {CC2500_06_PKTLEN, r.pktlen},
        {CC2500_07_PKTCTRL1, 0x04},
        {CC2500_08_PKTCTRL0, 0x05},
        {CC2500_3E_PATABLE, r.patable},
        {CC2500_0B_FSCTRL1, 0x08},
        {CC2500_0C_FSCTRL0, (u8)fine},
        {CC2500_0D_FREQ2, 0x5C},
        {CC2500_0E_FREQ1, r.freq1},
        {CC2500_0F_FREQ0, (u8)(course + r.freq0)},
        {CC2500_10_MDMCFG4, 0xAA},
        {CC2500_11_MDMCFG3, r.mdmcfg3},
        {CC2500_12_MDMCFG2, r.mdmcfg2},
        {CC2500_13_MDMCFG1, 0x23},
        {CC2500_14_MDMCFG0, 0x7A},
        {CC2500_15_DEVIATN, r.deviatn},
        {CC2500_19_FOCCFG, 0x16},
        {CC2500_1A_BSCFG, 0x6C},
        {CC2500_1B_AGCCTRL2, r.agcctrl2},
        {CC2500_1C_AGCCTRL1, 0x40},
        {CC2500_1D_AGCCTRL0, 0x91},
        {CC2500_21_FREND1, 0x56},
        {CC2500_22_FREND0, 0x10},
        {CC2500_23_FSCAL3, 0xA9},
        {CC2500_24_FSCAL2, 0x0A},
        {CC2500_25_FSCAL1, 0x00},
        {CC2500_26_FSCAL0, 0x11},
        {CC2500_29_FSTEST, 0x59},
        {CC2500_2C_TEST2, 0x88},
        {CC2500_2D_TEST1, 0x31},
        {CC2500_2E_TEST0, 0x0B},
        {CC2500_03_FIFOTHR, 0x07},
        {CC2500_09_ADDR, 0x00},
    };
    CC2500_WriteRegs(regs, ARRAY_COUNT(regs));
    CC2500_SetTxRxMode(TX_EN);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(0x36);
}

void FRSKY_BindHead(u8 *p, u8 len, u32 id, u8 first) {
    p[0] = len;
    p[1] = 0x03;
    p[2] = 0x01;
    p[3] = (u8)id;
    p[4] = (u8)(id >> 8);
    p[5] = first;
}
