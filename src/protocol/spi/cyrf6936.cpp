// CYRF6936 register access, mode switching and the quiet-channel search.
#include "protocol/spi/cyrf6936.h"

#include <cstring>

#include "target.h"

namespace {
// Drives the CYRF6936 over the shared SPI bus: register access at the bottom, then radio
// configuration, packet transfer and a scan for quiet channels on top. CYRF_SetTxRxMode also
// switches the external front end, whose wiring is looked up on each call from the transmitter's
// pin settings. Sending a packet needs the mode, channel, codes and power set beforehand, since
// the write call starts the transmission.
void cs_lo() {
    PROTO_CS_LO(CYRF6936);
}
void cs_hi() {
    PROTO_CS_HI(CYRF6936);
}

// The front end is known only from where its enable line sits: behind the
// switch board the pin's high byte names the variant.
int variant() {
    const struct mcu_pin &p = Transmitter.module_enable[CYRF6936];
    // A port of all ones marks a pin behind the switch board; any other port means the default
    // front end.
    if (p.port != 0xFFFFFFFFu) return CYRF6936_DEVO;
    int v = p.pin >> 8;
    // Unknown high bytes also fall back to the default, so the switch in CYRF_SetTxRxMode has a
    // case for every result.
    return (v == CYRF6936_AWA24S || v == CYRF6936_BUYCHINA) ? v : CYRF6936_DEVO;
}
}  // namespace

void CYRF_WriteRegister(u8 address, u8 data) {
    cs_lo();
    // Bit 7 of the address byte marks a write; reads send the address without it.
    PROTOSPI_xfer(0x80 | address);
    PROTOSPI_xfer(data);
    cs_hi();
}

void CYRF_WriteRegs(const u8 (*regs)[2], unsigned count) {
    for (unsigned i = 0; i < count; i++) CYRF_WriteRegister(regs[i][0], regs[i][1]);
}

void WriteRegisterMulti(u8 address, const u8 *data, u8 length) {
    cs_lo();
    PROTOSPI_xfer(0x80 | address);
    for (unsigned i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    cs_hi();
}

u8 CYRF_ReadRegister(u8 address) {
    cs_lo();
    PROTOSPI_xfer(address);
    u8 data = PROTOSPI_xfer(0);
    cs_hi();
    return data;
}

void ReadRegisterMulti(u8 address, u8 *data, u8 length) {
    cs_lo();
    PROTOSPI_xfer(address);
    for (unsigned i = 0; i < length; i++) data[i] = PROTOSPI_xfer(0);
    cs_hi();
}

int CYRF_DriverReset() {
    CYRF_WriteRegister(CYRF_1D_MODE_OVERRIDE, 0x01);
    _usleep(200);
    CYRF_WriteRegister(CYRF_0C_XTAL_CTRL, 0xC0);
    CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x04);
    CYRF_SetTxRxMode(TXRX_OFF);
    // 0xA5 is the register's value after a reset, so a match shows that the chip answered.
    return CYRF_ReadRegister(CYRF_10_FRAMING_CFG) == 0xA5;
}

// Fills six bytes, so data must have room for them. A nonzero txid setting takes them from the
// microcontroller's serial number instead of the radio.
void CYRF_GetMfgData(u8 data[]) {
    if (Transmitter.txid) {
        MCU_SerialNumber(data, 6);
        return;
    }
    // Writing 0xFF makes the factory id readable; the 0x00 afterwards turns that off again.
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0xFF);
    ReadRegisterMulti(CYRF_25_MFG_ID, data, 6);
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0x00);
}

void CYRF_SetTxRxMode(enum TXRX_State mode) {
    static const u8 xact[] = {0x24, 0x28, 0x2C};
    // A mode numbered above RX_EN uses the TXRX_OFF entry.
    CYRF_WriteRegister(CYRF_0F_XACT_CFG, xact[mode <= RX_EN ? mode : TXRX_OFF]);
    switch (variant()) {
        case CYRF6936_AWA24S:
            if (mode == TX_EN) {
                CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x40);
                SPI_ConfigSwitch(0x8F, 0x8E);
            } else {
                CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x00);
                SPI_ConfigSwitch(0x0F, 0x0E);
            }
            break;
        case CYRF6936_BUYCHINA:
            // The transmit and receive bits are swapped compared with the default front end below.
            CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, mode == TX_EN ? 0x20 : mode == RX_EN ? 0x80 : 0x00);
            break;
        default:
            CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, mode == TX_EN ? 0x80 : mode == RX_EN ? 0x20 : 0x00);
            break;
    }
}

void CYRF_ConfigRFChannel(u8 ch) {
    CYRF_WriteRegister(CYRF_00_CHANNEL, ch);
}

// The eight power levels map one to one onto the PA bits; the other bits of
// TX_CFG (data mode, code length) stay as configured.
void CYRF_SetPower(u8 power) {
    // Keeps bits 3 to 7: a register value of 0x28 with power 7 becomes 0x2F.
    u8 val = CYRF_ReadRegister(CYRF_03_TX_CFG) & 0xF8;
    CYRF_WriteRegister(CYRF_03_TX_CFG, val | (power & 0x07));
}

