// NRF24L01 register access and modes; also serves the BK2421 clone.
#include "protocol/spi/nrf24l01.h"

#include "target.h"

namespace {
// Drives the NRF24L01 and the BK2421 over the shared SPI bus. Register, payload and command calls
// form the base; rate, power, mode and chip detection are built on them. Rate and power share the
// RF_SETUP register, so this variable keeps its last value and each setter changes only its own
// bits. NRF24L01_Initialize must therefore run before either setter.
u8 rf_setup;

void cs_lo() {
    PROTO_CS_LO(NRF24L01);
}
void cs_hi() {
    PROTO_CS_HI(NRF24L01);
}

enum { R_REGISTER = 0x00, W_REGISTER = 0x20, REGISTER_MASK = 0x1F };

u8 command(u8 cmd) {
    cs_lo();
    // The chip shifts out its STATUS register while it receives a command byte, so the first reply
    // of any transfer is the status.
    u8 status = PROTOSPI_xfer(cmd);
    cs_hi();
    return status;
}

bool has_switch_board() {
    return Transmitter.module_enable[MULTIMOD].port != 0;
}

// The CE line sits on the switch board when there is one.
void ce_lo() {
    // Without a switch board both CE helpers do nothing.
    if (has_switch_board()) PROTOCOL_SetSwitch(NRF24L01);
}
void ce_hi() {
    if (!has_switch_board()) return;
    unsigned e = (unsigned)SPI_ProtoGetPinConfig(NRF24L01, ENABLED_PIN);
    unsigned c = (unsigned)SPI_ProtoGetPinConfig(NRF24L01, CSN_PIN);
    // The enable bits go into both arguments, and the second also gets the select pattern with its
    // low four bits flipped: e = 0x10 and c = 0x0E give 0x1F and 0x11.
    SPI_ConfigSwitch(e | 0x0F, (c ^ 0x0F) | e);
}
}  // namespace

void NRF24L01_Initialize() {
    rf_setup = 0x0F;
}

u8 NRF24L01_WriteReg(u8 reg, u8 data) {
    cs_lo();
    // The mask keeps the address to five bits so that it cannot change the command bits: register
    // 0x07 is written with 0x27.
    u8 status = PROTOSPI_xfer(W_REGISTER | (REGISTER_MASK & reg));
    PROTOSPI_xfer(data);
    cs_hi();
    return status;
}

