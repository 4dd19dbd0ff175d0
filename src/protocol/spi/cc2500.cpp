// CC2500 register access, FIFO, front-end switching and power.
#include "protocol/spi/cc2500.h"

#include "target.h"

namespace {
// Drives the CC2500 over the shared SPI bus, with chip select held low for the length of each
// transfer. The register, burst and strobe calls are the base layer; packet transfer, reset,
// antenna switching and power are built from them. No settings are cached here, so the chip's
// registers hold the state.
void cs_lo() {
    PROTO_CS_LO(CC2500);
}
void cs_hi() {
    PROTO_CS_HI(CC2500);
}

// Burst and read bits of the header byte.
enum { CC2500_READ_SINGLE = 0x80, CC2500_WRITE_BURST = 0x40, CC2500_READ_BURST = 0xC0 };
enum { CC2500_SRES = 0x30, CC2500_STX = 0x35, CC2500_SFTX = 0x3B };

// Power table: 100uW up to 150mW.
constexpr u8 patable[TXPOWER_LAST] = {0xC6, 0x97, 0x6E, 0x7F, 0xA9, 0xBB, 0xFE, 0xFF};
}  // namespace

void CC2500_WriteReg(u8 address, u8 data) {
    cs_lo();
    PROTOSPI_xfer(address);
    PROTOSPI_xfer(data);
    cs_hi();
}

void CC2500_WriteRegs(const u8 (*regs)[2], unsigned count) {
    for (unsigned i = 0; i < count; i++) CC2500_WriteReg(regs[i][0], regs[i][1]);
}

u8 CC2500_ReadReg(u8 address) {
    cs_lo();
    PROTOSPI_xfer(CC2500_READ_SINGLE | address);
    // The chip returns data only while it is clocked, so a dummy byte is sent.
    u8 data = PROTOSPI_xfer(0);
    cs_hi();
    return data;
}

void CC2500_WriteRegisterMulti(u8 address, const u8 *data, u8 length) {
    cs_lo();
    PROTOSPI_xfer(CC2500_WRITE_BURST | address);
    for (int i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    cs_hi();
}

void CC2500_ReadRegisterMulti(u8 address, u8 *data, u8 length) {
    cs_lo();
    PROTOSPI_xfer(CC2500_READ_BURST | address);
    for (int i = 0; i < length; i++) data[i] = PROTOSPI_xfer(0);
    cs_hi();
}

void CC2500_Strobe(u8 state) {
    cs_lo();
    PROTOSPI_xfer(state);
    cs_hi();
}

void CC2500_WriteData(const u8 *packet, u8 length) {
    // Flushing first drops leftovers of an earlier packet. The chip accepts this strobe only when
    // idle or after a FIFO underflow.
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_TXFIFO, packet, length);
    CC2500_Strobe(CC2500_STX);
}

void CC2500_ReadData(u8 *dpbuffer, int len) {
    if (len < 0) len = 0;
    // The burst length is a u8; without the clamp a len of 256 would wrap to 0.
    if (len > 255) len = 255;
    CC2500_ReadRegisterMulti(CC2500_3F_RXFIFO, dpbuffer, (u8)len);
}

int CC2500_DriverReset() {
    CC2500_Strobe(CC2500_SRES);
    _usleep(1000);
    CC2500_SetTxRxMode(TXRX_OFF);
    // FREQ1 holds 0xC4 after a chip reset, so reading it back shows that a chip answered.
    return CC2500_ReadReg(CC2500_0E_FREQ1) == 0xC4;
}

// 0x6F drives a GDO pin high (front end on that path), 0x2F low. Some modules
// wire GDO0 and GDO2 the other way round.
void CC2500_SetTxRxMode(enum TXRX_State mode) {
    u8 r0 = CC2500_02_IOCFG0, r2 = CC2500_00_IOCFG2;
    if (Transmitter.module_config[CC2500] == CC2500_REVERSE_GD02) {
        r0 = CC2500_00_IOCFG2;
        r2 = CC2500_02_IOCFG0;
    }
    // In both active modes the pin going low is written before the one going high, so the two
    // paths are not enabled together.
    if (mode == TX_EN) {
        CC2500_WriteReg(r2, 0x2F);
        CC2500_WriteReg(r0, 0x6F);
    } else if (mode == RX_EN) {
        CC2500_WriteReg(r0, 0x2F);
        CC2500_WriteReg(r2, 0x6F);
    } else {
        CC2500_WriteReg(r0, 0x2F);
        CC2500_WriteReg(r2, 0x2F);
    }
}

void CC2500_SetPower(int power) {
    if (power < 0) power = 0;
    if (power > TXPOWER_150mW) power = TXPOWER_150mW;
    CC2500_WriteReg(CC2500_3E_PATABLE, patable[power]);
}