void CYRF_ConfigCRCSeed(u16 crc) {
    CYRF_WriteRegister(CYRF_15_CRC_SEED_LSB, crc & 0xFF);
    CYRF_WriteRegister(CYRF_16_CRC_SEED_MSB, crc >> 8);
}

void CYRF_ConfigSOPCode(const u8 *sopcodes) {
    WriteRegisterMulti(CYRF_22_SOP_CODE, sopcodes, 8);
}

void CYRF_ConfigDataCode(const u8 *datacodes, u8 len) {
    WriteRegisterMulti(CYRF_23_DATA_CODE, datacodes, len);
}

// Sends the low three bytes, lowest first, and ignores the top one: 0x333304 goes out as 04 33 33.
void CYRF_WritePreamble(u32 preamble) {
    cs_lo();
    PROTOSPI_xfer(0x80 | CYRF_24_PREAMBLE);
    PROTOSPI_xfer(preamble & 0xFF);
    PROTOSPI_xfer((preamble >> 8) & 0xFF);
    PROTOSPI_xfer((preamble >> 16) & 0xFF);
    cs_hi();
}

void CYRF_StartReceive() {
    CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
}

void CYRF_ReadDataPacketLen(u8 *dpbuffer, u8 length) {
    ReadRegisterMulti(CYRF_21_RX_BUFFER, dpbuffer, length);
}

void CYRF_WriteDataPacketLen(const u8 *dpbuffer, u8 len) {
    CYRF_WriteRegister(CYRF_01_TX_LENGTH, len);
    // 0x40 clears the transmit buffer and 0x80 below starts sending, so the buffer has to be
    // filled between the two writes.
    CYRF_WriteRegister(CYRF_02_TX_CTRL, 0x40);
    WriteRegisterMulti(CYRF_20_TX_BUFFER, dpbuffer, len);
    CYRF_WriteRegister(CYRF_02_TX_CTRL, 0x80);
}

void CYRF_WriteDataPacket(const u8 *dpbuffer) {
    CYRF_WriteDataPacketLen(dpbuffer, 16);
}

u8 CYRF_ReadRSSI(u32 dodummyread) {
    if (dodummyread) CYRF_ReadRegister(CYRF_13_RSSI);
    u8 result = CYRF_ReadRegister(CYRF_13_RSSI);
    // A reading with bit 7 set is replaced by one more read; the low five bits are the signal
    // strength.
    if (result & 0x80) result = CYRF_ReadRegister(CYRF_13_RSSI);
    return result & 0x1F;
}

// Measures the signal on all 80 channels, then picks the quietest one len times within min to max
// - 1, blocking the neighbours of each pick. The range needs room for len picks: once all of it is
// blocked, the choice stays at min.
void CYRF_FindBestChannels(u8 *channels, u8 len, u8 minspace, u8 min, u8 max) {
    enum { NUM_FREQ = 80, FREQ_OFFSET = 4 };
    u8 rssi[NUM_FREQ];
    if (min < FREQ_OFFSET) min = FREQ_OFFSET;
    if (max > NUM_FREQ) max = NUM_FREQ;
    memset(channels, 0, len);
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_SetTxRxMode(RX_EN);
    _usleep(1000);
    for (int i = 0; i < NUM_FREQ; i++) {
        CYRF_ConfigRFChannel((u8)i);
        _usleep(270);
        // Bit 7 is clear when the receiver is no longer running; it is restarted and one reading
        // is thrown away before the real one.
        if (!(CYRF_ReadRegister(CYRF_05_RX_CTRL) & 0x80)) {
            CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
            _usleep(10);
            CYRF_ReadRegister(CYRF_13_RSSI);
            _usleep(15);
        }
        rssi[i] = CYRF_ReadRegister(CYRF_13_RSSI) & 0x1F;
    }
    for (int i = 0; i < len; i++) {
        channels[i] = min;
        for (int j = min; j < max; j++) {
            // The strict comparison lets the lowest channel win a tie.
            if (rssi[j] < rssi[channels[i]]) channels[i] = (u8)j;
        }
        // Keep later choices at least minspace away from this one.
        for (int j = channels[i] - minspace; j < channels[i] + minspace; j++) {
            // 0xFF lies above any real reading, which ends at 0x1F. With minspace 4, picking
            // channel 20 blocks 16 to 23.
            if (j >= 0 && j < NUM_FREQ) rssi[j] = 0xFF;
        }
    }
    // The radio is left transmitting-enabled on the last scanned channel with a CRC seed of 0, so
    // callers must set their own channel and seed afterwards.
    CYRF_SetTxRxMode(TX_EN);
}

// The desktop's CYRF6936 stands in for the full-power module; no reduced-power
// variant exists here to detect.
int CYRF_MaxPower() {
    return TXPOWER_100mW;
}