u8 NRF24L01_WriteRegisterMulti(u8 reg, const u8 *data, u8 length) {
    cs_lo();
    u8 status = PROTOSPI_xfer(W_REGISTER | (REGISTER_MASK & reg));
    for (u8 i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    cs_hi();
    return status;
}

u8 NRF24L01_WritePayload(const u8 *data, u8 length) {
    cs_lo();
    u8 status = PROTOSPI_xfer(NRF24L01_A0_TX_PAYLOAD);
    for (u8 i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    cs_hi();
    return status;
}

// Returns the register's value, unlike the multi-byte read, which returns the status and puts the
// values into data.
u8 NRF24L01_ReadReg(u8 reg) {
    cs_lo();
    PROTOSPI_xfer(R_REGISTER | (REGISTER_MASK & reg));
    // 0xFF is the chip's no-operation code, used here just to clock the answer out.
    u8 data = PROTOSPI_xfer(0xFF);
    cs_hi();
    return data;
}

u8 NRF24L01_ReadRegisterMulti(u8 reg, u8 *data, u8 length) {
    cs_lo();
    u8 status = PROTOSPI_xfer(R_REGISTER | (REGISTER_MASK & reg));
    for (u8 i = 0; i < length; i++) data[i] = PROTOSPI_xfer(0xFF);
    cs_hi();
    return status;
}

u8 NRF24L01_ReadPayload(u8 *data, u8 length) {
    cs_lo();
    u8 status = PROTOSPI_xfer(NRF24L01_61_RX_PAYLOAD);
    for (u8 i = 0; i < length; i++) data[i] = PROTOSPI_xfer(0xFF);
    cs_hi();
    return status;
}

u8 NRF24L01_FlushTx() {
    return command(NRF24L01_E1_FLUSH_TX);
}

u8 NRF24L01_FlushRx() {
    return command(NRF24L01_E2_FLUSH_RX);
}

u8 NRF24L01_GetStatus() {
    return command(NRF24L01_FF_NOP);
}

u8 NRF24L01_GetDynamicPayloadSize() {
    cs_lo();
    PROTOSPI_xfer(NRF24L01_60_R_RX_PL_WID);
    u8 len = PROTOSPI_xfer(0xFF);
    cs_hi();
    return len;
}

u8 NRF24L01_Activate(u8 code) {
    cs_lo();
    u8 status = PROTOSPI_xfer(NRF24L01_50_ACTIVATE);
    PROTOSPI_xfer(code);
    cs_hi();
    return status;
}

// RF_SETUP bit 5 (RF_DR_LOW) and bit 3 (RF_DR_HIGH) select the rate.
u8 NRF24L01_SetBitrate(u8 bitrate) {
    // 0xD7 clears bits 5 and 3 and keeps the power bits. From 0x0F, a bitrate of 2 gives 0x07 |
    // 0x20 = 0x27, and 1 gives 0x0F again.
    rf_setup = (u8)((rf_setup & 0xD7) | ((bitrate & 0x02) << 4) | ((bitrate & 0x01) << 3));
    return NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

// RF_SETUP bits 2-1 are the output power; the chip has four steps for our eight levels.
u8 NRF24L01_SetPower(u8 power) {
    u8 nrf_power;
    switch (power) {
        case TXPOWER_100uW:
        case TXPOWER_300uW:
        case TXPOWER_1mW:
            nrf_power = 0;
            break;
        case TXPOWER_3mW:
        case TXPOWER_10mW:
            nrf_power = 1;
            break;
        case TXPOWER_30mW:
            nrf_power = 2;
            break;
        // Levels above 30 mW, and any unknown value, get the highest step.
        default:
            nrf_power = 3;
            break;
    }
    // 0xF9 clears only bits 2 and 1, so the rate survives: 0x27 with step 1 becomes 0x23.
    rf_setup = (u8)((rf_setup & 0xF9) | (nrf_power << 1));
    return NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

// Writes the whole CONFIG register, so a caller that wants other CRC or interrupt settings must
// write them after this call.
void NRF24L01_SetTxRxMode(enum TXRX_State mode) {
    if (mode == TX_EN) {
        ce_lo();
        // Writing ones to bits 4 to 6 clears the three interrupt flags, so an old event is not
        // taken for a new one.
        NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
        // The radio needs 130 us to settle before it can send or receive.
        _usleep(130);
        ce_hi();
    } else if (mode == RX_EN) {
        ce_lo();
        // The pair is written twice: the first CONFIG write can be lost while
        // the chip leaves power-down.
        NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0F);
        NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0F);
        _usleep(130);
        ce_hi();
    } else {
        // Clears the power-up bit but leaves CRC enabled.
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x08);
        ce_lo();
    }
}

// Empties both FIFOs and powers the radio down; channel, addresses and rate keep their values. The
// result is always 1.
int NRF24L01_Reset() {
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_GetStatus();
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_SetTxRxMode(TXRX_OFF);
    return 1;
}

// Returns 1 for a BK2421, after loading the extra registers of its second bank, and 0 otherwise.
// Any bitrate_set other than BK2421_2MBPS selects the 1 Mbps table.
int NRF24L01_DetectBK2421(int bitrate_set) {
    struct Row {
        u8 reg;
        // Number of data bytes to send; the rest of the array is padding for shorter rows.
        u8 len;
        u8 data[11];
    };
    // Register 4 occurs several times with different values, so the rows must be written in order
    // and the last one stands.
    static const Row bank1_1m[] = {
        {0, 4, {0x40, 0x4B, 0x01, 0xE2}},  {1, 4, {0xC0, 0x4B, 0x00, 0x00}},
        {2, 4, {0xD0, 0xFC, 0x8C, 0x02}},  {3, 4, {0x99, 0x00, 0x39, 0x21}},
        {4, 4, {0xD9, 0x96, 0x82, 0x1B}},  {5, 4, {0x24, 0x06, 0x7F, 0xA6}},
        {12, 4, {0x00, 0x12, 0x73, 0x00}}, {13, 4, {0x46, 0xB4, 0x80, 0x00}},
        {4, 4, {0xDF, 0x96, 0x82, 0x1B}},  {4, 4, {0xD9, 0x96, 0x82, 0x1B}},
    };
    static const Row bank1_2m[] = {
        {0, 4, {0x40, 0x4B, 0x01, 0xE2}},
        {1, 4, {0xC0, 0x4B, 0x00, 0x00}},
        {2, 4, {0xD0, 0xFC, 0x8C, 0x02}},
        {3, 4, {0xF9, 0x00, 0x39, 0x21}},
        {4, 4, {0xC1, 0x96, 0x9A, 0x1B}},
        {5, 4, {0x24, 0x06, 0x7F, 0xA6}},
        {6, 4, {0}},
        {7, 4, {0}},
        {8, 4, {0}},
        {9, 4, {0}},
        {10, 4, {0}},
        {11, 4, {0}},
        {12, 4, {0x00, 0x12, 0x73, 0x00}},
        {13, 4, {0x46, 0xB4, 0x80, 0x00}},
        {14, 11, {0x41, 0x10, 0x04, 0x82, 0x20, 0x08, 0x08, 0xF2, 0x7D, 0xEF, 0xFF}},
        {4, 4, {0xC7, 0x96, 0x9A, 0x1B}},
        {4, 4, {0xC1, 0x96, 0x9A, 0x1B}},
    };
    NRF24L01_Activate(0x53);  // toggle the register bank (BK2421 only)
    tfp_printf("Trying to switch banks\n");
    // Bit 7 of STATUS shows the active bank on a BK2421 and reads 0 on an nRF24L01, so it is set
    // only if the switch worked.
    int found = (NRF24L01_ReadReg(NRF24L01_07_STATUS) & 0x80) != 0;
    if (found) {
        tfp_printf("BK2421 detected\n");
        const Row *rows = bitrate_set == BK2421_2MBPS ? bank1_2m : bank1_1m;
        size_t n = bitrate_set == BK2421_2MBPS ? ARRAY_COUNT(bank1_2m) : ARRAY_COUNT(bank1_1m);
        for (size_t i = 0; i < n; i++) NRF24L01_WriteRegisterMulti(rows[i].reg, rows[i].data, rows[i].len);
    } else {
        tfp_printf("nRF24L01 detected\n");
    }
    // The command toggles, so this second one returns to the normal bank; without it, later
    // register writes would land in the wrong bank.
    NRF24L01_Activate(0x53);
    return found;
}
